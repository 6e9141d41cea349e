# The Windows console build (MinGW-w64, warnings as errors): every unit test,
# the Windows stream tests, the e2e table and the .zip, all under Wine; and the
# README's recipe, the program alone and then cpack, which must make the whole
# .zip.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build python3 googletest g++-mingw-w64-x86-64 wine64

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$ZOLB_JOBS"

# A prefix of our own, thrown away afterwards; Wine's chatter off.
export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zolb-wine.XXXXXX")
export WINEPREFIX
wineserver=/usr/lib/wine/wineserver
finish() {
  timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT

# One wineserver for the whole stage, and the prefix made once, quietly: the
# first start in a new prefix is the slow one, and it talks while it works.
"$wineserver" -p
timeout 300 /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1

# The test preset runs a failed test again, up to three times in all: Wine now
# and then fails to start a program when many start at once.
timeout 600 ctest --preset win32 -j "$ZOLB_JOBS"

readme=build/check-win32-readme
rm -rf "$readme"
cmake -S . -B "$readme" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$readme" --target zolb >/dev/null
(cd "$readme" && cpack >/dev/null)
python3 tests/shipped/zip_test.py --build "$readme" --source . --system win32 \
  --version "$(project_version)" \
  --wine /usr/lib/wine/wine64
