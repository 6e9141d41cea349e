# What the Linux cross builds share, on Debian 12: Debian's cross compiler
# g++-<triplet>, the target's C library under /usr/<triplet> (where Debian's
# cross packages put it), and qemu-user to run the target's programs on the
# build machine: ctest runs the tests through it, and the tests that start the
# program themselves are given it (their --emulator option).
#
# A processor's file sets ZOLB_CROSS_TRIPLET, ZOLB_CROSS_QEMU and
# CMAKE_SYSTEM_PROCESSOR, then includes this one:
#
#   cmake -S . -B build-aarch64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake
#   cmake --build build-aarch64 && ctest --test-dir build-aarch64
#
# Packages: g++-<triplet>, qemu-user, googletest (its sources, built with the
# cross compiler for the unit tests).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ZOLB_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZOLB_CROSS_TRIPLET}-g++)

# Debian's cross compilers find /usr/<triplet> themselves; CMake looks for the
# target's libraries and headers there alone, and for programs on the host.
set(ZOLB_CROSS_SYSROOT /usr/${ZOLB_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${ZOLB_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's dynamic loader and libraries come from the sysroot (-L).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${ZOLB_CROSS_QEMU} -L ${ZOLB_CROSS_SYSROOT})
