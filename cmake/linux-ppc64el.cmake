# Cross build for Linux on 64-bit POWER, little-endian, POWER8 and later (Debian's ppc64el),
# run and tested under qemu-ppc64le; see linux-cross.cmake.
#
#   cmake -S . -B build-ppc64el -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-ppc64el.cmake
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(ZOLB_CROSS_TRIPLET powerpc64le-linux-gnu)
set(ZOLB_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
