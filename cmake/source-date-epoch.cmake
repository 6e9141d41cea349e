# zolb_source_date(SOURCE OUT): the date that the packages carry, so that two
# builds of one source give the same bytes. One rule for the .zip (its entries
# and zolb.exe's link time, taken when the build is configured) and the
# .tar.gz (its entries, taken when cpack packs it, cmake/tgz-date.cmake):
#  1. SOURCE_DATE_EPOCH, when the environment sets it (dpkg-buildpackage sets
#     it from debian/changelog);
#  2. else the last commit's date, when git answers for SOURCE itself: git
#     may be missing, refuse a tree of another owner, or answer for an
#     enclosing work tree, as it does for an unpacked source package inside
#     one, whose commits are not this source's;
#  3. else the date of debian/changelog's latest entry.
function(zolb_source_date source out)
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND git -C "${source}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${source}" here)
    file(REAL_PATH "${top}" top)
    if(top STREQUAL here)
      execute_process(COMMAND git -C "${source}" log -1 --format=%ct
                      OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE failed ERROR_QUIET)
      if(NOT failed AND date MATCHES "^[0-9]+$")
        set(${out} "${date}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()
  # " -- NAME <ADDRESS>  Fri, 18 Dec 2026 12:00:00 +0000"
  file(STRINGS "${source}/debian/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES ">  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${source}/debian/changelog: no date in '${trailer}'")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" month)
  # Days since 1970-01-01 of a proleptic Gregorian date, for years after 0.
  math(EXPR month "${month} + 1")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  if(month GREATER 2)
    math(EXPR day_of_year "(153 * (${month} - 3) + 2) / 5 + ${day} - 1")
  else()
    math(EXPR day_of_year "(153 * (${month} + 9) + 2) / 5 + ${day} - 1")
  endif()
  math(EXPR days "${era} * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year} - 719468")
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  math(EXPR date "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6} - ${offset}")
  set(${out} "${date}" PARENT_SCOPE)
endfunction()
