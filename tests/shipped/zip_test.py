#!/usr/bin/env python3
"""The .zip of the DOS or Windows build, made by CPack from a configured build:
it holds the program, README.TXT, LICENSE.TXT, NEWS.TXT and the catalogs exactly as
tools/dos-catalogs writes them; its texts have CR LF line ends; its name and
README.TXT say which machine the program needs (a 386 for ZOLB.COM; 64-bit
Windows for zolb.exe, which is an x86-64 program, stripped); the DOS .zip's
own name is an 8.3 name; README.TXT names a LANG for every catalog that the
DOS search takes to it; and, given Wine or DOSBox, the packaged program shows
each language from the packaged catalogs, and in DOSBox README.TXT's steps,
typed as they stand at C:\, run it from its folder and through PATH; its
KEYB command for each code page switches DOSBox to it, and ZOLB then writes
the catalog's text in it byte for byte; under Wine the packaged zolb.exe
gives the status 1 that README.TXT names.
Every entry, and zolb.exe's link time, carries the build's SOURCE_DATE_EPOCH;
with --reproduce, a second build of the same source in another folder, at
another time and in another time zone, gives the same .zip byte for byte."""
import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from dos_catalogs_test import NAME_83, dos_search  # noqa: E402
from shipped_support import cache_value, catalog_texts, fault, finish, nls_catalogs, usage_screen  # noqa: E402


def crlf_text(name, data):
    if re.search(rb"[^\r]\n|\r[^\n]|^\n", data) or not data.endswith(b"\r\n"):
        fault(f"{name}: not CR LF line ends throughout")
    return data.decode("ascii", "replace").replace("\r\n", "\n")


def text_mode_usage_screen(texts, version):
    return usage_screen(texts, version).replace("\n", "\r\n")


# What each system's README.TXT says of the machine.
MACHINE = {"dos": "needs a 386 or later", "win32": "for 64-bit Windows (x86-64)"}


def zip_name(system, version):
    """ZOLB100.ZIP for DOS, zolb-1.0.0-win64.zip for Windows."""
    if system == "dos":
        return f"ZOLB{version.replace('.', '')}.ZIP"
    return f"zolb-{version}-win64.zip"


def source_date_epoch(build):
    config = (Path(build) / "CPackConfig.cmake").read_text()
    found = re.search(r'^set\(CPACK_ZOLB_SOURCE_DATE_EPOCH "(\d+)"\)$', config, re.M)
    if not found:
        raise SystemExit(f"{build}/CPackConfig.cmake gives no CPACK_ZOLB_SOURCE_DATE_EPOCH")
    return int(found[1])


def make_zip(cpack, build, out, system, version, env=None):
    proc = subprocess.run([cpack, "--config", str(Path(build) / "CPackConfig.cmake"),
                           "-G", "ZIP", "-B", str(out)], capture_output=True, text=True, env=env)
    package = Path(out) / zip_name(system, version)
    if proc.returncode != 0 or not package.is_file():
        raise SystemExit(f"cpack made no {package.name}:\n{proc.stdout}{proc.stderr}")
    return package


