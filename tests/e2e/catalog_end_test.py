#!/usr/bin/env python3
"""Loading a catalog ends, however the catalog file behaves.

    catalog_end_test.py --program PATH [--directory DIR] [--emulator COMMAND --text-mode]

1. A catalog that grows while it is read: a writer keeps appending to it,
   faster than any program reads, until the program ends. The program reads
   the catalog as it was when opened and ends at once.
2. A catalog far beyond any real one: a line of 1 GiB (a sparse file, so it
   costs no disk) between short lines. The loading stops at its memory bound:
   the texts before the line stand, the line and everything after it are
   ignored, and the program's memory stays near the bound.

Both catalogs are made sparse: the gaps read as NUL bytes and take no disk.
The writer stops at the builder's file-size limit (ulimit -f), where there is
one; a limit below the catalog of 1 GiB skips the test.
The Windows build runs under Wine (`--emulator /usr/lib/wine/wine64
--text-mode`, in the prefix that WINEPREFIX names), where its errors end in CR
LF."""
import argparse
import os
import resource
import shlex
import subprocess
import sys
import threading
import time

from resource_room import file_size_ceiling, file_size_room

SKIPPED = 77
TEXT_MODE = False
MIB = 1024 * 1024
GIB = 1024 * MIB
# Far longer than a program that stops where it should takes, far shorter
# than reading what the writer adds in that time.
TIME_LIMIT = 15.0
# The loading's bound (128 MiB) and the line buffer beside it, with room for
# the program itself and a sanitizer's shadow memory.
MEMORY_LIMIT = 600 * MIB


def start(command, root):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "de",
           "NLSPATH": os.path.join(root, "nls")}
    env.update({k: v for k, v in os.environ.items()
                if k.endswith("SAN_OPTIONS") or k in ("WINEPREFIX", "WINEDEBUG")})
    return time.monotonic(), subprocess.Popen(command + ["x"], stdout=subprocess.PIPE,
                                              stderr=subprocess.PIPE, env=env)


def finish(started, proc):
    """The status (none when the program had to be stopped), standard error
    and seconds of a run."""
    try:
        err = proc.communicate(timeout=TIME_LIMIT)[1]
    except subprocess.TimeoutExpired:
        proc.kill()
        return None, proc.communicate()[1], time.monotonic() - started
    return proc.returncode, err, time.monotonic() - started


def reading_position(pid, path):
    """The position of the program's descriptor on `path`, or none while it
    has none."""
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            if os.readlink(f"/proc/{pid}/fd/{fd}") == path:
                with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                    return int(info.readline().split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return None


def grow_once_reading(proc, path, stop, appended):
    """Waits until the program reads the catalog (its position has moved, so
    the open is over; or 50 ms after the open, for a system that reads at
    given offsets), then appends to it like a log that never rests, until
    `stop` is set: a stretch of 16 MiB (sparse), and a line that the program
    would load if it read so far."""
    opened = None
    while True:
        if stop.is_set() or proc.poll() is not None:
            return
        position = reading_position(proc.pid, path)
        if position is not None and opened is None:
            opened = time.monotonic()
        if position or (opened is not None and time.monotonic() - opened > 0.05):
            break
        time.sleep(0.0005)
    ceiling = file_size_ceiling()
    line = b"X\n0.0:later\n"
    with open(path, "r+b") as f:
        end = os.fstat(f.fileno()).st_size
        while not stop.is_set():
            if ceiling is not None and end + 16 * MIB + len(line) > ceiling:
                time.sleep(0.005)  # at the builder's limit: a log that has stopped
                continue
            end += 16 * MIB
            os.pwrite(f.fileno(), line, end)
            appended[0] = end
            time.sleep(0.005)


def check(name, status, err, seconds, wanted_first_line, wanted_description):
    err = err.replace(b"\r\n", b"\n") if TEXT_MODE else err
    first = err.split(b"\n", 1)[0]
    problems = []
    if status is None:
        problems.append(f"still loading after {seconds:.1f} s")
    elif status != 1:
        problems.append(f"status {status}")
    if status is not None and first != wanted_first_line:
        problems.append(f"first line {first[:80]!r}, not {wanted_first_line!r}")
    if status is not None and wanted_description not in err:
        problems.append(f"the description {wanted_description!r} is missing: {err[:300]!r}")
    verdict = "FAIL" if problems else "ok"
    print(f"{verdict} {name}: {seconds:.2f} s" + "".join(f"; {p}" for p in problems))
    return not problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--directory", default=None, help="where the catalogs are made (default: cwd)")
    parser.add_argument("--emulator", default="", help="start the program through this command (Wine)")
    parser.add_argument("--text-mode", action="store_true", help="errors end in CR LF")
    options = parser.parse_args()
    global TEXT_MODE
    TEXT_MODE = options.text_mode
    if options.emulator and "wine" in options.emulator and "WINEPREFIX" not in os.environ:
        print("catalog end: skipped: Wine runs only in a prefix of the test's own (set WINEPREFIX)")
        return SKIPPED
    no_room = file_size_room(GIB + 64)
    if no_room is not None:
        print(f"catalog end: skipped: {no_room}")
        return SKIPPED
    command = shlex.split(options.emulator) + [options.program]
    root = os.path.join(options.directory or os.getcwd(), "catalog-end")
    os.makedirs(os.path.join(root, "nls"), exist_ok=True)
    catalog = os.path.join(root, "nls", "zolb.de")
    passed = failed = 0

    # 1. Growing while it loads. The catalog at open is 16 MiB of comments, so
    # that the loading lasts long enough for the writer to see it begin.
    with open(catalog, "wb") as f:
        f.write(b"1.0:vor dem Schreiber\n" + (b"#" * 99 + b"\n") * (16 * MIB // 100))
    size_at_open = os.path.getsize(catalog)
    started, proc = start(command, root)
    stop, appended = threading.Event(), [0]
    writer = threading.Thread(target=grow_once_reading, args=(proc, catalog, stop, appended))
    writer.start()
    try:
        status, err, seconds = finish(started, proc)
    finally:
        stop.set()
        writer.join()
    os.unlink(catalog)
    ok = check("a catalog that grows while it loads", status, err, seconds,
               b"ZOLB: vor dem Schreiber", b"ZOLB: Translates characters")
    if appended[0] == 0:
        print("FAIL a catalog that grows while it loads: the program ended before the writer "
              "began; a larger catalog is needed")
        ok = False
    print(f"   (the writer took the catalog from {size_at_open / MIB:.0f} MiB "
          f"to {appended[0] / GIB:.1f} GiB, sparse)")
    passed, failed = passed + ok, failed + (not ok)

    # 2. A line of 1 GiB between short ones.
    with open(catalog, "wb") as f:
        f.write(b"1.0:vor der langen Zeile\n2.0:")
        f.truncate(GIB)
        f.seek(GIB)
        f.write(b"L\n0.0:after the long line\n")
    status, err, seconds = finish(*start(command, root))
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
    os.unlink(catalog)
    ok = check("a catalog line of 1 GiB", status, err, seconds,
               b"ZOLB: vor der langen Zeile", b"ZOLB: Translates characters")
    if peak > MEMORY_LIMIT:
        print(f"FAIL a catalog line of 1 GiB: the program took {peak / MIB:.0f} MiB")
        ok = False
    print(f"   (largest resident size of a program so far: {peak / MIB:.0f} MiB)")
    passed, failed = passed + ok, failed + (not ok)

    print(f"catalog end: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
