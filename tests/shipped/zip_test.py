#!/usr/bin/env python3
"""The .zip of the DOS or Windows build, made by CPack from a configured build:
it holds the program, README.TXT, LICENSE.TXT and the catalogs exactly as
tools/dos-catalogs writes them; its texts have CR LF line ends; its name and
README.TXT say which machine the program needs (a 386 for ZOLB.COM; 64-bit
Windows for zolb.exe, which is an x86-64 program, stripped); README.TXT names
a LANG for every catalog that the DOS search takes to it; and, given Wine or
DOSBox, the packaged program shows each language from the packaged catalogs."""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from dos_catalogs_test import NAME_83, dos_search  # noqa: E402
from shipped_support import FAULTS, catalog_texts, fault, nls_catalogs, usage_screen  # noqa: E402


def crlf_text(name, data):
    if re.search(rb"[^\r]\n|\r[^\n]|^\n", data) or not data.endswith(b"\r\n"):
        fault(f"{name}: not CR LF line ends throughout")
    return data.decode("ascii", "replace").replace("\r\n", "\n")


def text_mode_usage_screen(texts, version):
    return usage_screen(texts, version).replace("\n", "\r\n")


# The name of each system's .zip, and what its README.TXT says of the machine.
ZIP_NAME = {"dos": "dos", "win32": "win64"}
MACHINE = {"dos": "needs a 386 or later", "win32": "for 64-bit Windows (x86-64)"}


