# Build against musl, the C library of Alpine and other small Linux systems,
# with Debian's musl-tools: the system's g++ with musl's specs file, which puts
# musl's headers, start files and libc.a in place of glibc's. The program is
# linked statically (musl-tools has no dynamic C++ setup, and the specs make
# a plain static program of -static; they ignore -static-pie), so it runs on
# any Linux of this processor. The core and the POSIX platform use no C++
# library, so none is needed. No tests link here (GoogleTest needs glibc's
# libstdc++); the end-to-end table is run against the program from outside:
#
#   cmake -S . -B build-musl -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/linux-musl.cmake
#   cmake --build build-musl
#   python3 tests/e2e/run.py --system posix --program build-musl/zolb --version 1.0.0
#
# Packages: musl-tools (and g++).
set(ZOLB_MUSL_SPECS "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-musl/musl-gcc.specs"
    CACHE FILEPATH "musl-tools' specs file for the system's gcc")
if(NOT EXISTS "${ZOLB_MUSL_SPECS}")
  message(FATAL_ERROR "${ZOLB_MUSL_SPECS} not found: install musl-tools")
endif()

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CXX_FLAGS_INIT "-specs ${ZOLB_MUSL_SPECS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZOLB_TESTS OFF CACHE STRING "Build the tests: AUTO, ON or OFF")
