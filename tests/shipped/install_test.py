#!/usr/bin/env python3
"""Builds ZOLB for one prefix, installs it into another with `cmake --install
--prefix`, and runs the installed program as a user would: NLSPATH unset, LANG
as a desktop or DOS sets it. The program finds its catalogs beside itself,
not in the configured prefix, where nothing is installed. The links among the
installed catalogs must be the ones tools/nls_catalogs.py lists (the CMake
install and the Python tools read nls/catalogs each on their own), and every
territory must reach its catalog. Then the same from a link to the program,
from a DESTDIR staging moved into place, from a copy under a folder whose name
holds a ';' (one folder, not a list), and from the .tar.gz: its entries
(`tar -tvzf`) in one folder, owned by 0:0 and dated from SOURCE_DATE_EPOCH,
the commit or debian/changelog, byte for byte the same whoever makes it; its
program static, unpacked in an /opt of its own, reached through a link, its
man page found from PATH; the README's ~/.local commands, install, the
program found by its name in the shell that ran them and in a new login, and
removal; and, when the test runs as root, the program run in an otherwise
empty root (chroot, no /proc), and set-user-ID, where it ignores the language
variables. It needs no git: a build root has only the build's dependencies.
A cross build is made with its toolchain file (--toolchain) and its program
run through the emulator (--emulator)."""
import argparse
import email.utils
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from shipped_support import (catalog_texts, expected_texts, fault, finish, nls_catalogs,  # noqa: E402
                             usage_screen)


def run_installed(command, lang, nlspath=None):
    env = {"PATH": "/usr/bin:/bin"}
    if lang is not None:
        env["LANG"] = lang
    if nlspath is not None:
        env["NLSPATH"] = nlspath
    proc = subprocess.run(command, env=env, capture_output=True, stdin=subprocess.DEVNULL)
    return proc.returncode, proc.stderr.decode("utf-8", "replace")


def run_step(step, **kw):
    proc = subprocess.run(step, capture_output=True, text=True, **kw)
    if proc.returncode != 0:
        print(proc.stdout, proc.stderr)
        raise SystemExit(f"failed: {' '.join(map(str, step))}")
    return proc.stdout


def configure_and_build(args, source, build, prefix):
    configure = [args.cmake, "-S", str(source), "-B", str(build), "-G", args.generator,
                 f"-DCMAKE_INSTALL_PREFIX={prefix}", "-DZOLB_TESTS=OFF"]
    if args.cxx:
        configure.append(f"-DCMAKE_CXX_COMPILER={args.cxx}")
    if args.toolchain:
        configure.append(f"-DCMAKE_TOOLCHAIN_FILE={args.toolchain}")
    for step in (configure, [args.cmake, "--build", str(build)]):
        run_step(step)


def build_and_install(args, work):
    """Configured for work/configured, where nothing is ever installed;
    installed into work/prefix."""
    prefix = work / "prefix"
    build = work / "build"
    configure_and_build(args, args.source, build, work / "configured")
    run_step([args.cmake, "--install", str(build), "--prefix", str(prefix)])
    return build, prefix


def speaks_german(name, command, source, version, cwd=None, env=None):
    env = dict(env or {"PATH": "/usr/bin:/bin"}, LANG="de_DE.UTF-8")
    proc = subprocess.run(command, env=env, capture_output=True, stdin=subprocess.DEVNULL, cwd=cwd)
    shown = proc.stderr.decode("utf-8", "replace")
    if proc.returncode != 1 or shown != usage_screen(catalog_texts(source / "nls" / "zolb.de"), version):
        fault(f"{name}: LANG=de_DE.UTF-8 with NLSPATH unset shows (status {proc.returncode}):\n{shown}")


