"""Runs cases against zolb.exe under Wine, all in one Wine start.

Each case is started by the raw command-line runner (zolb_run_raw.exe, built
beside zolb.exe, or ZOLB_WIN32_RUNNER) through CreateProcess with a command
line made here: Wine would quote the arguments by its own rules, and zolb.exe
splits its command line itself. The line is argument 0 (the program's path in
quotes, or the case's `program_text`), then the command tail: the case's
`command_line` as written when it has one, after a blank (its `args` then say
what the start-up must make of it), else the arguments quoted so that the
start-up splits them back. Standard input, output and error are files; the environment
holds PATH and the case's variables only. A case with `via_shell` is run by
cmd.exe from a batch file, with cmd.exe's own '<' and '>'.

A case with `unix_shell` is started by Wine itself, as from a Unix shell,
with its standard input and output the `streams_on` files opened here as the
shell would open them (Wine makes handles of its own from those descriptors),
and its arguments as Wine quotes them; each such case is a Wine start of its
own.

Wine's drive Z: is the Unix root, so the case directory /tmp/.../c3 is
Z:\\tmp\\...\\c3 to the program. The prefix is $WINEPREFIX when set (the CI
stage makes a temporary one); otherwise a temporary prefix is made in the
work directory and its wineserver stopped at the end.
"""
import os
import subprocess
import sys
from pathlib import Path

import dos_family
from backend_posix import _limit_file_size, _open_streams
from case import Result
from dos_family import Unrepresentable

WINE = os.environ.get("ZOLB_WINE", "/usr/lib/wine/wine64")
TIMEOUT = 600
UNIX_START_TIMEOUT = 60
WINDOWS_PATH = "C:\\windows\\system32;C:\\windows"
CMD = "C:\\windows\\system32\\cmd.exe"


def windows_path(path) -> str:
    """The name Wine's drive Z: gives a Unix path."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def command_tail(args) -> str:
    """The command tail that the start-up splits into `args`."""
    return os.fsdecode(dos_family.command_tail([os.fsencode(a) for a in args]))


def command_line(case, program_win, fill) -> str:
    """Argument 0, then the tail, with "{root}" filled in by `fill`. A case's
    own argument 0 (`program_text`) is followed by its `command_line` as it
    stands; the program's path, quoted, by a blank and the `command_line`, as
    DOS puts a command tail after the program's name."""
    program_text = case.program_text
    raw_tail = case.command_line
    tail = fill(raw_tail) if raw_tail is not None else None
    if program_text is not None:
        return fill(program_text) + (tail if tail is not None
                                     else command_tail([fill(a) for a in case.args]))
    if tail is not None:
        return f'"{program_win}" {tail}'
    return f'"{program_win}"' + command_tail([fill(a) for a in case.args])


# Case.streams_on as the runner opens the handles (Wine's shell refuses
# "< f >> f" before the program runs): its stdout_mode, and the output file.
STREAMS_ON = {
    "append": ("append", "f"),
    "shared": ("stdin", "f"),
    "shared, duplicated": ("stdin duplicated", "f"),
    "ahead": ("update:1", "f"),
    "in place": ("update", "f"),
    "two files": ("append", "g"),
}


def _hex(text) -> str:
    data = text if isinstance(text, bytes) else os.fsencode(text)
    return data.hex()


def _run_from_unix(case, root: Path, program, wine_env):
    """The case started by Wine from Unix descriptors; its result."""
    fill = lambda text: text.replace("{root}", windows_path(root))
    env = {k: wine_env[k] for k in ("WINEPREFIX", "WINEDEBUG", "HOME", "PATH") if k in wine_env}
    env.update({k: fill(v) for k, v in case.env.items()})
    stdin, stdout, output = _open_streams(case.streams_on, root)
    try:
        proc = subprocess.run([WINE, program] + [fill(a) for a in case.args], stdin=stdin,
                              stdout=stdout, stderr=subprocess.PIPE, env=env, cwd=root,
                              timeout=UNIX_START_TIMEOUT, preexec_fn=_limit_file_size)
        status = proc.returncode
        stderr = proc.stderr
    except subprocess.TimeoutExpired as e:
        status, stderr = -2, e.stderr or b""
    finally:
        for fd in {stdin, stdout}:
            os.close(fd)
    return Result((root / output).read_bytes(), stderr, status)


