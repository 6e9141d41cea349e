# The program built with a builder's own flags, as a packager or a
# distribution gives them in CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS (or
# Debian's dpkg-buildflags, as debhelper passes them: build type None), by g++
# and by clang 14, warnings as errors: Debian's package flags (clang; g++'s
# are the install stage's), the sanitizers, coverage, a profile-guided build
# (tools/pgo-build), LTO, a static program and a static PIE. Each program
# passes the end-to-end table. Where the flags bring no shared run-time of
# their own, the program is a static PIE, as the project's own build makes it
# (-static: plain static), and needs no library; with the sanitizers'
# run-times it is dynamic. The rows with Debian's flags alone or with the
# sanitizers build and run every test. The others build the program alone.
# Each row is a preset of CMakePresets.json (flags-gcc-*, flags-clang-*: its
# configure, and the test preset of a row that runs every test), in
# build/check-flags/PRESET; the stage makes Debian's flags for its preset,
# builds it, runs the end-to-end table and checks what the program needs.
# (tools/vectorised, stage 47, looks for the kernel's vector compares in LTO
# builds.)
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ clang-14 libclang-rt-14-dev llvm-14 llvm-14-linker-tools dpkg-dev \
  libc6-dev libgtest-dev python3

root=build/check-flags
version=$(project_version)

# build ROW [DEB_BUILD_MAINT_OPTIONS]: configures the row's preset,
# flags-ID-ROW of CMakePresets.json (ID gcc or clang), in $root/flags-ID-ROW,
# and builds its program, or everything when $everything is 1. Options make
# Debian's flags for them beside hardening=+all, which the preset takes from
# the environment, as debhelper passes them.
everything=0
build() {
  local preset=flags-$id-$1
  started=$SECONDS
  if [ $# -gt 1 ]; then
    (eval "$(DEB_BUILD_MAINT_OPTIONS="hardening=+all $2" DEB_BUILD_OPTIONS= dpkg-buildflags --export=sh)"
     cmake --preset "$preset" >/dev/null)
  else
    cmake --preset "$preset" >/dev/null
  fi
  local targets=(--target zolb)
  [ $everything = 1 ] && targets=()
  cmake --build "$root/$preset" -j "$ZOLB_JOBS" "${targets[@]}" -- --quiet
}

# needed NAME DIR [--static | --static-pie]: the libraries the program needs
# (the C library alone; none with --static or --static-pie), or the stage fails.
needed() {
  local name=$1 dir=$2 needs
  shift 2
  if ! needs=$(python3 tests/shipped/needed_libraries_test.py --program "$dir/zolb" "$@"); then
    echo "$needs" >&2
    echo "$name: the program needs more than it may" >&2
    exit 1
  fi
  echo "${needs//$dir\//}"
}

# e2e NAME DIR [--static | --static-pie]: the end-to-end table and the
# libraries the program needs, in one line.
e2e() {
  local name=$1 dir=$2 needs
  if ! python3 tests/e2e/run.py --system posix --program "$dir/zolb" --version "$version" >"$dir/e2e.log"; then
    cat "$dir/e2e.log"
    echo "$name: the end-to-end table failed"
    exit 1
  fi
  needs=$(needed "$@")
  printf '  %-20s %s; %s (%d s)\n' "$name" "$(tail -n 1 "$dir/e2e.log")" "$needs" $((SECONDS - started))
}

# program ROW [DEB_BUILD_MAINT_OPTIONS] [--static | --static-pie]: the program
# alone, its end-to-end table and the libraries it needs.
program() {
  local row=$1 options=${2:-}
  build "$row" ${options:+"$options"}
  e2e "$short-$row" "$root/flags-$id-$row" "${@:3}"
}

# tested ROW [DEB_BUILD_MAINT_OPTIONS]: every test, by the row's test preset
# (under the sanitizers' options, in a row that has them).
tested() {
  local name=$short-$1 dir=$root/flags-$id-$1
  everything=1 build "$@"
  if [[ $1 == sanitize* ]]; then
    # The run-time must really be in the program, or the tests prove nothing.
    local flags
    flags=$(ASAN_OPTIONS=help=1 "$dir/zolb" 2>&1 || true)
    [[ "$flags" == *detect_leaks* ]] || { echo "$name: zolb was built without AddressSanitizer"; exit 1; }
  fi
  if ! ctest --preset "flags-$id-$1" -j "$ZOLB_JOBS" >"$dir/ctest.log" 2>&1; then
    cat "$dir/ctest.log"
    echo "$name: the tests failed"
    exit 1
  fi
  printf '  %-20s ctest: %s (e2e.posix among them); needs %s(%d s)\n' "$name" \
    "$(grep -E 'tests passed' "$dir/ctest.log")" \
    "$(readelf -d "$dir/zolb" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')" $((SECONDS - started))
}

# coverage: the program counts, and writes what it counted.
coverage() {
  local name=$short-coverage dir=$root/flags-$id-coverage
  build coverage
  find "$dir" -name '*.gcda' -delete
  e2e "$name" "$dir" --static-pie
  local counted
  counted=$(find "$dir" -name '*.gcda' | wc -l)
  [ "$counted" -gt 0 ] || { echo "$name: the program wrote no .gcda file"; exit 1; }
  echo "    $counted .gcda files written"
}

# Each compiler: its name, the name of its trees and its presets' ID.
for compiler in g++:g++:gcc clang++-14:clang:clang; do
  IFS=: read -r cxx short id <<<"$compiler"
  echo "== $cxx ($($cxx --version | head -n 1))"
  if [ $id = gcc ]; then
    # Debian's own: DEB_BUILD_MAINT_OPTIONS=sanitize=+address,+undefined, optimize=+lto.
    tested sanitize-debian sanitize=+address,+undefined
    program lto-debian optimize=+lto --static-pie
  else
    # Debian's package flags themselves (its _FORTIFY_SOURCE makes some of the
    # C library's functions inline definitions); g++ builds with them in the
    # install stage's package.
    tested debian ""
    # clang refuses dpkg's -ffat-lto-objects under -Werror: -flto alone.
    tested sanitize
    program lto "" --static-pie
  fi
  coverage
  started=$SECONDS
  tools/pgo-build flags-$id-pgo
  needs=$(needed $short-pgo-generate "$root/flags-$id-pgo-generate" --static-pie)
  printf '  %-20s %s\n' $short-pgo-generate "$needs"
  e2e $short-pgo "$root/flags-$id-pgo-use" --static-pie
  program static "" --static
  program static-pie "" --static-pie
done
