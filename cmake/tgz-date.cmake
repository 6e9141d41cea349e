# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the date that the
# .tar.gz's entries carry, by the rule of cmake/source-date-epoch.cmake, taken
# as cpack packs (a SOURCE_DATE_EPOCH given to cpack holds).
include("${CPACK_ZOLB_SOURCE_DIR}/cmake/source-date-epoch.cmake")
zolb_source_date("${CPACK_ZOLB_SOURCE_DIR}" date)
set(ENV{SOURCE_DATE_EPOCH} "${date}")
