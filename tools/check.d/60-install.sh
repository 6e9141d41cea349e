# The installation as a package would make it: a build for /usr, its catalogs,
# man page, the command examples of the README and docs/ (pv and parallel
# included), an install into a temporary prefix and the .tar.gz; the program
# built with only CMake, Ninja and a compiler; the Debian package, built twice
# from copies of the committed tree in two folders, which must be
# byte-identical, then checked by lintian, hardening-check, the package test
# and its as-installed test; then the .zip of the DOS build. The packages are
# left in build/packages/. (The .zips are tested in 40-dos and 50-win32, whose
# ctest holds their tests.)
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ libgtest-dev python3 groff-base man-db dpkg-dev file pv parallel \
  dosbox debhelper fakeroot debootstrap
version=$(sed -n 's/^project(zolb VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
packages="$PWD/build/packages"
rm -rf "$packages"
mkdir -p "$packages"

dir=build/check-install
cmake --preset install >/dev/null
cmake --build --preset install -j "$ZOLB_JOBS"
ZOLB_KEEP_PACKAGES="$packages" ctest --preset install -j "$ZOLB_JOBS"

# A machine with no Python and no GoogleTest still builds the program; the
# configure says in one line that the tests are left out.
plain=build/check-install-plain
rm -rf "$plain"
cmake -S . -B "$plain" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$plain.log"
grep -x -- "-- Tests left out: .*" "$plain.log"
cmake --build "$plain" -j "$ZOLB_JOBS" --target all >/dev/null
"$plain/zolb" a b </dev/null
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

# lintian, hardening-check and autopkgtest run in a Debian system of their own
# under build/: on a Debian 12 machine whose perl predates the archive's,
# lintian's and devscripts' Perl modules would upgrade it, and the as-installed
# test installs the package into the system it runs in.
root=$PWD/build/debian-root
if [ ! -x "$root/usr/bin/lintian" ] || [ ! -x "$root/usr/bin/autopkgtest" ]; then
  rm -rf "$root"
  archive=$(apt_archive)
  [ -n "$archive" ] || { echo "no Debian archive in this machine's apt sources"; exit 1; }
  debootstrap --variant=minbase "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$root" \
    "$archive" >"$deb/debootstrap.log" 2>&1 || { tail -20 "$deb/debootstrap.log"; exit 1; }
  chroot "$root" apt-get -qq update </dev/null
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
# (see debian/zolb.lintian-overrides); nor control-flow protection, which is no
# hardening flag of Debian 12's dpkg-buildflags.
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
