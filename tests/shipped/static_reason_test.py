#!/usr/bin/env python3
"""The statically linked program loads no shared object to give a failure's
reason, whatever the C library's message files hold: a German libc.mo made
ISO-8859-1 (msgunfmt | sed charset | iconv | msgfmt), mounted over the stock
one in a mount namespace of the test's own (unshare -m), makes no module of
the system's load into it (strace: no .so opened), and the run ends at once,
with status 1 and a whole line: the catalog's German text and the English
reason, as the man page says. On the stock, UTF-8 file the reason is German,
as the C library's own file has it (read here by Python's gettext, another
reader of the same file). The program's dynamic twin, where given, writes the
same line in both.

    static_reason_test.py --program STATIC [--dynamic PROGRAM] --catalogs DIR

Skips (status 77), saying why, where the system has no German libc.mo in
UTF-8, where the gettext tools or strace are missing, and where a mount
namespace is refused (not root, or a container that forbids it)."""
import argparse
import errno
import gettext
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from shipped_support import catalog_texts, fault, finish  # noqa: E402

SKIPPED = 77
STOCK = Path("/usr/share/locale/de/LC_MESSAGES/libc.mo")
ENOSPC_TEXT = os.strerror(errno.ENOSPC)
# At once: the whole run, strace included, takes well under a second; today's
# fault was a wait for ever.
AT_ONCE_SECONDS = 10


def latin1_copy(work):
    """The stock German libc.mo re-encoded to ISO-8859-1, or why not."""
    tools = [shutil.which(t) for t in ("msgunfmt", "msgfmt", "iconv")]
    if None in tools:
        return None, "no msgunfmt, msgfmt or iconv (the gettext package, libc-bin)"
    source = subprocess.run([tools[0], str(STOCK)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            check=True).stdout.decode("utf-8")
    if "charset=UTF-8" not in source:
        return None, f"{STOCK} is not UTF-8"
    recoded = subprocess.run([tools[2], "-f", "UTF-8", "-t", "ISO-8859-1"], check=True,
                             input=source.replace("charset=UTF-8", "charset=ISO-8859-1").encode("utf-8"),
                             stdout=subprocess.PIPE).stdout
    target = work / "libc-latin1.mo"
    subprocess.run([tools[1], "-o", str(target), "-"], input=recoded, check=True, stderr=subprocess.DEVNULL)
    return target, None


def run(program, nls, trace, mount=None):
    """Status, the standard error line, the seconds taken, and the files the
    program opened (strace), with standard output a full device; in a mount
    namespace of its own with `mount` over the stock libc.mo, where given."""
    inner = ["strace", "-f", "-qq", "-e", "trace=open,openat,openat2", "-o", str(trace), program, "a", "b"]
    if mount is not None:
        inner = ["unshare", "-m", "--propagation", "private", "sh", "-ec",
                 'mount --bind "$1" "$2"; shift 2; exec "$@"', "sh", str(mount), str(STOCK)] + inner
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "de", "NLSPATH": str(nls)}
    start = time.monotonic()
    with open("/dev/full", "wb") as full:
        try:
            done = subprocess.run(inner, input=b"x\n", stdout=full, stderr=subprocess.PIPE,
                                  timeout=AT_ONCE_SECONDS, env=environment)
        except subprocess.TimeoutExpired:
            return None, "", AT_ONCE_SECONDS, trace.read_text(errors="replace") if trace.exists() else ""
    line = done.stderr.decode("utf-8", errors="replace")
    return done.returncode, line, time.monotonic() - start, trace.read_text(errors="replace")


def shared_objects(trace):
    """The shared objects a trace shows opened (or tried), and the loader's cache."""
    paths = [m.group(1) for m in map(re.compile(r'"([^"]*)"').search, trace.splitlines()) if m]
    return [p for p in paths if re.search(r"\.so(\.[0-9.]+)?$", p) or p.endswith("/ld.so.cache")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the statically linked program")
    parser.add_argument("--dynamic", help="its dynamic twin: the same lines wanted")
    parser.add_argument("--catalogs", required=True, help="the shipped catalogs (nls/)")
    options = parser.parse_args()
    if not STOCK.exists():
        print(f"static reason: skipped: no {STOCK} (libc-l10n)")
        return SKIPPED
    if shutil.which("strace") is None:
        print("static reason: skipped: no strace")
        return SKIPPED
    german = gettext.translation("libc", "/usr/share/locale", languages=["de"]).gettext(ENOSPC_TEXT)
    if german == ENOSPC_TEXT:
        print(f"static reason: skipped: {STOCK} has no German text for ENOSPC")
        return SKIPPED
    shipped = Path(options.catalogs)
    write_de = catalog_texts(shipped / "zolb.de")["1.3"]
    with tempfile.TemporaryDirectory(prefix="zolb-static-reason-") as work:
        work = Path(work)
        nls = work / "nls"
        nls.mkdir()
        shutil.copy(shipped / "zolb.de", nls / "zolb.de")
        latin1, why_not = latin1_copy(work)
        if latin1 is None:
            print(f"static reason: skipped: {why_not}")
            return SKIPPED
        probe = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-ec",
                                'mount --bind "$1" "$2"', "sh", str(latin1), str(STOCK)],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if probe.returncode != 0:
            print(f"static reason: skipped: a private mount namespace is refused here: "
                  f"{probe.stdout.decode(errors='replace').strip()}")
            return SKIPPED
        # name, the file over the stock one (none: the stock file), the line wanted
        cases = [
            ("stock UTF-8 libc.mo: German reason", None, f"ZOLB: {write_de}: {german}\n"),
            ("ISO-8859-1 libc.mo: English reason, nothing loaded", latin1, f"ZOLB: {write_de}: {ENOSPC_TEXT}\n"),
        ]
        programs = [("static", options.program)] + ([("dynamic", options.dynamic)] if options.dynamic else [])
        for name, mount, wanted in cases:
            for kind, program in programs:
                status, line, seconds, trace = run(program, nls, work / "trace.log", mount)
                faults = []
                if status is None:
                    faults.append(f"still running after {AT_ONCE_SECONDS} s")
                elif status != 1:
                    faults.append(f"status {status}")
                if line != wanted:
                    faults.append(f"wrote {line!r}, wanted {wanted!r}")
                loaded = shared_objects(trace)
                if kind == "static" and loaded:
                    faults.append("opened " + "; ".join(loaded))
                if faults:
                    fault(f"{name}, {kind} program: " + ", ".join(faults))
                else:
                    print(f"ok {name}, {kind} program: {line.rstrip()} ({seconds:.2f} s)")
    return finish(f"static reason: {len(cases) * len(programs)} runs")


if __name__ == "__main__":
    sys.exit(main())
