#!/usr/bin/env python3
"""Processes that share one open file of standard input and output refuse it,
however many start at once, and leave the file as it was.

    shared_description_test.py --program PATH [--rounds N] [--processes N]
                               [--seccomp-runner PATH]

Each round opens a file of 1 MiB once for reading and writing and starts
several programs at the same moment, each with that one open file (one
position) as both standard input and standard output (`<> f >&0`). Every one
must refuse (status 1, the "input is output" error) and the file and its
position must stay as they were: the check that tells one open file from two
may not move anything the others can see.

The program tells them apart with kcmp(2). Where this process cannot use kcmp
(a seccomp filter, a kernel without it, a container that refuses it) the
program falls back to a check the others can see, so the test skips (status
77) and says why.

With --seccomp-runner (tests/e2e/seccomp_runner.cpp: a filter that kills on
kcmp, as a service's narrow system-call filter does) the program must not call
kcmp at all: it still refuses one shared open file and translates in place
through two."""
import argparse
import ctypes
import errno
import os
import platform
import signal
import subprocess
import sys

from resource_room import process_limit_text

SKIPPED = 77
MIB = 1024 * 1024
CONTENT = b"abcdefgh" * (MIB // 8)
INPUT_IS_OUTPUT = b"ZOLB: Input file is output file\n"

# kcmp's number per machine (asm/unistd.h); KCMP_FILE is 0 everywhere.
KCMP = {"x86_64": 312, "i386": 349, "i686": 349, "aarch64": 272, "armv7l": 378,
        "ppc64le": 354, "s390x": 343, "riscv64": 272}
KCMP_FILE = 0


def seccomp_mode():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("Seccomp:"):
                return int(line.split()[1])
    return None


def why_kcmp_cannot_be_used(fd):
    """None when kcmp answers here for a descriptor and its duplicate, else
    the reason; the program runs in this process's seccomp state."""
    if not sys.platform.startswith("linux"):
        return "kcmp is Linux's"
    number = KCMP.get(platform.machine())
    if number is None:
        return f"kcmp's number on {platform.machine()} is not known to the test"
    mode = seccomp_mode()
    if mode != 0:
        return f"the process runs under seccomp (mode {mode}), where the program does not call kcmp"
    libc = ctypes.CDLL(None, use_errno=True)
    duplicate = os.dup(fd)
    try:
        pid = os.getpid()
        answer = libc.syscall(number, pid, pid, KCMP_FILE, fd, duplicate)
        if answer != 0:
            code = ctypes.get_errno()
            return f"kcmp answers {answer} ({errno.errorcode.get(code, code)})"
    finally:
        os.close(duplicate)
    return None


class NoRoom(Exception):
    """The builder's limits leave no room for the processes the test starts."""


def run_together(program, count, fd, env):
    """Starts `count` programs with `fd` as standard input and output, all
    held at a gate until the last is forked, so that they run at once.
    Returns each one's exit status and standard error."""
    gate_read, gate_write = os.pipe()
    children = []
    for _ in range(count):
        err_read, err_write = os.pipe()
        try:
            pid = os.fork()
        except BlockingIOError as error:  # EAGAIN: a limit on processes
            for fd in (err_read, err_write, gate_read, gate_write):
                os.close(fd)
            for pid, err in children:  # let go at the gate, they refuse and end
                os.close(err)
                os.waitpid(pid, 0)
            raise NoRoom(f"{count} programs at once could not be started ({error.strerror}; "
                         f"ulimit -u is {process_limit_text()})") from error
        if pid == 0:
            try:
                os.close(gate_write)
                os.close(err_read)
                os.dup2(fd, 0)
                os.dup2(fd, 1)
                os.dup2(err_write, 2)
                os.read(gate_read, 1)
                os.execve(program, [program, "a", "b"], env)
            finally:
                os._exit(127)
        os.close(err_write)
        children.append((pid, err_read))
    os.close(gate_read)
    os.close(gate_write)
    results = []
    for pid, err_read in children:
        stderr = b""
        while chunk := os.read(err_read, 4096):
            stderr += chunk
        os.close(err_read)
        results.append((os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]), stderr))
    return results


