# What the tests need besides the compiler: GoogleTest (cmake/googletest.cmake)
# for the unit tests, which the DOS build has none of, and a Python 3
# interpreter, which runs the end-to-end table and the checks of the shipped
# files. Sets `zolb_tests_missing` to the names of those not found, with the
# Debian package of each, or to nothing.
set(zolb_tests_missing)
if(NOT ZOLB_PLATFORM STREQUAL "dos")
  include(${PROJECT_SOURCE_DIR}/cmake/googletest.cmake)
  if(NOT zolb_googletest_found)
    list(APPEND zolb_tests_missing "GoogleTest (Debian: ${zolb_googletest_package})")
  endif()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  list(APPEND zolb_tests_missing "Python 3 (Debian: python3)")
endif()
list(JOIN zolb_tests_missing " and " zolb_tests_missing)
