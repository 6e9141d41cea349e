# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the date that the
# .tar.gz's entries carry. SOURCE_DATE_EPOCH when the builder gives it, else
# the date of the source's last commit, else (a source without its history,
# such as one made by git archive, whose files carry the commit's date) that
# of its CMakeLists.txt; so that two builds of one source give one archive.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND git -C "${CPACK_ZOLB_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE date RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed OR NOT date MATCHES "^[0-9]+$")
    file(TIMESTAMP "${CPACK_ZOLB_SOURCE_DIR}/CMakeLists.txt" date "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${date}")
endif()
