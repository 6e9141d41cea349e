#!/usr/bin/env python3
"""Runs the end-to-end case table against a built program.

    run.py --system posix|dos|win32 --program PATH --version VERSION [--emulator COMMAND]
           [--stdin pipe|file|both] [-k SUBSTRING]

Each case's standard output, standard error and exit status are compared
with the table; the closing line counts the cases passed and failed.
VERSION is the one the banner must show, project()'s; -k runs only the cases
whose names hold SUBSTRING.

On POSIX a program may take a pipe and a regular file apart (a file has a
size, a position, blocks of its own), so every case that leaves standard
input to the table (no `stdin_from`, no `streams_on`) runs with it as a pipe
and once more as a regular file holding the same bytes: --stdin both, the
default there. The second run is named "NAME [stdin a file]". A case with no
input that fails never reaches the copy, and runs once."""
import argparse
import dataclasses
import importlib
import os
import shlex
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent)]  # the tables, and tests/expected_texts.py

TEXT_MODE_SYSTEMS = {"dos", "win32"}

from resource_room import file_size_room  # noqa: E402  (after the path above)


def load_cases(system):
    cases = []
    for module in ("cases", "cases_dos", "cases_win32", "cases_faults"):
        try:
            cases += importlib.import_module(module).CASES
        except ModuleNotFoundError as e:
            if e.name != module:
                raise
    names = [c.name for c in cases]
    duplicates = {n for n in names if names.count(n) > 1}
    if duplicates:
        sys.exit(f"duplicate case names: {sorted(duplicates)}")
    return [c for c in cases if system in c.systems]


STDIN_A_FILE = " [stdin a file]"


def with_stdin_kinds(cases, kinds):
    """Each case whose standard input the table leaves open, once for each of
    `kinds` ("pipe", "file"), where the kind can matter."""
    out = []
    for case in cases:
        open_input = case.stdin_from is None and case.streams_on is None
        if not open_input or not (case.stdin or case.status == 0):
            out.append(case)
            continue
        if "pipe" in kinds:
            out.append(case)
        if "file" in kinds:
            out.append(dataclasses.replace(case, name=case.name + STDIN_A_FILE, stdin_from="file"))
    return out


def show(data: bytes) -> str:
    return repr(data if len(data) <= 400 else data[:400] + b"...")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--system", required=True, choices=["posix", "dos", "win32"])
    parser.add_argument("--program", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--emulator", default="",
                        help="POSIX: start the program through this command (a cross build's "
                             "qemu-user, words separated by blanks)")
    parser.add_argument("--stdin", choices=["pipe", "file", "both"], default=None,
                        help="POSIX: standard input of the cases that leave it open as a pipe, "
                             "a regular file, or both (the default)")
    parser.add_argument("-k", dest="only", default="")
    options = parser.parse_args()
    if options.emulator and options.system != "posix":
        parser.error("--emulator is for the POSIX backend")
    if options.stdin and options.system != "posix":
        parser.error("--stdin is for the POSIX backend")
    os.environ["ZOLB_VERSION"] = options.version  # for the tables' usage screens

    cases = load_cases(options.system)
    if options.system == "posix":
        stdin = options.stdin or "both"
        cases = with_stdin_kinds(cases, ("pipe", "file") if stdin == "both" else (stdin,))
    cases = [c for c in cases if options.only in c.name]
    # A builder's file-size limit below a case's largest file (a catalog of 64
    # MiB, say) skips that case with the reason, and only that one.
    room = [file_size_room(max([len(c.stdin), *map(len, c.files.values())])) for c in cases]
    skipped = [(c, why) for c, why in zip(cases, room) if why]
    for case, why in skipped:
        print(f"SKIP {case.name}: {why}")
    cases = [c for c, why in zip(cases, room) if not why]
    backend = importlib.import_module(f"backend_{options.system}")
    text_mode = options.system in TEXT_MODE_SYSTEMS
    with tempfile.TemporaryDirectory(prefix="zolb-e2e-") as work:
        program = str(Path(options.program).resolve())
        if options.emulator:
            results = backend.run_cases(cases, Path(work), program,
                                        emulator=shlex.split(options.emulator))
        else:
            results = backend.run_cases(cases, Path(work), program)
    failed = 0
    for case, result in zip(cases, results, strict=True):
        problems = []
        if result.status != case.status:
            problems.append(f"  status {result.status}, expected {case.status}")
        if result.stdout != case.expected_stdout(text_mode):
            problems.append(f"  stdout {show(result.stdout)}\n  wanted {show(case.expected_stdout(text_mode))}")
        if result.stderr != case.expected_stderr(text_mode):
            problems.append(f"  stderr {show(result.stderr)}\n  wanted {show(case.expected_stderr(text_mode))}")
        if problems:
            failed += 1
            print(f"FAIL {case.name}")
            print("\n".join(problems))
    print(f"e2e ({options.system}): {len(cases) - failed} passed, {failed} failed, "
          f"{len(skipped)} skipped")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
