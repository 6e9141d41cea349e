#!/usr/bin/env python3
"""The same-file check under a seccomp filter that refuses the calls it asks
(a sandbox's profile, a service's narrow SystemCallFilter=): where standard
input and output are one regular file with bytes to read and a call the answer
needs fails, the program takes them for one file and refuses ("Input file is
output file", status 1, the file as it was). Before, it read a failed call as
"two files": `zolb 1 z < f >> f` grew the file until a limit stopped it and
`zolb 1 z <> f >&0` ended with status 0 and a longer, corrupted file.

    same_file_filtered_test.py --program PATH --seccomp-runner PATH

The runner is tests/e2e/seccomp_runner.cpp: it kills on kcmp, so the program
falls back to its lseek probe, and answers the calls of each --refuse rule
with an error. A table of cases: the streams (appending, one shared open file,
in place through two, two files, a pipe, an empty file, a file read to its
end), the rule, and whether the call is refused or translated. Each run may
write at most a few times the file's size (RLIMIT_FSIZE) and takes at most a
minute, so that a program that reads its own output stops."""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))  # tests/expected_texts.py
from expected_texts import BUILT_IN  # noqa: E402

SKIPPED = 77
CONTENT = b"0123456789 one 1\n" * 20000  # 340 KB: more than one block of the copy
INPUT_IS_OUTPUT = b"ZOLB: " + BUILT_IN["1.4"].encode() + b"\n"
TIMEOUT = 60

LSEEK = "lseek=EPERM"
FCNTL = "fcntl=EPERM"
# SEEK_SET refused: the probe cannot move the input's position.
PROBE = "lseek=EPERM,arg2=0"
# SEEK_SET to 0 refused: the probe moves the position to 1 but cannot put it
# back, and a copy from there would lose the file's first byte.
PUT_BACK = "lseek=EPERM,arg1=0,arg2=0"

RDONLY, APPEND, RDWR = os.O_RDONLY, os.O_WRONLY | os.O_APPEND, os.O_RDWR
# streams: (input's flags, output's flags or "shared" or "other file" or
# "pipe in"); refused: True for the refusal, False for the translation.
CASES = [
    ("appending, lseek refused", (RDONLY, APPEND), [LSEEK], True),
    ("appending, fcntl refused", (RDONLY, APPEND), [FCNTL], True),
    ("appending, lseek answers ENOSYS", (RDONLY, APPEND), ["lseek=ENOSYS"], True),
    ("appending, lseek answers EACCES", (RDONLY, APPEND), ["lseek=EACCES"], True),
    ("one shared open file, lseek refused", (RDWR, "shared"), [LSEEK], True),
    ("one shared open file, fcntl refused", (RDWR, "shared"), [FCNTL], True),
    ("one shared open file, the probe refused", (RDWR, "shared"), [PROBE], True),
    ("in place, lseek refused: the positions are not known", (RDONLY, RDWR), [LSEEK], True),
    ("in place, fcntl refused: O_APPEND is not known", (RDONLY, RDWR), [FCNTL], True),
    ("in place, the probe refused where it is needed", (RDWR, RDWR), [PROBE], True),
    ("in place, the probe's putting back refused", (RDWR, RDWR), [PUT_BACK], True),
    ("in place, the probe refused where the flags tell", (RDONLY, RDWR), [PROBE], False),
    ("in place, the probe allowed", (RDWR, RDWR), [], False),
    ("one shared open file, the probe allowed", (RDWR, "shared"), [], True),
    # A regular file whose positions cannot be had (ESPIPE: some FUSE file
    # systems) is refused as any other file whose positions are not known:
    # whether the copy reads back its output cannot be told.
    ("appending, a regular file that cannot seek", (RDONLY, APPEND), ["lseek=ESPIPE"], True),
    ("one shared open file, a regular file that cannot seek", (RDWR, "shared"), ["lseek=ESPIPE"], True),
    ("in place, a regular file that cannot seek", (RDONLY, RDWR), ["lseek=ESPIPE"], True),
    # Nothing to read back, or two files: the copy runs whatever is refused.
    ("an empty file appended to itself, lseek and fcntl refused", (RDONLY, APPEND, "empty"),
     [LSEEK, FCNTL], False),
    ("an empty shared open file, lseek and fcntl refused", (RDWR, "shared", "empty"),
     [LSEEK, FCNTL], False),
    ("appending to a file read to its end, fcntl refused", (RDONLY, APPEND, "at end"), [FCNTL], False),
    ("two files, lseek and fcntl refused", (RDONLY, "other file"), [LSEEK, FCNTL], False),
    ("a pipe into the file, lseek and fcntl refused", ("pipe in", APPEND), [LSEEK, FCNTL], False),
]


