# The copy loop's kernel is vectorised however a packager builds it: g++ and
# clang in every build type, Debian's package flags, LTO (x86-64: its SSE2,
# AVX2 and AVX-512BW builds), aarch64 (NEON) and Windows.
set -euo pipefail
source tools/lib.sh
need_packages cmake ninja-build g++ clang-14 llvm-14-linker-tools dpkg-dev python3 g++-aarch64-linux-gnu g++-mingw-w64-x86-64
tools/vectorised
