"""Faults from outside the program's own input: catalog candidates that are
directories or named pipes, environment values and catalogs far beyond any
ordinary size. (Streams that fail are in cases.py.) The large inputs are made
here, when the table is loaded, and never stored."""
from case import POSIX_ONLY, Case
from cases import GERMAN, GERMAN_ENV, GERMAN_NOT_ENOUGH, MIB, built_in, usage


def long_nlspath(size):
    """`size` characters of directories that do not exist, then the catalog's
    directory: the search must walk all of them to find it."""
    entries, length, i = [], 0, 0
    while length < size:
        entry = "\\zolb-none\\%d" % i
        entries.append(entry)
        length += len(entry) + 1
        i += 1
    return ";".join(entries)[:size - 1] + ";{root}\\nls"


def long_line_catalog(size):
    """A catalog whose '1.0' line is `size` bytes long, between two short lines."""
    text = b"L" * (size - 4)
    return b"1.0:short\n1.0:" + text + b"\n2.0:Datei\n", text


def many_lines_catalog(lines):
    """`lines` lines, every key twice: line i holds key (i mod lines/2) as
    'SET.NUMBER' with 100 numbers a set, and the text 'text i'. The later line
    of each key wins."""
    keys = lines // 2
    return b"".join(b"%d.%d:text %d\n" % (i % keys // 100, i % 100, i) for i in range(lines))


def million_keys_catalog():
    """A million distinct keys 'k0' to 'k999999' (8.9 MB), with the key '1.0'
    before them and given again among them, once the table is far beyond its
    chains. Each line's search for an earlier record of its key must not walk
    the chain: that took minutes. With 64-bit pointers the bound ends the
    loading after some 910,000 keys, well after the second '1.0'."""
    head = b"".join(b"k%d:\n" % i for i in range(400000))
    tail = b"".join(b"k%d:\n" % i for i in range(400000, 1000000))
    return b"1.0:erste\n" + head + b"2.0:Datei\n1.0:zweite\n" + tail


def at_the_bound_catalog():
    """A million lines of one key (126 bytes each toward the load's bound
    with 64-bit pointers, 114 with 32-bit ones: some 120 or 109 MiB), then a
    line of 24 MiB, more than what is left of the bound either way: it is
    cut and dropped, and nothing after it is read. A bound that counted what
    is left wrongly (its sum with what is held, in place of the difference)
    would load it."""
    return (b"3.0:y\n" * 1000000 + b"2.0:Datei\n1.0:" + b"L" * (24 * MIB) + b"\n"
            + b"0.0:after the long line\n")


LONG_LINE, LONG_TEXT = long_line_catalog(64 * MIB)

CASES = [
    # Every candidate of the first directory, and the first of the second, is
    # a directory: each is skipped, and the last candidate loads.
    Case("directory candidates are skipped to the last", ["x"], files={"b/zolb.de": GERMAN},
         dirs=["a/de/zolb", "a/zolb.de", "b/de/zolb"],
         env={"LANG": "de", "NLSPATH": "{root}\\a;{root}\\b"},
         stderr=GERMAN_NOT_ENOUGH, status=1),

    # A named pipe as a candidate would wait for a writer forever: it is no
    # file, and the search goes on.
    Case("a named pipe candidate is skipped", ["x"], files={"nls/zolb.de": GERMAN},
         fifos=["nls/de/zolb"], env=GERMAN_ENV, stderr=GERMAN_NOT_ENOUGH, status=1, systems=POSIX_ONLY),

    # LANG and NLSPATH of 64 KiB: the search runs through every entry, and the
    # third candidate (LANG's first two characters) of the last one loads.
    Case("LANG and NLSPATH of 64 KiB", ["x"], files={"nls/zolb.de": GERMAN},
         env={"LANG": "de-" + "X" * (64 * 1024 - 3), "NLSPATH": long_nlspath(64 * 1024)},
         stderr=GERMAN_NOT_ENOUGH, status=1, systems=POSIX_ONLY),
    # A directory path of some 4000 characters is used whole.
    Case("a catalog directory of 4000 characters", ["x"], files={"nls/zolb.de": GERMAN},
         env={"LANG": "de", "NLSPATH": "{root}" + "\\." * 2000 + "\\nls"},
         stderr=GERMAN_NOT_ENOUGH, status=1, systems=POSIX_ONLY),

    # Catalogs far beyond the line buffer and the table's 101 chains.
    Case("a catalog line of 64 MiB", ["x"], files={"nls/zolb.de": LONG_LINE}, env=GERMAN_ENV,
         stderr=b"ZOLB: " + LONG_TEXT + b"\n" + usage(file=b"Datei"), status=1,
         systems=POSIX_ONLY),
    Case("a catalog of 100,000 lines", ["x"], files={"nls/zolb.de": many_lines_catalog(100000)},
         env=GERMAN_ENV, status=1, systems=POSIX_ONLY,
         stderr=b"ZOLB: text 50100\n" + usage(b"text 50000", b"text 50001", b"text 50200")),
    Case("a catalog of a million keys loads in linear time", ["x"],
         files={"nls/zolb.de": million_keys_catalog()}, env=GERMAN_ENV, status=1,
         systems=POSIX_ONLY, stderr=b"ZOLB: zweite\n" + usage(file=b"Datei")),
    Case("a line past what is left of the load bound is dropped", ["x"],
         files={"nls/zolb.de": at_the_bound_catalog()}, env=GERMAN_ENV, status=1,
         systems=POSIX_ONLY, stderr=b"ZOLB: " + built_in("1.0") + b"\n" + usage(file=b"Datei")),
]

