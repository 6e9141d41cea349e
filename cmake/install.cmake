# Installation and packages. POSIX: the program, its man page, the shipped
# catalogs with their territory links, the documents; CPack makes a .tar.gz of
# them (the Debian package is made by debian/). DOS and Windows: the program,
# the catalogs converted to the consoles' code pages, README.TXT, LICENSE.TXT
# and NEWS.TXT; CPack makes a .zip.
include(GNUInstallDirs)

# The catalog directory the POSIX program reads when NLSPATH is unset. Empty
# means <datadir>/zolb/nls of the install prefix, worked out anew at every
# configure, so a changed CMAKE_INSTALL_PREFIX is followed.
set(ZOLB_NLS_DIR "" CACHE STRING
    "Catalog directory used when NLSPATH is unset (empty: <datadir>/zolb/nls)")
if(ZOLB_NLS_DIR)
  set(zolb_nls_dir "${ZOLB_NLS_DIR}")
else()
  set(zolb_nls_dir "${CMAKE_INSTALL_FULL_DATADIR}/zolb/nls")
endif()

# Inside the prefix the catalogs are installed relative to it, so that CPack's
# staging and `cmake --install --prefix` move them along; elsewhere, as given.
file(RELATIVE_PATH zolb_nls_destination "${CMAKE_INSTALL_PREFIX}" "${zolb_nls_dir}")
if(zolb_nls_destination MATCHES "^\\.\\./" OR zolb_nls_destination STREQUAL "..")
  set(zolb_nls_destination "${zolb_nls_dir}")
endif()

# The file of the documentation folder that holds the licence: LICENSE, from
# the source tree; or one that a packager puts there instead (Debian's
# copyright), which the README then names, and LICENSE is not installed.
set(ZOLB_LICENSE_FILE LICENSE CACHE STRING
    "The licence's file in the documentation folder (other than LICENSE: the packager's own)")

# The shipped catalogs, their table and its territory rules.
include(${CMAKE_CURRENT_LIST_DIR}/nls_catalogs.cmake)

