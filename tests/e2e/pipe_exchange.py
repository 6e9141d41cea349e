"""Talking to a program through two pipes without either side stopping the other."""
import os
import select
import time


def exchange(in_fd, out_fd, data, deadline):
    """Writes `data` to in_fd (None: nothing), reading out_fd meanwhile, until
    len(data) bytes have come out. Returns what came and a problem or None.
    Neither side is copied whole per step: megabytes pass in linear time."""
    came, left = bytearray(), memoryview(data if in_fd is not None else b"")
    while len(came) < len(data):
        wait = deadline - time.monotonic()
        if wait <= 0:
            return bytes(came), "timed out"
        readable, writable, _ = select.select([out_fd], [in_fd] if left else [], [], wait)
        if readable:
            chunk = os.read(out_fd, 1 << 16)
            if not chunk:
                return bytes(came), "output ended"
            came += chunk
        if writable:
            left = left[os.write(in_fd, left[:1 << 16]):]
    return bytes(came), None


def check_pieces(in_fd, out_fd, pieces, translate, timeout):
    """Writes each piece in turn, the input left open, and awaits its
    translation (`translate(piece)`) before it writes the next: a program that
    holds output back fails here. Returns how many pieces came out exact, and
    the first problem ("piece N (S bytes): ...") or None."""
    for number, piece in enumerate(pieces, 1):
        came, problem = exchange(in_fd, out_fd, piece, time.monotonic() + timeout)
        if problem is None and came != translate(piece):
            problem = f"wrong bytes {came[:60]!r}..."
        if problem:
            return number - 1, (f"piece {number} ({len(piece)} bytes): {problem} after {len(came)} "
                                "bytes, while the input stayed open")
    return len(pieces), None
