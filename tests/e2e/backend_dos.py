"""Runs cases against ZOLB.COM inside DOSBox, all of them in one DOSBox start.

The work directory becomes drive C:. Case i runs in C:\\C<i>, which "{root}"
names; its control file, standard input, output, error and status live in
C:\\IO. RUNNER.COM (tests/dos, found beside ZOLB.COM or through
ZOLB_DOS_RUNNER) runs each case from one batch file: it puts handles 0, 1
and 2 on files, which COMMAND.COM cannot do for standard error, and passes
the command tail exactly as given. Output to a full disk goes to a drive of
its own (D:, E:, ...): a floppy image with one free cluster of 512 bytes, so
a case for it writes more than that. Output to "nul" goes to DOS's NUL
device.

A case's `command_line` is passed as the raw command tail; one `via_shell` is
run by COMMAND.COM from a batch file with '<' and '>' redirection, its status
being the ERRORLEVEL that COMMAND.COM sees (see cases_dos.py)."""
import os
import shutil
import subprocess
from pathlib import Path

import dos_family
from case import Result
from dos_family import Unrepresentable

DOSBOX_START_SECONDS = 60
SECONDS_PER_CASE = 2
TAIL_LIMIT = 126
# The highest ERRORLEVEL the batch tells apart; anything above reads as it.
ERRORLEVEL_CEILING = 3


def _dos_bytes(text):
    # "\udcXX" (surrogateescape) is the lone byte XX, as on the POSIX command line.
    return os.fsencode(text)


def _fill(text, root):
    return text.replace("{root}", root)


def command_tail(args):
    """The command tail that the start-up splits into `args`: a DOS command
    tail ends at its CR, and holds no NUL."""
    return dos_family.command_tail(args, forbidden=b"\r\0")


def full_floppy_image():
    """A 160 KiB FAT12 floppy with one free cluster (512 bytes), all others
    taken. (DOSBox mishandles a write to a disk with no free cluster at all:
    it reports every byte written.)"""
    sector = 512
    boot = bytearray(sector)
    boot[0:3] = b"\xeb\x3c\x90"
    boot[3:11] = b"ZOLBTEST"
    bpb = (sector.to_bytes(2, "little") + b"\x01" + (1).to_bytes(2, "little") + b"\x02"
           + (64).to_bytes(2, "little") + (320).to_bytes(2, "little") + b"\xfe"
           + (1).to_bytes(2, "little") + (8).to_bytes(2, "little") + (1).to_bytes(2, "little")
           + bytes(4))
    boot[11:11 + len(bpb)] = bpb
    boot[510:512] = b"\x55\xaa"
    # Entries 0 and 1 are reserved; entry 2 (packed into bytes 3 and 4) is free.
    fat = b"\xfe\xff\xff\x00\xf0" + b"\xff" * (sector - 5)
    root = bytes(4 * sector)
    data = bytes((320 - 1 - 2 - 4) * sector)
    return bytes(boot) + fat + fat + root + data


def _redirection_safe(tail):
    return not any(c in tail for c in b'<>|%"')


