"""One black-box case of the end-to-end table."""
import os
from dataclasses import dataclass, field
from pathlib import Path
from typing import Dict, FrozenSet, List, Optional

ALL_SYSTEMS = frozenset({"posix", "dos", "win32"})
POSIX_ONLY = frozenset({"posix"})


@dataclass
class Case:
    name: str
    args: List[str]
    stdin: bytes = b""
    stdout: bytes = b""
    stderr: bytes = b""
    status: int = 0
    # Only these variables are set, besides PATH. "{root}" stands for the
    # case's directory as the system names it.
    env: Dict[str, str] = field(default_factory=dict)
    # Made in the case's directory before it runs, by relative paths with '/':
    # files (path -> bytes), directories, and (POSIX only) named pipes.
    files: Dict[str, bytes] = field(default_factory=dict)
    dirs: List[str] = field(default_factory=list)
    fifos: List[str] = field(default_factory=list)
    systems: FrozenSet[str] = ALL_SYSTEMS
    # What a DOS-family system writes, when not the above with LF as CR LF.
    text_stdout: Optional[bytes] = None
    text_stderr: Optional[bytes] = None
    # POSIX: "directory", "closed" or "file" (a regular file holding `stdin`)
    # standard input; "full", "closed" or "file" (a new regular file, read back
    # as the output) standard output. DOS: "closed" standard input; "full",
    # "closed" or "nul" standard output.
    stdin_from: Optional[str] = None
    stdout_to: Optional[str] = None
    # DOS family: the raw command tail after the program's name; `args` then
    # say what the start-up must make of it.
    command_line: Optional[str] = None
    # DOS family: run by the system's shell (COMMAND.COM, cmd.exe) from a
    # batch file with its own '<' and '>'; the status is its ERRORLEVEL.
    via_shell: bool = False
    # Windows: argument 0 as written at the start of the command line (else
    # the program's path in quotes).
    program_text: Optional[str] = None
    # Standard input and output on files of the case's directory, opened by the
    # backend in place of `stdin`; `stdout` is then what the output file holds
    # after the run. Standard input reads "f", and standard output is:
    #   "append"     "f", appending (< f >> f)
    #   "shared"     standard input's own open file: one position (<> f >&0)
    #   "shared, duplicated"   the same through a duplicate of the descriptor
    #                or handle (on POSIX as "shared")
    #   "ahead"      "f" opened for writing once more, one byte ahead
    #   "in place"   "f" opened for writing once more, at the start (< f 1<> f)
    #   "behind"     the same, standard input moved one byte into "f" (POSIX only)
    #   "in place, both read and write"   the same, standard input opened for
    #                writing too (POSIX only: 0<> f 1<> f)
    #   "two files"  "g", appending (< f >> g)
    streams_on: Optional[str] = None
    # Windows under Wine: the `streams_on` files as a Unix shell's redirections
    # hand them over, the program started by Wine itself (`wine zolb.exe a b
    # < f >> f`), not through CreateProcess by the raw runner.
    unix_shell: bool = False

    def expected_stdout(self, text_mode: bool) -> bytes:
        if not text_mode:
            return self.stdout
        return self.text_stdout if self.text_stdout is not None else self.stdout.replace(b"\n", b"\r\n")

    def expected_stderr(self, text_mode: bool) -> bytes:
        if not text_mode:
            return self.stderr
        return self.text_stderr if self.text_stderr is not None else self.stderr.replace(b"\n", b"\r\n")

    def lay_out(self, root: Path):
        """Makes the case's directories, named pipes and files under `root`."""
        for rel in self.dirs:
            (root / rel).mkdir(parents=True, exist_ok=True)
        for rel in self.fifos:
            (root / rel).parent.mkdir(parents=True, exist_ok=True)
            os.mkfifo(root / rel)
        for rel, data in self.files.items():
            path = root / rel
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)


@dataclass
class Result:
    stdout: bytes
    stderr: bytes
    status: int