def check_moved(args, source, work, build, prefix, emulator):
    """A link to the installed program, and a DESTDIR staging moved into place."""
    links = work / "links"
    links.mkdir()
    (links / "zolb").symlink_to(prefix / "bin" / "zolb")
    speaks_german("a link to PREFIX/bin/zolb", emulator + [str(links / "zolb")], source, args.version)
    speaks_german("PREFIX/bin/zolb started as bin/zolb", emulator + ["bin/zolb"], source, args.version,
                  cwd=prefix)
    run_step([args.cmake, "--install", str(build)], env=dict(os.environ, DESTDIR=str(work / "stage")))
    moved = work / "moved"
    (work / "stage" / str(work / "configured").lstrip("/")).rename(moved)
    speaks_german("a DESTDIR staging moved into place", emulator + [str(moved / "bin" / "zolb")],
                  source, args.version)


def check_semicolon_folder(source, work, prefix, version, emulator):
    """Installed under a folder whose name holds a ';': the folder beside the
    program is one folder, not a list whose second entry, relative, would be
    read from the working directory."""
    semi = work / "x" / "semi;q"
    shutil.copytree(prefix, semi, symlinks=True)
    planted = work / "q" / "share" / "zolb" / "nls" / "zolb.de"
    planted.parent.mkdir(parents=True)
    planted.write_text("1.0:planted in the working directory\n")
    (work / "q" / "bin").mkdir()  # so that q/bin/../share is a path too
    proc = subprocess.run(emulator + [str(semi / "bin" / "zolb")], env={"PATH": "/usr/bin:/bin", "LANG": "de"},
                          capture_output=True, stdin=subprocess.DEVNULL, cwd=work)
    shown = proc.stderr.decode("utf-8", "replace")
    if proc.returncode != 1 or shown != usage_screen(catalog_texts(source / "nls" / "zolb.de"), version):
        fault(f"x/semi;q/bin/zolb, LANG=de with NLSPATH unset, from the folder that holds q/ "
              f"shows (status {proc.returncode}):\n{shown}")


def check_files(source, prefix):
    for rel in ["bin/zolb", "share/man/man1/zolb.1", "share/doc/zolb/README.md",
                "share/doc/zolb/LICENSE", "share/doc/zolb/NEWS"]:
        if not (prefix / rel).is_file():
            fault(f"{rel} is not installed")
    if (prefix / "share/doc/zolb/NEWS").is_file() and \
            (prefix / "share/doc/zolb/NEWS").read_bytes() != (source / "NEWS").read_bytes():
        fault("share/doc/zolb/NEWS is not the source's NEWS")
    if not os.access(prefix / "bin/zolb", os.X_OK):
        fault("bin/zolb is not executable")
    nls = prefix / "share/zolb/nls"
    for catalog in sorted((source / "nls").glob("zolb.*")):
        installed = nls / catalog.name
        if not installed.is_file() or installed.is_symlink():
            fault(f"{installed} is not installed as a file")
        elif installed.read_bytes() != catalog.read_bytes():
            fault(f"{installed} differs from nls/{catalog.name}")
    made = {}
    for link in sorted(nls.iterdir()):
        if link.is_symlink():
            target = os.readlink(link)
            if "/" in target or not (nls / target).is_file() or (nls / target).is_symlink():
                fault(f"{link.name} -> {target} is not a link to a catalog beside it")
            made[link.name] = target
    listed = {f"zolb.{name}": f"zolb.{catalog}"
              for name, catalog in nls_catalogs.posix_links(nls_catalogs.read_table(source / "nls"),
                                                            source / "nls").items()}
    for name in sorted(made.keys() | listed.keys()):
        if made.get(name) != listed.get(name):
            fault(f"{name}: the install links it to {made.get(name)}, "
                  f"tools/nls_catalogs.py to {listed.get(name)}")
    # The man page is found where man looks for it.
    proc = subprocess.run(["man", "-M", str(prefix / "share/man"), "-P", "cat", "zolb"],
                          capture_output=True, text=True, env=dict(os.environ, MANWIDTH="80"))
    if proc.returncode != 0 or "zolb - write one character in place of another" not in proc.stdout:
        fault(f"man -M PREFIX/share/man zolb does not show the page: {proc.stderr}")


