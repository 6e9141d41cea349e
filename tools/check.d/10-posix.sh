# The native build with warnings as errors, by g++ and by the clang 14 that
# the stage installs (not whatever `clang++` names), and its tests; strace
# injects read errors into the catalog test (tests/posix/streams_test.py);
# locales and libc-l10n give tests/e2e/system_reason_test.py the sources of
# its locales and the C library's texts; gettext's msgunfmt and msgfmt and
# util-linux's unshare give tests/shipped/static_reason_test.py its Latin-1
# libc.mo and the mount namespace it is mounted in.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ clang-14 libgtest-dev python3 strace locales libc-l10n gettext util-linux
for preset in posix-gcc posix-clang; do
  cmake --preset $preset >/dev/null
  cmake --build --preset $preset -j "$ZOLB_JOBS"
  ctest --preset $preset -j "$ZOLB_JOBS"
done
