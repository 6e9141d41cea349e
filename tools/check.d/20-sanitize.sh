# The whole suite, unit and end-to-end, built by clang 14 with AddressSanitizer
# (leak checking on) and UndefinedBehaviorSanitizer. The first report ends the
# program that made it, and the first failing test ends the stage.
set -euo pipefail
source tools/lib.sh
need_packages clang-14 libclang-rt-14-dev cmake ninja-build libgtest-dev python3 strace locales libc-l10n

dir=build/check-sanitize
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$ZOLB_JOBS"

# The sanitizers' options are the test preset's (CMakePresets.json).
# The runtime must really be in the program, or every test below proves nothing.
flags=$(ASAN_OPTIONS=help=1 "$dir/zolb" 2>&1 || true)
[[ "$flags" == *detect_leaks* ]] || { echo "zolb was built without AddressSanitizer"; exit 1; }
ctest --preset sanitize -j "$ZOLB_JOBS"
