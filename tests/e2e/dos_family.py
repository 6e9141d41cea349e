"""What the DOS and Windows backends share: the command tail that the
start-up of both splits back into a case's arguments."""


class Unrepresentable(Exception):
    """The case cannot be given to the program on this system as it stands."""


def _quote(arg, last, forbidden):
    """One argument as the start-up splits it back: a double quote as \\",
    an argument with blanks or tabs in one quoted run."""
    if not arg:
        raise Unrepresentable("an empty argument (an empty pair of quotes gives none)")
    for byte in forbidden:
        if bytes([byte]) in arg:
            raise Unrepresentable(f"the byte {byte:#04x} in an argument")
    body = arg.replace(b'"', b'\\"')
    if b" " not in arg and b"\t" not in arg:
        return body
    if body.endswith(b"\\"):
        if not last:
            raise Unrepresentable("a quoted argument that ends in a backslash")
        return b'"' + body  # the quote stays open to the end of the line
    return b'"' + body + b'"'


def command_tail(args, forbidden=b"\0"):
    """The command tail (bytes, each argument after a blank) that the start-up
    splits into `args` (bytes each); a byte of `forbidden` in an argument
    cannot be passed."""
    return b"".join(b" " + _quote(a, i == len(args) - 1, forbidden) for i, a in enumerate(args))
