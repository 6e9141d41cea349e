# A page of the source tree (README.md, docs/*.md) as it is installed in the
# documentation folder, beside the other installed pages:
#   cmake -DINPUT=README.md -DOUTPUT=doc/README.md -DPAGES=catalogs.md,large-inputs.md
#         -DLICENSE_FILE=LICENSE -P cmake/user-doc.cmake
# The source pages keep what their examples' test needs; installed, a page
# loses the test markers (<!-- example: ... -->), runs its examples with the
# installed catalogs instead of the source tree's nls/, links the installed
# pages (PAGES, separated by commas) beside it, names those not installed as
# pages of the source tree, and names the licence by the file that the
# installation has (LICENSE_FILE: LICENSE, or a packager's own, such as
# Debian's copyright).
foreach(required INPUT OUTPUT LICENSE_FILE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "user-doc.cmake: give -D${required}=...")
  endif()
endforeach()

string(REPLACE "," ";" PAGES "${PAGES}")
file(READ "${INPUT}" text)
string(REGEX REPLACE "<!-- example: [^\n]* -->\n" "" text "${text}")
# The examples' commands find the source tree's catalogs through NLSPATH; the
# installed program finds its own.
string(REPLACE " NLSPATH=$PWD/nls " " " text "${text}")
foreach(page IN LISTS PAGES)
  string(REPLACE "[docs/${page}](" "[${page}](" text "${text}")
  string(REPLACE "](docs/${page})" "](${page})" text "${text}")
endforeach()
string(REGEX REPLACE "\\[(docs/[^]]*)\\]\\(docs/[^)]*\\)" "\\1 in the source tree" text "${text}")
string(REGEX REPLACE "\\[([^]]*)\\]\\(docs/([^)]*)\\)" "\\1 (docs/\\2 in the source tree)" text "${text}")
string(REPLACE "(see LICENSE)" "(see ${LICENSE_FILE})" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