def check_languages(source, command, version):
    nls = source / "nls"
    german = catalog_texts(nls / "zolb.de")
    for lang in ["de_DE.UTF-8", "de", "de-DE"]:
        status, shown = run_installed(command, lang)
        if status != 1 or shown != usage_screen(german, version):
            fault(f"LANG={lang} with NLSPATH unset shows (status {status}):\n{shown}")

    english = expected_texts.BUILT_IN
    for lang, nlspath, why in [("en_US.UTF-8", None, "no English catalog"),
                               ("C.UTF-8", None, "no catalog for C"),
                               ("de_DE.UTF-8", "", "a set, empty NLSPATH stands"),
                               ("de_DE.UTF-8", "/nonexistent", "a set NLSPATH stands"),
                               (None, None, "no LANG")]:
        status, shown = run_installed(command, lang, nlspath)
        if shown != usage_screen(english, version):
            fault(f"LANG={lang} NLSPATH={nlspath!r} ({why}) shows:\n{shown}")

    rows = nls_catalogs.read_table(nls)
    alone = nls_catalogs.language_catalogs(rows, nls)
    checked = 0
    for name, _code_page, territories in rows:
        texts = catalog_texts(nls / f"zolb.{name}")
        language = name[:2]
        langs = [lang for territory in territories
                 for lang in (f"{language}_{territory}.UTF-8", f"{language}_{territory}",
                              f"{language}-{territory}")]
        if name in alone:
            langs.append(language)
        for lang in langs:
            checked += 1
            status, shown = run_installed(command, lang)
            if not shown.startswith(f"ZOLB: {texts['1.0']}\n") or texts["2.0"] not in shown:
                fault(f"LANG={lang} does not reach zolb.{name}:\n{shown}")
    return checked


def check_raised_privileges(prefix, version, emulator):
    """Set-user-ID, the program ignores the language variables: the built-in
    texts, though its catalogs lie beside it."""
    if os.geteuid() != 0 or emulator or os.statvfs(prefix).f_flag & os.ST_NOSUID:
        print("install: no set-user-ID run (it needs root, the build's own processor and a suid mount)")
        return
    program = prefix / "bin" / "zolb-setuid"
    shutil.copy2(prefix / "bin" / "zolb", program)
    daemon, nobody = 1, 65534
    os.chown(program, daemon, daemon)
    os.chmod(program, 0o4755)
    os.chmod(prefix.parent, 0o755)
    for nlspath in [None, str(prefix / "share" / "zolb" / "nls")]:
        env = {"PATH": "/usr/bin:/bin", "LANG": "de_DE.UTF-8"}
        if nlspath is not None:
            env["NLSPATH"] = nlspath
        proc = subprocess.run(["setpriv", f"--reuid={nobody}", f"--regid={nobody}", "--clear-groups",
                               str(program)], env=env, capture_output=True, stdin=subprocess.DEVNULL)
        shown = proc.stderr.decode("utf-8", "replace")
        if shown != usage_screen(expected_texts.BUILT_IN, version):
            fault(f"set-user-ID, LANG=de_DE.UTF-8 NLSPATH={nlspath!r} shows:\n{shown}")
    program.unlink()


def make_tarball(args, build, out, date, user=None):
    """cpack's .tar.gz of the build, with SOURCE_DATE_EPOCH=date (None: unset),
    as the user given (a uid, with a umask that lets the group write) or as
    the test runs."""
    cpack = Path(args.cmake).with_name("cpack")
    env = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
    if date is not None:
        env["SOURCE_DATE_EPOCH"] = str(date)
    command = [str(cpack if cpack.exists() else "cpack"), "--config", str(build / "CPackConfig.cmake"),
               "-G", "TGZ", "-B", str(out)]
    if user is not None:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups",
                   "sh", "-c", 'umask 002 && exec "$@"', "sh"] + command
        env["HOME"] = str(out)
    out.mkdir()
    if user is not None:
        os.chown(out, user, user)
    run_step(command, env=env)
    made = sorted(out.glob("zolb-*.tar.gz"))
    if len(made) != 1:
        raise SystemExit(f"cpack made {sorted(os.listdir(out))}")
    return made[0]


