#!/usr/bin/env python3
"""zolb.exe under Wine on Unix pipes, which behave unlike Windows pipes.

    unix_pipes_test.py WINE ZOLB_EXE

1. As standard input (`printf 'a\\r\\nca' | wine zolb.exe a b`) a Unix pipe
   ends with a read of 0 bytes, not with ERROR_BROKEN_PIPE: the whole input
   is copied, in the text mode, and the status is 0.
2. As standard output, a Unix pipe whose reader has gone fails the write
   with ERROR_PIPE_NOT_CONNECTED, not ERROR_NO_DATA: the program ends with
   status 1 and says nothing, as for a Windows pipe whose reader has gone."""
import os
import subprocess
import sys
import threading

TIMEOUT = 30


def wine_env():
    env = {k: os.environ[k] for k in ("WINEPREFIX", "HOME", "PATH") if k in os.environ}
    env["WINEDEBUG"] = "-all"
    return env


def input_ends(wine, program):
    try:
        proc = subprocess.run([wine, program, "a", "b"], input=b"a\r\nca", capture_output=True,
                              env=wine_env(), timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return "no end"
    if proc.returncode == 0 and proc.stdout == b"b\r\ncb":
        return None
    return f"status {proc.returncode}, wrote {proc.stdout!r}, said {proc.stderr!r}; wanted 0 and b'b\\r\\ncb'"


def reader_gone(wine, program):
    proc = subprocess.Popen([wine, program, "a", "b"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=wine_env())

    def feed():  # 8,000,000 zero bytes, more than any pipe holds; the reader going ends it
        try:
            for _ in range(125):
                proc.stdin.write(bytes(64000))
            proc.stdin.close()
        except (BrokenPipeError, ValueError):
            pass

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()
    proc.stdout.read(1)
    proc.stdout.close()
    try:
        said = proc.stderr.read()
        status = proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        return "no end"
    if status == 1 and said == b"":
        return None
    return f"status {status}, said {said!r}; wanted 1 and nothing"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wine, program = sys.argv[1], os.path.abspath(sys.argv[2])
    failed = 0
    for name, check in (("a Unix pipe as input ends", input_ends),
                        ("the reader of a Unix pipe goes", reader_gone)):
        why = check(wine, program)
        print(f"{name}: {'as expected' if why is None else 'FAIL: ' + why}")
        failed += why is not None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
