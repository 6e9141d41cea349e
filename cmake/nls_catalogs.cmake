# The table of the shipped catalogs, nls/catalogs, as the build reads it, and
# its territory rules (the table's header says what they are for).
# tools/nls_catalogs.py is the same table and rules for the tools and tests in
# Python; tests/shipped/install_test.py checks that the links the install
# makes are the ones it lists. Sets, in the including scope:
#   zolb_catalogs                     the catalog files nls/zolb.*
#   zolb_catalog_names                the table's catalogs in order ("de", "pt_B")
#   zolb_catalog_<name>_code_page     its DOS code page ("850")
#   zolb_catalog_<name>_territories   its territories (ISO 3166-1 codes)
#   zolb_catalog_<name>_alone         TRUE for the catalog that answers for
#                                     its language alone: zolb.LL itself, or
#                                     else the first listed for the language
#   zolb_links                        NAME=CATALOG: the POSIX install links
#                                     zolb.NAME to zolb.CATALOG
set(zolb_nls "${PROJECT_SOURCE_DIR}/nls")
file(GLOB zolb_catalogs LIST_DIRECTORIES false CONFIGURE_DEPENDS "${zolb_nls}/zolb.*")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${zolb_nls}/catalogs")

file(STRINGS "${zolb_nls}/catalogs" zolb_rows REGEX "^[^#]")
set(zolb_catalog_names)
set(zolb_languages_seen)
foreach(row IN LISTS zolb_rows)
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(LENGTH fields count)
  if(count LESS 3)
    message(FATAL_ERROR "nls/catalogs: '${row}' needs a catalog, a code page and territories")
  endif()
  list(GET fields 0 name)
  if(NOT EXISTS "${zolb_nls}/zolb.${name}")
    message(FATAL_ERROR "nls/catalogs names zolb.${name}, which nls/ does not hold")
  endif()
  list(APPEND zolb_catalog_names "${name}")
  list(GET fields 1 zolb_catalog_${name}_code_page)
  list(SUBLIST fields 2 -1 zolb_catalog_${name}_territories)
  string(SUBSTRING "${name}" 0 2 language)
  set(zolb_catalog_${name}_alone FALSE)
  if(name STREQUAL language OR (NOT language IN_LIST zolb_languages_seen
                                AND NOT EXISTS "${zolb_nls}/zolb.${language}"))
    set(zolb_catalog_${name}_alone TRUE)
  endif()
  list(APPEND zolb_languages_seen "${language}")
endforeach()

# The POSIX links: LL_T (T a territory's first letter) for each territory, as
# LANG=LL_TT.UTF-8 looks for zolb.LL_T; LL-T for a catalog of its own for one
# territory, zolb.LL_T (LANG=LL-TT); LL for the catalog that answers for its
# language alone.
set(zolb_links)
foreach(catalog IN LISTS zolb_catalog_names)
  string(SUBSTRING "${catalog}" 0 2 language)
  set(names)
  foreach(territory IN LISTS zolb_catalog_${catalog}_territories)
    string(SUBSTRING "${territory}" 0 1 initial)
    list(APPEND names "${language}_${initial}")
  endforeach()
  if(catalog MATCHES "^.._(.)$")
    list(APPEND names "${language}-${CMAKE_MATCH_1}")
  endif()
  if(zolb_catalog_${catalog}_alone)
    list(APPEND names "${language}")
  endif()
  list(REMOVE_DUPLICATES names)
  foreach(name IN LISTS names)
    if(name STREQUAL catalog OR "${zolb_link_${name}}" STREQUAL catalog)
      continue()
    endif()
    if(DEFINED zolb_link_${name})
      message(FATAL_ERROR "nls/catalogs: zolb.${name} would serve both zolb.${zolb_link_${name}} and zolb.${catalog}")
    endif()
    if(EXISTS "${zolb_nls}/zolb.${name}")
      message(FATAL_ERROR "nls/catalogs: the link zolb.${name} would hide the catalog of that name")
    endif()
    set(zolb_link_${name} "${catalog}")
    list(APPEND zolb_links "${name}=${catalog}")
  endforeach()
endforeach()
