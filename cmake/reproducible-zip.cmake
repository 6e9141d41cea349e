# CPack's last step for the .zip of DOS and Windows (CPACK_POST_BUILD_SCRIPTS):
# the .zip written anew from CPack's staging folder with its files in the
# order of their names, each dated CPACK_ZOLB_SOURCE_DATE_EPOCH, so that it
# does not depend on the order in which the folder lists them, nor on the
# time or time zone of the build.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
       "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(SORT files)
  file(REMOVE "${package}")
  execute_process(
    COMMAND "${CPACK_ZOLB_CMAKE}" -E env TZ=UTC SOURCE_DATE_EPOCH=${CPACK_ZOLB_SOURCE_DATE_EPOCH}
            "${CPACK_ZOLB_CMAKE}" -E tar cf "${package}" --format=zip -- ${files}
    WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not write ${package} anew")
  endif()
endforeach()
