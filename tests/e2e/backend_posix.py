"""Runs cases against the native program, one process a case."""
import os
import subprocess
from pathlib import Path

from case import Result

TIMEOUT = 60
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


def _fill(text, root):
    return text.replace("{root}", str(root))


def _run_one(case, root, program):
    case.lay_out(root)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    # A sanitizer build's settings reach the program; they change no output
    # unless a sanitizer reports.
    env.update({k: v for k, v in os.environ.items() if k in SANITIZER_OPTIONS})
    env.update({k: _fill(v, root) for k, v in case.env.items()})
    args = [program] + [_fill(a, root) for a in case.args]

    stdin = subprocess.PIPE
    stdout = subprocess.PIPE
    pass_fds = ()
    close_in = close_out = False
    if case.stdin_from == "directory":
        stdin = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    elif case.stdin_from == "closed":
        close_in = True
    elif case.stdin_from == "file":
        (root / "stdin.bin").write_bytes(case.stdin)
        stdin = os.open(root / "stdin.bin", os.O_RDONLY)
    if case.stdout_to == "full":
        stdout = open("/dev/full", "wb")
    elif case.stdout_to == "closed":
        close_out = True
    elif case.stdout_to == "file":
        stdout = open(root / "stdout.bin", "xb")

    # A closed descriptor is closed in the child, after the fork: a shell's
    # "<&-" or ">&-".
    shell_args = args
    if close_in or close_out:
        redirect = ("exec 0<&- ; " if close_in else "") + ("exec 1>&- ; " if close_out else "")
        shell_args = ["/bin/sh", "-c", redirect + 'exec "$0" "$@"'] + args
        if close_in:
            stdin = subprocess.DEVNULL
    proc = subprocess.run(shell_args, input=case.stdin if stdin == subprocess.PIPE else None,
                          stdin=None if stdin == subprocess.PIPE else stdin,
                          stdout=stdout, stderr=subprocess.PIPE, env=env, cwd=root,
                          timeout=TIMEOUT, pass_fds=pass_fds)
    if isinstance(stdin, int) and stdin > 2:
        os.close(stdin)
    out = proc.stdout if stdout == subprocess.PIPE else b""
    if stdout not in (subprocess.PIPE,):
        stdout.close()
    if case.stdout_to == "file":
        out = (root / "stdout.bin").read_bytes()
    return Result(out or b"", proc.stderr, proc.returncode)


def run_cases(cases, workdir: Path, program):
    results = []
    for i, case in enumerate(cases):
        root = workdir / f"c{i}"
        root.mkdir(parents=True)
        results.append(_run_one(case, root, program))
    return results
