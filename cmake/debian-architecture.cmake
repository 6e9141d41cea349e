# ZOLB_DEBIAN_ARCHITECTURE: the processor the build is for, as Debian names it
# (amd64, arm64, armhf, s390x, ppc64el, ...), from the multiarch tuple of the
# compiler's libraries (aarch64-linux-gnu); for a tuple not in the table, its
# processor part, and without one, CMake's name of the processor.
set(zolb_debian_architectures
  x86_64-linux-gnu=amd64 aarch64-linux-gnu=arm64 arm-linux-gnueabihf=armhf
  arm-linux-gnueabi=armel i386-linux-gnu=i386 powerpc64le-linux-gnu=ppc64el
  s390x-linux-gnu=s390x mips64el-linux-gnuabi64=mips64el riscv64-linux-gnu=riscv64
  powerpc64-linux-gnu=ppc64 loongarch64-linux-gnu=loong64 x86_64-linux-gnux32=x32)

set(zolb_tuple "${CMAKE_CXX_LIBRARY_ARCHITECTURE}")
if(zolb_tuple)
  string(REGEX REPLACE "-.*" "" ZOLB_DEBIAN_ARCHITECTURE "${zolb_tuple}")
else()
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" ZOLB_DEBIAN_ARCHITECTURE)
endif()
foreach(pair IN LISTS zolb_debian_architectures)
  if(pair MATCHES "^(.*)=(.*)$" AND CMAKE_MATCH_1 STREQUAL zolb_tuple)
    set(ZOLB_DEBIAN_ARCHITECTURE "${CMAKE_MATCH_2}")
  endif()
endforeach()
