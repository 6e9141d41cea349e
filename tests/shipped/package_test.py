#!/usr/bin/env python3
"""The packages, against the tree `cmake --install` makes from a configured
build under its prefix (links and all). The .tar.gz, made by CPack from that
build, holds exactly that tree and is named for the processor of its program
as Debian names it (zolb-VERSION-linux-arm64.tar.gz), whose program has full
RELRO as packed (hardening_test.py); a cross build's program
runs through its emulator (--emulator). The .deb that debian/ makes (given
with --deb) holds it as Debian lays it out: the man page gzipped, the licence only in the
machine-readable copyright file, the Debian changelog; its control fields are
filled in and its dependencies worked out. From each, the packaged program
speaks German from the packaged catalogs. The documents beside the README
read right where they are installed: the README and the user's pages of docs/
(left uncompressed in the .deb, so that their links hold), without the
examples' test markers or the source tree's catalogs, with every link leading
to an installed page and the licence named by an installed file."""
import argparse
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

from hardening_test import elf_relro_faults  # beside this file, as shipped_support is

sys.path.insert(0, str(Path(__file__).parent))
from shipped_support import cache_value, fault, finish  # noqa: E402


def run(*command, **kw):
    proc = subprocess.run(command, capture_output=True, text=True, **kw)
    if proc.returncode != 0:
        raise SystemExit(f"failed: {' '.join(map(str, command))}\n{proc.stdout}{proc.stderr}")
    return proc.stdout


# ELF machine, class (32/64) and byte order -> Debian's architecture.
ELF_ARCHITECTURES = {
    (62, 64, "little"): "amd64", (183, 64, "little"): "arm64", (3, 32, "little"): "i386",
    (22, 64, "big"): "s390x", (21, 64, "little"): "ppc64el", (21, 64, "big"): "ppc64",
    (243, 64, "little"): "riscv64", (8, 64, "little"): "mips64el", (258, 64, "little"): "loong64",
}
EM_ARM = 40
EF_ARM_ABI_FLOAT_HARD = 0x400


def debian_architecture(program):
    """The Debian architecture of an ELF program, from its header."""
    header = Path(program).read_bytes()[:64]
    if header[:4] != b"\x7fELF":
        return None
    bits = 64 if header[4] == 2 else 32
    order = "big" if header[5] == 2 else "little"
    machine = int.from_bytes(header[18:20], order)
    if machine == EM_ARM:
        flags = int.from_bytes(header[36:40], order)
        return "armhf" if flags & EF_ARM_ABI_FLOAT_HARD else "armel"
    return ELF_ARCHITECTURES.get((machine, bits, order))


def tree(root):
    """Relative path -> ('link', target) | ('file', bytes or None for programs)."""
    entries = {}
    for path in sorted(Path(root).rglob("*")):
        rel = str(path.relative_to(root))
        if path.is_symlink():
            entries[rel] = ("link", os.readlink(path))
        elif path.is_file():
            # Packages hold the program stripped; it is run, not compared.
            entries[rel] = ("file", None if os.access(path, os.X_OK) else path.read_bytes())
    return entries


def compare(name, got, want):
    for rel in sorted(set(got) | set(want)):
        if rel not in got:
            fault(f"{name} lacks {rel}")
        elif rel not in want:
            fault(f"{name} holds {rel}, which the installation does not")
        elif got[rel] != want[rel]:
            fault(f"{name}: {rel} is {got[rel][0]} {got[rel][1] if got[rel][0] == 'link' else ''}"
                  f"not as installed")


def check_program(name, root, prefix, emulator=()):
    program = root / prefix.lstrip("/") / "bin" / "zolb"
    nls = root / prefix.lstrip("/") / "share" / "zolb" / "nls"
    if not program.is_file():
        fault(f"{name} has no {prefix}/bin/zolb")
        return
    proc = subprocess.run([*emulator, str(program)], env={"LANG": "de_AT.UTF-8", "NLSPATH": str(nls)},
                          capture_output=True, stdin=subprocess.DEVNULL)
    if proc.returncode != 1 or not proc.stderr.decode().startswith("ZOLB: Zu wenige Argumente\n"):
        fault(f"{name}: the packaged program with the packaged catalogs shows {proc.stderr!r}")




USER_PAGES = ["README.md", "catalogs.md", "large-inputs.md"]


