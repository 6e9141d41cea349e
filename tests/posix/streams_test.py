#!/usr/bin/env python3
"""The real POSIX streams and catalog files under what a system does to them:
short and interrupted writes and reads, a pipeline stopped and continued, a
read error in a catalog, the end of input typed at a terminal, EIO on
standard input, /proc files (size 0), an endless input into a full device,
the copy against plain references on random bytes and pairs, and the size
of every read into a file, /dev/null and a large pipe (by strace).

    streams_test.py --program PATH --version VERSION [--shim PATH] [--preloadable PATH]
                    [--emulator COMMAND] [--only CHECK] [--seed N]

Each check prints PASS, FAIL (with what came and what was wanted) or SKIP
with its reason: the preloaded library (--shim, tests/posix/io_shim.cpp)
works only where the program loads it: not in a static program, so the
runs that preload it start --preloadable (the same program linked
dynamically) where the program is static; under
qemu-user it goes to the guest (qemu's -E), built for the target; g++'s
AddressSanitizer run-time, which must be the first library, is preloaded
before it. Each check that
uses the library first sees in its log that it acted. The status is 1 when a
check failed, 77 when every check run was skipped, else 0."""
import argparse
import array
import contextlib
import errno
import fcntl
import os
import pty
import random
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))  # tests/expected_texts.py
sys.path.insert(0, str(HERE.parent / "e2e"))  # tests/e2e/resource_room.py
from expected_texts import BUILT_IN, usage_screen  # noqa: E402
from resource_room import file_size_room  # noqa: E402

TIMEOUT = 60
SKIPPED = 77
MIB = 1 << 20
# The copy's blocks are 64 KiB (pipes, terminals) and 256 KiB (files): sizes
# on both sides of their multiples, and of a page.
BOUNDARIES = [0, 1, 4095, 4096, 4097, 65535, 65536, 65537, 2 * 65536 + 1, 262143, 262144,
              262145, 3 * 262144 + 65536 - 1, MIB + 1]


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def need_file_room(size):
    """Skips the check where the builder's file-size limit is below `size`."""
    no_room = file_size_room(size)
    if no_room is not None:
        raise Skip(no_room)


def show(data):
    return repr(data if len(data) <= 200 else data[:200] + b"...")


def expect(what, came, wanted):
    if came != wanted:
        where = next((i for i, (a, b) in enumerate(zip(came, wanted)) if a != b),
                     min(len(came), len(wanted)))
        raise Failure(f"{what}: {len(came)} bytes, wanted {len(wanted)}; first difference at "
                      f"byte {where}\n    came   {show(came[where:where + 60])}\n"
                      f"    wanted {show(wanted[where:where + 60])}")


def translated(data, match, replacement):
    return data.translate(bytes.maketrans(bytes([match]), bytes([replacement])))


def random_bytes(rng, size):
    return rng.getrandbits(8 * size).to_bytes(size, "little") if size else b""