def check_entries(tgz, top, date, why):
    """tar -tvzf: every entry inside the one folder, owned by 0:0, dated `date`."""
    listing = run_step(["tar", "--numeric-owner", "-tvzf", str(tgz)], env=dict(os.environ, TZ="UTC"))
    stamp = time.strftime("%Y-%m-%d %H:%M", time.gmtime(date))
    names = set()
    for line in listing.splitlines():
        mode, owner, _size, day, hour, name = line.split(None, 5)
        name = name.split(" -> ")[0]
        names.add(name.rstrip("/"))
        if owner != "0/0":
            fault(f"{tgz.name} ({why}): {name} is owned by {owner}, not 0/0")
        if f"{day} {hour}" != stamp:
            fault(f"{tgz.name} ({why}): {name} is dated {day} {hour}, not {stamp}")
        if name != f"{top}/" and not name.startswith(f"{top}/"):
            fault(f"{tgz.name}: {name} is not inside the folder {top}/")
        if mode[0] != "l" and (mode[5] == "w" or mode[8] == "w"):  # a link's own mode means nothing
            fault(f"{tgz.name}: {name} is writable by others than its owner ({mode})")
    for rel in ["bin/zolb", "share/zolb/nls/zolb.de", "share/man/man1/zolb.1", "share/doc/zolb/README.md",
                "share/doc/zolb/NEWS"]:
        if f"{top}/{rel}" not in names:
            fault(f"{tgz.name} lacks {top}/{rel}")


def check_static(program, architecture):
    """No program interpreter, no shared library; a PIE where the toolchain
    has glibc's start file for a static one."""
    headers = run_step(["readelf", "-lW", str(program)])
    dynamic = run_step(["readelf", "-dW", str(program)])
    if "INTERP" in headers or "(NEEDED)" in dynamic:
        fault(f"the .tar.gz's program is not static:\n{headers}{dynamic}")
    elf = program.read_bytes()[:18]
    kind = int.from_bytes(elf[16:18], "big" if elf[5] == 2 else "little")
    if architecture in ("amd64", "arm64") and kind != 3:
        fault(f"the .tar.gz's program for {architecture} is not a static PIE (ELF type {kind})")


def unset_date(source):
    """The date of a .tar.gz made with SOURCE_DATE_EPOCH unset: the last
    commit's when git answers for the source tree itself, else that of
    debian/changelog's latest entry. git may be missing (a build root has only
    the build's dependencies), refuse a tree of another owner, or answer for
    a work tree around an unpacked source, whose commits are not its own."""
    def git(*words):
        try:
            proc = subprocess.run(["git", "-C", str(source), *words], capture_output=True, text=True)
        except OSError:
            return None
        return proc.stdout.strip() if proc.returncode == 0 else None

    top = git("rev-parse", "--show-toplevel")
    if top and Path(top).resolve() == source.resolve():
        date = git("log", "-1", "--format=%ct")
        if date and date.isdigit():
            return int(date), "the last commit's date"
    trailer = next(line for line in (source / "debian" / "changelog").read_text().splitlines()
                   if line.startswith(" -- "))
    return int(email.utils.parsedate_to_datetime(trailer.split(">  ", 1)[1]).timestamp()), \
        "debian/changelog's date"