def check_user_docs(name, root, prefix, packagers_licence=None):
    """The documentation folder's pages, as a user reads them there. A build
    for a packager who puts the licence there (ZOLB_LICENSE_FILE, Debian's
    copyright) has the README name that file, which comes later."""
    doc = root / prefix.lstrip("/") / "share" / "doc" / "zolb"
    for page in USER_PAGES:
        if not (doc / page).is_file():
            fault(f"{name} has no {doc.relative_to(root)}/{page}")
    for page in sorted(doc.glob("*.md")):
        text = page.read_text(encoding="utf-8")
        where = f"{name}: {page.name}"
        for marker in re.findall(r"<!-- example:[^>]*-->", text):
            fault(f"{where} shows the test marker {marker}")
        if "$PWD/nls" in text:
            fault(f"{where} uses the source tree's catalogs ($PWD/nls)")
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if not re.match(r"[a-z]+:", target) and not (doc / target.split("#")[0]).is_file():
                fault(f"{where} links {target}, which is not installed beside it")
        for path, elsewhere in re.findall(r"\b(docs/[\w.-]+\.md)\b( in the source tree)?", text):
            if not elsewhere:
                fault(f"{where} names {path} as if it were installed")
            elif (doc / Path(path).name).is_file():
                fault(f"{where} sends the reader to the source tree for {path}, which is installed")
    readme = (doc / "README.md").read_text(encoding="utf-8") if (doc / "README.md").is_file() else ""
    licence = re.search(r"MIT License \(see ([\w.]+)\)", readme)
    if not licence or not ((doc / licence[1]).is_file() or licence[1] == packagers_licence):
        fault(f"{name}: the README names the licence by {licence[1] if licence else 'no file'}, "
              f"which is not in {doc.relative_to(root)}")


def as_debian_lays_it_out(installed, prefix, source):
    """The installed tree as the .deb holds it, less the files checked on
    their own: {relative path: the bytes it holds, a .gz once unpacked, or
    None} for those."""
    doc = f"{prefix.strip('/')}/share/doc/zolb"
    man = f"{prefix.strip('/')}/share/man/man1/zolb.1"
    want = dict(installed)
    # The licence is in the copyright file, which the README names instead
    # (check_user_docs reads it).
    want.pop(f"{doc}/LICENSE", None)
    want.pop(f"{doc}/README.md", None)
    own = {f"{doc}/copyright": None, f"{doc}/changelog.gz": None, f"{doc}/README.md": None,
           "usr/share/lintian/overrides/zolb": (source / "debian" / "zolb.lintian-overrides").read_bytes()}
    # dh_compress gzips the man page and NEWS; the pages of the
    # documentation folder stay as they are, so that their links hold.
    own[f"{man}.gz"] = want.pop(man, ("file", None))[1]
    own[f"{doc}/NEWS.gz"] = want.pop(f"{doc}/NEWS", ("file", None))[1]
    return want, own


