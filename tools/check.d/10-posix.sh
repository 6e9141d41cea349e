# The native build with warnings as errors, by g++ and by the clang 14 that
# the stage installs (not whatever `clang++` names), and its tests; strace
# injects read errors into the catalog test (tests/posix/streams_test.py).
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ clang-14 libgtest-dev python3 strace
for compiler in g++ clang++-14; do
  dir=build/check-posix-$compiler
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=$compiler -DZOLB_WERROR=ON -DZOLB_TESTS=ON >/dev/null
  cmake --build "$dir" -j "$ZOLB_JOBS"
  ctest --test-dir "$dir" --output-on-failure -j "$ZOLB_JOBS"
done