def _wine_env(workdir: Path):
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")
    own_prefix = "WINEPREFIX" not in env
    if own_prefix:
        env["WINEPREFIX"] = str(workdir / "wineprefix")
        # The first start makes the prefix and talks about it: do it apart.
        subprocess.run([WINE, "wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=TIMEOUT, check=False)
    return env, own_prefix


def run_cases(cases, workdir: Path, program):
    runner = Path(os.environ.get("ZOLB_WIN32_RUNNER", Path(program).with_name("zolb_run_raw.exe")))
    program_win = windows_path(program)
    manifest = []
    roots = []
    outputs = []  # the file each case's result is read from
    problems = {}
    from_unix = []  # the indexes of the cases that Wine starts itself
    for i, case in enumerate(cases):
        if case.stdin_from is not None or case.stdout_to is not None:
            raise ValueError(f"{case.name}: stdin_from and stdout_to are POSIX only")
        root = workdir / f"c{i}"
        root.mkdir(parents=True)
        roots.append(root)
        case.lay_out(root)
        outputs.append(".stdout")
        if case.unix_shell:
            if case.streams_on is None:
                raise ValueError(f"{case.name}: unix_shell needs streams_on")
            from_unix.append(i)
            continue
        (root / ".stdin").write_bytes(case.stdin)
        root_win = windows_path(root)
        fill = lambda text: text.replace("{root}", root_win)
        try:
            line = command_line(case, program_win, fill)
        except Unrepresentable as e:
            problems[i] = f"backend: {e}".encode()
            continue
        started, stdout = program_win, root_win + "\\.stdout"
        if case.via_shell:
            # cmd.exe runs a batch file that starts the program with its own
            # '<' and '>'; the status is the ERRORLEVEL the program leaves.
            if any(c in line for c in "<>|&^%"):
                problems[i] = b"backend: a command line that cmd.exe would take for its own"
                continue
            (root / ".run.bat").write_bytes(os.fsencode(
                f'@{line} <"{root_win}\\.stdin" >"{stdout}"\r\n@exit %ERRORLEVEL%\r\n'))
            started, line = CMD, f'cmd /c "{root_win}\\.run.bat"'
            stdout = root_win + "\\.shell-stdout"
        entries = [("program", started),
                   ("line", line),
                   ("dir", root_win),
                   ("stdin", root_win + "\\.stdin"),
                   ("stdout", stdout),
                   ("stderr", root_win + "\\.stderr"),
                   ("env", "PATH=" + WINDOWS_PATH)]
        entries += [("env", f"{k}={fill(v)}") for k, v in case.env.items()]
        if case.streams_on is not None:
            mode, output = STREAMS_ON[case.streams_on]
            outputs[i] = output
            entries = [e for e in entries if e[0] not in ("stdin", "stdout")]
            entries += [("stdin", root_win + "\\f"), ("stdout", f"{root_win}\\{output}"),
                        ("stdout_mode", mode)]
            if output == "g":
                (root / "g").touch()
        manifest.append("case")
        manifest += [f"{key} {_hex(value)}" for key, value in entries]
        manifest.append("run")
    (workdir / "manifest").write_text("\n".join(manifest) + "\n")

    env, own_prefix = _wine_env(workdir)
    try:
        proc = subprocess.run([WINE, str(runner), windows_path(workdir / "manifest"),
                               windows_path(workdir / "results")],
                              env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT, check=False)
        unix_results = {i: _run_from_unix(cases[i], roots[i], program, env) for i in from_unix}
    finally:
        if own_prefix:
            subprocess.run([str(Path(WINE).with_name("wineserver")), "-k"], env=env, check=False)
    sys.stderr.write(proc.stderr.decode(errors="replace"))
    if proc.returncode != 0:
        raise RuntimeError(f"the runner failed with status {proc.returncode}")
    statuses = iter(int(line.split()[1])
                    for line in (workdir / "results").read_text().splitlines())
    results = []
    for i, root in enumerate(roots):
        if i in unix_results:
            results.append(unix_results[i])
        elif i in problems:
            results.append(Result(b"", problems[i], -1))
        else:
            results.append(Result((root / outputs[i]).read_bytes(),
                                  (root / ".stderr").read_bytes(), next(statuses)))
    if next(statuses, None) is not None:
        raise RuntimeError("the runner ran more cases than it was given")
    return results
