# Every libFuzzer target, built by clang 14 with ASan and UBSan, first replays
# its seeds and every input that ever failed (fuzz/regressions/TARGET/), then
# fuzzes for ZOLB_FUZZ_SECONDS (20) from its seeds, all targets at once. A
# crash, a timeout, a leak or a failed property fails the stage; the input is
# kept in build/check-fuzz/work/TARGET/ and belongs in fuzz/regressions/TARGET/
# once the fault is fixed. Each target's final executions and coverage are
# printed.
set -euo pipefail
source tools/lib.sh
need_packages clang-14 libclang-rt-14-dev cmake ninja-build

dir=build/check-fuzz
seconds=${ZOLB_FUZZ_SECONDS:-20}
targets=(fuzz_catalog fuzz_unescape fuzz_parse_char fuzz_read_line fuzz_split fuzz_dos_text fuzz_copy)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$ZOLB_JOBS"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for t in "${targets[@]}"; do
  inputs=(fuzz/corpus/"$t"/*)
  [ -d fuzz/regressions/"$t" ] && inputs+=(fuzz/regressions/"$t"/*)
  if ! "$dir/$t" "${inputs[@]}" >"$dir/$t.replay.log" 2>&1; then
    cat "$dir/$t.replay.log"
    echo "$t: a seed or regression input fails"
    exit 1
  fi
  echo "$t: ${#inputs[@]} seed and regression inputs pass"
done

# A working copy of each corpus, so that what a run adds stays out of the tree.
rm -rf "$dir/work"
pids=()
for t in "${targets[@]}"; do
  work="$dir/work/$t"
  mkdir -p "$work/corpus"
  cp fuzz/corpus/"$t"/* "$work/corpus/"
  "$dir/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  work="$dir/work/$t"
  status=0
  wait "${pids[$i]}" || status=$?
  done_line=$(grep -a '[[:space:]]DONE[[:space:]]' "$work/log" | tail -1 || true)
  runs=$(grep -a 'stat::number_of_executed_units' "$work/log" | awk '{print $2}' || true)
  if [ "$status" != 0 ] || [ -z "$done_line" ]; then
    failed=1
    tail -n 60 "$work/log"
    echo "$t FAILED (status $status); its input: $(ls "$work"/crash-* "$work"/timeout-* "$work"/leak-* "$work"/oom-* 2>/dev/null | tr '\n' ' ')"
  else
    # "#N DONE cov: C ft: F corp: ...": executions, coverage (edges), features.
    echo "$t: $runs executions in ${seconds} s; $(echo "$done_line" | sed 's/^#[0-9]*[[:space:]]*DONE[[:space:]]*//')"
  fi
done
exit $failed
