# bench/run, quickly: every part of it runs once (its build, the checks of the
# outputs and of the refused pipes, each shape with the input's pages dropped
# and read again, the floors, the start-up from the build tree, installed and
# of another build, the Markdown and the chart through bench/chart), on 1 MiB
# inputs, one round. A shared machine's figures are printed, not judged.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ python3 time perl sed python3-matplotlib
dir=build/check-bench
rm -rf "$dir"
mkdir -p "$dir"
cp docs/performance.md "$dir/performance.md"
bench/run --size 1M --rounds 1 --startup-runs 20 --work "$dir/work" \
  --other dynamic=build/bench/zolb_preloadable \
  --markdown "$dir/performance.md" --chart "$dir/performance.svg"
# The Markdown holds this run's tables, the floor and the other build's start-up among them.
for row in '| read() only |' 'into /dev/null: zolb / read() only' 'start-up into /dev/null, LANG unset: dynamic / tr'; do
  grep -qF "$row" "$dir/performance.md" || { echo "bench/run --markdown wrote no row '$row'"; exit 1; }
done
grep -q '<svg' "$dir/performance.svg" || { echo "bench/run --chart drew no SVG picture"; exit 1; }
echo "bench/run: every part ran; the Markdown and the chart in $dir"
