"""Cases that hold on the Windows console only: argument 0 as CreateProcess
passes it, rules where the C run-time's splitting and globbing would differ
from the start-up's, and the Windows environment and paths."""
from dataclasses import dataclass

from case import Case
from cases import GERMAN, GERMAN_ENV, GERMAN_NOT_ENOUGH, NOT_ENOUGH, usage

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
    # cmd.exe's redirection, and its ERRORLEVEL as the status.
    Win32Case("from a batch file", ["a", "b"], stdin=b"abc\n", stdout=b"bbc\n", via_shell=True),
    Win32Case("from a batch file, the status", ["a"], stderr=NOT_ENOUGH, status=1, via_shell=True),
    Win32Case("from a batch file, German", ["x"], files={"nls/zolb.de": GERMAN}, env=GERMAN_ENV,
              stderr=GERMAN_NOT_ENOUGH, status=1, via_shell=True),
]
