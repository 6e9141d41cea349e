#!/usr/bin/env python3
"""Two files of one number on two mounts are two files to zolb.exe under Wine.

    two_mounts_test.py WINE ZOLB_EXE

Wine's handles for a Unix shell's redirections name a file by its number
alone, with no volume (FileIdInfo gives the volume 0), so the same-file check
must tell two files of one number apart by their size and times. Two fresh
tmpfs mounts give their first files the same inode number: `zolb.exe a b <
one/f 1<> two/f`, two files of one size, must translate, not refuse (their
times tell them apart: the kernel stamps them by its clock tick, of some
milliseconds, so the second file is made a tenth of a second after the first). The mounts are made in a mount
namespace of the test's own (unshare -m); where that is not allowed (a
container without CAP_SYS_ADMIN), the test skips (status 77) and says why."""
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# Runs in the namespace: $1 the directory, $2 Wine, $3 zolb.exe. Prints the
# two inode numbers, then the output file; zolb.exe's status is the script's.
SCRIPT = r'''
set -e
cd "$1"
mount -t tmpfs zolb-one one
mount -t tmpfs zolb-two two
printf 'xyz' > two/f
sleep 0.1
printf 'abc' > one/f
set +e
"$2" "$3" a b < one/f 1<> two/f 2> stderr
status=$?
stat -c %i one/f two/f
cat two/f
exit $status
'''


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wine, program = sys.argv[1], os.path.abspath(sys.argv[2])
    if shutil.which("unshare") is None:
        print("skipped: no unshare")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="zolb-mounts-") as work:
        for d in ("one", "two"):
            os.mkdir(os.path.join(work, d))
        probe = subprocess.run(["unshare", "-m", "mount", "-t", "tmpfs", "zolb-probe",
                                os.path.join(work, "one")], capture_output=True, text=True)
        if probe.returncode != 0:
            print(f"skipped: no mount namespace here ({probe.stderr.strip()})")
            return SKIP
        env = dict(os.environ, WINEDEBUG="-all")
        proc = subprocess.run(["unshare", "-m", "sh", "-c", SCRIPT, "sh", work, wine, program],
                              capture_output=True, env=env, timeout=120)
        lines = proc.stdout.split(b"\n", 2)
        if len(lines) < 3:
            print(f"the namespace script failed: {proc.stdout!r} {proc.stderr!r}")
            return 1
        if lines[0] != lines[1]:
            print(f"skipped: the two mounts gave inodes {lines[0]!r} and {lines[1]!r}, not one")
            return SKIP
        stderr = open(os.path.join(work, "stderr"), "rb").read()
    problems = []
    if proc.returncode != 0:
        problems.append(f"status {proc.returncode}, expected 0")
    if lines[2] != b"bbc":
        problems.append(f"output {lines[2]!r}, expected b'bbc'")
    if stderr != b"":
        problems.append(f"stderr {stderr!r}, expected nothing")
    for p in problems:
        print(p)
    print("two files of one number on two mounts:", "FAILED" if problems else "translated")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
