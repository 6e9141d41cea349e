"""Cases of the DOS family: text mode, the start-up's splitting of the command
line, DOS paths in NLSPATH; and cases that hold on DOS alone: the exit status
through ERRORLEVEL, failing handles, a full disk and a full heap.

Two kinds of case, for the fields of Case that the DOS family alone knows:
- LineCase gives the raw command line after the program's name
  (`command_line`); its `args` are what the start-up must make of it, so a
  backend that passes `args` instead runs the same case.
- ShellCase is run by COMMAND.COM from a batch file, 'ZOLB args <in >out', and
  its status is the ERRORLEVEL that COMMAND.COM sees afterwards."""
from dataclasses import dataclass
from typing import FrozenSet

from case import Case
from cases import GERMAN, NOT_ENOUGH, READ_ERROR, TOO_MANY, WRITE_ERROR, built_in, usage

DOS_FAMILY = frozenset({"dos", "win32"})
DOS_ONLY = frozenset({"dos"})


@dataclass
class LineCase(Case):
    systems: FrozenSet[str] = DOS_FAMILY


@dataclass
class ShellCase(Case):
    via_shell: bool = True
    systems: FrozenSet[str] = DOS_ONLY


def german_env():
    return {"LANG": "de", "NLSPATH": "{root}\\nls"}


def first_line(text, description=None):
    """The error line of a call with one argument, then the usage screen."""
    return b"ZOLB: " + text + b"\n" + usage(description)


CASES = []

# Text mode: the filter sees the input with every CR dropped and up to the first
# Ctrl-Z, and each LF it writes reaches the output as CR LF.
CASES += [Case(name, args, stdin=stdin, stdout=stdout, systems=DOS_FAMILY) for name, args, stdin, stdout in [
    ("text: \\r as the match never matches", ["\\r", "x"], b"a\r\nb\rc\r\n", b"a\nbc\n"),
    ("text: ^M as the match never matches", ["^M", "x"], b"a\r\n\r", b"a\n"),
    ("text: ^Z as the match never matches", ["^Z", "x"], b"ab\x1acd", b"ab"),
    ("text: \\26 as the match never matches", ["\\26", "x"], b"\x1a", b""),
    ("text: Ctrl-Z ends the input", ["a", "b"], b"xa\x1aaa\n", b"xb"),
    ("text: \\n matches every line end", ["\\n", "_"], b"a\r\nb\nc\r\r\n", b"a_b_c_"),
    ("text: a newline as the replacement is CR LF", ["_", "\\n"], b"a_b_", b"a\nb\n"),
    ("text: ^J as the replacement is CR LF", [",", "^J"], b"1,2", b"1\n2"),
    ("text: an input of CRs is empty", ["a", "b"], b"\r" * 300, b""),
    ("text: lone CRs are dropped", ["a", "b"], b"\ra\rb\r", b"bb"),
    # Longer than the copy block and the output buffer, with lines of an odd
    # length so that some LF meets a buffer with one byte of room.
    ("text: CR LF lines across blocks", ["a", "x"], b"abc\r\n" * 5000, b"xbc\n" * 5000),
    ("text: Ctrl-Z after a block", ["a", "b"], b"a" * 20000 + b"\x1aaaa", b"b" * 20000),
    # One block that fills the output buffer and leaves one byte for the next.
    ("text: one byte past the output buffer", ["a", "b"], b"a" * 4097, b"b" * 4097),
]]

CASES += [
    Case("text: a CR LF catalog", ["x"], files={"nls/zolb.de": b"1.1:x\r\n1.0:crlf\r\n"},
         env=german_env(), stderr=first_line(b"crlf"), status=1, systems=DOS_FAMILY),
    Case("text: Ctrl-Z ends the catalog", ["x"],
         files={"nls/zolb.de": b"1.0:before\n\x1a1.0:after\n"}, env=german_env(),
         stderr=first_line(b"before"), status=1, systems=DOS_FAMILY),
    # The catalog's reading stops at the Ctrl-Z, not only the block it is in:
    # what follows fills more than a block of DOS's (256 bytes) and Windows'
    # (4 KiB) reader.
    Case("text: Ctrl-Z ends the catalog, blocks before its end", ["x"],
         files={"nls/zolb.de": b"1.0:before\n\x1a" + b"#\n" * 5000 + b"1.0:after\n"},
         env=german_env(), stderr=first_line(b"before"), status=1, systems=DOS_FAMILY),
    # Only LF is converted on output: a CR that a catalog text decodes to stays.
    Case("text: a decoded CR reaches standard error", ["x"],
         files={"nls/zolb.de": b"1.0:a\\rb\n"}, env=german_env(),
         stderr=first_line(b"a\rb"), status=1, systems=DOS_FAMILY),
]

