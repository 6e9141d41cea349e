#!/usr/bin/env python3
"""debian/changelog's latest entry, which gives the Debian package its version,
names the version of the project: a native package's version is the
program's own."""
import re
import sys
from pathlib import Path


def main():
    changelog, version = Path(sys.argv[1]), sys.argv[2]
    first = changelog.read_text().splitlines()[0]
    entry = re.fullmatch(r"(\S+) \(([^()\s]+)\) [^;]+; urgency=\w+", first)
    if not entry:
        print(f"FAIL: {changelog}: '{first}' is no changelog entry's first line")
        return 1
    if entry[1] != "zolb" or entry[2] != version:
        print(f"FAIL: {changelog} is for {entry[1]} {entry[2]}; the project is zolb {version}")
        return 1
    print(f"{changelog.name}: zolb {version}, as the project")
    return 0


if __name__ == "__main__":
    sys.exit(main())
