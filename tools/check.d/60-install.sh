# The installation as a package would make it: a build for /usr, its catalogs,
# man page, the command examples of the README and docs/ (pv and parallel
# included), an install into a temporary prefix and the .tar.gz; the program
# built with only CMake, Ninja and a compiler, and the .tar.gz that is kept,
# made from that build and again by docs/building.md's recipe, which must give
# the same bytes; the Debian package, built twice
# from copies of the committed tree in two folders, which must be
# byte-identical, then built in a clean build root with the tests and without,
# which must give the same bytes, checked by lintian, hardening-check, the
# package test and its as-installed test; then the .zip of the DOS build. The packages are
# left in build/packages/. (The .zips are tested in 40-dos and 50-win32, whose
# ctest holds their tests.) strace, libc-l10n and gettext are for the static
# program's reason with a Latin-1 libc.mo (tests/shipped/static_reason_test.py).
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ libgtest-dev python3 groff-base man-db dpkg-dev file pv parallel \
  dosbox debhelper fakeroot debootstrap util-linux strace libc-l10n gettext
version=$(project_version)
packages="$PWD/build/packages"
rm -rf "$packages"
mkdir -p "$packages"

dir=build/check-install
cmake --preset install >/dev/null
cmake --build --preset install -j "$ZOLB_JOBS"
ctest --preset install -j "$ZOLB_JOBS"

# A machine with no Python and no GoogleTest still builds the program; the
# configure says in one line that the tests are left out.
plain=build/check-install-plain
rm -rf "$plain"
cmake -S . -B "$plain" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$plain.log"
grep -x -- "-- Tests left out: .*" "$plain.log"
cmake --build "$plain" -j "$ZOLB_JOBS" --target all >/dev/null
"$plain/zolb" a b </dev/null
# The .tar.gz that is kept, from this build of the default prefix: the one
# docs/building.md's recipe makes. (A build for another prefix, as the install
# preset's for /usr, makes one whose program and man page name that prefix's
# catalog folder: other bytes under the same name.) Checked as the install
# preset's is, then made again by the recipe's own commands in a folder of
# their own, with the tests left in: the same bytes.
python3 tests/shipped/package_test.py --build "$plain" --cpack cpack --version "$version" --keep "$packages"
recipe=build/check-install-recipe
rm -rf "$recipe"
cmake -S . -B "$recipe" -G Ninja >/dev/null
cmake --build "$recipe" -j "$ZOLB_JOBS" >/dev/null
(cd "$recipe" && cpack -G TGZ >/dev/null)
tgz=zolb-$version-linux-$(dpkg --print-architecture).tar.gz
sha256sum "$packages/$tgz" "$recipe/$tgz"
cmp "$packages/$tgz" "$recipe/$tgz"
rm -rf "$recipe"
if cmake -S . -B "$plain-on" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON -DZOLB_TESTS=ON \
     >/dev/null 2>&1; then
  echo "ZOLB_TESTS=ON configured without Python"; exit 1
fi
rm -rf "$plain-on"

# The Debian package. dpkg-buildpackage writes next to the source folder, so
# each build has a folder of its own; the same SOURCE_DATE_EPOCH (from
# debian/changelog) in two places must give the same bytes.
deb=$PWD/build/check-deb
rm -rf "$deb"
for copy in one/zolb two/deeper/zolb-$version; do
  mkdir -p "$deb/$copy"
  git archive HEAD | tar -x -C "$deb/$copy"
  (cd "$deb/$copy" && dpkg-checkbuilddeps &&
     DEB_BUILD_OPTIONS="parallel=$ZOLB_JOBS" dpkg-buildpackage -us -uc -b >../build.log 2>&1) ||
    { tail -50 "$deb/$(dirname "$copy")/build.log"; exit 1; }
done
name=zolb_${version}_$(dpkg --print-architecture)
sha256sum "$deb/one/$name.deb" "$deb/two/deeper/$name.deb"
cmp "$deb/one/$name.deb" "$deb/two/deeper/$name.deb"
cp "$deb/one/$name.deb" "$packages/"
python3 tests/shipped/package_test.py --build "$dir" --deb "$deb/one/$name.deb" --version "$version"

# Two Debian systems of the stage's own under build/, made from one
# debootstrap of a build root (--variant=buildd: the essential packages and
# build-essential) from this machine's own archive. In the first the package
# is built as Debian's builders build it: only build-essential and the
# Build-Depends installed, as a user who is not root, with /proc, /sys and
# /dev as sbuild's unshare mode gives them, tests on and off, which must give
# the same .deb. In the second lintian, hardening-check and autopkgtest run:
# on a Debian 12 machine whose perl predates the archive's, lintian's and
# devscripts' Perl modules would upgrade it, and the as-installed test
# installs the package into the system it runs in.
base=$PWD/build/debian-base
if [ ! -f "$base/.zolb-complete" ]; then
  rm -rf "$base"
  archive=$(apt_archive)
  [ -n "$archive" ] || { echo "no Debian archive in this machine's apt sources"; exit 1; }
  debootstrap --variant=buildd "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$base" \
    "$archive" >"$deb/debootstrap.log" 2>&1 || { tail -20 "$deb/debootstrap.log"; exit 1; }
  chroot "$base" apt-get -qq update </dev/null
  touch "$base/.zolb-complete"
fi

