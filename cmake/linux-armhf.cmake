# Cross build for Linux on 32-bit Arm with hardware floating point, ARMv7 (Debian's armhf),
# run and tested under qemu-arm; see linux-cross.cmake.
#
#   cmake -S . -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(ZOLB_CROSS_TRIPLET arm-linux-gnueabihf)
set(ZOLB_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
