#!/usr/bin/env python3
"""A file over 4 GiB is handled as any other, on 32-bit systems too (armhf,
i386), where a program built without the 64-bit file interfaces gets
EOVERFLOW from fstat on a file over 2 GiB and from lseek on a position past it:
the same-file check then took one file for two, and `zolb a b < big >> big`
grew the file until a limit stopped it.

    large_file_test.py --program PATH [--emulator COMMAND]

A table of cases: the file appended to itself, its output ahead of its input
and one position for both are refused with the file unchanged, also with the
positions past 4 GiB; a translation in place from a position past 4 GiB
translates the rest; the whole file is translated through a pipe.

The file is sparse: some bytes at its start and at its end and a hole of
4 GiB between them, a few KiB of disk. The file is compared by its size, its
allocated blocks and the bytes of its two ends; the stream through the pipe
piece by piece as it comes, nothing of it stored. Files the program writes
stop a MiB beyond the file's size (SIGXFSZ), so that a program that reads its
own output cannot fill the disk (or at the builder's own limit, where it is
below that). A file system without holes skips the test, and so does a
file-size limit (ulimit -f) below the file's size."""
import argparse
import os
import resource
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))  # tests/expected_texts.py
from expected_texts import BUILT_IN  # noqa: E402
from resource_room import file_size_room  # noqa: E402

SKIPPED = 77  # ctest's SKIP_RETURN_CODE
TIMEOUT = 900  # the pipe's 4 GiB under a slow emulator
GIB = 1 << 30
HEAD = b"abcdefgh" * 512
TAIL_AT = 4 * GIB + 8192  # past 4 GiB: a 32-bit position wraps around here
TAIL = b"ABC abc\n" * 512
SIZE = TAIL_AT + len(TAIL)
INPUT_IS_OUTPUT = b"ZOLB: " + BUILT_IN["1.4"].encode() + b"\n"

# name, arguments, input's (flags, position), output's (flags, position) or
# "pipe" or "same" (the input's descriptor as output too), expected tail
# (None: the file unchanged and the call refused).
RDONLY, WRONLY_APPEND, RDWR = os.O_RDONLY, os.O_WRONLY | os.O_APPEND, os.O_RDWR
CASES = [
    ("appended to itself", ["a", "b"], (RDONLY, 0), (WRONLY_APPEND, 0), None),
    ("appended to itself, input past 4 GiB", ["a", "b"], (RDONLY, TAIL_AT), (WRONLY_APPEND, 0), None),
    ("output ahead of the input, past 4 GiB", ["a", "b"], (RDONLY, TAIL_AT), (RDWR, TAIL_AT + 1), None),
    ("one position for both, past 4 GiB", ["a", "b"], (RDWR, TAIL_AT), "same", None),
    ("in place from past 4 GiB", ["a", "b"], (RDONLY, TAIL_AT), (RDWR, TAIL_AT),
     TAIL.replace(b"a", b"b")),
    ("the whole file through a pipe", ["\\0", "x"], (RDONLY, 0), "pipe", TAIL),
]


def make_file(path):
    with open(path, "wb") as f:
        f.write(HEAD)
        f.seek(TAIL_AT)
        f.write(TAIL)


def state(path):
    """What a refused call must leave as it was."""
    info = os.stat(path)
    with open(path, "rb") as f:
        head = f.read(len(HEAD))
        f.seek(TAIL_AT)
        tail = f.read()
    return info.st_size, info.st_blocks, head, tail


def open_at(path, flags, position):
    fd = os.open(path, flags)
    os.lseek(fd, position, os.SEEK_SET)
    return fd


def limit_file_size():
    limit = SIZE + (1 << 20)
    hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
    if hard != resource.RLIM_INFINITY:
        limit = min(limit, hard)  # at least SIZE: file_size_room has seen to it
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


def check_stream(stream, start):
    """The translated stream from `start` on, NULs as 'x': the problem, or None."""
    pieces = [(0, HEAD), (len(HEAD), None), (TAIL_AT, TAIL), (SIZE, b"")]
    ones = b"x" * (1 << 20)
    buffer = bytearray(1 << 20)
    offset = start
    while True:
        got = stream.readinto(buffer)
        if not got:
            break
        view = memoryview(buffer)[:got]
        while view:
            # The piece of the file that `offset` is in, and how much of it is left.
            index = max(i for i, (at, _) in enumerate(pieces) if at <= offset)
            at, data = pieces[index]
            if data == b"":
                return f"{offset - start + len(view)} bytes or more, wanted {SIZE - start}"
            left = pieces[index + 1][0] - offset
            n = min(left, len(view))
            wanted = ones[:n] if data is None else data[offset - at:offset - at + n]
            if bytes(view[:n]) != wanted:
                return f"wrong bytes in the {n} at offset {offset}"
            view = view[n:]
            offset += n
    if offset != SIZE:
        return f"{offset - start} bytes, wanted {SIZE - start}"
    return None


def run_case(work, command, case):
    name, args, (in_flags, in_at), output, tail = case
    path = work / "big"
    make_file(path)
    before = state(path)
    stdin = open_at(path, in_flags, in_at)
    stdout = stdin if output == "same" else None
    if isinstance(output, tuple):
        stdout = open_at(path, *output)
    problems = []
    try:
        proc = subprocess.Popen(command + args, stdin=stdin,
                                stdout=subprocess.PIPE if output == "pipe" else stdout,
                                stderr=subprocess.PIPE, preexec_fn=limit_file_size, bufsize=0)
        if output == "pipe":
            problem = check_stream(proc.stdout, in_at)
            if problem:
                problems.append(f"the stream: {problem}")
            proc.stdout.close()
        stderr = proc.stderr.read()
        status = proc.wait(timeout=TIMEOUT)
    finally:
        os.close(stdin)
        if isinstance(output, tuple):
            os.close(stdout)
    after = state(path)
    path.unlink()
    if tail is None:
        wanted_stderr, wanted_status, wanted_after = INPUT_IS_OUTPUT, 1, before
    else:
        wanted_stderr, wanted_status = b"", 0
        wanted_after = before if output == "pipe" else before[:3] + (tail,)
    if status != wanted_status:
        problems.append(f"status {status}, wanted {wanted_status}")
    if stderr != wanted_stderr:
        problems.append(f"stderr {stderr[:300]!r}, wanted {wanted_stderr!r}")
    if after[0] != wanted_after[0]:
        problems.append(f"the file's size {after[0]}, wanted {wanted_after[0]}")
    elif after != wanted_after:
        problems.append("the file's bytes changed" if tail is None else "the file's tail not translated")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="",
                        help="start the program through this command (qemu-user), words separated by blanks")
    options = parser.parse_args()
    command = shlex.split(options.emulator) + [str(Path(options.program).resolve())]
    failed = 0
    no_room = file_size_room(SIZE)
    if no_room is not None:
        print(f"skipped: {no_room}")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="zolb-large-") as work:
        work = Path(work)
        make_file(work / "big")
        if os.stat(work / "big").st_blocks * 512 > 16 * len(TAIL + HEAD) + (1 << 20):
            print(f"skipped: the file system of {work} does not keep holes in files")
            return SKIPPED
        for case in CASES:
            problems = run_case(work, command, case)
            if problems:
                failed += 1
                print(f"FAIL {case[0]}\n  " + "\n  ".join(problems))
    print(f"large files: {len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