class _Plan:
    """What the batch does for one case, and where its results land."""

    def __init__(self, index, case, work, full_drive):
        self.index = index
        self.case = case
        self.root = f"C:\\C{index}"
        io = f"C:\\IO\\{index}"
        self.io = io
        self.host_io = work / "IO" / str(index)
        self.problem = None
        self.via_shell = case.via_shell
        self.full_drive = full_drive
        try:
            self._prepare(work)
        except Unrepresentable as e:
            self.problem = str(e)

    def _prepare(self, work):
        case = self.case
        if case.program_text is not None:
            raise Unrepresentable("argument 0 of its own (DOS passes only a command tail)")
        raw = case.command_line
        if raw is not None:
            tail = _dos_bytes(_fill(raw, self.root))
        else:
            tail = command_tail([_dos_bytes(_fill(a, self.root)) for a in case.args])
        if len(tail) > TAIL_LIMIT:
            raise Unrepresentable(f"a command tail of {len(tail)} bytes")

        host_root = work / f"C{self.index}"
        host_root.mkdir()
        case.lay_out(host_root)

        # The case's variables open the block, so that the first of them is
        # its first text (a lookup that skipped the block's first byte would
        # miss it); PATH follows unless the case sets it.
        env = {k: _fill(v, self.root) for k, v in case.env.items()}
        env.setdefault("PATH", "Z:\\")

        stdin = f"{self.io}.IN"
        if case.stdin_from == "closed":
            stdin = ""
        elif case.stdin_from is not None:
            raise Unrepresentable(f"standard input from {case.stdin_from!r}")
        Path(f"{self.host_io}.IN").write_bytes(case.stdin)

        self.stdout_host = Path(f"{self.host_io}.OUT")
        stdout = f"{self.io}.OUT"
        if case.stdout_to == "closed":
            stdout = ""
        elif case.stdout_to == "full":
            if self.full_drive is None:
                raise Unrepresentable("more cases for a full disk than drive letters")
            stdout = f"{self.full_drive}:\\OUT"
        elif case.stdout_to == "nul":
            stdout = "NUL"
        elif case.stdout_to is not None:
            raise Unrepresentable(f"standard output to {case.stdout_to!r}")
        if stdout != f"{self.io}.OUT":
            self.stdout_host = None

        program = b"C:\\ZOLB.COM"
        run_directory = self.root
        if self.via_shell:
            if not _redirection_safe(tail) or stdin == "" or stdout == "":
                raise Unrepresentable("a case for COMMAND.COM needs plain arguments and files")
            Path(f"{self.host_io}.BAT").write_bytes(self._shell_batch(tail, stdin, stdout))
            program = b"Z:\\COMMAND.COM"
            tail = f" /C {self.io}.BAT".encode()
            stdin, stdout = f"{self.io}.IN", f"{self.io}.SH"

        fields = [program, tail, run_directory.encode(), stdin.encode(), stdout.encode(),
                  f"{self.io}.ERR".encode(), f"{self.io}.ST".encode()]
        fields += [_dos_bytes(f"{k}={v}") for k, v in env.items()]
        fields.append(b"")
        Path(f"{self.host_io}.RUN").write_bytes(b"".join(f + b"\0" for f in fields))

    def _shell_batch(self, tail, stdin, stdout):
        """Runs ZOLB.COM as a user would, then writes the ERRORLEVEL it left."""
        lines = [b"@ECHO OFF", b"C:\\ZOLB.COM" + tail + f" <{stdin} >{stdout}".encode()]
        for level in range(ERRORLEVEL_CEILING, 0, -1):
            lines.append(f"IF ERRORLEVEL {level} GOTO L{level}".encode())
        lines += [f"ECHO 0 >{self.io}.EL".encode(), b"GOTO END"]
        for level in range(1, ERRORLEVEL_CEILING + 1):
            lines += [f":L{level}".encode(), f"ECHO {level} >{self.io}.EL".encode(), b"GOTO END"]
        lines.append(b":END")
        return b"\r\n".join(lines) + b"\r\n"

    def batch_line(self):
        return f"C:\\RUNNER.COM {self.io}.RUN".encode()

    def result(self):
        if self.problem:
            return Result(b"", f"backend: cannot run on DOS: {self.problem}".encode(), -1)
        status_file = Path(f"{self.host_io}.ST")
        if not status_file.exists():
            return Result(b"", b"backend: the case left no status (DOSBox ended early?)", -1)
        status_text = status_file.read_bytes().decode("latin-1").split()
        stderr = Path(f"{self.host_io}.ERR").read_bytes()
        stdout = self.stdout_host.read_bytes() if self.stdout_host else b""
        if status_text[0] == "runner:":
            return Result(stdout, " ".join(status_text).encode(), -1)
        code, kind = int(status_text[0]), int(status_text[1])
        status = code if kind == 0 else -1000 - kind
        if self.via_shell:
            level = Path(f"{self.host_io}.EL")
            status = int(level.read_text().split()[0]) if level.exists() else -1
        return Result(stdout, stderr, status)


def _dosbox_config(work, plans):
    mounts = [f"mount c {work}"]
    for p in plans:
        if p.full_drive and not p.problem:
            image = work / f"full-{p.full_drive}.img"
            image.write_bytes(full_floppy_image())
            mounts.append(f"imgmount {p.full_drive} {image} -t floppy")
    return "\n".join([
        "[sdl]", "output=surface", "usescancodes=false",
        "[dosbox]", "memsize=16",
        "[cpu]", "core=auto", "cycles=max",
        "[mixer]", "nosound=true",
        "[speaker]", "pcspeaker=false",
        "[sblaster]", "sbtype=none",
        "[gus]", "gus=false",
        "[midi]", "mpu401=none",
        "[dos]", "xms=false", "ems=false", "umb=false",
        "[autoexec]",
        *mounts,
        "c:",
        # Its [autoexec] holds only about 4 KB: the cases are a batch of their own.
        "CALL C:\\CASES.BAT",
        "exit",
    ]) + "\n"


def _dosbox():
    found = shutil.which("dosbox")
    if found is None:
        raise SystemExit("dosbox is not installed")
    return found


def run_cases(cases, workdir: Path, program):
    program = Path(program)
    runner = Path(os.environ.get("ZOLB_DOS_RUNNER", program.with_name("RUNNER.COM")))
    shutil.copyfile(program, workdir / "ZOLB.COM")
    shutil.copyfile(runner, workdir / "RUNNER.COM")
    (workdir / "IO").mkdir()
    drives = iter("DEFGHIJKLMNOPQRSTUVWXY")
    plans = [_Plan(i, case, workdir, next(drives, None) if case.stdout_to == "full" else None)
             for i, case in enumerate(cases)]
    batch = [b"@ECHO OFF"] + [p.batch_line() for p in plans if not p.problem]
    (workdir / "CASES.BAT").write_bytes(b"\r\n".join(batch) + b"\r\n")
    config = workdir / "dosbox.conf"
    config.write_text(_dosbox_config(workdir, plans))

    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               HOME=str(workdir))  # DOSBox writes its own settings under HOME
    timeout = DOSBOX_START_SECONDS + SECONDS_PER_CASE * len(plans)
    try:
        subprocess.run(["timeout", "-k", "5", str(timeout), _dosbox(), "-conf", str(config)],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, cwd=workdir, check=False,
                       timeout=timeout + 30)
    except subprocess.TimeoutExpired:
        pass
    return [p.result() for p in plans]
