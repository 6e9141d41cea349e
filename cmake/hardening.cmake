# Every program is hardened as the system's own programs are, whoever builds
# it: a strong stack protector; _FORTIFY_SOURCE, 3 where the compiler and the
# C library take it, else 2, in an optimised build (it checks nothing without
# optimisation, and glibc warns of it); full RELRO, the GOT and its PLT part
# read-only after start-up, which BIND_NOW's immediate binding allows; and
# control-flow protection (x86's CET, -fcf-protection) where the compiler and
# the target take it. Windows programs get ASLR with high-entropy addresses
# and NX (their linker's DLL characteristics).
#
# Each flag is asked of the compiler or the linker with the build's own flags
# (a cross compiler, musl's specs), not read from a list of compilers: one
# that is refused is left out, and the configure says which were taken. The
# flags are put BEFORE the builder's own (CMAKE_CXX_FLAGS,
# CMAKE_EXE_LINKER_FLAGS, as debhelper passes dpkg-buildflags'), so that a
# builder's -fno-stack-protector, -Wl,-z,lazy or own _FORTIFY_SOURCE has the
# last word. A builder who names _FORTIFY_SOURCE at all gets no second
# definition from us: two on one command line make the compiler warn, which
# -Werror makes an error.
#
# DOS takes none of it: in real mode there are no pages to make read-only or
# non-executable, no loader to bind or relocate, and a stack protector needs a
# guard and a failure handler from a run-time that ZOLB.COM does not link
# (cmake/dos.cmake gives -fno-stack-protector -fcf-protection=none).
#
# Sets zolb_hardening to what was taken, for the configure's message.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

function(zolb_harden)
  set(taken "")
  set(compile "")
  set(link "")
  # The trials take the builder's flags of this build type, all but the
  # profile of a profile-guided build (-fprofile-use, g++'s
  # -Werror=missing-profile), which holds nothing of a trial: its warnings
  # would fail the trial of _FORTIFY_SOURCE, and the build that uses the
  # profile would then not be the one that made it.
  set(builder_cxx_flags "${CMAKE_CXX_FLAGS}")
  separate_arguments(words UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  list(FILTER words EXCLUDE REGEX "^(-Werror=missing-profile|-fprofile-use(=.*)?)$")
  list(JOIN words " " CMAKE_CXX_FLAGS)
  set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
  set(CMAKE_REQUIRED_QUIET ON)

  check_cxx_compiler_flag(-fstack-protector-strong ZOLB_CXX_STACK_PROTECTOR_STRONG)
  if(ZOLB_CXX_STACK_PROTECTOR_STRONG)
    list(APPEND compile -fstack-protector-strong)
    list(APPEND taken -fstack-protector-strong)
  endif()
  check_cxx_compiler_flag(-fcf-protection ZOLB_CXX_CF_PROTECTION)
  if(ZOLB_CXX_CF_PROTECTION)
    list(APPEND compile -fcf-protection)
    list(APPEND taken -fcf-protection)
  endif()

  # _FORTIFY_SOURCE: the level the C library's headers really take (glibc's
  # __USE_FORTIFY_LEVEL, MinGW-w64's __MINGW_FORTIFY_LEVEL, which stops at 2;
  # musl has none), in an optimised build (the build type's flags define
  # __OPTIMIZE__), and not where the builder's flags name it themselves.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}" MATCHES "_FORTIFY_SOURCE")
    foreach(level 3 2)
      set(CMAKE_REQUIRED_FLAGS "-D_FORTIFY_SOURCE=${level} -Werror")
      check_cxx_source_compiles("
        #include <string.h>
        #ifndef __OPTIMIZE__
        #error not an optimised build
        #endif
        #if !(__USE_FORTIFY_LEVEL == ${level} || __MINGW_FORTIFY_LEVEL == ${level})
        #error the C library does not take this level
        #endif
        int main(int count, char **) { char a[4]; memset(a, count, sizeof a); return a[3]; }"
        ZOLB_CXX_FORTIFY_SOURCE_${level})
      if(ZOLB_CXX_FORTIFY_SOURCE_${level})
        list(APPEND compile -D_FORTIFY_SOURCE=${level})
        list(APPEND taken _FORTIFY_SOURCE=${level})
        break()
      endif()
    endforeach()
  endif()
  unset(CMAKE_REQUIRED_FLAGS)

  # Full RELRO (ELF linkers), then the Windows linker's ASLR, high-entropy
  # addresses and NX, which binutils gives by default since 2.36 but an
  # older one, or a builder's flags, may not.
  check_linker_flag(CXX "-Wl,-z,relro,-z,now" ZOLB_LINKER_RELRO_NOW)
  if(ZOLB_LINKER_RELRO_NOW)
    list(APPEND link "-Wl,-z,relro,-z,now")
    list(APPEND taken "-z relro -z now")
  endif()
  check_linker_flag(CXX "-Wl,--dynamicbase,--high-entropy-va,--nxcompat" ZOLB_LINKER_PE_ASLR_NX)
  if(ZOLB_LINKER_PE_ASLR_NX)
    list(APPEND link "-Wl,--dynamicbase,--high-entropy-va,--nxcompat")
    list(APPEND taken "--dynamicbase --high-entropy-va --nxcompat")
  endif()

  list(JOIN compile " " compile)
  list(JOIN link " " link)
  string(STRIP "${compile} ${builder_cxx_flags}" cxx_flags)
  string(STRIP "${link} ${CMAKE_EXE_LINKER_FLAGS}" exe_flags)
  set(CMAKE_CXX_FLAGS "${cxx_flags}" PARENT_SCOPE)
  set(CMAKE_EXE_LINKER_FLAGS "${exe_flags}" PARENT_SCOPE)
  list(JOIN taken ", " taken)
  set(zolb_hardening "${taken}" PARENT_SCOPE)
endfunction()

if(NOT ZOLB_PLATFORM STREQUAL "dos")
  zolb_harden()
  message(STATUS "Hardening: ${zolb_hardening}")
endif()
