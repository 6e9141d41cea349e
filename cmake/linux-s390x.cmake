# Cross build for Linux on IBM Z, 64-bit, big-endian (Debian's s390x),
# run and tested under qemu-s390x; see linux-cross.cmake.
#
#   cmake -S . -B build-s390x -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-s390x.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZOLB_CROSS_TRIPLET s390x-linux-gnu)
set(ZOLB_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
