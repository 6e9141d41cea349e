#!/usr/bin/env python3
"""Builds ZOLB for a temporary prefix, installs it there with `cmake --install`,
and runs the installed program as a user would: NLSPATH unset, LANG as a
desktop or DOS sets it. The links among the installed catalogs must be the
ones tools/nls_catalogs.py lists (the CMake install and the Python tools read
nls/catalogs each on their own), and every territory must reach its catalog."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from shipped_support import (FAULTS, catalog_texts, expected_texts, fault, nls_catalogs,  # noqa: E402
                             usage_screen)


def run_installed(program, lang, nlspath=None):
    env = {"PATH": "/usr/bin:/bin"}
    if lang is not None:
        env["LANG"] = lang
    if nlspath is not None:
        env["NLSPATH"] = nlspath
    proc = subprocess.run([str(program)], env=env, capture_output=True, stdin=subprocess.DEVNULL)
    return proc.returncode, proc.stderr.decode("utf-8", "replace")


def build_and_install(args, work):
    prefix = work / "prefix"
    build = work / "build"
    configure = [args.cmake, "-S", args.source, "-B", str(build), "-G", args.generator,
                 f"-DCMAKE_INSTALL_PREFIX={prefix}", "-DZOLB_TESTS=OFF"]
    if args.cxx:
        configure.append(f"-DCMAKE_CXX_COMPILER={args.cxx}")
    for step in (configure, [args.cmake, "--build", str(build)], [args.cmake, "--install", str(build)]):
        proc = subprocess.run(step, capture_output=True, text=True)
        if proc.returncode != 0:
            print(proc.stdout, proc.stderr)
            raise SystemExit(f"failed: {' '.join(step)}")
    return prefix


def check_files(source, prefix):
    for rel in ["bin/zolb", "share/man/man1/zolb.1", "share/doc/zolb/README.md",
                "share/doc/zolb/LICENSE"]:
        if not (prefix / rel).is_file():
            fault(f"{rel} is not installed")
    if not os.access(prefix / "bin/zolb", os.X_OK):
        fault("bin/zolb is not executable")
    nls = prefix / "share/zolb/nls"
    for catalog in sorted((source / "nls").glob("zolb.*")):
        installed = nls / catalog.name
        if not installed.is_file() or installed.is_symlink():
            fault(f"{installed} is not installed as a file")
        elif installed.read_bytes() != catalog.read_bytes():
            fault(f"{installed} differs from nls/{catalog.name}")
    made = {}
    for link in sorted(nls.iterdir()):
        if link.is_symlink():
            target = os.readlink(link)
            if "/" in target or not (nls / target).is_file() or (nls / target).is_symlink():
                fault(f"{link.name} -> {target} is not a link to a catalog beside it")
            made[link.name] = target
    listed = {f"zolb.{name}": f"zolb.{catalog}"
              for name, catalog in nls_catalogs.posix_links(nls_catalogs.read_table(source / "nls"),
                                                            source / "nls").items()}
    for name in sorted(made.keys() | listed.keys()):
        if made.get(name) != listed.get(name):
            fault(f"{name}: the install links it to {made.get(name)}, "
                  f"tools/nls_catalogs.py to {listed.get(name)}")
    # The man page is found where man looks for it.
    proc = subprocess.run(["man", "-M", str(prefix / "share/man"), "-P", "cat", "zolb"],
                          capture_output=True, text=True, env=dict(os.environ, MANWIDTH="80"))
    if proc.returncode != 0 or "zolb - write one character in place of another" not in proc.stdout:
        fault(f"man -M PREFIX/share/man zolb does not show the page: {proc.stderr}")


def check_languages(source, program, version):
    nls = source / "nls"
    german = catalog_texts(nls / "zolb.de")
    for lang in ["de_DE.UTF-8", "de", "de-DE"]:
        status, shown = run_installed(program, lang)
        if status != 1 or shown != usage_screen(german, version):
            fault(f"LANG={lang} with NLSPATH unset shows (status {status}):\n{shown}")

    english = expected_texts.BUILT_IN
    for lang, nlspath, why in [("en_US.UTF-8", None, "no English catalog"),
                               ("C.UTF-8", None, "no catalog for C"),
                               ("de_DE.UTF-8", "", "a set, empty NLSPATH stands"),
                               ("de_DE.UTF-8", "/nonexistent", "a set NLSPATH stands"),
                               (None, None, "no LANG")]:
        status, shown = run_installed(program, lang, nlspath)
        if shown != usage_screen(english, version):
            fault(f"LANG={lang} NLSPATH={nlspath!r} ({why}) shows:\n{shown}")

    rows = nls_catalogs.read_table(nls)
    alone = nls_catalogs.language_catalogs(rows, nls)
    checked = 0
    for name, _code_page, territories in rows:
        texts = catalog_texts(nls / f"zolb.{name}")
        language = name[:2]
        langs = [lang for territory in territories
                 for lang in (f"{language}_{territory}.UTF-8", f"{language}_{territory}",
                              f"{language}-{territory}")]
        if name in alone:
            langs.append(language)
        for lang in langs:
            checked += 1
            status, shown = run_installed(program, lang)
            if not shown.startswith(f"ZOLB: {texts['1.0']}\n") or texts["2.0"] not in shown:
                fault(f"LANG={lang} does not reach zolb.{name}:\n{shown}")
    return checked


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator", default="Ninja")
    parser.add_argument("--cxx")
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    source = Path(args.source)
    work = Path(tempfile.mkdtemp(prefix="zolb-install-"))
    try:
        prefix = build_and_install(args, work)
        check_files(source, prefix)
        checked = check_languages(source, prefix / "bin/zolb", args.version)
    finally:
        shutil.rmtree(work)
    print(f"install: {checked} LANG values run, {len(FAULTS)} faults")
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
