#!/usr/bin/env python3
"""Runs the end-to-end case table against a built program.

    run.py --system posix|dos|win32 --program PATH --version VERSION [-k SUBSTRING]

Each case's standard output, standard error and exit status are compared
with the table; the closing line counts the cases passed and failed.
VERSION is the one the banner must show, project()'s; -k runs only the cases
whose names hold SUBSTRING."""
import argparse
import importlib
import os
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent)]  # the tables, and tests/expected_texts.py

TEXT_MODE_SYSTEMS = {"dos", "win32"}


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


def show(data: bytes) -> str:
    return repr(data if len(data) <= 400 else data[:400] + b"...")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--system", required=True, choices=["posix", "dos", "win32"])
    parser.add_argument("--program", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("-k", dest="only", default="")
    options = parser.parse_args()
    os.environ["ZOLB_VERSION"] = options.version  # for the tables' usage screens

    cases = [c for c in load_cases(options.system) if options.only in c.name]
    backend = importlib.import_module(f"backend_{options.system}")
    text_mode = options.system in TEXT_MODE_SYSTEMS
    with tempfile.TemporaryDirectory(prefix="zolb-e2e-") as work:
        results = backend.run_cases(cases, Path(work), str(Path(options.program).resolve()))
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
    print(f"e2e ({options.system}): {len(cases) - failed} passed, {failed} failed")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
