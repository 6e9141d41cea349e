"""What the program shows, as the Python tests expect it: the two banner
lines, the built-in text of each catalog key, and the usage screen, read from
tests/expected_texts.cat, where they are written once (the C++ tests read it
through tests/expected_texts.h).

The version is project()'s: CMake gives it to each runner (`--version`),
which passes it on in ZOLB_VERSION before the case tables are loaded."""
import os
import re
from pathlib import Path

SOURCE = Path(__file__).resolve().with_name("expected_texts.cat")


def _unescape(text):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), text)


def _read(path):
    entries = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            key, _, text = line.partition(":")
            entries[key] = _unescape(text)
    return entries


_ENTRIES = _read(SOURCE)
COPYRIGHT = _ENTRIES["copyright"]
# Key -> the text the program shows when no catalog gives one.
BUILT_IN = {key: text for key, text in _ENTRIES.items() if re.fullmatch(r"\d+\.\d+", key)}
USAGE_LAYOUT = _ENTRIES["usage_screen"]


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
    fields = dict(BUILT_IN, **(texts or {}), copyright=COPYRIGHT, version=version_shown or version())
    return re.sub(r"\{([^{}]+)\}", lambda m: fields[m.group(1)], USAGE_LAYOUT)
