#!/usr/bin/env python3
"""zolb.exe without memory for its arguments at start, under Wine.

    failing_heap_test.py WINE ZOLB_FAILING_HEAP_EXE

The test build zolb_failing_heap.exe is zolb.exe with a heap that fails the
N-th call (ZOLB_FAIL_HEAP_CALL=N). The start-up's first two calls hold the
command line's arguments: when either fails, the program ends with status 1
and "ZOLB: Not enough memory", and copies nothing. With no call failing the
same build copies, so the failures are the heap's."""
import os
import subprocess
import sys

NO_MEMORY = b"ZOLB: Not enough memory\r\n"
CASES = [
    # (failing call, status, standard output, standard error)
    (None, 0, b"bbc", b""),
    (1, 1, b"", NO_MEMORY),
    (2, 1, b"", NO_MEMORY),
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wine, program = sys.argv[1], os.path.abspath(sys.argv[2])
    failed = 0
    for call, status, stdout, stderr in CASES:
        env = {k: os.environ[k] for k in ("WINEPREFIX", "HOME", "PATH") if k in os.environ}
        env["WINEDEBUG"] = "-all"
        if call is not None:
            env["ZOLB_FAIL_HEAP_CALL"] = str(call)
        proc = subprocess.run([wine, program, "a", "b"], input=b"abc", capture_output=True,
                              env=env, timeout=60)
        got = (proc.returncode, proc.stdout, proc.stderr)
        if got != (status, stdout, stderr):
            failed += 1
            print(f"FAIL heap call {call} failing: got {got!r}, wanted {(status, stdout, stderr)!r}")
        else:
            print(f"heap call {call} failing: status {status}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
