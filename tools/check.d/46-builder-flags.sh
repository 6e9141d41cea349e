# The program built with a builder's own flags, as a packager or a
# distribution gives them in CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS (or
# Debian's dpkg-buildflags, as debhelper passes them: build type None), by g++
# and by clang 14, warnings as errors: the sanitizers, coverage, a
# profile-guided build (tools/pgo-build), LTO, a static program and a static
# PIE. Each program passes the end-to-end table. Where the flags bring no
# shared run-time of their own, the program needs the C library alone (and its
# loader), a static one none; the sanitizer builds run every test. Each row
# builds only what it needs: the program alone, but for the sanitizers.
# (bench/vectorised, stage 47, looks for the kernel's vector compares in LTO
# builds.)
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ clang-14 libclang-rt-14-dev llvm-14 llvm-14-linker-tools dpkg-dev \
  libc6-dev libgtest-dev python3

root=build/check-flags
version=$(sed -n 's/^project(zolb VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()"; exit 1; }

# Debian's flags of KIND for the DEB_BUILD_MAINT_OPTIONS given beside
# hardening=+all.
debian_flags() {  # OPTIONS KIND
  DEB_BUILD_MAINT_OPTIONS="hardening=+all $1" DEB_BUILD_OPTIONS= dpkg-buildflags --get "$2"
}

configure() {  # DIR CMAKE-ARGUMENT...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DZOLB_WERROR=ON -DZOLB_TESTS=OFF "$@" >/dev/null
}

# needed NAME DIR [--static]: the libraries the program needs (the C library
# alone; none with --static), or the stage fails.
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

# e2e NAME DIR [--static]: the end-to-end table and the libraries the program
# needs, in one line.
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

# program NAME COMPILER CXXFLAGS LDFLAGS [CMAKE-ARGUMENT...]: builds the program alone.
program() {
  local name=$1 cxx=$2 cxxflags=$3 ldflags=$4
  shift 4
  started=$SECONDS
  configure "$root/$name" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@"
  cmake --build "$root/$name" --target zolb -j "$ZOLB_JOBS" -- --quiet
}

# sanitized NAME COMPILER CXXFLAGS LDFLAGS [CMAKE-ARGUMENT...]: every test.
sanitized() {
  local name=$1 dir=$root/$1
  program "$@" -DZOLB_TESTS=ON
  cmake --build "$dir" -j "$ZOLB_JOBS" -- --quiet
  # The run-time must really be in the program, or the tests prove nothing.
  local flags
  flags=$(ASAN_OPTIONS=help=1 "$dir/zolb" 2>&1 || true)
  [[ "$flags" == *detect_leaks* ]] || { echo "$name: zolb was built without AddressSanitizer"; exit 1; }
  if ! ctest --test-dir "$dir" --output-on-failure -j "$ZOLB_JOBS" >"$dir/ctest.log" 2>&1; then
    cat "$dir/ctest.log"
    echo "$name: the tests failed"
    exit 1
  fi
  printf '  %-20s ctest: %s (e2e.posix among them); needs %s(%d s)\n' "$name" \
    "$(grep -E 'tests passed' "$dir/ctest.log")" \
    "$(readelf -d "$dir/zolb" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')" $((SECONDS - started))
}

# coverage NAME COMPILER: the program counts, and writes what it counted.
coverage() {
  local name=$1 dir=$root/$1
  program "$name" "$2" --coverage --coverage
  find "$dir" -name '*.gcda' -delete
  e2e "$name" "$dir"
  local counted
  counted=$(find "$dir" -name '*.gcda' | wc -l)
  [ "$counted" -gt 0 ] || { echo "$name: the program wrote no .gcda file"; exit 1; }
  echo "    $counted .gcda files written"
}

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for compiler in g++:g++ clang++-14:clang; do
  cxx=${compiler%:*}
  short=${compiler#*:}
  echo "== $cxx ($($cxx --version | head -n 1))"
  if [ $cxx = g++ ]; then
    # Debian's own: DEB_BUILD_MAINT_OPTIONS=sanitize=+address,+undefined, optimize=+lto.
    options=sanitize=+address,+undefined
    sanitized g++-sanitize-debian g++ "$(debian_flags $options CXXFLAGS) $(debian_flags $options CPPFLAGS)" \
      "$(debian_flags $options LDFLAGS)" -DCMAKE_BUILD_TYPE=None
    options=optimize=+lto
    program g++-lto-debian g++ "$(debian_flags $options CXXFLAGS) $(debian_flags $options CPPFLAGS)" \
      "$(debian_flags $options LDFLAGS)" -DCMAKE_BUILD_TYPE=None
    e2e g++-lto-debian "$root/g++-lto-debian"
  else
    # clang refuses dpkg's -ffat-lto-objects under -Werror: -flto alone.
    sanitized clang-sanitize $cxx -fsanitize=address,undefined -fsanitize=address,undefined
    program clang-lto $cxx -flto -flto
    e2e clang-lto "$root/clang-lto"
  fi
  coverage $short-coverage $cxx
  started=$SECONDS
  tools/pgo-build $cxx "$root/$short-pgo" -DZOLB_WERROR=ON
  needs=$(needed $short-pgo-generate "$root/$short-pgo/generate")
  printf '  %-20s %s\n' $short-pgo-generate "$needs"
  e2e $short-pgo "$root/$short-pgo/use"
  for link in static static-pie; do
    program $short-$link $cxx "" -$link
    e2e $short-$link "$root/$short-$link" --static
  done
done
