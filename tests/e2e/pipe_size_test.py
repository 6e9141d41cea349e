#!/usr/bin/env python3
"""The copy asks for larger pipes on Linux, and a refusal changes nothing.

    pipe_size_test.py --program PATH --enlarged [--emulator COMMAND]
    pipe_size_test.py --program PATH --refused SHIM.so [--emulator COMMAND]

--enlarged: with pipes on standard input and output, each is as large as the
program may ask for (1 MiB, or /proc/sys/fs/pipe-max-size when that is less),
read back with F_GETPIPE_SZ on the test's end of each pipe once output has
come; the output is the translation of the input, byte for byte; a pipe
already larger is not made smaller.

--refused: the program runs with SHIM.so (tests/posix/io_shim.cpp) in LD_PRELOAD, which refuses every
F_SETPIPE_SZ with EPERM, EBUSY or EINVAL and logs each request; the program
must have asked, and then copies as before: every piece of input comes out
translated before the next is written (streaming), the end of input ends it
with status 0, nothing on standard error, the pipes as they were.

Exits 77 (ctest: skipped), saying why, where the test cannot hold: under an
emulator (qemu-user stands between the program and the kernel's pipes and
loader), on a system without F_GETPIPE_SZ, where pipes cannot be made larger
than they are, and (--refused) for a static program, which LD_PRELOAD does
not reach."""
import argparse
import errno
import fcntl
import os
import struct
import subprocess
import sys
import tempfile
import time

from pipe_exchange import check_pieces, exchange

SKIPPED = 77
F_SETPIPE_SZ = 1031
F_GETPIPE_SZ = 1032
WANTED = 1 << 20  # what the program asks for, within pipe-max-size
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
    block shows."""
    return bytes((i * 7 + i // 4096) % 256 for i in range(size))


def enlarged_cases(command, wanted):
    """Each case: a problem or None."""
    problems = {}
    data = sample(3 * wanted + 12345)

    # Pipes on both sides: both enlarged.
    in_read, in_write = os.pipe()
    out_read, out_write = os.pipe()
    proc = start(command, in_read, out_write)
    os.close(in_read)
    os.close(out_write)
    deadline = time.monotonic() + TIMEOUT
    came, problem = exchange(in_write, out_read, b"a first piece\n", deadline)
    if problem is None:
        sizes = fcntl.fcntl(in_write, F_GETPIPE_SZ), fcntl.fcntl(out_read, F_GETPIPE_SZ)
        if sizes != (wanted, wanted):
            problem = f"pipe sizes (input, output) {sizes}, wanted {wanted} each"
    if problem is None:
        came, problem = exchange(in_write, out_read, data, deadline)
        if problem is None and came != translated(data):
            problem = "the output is not the translation of the input"
    os.close(in_write)
    problems["from a pipe into a pipe"] = problem or finish(proc, out_read, deadline)
    os.close(out_read)
    cleanup(proc)

    # A file on standard input, a pipe on standard output; then the same with
    # the output's pipe already larger than the program would ask for.
    with tempfile.TemporaryFile() as source:
        source.write(data)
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
            came, problem = exchange(None, out_read, data[:1], deadline)
            size = fcntl.fcntl(out_read, F_GETPIPE_SZ)
            if problem is None and size != (before or wanted):
                problem = f"the output's pipe holds {size} bytes, wanted {before or wanted}"
            if problem is None:
                rest, problem = exchange(None, out_read, data[len(came):], deadline)
                if problem is None and came + rest != translated(data):
                    problem = "the output is not the translation of the input"
            problems[case] = problem or finish(proc, out_read, deadline)
            os.close(out_read)
            cleanup(proc)
    return problems


# Pieces written one at a time, each awaited before the next: lines, a piece
# without a newline, and one larger than a pipe holds.
PIECES = [b"first line\n", b"banana", b" split over two writes\n", bytes(range(256)),
          b"abc" * 70000 + b"\n", b"last, and no newline"]


def refused_cases(command, shim):
    problems = {}
    default = default_pipe_size()
    for name in ("EPERM", "EBUSY", "EINVAL"):
        case = f"refused with {name}"
        with tempfile.NamedTemporaryFile() as log:
            env = dict(ENV, LD_PRELOAD=shim, IO_SHIM_REFUSE_PIPE_SIZE=str(getattr(errno, name)),
                       IO_SHIM_LOG=log.name, ASAN_OPTIONS="verify_asan_link_order=0")
            in_read, in_write = os.pipe()
            out_read, out_write = os.pipe()
            proc = start(command, in_read, out_write, env=env)
            os.close(in_read)
            os.close(out_write)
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
    if options.refused:
        if not has_interpreter(options.program):
            return skip("the program is static: LD_PRELOAD does not reach it")
        problems = refused_cases(command, options.refused)
    else:
        problems = enlarged_cases(command, wanted)
    for case, problem in problems.items():
        print(f"{'FAIL' if problem else 'ok'}   {case}{': ' + problem if problem else ''}")
    failed = sum(1 for problem in problems.values() if problem)
    print(f"pipe size: {len(problems) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
