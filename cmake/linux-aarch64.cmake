# Cross build for Linux on 64-bit Arm (Debian's arm64),
# run and tested under qemu-aarch64; see linux-cross.cmake.
#
#   cmake -S . -B build-aarch64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZOLB_CROSS_TRIPLET aarch64-linux-gnu)
set(ZOLB_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
