# The installation as a package would make it: a build for /usr, its catalogs,
# man page, the command examples of the README and docs/ (pv and parallel
# included), an install into a temporary prefix, and the .deb and the .tar.gz;
# then the .zip of the DOS build, whose ZOLB.COM is run from it in DOSBox. The
# packages are left in build/packages/. (The Windows .zip is tested in 50-win32,
# whose ctest holds its test.)
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ libgtest-dev python3 groff-base man-db dpkg-dev file pv parallel dosbox
dir=build/check-install
cmake -S . -B "$dir" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DZOLB_WERROR=ON >/dev/null
cmake --build "$dir" -j "$ZOLB_JOBS"
ZOLB_README_REQUIRE_ALL=1 ZOLB_KEEP_PACKAGES="$PWD/build/packages" \
  ctest --test-dir "$dir" --output-on-failure -j "$ZOLB_JOBS" -L shipped

dos=build/check-install-dos
cmake -S . -B "$dos" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake -DZOLB_WERROR=ON >/dev/null
cmake --build "$dos" -j "$ZOLB_JOBS"
ctest --test-dir "$dos" --output-on-failure --no-tests=error -L shipped
(cd "$dos" && cpack -G ZIP >/dev/null && cp zolb-*-dos.zip ../packages/)
ls build/packages