def readme_home_commands(source, archive):
    """The README's commands for ~/.local, for this archive: those that
    install, and those from the one that says "to remove it" on."""
    text = (source / "README.md").read_text()
    block = next(b for b in re.findall(r"```sh\n(.*?)```", text, re.S) if "~/.local" in b)
    block = re.sub(r"zolb-[0-9.]+-linux-\w+\.tar\.gz", archive, block)
    lines = block.splitlines()
    cut = next(i for i, line in enumerate(lines) if "to remove it" in line)
    return "\n".join(lines[:cut]), "\n".join(lines[cut:])


def man_finds_page_from_path(tree):
    """man-db, with no MANPATH, looks in the share/man beside each bin/ in PATH."""
    env = {"PATH": f"{tree / 'bin'}:/usr/bin:/bin"}
    found = subprocess.run(["man", "-w", "zolb"], env=env, capture_output=True, text=True).stdout.strip()
    if found != str(tree / "share/man/man1/zolb.1"):
        fault(f"man -w zolb with {tree / 'bin'} in PATH finds {found!r}")


def check_other_user(args, source, work, date):
    """The .tar.gz made by another user under umask 002 is the bytes root
    makes of the same build. That build is made from a copy of the source
    that the user may read: the source may lie in a folder of root's alone (a
    clone in /root or in a Debian home, mode 0700), and packing reads from
    it."""
    nobody = 65534
    os.chmod(work, 0o755)
    copy = work / "readable-source"

    def builds_and_history(folder, names):
        if Path(folder) != source:
            return []
        return [n for n in names if n == ".git" or n.startswith("build")
                or (Path(folder) / n / "CMakeCache.txt").exists()]

    shutil.copytree(source, copy, symlinks=True, ignore=builds_and_history)
    for path in [copy, *copy.rglob("*")]:
        if not path.is_symlink():
            path.chmod(path.stat().st_mode | 0o444 | (0o111 if path.is_dir() else 0))
    build = work / "other-user-build"
    configure_and_build(args, copy, build, work / "configured")
    mine = make_tarball(args, build, work / "tgz-root", date)
    for path in [build, *build.rglob("*")]:
        os.lchown(path, nobody, nobody)
    other = make_tarball(args, build, work / "tgz-nobody", date, user=nobody)
    if other.read_bytes() != mine.read_bytes():
        fault(f"{mine.name} made by uid {nobody} differs from the one made by root")


