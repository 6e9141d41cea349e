#!/usr/bin/env python3
"""The catalog search's way to the installation's folder, as the program runs
it: from /proc/self/exe's link, read once, with no walk of the path's names.

    startup_calls_test.py --program PATH [--emulator COMMAND]

Runs `LC_ALL=C zolb a b < /dev/null` under strace (the language C is
searched for like any other, so the folder is looked for) from a copy of the
program in a folder of a deep path, where no catalog folder lies beside it.
Every readlink must name /proc/self/exe (realpath's walk would read each name
of the path), and no more than one of them may come from the program itself
(a sanitizer's run-time reads it too: those are counted apart by what they
ask for, a buffer of PATH_MAX or more). The status is 1 on a fault, 77 where
strace or ptrace is missing or the program runs under an emulator."""
import argparse
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="")
    args = parser.parse_args()
    if args.emulator:
        print("SKIP: the program runs under an emulator, whose own calls strace would see")
        return SKIPPED
    strace = shutil.which("strace")
    if strace is None:
        print("SKIP: no strace")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="zolb-startup-") as work:
        deep = Path(work, "a", "b", "c", "d", "bin")
        deep.mkdir(parents=True)
        program = deep / "zolb"
        shutil.copy2(args.program, program)
        log = Path(work, "calls")
        proc = subprocess.run([strace, "-f", "-qq", "-s", "4096", "-o", str(log),
                               "-e", "trace=readlink,readlinkat", str(program), "a", "b"],
                              env={"PATH": "/usr/bin:/bin", "LC_ALL": "C", "ASAN_OPTIONS": "detect_leaks=0"},
                              stdin=subprocess.DEVNULL, capture_output=True)
        calls = log.read_text() if log.exists() else ""
    if proc.returncode != 0 and not calls:
        print(f"SKIP: strace cannot trace here: {proc.stderr.decode(errors='replace').strip()}")
        return SKIPPED
    faults = []
    own = 0
    for line in calls.splitlines():
        found = re.search(r'readlink(?:at)?\((?:[^,]+, )?"([^"]*)", .*, (\d+)\) = ', line)
        if not found:
            continue
        path, size = found.group(1), int(found.group(2))
        if path != "/proc/self/exe":
            faults.append(f"a readlink of {path}: a walk of the path's names")
        elif size < 4096:
            own += 1
    if own > 1:
        faults.append(f"/proc/self/exe read {own} times")
    if own == 0:
        faults.append("/proc/self/exe never read: the folder beside the program was not looked for")
    for fault in faults:
        print(f"FAIL: {fault}")
    if faults:
        print(calls)
        return 1
    print("PASS: /proc/self/exe read once, no path walked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
