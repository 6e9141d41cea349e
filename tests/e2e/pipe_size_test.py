#!/usr/bin/env python3
"""The copy asks for larger pipes on Linux once it has moved enough, a refusal
changes nothing, and runs that move little take none of the user's pipe pages.

    pipe_size_test.py --program PATH --enlarged [--emulator COMMAND]
    pipe_size_test.py --program PATH --refused SHIM.so [--emulator COMMAND]
    pipe_size_test.py --program PATH --user-pages [--emulator COMMAND]

--enlarged: with pipes on standard input and output, neither is enlarged
while the copy has moved a block of `parallel --pipe` (1 MiB and a line);
once it has moved more than MOVED_BEFORE_ENLARGING, each is as large as the
program may ask for (256 KiB, or /proc/sys/fs/pipe-max-size when that is
less), read back with F_GETPIPE_SZ on the test's end of each pipe; the output
is the translation of the input, byte for byte; a pipe already larger is not
made smaller.

--refused: the program runs with SHIM.so (tests/posix/io_shim.cpp) in
LD_PRELOAD, which refuses every F_SETPIPE_SZ with EPERM, EBUSY or EINVAL and
logs each request; the program must have asked, and then copies as before:
every piece of input comes out translated before the next is written
(streaming), the end of input ends it with status 0, nothing on standard
error, the pipes as they were.

--user-pages: as a user without privileges (root runs it through setpriv as
a user id of its own), as many runs as would pass the user's soft limit of
pipe pages (/proc/sys/fs/pipe-user-pages-soft) if each took 2 MiB, each
moving a little and then idle: the user's new pipes still hold what they held
before, and so do the runs' own.

Exits 77 (ctest: skipped), saying why, where the test cannot hold: under an
emulator (qemu-user stands between the program and the kernel's pipes and
loader), on a system without F_GETPIPE_SZ, where pipes cannot be made larger
than they are, (--refused) for a static program, which LD_PRELOAD does not
reach, and (--user-pages) where no such user can be had or there is no soft
limit."""
import argparse
import errno
import fcntl
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from pipe_exchange import check_pieces, exchange

SKIPPED = 77
F_SETPIPE_SZ = 1031
F_GETPIPE_SZ = 1032
MIB = 1 << 20
WANTED = 256 << 10  # what the program asks for, within pipe-max-size
MOVED_BEFORE_ENLARGING = 4 * MIB  # what the copy reads before it asks
PARALLEL_BLOCK = MIB + 77  # a job of `parallel --pipe`: 1 MiB, to the end of a line
TIMEOUT = 20.0
ENV = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}


def translated(data):
    return data.replace(b"a", b"_")


def pipe_max_size():
    try:
        with open("/proc/sys/fs/pipe-max-size") as limit:
            return int(limit.read())
    except (OSError, ValueError):
        return None


def has_interpreter(path):
    """Whether the ELF program at `path` names a dynamic loader (PT_INTERP):
    one that does not is static, and LD_PRELOAD does not reach it."""
    with open(path, "rb") as program:
        header = program.read(64)
        if header[:4] != b"\x7fELF":
            return True
        wide, order = header[4] == 2, "<" if header[5] == 1 else ">"
        if wide:
            phoff, = struct.unpack_from(order + "Q", header, 32)
            phentsize, phnum = struct.unpack_from(order + "HH", header, 54)
        else:
            phoff, = struct.unpack_from(order + "I", header, 28)
            phentsize, phnum = struct.unpack_from(order + "HH", header, 42)
        program.seek(phoff)
        table = program.read(phentsize * phnum)
    return any(struct.unpack_from(order + "I", table, i * phentsize)[0] == 3 for i in range(phnum))


def start(command, stdin, stdout, env=ENV, pass_fds=()):
    return subprocess.Popen(command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                            env=env, pass_fds=pass_fds)


def start_between_pipes(command, env=ENV):
    """The program between two new pipes: the process, the write end of its
    input and the read end of its output."""
    in_read, in_write = os.pipe()
    out_read, out_write = os.pipe()
    proc = start(command, in_read, out_write, env=env)
    os.close(in_read)
    os.close(out_write)
    return proc, in_write, out_read


