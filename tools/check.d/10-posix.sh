# The native build with warnings as errors, by g++ and by the clang 14 that
# the stage installs (not whatever `clang++` names), and its tests.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ clang-14 libgtest-dev python3
for preset in posix-gcc posix-clang; do
  cmake --preset $preset >/dev/null
  cmake --build --preset $preset -j "$ZOLB_JOBS"
  ctest --preset $preset -j "$ZOLB_JOBS"
done
