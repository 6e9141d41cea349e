#!/usr/bin/env python3
"""The tables of the catalog keys that the users read, in man/zolb.1.in and in
docs/catalogs.md, hold every key of filter/messages.h with its built-in text,
and no other key.

    key_tables_test.py SOURCE-DIR"""
import re
import sys
from pathlib import Path

from man_page_test import program_messages
from shipped_support import fault, finish

KEY = r"\d+\.\d+"


def man_table(page):
    """(key, text) of each row of the man page's tables (tbl: tab-separated)."""
    rows, inside = [], False
    for line in page.read_text().splitlines():
        if line == ".TS":
            inside = True
        elif line == ".TE":
            inside = False
        elif inside and re.match(rf"{KEY}\t", line):
            key, text = line.split("\t")[:2]
            rows.append((key, text.replace("\\-", "-")))
    return rows


def markdown_table(page):
    """(key, text) of each row `| KEY | TEXT | ... |` of the page."""
    return [(m[1], m[2].strip()) for m in re.finditer(rf"^\| ({KEY}) \| ([^|]*)\|", page.read_text(), re.M)]


def main():
    source = Path(sys.argv[1])
    wanted = program_messages(source)
    for name, rows in (("man/zolb.1.in", man_table(source / "man" / "zolb.1.in")),
                       ("docs/catalogs.md", markdown_table(source / "docs" / "catalogs.md"))):
        if rows != wanted:
            fault(f"{name}'s table of keys is {rows}, filter/messages.h has {wanted}")
    return finish(f"key tables: {len(wanted)} keys")


if __name__ == "__main__":
    sys.exit(main())
