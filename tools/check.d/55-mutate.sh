# The mutation runner (tools/mutate) itself, after the builds whose presets
# it uses: a small sample of faults in filter/parse_char.cpp, which every
# system compiles, each tried on every build (posix, its sanitize build, dos,
# win32), beside a control fault that every one of them must catch: a tab
# read as a backspace. The runner fails the stage when it cannot run, when
# the control lives anywhere, or when it does not end with its counts.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ clang-14 libclang-rt-14-dev libgtest-dev python3 strace \
  locales libc-l10n dosbox googletest g++-mingw-w64-x86-64 wine64

control="filter/parse_char.cpp:44: constant: case 't': return 9;  ->  case 't': return 8;"
# The control must be a fault the runner would plant, on the line it names.
tools/mutate --list --only filter/parse_char.cpp | grep -qxF "$control" ||
  { echo "the control fault is no longer in filter/parse_char.cpp: name another"; exit 1; }

log=build/check-mutate.log
mkdir -p build
tools/mutate --only filter/parse_char.cpp --systems posix,dos,win32 --sample 2 --seed 3 \
  --control "$control" --every-build --workers 1 --jobs "$ZOLB_JOBS" \
  --workdir build/check-mutate | tee "$log"
grep -q "^3 of 3 faults planted on posix, sanitize, dos, win32: " "$log" ||
  { echo "the runner did not end with the counts of every fault"; exit 1; }
for build in posix sanitize dos win32; do
  grep -F "$control" "$log" | grep -q "$build caught: " ||
    { echo "the control fault was not caught by $build"; exit 1; }
done
rm -rf build/check-mutate
