"""The table of the shipped catalogs, nls/catalogs, as Python reads it, and
its territory rules (the table's header says what they are for): the names a
POSIX installation links to each catalog, and the files the DOS and Windows
consoles get. tools/dos-catalogs and the tests of the shipped files use it.
cmake/nls_catalogs.cmake is the same table and rules for the build, which
needs no Python on POSIX; tests/shipped/install_test.py checks that the
links the installation makes are the ones listed here."""
from pathlib import Path
from typing import Dict, List, NamedTuple, Set, Tuple


class Row(NamedTuple):
    name: str               # "de", "pt_B": the file is zolb.NAME
    code_page: str          # "850": the DOS code page of its texts
    territories: List[str]  # ISO 3166-1 codes


def read_table(nls: Path) -> List[Row]:
    """The rows of NLS/catalogs, in order; stops on a row that is not a
    catalog of NLS with a code page and territories."""
    rows = []
    for number, line in enumerate((nls / "catalogs").read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split()
        if len(fields) < 3:
            raise SystemExit(f"{nls / 'catalogs'}:{number}: '{line}' needs a catalog, "
                             "a code page and territories")
        if not (nls / f"zolb.{fields[0]}").is_file():
            raise SystemExit(f"{nls / 'catalogs'}:{number}: no zolb.{fields[0]} in {nls}")
        rows.append(Row(fields[0], fields[1], fields[2:]))
    return rows


def language_catalogs(rows: List[Row], nls: Path) -> Set[str]:
    """The catalogs that answer for their language alone (LANG=de): zolb.LL
    itself, or else the first catalog listed for the language."""
    chosen, languages = set(), set()
    for row in rows:
        language = row.name[:2]
        if row.name == language or (language not in languages
                                    and not (nls / f"zolb.{language}").exists()):
            chosen.add(row.name)
        languages.add(language)
    return chosen


def posix_links(rows: List[Row], nls: Path) -> Dict[str, str]:
    """Link name -> catalog, both without 'zolb.': LL_T (T a territory's
    first letter) for each territory, as LANG=LL_TT.UTF-8 looks for
    zolb.LL_T; LL-T for a catalog of its own for one territory, zolb.LL_T
    (LANG=LL-TT); LL for the catalog that answers for its language alone."""
    links: Dict[str, str] = {}
    alone = language_catalogs(rows, nls)
    for row in rows:
        language = row.name[:2]
        names = [f"{language}_{t[0]}" for t in row.territories]
        if len(row.name) == 4 and row.name[2] == "_":
            names.append(f"{language}-{row.name[3]}")
        if row.name in alone:
            names.append(language)
        for name in dict.fromkeys(names):
            if name == row.name or links.get(name) == row.name:
                continue
            if name in links:
                raise SystemExit(f"nls/catalogs: zolb.{name} would serve both "
                                 f"zolb.{links[name]} and zolb.{row.name}")
            if (nls / f"zolb.{name}").exists():
                raise SystemExit(f"nls/catalogs: the link zolb.{name} would hide the catalog of that name")
            links[name] = row.name
    return links


def dos_files(rows: List[Row], nls: Path) -> List[Tuple[Row, str]]:
    """(row, relative DOS path) of every file the DOS and Windows consoles
    get, in 8.3 names: ZOLB.LL for the catalog that answers for its language
    alone, else LL-TT/ZOLB for each of its territories (the first candidate
    for LANG=LL-TT)."""
    alone = language_catalogs(rows, nls)
    files = []
    for row in rows:
        language = row.name[:2].upper()
        if row.name in alone:
            files.append((row, f"ZOLB.{language}"))
        else:
            files += [(row, f"{language}-{t.upper()}/ZOLB") for t in row.territories]
    return files


def dos_langs(rows: List[Row], nls: Path) -> Dict[str, List[str]]:
    """Catalog -> the LANG values that reach it on DOS and Windows."""
    alone = language_catalogs(rows, nls)
    return {row.name: ([row.name[:2]] if row.name in alone else [])
            + [f"{row.name[:2]}-{t}" for t in row.territories] for row in rows}
