"""Cases that hold on the Windows console only: argument 0 as CreateProcess
passes it, rules where the C run-time's splitting and globbing would differ
from the start-up's, and the Windows environment and paths."""
from dataclasses import dataclass, replace

import cases
from case import Case
from cases import (GERMAN, GERMAN_ENV, GERMAN_NOT_ENOUGH, INPUT_IS_OUTPUT, NOT_ENOUGH,
                   WRITE_ERROR, usage)

WIN32_ONLY = frozenset({"win32"})


@dataclass
class Win32Case(Case):
    systems: frozenset = WIN32_ONLY


CASES = [
    # Argument 0: quoted up to its closing quote, else up to a blank or tab.
    Win32Case("argument 0 quoted with blanks", ["a", "b"], stdin=b"abc", stdout=b"bbc",
              program_text='"C:\\Program Files\\ZOLB\\zolb.exe"'),
    Win32Case("argument 0 unquoted", ["a", "b"], stdin=b"abc", stdout=b"bbc",
              program_text="zolb"),
    Win32Case("argument 0 alone", [], stderr=NOT_ENOUGH, status=1, program_text="zolb"),
    Win32Case("the tail starts after the quote of argument 0", ["a", "b"], stdin=b"abc",
              stdout=b"bbc", program_text='"C:\\ZOLB\\zolb.exe"', command_line="a b"),
    Win32Case("a tab after argument 0", ["a", "b"], stdin=b"abc", stdout=b"bbc",
              program_text="zolb", command_line="\ta b"),
    # A caller may leave argument 0 empty: the line begins with the tail's blank,
    # or with a pair of quotes.
    Win32Case("argument 0 empty", ["a", "b"], stdin=b"abc", stdout=b"bbc", program_text=""),
    Win32Case("argument 0 an empty pair of quotes", ["a", "b"], stdin=b"abc", stdout=b"bbc",
              program_text='""'),

    # The run-time would take these otherwise (the start-up's rules, which
    # hold on DOS too, are in cases_dos): it pairs backslashes before a
    # quote, and expands wildcards.
    Win32Case("backslashes are not paired before a quote", ['\\" x'], stdin=b"\\",
              stderr=NOT_ENOUGH, status=1, command_line='"\\\\" x'),
    Win32Case("wildcards are not expanded", ["*", "x"], stdin=b"a*b", stdout=b"axb",
              files={"one": b"", "two": b""}),

    # The environment: names ignore case; an empty value is set.
    Win32Case("variable names ignore case", ["x"], files={"nls/zolb.de": GERMAN},
              env={"lang": "de", "NlsPath": "{root}\\nls"}, stderr=GERMAN_NOT_ENOUGH, status=1),
    Win32Case("an empty LANG is set", ["x"], files={"nls/zolb": b"1.0:no language\n"},
              env={"LANG": "", "NLSPATH": "{root}\\nls"}, status=1,
              stderr=b"ZOLB: no language\n" + usage()),

    # Catalog paths are Windows paths: '/' works as well as '\'.
    Win32Case("NLSPATH with slashes", ["x"], files={"nls/zolb.de": GERMAN},
              env={"LANG": "de", "NLSPATH": "{root}/nls/"}, stderr=GERMAN_NOT_ENOUGH, status=1),
]

CASES += [
    # A Unix named pipe as a candidate, which Wine opens without waiting: it is
    # no file, and the search goes on (pipes of Windows's own are served by
    # tests/win32/catalog_pipe_test.cpp).
    Win32Case("a Unix named pipe candidate is skipped", ["x"], files={"nls/zolb.de": GERMAN},
              fifos=["nls/de/zolb"], env=GERMAN_ENV, stderr=GERMAN_NOT_ENOUGH, status=1),

    # cmd.exe's redirection, and its ERRORLEVEL as the status.
    Win32Case("from a batch file", ["a", "b"], stdin=b"abc\n", stdout=b"bbc\n", via_shell=True),
    Win32Case("from a batch file, the status", ["a"], stderr=NOT_ENOUGH, status=1, via_shell=True),
    Win32Case("from a batch file, German", ["x"], files={"nls/zolb.de": GERMAN}, env=GERMAN_ENV,
              stderr=GERMAN_NOT_ENOUGH, status=1, via_shell=True),
]