# The start-up's splitting of the command line.
CASES += [LineCase(name, args, command_line=line, stdin=stdin, stdout=stdout) for name, line, args, stdin, stdout in [
    ("split: blanks and tabs separate", " \t a \t\t b \t", ["a", "b"], b"abc", b"bbc"),
    ("split: a quoted blank", '" " _', [" ", "_"], b"a b c", b"a_b_c"),
    ("split: a quoted tab", '"\t" _', ["\t", "_"], b"a\tb", b"a_b"),
    ("split: a quoted argument keeps its first blank", '" x" y', [" x", "y"], b"a b", b"ayb"),
    ("split: a quote ends the argument in progress", 'a"b"', ["a", "b"], b"aa", b"bb"),
    ("split: a quote opens an argument after a word", 'a"b c"', ["a", "b c"], b"abc", b"bbc"),
    ("split: a closing quote ends the argument", '"a b"c', ["a b", "c"], b"abc", b"cbc"),
    ("split: an empty pair of quotes gives no argument", '"" a "" b ""', ["a", "b"], b"ab", b"bb"),
    ("split: an empty pair within a word", 'a""b', ["a", "b"], b"ab", b"bb"),
    ("split: a backslash before a quote is a quote", '\\" x', ['"', "x"], b'say "hi"', b"say xhix"),
    ("split: an escaped quote inside quotes", '"\\"" x', ['"', "x"], b'"', b"x"),
    ("split: a backslash is kept inside quotes", '"\\t" _', ["\\t", "_"], b"a\tb", b"a_b"),
    ("split: an open quote runs to the end", 'a "b c', ["a", "b c"], b"a", b"b"),
    # 126 bytes, the most a command tail holds.
    ("split: a full command tail", "a" + " " * 124 + "b", ["a", "b"], b"a", b"b"),
]]

CASES += [
    LineCase("split: two quoted arguments and a word", ["a b", "c d", "e"],
             command_line='"a b" "c d" e', stderr=TOO_MANY, status=1),
    LineCase("split: an open quote is one argument", ["a b"], command_line='"a b',
             stderr=NOT_ENOUGH, status=1),
    # The third argument is the tail's 126th and last byte.
    LineCase("split: the last byte of a full tail counts", ["a", "b", "c"],
             command_line="a" + " " * 122 + "b c", stderr=TOO_MANY, status=1),
]

# A catalog is read through a buffer (256 bytes on DOS, 4 KiB on Windows):
# what holds at its first block holds at the blocks after it.
PAST_A_BUFFER = 4097  # one byte past a buffer of either size
LONG_TEXT = b"".join(b"line %04d\n" % n for n in range(60))  # 600 bytes, LFs among them
CASES += [
    Case("text: Ctrl-Z ends the catalog, the blocks after it too", ["x"],
         files={"nls/zolb.de": b"1.0:before\n\x1a" + b"#" * PAST_A_BUFFER + b"\n1.0:after\n"},
         env=german_env(), stderr=first_line(b"before"), status=1, systems=DOS_FAMILY),
    Case("text: a catalog one byte past a buffer keeps its last byte", ["x"],
         files={"nls/zolb.de": b"#" * (PAST_A_BUFFER - len(b"\n1.0:last")) + b"\n1.0:last"},
         env=german_env(), stderr=first_line(b"last"), status=1, systems=DOS_FAMILY),
    # Written through a buffer too, LF as CR LF.
    Case("text: a catalog text longer than a write buffer", ["x"],
         files={"nls/zolb.de": b"1.0:" + LONG_TEXT.replace(b"\n", b"\\n") + b"\n"},
         env=german_env(), stderr=first_line(LONG_TEXT), status=1, systems=DOS_FAMILY),
    # A name is the whole of it: the text before '=' is not a prefix.
    Case("env: a name that LANG begins with is not LANG", ["x"],
         files={"nls/zolb.de": b"1.0:never\n"}, env={"LAN": "de", "NLSPATH": "{root}\\nls"},
         stderr=NOT_ENOUGH, status=1, systems=DOS_FAMILY),
    Case("env: a name that NLSPATH begins with is not NLSPATH", ["x"],
         files={"nls/zolb.de": b"1.0:never\n"}, env={"LANG": "de", "NLSPAT": "{root}\\nls"},
         stderr=NOT_ENOUGH, status=1, systems=DOS_FAMILY),
]