def check_dates(z, epoch, program):
    """Every entry dated at SOURCE_DATE_EPOCH (a .zip holds the time as local
    time: UTC here); zolb.exe linked at that time too."""
    utc = time.gmtime(epoch)
    want = tuple(utc[:5]) + (utc[5] // 2 * 2,)  # a .zip keeps even seconds
    for info in z.infolist():
        if info.date_time != want:
            fault(f"{info.filename} is dated {info.date_time}, not SOURCE_DATE_EPOCH {epoch} {want} UTC")
    if program == "zolb.exe" and program in z.namelist():
        data = z.read(program)
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        stamp = struct.unpack_from("<I", data, pe + 8)[0]
        if stamp != epoch:
            fault(f"zolb.exe's link time is {stamp}, not SOURCE_DATE_EPOCH {epoch}")


def check_reproduced(package, args, source, work):
    """The same source configured, built and packed anew in a folder of
    another name and depth, in another time zone, a while later: the same
    bytes. It is given the first build's SOURCE_DATE_EPOCH, which a build
    takes when it is configured: a tree with commits made since its first
    build was configured would otherwise date the second build otherwise."""
    build = work / "again" / "a" / "deeper" / "build"
    toolchain = cache_value(args.build, "CMAKE_TOOLCHAIN_FILE")
    generator = cache_value(args.build, "CMAKE_GENERATOR")
    env = dict(os.environ, TZ="America/St_Johns",
               SOURCE_DATE_EPOCH=str(source_date_epoch(args.build)))
    for command in ([args.cmake, "-S", str(source), "-B", str(build), "-G", generator,
                     f"-DCMAKE_TOOLCHAIN_FILE={toolchain}", "-DZOLB_TESTS=OFF"],
                    [args.cmake, "--build", str(build), "--target", "zolb"]):
        proc = subprocess.run(command, capture_output=True, text=True, env=env)
        if proc.returncode != 0:
            raise SystemExit(f"failed: {' '.join(command)}\n{proc.stdout}{proc.stderr}")
    again = make_zip(args.cpack, build, work / "again-out", args.system, args.version, env)
    first, second = package.read_bytes(), again.read_bytes()
    if first != second:
        fault(f"{package.name}: a second build in {build} made other bytes")
    return hashlib.sha256(first).hexdigest(), hashlib.sha256(second).hexdigest()


def readme_steps(readme):
    """README.TXT's commands that set up a console for ZOLB, in their order:
    the lines indented by four blanks that change the drive or the folder,
    the search path or a variable."""
    return [line[4:] for line in readme.splitlines()
            if re.match(r"    ([A-Z]:$|CD |PATH |SET )", line, re.I)]


def readme_step_batch(readme, program):
    """A batch file that follows README.TXT's steps at C:\\ twice, once
    changing to the folder and once through PATH, each time calling the
    program with a file to translate into C:\\OUT0.TXT and C:\\OUT1.TXT; and
    the steps of the two ways."""
    steps = readme_steps(readme)

    def is_path(step):
        return re.match(r"(SET )?PATH[ =]", step, re.I)

    def is_folder(step):
        return re.match(r"([A-Z]:$|CD )", step, re.I)

    ways = ([s for s in steps if not is_path(s)], [s for s in steps if not is_folder(s)])
    if not any(map(is_folder, steps)) or not any(map(is_path, steps)):
        fault(f"README.TXT's steps {steps} do not both change to the folder and set PATH")
    batch = ["@ECHO OFF"]
    for number, way in enumerate(ways):
        # Through PATH, ZOLB is called from C:\\, away from its folder.
        batch += ["C:", "CD \\", *way, *(["CD \\"] if number else []),
                  f"{program} ; , < C:\\IN.TXT > C:\\OUT{number}.TXT"]
    return "\r\n".join(batch).encode("ascii") + b"\r\n", ways


def check_readme_outputs(drive_c, ways, where):
    for number, way in enumerate(ways):
        out = drive_c / f"OUT{number}.TXT"
        got = out.read_bytes() if out.exists() else None
        if got != b"a,b,c\r\n":
            fault(f"{where} at C:\\, README.TXT's {' | '.join(way)} then ZOLB gives {got!r}")


def code_page_steps(readme, languages):
    """README.TXT's KEYB line for each code page of the catalogs, with the
    first catalog of that code page and the LANG that reaches it:
    [(KEYB command, code page, LANG, catalog)]."""
    keyb = {int(cp): f"KEYB {layout} {cp}"
            for layout, cp in re.findall(r"^    KEYB (\w+) (\d+) ", readme, re.M)}
    steps, seen = [], set()
    for lang, catalog, code_page in languages:
        if int(code_page) in seen:
            continue
        seen.add(int(code_page))
        if int(code_page) not in keyb:
            fault(f"README.TXT gives no KEYB command for code page {code_page} (zolb.{catalog})")
            continue
        steps.append((keyb[int(code_page)], int(code_page), lang, catalog))
    return steps


def code_page_batch(steps, readme):
    """For each step: the KEYB command as README.TXT gives it, KEYB alone
    (which names the code page in use), then ZOLB with one argument, through
    RUNNER.COM (COMMAND.COM cannot redirect standard error), with the
    variables of README.TXT's SET lines and the step's LANG. The batch's
    lines, and RUNNER.COM's control files by their names."""
    env = dict(line[4:].split("=", 1) for line in readme_steps(readme) if line.upper().startswith("SET "))
    lines, controls = [], {}
    for number, (keyb, _code_page, lang, _catalog) in enumerate(steps):
        variables = dict(env, LANG=lang, PATH="Z:\\")
        fields = ["C:\\ZOLB\\ZOLB.COM", " x", "C:\\ZOLB", "NUL", "NUL", f"C:\\CP{number}.ERR",
                  f"C:\\CP{number}.ST"] + [f"{k}={v}" for k, v in variables.items()] + [""]
        controls[f"CP{number}.RUN"] = "".join(f + "\0" for f in fields).encode("ascii")
        lines += [f"{keyb} > C:\\CP{number}.SET", f"KEYB > C:\\CP{number}.NOW",
                  f"C:\\RUNNER.COM C:\\CP{number}.RUN"]
    return lines, controls


def check_code_pages(drive_c, steps, source, version):
    """DOSBox took README.TXT's KEYB command without an error and then used
    the catalog's code page; and ZOLB wrote the catalog's text in that code
    page, byte for byte."""
    for number, (keyb, code_page, lang, catalog) in enumerate(steps):
        def read(suffix):
            path = drive_c / f"CP{number}.{suffix}"
            return path.read_bytes() if path.exists() else b""
        said, now = read("SET").decode("latin-1").strip(), read("NOW").decode("latin-1").strip()
        if not re.fullmatch(rf"Keyboard layout \w+ loaded for codepage {code_page}", said):
            fault(f"in DOSBox, README.TXT's {keyb} says {said!r}")
        if not now.startswith(f"Codepage {code_page} has been loaded"):
            fault(f"in DOSBox, after README.TXT's {keyb}, KEYB says {now!r}")
        want = text_mode_usage_screen(catalog_texts(source / "nls" / f"zolb.{catalog}"), version)
        if read("ERR") != want.encode(f"cp{code_page}") or read("ST").split()[:1] != [b"1"]:
            fault(f"in DOSBox, after {keyb}, LANG={lang} ZOLB x shows {read('ERR')!r} "
                  f"(status {read('ST')!r}), not zolb.{catalog} in CP{code_page}")


def check_readme_steps_in_dosbox(unpacked, readme, runner, languages, source, version):
    """README.TXT followed as it stands in DOSBox, the .zip unpacked to
    C:\\ZOLB: at C:\\, its steps, then ZOLB with a file to translate, whose
    output must be the translation, not "Illegal command"; then, for each
    code page of the catalogs, its KEYB command and ZOLB in a language of
    that code page."""
    sys.path.insert(0, str(Path(__file__).parents[1] / "e2e"))
    from backend_dos import _dosbox, _dosbox_config  # noqa: E402
    work = Path(tempfile.mkdtemp(prefix="zolb-zip-readme-"))
    try:
        shutil.copytree(unpacked, work / "ZOLB")
        shutil.copyfile(runner, work / "RUNNER.COM")
        (work / "IN.TXT").write_bytes(b"a;b;c\r\n")
        batch, ways = readme_step_batch(readme, "ZOLB")
        steps = code_page_steps(readme, languages)
        lines, controls = code_page_batch(steps, readme)
        batch += "\r\n".join(["C:", "CD \\", *lines]).encode("ascii") + b"\r\n"
        for name, control in controls.items():
            (work / name).write_bytes(control)
        (work / "CASES.BAT").write_bytes(batch)
        (work / "dosbox.conf").write_text(_dosbox_config(work, []))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(work))
        subprocess.run(["timeout", "-k", "5", "120", _dosbox(), "-conf", str(work / "dosbox.conf")],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, cwd=work, check=False)
        check_readme_outputs(work, ways, "in DOSBox")
        check_code_pages(work, steps, source, version)
        if not {852, 866} <= {code_page for _, code_page, _, _ in steps}:
            fault(f"README.TXT's code-page steps {steps} leave out Polish's 852 or Russian's 866")
    finally:
        shutil.rmtree(work)


