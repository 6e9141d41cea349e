#!/usr/bin/env python3
"""The man page: groff with every warning on must say nothing, man must render
it within 80 columns, and it must hold its sections, the program's keys and
its version."""
import os
import re
import subprocess
import sys
from pathlib import Path

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "FILES", "EXIT STATUS",
            "EXAMPLES", "SEE ALSO"]
WIDTH = 80


def program_messages(source):
    header = (source / "filter" / "messages.h").read_text()
    found = re.findall(r'constexpr message \w+ = \{(\d+), (\d+), "([^"]*)"\};', header)
    if not found:
        raise SystemExit("no messages found in filter/messages.h")
    return [(f"{s}.{n}", text) for s, n, text in found]


def main():
    source = Path(sys.argv[1])
    version = sys.argv[2]
    page = source / "man" / "zolb.1"
    faults = []

    title = next(line for line in page.read_text().splitlines() if line.startswith(".TH "))
    if f'"ZOLB {version}"' not in title:
        faults.append(f"the title line '{title}' does not name ZOLB {version}")

    groff = subprocess.run(["groff", "-ww", "-t", "-man", "-Tutf8", "-z", str(page)],
                           capture_output=True, text=True)
    if groff.returncode != 0 or groff.stderr:
        faults.append(f"groff -ww (status {groff.returncode}):\n{groff.stderr}")

    env = dict(os.environ, MANWIDTH=str(WIDTH), MANPAGER="cat", PAGER="cat", LANG="C.UTF-8")
    env.pop("MAN_KEEP_FORMATTING", None)
    man = subprocess.run(["man", "--warnings=w", "-l", str(page)], capture_output=True,
                         text=True, env=env)
    if man.returncode != 0 or man.stderr:
        faults.append(f"man -l (status {man.returncode}):\n{man.stderr}")
    # Overstrike sequences (bold, underline) are how man marks up plain text.
    text = re.sub(r".\x08", "", man.stdout)
    lines = text.splitlines()
    for number, line in enumerate(lines, 1):
        if len(line.expandtabs()) > WIDTH:
            faults.append(f"rendered line {number} is {len(line.expandtabs())} columns: {line}")

    headings = [line for line in lines if re.fullmatch(r"[A-Z][A-Z ]+", line)]
    if headings != SECTIONS:
        faults.append(f"sections {headings}, expected {SECTIONS}")

    for key, default in program_messages(source):
        if not any(re.match(rf"\s+{re.escape(key)}\s+{re.escape(default)}\s", line) for line in lines):
            faults.append(f"the keys table lacks '{key}  {default}'")

    for fault in faults:
        print("FAIL:", fault)
    print(f"man page: {len(lines)} lines rendered, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
