"""Runs cases against the native program, one process a case; a cross build's
program through its emulator (qemu-user)."""
import os
import resource
import subprocess
from pathlib import Path

from case import Result

TIMEOUT = 60
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


def _fill(text, root):
    return text.replace("{root}", str(root))


def _open_streams(mode, root):
    """Standard input and output on the case's files, as Case.streams_on says;
    the output's name."""
    f = str(root / "f")
    if mode in ("shared", "shared, duplicated"):
        both = os.open(f, os.O_RDWR)
        return both, both if mode == "shared" else os.dup(both), "f"
    stdin = os.open(f, os.O_RDWR if mode == "in place, both read and write" else os.O_RDONLY)
    if mode == "append":
        return stdin, os.open(f, os.O_WRONLY | os.O_APPEND), "f"
    if mode == "two files":
        return stdin, os.open(str(root / "g"), os.O_WRONLY | os.O_APPEND | os.O_CREAT), "g"
    stdout = os.open(f, os.O_RDWR)
    if mode == "ahead":
        os.lseek(stdout, 1, os.SEEK_SET)
    elif mode == "behind":
        os.lseek(stdin, 1, os.SEEK_SET)
    elif mode not in ("in place", "in place, both read and write"):
        raise ValueError(f"streams_on {mode!r}")
    return stdin, stdout, "f"


# A program that reads its own output would fill the disk: files it writes
# stop at this size (SIGXFSZ ends it there).
FILE_SIZE_LIMIT = 4 << 20


def _limit_file_size():
    # Below a builder's own hard limit, which cannot be raised.
    hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
    limit = FILE_SIZE_LIMIT if hard == resource.RLIM_INFINITY else min(FILE_SIZE_LIMIT, hard)
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


def _run_on_files(case, root, program, env, args):
    stdin, stdout, output = _open_streams(case.streams_on, root)
    try:
        proc = subprocess.run(args, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, env=env,
                              cwd=root, timeout=TIMEOUT, preexec_fn=_limit_file_size)
    finally:
        for fd in {stdin, stdout}:
            os.close(fd)
    return Result((root / output).read_bytes(), proc.stderr, proc.returncode)


def _run_one(case, root, program, emulator):
    case.lay_out(root)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    # A sanitizer build's settings reach the program; they change no output
    # unless a sanitizer reports.
    env.update({k: v for k, v in os.environ.items() if k in SANITIZER_OPTIONS})
    env.update({k: _fill(v, root) for k, v in case.env.items()})
    args = list(emulator) + [program] + [_fill(a, root) for a in case.args]
    if case.streams_on is not None:
        return _run_on_files(case, root, program, env, args)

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


def run_cases(cases, workdir: Path, program, emulator=()):
    results = []
    for i, case in enumerate(cases):
        root = workdir / f"c{i}"
        root.mkdir(parents=True)
        results.append(_run_one(case, root, program, emulator))
    return results
