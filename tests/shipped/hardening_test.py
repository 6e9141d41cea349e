#!/usr/bin/env python3
"""A shipped program is hardened as the system's own programs are.

An ELF program has full RELRO: a GNU_RELRO segment that covers the whole GOT
(.got and .got.plt, which the loader makes read-only after start-up), and,
where it has a dynamic section, immediate binding (BIND_NOW, or NOW in
FLAGS_1), without which the PLT's part of the GOT must stay writable. A
Windows program has the DLL characteristics DYNAMIC_BASE (ASLR),
HIGH_ENTROPY_VA (ASLR over 64-bit addresses) and NX_COMPAT, and imports no
DLL of MinGW's run-time (it is linked statically). With --archive,
the program's own functions (those the project's static libraries define)
carry stack canaries: at least one of them checks its canary (calls
__stack_chk_fail, or reads x86-64 glibc's guard at %fs:0x28); which ones do
is shown. A stripped program (a package's) can be checked for the first part
alone.

    hardening_test.py --program PATH [--readelf R] [--objdump O] [--nm N] [--archive LIB.a ...]"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from shipped_support import FAULTS, fault, finish  # noqa: E402


def output(*command):
    proc = subprocess.run(command, capture_output=True, text=True)
    if proc.returncode != 0:
        sys.exit(f"failed: {' '.join(map(str, command))}\n{proc.stderr}")
    return proc.stdout


def is_pe(program):
    return Path(program).read_bytes()[:2] == b"MZ"


SECTION = re.compile(r"^\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", re.M)
RELRO = re.compile(r"^\s*GNU_RELRO\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", re.M)


def elf_relro_faults(readelf, program, name):
    """Full RELRO, as above; returns what was seen, for the summary."""
    before = len(FAULTS)
    sections = {s: (int(a, 16), int(a, 16) + int(n, 16))
                for s, a, n in SECTION.findall(output(readelf, "-S", "-W", program))}
    relro = [(int(a, 16), int(a, 16) + int(n, 16))
             for a, n in RELRO.findall(output(readelf, "-l", "-W", program))]
    if not relro:
        fault(f"{name}: no GNU_RELRO segment: the GOT stays writable")
    for section in (".got", ".got.plt"):
        if section in sections:
            start, end = sections[section]
            if end > start and not any(lo <= start and end <= hi for lo, hi in relro):
                fault(f"{name}: {section} ({start:#x} to {end:#x}) lies outside GNU_RELRO "
                      f"({', '.join(f'{lo:#x} to {hi:#x}' for lo, hi in relro) or 'none'}): it stays writable")
    relro_seen = "GNU_RELRO over the GOT" if len(FAULTS) == before else "the GOT not all in GNU_RELRO"
    dynamic = output(readelf, "-d", "-W", program)
    if "There is no dynamic section" in dynamic:
        return f"{relro_seen}; no dynamic section, nothing bound lazily"
    if not re.search(r"\(FLAGS\)\s+.*\bBIND_NOW\b|\(FLAGS_1\)\s+.*\bNOW\b", dynamic):
        fault(f"{name}: no BIND_NOW in its dynamic section: the PLT's slots are bound lazily, "
              f"and stay writable")
        return f"{relro_seen}, no BIND_NOW"
    return f"{relro_seen}, BIND_NOW"


PE_WANTED = ("DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT")


def pe_faults(objdump, program, name):
    headers = output(objdump, "-p", program)
    found = re.search(r"^DllCharacteristics\s+([0-9a-f]+)\n((?:\t\t.*\n)*)", headers, re.M)
    flags = set(found[2].split()) if found else set()
    for flag in PE_WANTED:
        if flag not in flags:
            fault(f"{name}: DllCharacteristics {found[1] if found else '?'} lack {flag}")
    # The stack protector's guard and handler are the program's own
    # (platform/win32/stack_guard.cpp), the rest of the run-time linked in
    # statically: the program imports the system's DLLs alone, none of
    # MinGW's (libssp-0.dll, libstdc++-6.dll, libgcc_s_seh-1.dll).
    dlls = re.findall(r"^\s*DLL Name: (\S+)$", headers, re.M)
    for dll in dlls:
        if dll.lower().startswith("lib"):
            fault(f"{name} needs {dll}, which is no DLL of the system's")
    return f"{', '.join(sorted(flags & set(PE_WANTED)))}; imports {', '.join(dlls)}"


def own_functions(nm, archives):
    """The functions that the project's static libraries define."""
    names = set()
    for archive in archives:
        for line in output(nm, "--defined-only", archive).splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1] in "Tt":
                names.add(parts[2])
    return names


FUNCTION = re.compile(r"^[0-9a-f]+ <([^>]+)>:$")
CANARY = re.compile(r"<[^>]*\b__stack_chk_fail|%fs:0x28\b")


def canary_faults(objdump, nm, program, archives, name):
    own = own_functions(nm, archives)
    guarded, seen, current = set(), set(), None
    for line in output(objdump, "-d", "--no-show-raw-insn", program).splitlines():
        header = FUNCTION.match(line)
        if header:
            current = header[1] if header[1] in own else None
            if current:
                seen.add(current)
        elif current and CANARY.search(line):
            guarded.add(current)
    if not seen:
        fault(f"{name}: none of the {len(own)} functions of {', '.join(map(str, archives))} "
              f"is in the program (stripped?)")
    elif not guarded:
        fault(f"{name}: none of its {len(seen)} own functions has a stack canary")
    return f"{len(guarded)} of {len(seen)} own functions with a canary ({', '.join(sorted(guarded))})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--readelf", default="readelf")
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--archive", action="append", default=[],
                        help="a static library of the project, whose functions must carry canaries")
    args = parser.parse_args()
    name = Path(args.program).name
    if is_pe(args.program):
        seen = [pe_faults(args.objdump, args.program, name)]
    else:
        seen = [elf_relro_faults(args.readelf, args.program, name)]
    if args.archive:
        seen.append(canary_faults(args.objdump, args.nm, args.program, args.archive, name))
    return finish(f"{args.program}: {'; '.join(seen)}")


if __name__ == "__main__":
    sys.exit(main())