def passed_through(in_write, out_read, piece, deadline):
    """The problem, or None when `piece` came out translated."""
    came, problem = exchange(in_write, out_read, piece, deadline)
    if problem is None and came != translated(piece):
        problem = f"wrong bytes {came[:40]!r}..."
    return problem


def finish(proc, out_fd, deadline):
    """After the end of input: the output ends, status 0, standard error empty."""
    rest, problem = exchange(None, out_fd, b"\0", deadline)
    if problem != "output ended" or rest:
        return f"after the end of input: {problem or 'more output'} {rest[:40]!r}"
    try:
        status = proc.wait(timeout=max(0.1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        return "still running after the end of input"
    errors = proc.stderr.read()
    if status != 0 or errors:
        return f"status {status}, standard error {errors[:200]!r}"
    return None


def sample(size):
    """Every byte value, 'a' among them, in a pattern that a lost or doubled
    block shows: byte i is (i * 7 + i // 4096) % 256, which repeats every MiB."""
    page = bytes(i * 7 % 256 for i in range(4096))
    period = b"".join(page.translate(bytes((v + k) % 256 for v in range(256))) for k in range(256))
    return (period * (size // len(period) + 1))[:size]


def enlarged_cases(command, wanted, default):
    """Each case: a problem or None."""
    problems = {}
    first = sample(PARALLEL_BLOCK)
    data = sample(MOVED_BEFORE_ENLARGING + 3 * wanted + 12345)

    # Pipes on both sides: both enlarged, once the copy has moved enough.
    proc, in_write, out_read = start_between_pipes(command)
    deadline = time.monotonic() + TIMEOUT
    problem = passed_through(in_write, out_read, first, deadline)
    if problem is None:
        sizes = fcntl.fcntl(in_write, F_GETPIPE_SZ), fcntl.fcntl(out_read, F_GETPIPE_SZ)
        if sizes != (default, default):
            problem = (f"pipe sizes (input, output) {sizes} after {len(first)} bytes, wanted "
                       f"{default} each: enlarged before the copy has moved enough")
    problem = problem or passed_through(in_write, out_read, data, deadline)
    if problem is None:
        sizes = fcntl.fcntl(in_write, F_GETPIPE_SZ), fcntl.fcntl(out_read, F_GETPIPE_SZ)
        if sizes != (wanted, wanted):
            problem = (f"pipe sizes (input, output) {sizes} after {len(first) + len(data)} bytes, "
                       f"wanted {wanted} each")
    os.close(in_write)
    problems["from a pipe into a pipe"] = problem or finish(proc, out_read, deadline)
    os.close(out_read)
    cleanup(proc)

    # A file on standard input, a pipe on standard output; then the same with
    # the output's pipe already larger than the program would ask for.
    whole = first + data
    with tempfile.TemporaryFile() as source:
        source.write(whole)
        for case, before in (("from a file into a pipe", None),
                             ("into a pipe already larger", 2 * wanted)):
            source.seek(0)
            out_read, out_write = os.pipe()
            if before is not None:
                try:
                    fcntl.fcntl(out_write, F_SETPIPE_SZ, before)
                except OSError as error:
                    print(f"note: {case} not run: this test may not make a pipe of "
                          f"{before} bytes ({error.strerror})")
                    os.close(out_read)
                    os.close(out_write)
                    continue
            proc = start(command, source, out_write)
            os.close(out_write)
            deadline = time.monotonic() + TIMEOUT
            came, problem = exchange(None, out_read, whole[:len(first)], deadline)
            size = fcntl.fcntl(out_read, F_GETPIPE_SZ)
            if problem is None and size != (before or default):
                problem = (f"the output's pipe holds {size} bytes after {len(came)} bytes, "
                           f"wanted {before or default}")
            if problem is None:
                rest, problem = exchange(None, out_read, whole[len(came):], deadline)
                if problem is None and came + rest != translated(whole):
                    problem = "the output is not the translation of the input"
            size = fcntl.fcntl(out_read, F_GETPIPE_SZ)
            if problem is None and size != (before or wanted):
                problem = f"the output's pipe holds {size} bytes at the end, wanted {before or wanted}"
            problems[case] = problem or finish(proc, out_read, deadline)
            os.close(out_read)
            cleanup(proc)
    return problems


# Pieces written one at a time, each awaited before the next: lines, a piece
# without a newline, one larger than a pipe holds, then enough for the
# program to ask for larger pipes, and what comes after the refusal.
PIECES = [b"first line\n", b"banana", b" split over two writes\n", bytes(range(256)),
          b"abc" * 70000 + b"\n", b"ab\n" * (MOVED_BEFORE_ENLARGING // 3 + 1000),
          b"after the refusal\n", b"last, and no newline"]


def refused_cases(command, shim):
    problems = {}
    default = default_pipe_size()
    for name in ("EPERM", "EBUSY", "EINVAL"):
        case = f"refused with {name}"
        with tempfile.NamedTemporaryFile() as log:
            env = dict(ENV, LD_PRELOAD=shim, IO_SHIM_REFUSE_PIPE_SIZE=str(getattr(errno, name)),
                       IO_SHIM_LOG=log.name, ASAN_OPTIONS="verify_asan_link_order=0")
            proc, in_write, out_read = start_between_pipes(command, env)
            _, problem = check_pieces(in_write, out_read, PIECES, translated, TIMEOUT)
            sizes = fcntl.fcntl(in_write, F_GETPIPE_SZ), fcntl.fcntl(out_read, F_GETPIPE_SZ)
            os.close(in_write)
            problem = problem or finish(proc, out_read, time.monotonic() + TIMEOUT)
            os.close(out_read)
            cleanup(proc)
            log.seek(0)
            asked = sorted({line.split()[-1] for line in log.read().splitlines()
                            if line.startswith(b"pipe size refused on fd ")})
            if problem is None and asked != [b"0", b"1"]:
                problem = (f"asked to enlarge the pipes on file descriptors {asked}, wanted 0 "
                           "and 1 (the shim not loaded, or the program not asking)")
            if problem is None and sizes != (default, default):
                problem = f"pipe sizes {sizes} after a refusal, wanted {default}"
            problems[case] = problem
    return problems


PIPE_PAGES_SOFT = "/proc/sys/fs/pipe-user-pages-soft"
IDLE_RUN_PAGES = 2 * MIB  # what each run took when the copy enlarged at once
FRESH_UID = 0x7E000000 + os.getpid() % 0x10000  # a user of the test's own, nobody else's
UNPRIVILEGED = (21, 24)  # CAP_SYS_ADMIN, CAP_SYS_RESOURCE: the kernel does not limit these


def idle_runs(command, runs):
    """Run as the user whose pipe pages count: `runs` programs at once, each
    between two new pipes, each sent a little and left waiting. The problem or
    None."""
    before = default_pipe_size()
    want_fds = 4 * runs + 64
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != resource.RLIM_INFINITY and soft < want_fds:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(want_fds, hard), hard))
    running, problem = [], None
    deadline = time.monotonic() + 3 * TIMEOUT
    try:
        for number in range(1, runs + 1):
            proc, in_write, out_read = start_between_pipes(command)
            running.append((proc, in_write, out_read))
            problem = passed_through(in_write, out_read, b"a little, as an idle or short run moves\n",
                                     deadline)
            if problem:
                problem = f"run {number}: {problem}"
                break
        if problem is None:
            after = default_pipe_size()
            theirs = {size for _, in_write, out_read in running
                      for size in (fcntl.fcntl(in_write, F_GETPIPE_SZ), fcntl.fcntl(out_read, F_GETPIPE_SZ))}
            if after != before:
                problem = (f"with {runs} runs waiting, this user's new pipes hold {after} bytes, "
                           f"{before} before: the runs took the user's pipe pages")
            elif theirs != {before}:
                problem = f"the waiting runs' pipes hold {sorted(theirs)} bytes, wanted {before}"
    finally:
        for _, in_write, _ in running:
            os.close(in_write)
        for proc, _, out_read in running:
            ended = finish(proc, out_read, time.monotonic() + TIMEOUT)
            problem = problem or ended
            os.close(out_read)
            cleanup(proc)
    return problem


def user_pages_case(program, script_dir):
    """Runs idle_runs as a user without privileges: this user, or one of the
    test's own through setpriv when the test runs as root. The problem, or a
    reason to skip (prefixed "skip: ")."""
    try:
        with open(PIPE_PAGES_SOFT) as limit:
            soft_pages = int(limit.read())
    except (OSError, ValueError):
        return f"skip: {PIPE_PAGES_SOFT} cannot be read"
    if soft_pages <= 0:
        return "skip: no soft limit of pipe pages"
    runs = soft_pages * os.sysconf("SC_PAGE_SIZE") // IDLE_RUN_PAGES + 4
    if runs > 2000:
        return f"skip: the soft limit, {soft_pages} pages, would take {runs} runs"
    if os.geteuid() == 0:
        if shutil.which("setpriv") is None:
            return "skip: no setpriv to leave root with"
        prefix = ["setpriv", f"--reuid={FRESH_UID}", f"--regid={FRESH_UID}", "--clear-groups"]
    else:
        with open("/proc/self/status") as status:
            caps = int(next(line for line in status if line.startswith("CapEff:")).split()[1], 16)
        if any(caps >> cap & 1 for cap in UNPRIVILEGED):
            return "skip: this user has privileges that the kernel's pipe limits do not bind"
        prefix = []
    with tempfile.TemporaryDirectory() as place:
        # The user may not reach the build or the checkout (a mode-0700 folder).
        os.chmod(place, 0o755)
        for name in ("pipe_size_test.py", "pipe_exchange.py"):
            shutil.copy(os.path.join(script_dir, name), place)
        copy = shutil.copy2(program, os.path.join(place, "zolb"))
        python = next((candidate for candidate in (sys.executable, "/usr/bin/python3")
                       if subprocess.run(prefix + [candidate, "-c", ""], cwd=place, env=ENV,
                                         capture_output=True).returncode == 0), None)
        if python is None:
            return "skip: no Python that the unprivileged user may run"
        proc = subprocess.run(prefix + [python, os.path.join(place, "pipe_size_test.py"), "--program",
                                        copy, "--idle-runs", str(runs)],
                              cwd=place, env=ENV, capture_output=True, text=True,
                              timeout=10 * TIMEOUT)
    sys.stdout.write(proc.stdout)
    if proc.returncode != 0:
        return (f"as user {FRESH_UID if prefix else os.getuid()}, status {proc.returncode}"
                f"{': ' + proc.stderr.strip() if proc.stderr.strip() else ' (above)'}")
    return None


def cleanup(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()
    proc.stderr.close()


def default_pipe_size():
    read_end, write_end = os.pipe()
    size = fcntl.fcntl(read_end, F_GETPIPE_SZ)
    os.close(read_end)
    os.close(write_end)
    return size


def skip(reason):
    print(f"skipped: {reason}")
    return SKIPPED


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--enlarged", action="store_true")
    mode.add_argument("--refused", metavar="SHIM")
    mode.add_argument("--user-pages", action="store_true")
    mode.add_argument("--idle-runs", type=int, help=argparse.SUPPRESS)  # --user-pages, as the user
    parser.add_argument("--emulator", default="")
    options = parser.parse_args()

    if options.emulator:
        return skip(f"the program runs under an emulator ({options.emulator.split()[0]}), "
                    "which stands between it and the kernel's pipes and the loader")
    if not sys.platform.startswith("linux"):
        return skip("pipes have a size to set only on Linux")
    limit, default = pipe_max_size(), default_pipe_size()
    if limit is None:
        return skip("/proc/sys/fs/pipe-max-size cannot be read")
    wanted = min(WANTED, limit)
    if wanted <= default:
        return skip(f"a pipe holds {default} bytes already, and the program may ask for {wanted}")
    command = [options.program, "a", "_"]
    if options.idle_runs:
        problem = idle_runs(command, options.idle_runs)
        print(f"{options.idle_runs} runs waiting as user {os.getuid()}: {problem or 'ok'}")
        return 1 if problem else 0
    if options.user_pages:
        problem = user_pages_case(options.program, os.path.dirname(os.path.abspath(__file__)))
        if problem and problem.startswith("skip: "):
            return skip(problem[len("skip: "):])
        problems = {"runs that move little, as a user without privileges": problem}
    elif options.refused:
        if not has_interpreter(options.program):
            return skip("the program is static: LD_PRELOAD does not reach it")
        problems = refused_cases(command, options.refused)
    else:
        problems = enlarged_cases(command, wanted, default)
    for case, problem in problems.items():
        print(f"{'FAIL' if problem else 'ok'}   {case}{': ' + problem if problem else ''}")
    failed = sum(1 for problem in problems.values() if problem)
    print(f"pipe size: {len(problems) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
