# The Linux cross builds (cmake/linux-*.cmake: Debian's cross compilers, the
# programs run under qemu-user) for aarch64, the big-endian s390x, armhf and
# ppc64el, warnings as errors, each with every test. Shown for each: the
# libraries the program needs, ctest's count, and the tests skipped by reason.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build python3 googletest qemu-user groff-base man-db \
  g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-arm-linux-gnueabihf g++-powerpc64le-linux-gnu

# How many GoogleTest cases were skipped for each reason, from ctest's log.
show_skipped() {
  awk '/: Skipped$/ { getline reason; print reason }' "$1/Testing/Temporary/LastTest.log" |
    sort | uniq -c | sed 's/^ *\([0-9]*\) /  skipped \1: /'
}

for target in aarch64 s390x armhf ppc64el; do
  dir=build/check-cross-$target
  echo "== $target"
  cmake --preset cross-$target >/dev/null
  cmake --build --preset cross-$target -j "$ZOLB_JOBS"
  echo "  zolb needs: $(readelf -d "$dir/zolb" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
  if ! ctest --preset cross-$target -j "$ZOLB_JOBS" >"$dir/ctest.log" 2>&1; then
    cat "$dir/ctest.log"
    exit 1
  fi
  grep -E 'tests passed' "$dir/ctest.log" | sed 's/^/  /'
  show_skipped "$dir"
done