WINE_FILES = ["IN.TXT", "OUT0.TXT", "OUT1.TXT", "STEPS.BAT"]


def check_readme_steps_under_wine(wine, unpacked, readme):
    """The same in Wine's cmd, the .zip unpacked to C:\\ZOLB of the stage's
    own Wine prefix (no prefix is touched unless WINEPREFIX names it)."""
    if not os.environ.get("WINEPREFIX"):
        print("README.TXT's steps not followed under Wine: no WINEPREFIX of the stage's own")
        return
    drive_c = Path(os.environ["WINEPREFIX"]) / "drive_c"
    shutil.rmtree(drive_c / "ZOLB", ignore_errors=True)
    shutil.copytree(unpacked, drive_c / "ZOLB")
    try:
        (drive_c / "IN.TXT").write_bytes(b"a;b;c\r\n")
        batch, ways = readme_step_batch(readme, "zolb")
        (drive_c / "STEPS.BAT").write_bytes(batch)
        env = {k: v for k, v in os.environ.items() if k.startswith("WINE")}
        env.setdefault("WINEDEBUG", "-all")
        env["PATH"] = "/usr/bin:/bin"
        subprocess.run([wine, "cmd", "/c", "C:\\STEPS.BAT"], env=env, capture_output=True,
                       stdin=subprocess.DEVNULL, timeout=300)
        check_readme_outputs(drive_c, ways, "in Wine's cmd")
    finally:
        shutil.rmtree(drive_c / "ZOLB")
        for name in WINE_FILES:
            (drive_c / name).unlink(missing_ok=True)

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


