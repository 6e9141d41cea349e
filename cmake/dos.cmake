# Cross-builds ZOLB.COM for DOS in real mode with the host's g++:
#   cmake -S . -B build-dos -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake
#   cmake --build build-dos          # build-dos/ZOLB.COM
#
# g++ -m16 emits 16-bit code that uses the 386's 32-bit registers and
# operand prefixes, so the program needs a 386 or later. There is no DOS C
# library and no compiler run-time: platform/dos provides everything,
# including the helpers the compiler calls on its own (memcpy, memset).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER g++)
endif()

set(ZOLB_PLATFORM dos CACHE STRING "Platform seam implementation" FORCE)
# The unit tests run on the host build; the tests of this one (ZOLB.COM in
# DOSBox: the e2e table and the .zip) are in tests/CMakeLists.txt.

# -fno-pie: Debian's g++ makes position-independent code by default, whose
#   link asks for _GLOBAL_OFFSET_TABLE_.
# -mpreferred-stack-boundary=2: no 16-byte realignment of the stack, which a
#   real-mode program gains nothing from.
# -fno-stack-protector, -fcf-protection=none: nothing to call, and endbr32 is
#   no 386 instruction.
set(CMAKE_CXX_FLAGS_INIT
  "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pie -fno-threadsafe-statics \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fcf-protection=none \
-mpreferred-stack-boundary=2 -mregparm=3 -ffunction-sections -fdata-sections")
# Size matters more than speed in a 64 KiB segment. (The _INIT variables
# would only put -Os before CMake's own -O3.)
set(CMAKE_CXX_FLAGS_RELEASE "-Os" CACHE STRING "Flags of the Release build")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -no-pie -static -Wl,--gc-sections -Wl,--build-id=none")

# The compiler cannot link a test program without the linker script.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The .COM layout every DOS program of this build links with.
set(ZOLB_DOS_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/dos.ld)