if(ZOLB_PLATFORM STREQUAL "posix")
  target_compile_definitions(zolb_platform_posix PRIVATE "ZOLB_NLS_DIR=\"${zolb_nls_dir}\"")
  # Catalogs installed inside the prefix move along with the program: it
  # finds them this way from its own folder (../share/zolb/nls), wherever the
  # prefix went. Catalogs outside it stay where they were configured.
  if(NOT IS_ABSOLUTE "${zolb_nls_destination}" AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    file(RELATIVE_PATH zolb_nls_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${zolb_nls_destination}")
    target_compile_definitions(zolb_platform_posix PRIVATE "ZOLB_NLS_FROM_BIN=\"${zolb_nls_from_bin}\"")
  endif()

  # The man page names the version, the catalog folder this build reads and
  # the shipped catalogs, each with the language its first line names
  # ("# German, UTF-8").
  string(REPLACE "-" "\\-" ZOLB_MAN_NLS_DIR "${zolb_nls_dir}")
  # How an unset NLSPATH leads to the catalogs: beside the program when they
  # move along with it, else the configured folder alone.
  if(zolb_nls_from_bin)
    string(REPLACE "-" "\\-" from_bin "${zolb_nls_from_bin}")
    set(ZOLB_MAN_NLS_SEARCH ":
.IR DIR /${from_bin},
where
.I DIR
is the folder that holds the program, as
.I /proc/self/exe
names it or, where
.I /proc
is not mounted, the path it was started by, with links resolved: a link to
.B zolb
elsewhere leads to the catalogs beside the program it names.
Where neither tells, or that folder does not exist, it searches
.IR ${ZOLB_MAN_NLS_DIR} ,
the folder the build was configured for.")
    set(ZOLB_MAN_NLS_FILES ".TP
.IR DIR /${from_bin}/zolb.*
The message catalogs, beside the folder
.I DIR
that holds the program (see
.BR NLSPATH ).
")
    set(ZOLB_MAN_NLS_CONFIGURED " of the configured installation, searched when the program cannot tell where it lies")
  else()
    set(ZOLB_MAN_NLS_SEARCH ",\n.IR ${ZOLB_MAN_NLS_DIR} .")
    set(ZOLB_MAN_NLS_FILES "")
    set(ZOLB_MAN_NLS_CONFIGURED "")
  endif()
  set(ZOLB_MAN_LANGUAGES "")
  foreach(catalog IN LISTS zolb_catalogs)
    get_filename_component(name "${catalog}" NAME)
    file(STRINGS "${catalog}" comment LIMIT_COUNT 1)
    if(NOT comment MATCHES "^# (.+), UTF-8$")
      message(FATAL_ERROR "${catalog}: the first line '${comment}' names no language")
    endif()
    string(APPEND ZOLB_MAN_LANGUAGES "\\fB${name}\\fR\t${CMAKE_MATCH_1}\n")
  endforeach()
  configure_file(man/zolb.1.in "${PROJECT_BINARY_DIR}/zolb.1" @ONLY)

  # `cmake --install` and the .deb take the program as built; the .tar.gz
  # takes a static one (cmake/static-program.cmake): the program itself where
  # it is static, else zolb_static, of its own component so that nothing
  # else installs it.
  install(TARGETS zolb RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT program)
  set(zolb_tgz_program_component program)
  if(NOT zolb_program_link AND zolb_static_link)
    install(TARGETS zolb_static RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
            COMPONENT static_program EXCLUDE_FROM_ALL)
    set(zolb_tgz_program_component static_program)
  endif()
  install(FILES "${PROJECT_BINARY_DIR}/zolb.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES ${zolb_catalogs} DESTINATION "${zolb_nls_destination}")

  # The documents beside the README, as the installation holds them
  # (cmake/user-doc.cmake): the README and the user's pages of docs/, made at
  # build time from the source pages.
  set(zolb_doc_pages catalogs.md large-inputs.md)
  list(JOIN zolb_doc_pages "," zolb_doc_page_list)
  set(zolb_docs "")
  foreach(page IN ITEMS README.md ${zolb_doc_pages})
    set(input "${PROJECT_SOURCE_DIR}/docs/${page}")
    if(page STREQUAL "README.md")
      set(input "${PROJECT_SOURCE_DIR}/README.md")
    endif()
    add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/doc/${page}"
      COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${PROJECT_BINARY_DIR}/doc/${page}
              -DPAGES=${zolb_doc_page_list} -DLICENSE_FILE=${ZOLB_LICENSE_FILE}
              -P "${PROJECT_SOURCE_DIR}/cmake/user-doc.cmake"
      DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/user-doc.cmake"
      COMMENT "Making the installed ${page}"
      VERBATIM)
    list(APPEND zolb_docs "${PROJECT_BINARY_DIR}/doc/${page}")
  endforeach()
  add_custom_target(zolb_docs ALL DEPENDS ${zolb_docs})
  install(FILES ${zolb_docs} NEWS DESTINATION "${CMAKE_INSTALL_DOCDIR}")
  if(ZOLB_LICENSE_FILE STREQUAL "LICENSE")
    install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}")
  endif()

  if(IS_ABSOLUTE "${zolb_nls_destination}")
    set(zolb_nls_at_install "\$ENV{DESTDIR}${zolb_nls_destination}")
  else()
    set(zolb_nls_at_install "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zolb_nls_destination}")
  endif()
  foreach(link IN LISTS zolb_links)
    string(REPLACE "=" ";" link "${link}")
    list(GET link 0 name)
    list(GET link 1 catalog)
    install(CODE "
      message(STATUS \"Linking: ${zolb_nls_at_install}/zolb.${name} -> zolb.${catalog}\")
      file(CREATE_LINK \"zolb.${catalog}\" \"${zolb_nls_at_install}/zolb.${name}\" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${zolb_nls_at_install}/zolb.${name}\")")
  endforeach()

  # The .tar.gz: one folder, zolb-VERSION-linux-ARCH (named for the
  # processor as Debian names it; the package of a cross build too), holding
  # bin/, share/ as installed under a prefix, to be unpacked where the user
  # wants (/opt, ~/.local): the program finds its catalogs from its own
  # folder. Its entries are owned by 0:0 and dated by the rule of
  # cmake/source-date-epoch.cmake, whoever makes it (cmake/tgz-entries.cmake).
  if(zolb_static_link)
    set(CPACK_PACKAGE_NAME zolb)
    set(CPACK_PACKAGE_VENDOR "The ZOLB developers")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "filter that translates one character into another")
    set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
    set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
    set(CPACK_GENERATOR TGZ)
    include(${PROJECT_SOURCE_DIR}/cmake/debian-architecture.cmake)
    set(CPACK_SYSTEM_NAME "linux-${ZOLB_DEBIAN_ARCHITECTURE}")
    set(CPACK_STRIP_FILES ON)
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENTS_ALL Unspecified ${zolb_tgz_program_component})
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_ARCHIVE_FILE_NAME "zolb-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
    set(CPACK_ZOLB_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
    set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/tgz-date.cmake")
    set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/tgz-entries.cmake")
    set(CPACK_SOURCE_GENERATOR "")
    include(CPack)
  endif()
elseif(ZOLB_PLATFORM STREQUAL "win32" OR ZOLB_PLATFORM STREQUAL "dos")
  # The catalogs as the consoles show them, made by tools/dos-catalogs at
  # build time; the program looks for them through NLSPATH only.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(zolb_dos_nls "${PROJECT_BINARY_DIR}/dos-nls")
  add_custom_command(OUTPUT "${zolb_dos_nls}.stamp"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${zolb_dos_nls}"
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tools/dos-catalogs"
            "${PROJECT_SOURCE_DIR}/nls" "${zolb_dos_nls}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${zolb_dos_nls}.stamp"
    DEPENDS "${PROJECT_SOURCE_DIR}/tools/dos-catalogs" "${PROJECT_SOURCE_DIR}/tools/nls_catalogs.py"
            "${PROJECT_SOURCE_DIR}/nls/catalogs"
            ${zolb_catalogs}
    COMMENT "Converting the catalogs for the DOS and Windows consoles"
    VERBATIM)
  add_custom_target(zolb_dos_catalogs ALL DEPENDS "${zolb_dos_nls}.stamp")
  # `--target zolb` then `cpack` makes the whole .zip.
  add_dependencies(zolb zolb_dos_catalogs)

  # README.TXT's list of languages: the LANG value that reaches each catalog
  # on these systems (tools/dos-catalogs names the files to match).
  set(ZOLB_ZIP_LANGUAGES "")
  foreach(catalog IN LISTS zolb_catalog_names)
    set(code_page "${zolb_catalog_${catalog}_code_page}")
    string(SUBSTRING "${catalog}" 0 2 lang)
    if(NOT zolb_catalog_${catalog}_alone)
      list(GET zolb_catalog_${catalog}_territories 0 territory)
      set(lang "${lang}-${territory}")
    endif()
    file(STRINGS "${PROJECT_SOURCE_DIR}/nls/zolb.${catalog}" comment LIMIT_COUNT 1)
    string(REGEX REPLACE "^# (.*), UTF-8$" "\\1" name "${comment}")
    string(LENGTH "${lang}" width)
    math(EXPR pad "8 - ${width}")
    string(REPEAT " " ${pad} gap)
    # configure_file turns the template's own line ends into CR LF, not those
    # of a value it puts in.
    string(APPEND ZOLB_ZIP_LANGUAGES "    LANG=${lang}${gap}${name}, code page ${code_page}\r\n")
    string(REGEX REPLACE " .*" "" language "${name}")
    list(APPEND zolb_zip_code_pages "${code_page}")
    if(NOT language IN_LIST zolb_zip_languages_${code_page})
      list(APPEND zolb_zip_languages_${code_page} "${language}")
    endif()
  endforeach()
  # DOSBox starts in code page 437 and switches with KEYB, which takes a
  # keyboard layout that has the code page: one line for each code page of
  # the catalogs.
  set(zolb_keyb_850 us)
  set(zolb_keyb_852 pl)
  set(zolb_keyb_866 ru)
  list(REMOVE_DUPLICATES zolb_zip_code_pages)
  set(zolb_zip_keyb "")
  foreach(code_page IN LISTS zolb_zip_code_pages)
    if(NOT zolb_keyb_${code_page})
      message(FATAL_ERROR "README.TXT names no KEYB layout for code page ${code_page}")
    endif()
    list(JOIN zolb_zip_languages_${code_page} ", " languages)
    string(APPEND zolb_zip_keyb "    KEYB ${zolb_keyb_${code_page}} ${code_page}      ${languages}\r\n")
  endforeach()
  if(ZOLB_PLATFORM STREQUAL "dos")
    set(ZOLB_ZIP_SYSTEM "DOS")
    set(ZOLB_ZIP_COMMAND "ZOLB")
    set(ZOLB_ZIP_MACHINE "ZOLB.COM runs on DOS in real mode and needs a 386 or later.")
    # A name that DOS can hold (8.3): ZOLB and the version's digits, ZOLB100.ZIP.
    string(REPLACE "." "" digits "${PROJECT_VERSION}")
    set(ZOLB_ZIP_NAME "ZOLB${digits}")
    string(LENGTH "${ZOLB_ZIP_NAME}" width)
    if(width GREATER 8 OR NOT digits MATCHES "^[0-9]+$")
      message(FATAL_ERROR "version ${PROJECT_VERSION} gives the DOS .zip no 8.3 name (${ZOLB_ZIP_NAME}.ZIP)")
    endif()
    set(ZOLB_ZIP_EXTENSION ".ZIP")
    set(ZOLB_ZIP_CD "    C:\r\n    CD \\ZOLB")
    set(ZOLB_ZIP_PATH "PATH C:\\ZOLB;%PATH%")
    set(ZOLB_ZIP_PATH_WHERE "in AUTOEXEC.BAT, which DOS runs at every start")
    set(ZOLB_ZIP_CODE_PAGE "DOSBox starts in code page 437. KEYB with a keyboard layout and the code\r
page switches it, KEYB alone shows the code page in use:\r
\r
${zolb_zip_keyb}\r
In MS-DOS and its kin the code page is made ready at start: CONFIG.SYS\r
names the country and the code page (COUNTRY=048,852,C:\\DOS\\COUNTRY.SYS\r
for Poland, 042 the Czech Republic, 007 Russia) with the display driver\r
that your DOS's manual gives, and AUTOEXEC.BAT loads the keyboard (as\r
KEYB PL,852). Where COMMAND.COM has CHCP, CHCP shows the code page in use\r
and CHCP 852 switches to one that was made ready.")
    set(ZOLB_ZIP_STATUS "")
  else()
    set(ZOLB_ZIP_SYSTEM "the Windows console")
    set(ZOLB_ZIP_COMMAND "zolb")
    set(ZOLB_ZIP_MACHINE "zolb.exe is a console program for 64-bit Windows (x86-64).")
    set(ZOLB_ZIP_NAME "zolb-${PROJECT_VERSION}-win64")
    set(ZOLB_ZIP_EXTENSION ".zip")
    set(ZOLB_ZIP_CD "    cd /d C:\\ZOLB")
    set(ZOLB_ZIP_PATH "set PATH=C:\\ZOLB;%PATH%")
    set(ZOLB_ZIP_PATH_WHERE "for the console window it is typed in")
    set(ZOLB_ZIP_CODE_PAGE "CHCP shows the code page in use, and CHCP 850 sets it.")
    set(ZOLB_ZIP_STATUS ", when standard input and\r
output are one file that the output would overrun (\"ZOLB: Input file is\r
output file\", nothing is written), and when the reader of the output\r
pipe went away (nothing is shown)")
  endif()
  configure_file(cmake/zip-readme.txt.in "${PROJECT_BINARY_DIR}/README.TXT" @ONLY NEWLINE_STYLE DOS)
  configure_file(LICENSE "${PROJECT_BINARY_DIR}/LICENSE.TXT" @ONLY NEWLINE_STYLE DOS)
  # NEWS is ASCII, as README.TXT is: one text for every code page.
  configure_file(NEWS "${PROJECT_BINARY_DIR}/NEWS.TXT" @ONLY NEWLINE_STYLE DOS)

  # Two builds of one source make the same .zip, byte for byte: its entries
  # carry one time; zolb.exe's link time is that time too, which MinGW's ld
  # and strip take from SOURCE_DATE_EPOCH (CPack strips it while it installs);
  # and the .zip that CPack made is written anew with its files in the order
  # of their names (cmake/reproducible-zip.cmake). TZ=UTC: a .zip holds
  # local times.
  include(${PROJECT_SOURCE_DIR}/cmake/source-date-epoch.cmake)
  zolb_source_date("${PROJECT_SOURCE_DIR}" zolb_source_date_epoch)
  set_property(TARGET zolb PROPERTY CXX_LINKER_LAUNCHER
               "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${zolb_source_date_epoch} TZ=UTC)
  install(CODE "set(ENV{SOURCE_DATE_EPOCH} ${zolb_source_date_epoch})")
  set(CPACK_ZOLB_SOURCE_DATE_EPOCH "${zolb_source_date_epoch}")
  set(CPACK_ZOLB_CMAKE "${CMAKE_COMMAND}")
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/reproducible-zip.cmake")

  if(ZOLB_PLATFORM STREQUAL "win32")
    install(TARGETS zolb RUNTIME DESTINATION .) # stripped by CPack
  else()
    install(PROGRAMS "$<TARGET_FILE:zolb>" DESTINATION .) # raw bytes, nothing to strip
  endif()
  install(FILES "${PROJECT_BINARY_DIR}/README.TXT" "${PROJECT_BINARY_DIR}/LICENSE.TXT"
                "${PROJECT_BINARY_DIR}/NEWS.TXT" DESTINATION .)
  install(DIRECTORY "${zolb_dos_nls}/" DESTINATION NLS)

  # The .zip unpacks into the folder the user chooses, as C:\ZOLB.
  set(CPACK_PACKAGE_NAME zolb)
  set(CPACK_PACKAGE_VENDOR "The ZOLB developers")
  set(CPACK_PACKAGE_FILE_NAME "${ZOLB_ZIP_NAME}")
  set(CPACK_ARCHIVE_FILE_EXTENSION "${ZOLB_ZIP_EXTENSION}")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_SOURCE_GENERATOR "")
  include(CPack)
endif()
