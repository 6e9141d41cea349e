# Cross build for the Windows console: zolb.exe with MinGW-w64 (x86_64).
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-win32 --target zolb        # -> build-win32/zolb.exe
#
# The compilers of the posix thread model: GoogleTest, built from source for
# the tests, does not compile with the win32 model's std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZOLB_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZOLB_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOLB_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOLB_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZOLB_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: zolb.exe and the test programs need no DLL beyond the system's
# (no libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll beside them).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and gtest discovery run the cross-built programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)

set(ZOLB_PLATFORM win32 CACHE STRING "Platform seam implementation (a folder of platform/)")
