#!/usr/bin/env python3
"""debian/changelog's latest entry, which gives the Debian package its version,
names the version of the project or one that continues it: with the epoch and
any Debian revision taken off, the project's own version, or that followed by
'+', '~' or a letter, as binary NMUs (1.0.0+b1), NMUs (1.0.0+nmu1), stable
updates (1.0.0+deb12u1) and derivatives (1.0.0ubuntu1, 1.0.0build1) make it.
Another number (1.0.1, 1.0.0.1, 1.0.01) is another release of the project,
whose project() must say so first.

`--cases` checks the rule itself against a table of versions."""
import re
import sys
from pathlib import Path

from shipped_support import FAULTS, fault, finish

FIRST_LINE = re.compile(r"(\S+) \(([^()\s]+)\) [^;]+; (\S+=\S+(?:, \S+=\S+)*)")


def upstream_part(version):
    """The version less its epoch (up to the first ':') and its Debian revision
    (from the last '-')."""
    return re.fullmatch(r"(?:\d+:)?(.+?)(?:-[^-]+)?", version)[1]


def check(first, project_version):
    """None when the changelog's first line fits the project, else why not."""
    entry = FIRST_LINE.fullmatch(first)
    if not entry or "urgency" not in dict(p.split("=", 1) for p in entry[3].split(", ")):
        return f"'{first}' is no changelog entry's first line"
    package, version = entry[1], entry[2]
    if package != "zolb":
        return f"the entry is for {package}, not zolb"
    upstream = upstream_part(version)
    if upstream == project_version:
        return None
    rest = upstream[len(project_version):]
    if upstream.startswith(project_version) and re.match(r"[+~A-Za-z]", rest):
        return None
    return (f"version {version} neither is the project's {project_version} nor continues it "
            f"with '+', '~' or a letter")


ENTRY = "zolb ({}) unstable; urgency=medium"
# (first line, whether it fits project version 1.0.0)
CASES = [
    (ENTRY.format("1.0.0"), True),
    ("zolb (1.0.0+b1) unstable; urgency=low, binary-only=yes", True),
    (ENTRY.format("1.0.0+nmu1"), True),
    ("zolb (1.0.0+deb12u1) bookworm; urgency=medium", True),
    ("zolb (1.0.0ubuntu1) noble; urgency=medium", True),
    ("zolb (1.0.0build1) noble; urgency=medium", True),
    (ENTRY.format("1.0.0~rc1"), True),
    (ENTRY.format("1.0.0-1"), True),
    (ENTRY.format("1.0.0-1+b2"), True),
    (ENTRY.format("1.0.0-0ubuntu1"), True),
    (ENTRY.format("2:1.0.0-3"), True),
    (ENTRY.format("1.0.1"), False),
    (ENTRY.format("1.0.1-1"), False),
    (ENTRY.format("1.0.0.1"), False),
    (ENTRY.format("1.0.01"), False),
    (ENTRY.format("1.0"), False),
    (ENTRY.format("11.0.0"), False),
    (ENTRY.format("0.1.0.0"), False),
    (ENTRY.format("1.0.0-"), False),
    ("zolbx (1.0.0) unstable; urgency=medium", False),
    ("zolb (1.0.0) unstable", False),
    ("zolb 1.0.0 unstable; urgency=medium", False),
]


def run_cases():
    for first, fits in CASES:
        why = check(first, "1.0.0")
        if (why is None) != fits:
            fault(f"'{first}' {'was refused: ' + why if why else 'was taken'}; expected "
                  f"{'taken' if fits else 'refused'}")
    return finish(f"changelog versions: {len(CASES) - len(FAULTS)} of {len(CASES)} cases as expected")


def main():
    if sys.argv[1:] == ["--cases"]:
        return run_cases()
    changelog, version = Path(sys.argv[1]), sys.argv[2]
    first = changelog.read_text().splitlines()[0]
    why = check(first, version)
    if why:
        fault(f"{changelog}: {why}")
        return 1
    print(f"{changelog.name}: '{first}' fits zolb {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