def check_windows_program(data):
    """zolb.exe: a PE file for x86-64, stripped (no COFF symbol table, no
    debug sections)."""
    if data[:2] != b"MZ":
        fault("zolb.exe is no MZ/PE file")
        return
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    signature, machine, sections, _, _, symbols, optional = struct.unpack_from("<4sHHIIIH", data, pe)
    if signature != b"PE\0\0" or machine != 0x8664:
        fault(f"zolb.exe is not an x86-64 PE file (machine {machine:#x})")
    if symbols:
        fault(f"zolb.exe is not stripped: {symbols} COFF symbols")
    table = pe + 24 + optional
    names = [data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0") for i in range(sections)]
    debug = [n.decode() for n in names if n.startswith(b".debug") or n.startswith(b"/")]
    if debug:
        fault(f"zolb.exe is not stripped: sections {debug}")


def check_under_wine(wine, unpacked, program, languages, source, version):
    env = {k: v for k, v in os.environ.items() if k.startswith("WINE")}
    env.setdefault("WINEDEBUG", "-all")
    env["PATH"] = "/usr/bin:/bin"
    env["NLSPATH"] = "Z:" + str(unpacked / "NLS").replace("/", "\\")
    nls = source / "nls"
    for lang, catalog, code_page in languages:
        env["LANG"] = lang
        proc = subprocess.run([wine, str(unpacked / program)], env=env, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=300)
        want = text_mode_usage_screen(catalog_texts(nls / f"zolb.{catalog}"), version).encode(f"cp{code_page}")
        if proc.stderr != want:
            fault(f"under Wine, LANG={lang} shows {proc.stderr!r}, not zolb.{catalog} in CP{code_page}")
    return len(languages)


def check_under_dosbox(runner, unpacked, languages, source, version):
    """Each language in one DOSBox start, through the e2e table's DOS backend:
    the packaged ZOLB.COM with the packaged catalogs as its NLSPATH."""
    sys.path.insert(0, str(source / "tests" / "e2e"))
    from backend_dos import run_cases  # noqa: E402
    from case import Case  # noqa: E402
    files = {f"NLS/{p.relative_to(unpacked / 'NLS')}": p.read_bytes()
             for p in (unpacked / "NLS").rglob("*") if p.is_file()}
    cases = []
    for lang, catalog, code_page in languages:
        screen = text_mode_usage_screen(catalog_texts(source / "nls" / f"zolb.{catalog}"), version)
        cases.append(Case(f"LANG={lang}", [], files=files, status=1,
                          env={"LANG": lang, "NLSPATH": "{root}\\NLS"},
                          text_stderr=screen.encode(f"cp{code_page}")))
    os.environ["ZOLB_DOS_RUNNER"] = str(Path(runner).resolve())
    work = Path(tempfile.mkdtemp(prefix="zolb-zip-dosbox-"))
    try:
        results = run_cases(cases, work, unpacked / "ZOLB.COM")
    finally:
        shutil.rmtree(work)
    for case, result in zip(cases, results):
        if result.stderr != case.text_stderr or result.status != 1:
            fault(f"in DOSBox, {case.name} shows {result.stderr!r} (status {result.status}), "
                  f"not {case.text_stderr!r}")
    return len(cases)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--system", required=True, choices=["dos", "win32"])
    parser.add_argument("--version", required=True)
    parser.add_argument("--wine", help="run the packaged zolb.exe with this Wine")
    parser.add_argument("--dos-runner", help="run the packaged ZOLB.COM in DOSBox with this RUNNER.COM")
    args = parser.parse_args()
    source = Path(args.source).resolve()
    program = "ZOLB.COM" if args.system == "dos" else "zolb.exe"

    work = Path(tempfile.mkdtemp(prefix="zolb-zip-"))
    try:
        out = subprocess.run([args.cpack, "--config", str(Path(args.build) / "CPackConfig.cmake"),
                              "-G", "ZIP", "-B", str(work / "out")], capture_output=True, text=True)
        package = work / "out" / f"zolb-{args.version}-{ZIP_NAME[args.system]}.zip"
        if out.returncode != 0 or not package.is_file():
            raise SystemExit(f"cpack made no {package.name}:\n{out.stdout}{out.stderr}")
        written = subprocess.run([sys.executable, str(source / "tools" / "dos-catalogs"),
                                  str(source / "nls"), str(work / "nls")],
                                 check=True, capture_output=True, text=True).stdout
        # Each line: DOS path (zolb.NAME, CPnnn)
        catalog_of = {path.replace("\\", "/"): name
                      for path, name in re.findall(r"^(\S+) \(zolb\.(\S+), CP\d+\)$", written, re.M)}
        want = {f"NLS/{p.relative_to(work / 'nls')}": p.read_bytes()
                for p in sorted((work / "nls").rglob("*")) if p.is_file()}

        with zipfile.ZipFile(package) as z:
            names = {n for n in z.namelist() if not n.endswith("/")}
            expected = set(want) | {program, "README.TXT", "LICENSE.TXT"}
            for n in sorted(names ^ expected):
                fault(f"{package.name} {'holds' if n in names else 'lacks'} {n}")
            for n, data in want.items():
                if n in names and z.read(n) != data:
                    fault(f"{n} is not what tools/dos-catalogs writes")
            if args.system == "dos":
                for n in names:
                    for part in n.split("/"):
                        if not NAME_83.match(part):
                            fault(f"{n}: '{part}' is no 8.3 name")
            license_text = crlf_text("LICENSE.TXT", z.read("LICENSE.TXT"))
            if license_text != (source / "LICENSE").read_text():
                fault("LICENSE.TXT is not LICENSE")
            readme = crlf_text("README.TXT", z.read("README.TXT"))
            if args.system == "win32" and program in names:
                check_windows_program(z.read(program))
            z.extractall(work / "unpacked")

        for number, line in enumerate(readme.splitlines(), 1):
            if len(line) > 79:
                fault(f"README.TXT line {number} is {len(line)} characters wide")
        if f"ZOLB {args.version}" not in readme or program.split(".")[0] not in readme:
            fault("README.TXT does not name the program and its version")
        if MACHINE[args.system] not in " ".join(readme.split()):
            fault(f"README.TXT does not say that {program} {MACHINE[args.system]}")
        listed = re.findall(r"^    LANG=(\S+)\s", readme, re.M)
        languages = []
        nls = work / "unpacked" / "NLS"
        for name, code_page, _ in nls_catalogs.read_table(source / "nls"):
            reaching = [lang for lang in listed
                        if (found := dos_search(nls, lang)) is not None
                        and catalog_of.get(str(found.relative_to(nls))) == name]
            if not reaching:
                fault(f"README.TXT names no LANG that reaches zolb.{name}")
            else:
                languages.append((reaching[0], name, code_page))

        ran = 0
        if args.wine and args.system == "win32":
            ran = check_under_wine(args.wine, work / "unpacked", program, languages, source, args.version)
        if args.dos_runner and args.system == "dos":
            ran = check_under_dosbox(args.dos_runner, work / "unpacked", languages, source, args.version)
        where = "under Wine" if args.system == "win32" else "in DOSBox"
        print(f"{package.name}: {len(names)} files, {len(languages)} languages in README.TXT, "
              f"{ran} run {where}, {len(FAULTS)} faults")
    finally:
        shutil.rmtree(work)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