def check_status_sentences_under_wine(wine, unpacked, program, readme):
    """README.TXT's exit status 1 for Windows, as the packaged zolb.exe
    gives it under Wine: a file that is its own output (appended to) is
    refused with the message it quotes and left as it was; a reader of the
    output pipe that goes away ends the copy with nothing shown."""
    said = " ".join(readme.split())
    quoted = re.search(r'1 after .*?\("(ZOLB: [^"]+)", nothing is written\).*?reader of the output pipe went '
                       r'away \(nothing is shown\)', said)
    if not quoted:
        fault("README.TXT does not give status 1 for a file that is its own output and for a reader gone")
        return
    env = {k: v for k, v in os.environ.items() if k.startswith("WINE")}
    env.setdefault("WINEDEBUG", "-all")
    env["PATH"] = "/usr/bin:/bin"
    with tempfile.TemporaryDirectory(prefix="zolb-zip-status-") as work:
        data = b"a line\r\n" * 1000
        path = Path(work) / "both.txt"
        path.write_bytes(data)
        with open(path, "rb") as stdin, open(path, "ab") as stdout:
            proc = subprocess.run([wine, str(unpacked / program), "a", "b"], stdin=stdin, stdout=stdout,
                                  stderr=subprocess.PIPE, env=env, timeout=300)
        if (proc.returncode, proc.stderr, path.read_bytes()) != (1, quoted[1].encode() + b"\r\n", data):
            fault(f"under Wine, zolb a b < f >> f gives status {proc.returncode} and {proc.stderr!r}, "
                  f"the file {'unchanged' if path.read_bytes() == data else 'changed'}")
        big = Path(work) / "big.txt"
        big.write_bytes(b"x" * (16 << 20))
        with open(big, "rb") as stdin:
            reader = subprocess.Popen([wine, str(unpacked / program), "a", "b"], stdin=stdin,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
            reader.stdout.read(4096)
            reader.stdout.close()
            shown = reader.stderr.read()
            status = reader.wait(timeout=300)
        if (status, shown) != (1, b""):
            fault(f"under Wine, a reader that goes away leaves status {status} and {shown!r}")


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
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--reproduce", action="store_true",
                        help="build the same source again in another folder: the same .zip")
    parser.add_argument("--system", required=True, choices=["dos", "win32"])
    parser.add_argument("--version", required=True)
    parser.add_argument("--wine", help="run the packaged zolb.exe with this Wine")
    parser.add_argument("--dos-runner", help="run the packaged ZOLB.COM in DOSBox with this RUNNER.COM")
    args = parser.parse_args()
    source = Path(args.source).resolve()
    program = "ZOLB.COM" if args.system == "dos" else "zolb.exe"

    work = Path(tempfile.mkdtemp(prefix="zolb-zip-"))
    try:
        package = make_zip(args.cpack, args.build, work / "out", args.system, args.version)
        if args.system == "dos" and not NAME_83.match(package.name):
            fault(f"{package.name} is no 8.3 name")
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
            expected = set(want) | {program, "README.TXT", "LICENSE.TXT", "NEWS.TXT"}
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
            # README.TXT is ASCII, which every code page shows alike: so is NEWS.TXT.
            news = z.read("NEWS.TXT") if "NEWS.TXT" in names else b""
            if not news.isascii() or crlf_text("NEWS.TXT", news) != (source / "NEWS").read_text():
                fault("NEWS.TXT is not NEWS in ASCII with CR LF line ends")
            if not z.read("README.TXT").isascii():
                fault("README.TXT is not ASCII")
            if args.system == "win32" and program in names:
                check_windows_program(z.read(program))
            check_dates(z, source_date_epoch(args.build), program)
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
            check_readme_steps_under_wine(args.wine, work / "unpacked", readme)
            check_status_sentences_under_wine(args.wine, work / "unpacked", program, readme)
        if args.dos_runner and args.system == "dos":
            ran = check_under_dosbox(args.dos_runner, work / "unpacked", languages, source, args.version)
            check_readme_steps_in_dosbox(work / "unpacked", readme, args.dos_runner, languages, source,
                                         args.version)
        where = "under Wine" if args.system == "win32" else "in DOSBox"
        reproduced = ""
        if args.reproduce:
            sums = check_reproduced(package, args, source, work)
            reproduced = f", built again: sha256 {sums[0]} and {sums[1]}"
        summary = (f"{package.name}: {len(names)} files, {len(languages)} languages in README.TXT, "
                   f"{ran} run {where}{reproduced}")
    finally:
        shutil.rmtree(work)
    return finish(summary)


if __name__ == "__main__":
    sys.exit(main())
