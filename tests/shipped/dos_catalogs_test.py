#!/usr/bin/env python3
"""tools/dos-catalogs: the catalogs it writes for DOS and Windows hold the same
texts in their code pages, with CR LF line ends, a rewritten encoding comment
and 8.3 names; the DOS catalog search finds the right one for every territory;
and a catalog that is not UTF-8, a code page it does not know and a text a
code page cannot hold stop it."""
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from shipped_support import fault, finish, nls_catalogs  # noqa: E402

NAME_83 = re.compile(r"^[A-Z0-9_\-!#$%&'()@^`{}~]{1,8}(\.[A-Z0-9_\-!#$%&'()@^`{}~]{1,3})?$")


def run_tool(source, nls, out):
    return subprocess.run([sys.executable, str(source / "tools" / "dos-catalogs"), str(nls), str(out)],
                          capture_output=True, text=True)


def dos_search(out, lang):
    """The file the catalog search opens for LANG on DOS, with NLSPATH=OUT, or
    None. DOS names are case-blind; a name longer than 8.3 cannot be opened."""
    files = {str(p.relative_to(out)).upper().replace("/", "\\"): p for p in out.rglob("*") if p.is_file()}
    candidates = [lang + "\\zolb", "zolb." + lang[:4]]
    if len(lang) > 2 and lang[2] == "-":
        candidates.append("zolb." + lang[:2])
    for c in candidates:
        if c.upper() in files:
            return files[c.upper()]
    return None


def check_converted(source, out):
    nls = source / "nls"
    written = [p for p in out.rglob("*") if p.is_file()]
    for path in written:
        for part in path.relative_to(out).parts:
            if not NAME_83.match(part):
                fault(f"{path.relative_to(out)}: '{part}' is no 8.3 name")
        data = path.read_bytes()
        if re.search(rb"[^\r]\n|\r[^\n]|^\n", data) or not data.endswith(b"\r\n"):
            fault(f"{path.relative_to(out)}: not CR LF line ends throughout")

    reached = set()
    rows = nls_catalogs.read_table(nls)
    langs_of = nls_catalogs.dos_langs(rows, nls)
    for name, code_page, _ in rows:
        original = (nls / f"zolb.{name}").read_bytes().decode("utf-8")
        for lang in langs_of[name]:
            found = dos_search(out, lang)
            if found is None:
                fault(f"LANG={lang}: the DOS search finds no catalog")
                continue
            reached.add(found)
            text = found.read_bytes().decode(f"cp{code_page}")
            first, rest = text.split("\r\n", 1)
            expected_first, expected_rest = original.split("\n", 1)
            if first != expected_first.replace(", UTF-8", f", CP{code_page}"):
                fault(f"LANG={lang}: {found.name} begins '{first}'")
            if rest.replace("\r\n", "\n") != expected_rest:
                fault(f"LANG={lang}: {found.relative_to(out)} is not zolb.{name} in CP{code_page}")
    for path in written:
        if path not in reached:
            fault(f"{path.relative_to(out)} is found by no LANG of its territories")
    return len(written)


def check_refusals(source, work):
    cases = [
        ("a euro sign in CP850", "850", "# German, UTF-8\n0.0:5 \u20ac\n", "'€' has no place in CP850"),
        ("a Polish letter in CP850", "850", "# Polish, UTF-8\n0.0:\u0144\n", "has no place in CP850"),
        ("a German letter in CP866", "866", "# Russian, UTF-8\n0.0:\u00df\n", "has no place in CP866"),
        ("no encoding comment", "850", "0.0:a\n", "the first line is not"),
        ("an unfinished last line", "850", "# German, UTF-8\n0.0:a", "no newline"),
        ("Latin-1, not UTF-8", "850", b"# German, UTF-8\n0.0:\xdcbersetzt\n", "not UTF-8 at byte 20"),
        ("a code page that does not exist", "99999", "# German, UTF-8\n0.0:a\n", "no code page CP99999"),
    ]
    for what, code_page, text, message in cases:
        nls = work / "refuse" / "nls"
        out = work / "refuse" / "out"
        shutil.rmtree(work / "refuse", ignore_errors=True)
        nls.mkdir(parents=True)
        (nls / "catalogs").write_text(f"xx {code_page} XX\n")
        (nls / "zolb.xx").write_bytes(text if isinstance(text, bytes) else text.encode("utf-8"))
        proc = run_tool(source, nls, out)
        if proc.returncode == 0 or message not in proc.stderr:
            fault(f"{what}: status {proc.returncode}, said {proc.stderr!r}, not {message!r}")
        if (out / "ZOLB.XX").exists():
            fault(f"{what}: wrote ZOLB.XX all the same")
    return len(cases)


def main():
    source = Path(sys.argv[1]).resolve()
    work = Path(tempfile.mkdtemp(prefix="zolb-dos-catalogs-"))
    try:
        proc = run_tool(source, source / "nls", work / "out")
        if proc.returncode != 0:
            raise SystemExit(f"tools/dos-catalogs failed: {proc.stderr}")
        files = check_converted(source, work / "out")
        refusals = check_refusals(source, work)
    finally:
        shutil.rmtree(work)
    return finish(f"DOS catalogs: {files} files written, {refusals} refusals checked")


if __name__ == "__main__":
    sys.exit(main())
