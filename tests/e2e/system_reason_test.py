#!/usr/bin/env python3
"""The whole failure line in one language: after the catalog's text ("ZOLB:
Schreibfehler"), the system's reason in the same language where the C library
has it, in UTF-8 as the catalog's texts, whatever LANGUAGE (which glibc's
gettext reads and the catalog search does not) or LC_CTYPE say; English with
the built-in texts.

    system_reason_test.py --program PATH [--catalogs DIR] [--build DIR --cmake CMAKE]

With --build, the build is installed into a temporary prefix first, and a
table of language values (de, de_DE.UTF-8, de-AT, de-DE, pt-BR, pt_BR.UTF-8,
de_DE@euro; LANGUAGE unset and set) is run against the installed catalogs
with no locale at all: each line is whole in the catalog's language, its
reason as the C library's libc.mo for that language has it (read here by
Python's gettext, which looks for the files as glibc's does). A value with a
dash (de-AT) is a locale name to the C library only as de_AT.

The locales come from the test's own environment: de_DE.UTF-8, fr_FR.UTF-8 and
C.UTF-8 are
made with localedef into a temporary LOCPATH (the locales package's sources),
so nothing the system has compiled is needed. The reasons the program must
show are the C library's own, asked here through strerror_l in that LOCPATH
(glibc's messages come with libc-l10n). Where a locale cannot be made, or the
C library has no German text, the test skips (status 77) and says why.
Failures are a full device (/dev/full, ENOSPC) and a directory as input
(EISDIR)."""
import argparse
import ctypes
import errno
import gettext
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))  # tests/expected_texts.py
from expected_texts import BUILT_IN  # noqa: E402

SKIPPED = 77
LC_CTYPE, LC_MESSAGES = 0, 5  # glibc's category numbers
LC_CTYPE_MASK, LC_MESSAGES_MASK = 1 << LC_CTYPE, 1 << LC_MESSAGES


def catalog_text(path, key):
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith(key + ":"):
            return line[len(key) + 1:]
    raise KeyError(f"{path} has no {key}")


def make_locales(locpath):
    """None when de_DE.UTF-8, fr_FR.UTF-8 and C.UTF-8 are made in `locpath`,
    else why not."""
    localedef = shutil.which("localedef")
    if localedef is None:
        return "no localedef (libc-bin)"
    for source, name in [("de_DE", "de_DE.UTF-8"), ("fr_FR", "fr_FR.UTF-8"), ("C", "C.UTF-8")]:
        if not Path("/usr/share/i18n/locales", source).exists():
            return f"no locale source /usr/share/i18n/locales/{source} (the locales package)"
        made = subprocess.run([localedef, "-i", source, "-f", "UTF-8", str(locpath / name)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if not (locpath / name / "LC_MESSAGES").exists():
            return f"localedef could not make {name}: {made.stdout.decode(errors='replace')[:300]}"
    return None


def c_library_reason(locpath, locale_name, code):
    """strerror_l of `code` in `locale_name` as the C library gives it, in
    UTF-8, or none where the locale cannot be had."""
    libc = ctypes.CDLL(None)
    libc.newlocale.restype = ctypes.c_void_p
    libc.newlocale.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p]
    libc.strerror_l.restype = ctypes.c_char_p
    libc.strerror_l.argtypes = [ctypes.c_int, ctypes.c_void_p]
    os.environ["LOCPATH"] = str(locpath)
    os.environ.pop("LANGUAGE", None)
    locale = libc.newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, locale_name.encode(), None)
    if not locale:
        return None
    return libc.strerror_l(code, locale).decode("utf-8")


def failure_line(program, env):
    """Status and standard error line of a run into a full device."""
    with open("/dev/full", "wb") as out:
        run = subprocess.run([program, "a", "b"], input=b"x\n", stdout=out,
                             stderr=subprocess.PIPE, env=env, timeout=60)
    return run.returncode, run.stderr.decode("utf-8", errors="replace").rstrip("\n")