def limit_writes(size):
    def limit():
        soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
        wanted = 4 * size + (1 << 20)
        if hard != resource.RLIM_INFINITY:
            wanted = min(wanted, hard)
        resource.setrlimit(resource.RLIMIT_FSIZE, (wanted, hard))
    return limit


def run_case(work, runner, program, case):
    name, streams, rules, refused = case
    input_flags, output_flags = streams[0], streams[1]
    shape = streams[2] if len(streams) > 2 else ""
    content = b"" if shape == "empty" else CONTENT
    path, other = work / "f", work / "other"
    path.write_bytes(content)
    other.write_bytes(b"")
    command = [runner]
    for rule in rules:
        command += ["--refuse", rule]
    command += [program, "1", "z"]
    opened = []
    feed = None
    if input_flags == "pipe in":
        stdin = None  # a pipe that subprocess fills with `feed`
        feed = content
    else:
        stdin = os.open(path, input_flags)
        opened.append(stdin)
        if shape == "at end":
            os.lseek(stdin, 0, os.SEEK_END)
    if output_flags == "shared":
        stdout = stdin
    elif output_flags == "other file":
        stdout = os.open(other, RDWR)
        opened.append(stdout)
    else:
        stdout = os.open(path, output_flags)
        opened.append(stdout)
    try:
        run = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                             input=feed, preexec_fn=limit_writes(len(content)), timeout=TIMEOUT)
        status, stderr = run.returncode, run.stderr
    except subprocess.TimeoutExpired:
        status, stderr = "none: killed after the time limit", b""
    finally:
        for fd in opened:
            os.close(fd)
    translated = content.replace(b"1", b"z")
    if refused:
        wanted = (1, INPUT_IS_OUTPUT, content, b"")
    elif output_flags == "other file":
        wanted = (0, b"", content, translated)
    elif input_flags == "pipe in":
        wanted = (0, b"", content + translated, b"")
    elif shape == "at end":
        wanted = (0, b"", content, b"")
    else:
        wanted = (0, b"", translated, b"")
    got = (status, stderr, path.read_bytes(), other.read_bytes())
    if got == wanted:
        return None
    return (f"status {got[0]} (wanted {wanted[0]}), standard error {got[1][:200]!r} "
            f"(wanted {wanted[1]!r}), the file {len(got[2])} bytes "
            f"({'as wanted' if got[2] == wanted[2] else 'not as wanted'}, wanted {len(wanted[2])})"
            + ("" if got[3] == wanted[3] else f", the other file {len(got[3])} bytes, not as wanted"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--seccomp-runner", required=True)
    options = parser.parse_args()
    program = str(Path(options.program).resolve())
    control = subprocess.run([options.seccomp_runner, "--refuse", LSEEK, program],
                             stderr=subprocess.PIPE)
    if control.returncode == 126:
        print(f"same file under a filter: skipped: no seccomp filter here: "
              f"{control.stderr.decode(errors='replace').strip()}")
        return SKIPPED
    failed = 0
    with tempfile.TemporaryDirectory(prefix="zolb-same-file-") as work:
        for case in CASES:
            problem = run_case(Path(work), options.seccomp_runner, program, case)
            if problem:
                failed += 1
                print(f"FAIL {case[0]} ({' '.join(case[2]) or 'kcmp killed only'}): {problem}")
    print(f"same file under a filter: {len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