def check_deb(deb, installed, prefix, version, source, work):
    fields = {}
    for line in run("dpkg-deb", "-f", str(deb)).splitlines():
        if not line.startswith(" ") and ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    want = {"Package": "zolb", "Version": version, "Section": "utils", "Multi-Arch": "foreign"}
    for key, value in want.items():
        if fields.get(key) != value:
            fault(f"{deb.name} {key}: {fields.get(key)!r}, expected {value!r}")
    for key in ("Maintainer", "Description", "Architecture"):
        if not fields.get(key):
            fault(f"{deb.name} has no {key}")
    if "libc6" not in fields.get("Depends", ""):
        fault(f"{deb.name} Depends {fields.get('Depends')!r}: the C library the program links is missing")
    if not re.fullmatch(r".+ <[^<>@\s]+@[^<>@\s]+>", fields.get("Maintainer", "")):
        fault(f"{deb.name} Maintainer {fields.get('Maintainer')!r} has no address")

    root = work / "deb"
    run("dpkg-deb", "-x", str(deb), str(root))
    got = tree(root)
    want, own = as_debian_lays_it_out(installed, prefix, source)
    for rel, content in own.items():
        if rel not in got:
            fault(f"{deb.name} lacks {rel}")
            continue
        got.pop(rel)
        data = (root / rel).read_bytes()
        if content is not None and (gzip.decompress(data) if rel.endswith(".gz") else data) != content:
            fault(f"{deb.name}: {rel} is not {'the gzipped form of ' if rel.endswith('.gz') else ''}"
                  f"what it should hold")
        if rel.endswith("/changelog.gz"):
            first = gzip.decompress(data).decode().splitlines()[0]
            if not first.startswith(f"zolb ({version}) "):
                fault(f"{deb.name}: the changelog begins '{first}', not with version {version}")
        if rel.endswith("/copyright"):
            text = data.decode()
            if not text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"):
                fault(f"{deb.name}: the copyright file is not in the machine-readable format")
            # The last paragraph: License: Expat, then the text, " ." between its paragraphs.
            given = text.rsplit("\nLicense: Expat\n", 1)[-1].split()
            licence = (source / "LICENSE").read_text().split("\n\n", 2)[2].split()
            if "\nLicense: Expat\n" not in text or [w for w in given if w != "."] != licence:
                fault(f"{deb.name}: the copyright file does not give the Expat licence of LICENSE")
    compare(deb.name, got, want)
    check_program(deb.name, root, prefix)
    elf_relro_faults("readelf", str(root / prefix.lstrip("/") / "bin" / "zolb"), deb.name)
    check_user_docs(deb.name, root, prefix)
    return fields


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", help="make the .tar.gz with this CPack and check it")
    parser.add_argument("--deb", help="check this .deb, made by debian/")
    parser.add_argument("--source", default=str(Path(__file__).parents[2]))
    parser.add_argument("--version", required=True)
    parser.add_argument("--readelf", default="readelf",
                        help="check the .tar.gz's program for full RELRO with this readelf")
    parser.add_argument("--emulator", default="",
                        help="run the program through this command (a cross build's qemu-user)")
    parser.add_argument("--keep", default=os.environ.get("ZOLB_KEEP_PACKAGES"),
                        help="a directory to leave the .tar.gz in (or ZOLB_KEEP_PACKAGES)")
    args = parser.parse_args()
    if not args.cpack and not args.deb:
        parser.error("nothing to check: give --cpack, --deb or both")
    build = Path(args.build).resolve()
    prefix = cache_value(build, "CMAKE_INSTALL_PREFIX")

    work = Path(tempfile.mkdtemp(prefix="zolb-packages-"))
    checked = []
    try:
        run(args.cmake, "--install", str(build), env=dict(os.environ, DESTDIR=str(work / "installed")))
        installed = tree(work / "installed")
        licence = cache_value(build, "ZOLB_LICENSE_FILE")
        check_user_docs("the installation", work / "installed", prefix,
                        licence if licence != "LICENSE" else None)
        if args.cpack:
            run(args.cpack, "--config", str(build / "CPackConfig.cmake"), "-G", "TGZ",
                "-B", str(work / "out"))
            tgzs = list((work / "out").glob("zolb-*.tar.gz"))
            if len(tgzs) != 1:
                raise SystemExit(f"cpack made {os.listdir(work / 'out')}")
            with tarfile.open(tgzs[0]) as archive:
                archive.extractall(work / "tgz")
            # One folder named as the archive, holding the tree installed under the prefix.
            top = work / "tgz" / tgzs[0].name[:-len(".tar.gz")]
            compare(tgzs[0].name, tree(work / "tgz"),
                    {f"{top.name}/{rel}": entry for rel, entry in
                     tree(work / "installed" / prefix.lstrip("/")).items()})
            check_program(tgzs[0].name, top, "/", shlex.split(args.emulator))
            # Hardened as it is packed: CPack strips it; its canaries are
            # checked in the build (hardening_test.py).
            elf_relro_faults(args.readelf, str(top / "bin" / "zolb"), tgzs[0].name)
            architecture = debian_architecture(work / "installed" / prefix.lstrip("/") / "bin" / "zolb")
            if tgzs[0].name != f"zolb-{args.version}-linux-{architecture}.tar.gz":
                fault(f"{tgzs[0].name} is not named for the processor of its program ({architecture})")
            if args.keep:
                Path(args.keep).mkdir(parents=True, exist_ok=True)
                shutil.copy2(tgzs[0], Path(args.keep) / tgzs[0].name)
            checked.append(tgzs[0].name)
        if args.deb:
            deb = Path(args.deb).resolve()
            fields = check_deb(deb, installed, prefix, args.version, Path(args.source), work)
            checked.append(f"{deb.name} (Depends: {fields.get('Depends')})")
        summary = f"packages: {', '.join(checked)}; {len(installed)} installed files and links compared"
    finally:
        shutil.rmtree(work)
    return finish(summary)


if __name__ == "__main__":
    sys.exit(main())
