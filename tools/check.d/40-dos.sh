# The DOS build: ZOLB.COM and RUNNER.COM from the host's g++ -m16 (warnings
# are errors), then its tests through ctest: the e2e table against ZOLB.COM
# in DOSBox, every case in one headless DOSBox start, and the .zip, whose
# ZOLB.COM runs each language from it in DOSBox.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build python3 dosbox
dir=build/check-dos
cmake --preset dos >/dev/null
cmake --build --preset dos -j "$ZOLB_JOBS"
echo "ZOLB.COM: $(stat -c %s "$dir/ZOLB.COM") bytes"
ctest --preset dos -j "$ZOLB_JOBS"
