# GoogleTest for the unit tests: the host's installed package, or, in a cross
# build, the sources Debian's googletest package installs, built with the cross
# compiler (a cross toolchain brings no GoogleTest of its own). Sets
# `zolb_googletest_found`, and `zolb_googletest_package` to the Debian package
# that brings what is looked for.
set(zolb_googletest_found FALSE)
if(CMAKE_CROSSCOMPILING)
  set(zolb_googletest_package googletest)
  set(ZOLB_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  if(NOT EXISTS ${ZOLB_GOOGLETEST_SOURCE}/CMakeLists.txt)
    return()
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Our warning flags (and -Werror) are for our code, not GoogleTest's.
  get_directory_property(zolb_compile_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${ZOLB_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${zolb_compile_options}")
  foreach(target gtest gtest_main)
    if(NOT TARGET GTest::${target})
      add_library(GTest::${target} ALIAS ${target})
    endif()
  endforeach()
  set(zolb_googletest_found TRUE)
else()
  set(zolb_googletest_package libgtest-dev)
  find_package(GTest)
  set(zolb_googletest_found ${GTest_FOUND})
endif()
