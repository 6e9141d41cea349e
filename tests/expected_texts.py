"""What the program shows, as the Python tests expect it: the two banner
lines, the built-in text of each catalog key, and the usage screen. Written
here once, apart from the program's sources, so that a wrong text in the
program is caught; tests/expected_texts.h is the C++ tests' counterpart.

The version is project()'s: CMake gives it to each runner (`--version`),
which passes it on in ZOLB_VERSION before the case tables are loaded."""
import os

COPYRIGHT = "Copyright (C) 2026 The ZOLB developers. MIT License."

# Key -> the text the program shows when no catalog gives one.
BUILT_IN = {
    "0.0": "Translates characters",
    "0.1": "Usage:",
    "1.0": "Not enough arguments",
    "1.1": "Too many arguments",
    "1.2": "Read error",
    "1.3": "Write error",
    "1.4": "Input file is output file",
    "2.0": "file",
}


def version():
    """The version the banner must show."""
    try:
        return os.environ["ZOLB_VERSION"]
    except KeyError:
        raise SystemExit("ZOLB_VERSION is not set: give the runner --version (project()'s version)")


def usage_screen(texts=None, version_shown=None):
    """The banner and the usage lines that follow an error line, as POSIX
    writes them; `texts` are a catalog's, the built-in ones standing in for
    any key it lacks."""
    t = dict(BUILT_IN, **(texts or {}))
    return (f"ZOLB {version_shown or version()}\n"
            f"{COPYRIGHT}\n"
            "\n"
            f"ZOLB: {t['0.0']}\n"
            f"{t['0.1']}\n"
            f"  ZOLB c1 c2 < {t['2.0']} > {t['2.0']}\n")