clean=$PWD/build/debian-build-root
builder=1500
build_depends=$(sed -n '/^Build-Depends:/,/^[^ ]/p' debian/control)
if [ "$(cat "$clean/.zolb-build-depends" 2>/dev/null)" != "$build_depends" ]; then
  rm -rf "$clean"
  cp -a "$base" "$clean"
  mkdir -p "$clean/tmp/zolb-control/debian"
  cp debian/control "$clean/tmp/zolb-control/debian/"
  DEBIAN_FRONTEND=noninteractive chroot "$clean" sh -c 'cd /tmp/zolb-control && apt-get build-dep -y -qq ./' \
    </dev/null >"$deb/build-dep.log" 2>&1 || { tail -20 "$deb/build-dep.log"; exit 1; }
  rm -rf "$clean/tmp/zolb-control"
  chroot "$clean" apt-get clean
  chroot "$clean" useradd --uid "$builder" --user-group --no-create-home --home-dir /sbuild-nonexistent builder
  printf '%s\n' "$build_depends" >"$clean/.zolb-build-depends"
fi
# Runs a command in the build root as the builder, in mount and process
# namespaces of its own, so that its mounts go with it.
as_builder() {
  unshare --mount --pid --fork --propagation private -- bash -euc '
    r=$1; builder=$2; shift 2
    mount -t proc proc "$r/proc"
    mount --rbind /sys "$r/sys"
    mount -t tmpfs -o mode=755,nosuid dev "$r/dev"
    for node in null zero full random urandom tty; do
      touch "$r/dev/$node"; mount --bind "/dev/$node" "$r/dev/$node"
    done
    mkdir "$r/dev/pts" "$r/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$r/dev/pts"
    ln -s pts/ptmx "$r/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$r/dev/shm"
    ln -s /proc/self/fd "$r/dev/fd"
    ln -s /proc/self/fd/0 "$r/dev/stdin"; ln -s /proc/self/fd/1 "$r/dev/stdout"; ln -s /proc/self/fd/2 "$r/dev/stderr"
    exec chroot --userspec="$builder:$builder" "$r" env -i PATH=/usr/bin:/bin HOME=/sbuild-nonexistent \
      LC_ALL=C.UTF-8 "$@"' sh "$clean" "$builder" "$@"
}
for way in check nocheck; do
  options="parallel=$ZOLB_JOBS"
  [ "$way" = check ] || options="$options nocheck"
  rm -rf "$clean/build"
  mkdir -p "$clean/build/zolb-$version"
  git archive HEAD | tar -x -C "$clean/build/zolb-$version"
  chown -R "$builder:$builder" "$clean/build"
  start=$SECONDS
  as_builder sh -c "cd /build/zolb-$version && DEB_BUILD_OPTIONS='$options' exec dpkg-buildpackage -us -uc -b" \
    >"$deb/clean-root-$way.log" 2>&1 || { tail -50 "$deb/clean-root-$way.log"; exit 1; }
  echo "the build root, DEB_BUILD_OPTIONS=$options: built in $((SECONDS - start)) s"
  mkdir -p "$deb/clean-root-$way"
  cp "$clean/build/$name.deb" "$deb/clean-root-$way/"
done
rm -rf "$clean/build"
sha256sum "$deb/clean-root-check/$name.deb" "$deb/clean-root-nocheck/$name.deb"
cmp "$deb/clean-root-check/$name.deb" "$deb/clean-root-nocheck/$name.deb"

root=$PWD/build/debian-root
if [ ! -x "$root/usr/bin/lintian" ] || [ ! -x "$root/usr/bin/autopkgtest" ]; then
  rm -rf "$root"
  cp -a "$base" "$root"
  DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y -qq --no-install-recommends \
    lintian devscripts autopkgtest </dev/null >/dev/null
fi
inside=/tmp/zolb-check
rm -rf "${root:?}$inside"
mkdir -p "$root$inside"
cp "$deb/one/$name".* "$deb/one/zolb-dbgsym_"* "$root$inside/"
cp -r "$deb/one/zolb" "$root$inside/source"
chroot "$root" lintian -EvIL +pedantic --fail-on error,warning "$inside/$name.changes"
chroot "$root" dpkg-deb -x "$inside/$name.deb" "$inside/unpacked"
# PIE, the stack protector, RELRO and BIND_NOW are required. Not fortify: the
# one fortifiable call, read(), writes into buffers the compiler cannot size
# (see debian/zolb.lintian-overrides); nor control-flow protection: the
# program's own code is built with it (cmake/hardening.cmake), but Debian 12's
# C start files are not, so no program of the system is marked for it.
chroot "$root" hardening-check --nofortify --nocfprotection "$inside/unpacked/usr/bin/zolb"
# The as-installed test: autopkgtest installs the package, runs
# debian/tests/, and dpkg removes the package again, which must leave nothing.
chroot "$root" autopkgtest --output-dir "$inside/autopkgtest" "$inside/$name.deb" "$inside/source" -- null
chroot "$root" dpkg -r zolb
status=$(chroot "$root" dpkg-query -W -f='${Status}' zolb 2>/dev/null || true)
case "$status" in ""|*" not-installed") ;; *) echo "after dpkg -r, zolb is '$status'"; exit 1 ;; esac
for left in usr/bin/zolb usr/share/zolb usr/share/doc/zolb usr/share/man/man1/zolb.1.gz; do
  [ ! -e "$root/$left" ] || { echo "dpkg -r left /$left"; exit 1; }
done

dos=build/check-install-dos
cmake -S . -B "$dos" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake -DZOLB_WERROR=ON \
  -DZOLB_TESTS=ON >/dev/null
cmake --build "$dos" -j "$ZOLB_JOBS"
(cd "$dos" && cpack -G ZIP >/dev/null && cp ZOLB*.ZIP "$packages/")
ls build/packages
