# The whole suite, unit and end-to-end, built by clang 14 with AddressSanitizer
# (leak checking on) and UndefinedBehaviorSanitizer. The first report ends the
# program that made it, and the first failing test ends the stage.
set -euo pipefail
source tools/lib.sh
need_packages clang-14 libclang-rt-14-dev cmake ninja-build libgtest-dev python3 strace

dir=build/check-sanitize
cmake -S . -B "$dir" -G Ninja -DZOLB_TESTS=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOLB_SANITIZE=ON -DZOLB_WERROR=ON >/dev/null
cmake --build "$dir" -j "$ZOLB_JOBS"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The runtime must really be in the program, or every test below proves nothing.
flags=$(ASAN_OPTIONS=help=1 "$dir/zolb" 2>&1 || true)
[[ "$flags" == *detect_leaks* ]] || { echo "zolb was built without AddressSanitizer"; exit 1; }
ctest --test-dir "$dir" --output-on-failure --stop-on-failure -j "$ZOLB_JOBS"
