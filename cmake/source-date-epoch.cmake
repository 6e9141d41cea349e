# zolb_source_date_epoch: the time that the packages' entries and zolb.exe's
# link time carry, so that two builds of one source give the same bytes: the
# environment's SOURCE_DATE_EPOCH when it is set, else the last commit's
# date, else that of debian/changelog's latest entry (a source tree without
# git).
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(zolb_source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  set(zolb_source_date_epoch "")
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE zolb_source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE git_status)
    if(NOT git_status EQUAL 0)
      set(zolb_source_date_epoch "")
    endif()
  endif()
  if(zolb_source_date_epoch STREQUAL "")
    # " -- NAME <ADDRESS>  Fri, 18 Dec 2026 12:00:00 +0000"
    file(STRINGS "${PROJECT_SOURCE_DIR}/debian/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
    if(NOT trailer MATCHES ">  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
      message(FATAL_ERROR "debian/changelog: no date in '${trailer}'")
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
    math(EXPR zolb_source_date_epoch
         "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6} - ${offset}")
  endif()
endif()
