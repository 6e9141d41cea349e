# The build against musl, Alpine's C library (cmake/linux-musl.cmake: Debian's
# musl-tools, a static program), warnings as errors: it needs no shared
# library, passes the end-to-end table, and, installed into a prefix and run
# in an otherwise empty root (no /proc, no C library: as root only), finds
# its catalogs beside itself and translates. The build is the preset musl
# (CMakePresets.json); the rest, which no ctest runs, is here.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ musl-tools python3 binutils
version=$(project_version)
dir=build/check-musl
cmake --preset musl >/dev/null
cmake --build --preset musl -j "$ZOLB_JOBS"
if readelf -lW "$dir/zolb" | grep -q INTERP || readelf -dW "$dir/zolb" | grep -q NEEDED; then
  echo "the musl program is not static:"; readelf -lW -dW "$dir/zolb"; exit 1
fi
python3 tests/e2e/run.py --system posix --program "$dir/zolb" --version "$version"

if [ "$(id -u)" != 0 ]; then
  echo "no empty-root run: it needs root"
  exit 0
fi
chroot=$(command -v chroot)
root=$dir/empty-root
rm -rf "$root"
mkdir -p "$root"
cmake --install "$dir" --prefix "$root/opt/zolb" >/dev/null
shown=$(env -i LANG=de_DE.UTF-8 "$chroot" "$root" /opt/zolb/bin/zolb 2>&1 >/dev/null | head -n 1 || true)
[ "$shown" = "ZOLB: Zu wenige Argumente" ] || { echo "in an empty root the musl program shows '$shown'"; exit 1; }
out=$(printf 'banana\n' | env -i "$chroot" "$root" /opt/zolb/bin/zolb a o)
[ "$out" = bonono ] || { echo "in an empty root the musl program writes '$out'"; exit 1; }
echo "musl: static, e2e passed, German and a translation in an empty root"
