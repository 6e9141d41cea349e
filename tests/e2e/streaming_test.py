#!/usr/bin/env python3
"""Output is never held while the program waits for input.

    streaming_test.py --program PATH [--emulator COMMAND]

Drives the program through two pipes: writes one piece of input, waits until
the translated piece has come out, and only then writes the next. A program
that held its output until more input came, or until the end, would leave the
test waiting: each wait ends with a failure after TIMEOUT seconds."""
import argparse
import os
import shlex
import subprocess
import sys
import time

from pipe_exchange import check_pieces, exchange

TIMEOUT = 20.0

# Lines, a piece without a newline (output must not wait for the line's end),
# bytes the program matches, and a piece longer than a pipe holds.
PIECES = [
    b"first line\n",
    b"a\n",
    b"banana",
    b" split over two writes\n",
    b"\n",
    bytes(range(256)),
    b"abc" * 30000 + b"\n",
    b"last, and no newline",
]


def translated(data: bytes) -> bytes:
    return data.replace(b"a", b"_")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="",
                        help="start the program through this command (a cross build's qemu-user)")
    options = parser.parse_args()

    command = shlex.split(options.emulator) + [options.program, "a", "_"]
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            bufsize=0, env={"PATH": os.environ.get("PATH", "/usr/bin:/bin")})
    in_fd, out_fd = proc.stdin.fileno(), proc.stdout.fileno()
    passed = failed = 0
    try:
        passed, problem = check_pieces(in_fd, out_fd, PIECES, translated, TIMEOUT)
        if problem:
            failed += 1
            print(f"FAIL {problem}")

        # The end of the input ends the output and the program, with status 0.
        proc.stdin.close()
        if not failed:
            rest, problem = exchange(None, out_fd, b"\0", time.monotonic() + TIMEOUT)
            try:
                status = proc.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                status = "still running"
            if problem != "output ended" or rest:
                failed += 1
                print(f"FAIL after the end of input: {problem or 'more output'} {rest!r}")
            elif status != 0:
                failed += 1
                print(f"FAIL exit status {status}")
            else:
                passed += 1
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    print(f"streaming: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
