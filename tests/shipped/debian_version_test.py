#!/usr/bin/env python3
"""debian/changelog's latest entry, which gives the Debian package its version,
names the version of the project or one that continues it: with the epoch and
any Debian revision taken off, the project's own version, or that followed by
'+', '~' or a letter, as binary NMUs (1.0.0+b1), NMUs (1.0.0+nmu1), stable
updates (1.0.0+deb12u1) and derivatives (1.0.0ubuntu1, 1.0.0build1) make it.
Another number (1.0.1, 1.0.0.1, 1.0.01) is another release of the project,
whose project() must say so first.

NEWS, given after them, names the project's version in its top release: its
first entry is that release ("ZOLB 1.0.0 (2026-12-18)"), or what is not yet
released and then that release.

`--cases` checks the rules themselves against tables of versions."""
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


def check_news(text, project_version):
    """None when NEWS's top release is the project's version, else why not.
    An entry is a heading underlined with '-'."""
    lines = text.splitlines()
    headings = [lines[i] for i in range(len(lines) - 1)
                if lines[i] and re.fullmatch(r"-+", lines[i + 1]) and len(lines[i + 1]) == len(lines[i])]
    releases = [h for h in headings if h != "Not yet released"]
    if not releases or headings.index(releases[0]) > 1 or "Not yet released" in headings[1:]:
        return f"its entries {headings} do not begin with a release, or with what is not yet released and a release"
    found = re.fullmatch(r"ZOLB (\S+) \(\d{4}-\d\d-\d\d\)", releases[0])
    if not found or found[1] != project_version:
        return f"its top release '{releases[0]}' is not 'ZOLB {project_version} (YYYY-MM-DD)'"
    return None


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


def news(*headings):
    return "ZOLB: what each release changed.\n\n" + "".join(
        f"{h}\n{'-' * len(h)}\n\n- a change\n\n" for h in headings)


# (NEWS, whether it fits project version 1.0.0)
NEWS_CASES = [
    (news("ZOLB 1.0.0 (2026-12-18)"), True),
    (news("Not yet released", "ZOLB 1.0.0 (2026-12-18)", "ZOLB 0.9.0 (2026-01-01)"), True),
    (news("ZOLB 1.0.1 (2027-01-04)", "ZOLB 1.0.0 (2026-12-18)"), False),
    (news("Not yet released", "ZOLB 0.9.0 (2026-01-01)"), False),
    (news("ZOLB 1.0.0"), False),
    (news("ZOLB 1.0.00 (2026-12-18)"), False),
    (news("ZOLB 1.0.0 (2026-12-18)", "Not yet released"), False),
    (news("Not yet released"), False),
    (news(), False),
    ("ZOLB 1.0.0 (2026-12-18)\n----\n", False),
]


def run_cases():
    for text, fits in NEWS_CASES:
        why = check_news(text, "1.0.0")
        if (why is None) != fits:
            fault(f"NEWS {text!r} {'was refused: ' + why if why else 'was taken'}; expected "
                  f"{'taken' if fits else 'refused'}")
    for first, fits in CASES:
        why = check(first, "1.0.0")
        if (why is None) != fits:
            fault(f"'{first}' {'was refused: ' + why if why else 'was taken'}; expected "
                  f"{'taken' if fits else 'refused'}")
    total = len(CASES) + len(NEWS_CASES)
    return finish(f"changelog and NEWS versions: {total - len(FAULTS)} of {total} cases as expected")


def main():
    if sys.argv[1:] == ["--cases"]:
        return run_cases()
    changelog, version = Path(sys.argv[1]), sys.argv[2]
    first = changelog.read_text().splitlines()[0]
    why = check(first, version)
    if why:
        fault(f"{changelog}: {why}")
    else:
        print(f"{changelog.name}: '{first}' fits zolb {version}")
    for path in map(Path, sys.argv[3:]):
        why = check_news(path.read_text(), version)
        if why:
            fault(f"{path}: {why}")
        else:
            print(f"{path.name}: its top release is zolb {version}")
    return finish(f"versions: {changelog.name} and {len(sys.argv[3:])} NEWS files")


if __name__ == "__main__":
    sys.exit(main())
