# The POSIX program is linked statically where that works here, so that it
# starts in less time than a dynamic one can: no loader, no shared C library
# to map and relocate (docs/performance.md has the figures). And the
# .tar.gz's program must be static, so that it runs on any Linux of its
# processor, whatever C library the system has, or none (an empty root).
#
# A static PIE (its own load address random, as a dynamic program's) where
# the toolchain has the start file for it (glibc's rcrt1.o: amd64 and arm64),
# plain static elsewhere. A toolchain can take -static-pie and still make a
# dynamic program or a plain static one (musl-tools' specs ignore the flag),
# so the trial program is read: it must have no program interpreter, and a
# static PIE is a position-independent one (ELF type DYN); and it must run
# (through the emulator of a cross build): the sanitizers' run-times link
# statically with g++ and crash at start.
#
# Sets zolb_static_link to the link flag, or to nothing when no static link
# works here (no static C library, or the builder's flags need run-time
# libraries that have no static form, as the sanitizers' do); and
# zolb_program_link to the flag the program itself is linked with (by
# ZOLB_STATIC): -static-pie, or nothing for a dynamic program. Only a static
# PIE is taken for the program: a plain static one would lose its random
# load address. Where the program is static it is the .tar.gz's too;
# elsewhere platform/posix builds the target zolb_static (as static/zolb) for
# the .tar.gz when a static link works at all.
set(ZOLB_STATIC AUTO CACHE STRING
    "Link the program as a static PIE: AUTO (where the toolchain can), ON or OFF")
set_property(CACHE ZOLB_STATIC PROPERTY STRINGS AUTO ON OFF)
string(TOUPPER "${ZOLB_STATIC}" zolb_static_choice)
if(NOT zolb_static_choice MATCHES "^(AUTO|ON|OFF|YES|NO|TRUE|FALSE|1|0)$")
  message(FATAL_ERROR "ZOLB_STATIC is '${ZOLB_STATIC}': give AUTO, ON or OFF")
endif()

# The trial takes the builder's flags, all but g++'s -Werror=missing-profile
# of a profile-guided build, whose profile holds nothing of the trial.
function(zolb_find_static_link)
  string(REGEX REPLACE "(^| )-Werror=missing-profile( |$)" " " CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS}")
  set(zolb_static_link "" PARENT_SCOPE)
  if(ZOLB_SANITIZE OR NOT CMAKE_READELF)
    return()
  endif()
  set(trial "${PROJECT_BINARY_DIR}/CMakeFiles/zolb-static-trial")
  file(WRITE "${trial}/main.cpp" "#include <unistd.h>\nint main() { return write(1, \"\", 0); }\n")
  foreach(flag -static-pie -static)
    try_compile(linked "${trial}/${flag}" SOURCES "${trial}/main.cpp"
                LINK_OPTIONS ${flag} COPY_FILE "${trial}/program${flag}")
    if(linked)
      execute_process(COMMAND "${CMAKE_READELF}" -h -l "${trial}/program${flag}"
                      OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
      if(NOT failed AND NOT headers MATCHES "INTERP"
         AND (flag STREQUAL "-static" OR headers MATCHES "Type: +DYN"))
        set(ran 0)
        if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
          execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "${trial}/program${flag}"
                          RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
        endif()
        if(ran EQUAL 0)
          set(zolb_static_link ${flag} PARENT_SCOPE)
          return()
        endif()
      endif()
    endif()
  endforeach()
endfunction()
zolb_find_static_link()

set(zolb_program_link "")
if(zolb_static_choice STREQUAL "AUTO" OR zolb_static_choice)
  if(zolb_static_link STREQUAL "-static-pie")
    set(zolb_program_link -static-pie)
    message(STATUS "The program is linked as a static PIE")
  elseif(zolb_static_choice STREQUAL "AUTO")
    message(STATUS "The program is linked dynamically: no static PIE links and runs here"
                   " (-DZOLB_STATIC=ON makes this an error)")
  else()
    message(FATAL_ERROR "ZOLB_STATIC is ON, but no static PIE links and runs here"
                        " (a static C library with its rcrt1.o, flags without the sanitizers)")
  endif()
endif()

if(zolb_program_link)
  message(STATUS "The .tar.gz's program is the program itself")
elseif(zolb_static_link)
  message(STATUS "The .tar.gz's program is linked with ${zolb_static_link}")
else()
  message(STATUS "No static link works here: no .tar.gz (its program must be static)")
endif()