def check_tarball(args, source, work, build, emulator):
    given = 1700000000
    tgz = make_tarball(args, build, work / "tgz-given", given)
    top = tgz.name[:-len(".tar.gz")]
    check_entries(tgz, top, given, "SOURCE_DATE_EPOCH given")
    date, why = unset_date(source)
    check_entries(make_tarball(args, build, work / "tgz-unset", None), top, date,
                  f"SOURCE_DATE_EPOCH unset: {why}")
    if os.geteuid() == 0:
        check_other_user(args, source, work, given)

    opt = work / "opt"
    opt.mkdir()
    run_step(["tar", "-xzf", str(tgz), "-C", str(opt)])
    program = opt / top / "bin" / "zolb"
    check_static(program, top.rsplit("-", 1)[1])
    speaks_german("the .tar.gz unpacked in an /opt", emulator + [str(program)], source, args.version)
    local_bin = work / "usr-local" / "bin"
    local_bin.mkdir(parents=True)
    (local_bin / "zolb").symlink_to(Path("../../opt") / top / "bin" / "zolb")
    speaks_german("a relative link to the unpacked program", emulator + [str(local_bin / "zolb")],
                  source, args.version)
    man_finds_page_from_path(opt / top)

    # The README's ~/.local commands, run as they stand with a HOME of the
    # test's own and the archive of this build: the install, then the removal,
    # which must leave none of the files.
    home = work / "home"
    local = home / ".local"
    (local / "share").mkdir(parents=True)
    (local / "share").chmod(0o700)
    install, remove = readme_home_commands(source, tgz.name)
    shell = {"PATH": "/usr/bin:/bin", "HOME": str(home)}
    # In the shell that typed them, with a PATH that lacks ~/.local/bin, as
    # on Debian until the next login: zolb is found by its name.
    found = run_step(["sh", "-ec", f"{install}\ncommand -v zolb || echo none"], env=shell, cwd=tgz.parent).split()
    if found[-1:] != [str(local / "bin" / "zolb")]:
        fault(f"after the README's ~/.local commands, the shell that ran them finds zolb at {found[-1:]}")
    if not emulator:
        speaks_german("zolb by its name in the shell of the README's ~/.local commands",
                      ["sh", "-ec", f"{install}\nexec zolb x", "sh"], source, args.version,
                      cwd=tgz.parent, env=shell)
    # A new login with Debian's ~/.profile, which puts ~/.local/bin in PATH
    # now that it exists.
    profile = Path("/etc/skel/.profile")
    if profile.is_file():
        shutil.copy(profile, home / ".profile")
        login = subprocess.run(["sh", "-lc", "command -v zolb || echo none"], env=shell, capture_output=True,
                               text=True, cwd=home).stdout.split()
        if login[-1:] != [str(local / "bin" / "zolb")]:
            fault(f"a login shell with Debian's ~/.profile finds zolb at {login[-1:]}")
        (home / ".profile").unlink()
    else:
        print("install: no login shell with Debian's ~/.profile (no /etc/skel/.profile)")
    if (local / "share").stat().st_mode & 0o777 != 0o700:
        fault(f"unpacking into ~/.local changed the mode of its share/ to {oct((local / 'share').stat().st_mode)}")
    speaks_german("the .tar.gz unpacked into a ~/.local", emulator + [str(local / "bin" / "zolb")],
                  source, args.version)
    man_finds_page_from_path(local)
    run_step(["sh", "-ec", remove], env=shell)
    left = sorted(str(p.relative_to(home)) for p in home.rglob("*") if not p.is_dir() or p.is_symlink())
    if left:
        fault(f"the README's removal from ~/.local leaves {left}")

    if os.geteuid() != 0 or emulator or not shutil.which("chroot"):
        print("install: no empty-root run (it needs root, chroot, and the build's own processor)")
        return
    root = work / "empty-root"
    (root / "opt").mkdir(parents=True)
    run_step(["tar", "-xzf", str(tgz), "-C", str(root / "opt")])
    inside = f"/opt/{top}/bin/zolb"
    speaks_german("the .tar.gz's program in an empty root", [shutil.which("chroot"), str(root), inside], source,
                  args.version)
    proc = subprocess.run([shutil.which("chroot"), str(root), inside, "a", "o"], input=b"banana\n",
                          capture_output=True, env={"LANG": "de"})
    if (proc.returncode, proc.stdout, proc.stderr) != (0, b"bonono\n", b""):
        fault(f"in an empty root, zolb a o translates banana to {proc.stdout!r} "
              f"(status {proc.returncode}, {proc.stderr!r})")
    if sorted(os.listdir(root)) != ["opt"]:
        fault(f"the empty root holds {sorted(os.listdir(root))}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--generator", default="Ninja")
    parser.add_argument("--cxx")
    parser.add_argument("--toolchain", help="the CMake toolchain file of a cross build")
    parser.add_argument("--emulator", default="",
                        help="run the program through this command (a cross build's qemu-user)")
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    source = Path(args.source).resolve()
    work = Path(tempfile.mkdtemp(prefix="zolb-install-"))
    try:
        build, prefix = build_and_install(args, work)
        check_files(source, prefix)
        emulator = shlex.split(args.emulator)
        checked = check_languages(source, emulator + [str(prefix / "bin/zolb")], args.version)
        check_moved(args, source, work, build, prefix, emulator)
        check_semicolon_folder(source, work, prefix, args.version, emulator)
        check_raised_privileges(prefix, args.version, emulator)
        check_tarball(args, source, work, build, emulator)
    finally:
        shutil.rmtree(work)
    return finish(f"install: {checked} LANG values run")


if __name__ == "__main__":
    sys.exit(main())
