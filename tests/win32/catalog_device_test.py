#!/usr/bin/env python3
"""A catalog candidate that is a device is no catalog to zolb.exe under Wine.

    catalog_device_test.py WINE ZOLB_EXE

The first candidate (NLSPATH\\de\\zolb, LANG=de) is a link to a Unix
device, which Wine opens as a character device as Windows opens NUL: the null
device would load as an empty catalog and end the search before the German
catalog of the next candidate (NLSPATH\\zolb.de); the zero device would load
for ever. Each must be skipped, and the German text shown."""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

DEVICES = ["/dev/null", "/dev/zero"]
GERMAN_LINE = b"ZOLB: Zu wenige Argumente\r\n"
TIMEOUT = 20


def windows_path(path) -> str:
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wine, program = sys.argv[1], os.path.abspath(sys.argv[2])
    failed = 0
    for device in DEVICES:
        with tempfile.TemporaryDirectory(prefix="zolb-device-") as work:
            nls = Path(work) / "nls"
            (nls / "de").mkdir(parents=True)
            os.symlink(device, nls / "de" / "zolb")
            (nls / "zolb.de").write_bytes(b"1.0:Zu wenige Argumente\n")
            env = {k: os.environ[k] for k in ("WINEPREFIX", "HOME", "PATH") if k in os.environ}
            env.update(WINEDEBUG="-all", LANG="de", NLSPATH=windows_path(nls))
            try:
                proc = subprocess.run([wine, program, "x"], stdin=subprocess.DEVNULL,
                                      capture_output=True, env=env, timeout=TIMEOUT)
                status, stderr = proc.returncode, proc.stderr
            except subprocess.TimeoutExpired:
                status, stderr = None, b""
        if status == 1 and stderr.startswith(GERMAN_LINE):
            print(f"{device}: skipped")
            continue
        failed += 1
        shown = "no end" if status is None else f"status {status}, {stderr[:80]!r}"
        print(f"FAIL {device} as a candidate: {shown}; wanted status 1 and {GERMAN_LINE!r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
