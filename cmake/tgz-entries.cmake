# Run by cpack once the .tar.gz is made (CPACK_POST_BUILD_SCRIPTS): its
# entries carry the owner of the files cpack staged, the builder, which a
# root unpacking it would hand its folders to. Packed anew with GNU tar:
# owned by 0:0, no group or other write bits whatever the builder's umask,
# dated SOURCE_DATE_EPOCH (cmake/tgz-date.cmake sets it), in name order, and
# gzipped without a name or time of its own.
find_program(zolb_tar NAMES tar REQUIRED)
find_program(zolb_gzip NAMES gzip REQUIRED)
execute_process(COMMAND "${zolb_tar}" --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "GNU tar")
  message(FATAL_ERROR "${zolb_tar} is not GNU tar, which the .tar.gz is packed with")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/zolb-tgz-entries")
  file(REMOVE_RECURSE "${unpacked}")
  file(MAKE_DIRECTORY "${unpacked}")
  execute_process(COMMAND "${zolb_tar}" -xzf "${package}" -C "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB top RELATIVE "${unpacked}" "${unpacked}/*")
  execute_process(COMMAND "${zolb_tar}" -C "${unpacked}" --sort=name --format=gnu
                          --owner=0 --group=0 --numeric-owner --mode=go-w
                          "--mtime=@$ENV{SOURCE_DATE_EPOCH}" -cf - ${top}
                  COMMAND "${zolb_gzip}" -9 -n
                  OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${unpacked}")
endforeach()
