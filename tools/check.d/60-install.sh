# The installation as a package would make it: a build for /usr, its catalogs,
# man page, README examples (pv included), an install into a temporary prefix,
# and the .deb and the .tar.gz, which are left in build/packages/.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ libgtest-dev python3 groff-base man-db dpkg-dev file pv
dir=build/check-install
cmake -S . -B "$dir" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DZOLB_WERROR=ON >/dev/null
cmake --build "$dir" -j "$ZOLB_JOBS"
ZOLB_README_REQUIRE_ALL=1 ZOLB_KEEP_PACKAGES="$PWD/build/packages" \
  ctest --test-dir "$dir" --output-on-failure -j "$ZOLB_JOBS" -L shipped
ls build/packages