# DOS paths and names in the catalog search.
CASES += [
    Case("path: upper-case names find lower-case files", ["x"],
         files={"b/zolb.en": b"1.0:found\n"}, env={"LANG": "EN", "NLSPATH": "{root}\\NLS;{root}\\B"},
         stderr=first_line(b"found"), status=1, systems=DOS_FAMILY),
    Case("path: an entry with a trailing backslash", ["x"], files={"zolb.de": b"1.0:root\n"},
         env={"LANG": "de", "NLSPATH": "{root}\\"}, stderr=first_line(b"root"), status=1,
         systems=DOS_FAMILY),
    Case("path: a drive-relative entry", ["x"], files={"nls/zolb.de": b"1.0:relative\n"},
         env={"LANG": "de", "NLSPATH": "C:nls"}, stderr=first_line(b"relative"), status=1,
         systems=DOS_ONLY),
    Case("env: names that begin or end with LANG are not LANG", ["x"],
         files={"nls/zolb.de": b"1.0:never\n"},
         env={"XLANG": "de", "LANGX": "de", "NLSPATH": "{root}\\nls"},
         stderr=NOT_ENOUGH, status=1, systems=DOS_FAMILY),
    # An empty LANG is set: 'DIR\' and the name give DIR\zolb.
    Case("env: an empty LANG is set", ["x"], files={"nls/zolb": b"1.0:plain\n"},
         env={"LANG": "", "NLSPATH": "{root}\\nls"}, stderr=first_line(b"plain"), status=1,
         systems=DOS_ONLY),
    # Each candidate that cannot be opened gives its memory back: 300 of them
    # would hold more than the heap.
    Case("path: the catalog after 150 entries that hold none", ["x"],
         files={"nls/zolb.de": b"1.0:last entry\n"},
         env={"LANG": "de", "NLSPATH": "X;" * 150 + "{root}\\nls"},
         stderr=first_line(b"last entry"), status=1, systems=DOS_FAMILY),
]

# The exit status as COMMAND.COM sees it.
CASES += [
    ShellCase("errorlevel: 0 after a copy", ["a", "b"], stdin=b"abc\n", stdout=b"bbc\n"),
    ShellCase("errorlevel: 1 after a wrong count", ["a"], stdin=b"abc", stderr=NOT_ENOUGH,
              status=1),
    ShellCase("errorlevel: 1 after a write error", ["a", "b"], stdin=b"a" * 1000, stdout_to="full",
              stderr=WRITE_ERROR + b"\n", status=1),
]

# Failing handles: DOS gives no reason, so the line ends after the message. A
# full disk takes the first 512 bytes of the output.
CASES += [Case(name, ["a", "b"], stdin=b"abc" * 400, stdin_from=stdin_from, stdout_to=stdout_to, env=env,
               files=files, stderr=stderr, status=1, systems=DOS_ONLY)
          for name, stdin_from, stdout_to, env, files, stderr in [
    ("handles: output on a full disk", None, "full", {}, {}, WRITE_ERROR + b"\n"),
    ("handles: German output on a full disk", None, "full", german_env(),
     {"nls/zolb.de": GERMAN}, b"ZOLB: Schreibfehler\n"),
    ("handles: output closed", None, "closed", {}, {}, WRITE_ERROR + b"\n"),
    ("handles: input closed", "closed", None, {}, {}, READ_ERROR + b"\n"),
    # The catalog takes handle 0 while it loads, and gives it back.
    ("handles: input closed is not the catalog", "closed", None, german_env(),
     {"nls/zolb.de": GERMAN}, b"ZOLB: Lesefehler\n"),
]]

