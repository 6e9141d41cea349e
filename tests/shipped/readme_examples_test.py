#!/usr/bin/env python3
"""Runs the command examples of the README and of the pages in docs/ and
compares what they print.

A fenced block marked `sh` whose lines begin with "$ " is an example: each
such line is a command, run by bash in a directory of the block's own (which
holds a link `nls` to the source tree's catalogs), with the built zolb first on
PATH (with --emulator, a script `zolb` that runs it through the emulator); the
lines up to the next command are what it prints, standard output and standard
error together. A block with any other language, or with commands but
no prompt, must say why it is not run in a comment right above it:
    <!-- example: not run: REASON -->
or what it needs that the machine may lack:
    <!-- example: needs PROGRAM -->
Blocks with no language are not commands (a synopsis, say) and are left alone."""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from shipped_support import fault, finish

FENCE = re.compile(r"^```(\S*)\s*$")
NOTE = re.compile(r"^<!-- example: (not run: .+|needs [\w.-]+) -->$")


def blocks(readme):
    """(line number, language, note or None, lines) of each fenced block."""
    lines = readme.splitlines()
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        start, language = i + 1, m.group(1)
        note_match = NOTE.match(lines[i - 1]) if i > 0 else None
        body = []
        i += 1
        while i < len(lines) and not FENCE.match(lines[i]):
            body.append(lines[i])
            i += 1
        i += 1
        yield start, language, note_match.group(1) if note_match else None, body


def steps(body):
    """(command, expected output) pairs of an example block."""
    result = []
    for line in body:
        if line.startswith("$ "):
            result.append([line[2:], []])
        elif result:
            result[-1][1].append(line)
    return [(command, "".join(l + "\n" for l in out)) for command, out in result]


def program_directory(program, emulator):
    """The directory to put first on PATH, where `zolb` is the program: its own,
    or, for a program run through an emulator, a new one that holds a script of
    that name."""
    if not emulator:
        return program.parent
    directory = Path(tempfile.mkdtemp(prefix="zolb-readme-program-"))
    script = directory / "zolb"
    script.write_text("#!/bin/sh\nexec " + shlex.join(shlex.split(emulator) + [str(program)])
                      + ' "$@"\n')
    script.chmod(0o755)
    return directory


def run_block(body, where, program, source, emulator):
    work = Path(tempfile.mkdtemp(prefix="zolb-readme-"))
    path_directory = program_directory(program, emulator)
    try:
        (work / "nls").symlink_to(source / "nls")
        env = {k: v for k, v in os.environ.items()
               if k not in ("LANG", "LANGUAGE", "NLSPATH") and not k.startswith("LC_")}
        env["PATH"] = f"{path_directory}:/usr/bin:/bin"
        env["HOME"] = str(work)
        for command, expected in steps(body):
            proc = subprocess.run(["bash", "-c", command], cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=120)
            shown = proc.stdout.decode("utf-8", "replace")
            if shown != expected:
                fault(f"{where}:\n$ {command}\n--- expected\n{expected}--- printed\n{shown}")
    finally:
        shutil.rmtree(work)
        if path_directory != program.parent:
            shutil.rmtree(path_directory)


def run_page(page, name, program, source, require_all, skipped, emulator):
    """Runs the examples of one page: the count of blocks run; skips go to skipped."""
    ran = 0
    for line, language, note, body in blocks(page.read_text(encoding="utf-8")):
        where = f"{name} line {line}"
        if not language:
            continue
        prompted = any(l.startswith("$ ") for l in body)
        if note and note.startswith("not run"):
            skipped.append(f"{where}: {note}")
            continue
        if language != "sh" or not prompted:
            fault(f"{where}: a `{language}` block that is not run says why in "
                          "<!-- example: not run: REASON -->")
            continue
        if note and note.startswith("needs "):
            needed = note.split()[1]
            if shutil.which(needed) is None:
                if require_all:
                    fault(f"{where}: needs {needed}, which is not installed")
                else:
                    skipped.append(f"{where}: {needed} is not installed")
                continue
        ran += 1
        run_block(body, where, program, source, emulator)
    return ran


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--emulator", default="",
                        help="run the program through this command (a cross build's qemu-user)")
    parser.add_argument("--page", action="append",
                        help="a page to run (repeatable); default: README.md and docs/*.md")
    parser.add_argument("--require-all", action="store_true",
                        help="fail, rather than skip, where a needed program is missing")
    args = parser.parse_args()
    args.require_all = args.require_all or os.environ.get("ZOLB_README_REQUIRE_ALL") == "1"
    program = Path(args.program).resolve()
    source = Path(args.source).resolve()

    if args.page:
        pages = [Path(p).resolve() for p in args.page]
    else:
        pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))

    ran, skipped = 0, []
    for page in pages:
        name = page.relative_to(source) if page.is_relative_to(source) else page
        ran += run_page(page, name, program, source, args.require_all, skipped, args.emulator)

    for s in skipped:
        print("not run:", s)
    if ran == 0:
        fault("no command example was run")
    return finish(f"command examples of {len(pages)} pages: {ran} blocks run, {len(skipped)} not run")


if __name__ == "__main__":
    sys.exit(main())
