#!/usr/bin/env python3
"""The program needs the C library alone, on every processor and with either
compiler: `readelf -d` names libc.so.N as its only NEEDED library, beside the
dynamic loader that `readelf -l` names as its interpreter (the C library's own
part, which some processors' programs name for a symbol such as the stack
guard). No libstdc++, libm or libgcc_s. A static program (no interpreter)
needs no library at all; --static demands one, --static-pie a static PIE (ELF
type DYN: its load address random, as a dynamic program's), --dynamic a
dynamic one.

    needed_libraries_test.py --program PATH [--readelf READELF] [--static | --static-pie | --dynamic]"""
import argparse
import os
import re
import subprocess
import sys

from shipped_support import fault, finish

NEEDED = re.compile(r"\(?NEEDED\)?\s+Shared library: \[([^\]]+)\]")
INTERPRETER = re.compile(r"\[Requesting program interpreter: ([^\]]+)\]")
C_LIBRARY = re.compile(r"libc\.so\.[0-9]+")


def readelf(tool, option, program):
    proc = subprocess.run([tool, option, "-W", program], capture_output=True, text=True)
    if proc.returncode != 0:
        sys.exit(f"{tool} {option} {program} failed: {proc.stderr}")
    return proc.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--readelf", default="readelf")
    kind = parser.add_mutually_exclusive_group()
    kind.add_argument("--static", action="store_true", help="the program must be linked statically")
    kind.add_argument("--static-pie", action="store_true", help="the program must be a static PIE")
    kind.add_argument("--dynamic", action="store_true", help="the program must be linked dynamically")
    args = parser.parse_args()

    needed = NEEDED.findall(readelf(args.readelf, "-d", args.program))
    interpreter = INTERPRETER.findall(readelf(args.readelf, "-l", args.program))
    loader = os.path.basename(interpreter[0]) if interpreter else None
    others = [n for n in needed if not C_LIBRARY.fullmatch(n) and n != loader]
    if not interpreter:
        if needed:
            fault(f"a program without an interpreter that needs {', '.join(needed)}")
        elif args.dynamic:
            fault(f"{args.program} is linked statically, wanted a dynamic program")
        elif args.static_pie and not re.search(r"Type:\s+DYN", readelf(args.readelf, "-h", args.program)):
            fault(f"{args.program} is static but not position-independent, wanted a static PIE")
        return finish(f"{args.program} is linked statically: it needs {', '.join(needed) or 'no library'}")
    if args.static or args.static_pie:
        fault(f"{args.program} is linked dynamically (interpreter {interpreter[0]}, "
              f"needs {', '.join(needed)}), wanted a static program")
    else:
        if others:
            fault(f"the program needs {', '.join(others)} beside the C library")
        if not any(C_LIBRARY.fullmatch(n) for n in needed):
            fault("a dynamic program that names no libc.so")
    return finish(f"needed libraries: {', '.join(needed)} (interpreter {interpreter[0]})")


if __name__ == "__main__":
    sys.exit(main())