def under_seccomp(runner, program, path, env):
    """Problems of the program under a filter that kills on kcmp; none when
    there are none, or a reason to skip as the only item's text."""
    if platform.machine() in KCMP:
        control = subprocess.run(
            [runner, sys.executable, "-c",
             f"import ctypes, os; ctypes.CDLL(None).syscall({KCMP[platform.machine()]}, "
             "os.getpid(), os.getpid(), 0, 0, 1)"], stderr=subprocess.PIPE)
        if control.returncode == 126:
            return [f"skip: no seccomp filter here: {control.stderr.decode(errors='replace').strip()}"]
        if control.returncode != -signal.SIGSYS:
            return [f"the filter did not kill a call of kcmp (status {control.returncode})"]
    problems = []
    for name, mode, status, stderr, content in [
            ("one shared open file", "shared", 1, INPUT_IS_OUTPUT, CONTENT),
            ("in place through two", "in place", 0, b"", CONTENT.replace(b"a", b"b"))]:
        with open(path, "wb") as f:
            f.write(CONTENT)
        stdin = os.open(path, os.O_RDWR)
        stdout = stdin if mode == "shared" else os.open(path, os.O_RDWR)
        run = subprocess.run([runner, program, "a", "b"], stdin=stdin, stdout=stdout,
                             stderr=subprocess.PIPE, env=env)
        os.close(stdin)
        if stdout != stdin:
            os.close(stdout)
        with open(path, "rb") as f:
            now = f.read()
        if run.returncode != status or run.stderr != stderr or now != content:
            problems.append(f"{name} under seccomp: status {run.returncode}, "
                            f"standard error {run.stderr[:100]!r}, file "
                            f"{'as wanted' if now == content else 'not as wanted'}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--rounds", type=int, default=400)
    parser.add_argument("--processes", type=int, default=6)
    parser.add_argument("--directory", default=None, help="where the file is made (default: cwd)")
    parser.add_argument("--seccomp-runner", default=None,
                        help="a command that runs another under a filter that kills on kcmp")
    options = parser.parse_args()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}

    path = os.path.join(options.directory or os.getcwd(), "shared-description.data")
    with open(path, "wb") as f:
        f.write(CONTENT)
    if options.seccomp_runner:
        problems = under_seccomp(options.seccomp_runner, options.program, path, env)
        if problems and problems[0].startswith("skip: "):
            print(f"shared description: under seccomp {problems[0]}")
        elif problems:
            for problem in problems:
                print(f"FAIL {problem}")
            os.unlink(path)
            return 1
        else:
            print("shared description: under a filter that kills on kcmp: refused and in place, as wanted")
        with open(path, "wb") as f:
            f.write(CONTENT)
    fd = os.open(path, os.O_RDWR)
    try:
        reason = why_kcmp_cannot_be_used(fd)
        if reason is not None:
            print(f"shared description: skipped: {reason}")
            return SKIPPED

        accepted = wrong = changed_rounds = moved_rounds = 0
        for _ in range(options.rounds):
            try:
                results = run_together(options.program, options.processes, fd, env)
            except NoRoom as no_room:
                print(f"shared description: skipped: {no_room}")
                return SKIPPED
            for status, stderr in results:
                if status == 0:
                    accepted += 1
                elif status != 1 or stderr != INPUT_IS_OUTPUT:
                    wrong += 1
                    print(f"status {status}, standard error {stderr[:200]!r}")
            if os.lseek(fd, 0, os.SEEK_CUR) != 0:
                moved_rounds += 1
            with open(path, "rb") as f:
                now = f.read()
            if now != CONTENT:
                changed_rounds += 1
                if changed_rounds <= 3:
                    print(f"the file changed: {len(now)} bytes, "
                          f"{sum(1 for a, b in zip(now, CONTENT) if a != b)} of them differ")
                os.ftruncate(fd, 0)
                os.pwrite(fd, CONTENT, 0)
            os.lseek(fd, 0, os.SEEK_SET)
    finally:
        os.close(fd)
        os.unlink(path)

    runs = options.rounds * options.processes
    print(f"shared description: {runs} runs in {options.rounds} rounds of {options.processes}: "
          f"{accepted} not refused, {wrong} ended otherwise, "
          f"{changed_rounds} rounds changed the file, {moved_rounds} moved its position")
    return 1 if accepted or wrong or changed_rounds or moved_rounds else 0


if __name__ == "__main__":
    sys.exit(main())