class Program:
    def __init__(self, options, work):
        self.path = str(Path(options.program).resolve())
        self.preloadable = str(Path(options.preloadable or options.program).resolve())
        self.emulator = shlex.split(options.emulator)
        self.shim = str(Path(options.shim).resolve()) if options.shim else None
        self.work = work
        self.base_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        # A sanitizer build's settings reach the program.
        self.base_env.update({k: v for k, v in os.environ.items()
                              if k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")})
        self._shim_problem = None
        self._shim_checked = False

    def command(self, *args, preload=None, program=None):
        """The command line; a library to preload goes to qemu-user's guest
        (-E), never into qemu itself."""
        emulator = self.emulator
        if preload and emulator:
            emulator = emulator[:1] + ["-E", f"LD_PRELOAD={preload}"] + emulator[1:]
        return emulator + [program or self.path] + list(args)

    def env(self, **extra):
        return dict(self.base_env, **extra)

    def run(self, args, stdin=None, input=None, stdout=subprocess.PIPE, env=None, timeout=TIMEOUT):
        env = dict(env or self.env())
        program = self.preloadable if "LD_PRELOAD" in env else self.path
        preload = env.pop("LD_PRELOAD", None) if self.emulator else None
        return subprocess.run(self.command(*args, preload=preload, program=program), stdin=stdin,
                              input=input, stdout=stdout, stderr=subprocess.PIPE, env=env,
                              timeout=timeout)

    @contextlib.contextmanager
    def started(self, args, stdin):
        """The program started on `stdin`, its output and errors on pipes; killed
        on the way out if it still runs. It has a process group of its own,
        which its parent, this script, keeps from being orphaned: the kernel
        sends SIGHUP to a stopped process whose group becomes orphaned, as the
        group of a background job whose starter has gone can when one of its
        members exits (seen once: the check's program ended by SIGHUP)."""
        proc = subprocess.Popen(self.command(*args), stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.env(), process_group=0)
        try:
            yield proc
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()

    def shim_env(self, log, **variables):
        """The environment that preloads the library with `variables`; skips
        when the library cannot reach the program."""
        self.require_shim()
        return self.env(LD_PRELOAD=self.preload, IO_SHIM_LOG=str(log), **variables)

    def require_shim(self):
        if not self._shim_checked:
            self._shim_checked = True
            self._shim_problem = self._probe_shim()
        if self._shim_problem:
            raise Skip(self._shim_problem)

    def _probe_shim(self):
        if self.shim is None:
            return "no preloaded library was built (--shim)"
        if self.emulator and not Path(self.emulator[0]).name.startswith("qemu-"):
            return ("under an emulator other than qemu-user LD_PRELOAD would reach the "
                    "emulator, not the program it runs")
        self.preload = self.shim
        if not self._shim_reaches_program():
            # g++'s AddressSanitizer run-time is a shared library that must be
            # the first one loaded: it goes first then, the library after it.
            runtime = sanitizer_runtime(self.preloadable)
            if runtime is None:
                return ("the program's AddressSanitizer run-time must come first, and its "
                        "library was not found")
            self.preload = f"{runtime}:{self.shim}"
            self._shim_reaches_program()
        if self._refused:
            return ("the program's AddressSanitizer run-time refuses a preloaded library, even "
                    "after its own")
        if not self._loaded:
            return "the program does not load preloaded libraries (a static program?)"
        return None

    def _shim_reaches_program(self):
        log = self.work / "probe.log"
        log.unlink(missing_ok=True)
        proc = self.run(["a", "b"], input=b"abc",
                        env=self.env(LD_PRELOAD=self.preload, IO_SHIM_LOG=str(log),
                                     IO_SHIM_WRITE_CAPS="1"))
        self._refused = b"runtime does not come first" in proc.stderr
        self._loaded = log.exists()
        return not self._refused


def sanitizer_runtime(program):
    """The path of the AddressSanitizer library that `program` needs, if any."""
    try:
        listing = subprocess.run(["ldd", program], stdout=subprocess.PIPE, text=True,
                                 timeout=TIMEOUT).stdout
    except OSError:
        return None
    for line in listing.splitlines():
        parts = line.split()
        if parts and parts[0].startswith("libasan.so") and len(parts) >= 3:
            return parts[2]
    return None


def shim_log(log):
    return log.read_text().split("\n") if log.exists() else []


def require_logged(log, *lines):
    kept = shim_log(log)
    for line in lines:
        if line not in kept:
            raise Failure(f"the preloaded library never did its part ({line!r} not in its log "
                          f"{kept!r}): the check proves nothing")


# --- the checks -------------------------------------------------------------

def check_short_writes(program, work, rng):
    """Writes that the system takes in part, or interrupts, and short reads:
    the copy goes on from the first byte not yet written, into a pipe and into
    a file, from a pipe and from a file."""
    need_file_room(3 * MIB + 12345)
    data = random_bytes(rng, 3 * MIB + 12345)
    wanted = translated(data, 0x61, 0x5f)
    (work / "in").write_bytes(data)
    for variables in [{"IO_SHIM_WRITE_CAPS": "1000"},
                      {"IO_SHIM_WRITE_CAPS": "1,7,4095,65535,1000000"},
                      {"IO_SHIM_WRITE_CAPS": "EINTR,1000,EINTR,EINTR,3"},
                      {"IO_SHIM_READ_CAPS": "1,5000,EINTR,70000", "IO_SHIM_WRITE_CAPS": "999"}]:
        for from_file in (False, True):
            for to_file in (False, True):
                log = work / "short.log"
                log.unlink(missing_ok=True)
                env = program.shim_env(log, **variables)
                out_path = work / "out"
                with open(work / "in", "rb") as f, open(out_path, "wb") as o:
                    proc = program.run(["a", "_"], stdin=f if from_file else None,
                                       input=None if from_file else data,
                                       stdout=o if to_file else subprocess.PIPE, env=env)
                came = out_path.read_bytes() if to_file else proc.stdout
                what = (f"{variables}, {'a file' if from_file else 'a pipe'} into "
                        f"{'a file' if to_file else 'a pipe'}")
                if proc.returncode != 0 or proc.stderr:
                    raise Failure(f"{what}: status {proc.returncode}, stderr {show(proc.stderr)}")
                expect(what, came, wanted)
                logged = ["short write"]
                logged += ["EINTR"] if "EINTR" in str(variables) else []
                logged += ["short read"] if "IO_SHIM_READ_CAPS" in variables else []
                require_logged(log, *logged)


F_SETPIPE_SZ = 1031
F_GETPIPE_SZ = 1032


def pipe_full(fd):
    """Whether the pipe holds all it can: its writer then waits."""
    waiting = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, waiting)
    return waiting[0] >= fcntl.fcntl(fd, F_GETPIPE_SZ)


def check_stop_and_continue(program, work, rng):
    """A pipeline stopped (SIGSTOP, as a shell's Ctrl-Z) and continued while
    the program waits on a full pipe: its write comes back short, and the
    output must still be exact."""
    need_file_room(24 * MIB)
    data = random_bytes(rng, 24 * MIB)
    (work / "in").write_bytes(data)
    stops = stops_on_full_pipe = 0
    with open(work / "in", "rb") as f, program.started(["a", "_"], f) as proc:
        out = proc.stdout.fileno()
        came = bytearray()
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            time.sleep(0.01)  # the pipe fills; the program waits in its write
            stops_on_full_pipe += pipe_full(out)
            proc.send_signal(signal.SIGSTOP)
            stops += 1
            time.sleep(0.005)
            proc.send_signal(signal.SIGCONT)
            # Take a part of what waits, less than a block: the write goes on.
            if not select.select([out], [], [], 5)[0]:
                break
            chunk = os.read(out, 48 * 1024)
            if not chunk:
                break
            came += chunk
        else:
            raise Failure("timed out")
        came += proc.stdout.read()
        stderr = proc.stderr.read()
        status = proc.wait(timeout=TIMEOUT)
    if status != 0 or stderr:
        raise Failure(f"status {status}, stderr {show(stderr)}")
    expect(f"after {stops} stops ({stops_on_full_pipe} on a full pipe)", bytes(came),
           translated(data, 0x61, 0x5f))
    if stops_on_full_pipe < 20:
        raise Failure(f"only {stops_on_full_pipe} of {stops} stops on a full pipe: the check "
                      "proves little")
    return f"{stops_on_full_pipe} of {stops} stops on a full pipe"


def cut_catalog():
    """A catalog whose '1.0' line runs past byte 4096, where the read error
    falls: that line is lost, the line before it counts."""
    head = b"0.0:loaded\n"
    pad = b"#" + b"-" * (4000 - len(head) - 2) + b"\n"
    line = b"1.0:" + b"cut " * 60 + b"\n"
    catalog = head + pad + line + b"2.0:Datei\n"
    cut_at = 4096
    assert len(head + pad) < cut_at < len(head + pad + line) - 1
    return catalog, cut_at


def catalog_wanted():
    return (b"ZOLB: " + BUILT_IN["1.0"].encode() + b"\n"
            + usage_screen({"0.0": "loaded"}).encode())


def check_catalog_read_error(program, work, rng):
    """A read error in the middle of a catalog line (EIO from the real file):
    the cut line is no text; the lines before it count. By strace's fault
    injection where strace is installed, and by the preloaded library."""
    catalog, cut_at = cut_catalog()
    (work / "nls").mkdir(exist_ok=True)
    path = work / "nls" / "zolb.de"
    path.write_bytes(catalog)
    env = program.env(LANG="de", NLSPATH=str(work / "nls"))
    ran, failures = [], []
    strace = shutil.which("strace")
    if strace:
        # The catalog's reads alone (-P): the first gives 4096 bytes, the
        # second fails. LeakSanitizer cannot work under a tracer: it is off
        # there (a sanitizer build).
        traced_env = dict(env, ASAN_OPTIONS=":".join(
            filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"])))
        proc = subprocess.run([strace, "-f", "-qq", "-o", "/dev/null", "-P", str(path),
                               "-e", "trace=read", "-e", "inject=read:error=EIO:when=2"]
                              + program.command("x"), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=traced_env,
                              timeout=TIMEOUT)
        if b"ptrace" in proc.stderr and b"Operation not permitted" in proc.stderr:
            ran.append("strace: not allowed to trace here")
        else:
            ran.append("strace")
            try:
                expect("strace's EIO: status", bytes([proc.returncode]), bytes([1]))
                expect("strace's EIO: stderr", proc.stderr, catalog_wanted())
            except Failure as why:
                failures.append(str(why))
    try:
        log = work / "catalog.log"
        shim_env = program.shim_env(log, IO_SHIM_FAIL_FILE=str(path.resolve()),
                                    IO_SHIM_FAIL_AFTER=str(cut_at + 37))
        ran.append("preloaded")
        proc = program.run(["x"], stdin=subprocess.DEVNULL, env=dict(shim_env, LANG="de",
                                                                   NLSPATH=str(work / "nls")))
        try:
            expect("the preloaded EIO: status", bytes([proc.returncode]), bytes([1]))
            expect("the preloaded EIO: stderr", proc.stderr, catalog_wanted())
            require_logged(log, "read error")
        except Failure as why:
            failures.append(str(why))
    except Skip as why:
        if "strace" not in ran:
            raise Skip(f"no strace here, and {why}")
        ran.append(f"not preloaded: {why}")
    if failures:
        raise Failure("\n  ".join(failures))
    return ", ".join(ran)


def read_available(fd, want, timeout):
    got = b""
    deadline = time.monotonic() + timeout
    while len(got) < len(want):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 65536)
        if not chunk:
            break
        got += chunk
    return got


class Terminal:
    """The master side of a pseudo-terminal; hang_up closes it, once."""

    def __init__(self, master):
        self.master = master

    def hang_up(self):
        if self.master is not None:
            os.close(self.master)
            self.master = None


@contextlib.contextmanager
def on_terminal(program):
    """The program `a b` with standard input on a new pseudo-terminal's side
    (not its controlling terminal), and the terminal's master side; the
    terminal is hung up and the program killed on the way out."""
    master, slave = pty.openpty()
    terminal = Terminal(master)
    try:
        with program.started(["a", "b"], slave) as proc:
            os.close(slave)
            slave = None
            yield proc, terminal
    finally:
        if slave is not None:
            os.close(slave)
        terminal.hang_up()


def finish(proc):
    try:
        out, err = proc.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise Failure("still running 20 s after the input ended")
    return out, err, proc.returncode


def check_terminal_eof(program, work, rng):
    """A line typed at a terminal comes out at once; one ^D at the start of a
    line ends the input: status 0, nothing on standard error."""
    with on_terminal(program) as (proc, terminal):
        os.write(terminal.master, b"banana\n")
        first = read_available(proc.stdout.fileno(), b"bbnbnb\n", 20)
        expect("the line typed", first, b"bbnbnb\n")
        os.write(terminal.master, b"\x04")
        out, err, status = finish(proc)
    expect("after ^D: stdout", out, b"")
    expect("after ^D: stderr", err, b"")
    expect("after ^D: status", bytes([status & 0xff]), bytes([0]))


def wait_asleep(pid):
    """Waits until the process sleeps (in its read), seen twice in a row."""
    seen = 0
    deadline = time.monotonic() + 10
    while seen < 2 and time.monotonic() < deadline:
        time.sleep(0.05)
        try:
            state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            return
        seen = seen + 1 if state == "S" else 0


def check_stdin_eio(program, work, rng):
    """A read error on standard input (a terminal whose master side has gone:
    EIO on Linux) after a line: the line is out, then the error with the
    system's reason, status 1."""
    with on_terminal(program) as (proc, terminal):
        os.write(terminal.master, b"abc\n")
        first = read_available(proc.stdout.fileno(), b"bbc\n", 20)
        expect("the line before the error", first, b"bbc\n")
        # Only a read that waits when the master goes gets EIO; one begun
        # after the hang-up reads the end.
        wait_asleep(proc.pid)
        terminal.hang_up()
        out, err, status = finish(proc)
    expect("stdout after the error", out, b"")
    expect("stderr", err, b"ZOLB: " + BUILT_IN["1.2"].encode() + b": Input/output error\n")
    expect("status", bytes([status & 0xff]), bytes([1]))


def check_proc_input(program, work, rng):
    """Files of /proc say size 0 but hold text: all of it is copied, as
    python's read and tr's copy of the same file give it."""
    sleeper = subprocess.Popen(["sleep", "60"])
    try:
        time.sleep(0.2)
        paths = ["/proc/version", "/proc/filesystems", f"/proc/{sleeper.pid}/maps",
                 "/proc/kallsyms"]
        tr = shutil.which("tr")
        for path in paths:
            with open(path, "rb") as f:
                if os.fstat(f.fileno()).st_size != 0:
                    raise Skip(f"{path} says size {os.fstat(f.fileno()).st_size} here, not 0")
                data = f.read()
            if Path(path).read_bytes() != data:
                raise Skip(f"{path} changes between two reads here")
            if not data:
                raise Failure(f"{path} is empty: the check proves nothing")
            wanted = translated(data, 0x20, 0x5f)
            with open(path, "rb") as f:
                proc = program.run(["\\32", "_"], stdin=f)
            if proc.returncode != 0 or proc.stderr:
                raise Failure(f"{path}: status {proc.returncode}, stderr {show(proc.stderr)}")
            expect(path, proc.stdout, wanted)
            if tr:
                with open(path, "rb") as f:
                    by_tr = subprocess.run([tr, " ", "_"], stdin=f, stdout=subprocess.PIPE,
                                           env={"LC_ALL": "C"}, check=True).stdout
                expect(f"{path}, tr's copy", proc.stdout, by_tr)
    finally:
        sleeper.kill()
        sleeper.wait()


def check_endless_into_full(program, work, rng):
    """An endless input into a full device: the first write fails, and the
    program stops at once with the error, status 1."""
    if not Path("/dev/full").exists():
        raise Skip("no /dev/full")
    with open("/dev/zero", "rb") as zero, open("/dev/full", "wb") as full:
        start = time.monotonic()
        try:
            proc = program.run(["a", "b"], stdin=zero, stdout=full, timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("still running after 20 s")
    expect("stderr", proc.stderr,
           b"ZOLB: " + BUILT_IN["1.3"].encode() + b": No space left on device\n")
    expect("status", bytes([proc.returncode & 0xff]), bytes([1]))
    return f"{time.monotonic() - start:.2f} s"


def notation(rng, value):
    """A way to write byte `value` as an argument, picked at random."""
    forms = ["\\%d" % value]
    if 1 <= value <= 26:
        forms.append("^" + chr(value + 64))
        forms.append("^" + chr(value + 96))
    if 32 < value < 127 and chr(value) not in "\\^":
        forms.append(chr(value))
    if value >= 128:
        forms.append(os.fsdecode(bytes([value])))  # the lone byte on the command line
    return rng.choice(forms)


def check_differential(program, work, rng):
    """The copy against plain references (python's translate, and tr for the
    same pair) on random bytes and random pairs, at sizes on both sides of
    the blocks, from and into pipes and files."""
    tr = shutil.which("tr")
    need_file_room(2 * MIB)
    sizes = BOUNDARIES + [rng.randrange(1, 2 * MIB) for _ in range(10)]
    for number, size in enumerate(sizes):
        # Some inputs of few byte values, so that the match is frequent.
        alphabet = rng.choice([None, 2, 3, 17])
        if alphabet is None:
            data = random_bytes(rng, size)
        else:
            values = rng.sample(range(256), alphabet)
            data = bytes(rng.choice(values) for _ in range(size)) if size <= 65537 else \
                bytes(values[b % alphabet] for b in random_bytes(rng, size))
        match = rng.choice(data) if data and rng.random() < 0.8 else rng.randrange(256)
        replacement = rng.randrange(256)
        args = [notation(rng, match), notation(rng, replacement)]
        wanted = translated(data, match, replacement)
        from_file, to_file = number % 2 == 1, number % 4 >= 2
        (work / "in").write_bytes(data)
        with open(work / "in", "rb") as f, open(work / "out", "wb") as o:
            proc = program.run(args, stdin=f if from_file else None,
                               input=None if from_file else data,
                               stdout=o if to_file else subprocess.PIPE)
        came = (work / "out").read_bytes() if to_file else proc.stdout
        what = f"{size} bytes, {args!r} ({match} -> {replacement})"
        if proc.returncode != 0 or proc.stderr:
            raise Failure(f"{what}: status {proc.returncode}, stderr {show(proc.stderr)}")
        expect(what, came, wanted)
        if tr:
            by_tr = subprocess.run([tr, "\\%03o" % match, "\\%03o" % replacement],
                                   input=data, stdout=subprocess.PIPE, env={"LC_ALL": "C"},
                                   check=True).stdout
            expect(f"{what}, against tr", came, by_tr)
    # Every byte value as the match once, in a notation picked at random, on
    # every byte value at every position of a block of 4 KiB.
    data = bytes(range(256)) * 16 + b"tail"
    for match in range(256):
        replacement = rng.randrange(256)
        args = [notation(rng, match), notation(rng, replacement)]
        proc = program.run(args, input=data)
        what = f"every byte value, {args!r} ({match} -> {replacement})"
        if proc.returncode != 0 or proc.stderr:
            raise Failure(f"{what}: status {proc.returncode}, stderr {show(proc.stderr)}")
        expect(what, proc.stdout, translated(data, match, replacement))
    return f"{len(sizes)} inputs, and each of 256 matches" + ("" if tr else ", no tr here")


def drained_pipe(size):
    """A pipe of `size` bytes, its reading end drained by a thread into a
    list: (write end, thread, the list); None where the pipe cannot be made
    that large (pipe-max-size, or the user's pipe pages used up)."""
    read_end, write_end = os.pipe()
    try:
        fcntl.fcntl(write_end, F_SETPIPE_SZ, size)
    except OSError:
        os.close(read_end)
        os.close(write_end)
        return None
    if fcntl.fcntl(write_end, F_GETPIPE_SZ) != size:
        os.close(read_end)
        os.close(write_end)
        return None
    pieces = []

    def drain():
        with os.fdopen(read_end, "rb", buffering=0) as f:
            while chunk := f.read(MIB):
                pieces.append(chunk)

    thread = threading.Thread(target=drain, daemon=True)
    thread.start()
    return write_end, thread, pieces


def check_file_blocks(program, work, rng):
    """Into a regular file, into /dev/null and into a pipe of 256 KiB, from a
    file, every read asks for the large block (256 KiB) from the first to the
    last, past the amount after which the copy asks for larger pipes and
    chooses its block again: standard output's own kind and pipe size choose
    it, and it stays. Counted by strace on the program as it ships (a static
    program ignores LD_PRELOAD)."""
    strace = shutil.which("strace")
    if strace is None:
        raise Skip("no strace here")
    if program.emulator:
        raise Skip("strace would count the emulator's reads, not the program's")
    block = 256 * 1024
    size = 6 * MIB + 12345  # past the 4 MiB after which the block is chosen again
    need_file_room(2 * size)
    data = random_bytes(rng, size)
    (work / "in").write_bytes(data)
    wanted_output = translated(data, 0x61, 0x5f)
    env = program.env()
    # LeakSanitizer cannot work under a tracer (a sanitizer build).
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    # (output, its block): a pipe that may not grow (F_SETPIPE_SZ refused by
    # the preloaded library) keeps the small block of Linux's default pipe.
    outputs = [("a file", block), ("/dev/null", block), ("a pipe of 256 KiB", block),
               ("a pipe of 64 KiB, larger ones refused", 64 * 1024)]
    for output, output_block in outputs:
        # One read for each full block, one for the rest, one that finds the end.
        wanted = [output_block] * (size // output_block + 2)
        trace = work / "reads.trace"
        drained = None
        run_env, command = env, program.command("a", "_")
        if output.startswith("a pipe"):
            if "refused" in output:
                run_env = program.shim_env(work / "shim.log", IO_SHIM_REFUSE_PIPE_SIZE=str(errno.EPERM))
                run_env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"]
                command = program.command("a", "_", preload=run_env["LD_PRELOAD"] if program.emulator
                                          else None, program=program.preloadable)
            drained = drained_pipe(output_block)
            if drained is None:
                raise Skip(f"no pipe of {output_block} bytes here (pipe-max-size, or the user's "
                           f"pipe pages)")
            target = drained[0]
        else:
            target = os.open(work / "out" if output == "a file" else os.devnull,
                             os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
        try:
            with open(work / "in", "rb") as f:
                proc = subprocess.run([strace, "-qq", "-e", "trace=read,fcntl", "-s", "0", "-o",
                                       str(trace)] + command, stdin=f, stdout=target,
                                      stderr=subprocess.PIPE, env=run_env, timeout=TIMEOUT)
        finally:
            os.close(target)
        if drained:
            drained[1].join(TIMEOUT)
        if b"ptrace" in proc.stderr and b"Operation not permitted" in proc.stderr:
            raise Skip("strace: not allowed to trace here")
        if proc.returncode != 0 or proc.stderr:
            raise Failure(f"into {output}: status {proc.returncode}, stderr {show(proc.stderr)}")
        if "refused" in output:
            require_logged(work / "shim.log", "pipe size refused on fd 1")
        if output != "/dev/null":
            came = b"".join(drained[2]) if drained else (work / "out").read_bytes()
            expect(f"into {output}", came, wanted_output)
        traced = trace.read_text()
        asked = [int(m.group(1)) for m in re.finditer(r"^read\(0, .*, (\d+)\)\s+= -?\d+", traced, re.M)]
        if asked != wanted:
            sizes = {n: asked.count(n) for n in sorted(set(asked))}
            raise Failure(f"into {output}, {size} bytes from a file: {len(asked)} reads asking "
                          f"for {sizes} bytes, wanted {len(wanted)} of {output_block}")
        # The pipes' sizes are asked for once at the start and once when the
        # copy has moved enough, not again at every read.
        sized = len(re.findall(r"^fcntl\(\d+, F_[GS]ETPIPE_SZ", traced, re.M))
        if sized > 5:
            raise Failure(f"into {output}: {sized} calls that ask for or set a pipe's size, "
                          f"wanted at most 5")
    return f"{size} bytes in blocks of 256 and 64 KiB into {', '.join(o for o, _ in outputs)}"


CHECKS = {
    "short_writes": check_short_writes,
    "stop_and_continue": check_stop_and_continue,
    "catalog_read_error": check_catalog_read_error,
    "terminal_eof": check_terminal_eof,
    "stdin_eio": check_stdin_eio,
    "proc_input": check_proc_input,
    "endless_into_full": check_endless_into_full,
    "differential": check_differential,
    "file_blocks": check_file_blocks,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--shim", default="", help="the preloaded library (tests/posix/io_shim.cpp)")
    parser.add_argument("--preloadable", default="",
                        help="the program the library is preloaded into, where --program is static")
    parser.add_argument("--emulator", default="",
                        help="start the program through this command (a cross build's qemu-user)")
    parser.add_argument("--only", choices=sorted(CHECKS), action="append",
                        help="run this check (may be given again); all when not given")
    parser.add_argument("--seed", type=int, default=18, help="the random inputs' seed")
    options = parser.parse_args()
    os.environ["ZOLB_VERSION"] = options.version
    failed = skipped = passed = 0
    for name in options.only or CHECKS:
        with tempfile.TemporaryDirectory(prefix="zolb-posix-") as work:
            work = Path(work)
            program = Program(options, work)
            rng = random.Random(f"{options.seed}-{name}")
            try:
                note = CHECKS[name](program, work, rng)
            except Skip as why:
                skipped += 1
                print(f"SKIP {name}: {why}")
            except Failure as why:
                failed += 1
                print(f"FAIL {name} (seed {options.seed}): {why}")
            else:
                passed += 1
                print(f"PASS {name}" + (f" ({note})" if note else ""))
    print(f"posix streams: {passed} passed, {failed} failed, {skipped} skipped")
    if failed:
        return 1
    return SKIPPED if skipped and not passed else 0


if __name__ == "__main__":
    sys.exit(main())