def language_table(program, options, work, sanitizer_env):
    """The table of language values against an installation of the build;
    the count of failed rows, or none where the system lacks the texts."""
    prefix = work / "prefix"
    subprocess.run([options.cmake, "--install", options.build, "--prefix", str(prefix)],
                   check=True, stdout=subprocess.DEVNULL)
    nls = prefix / "share" / "zolb" / "nls"
    english = os.strerror(errno.ENOSPC)

    def libc_text(c_library_name):
        found = gettext.translation("libc", "/usr/share/locale", languages=[c_library_name], fallback=True)
        return found.gettext(english)

    if libc_text("de") == english or libc_text("pt_BR") == english:
        print("system reason table: skipped: no German or Brazilian libc.mo in /usr/share/locale (libc-l10n)")
        return None
    # the value, the catalog that answers for it (nls/), the language as the C library names it
    rows = [
        ("de", "zolb.de", "de"),
        ("de_DE.UTF-8", "zolb.de", "de_DE.UTF-8"),
        ("de-AT", "zolb.de", "de_AT"),
        ("de-DE", "zolb.de", "de_DE"),
        ("pt-BR", "zolb.pt_B", "pt_BR"),
        ("pt_BR.UTF-8", "zolb.pt_B", "pt_BR.UTF-8"),
        ("de_DE@euro", "zolb.de", "de_DE@euro"),
    ]
    failed = 0
    for value, catalog, c_name in rows:
        wanted = f"ZOLB: {catalog_text(Path(options.catalogs) / catalog, '1.3')}: {libc_text(c_name)}"
        for language in (None, "fr", "pt_BR:de"):
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": value, "NLSPATH": str(nls)}
            env.update(sanitizer_env)
            if language is not None:
                env["LANGUAGE"] = language
            status, line = failure_line(program, env)
            shown = f"LANG={value}" + (f" LANGUAGE={language}" if language else "")
            if status != 1 or line != wanted:
                failed += 1
                print(f"FAIL table {shown}: status {status}, {line!r}, wanted {wanted!r}")
            else:
                print(f"ok table {shown}: {line}")
    print(f"system reason table: {3 * len(rows) - failed} passed, {failed} failed")
    return failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--catalogs", default=str(Path(__file__).resolve().parents[2] / "nls"),
                        help="the shipped catalogs (nls/ of the source tree)")
    parser.add_argument("--build", help="the build to install for the table of language values")
    parser.add_argument("--cmake", default="cmake")
    options = parser.parse_args()
    program = str(Path(options.program).resolve())
    shipped = Path(options.catalogs)
    failed = 0
    with tempfile.TemporaryDirectory(prefix="zolb-reason-") as work:
        work = Path(work)
        sanitizer_env = {k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}
        if options.build is not None:
            table_failed = language_table(program, options, work, sanitizer_env)
            failed += table_failed or 0
        locpath = work / "locales"
        locpath.mkdir()
        why_not = make_locales(locpath)
        if why_not is not None:
            print(f"system reason: skipped: {why_not}")
            return 1 if failed else SKIPPED
        german = {code: c_library_reason(locpath, "de_DE.UTF-8", code) for code in (errno.ENOSPC, errno.EISDIR)}
        english = {code: os.strerror(code) for code in german}
        if german[errno.ENOSPC] is None or german[errno.ENOSPC] == english[errno.ENOSPC]:
            print(f"system reason: skipped: the C library has no German text for ENOSPC here "
                  f"({german[errno.ENOSPC]!r}; glibc's messages are in libc-l10n)")
            return 1 if failed else SKIPPED
        french = c_library_reason(locpath, "fr_FR.UTF-8", errno.ENOSPC)
        # The catalogs as the installation names them for LANG=ll_TT.UTF-8.
        nls = work / "nls"
        nls.mkdir()
        for language, name in [("de", "de_D"), ("fr", "fr_F")]:
            shutil.copy(shipped / f"zolb.{language}", nls / f"zolb.{name}")
        write_de = catalog_text(shipped / "zolb.de", "1.3")
        read_de = catalog_text(shipped / "zolb.de", "1.2")
        write_fr = catalog_text(shipped / "zolb.fr", "1.3")
        empty = work / "empty"
        empty.mkdir()

        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LOCPATH": str(locpath),
                "NLSPATH": str(nls)}
        base.update({k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})
        if "ASAN_OPTIONS" in base:
            # glibc's newlocale leaks the list it makes of LOCPATH (even after
            # freelocale): a leak of the C library's, not of the program's.
            suppressions = work / "lsan-suppressions"
            suppressions.write_text("leak:argz_add_sep\n")
            base["LSAN_OPTIONS"] = ":".join(filter(None, [base.get("LSAN_OPTIONS"),
                                                          f"suppressions={suppressions}",
                                                          "print_suppressions=0"]))
        german_write = f"ZOLB: {write_de}: {german[errno.ENOSPC]}"
        english_write = f"ZOLB: {BUILT_IN['1.3']}: {english[errno.ENOSPC]}"
        # name, environment, failure (a full device, a directory as input), the line wanted
        cases = [
            ("German", {"LANG": "de_DE.UTF-8"}, "full", german_write),
            ("German, LANGUAGE=fr", {"LANG": "de_DE.UTF-8", "LANGUAGE": "fr"}, "full", german_write),
            ("German, LANGUAGE=fr:en", {"LANG": "de_DE.UTF-8", "LANGUAGE": "fr:en"}, "full", german_write),
            ("German, LC_CTYPE=C: no '?' for the umlauts", {"LANG": "de_DE.UTF-8", "LC_CTYPE": "C"},
             "full", german_write),
            ("German by LC_MESSAGES", {"LANG": "C", "LC_MESSAGES": "de_DE.UTF-8"}, "full", german_write),
            ("German, a read error", {"LANG": "de_DE.UTF-8"}, "directory",
             f"ZOLB: {read_de}: {german[errno.EISDIR]}"),
            ("French, LANGUAGE=de", {"LANG": "fr_FR.UTF-8", "LANGUAGE": "de"}, "full",
             f"ZOLB: {write_fr}: {french}"),
            ("no catalog: English", {"LANG": "de_DE.UTF-8", "NLSPATH": str(empty)}, "full", english_write),
            ("no catalog: English, LANGUAGE=de", {"LANG": "de_DE.UTF-8", "LANGUAGE": "de",
                                                  "NLSPATH": str(empty)}, "full", english_write),
            ("LC_ALL=C: English, LANGUAGE=de", {"LC_ALL": "C", "LANG": "de_DE.UTF-8", "LANGUAGE": "de"},
             "full", english_write),
        ]
        for name, env, failure, wanted in cases:
            run_env = dict(base)
            run_env.update(env)
            if failure == "full":
                with open("/dev/full", "wb") as out:
                    run = subprocess.run([program, "a", "b"], input=b"x\n", stdout=out,
                                         stderr=subprocess.PIPE, env=run_env, timeout=60)
            else:
                fd = os.open(work, os.O_RDONLY | os.O_DIRECTORY)
                try:
                    run = subprocess.run([program, "a", "b"], stdin=fd, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE, env=run_env, timeout=60)
                finally:
                    os.close(fd)
            line = run.stderr.decode("utf-8", errors="replace").rstrip("\n")
            good = line == wanted
            if run.returncode != 1 or not good:
                failed += 1
                print(f"FAIL {name}: status {run.returncode}, {line!r}, wanted {wanted!r}")
            else:
                print(f"ok {name}: {line}")
    print(f"system reason: {len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
