#!/usr/bin/env python3
"""Makes the .deb and the .tar.gz with CPack from a configured build and checks
them: each holds exactly the tree `cmake --install` makes under the build's
prefix (links and all), the .deb's control fields are filled in and its
dependencies worked out, the .tar.gz is named for the processor of the program
it holds (Debian's name: zolb-VERSION-linux-arm64.tar.gz), and the packaged
program speaks German from the packaged catalogs. A cross build, whose program
runs through its emulator (--emulator), makes the .tar.gz alone."""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from shipped_support import FAULTS, fault  # noqa: E402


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


def check_program(name, root, prefix, emulator):
    program = root / prefix.lstrip("/") / "bin" / "zolb"
    nls = root / prefix.lstrip("/") / "share" / "zolb" / "nls"
    if not program.is_file():
        fault(f"{name} has no {prefix}/bin/zolb")
        return
    proc = subprocess.run(emulator + [str(program)], env={"LANG": "de_AT.UTF-8", "NLSPATH": str(nls)},
                          capture_output=True, stdin=subprocess.DEVNULL)
    if proc.returncode != 1 or not proc.stderr.decode().startswith("ZOLB: Zu wenige Argumente\n"):
        fault(f"{name}: the packaged program with the packaged catalogs shows {proc.stderr!r}")


def check_deb(deb, args, work, installed, prefix):
    """The .deb's control fields, its tree and its program; its Depends."""
    fields = {}
    for line in run("dpkg-deb", "-f", str(deb)).splitlines():
        if not line.startswith(" ") and ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    want = {"Package": "zolb", "Version": args.version, "Section": "utils"}
    for key, value in want.items():
        if fields.get(key) != value:
            fault(f".deb {key}: {fields.get(key)!r}, expected {value!r}")
    for key in ("Maintainer", "Description", "Architecture"):
        if not fields.get(key):
            fault(f".deb has no {key}")
    if "libc6" not in fields.get("Depends", ""):
        fault(f".deb Depends {fields.get('Depends')!r}: the C library the program links is missing")
    if "<" not in fields.get("Maintainer", "") or "@" not in fields.get("Maintainer", ""):
        fault(f".deb Maintainer {fields.get('Maintainer')!r} has no address")

    run("dpkg-deb", "-x", str(deb), str(work / "deb"))
    compare(deb.name, tree(work / "deb"), installed)
    check_program(deb.name, work / "deb", prefix, [])
    return fields.get("Depends")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--version", required=True)
    parser.add_argument("--emulator", default="",
                        help="a cross build: run the program through this command (qemu-user); "
                             "no .deb is made")
    parser.add_argument("--keep", default=os.environ.get("ZOLB_KEEP_PACKAGES"),
                        help="a directory to leave the packages in (or ZOLB_KEEP_PACKAGES)")
    args = parser.parse_args()
    emulator = shlex.split(args.emulator)
    build = Path(args.build).resolve()
    prefix = next(line.split("=", 1)[1] for line in (build / "CMakeCache.txt").read_text().splitlines()
                  if line.startswith("CMAKE_INSTALL_PREFIX:"))

    work = Path(tempfile.mkdtemp(prefix="zolb-packages-"))
    try:
        run(args.cmake, "--install", str(build), env=dict(os.environ, DESTDIR=str(work / "installed")))
        installed = tree(work / "installed")
        run(args.cpack, "--config", str(build / "CPackConfig.cmake"),
            "-G", "TGZ" if emulator else "DEB;TGZ", "-B", str(work / "out"))
        debs = list((work / "out").glob("zolb_*.deb"))
        tgzs = list((work / "out").glob("zolb-*.tar.gz"))
        if len(debs) != (0 if emulator else 1) or len(tgzs) != 1:
            raise SystemExit(f"cpack made {os.listdir(work / 'out')}")
        tgz = tgzs[0]
        packages = [tgz] + debs
        depends = check_deb(debs[0], args, work, installed, prefix) if debs else None

        with tarfile.open(tgz) as archive:
            archive.extractall(work / "tgz")
        compare(tgz.name, tree(work / "tgz"), installed)
        check_program(tgz.name, work / "tgz", prefix, emulator)
        architecture = debian_architecture(work / "installed" / prefix.lstrip("/") / "bin" / "zolb")
        if tgz.name != f"zolb-{args.version}-linux-{architecture}.tar.gz":
            fault(f"{tgz.name} is not named for the processor of its program ({architecture})")

        if args.keep:
            Path(args.keep).mkdir(parents=True, exist_ok=True)
            for package in packages:
                shutil.copy2(package, Path(args.keep) / package.name)
        made = ", ".join(f"{p.name}" + (f" ({depends})" if p in debs else "") for p in packages)
        print(f"packages: {made}; {len(installed)} installed files and links compared, "
              f"{len(FAULTS)} faults")
    finally:
        shutil.rmtree(work)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