# A translation in place that the text mode makes shorter than the file (it
# drops CRs, and the data end at a Ctrl-Z): the file ends where the output
# ends, and holds the translation alone. (name, arguments, file, file after)
BLOCK = 64 * 1024  # the copy's block
IN_PLACE_SHORTER = [
    ("CR LF lines, LF to x", ["\\n", "x"], b"ab\r\n" * 75000, b"abx" * 75000),
    ("lone CRs", ["a", "_"], b"a\rb\r" * 50000, b"_b" * 50000),
    ("CR CR LF lines", ["a", "_"], b"ab\r\r\n" * 50000, b"_b\r\n" * 50000),
    ("text after a Ctrl-Z", ["a", "_"], b"ab\r\n" * 50000 + b"\x1a" + b"rest\r\n" * 20000,
     b"_b\r\n" * 50000),
    ("a Ctrl-Z first: nothing written", ["a", "_"], b"\x1a" + b"ab\r\n" * 1000, b""),
    ("nothing but CRs", ["a", "_"], b"\r" * (3 * BLOCK), b""),
    ("a file of exactly one block", ["\\n", "x"], b"ab\r\n" * (BLOCK // 4), b"abx" * (BLOCK // 4)),
]
CASES += [
    Win32Case(f"in place, shorter: {name}", args, files={"f": before}, streams_on="in place",
              text_stdout=after)
    for name, args, before, after in IN_PLACE_SHORTER
]

# A translation in place is played through before its first write: where any
# write would reach input not yet read, nothing is written (the copy would
# stop there, the file half translated). The file holds blocks of either kind
# of line, so that a copy that found out as it went would have written some.
OVERTAKES = WRITE_ERROR + b": the output would overwrite input not yet read\n"
IN_PLACE_REFUSED = [
    ("CR LF lines, then bare LFs", ["a", "_"], b"abcdefghi\r\n" * 30000 + b"abcdefghi\n" * 30000),
    ("bare LFs, then CR LF lines", ["a", "_"], b"ab\n" * 50000 + b"ab\r\n" * 50000),
    # c2 makes "a CR CR LF" two LFs, as long in CR LF; then "ab CR LF" five bytes.
    ("a newline made by c2", ["a", "\\n"], b"a\r\r\n" * 50000 + b"ab\r\n" * 50000),
    # The dropped CRs leave room for as many bare LFs, and one is left over:
    # only the last block's write would overtake.
    ("one bare LF more than the CRs dropped", ["a", "_"],
     b"ab\r\r\n" * 40000 + b"ab\n" * 40001),
]
CASES += [
    Win32Case(f"in place, refused before a write: {name}", args, files={"f": before},
              streams_on="in place", text_stdout=before, stderr=OVERTAKES, text_stderr=None,
              status=1)
    for name, args, before in IN_PLACE_REFUSED
]
IN_PLACE_FITS = [
    ("the CRs dropped make room for as many bare LFs", ["a", "_"],
     b"ab\r\r\n" * 40000 + b"ab\n" * 40000, b"_b\r\n" * 80000),
    ("bare LFs, LF to x", ["\\n", "x"], b"ab\n" * 100000, b"abx" * 100000),
    ("bare LFs after a Ctrl-Z are never read", ["a", "_"],
     b"ab\r\n" * 50000 + b"\x1a" + b"ab\n" * 100000, b"_b\r\n" * 50000),
]
CASES += [
    Win32Case(f"in place, played through: {name}", args, files={"f": before},
              streams_on="in place", text_stdout=after)
    for name, args, before, after in IN_PLACE_FITS
]

# Every case of one file for both streams once more, started by Wine from a
# Unix shell's redirections: Wine's handles for them answer only the narrower
# questions of a file's identity, and hide a `>>`, which looks like `1<>`.
# So there a file with input left to read is never written over: a
# translation in place is refused like an append, and the file stays as it was.
def from_a_unix_shell(case):
    unix = replace(case, name=case.name + ", from a Unix shell", systems=WIN32_ONLY,
                   unix_shell=True)
    if case.streams_on == "in place":
        unix = replace(unix, stdout=b"", text_stdout=case.files["f"], stderr=INPUT_IS_OUTPUT,
                       text_stderr=None, status=1)
    return unix


CASES += [from_a_unix_shell(c) for c in cases.CASES
          if c.streams_on is not None and "win32" in c.systems]

# A wildcard is no part of a Windows name, and no file holds one: the search
# goes on to the candidates that hold none.
CASES += [
    Win32Case("a '?' in LANG is searched, as a name Windows opens nothing by", ["x"],
              files={"nls/zolb.de-D": b"1.0:cut\n"}, env={"LANG": "de-D?", "NLSPATH": "{root}\\nls"},
              stderr=b"ZOLB: cut\n" + usage(), status=1),
]
