#!/usr/bin/env python3
"""Loading a catalog takes as long whatever memory is left free.

    memory_limit_test.py --program PATH [--directory DIR]

A catalog of 3,000,000 distinct keys (`k0:` to `k2dc6bf:`, 26 MB), whose
table outgrows any address-space limit given here (ulimit -v): the load runs
out of memory for the table's index or its records somewhere, and must still
end as soon as a load with memory to spare does (within a second of it), the
copy after it right. A load that, out of memory, went back to walking its
chains, or retried the heap at each line, took a minute and more.

A sanitizer's program reserves far more address space than any limit here
and is skipped, as is a system without address-space limits."""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
LINES = 3_000_000
# KiB, as ulimit -v gives them: below the index's growths, between them, none.
LIMITS = [24000, 48000, None]
# Slower than the unlimited run by more than this is a fault.
LEEWAY = 1.0
# A run stopped past this, however the unlimited one went.
GIVE_UP = 20.0
STDIN = b"abc\n"
EXPECTED = b"bbc\n"


def run(program, folder, limit_kib):
    """Seconds, status, output and errors of one run under the limit."""
    def limit():
        if limit_kib is not None:
            resource.setrlimit(resource.RLIMIT_AS, (limit_kib * 1024, limit_kib * 1024))
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "de", "NLSPATH": folder}
    started = time.monotonic()
    try:
        proc = subprocess.run([program, "a", "b"], input=STDIN, capture_output=True, env=env,
                              preexec_fn=limit, timeout=GIVE_UP)
    except subprocess.TimeoutExpired:
        return GIVE_UP, None, b"", b"stopped after %d s" % GIVE_UP
    return time.monotonic() - started, proc.returncode, proc.stdout, proc.stderr


SANITIZER_MARKS = (b"AddressSanitizer", b"__asan_init", b"__msan_init", b"__tsan_init", b"__hwasan_init")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--directory", default=None)
    args = parser.parse_args()
    # A sanitizer's run-time is in the program (clang) or a library it
    # imports by its entry (g++: __asan_init in libasan.so).
    with open(args.program, "rb") as f:
        image = f.read()
        if any(mark in image for mark in SANITIZER_MARKS):
            print("skipped: a sanitizer's program reserves more address space than the limits")
            return SKIPPED
    if not hasattr(resource, "RLIMIT_AS"):
        print("skipped: no address-space limit on this system")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory(dir=args.directory) as folder:
        with open(os.path.join(folder, "zolb.de"), "w") as catalog:
            catalog.write("".join(f"k{i:x}:\n" for i in range(LINES)))
        # The unlimited run first and last, the quicker of the two the mark,
        # so that a machine busy for a moment does not fail a limited run.
        unlimited = [run(args.program, folder, None)]
        limited = [(kib, run(args.program, folder, kib)) for kib in LIMITS if kib is not None]
        unlimited.append(run(args.program, folder, None))
        mark = min(seconds for seconds, *_ in unlimited)
        for kib, (seconds, status, out, err) in [(None, r) for r in unlimited] + limited:
            name = "unlimited" if kib is None else f"ulimit -v {kib}"
            print(f"{name}: {seconds:.2f} s, status {status}, output {out!r}")
            if status != 0 or out != EXPECTED or err:
                failures.append(f"{name}: status {status}, output {out!r}, errors {err[-300:]!r}")
            if seconds > mark + LEEWAY:
                failures.append(f"{name}: {seconds:.2f} s, against {mark:.2f} s unlimited")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
