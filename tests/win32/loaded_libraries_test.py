#!/usr/bin/env python3
"""zolb.exe loads no DLL that it does not import, under Wine.

    loaded_libraries_test.py OBJDUMP WINE ZOLB_EXE EMPTY_EXE

A DLL loaded by name at run time (a C run-time's helper that asks for a
cryptographic provider, say) is code the .exe does not declare: it is found
by the system's search, at a cost at every start. The DLLs that Wine reports
loading for the program (WINEDEBUG=+loaddll), from its own image on, must be
those of its import table, or those that Wine loads into a program that does
nothing (EMPTY_EXE: kernelbase.dll, to which kernel32.dll forwards, and what
a Wine prefix's state brings, such as uxtheme.dll). Both a translation with a
catalog loaded and the usage screen are run."""
import os
import re
import subprocess
import sys
import tempfile

TIMEOUT = 60


def imports(objdump, program):
    headers = subprocess.run([objdump, "-p", program], capture_output=True, text=True,
                             check=True).stdout
    return {name.lower() for name in re.findall(r"^\s*DLL Name: (\S+)$", headers, re.M)}


def loaded(wine, program, args, env):
    proc = subprocess.run([wine, program, *args], input=b"abc\n", capture_output=True,
                          env=env, timeout=TIMEOUT)
    names = [name.rsplit("\\", 1)[-1].lower()
             for name in re.findall(r'Loaded L"([^"]*)"', proc.stderr.decode("latin-1"))]
    own = os.path.basename(program).lower()
    if own not in names:
        return None
    return names[names.index(own) + 1:]


def main():
    objdump, wine, program, empty = sys.argv[1:5]
    faults = 0
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "zolb.de"), "w") as catalog:
            catalog.write("1.0:Zu wenige Argumente\n")
        env = {k: os.environ[k] for k in ("WINEPREFIX", "HOME", "PATH") if k in os.environ}
        env.update(WINEDEBUG="+loaddll", LANG="de", NLSPATH=folder)
        # A first run readies a new Wine prefix, which loads DLLs of Wine's
        # own (uxtheme.dll) into the first program; only later runs count.
        loaded(wine, program, ["a", "b"], env)
        baseline = loaded(wine, empty, [], env)
        if baseline is None:
            print("FAIL: Wine reported no load of the program that does nothing")
            return 1
        allowed = imports(objdump, program) | set(baseline)
        for args in (["a", "b"], ["a"]):
            names = loaded(wine, program, args, env)
            if names is None:
                print(f"FAIL zolb {' '.join(args)}: Wine reported no load of the program itself")
                faults += 1
                continue
            extra = sorted(set(names) - allowed)
            print(f"zolb {' '.join(args)}: loaded {', '.join(names)}")
            if extra:
                print(f"FAIL zolb {' '.join(args)}: loaded {', '.join(extra)}, which it does not "
                      f"import (imports: {', '.join(sorted(imports(objdump, program)))}; "
                      f"an empty program loads {', '.join(baseline)})")
                faults += 1
    print(f"loaded libraries: {faults} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
