#!/usr/bin/env python3
"""The catalog search's way to the installation's folder, as the program runs
it: from /proc/self/exe's link, with no walk of the path's names.

    startup_calls_test.py --program PATH [--calls-at-most N] [--emulator COMMAND]

Runs of a copy of the program, under strace:
- `LC_ALL=C zolb a b < /dev/null` from a folder of a deep path with no
  catalog folder beside it (the language C is searched for like any other,
  so the folder is looked for): /proc/self/exe is read once by the program;
- `LANG=de zolb` from a folder whose path is longer than the first block the
  link is read into, with a catalog folder beside it: its text shows;
- `LC_ALL=C zolb a b < /dev/null` from that folder too, as an installation.
With --calls-at-most, the two `LC_ALL=C` runs may make at most N system calls
each, execve included (a build without the sanitizers' or the profilers'
run-times, which make their own).
In all every readlink must name /proc/self/exe (realpath's walk would read
each name of the path). A sanitizer's run-time reads /proc/self/exe too: the
program's own reads are told apart by the block they ask for, under PATH_MAX.
Without strace the second run's text is checked alone. The status is 1 on a
fault, 77 under an emulator or where strace cannot trace."""
import argparse
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
PATH_MAX = 4096


def run(strace, program, env, work):
    """The run's standard error, the readlinks it made as (path, size), and
    the number of its system calls; None for both without strace."""
    command = [str(program), "a", "b"] if "LC_ALL" in env else [str(program)]
    env = dict(env, PATH="/usr/bin:/bin", ASAN_OPTIONS="detect_leaks=0")
    log = Path(work, "calls")
    if strace is not None:
        command = [strace, "-f", "-qq", "-s", str(PATH_MAX), "-o", str(log)] + command
    proc = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if strace is None:
        return proc.stderr, None, None
    calls = log.read_text() if log.exists() else ""
    if not calls:
        raise SystemExit(f"SKIP: strace cannot trace here: {proc.stderr.decode(errors='replace').strip()}")
    lines = calls.splitlines()
    found = [re.search(r'^(?:\d+ +)?readlink(?:at)?\((?:[^,]+, )?"([^"]*)", .*, (\d+)\) = ', line)
             for line in lines]
    made = sum(1 for line in lines if re.match(r"(?:\d+ +)?[a-z_0-9]+\(", line))
    return proc.stderr, [(f.group(1), int(f.group(2))) for f in found if f], made


def too_many(made, at_most, where):
    if at_most is None or made is None or made <= at_most:
        return []
    return [f"LC_ALL=C zolb a b < /dev/null {where}: {made} system calls, more than {at_most}"]


def walked(readlinks):
    others = [path for path, _ in readlinks if path != "/proc/self/exe"]
    if not others:
        return []
    return [f"{len(others)} readlinks of other paths, a walk of the path's names: {others[:3]}"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--calls-at-most", type=int)
    parser.add_argument("--emulator", default="")
    args = parser.parse_args()
    if args.emulator:
        print("SKIP: the program runs under an emulator, whose /proc/self/exe and calls these are")
        return SKIPPED
    strace = shutil.which("strace")
    faults = []
    try:
        with tempfile.TemporaryDirectory(prefix="zolb-startup-") as work:
            if strace is not None:
                deep = Path(work, "a", "b", "c", "d", "bin")
                deep.mkdir(parents=True)
                shutil.copy2(args.program, deep / "zolb")
                _, readlinks, made = run(strace, deep / "zolb", {"LC_ALL": "C"}, work)
                faults += walked(readlinks)
                faults += too_many(made, args.calls_at_most, "with no catalog folder beside it")
                own = sum(1 for path, size in readlinks if path == "/proc/self/exe" and size < PATH_MAX)
                if own != 1:
                    faults.append(f"LC_ALL=C: /proc/self/exe read {own} times by the program, not once")

            prefix = Path(work, *(["a" * 60] * 10))
            (prefix / "bin").mkdir(parents=True)
            (prefix / "share" / "zolb" / "nls").mkdir(parents=True)
            (prefix / "share" / "zolb" / "nls" / "zolb.de").write_text("1.0:beside\n")
            shutil.copy2(args.program, prefix / "bin" / "zolb")
            shown, readlinks, _ = run(strace, prefix / "bin" / "zolb", {"LANG": "de"}, work)
            if shown.split(b"\n")[0] != b"ZOLB: beside":
                faults.append(f"from a path of {len(str(prefix)) + 9} bytes, LANG=de shows "
                              f"{shown.split(chr(10).encode())[0]!r}, not the catalog beside the program")
            if readlinks is not None:
                faults += walked(readlinks)
            if strace is not None:
                _, readlinks, made = run(strace, prefix / "bin" / "zolb", {"LC_ALL": "C"}, work)
                faults += walked(readlinks)
                faults += too_many(made, args.calls_at_most, "as installed")
    except SystemExit as skip:
        print(skip)
        return SKIPPED
    for fault in faults:
        print(f"FAIL: {fault}")
    if faults:
        return 1
    print("PASS: the folder beside the program found from /proc/self/exe, no path walked"
          + ("" if strace else " (no strace: the text alone checked)")
          + (f"; at most {args.calls_at_most} system calls" if strace and args.calls_at_most else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
