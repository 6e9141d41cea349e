#!/usr/bin/env python3
"""The man page as the build configures it: groff with every warning on must say
nothing, man must render it within 80 columns, and it must hold its sections,
the program's keys, its version, the catalog folder the program reads and every
shipped catalog with its language. It says the same in the C locale as in a
UTF-8 one: the same words, letter for letter (groff renders a character
outside ASCII, such as an accented letter, as another one in ASCII)."""
import os
import re
import subprocess
import sys
from pathlib import Path

from shipped_support import fault, finish

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "FILES", "EXIT STATUS",
            "EXAMPLES", "SEE ALSO"]
WIDTH = 80


def program_messages(source):
    header = (source / "filter" / "messages.h").read_text()
    found = re.findall(r'constexpr message \w+ = \{(\d+), (\d+), "([^"]*)"\};', header)
    if not found:
        raise SystemExit("no messages found in filter/messages.h")
    return [(f"{s}.{n}", text) for s, n, text in found]


def section(lines, heading):
    """The rendered lines under a heading, up to the next one."""
    start = lines.index(heading) + 1 if heading in lines else len(lines)
    end = next((i for i in range(start, len(lines)) if re.fullmatch(r"[A-Z][A-Z ]+", lines[i])),
               len(lines))
    return lines[start:end]


def render(page, lang):
    """The page as man shows it in the locale lang, in plain text."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANGUAGE"}
    env.update(MANWIDTH=str(WIDTH), MANPAGER="cat", PAGER="cat", LANG=lang)
    env.pop("MAN_KEEP_FORMATTING", None)
    man = subprocess.run(["man", "--warnings=w", "-l", str(page)], capture_output=True, env=env)
    if man.returncode != 0 or man.stderr:
        fault(f"man -l, LANG={lang} (status {man.returncode}):\n{man.stderr.decode(errors='replace')}")
    # Overstrike sequences (bold, underline) are how man marks up plain text.
    return re.sub(r".\x08", "", man.stdout.decode("utf-8", errors="replace"))


def main():
    source, page = Path(sys.argv[1]), Path(sys.argv[2])
    version, nls_dir = sys.argv[3], sys.argv[4]
    title = next(line for line in page.read_text().splitlines() if line.startswith(".TH "))
    if f'"ZOLB {version}"' not in title:
        fault(f"the title line '{title}' does not name ZOLB {version}")

    groff = subprocess.run(["groff", "-ww", "-t", "-man", "-Tutf8", "-z", str(page)],
                           capture_output=True, text=True)
    if groff.returncode != 0 or groff.stderr:
        fault(f"groff -ww (status {groff.returncode}):\n{groff.stderr}")

    text = render(page, "C.UTF-8")
    lines = text.splitlines()
    ascii_text = render(page, "C")
    words, ascii_words = re.findall(r"\w+", text), re.findall(r"\w+", ascii_text)
    for number, (word, ascii_word) in enumerate(zip(words, ascii_words)):
        if word != ascii_word:
            context = " ".join(words[max(0, number - 6):number + 6])
            fault(f"in the C locale the page says '{ascii_word}' where UTF-8 says "
                          f"'{word}': ... {context} ...")
            break
    else:
        if len(words) != len(ascii_words):
            fault(f"{len(words)} words rendered in UTF-8, {len(ascii_words)} in the C locale")
    for number, line in enumerate(lines, 1):
        if len(line.expandtabs()) > WIDTH:
            fault(f"rendered line {number} is {len(line.expandtabs())} columns: {line}")

    headings = [line for line in lines if re.fullmatch(r"[A-Z][A-Z ]+", line)]
    if headings != SECTIONS:
        fault(f"sections {headings}, expected {SECTIONS}")

    for key, default in program_messages(source):
        if not any(re.match(rf"\s+{re.escape(key)}\s+{re.escape(default)}\s", line) for line in lines):
            fault(f"the keys table lacks '{key}  {default}'")

    files = section(lines, "FILES")
    if not any(line.strip() == f"{nls_dir}/zolb.*" for line in files):
        fault(f"FILES does not name {nls_dir}/zolb.*")
    if not any(nls_dir in line for line in section(lines, "ENVIRONMENT")):
        fault(f"ENVIRONMENT does not name {nls_dir}, where an unset NLSPATH leads")
    for catalog in sorted((source / "nls").glob("zolb.*")):
        language = re.fullmatch(r"# (.+), UTF-8", catalog.read_text().splitlines()[0])[1]
        if not any(line.split() == [catalog.name] + language.split() for line in files):
            fault(f"FILES does not list {catalog.name} as {language}")

    return finish(f"man page: {len(lines)} lines rendered")


if __name__ == "__main__":
    sys.exit(main())
