# The DOS build: ZOLB.COM and RUNNER.COM from the host's g++ -m16 (warnings
# are errors), then the e2e table against ZOLB.COM in DOSBox, every case in
# one headless DOSBox start.
set -euo pipefail
source tools/lib.sh
need_packages dosbox
dir=build/check-dos
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake -DZOLB_WERROR=ON >/dev/null
cmake --build "$dir" -j "$ZOLB_JOBS"
echo "ZOLB.COM: $(stat -c %s "$dir/ZOLB.COM") bytes"
python3 tests/e2e/run.py --system dos --program "$dir/ZOLB.COM"