# A Ctrl-Z that the translation writes is data on a file: where the disk fills
# up just before it, the write stops there as on any byte, a write error. (On
# a device DOS stops a write at a Ctrl-Z and the rest follows; a file taken for
# a device would lose the Ctrl-Z and what comes after, and report success.)
CASES += [
    Case("handles: a full disk just before a translated Ctrl-Z", ["b", "^Z"],
         stdin=b"a" * 512 + b"b" * 10, stdout_to="full", stderr=WRITE_ERROR + b"\n", status=1,
         systems=DOS_ONLY),
    # A file's device word holds its drive's number in the low bits (A: is 0):
    # the same on the next drive letter, so that one of the two is odd.
    Case("handles: a full disk just before a translated Ctrl-Z, the next drive", ["b", "^Z"],
         stdin=b"a" * 512 + b"b" * 10, stdout_to="full", stderr=WRITE_ERROR + b"\n", status=1,
         systems=DOS_ONLY),
]

# A device takes each write at once (no buffer); what the NUL device is given
# is gone, but no write fails.
CASES += [
    Case("handles: output to the NUL device", ["a", "b"], stdin=b"abc\n" * 5000, stdout_to="nul",
         systems=DOS_ONLY),
]

# The heap is what the 64 KiB segment leaves. '0.0:loaded' shows that the
# catalog was read; the texts after the point where memory ran out are not.
FLOOD = b"".join(b"9.%d:%s\n" % (n, b"t" * 40) for n in range(2000))
CASES += [
    Case("heap: a line longer than the heap ends the catalog", ["x"],
         files={"nls/zolb.de": b"0.0:loaded\n1.1:" + b"y" * 65000 + b"\n1.0:after\n"},
         env=german_env(), stderr=first_line(built_in("1.0"), b"loaded"), status=1,
         systems=DOS_ONLY),
    Case("heap: a full heap keeps the texts before it", ["x"],
         files={"nls/zolb.de": b"0.0:loaded\n" + FLOOD + b"1.0:" + b"z" * 1000 + b"\n"},
         env=german_env(), stderr=first_line(built_in("1.0"), b"loaded"), status=1,
         systems=DOS_ONLY),
]

# A language value that DOS or Windows reads as the folder, or as folders above
# it, is no name: nothing is searched, and the catalogs planted one, two and
# three folders above the NLSPATH entry are not read. DOSBox reads "..." as
# two folders up and drops blanks (". ." is ".."); Windows drops a name's
# trailing dots and blanks. (DOS's wildcards are no name either, but DOSBox
# opens no path that holds one: tests/unit/one_name_test.cpp has them.)
ABOVE = {"a/b/zolb": b"1.0:one up\n", "a/zolb": b"1.0:two up\n", "zolb": b"1.0:three up\n",
         "a/b/zolb.de": b"1.0:one up, de\n"}
CASES += [
    Case(f"name: LANG '{lang}' is no name", ["x"], files=ABOVE, dirs=["a/b/c"],
         env={"LANG": lang, "NLSPATH": "{root}\\a\\b\\c"}, stderr=NOT_ENOUGH, status=1,
         systems=DOS_FAMILY)
    for lang in ["...", "....", ".. .", ".. ", " ..", ". ."]
]

# A catalog's size at open bounds its reading, and takes 32 bits: a text after
# 70 KiB of comments (which take no memory) is loaded.
COMMENTS_70K = b"#" + b"c" * 68 + b"\n"
LONG_TEXT = b"".join(b"%03d:" % n for n in range(75))
CASES += [
    Case("size: a text after 70 KiB of comments", ["x"],
         files={"nls/zolb.de": COMMENTS_70K * 1024 + b"1.0:past 64 KiB\n"},
         env=german_env(), stderr=first_line(b"past 64 KiB"), status=1, systems=DOS_FAMILY),
    # Standard error is written in pieces of some hundred bytes after the text
    # mode's conversion: a text of several pieces comes out whole.
    Case("size: a text of 300 bytes on standard error", ["x"],
         files={"nls/zolb.de": b"1.0:" + LONG_TEXT + b"\n"},
         env=german_env(), stderr=first_line(LONG_TEXT), status=1,
         systems=DOS_ONLY),
]
