"""What the program shows, as the tests expect it: the two banner lines, the
built-in text of each catalog key, and the usage screen, read from
tests/expected_texts.cat, where they are written once. Run as a program,
`expected_texts.py --header FILE` writes them as the C++ tests' header
(tests/expected_texts.h in the build tree, made by tests/CMakeLists.txt).

The version is project()'s: CMake gives it to each runner (`--version`),
which passes it on in ZOLB_VERSION before the case tables are loaded."""
import argparse
import json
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


# The C++ names of the keys: the fields of expected::usage_texts, the
# constants for the others.
_USAGE_FIELDS = {"0.0": "description", "0.1": "usage", "2.0": "file"}
_CONSTANTS = {"1.0": "not_enough_arguments", "1.1": "too_many_arguments", "1.2": "read_error",
              "1.3": "write_error", "1.4": "input_is_output"}


def _cxx(text):
    """A C++ string literal of the text (JSON's escapes are C++'s too)."""
    return json.dumps(text)


def header():
    """The C++ tests' header: the same texts in namespace `expected`."""
    missing = set(BUILT_IN) ^ (set(_USAGE_FIELDS) | set(_CONSTANTS))
    if missing:
        raise SystemExit(f"expected_texts.py: no C++ name for, or no text of, key {' '.join(sorted(missing))}")
    fields = "".join(f"    std::string {name} = {_cxx(BUILT_IN[key])}; /* key {key} */\n"
                     for key, name in _USAGE_FIELDS.items())
    constants = "".join(f"inline const std::string {name} = {_cxx(BUILT_IN[key])}; /* key {key} */\n"
                        for key, name in _CONSTANTS.items())
    keys = "".join(f'        {{"{{{key}}}", &t.{name}}},\n' for key, name in _USAGE_FIELDS.items())
    return f"""/* Made by tests/expected_texts.py from tests/expected_texts.cat: edit that. */
#ifndef ZOLB_TESTS_EXPECTED_TEXTS_H
#define ZOLB_TESTS_EXPECTED_TEXTS_H

#include <string>
#include <utility>

namespace expected {{

inline const std::string copyright = {_cxx(COPYRIGHT)};

/* The texts of the usage screen; each defaults to its built-in text. */
struct usage_texts {{
{fields}}};

/* The built-in texts of the error lines. */
{constants}
/* The banner and the usage lines that follow an error line. */
inline std::string usage_screen(const usage_texts &t = usage_texts())
{{
    const std::pair<const char *, const std::string *> fields[] = {{
        {{"{{version}}", nullptr}},
        {{"{{copyright}}", &copyright}},
{keys}    }};
    std::string screen = {_cxx(USAGE_LAYOUT)};
    for (const auto &field : fields) {{
        const std::string value = field.second ? *field.second : std::string(ZOLB_VERSION);
        const std::string name = field.first;
        for (size_t at = screen.find(name); at != std::string::npos; at = screen.find(name, at + value.size()))
            screen.replace(at, name.size(), value);
    }}
    return screen;
}}

}} // namespace expected

#endif
"""


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--header", type=Path, required=True, help="the C++ header to write")
    args = parser.parse_args()
    text = header()
    if not args.header.exists() or args.header.read_text() != text:
        args.header.parent.mkdir(parents=True, exist_ok=True)
        args.header.write_text(text)
