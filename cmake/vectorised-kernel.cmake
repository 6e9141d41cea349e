# zolb_vectorise_kernel(SOURCE): the copy loop's kernel is vectorised whatever
# the build type and flags. g++ does not vectorise it at -O2, clang not at -Os,
# and a distribution builds with its own flags (Debian: build type None, -O2).
# A source file's options come after the build type's flags on the command
# line, so its -O3 wins. clang rejects __attribute__((optimize)), hence a flag
# on the one file. Flags that ask for no optimisation (an -O0 last, or no -O at
# all, as Debug and DEB_BUILD_OPTIONS=noopt give) are the builder's choice and
# kept.
function(zolb_vectorise_kernel source)
  set(kernel_options "")
  foreach(config IN LISTS CMAKE_BUILD_TYPE CMAKE_CONFIGURATION_TYPES)
    string(TOUPPER "${config}" config_upper)
    string(REGEX MATCHALL "(^| )-O[^ ]*" levels "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config_upper}}")
    list(POP_BACK levels level)
    string(STRIP "${level}" level)
    if(level AND NOT level STREQUAL "-O0")
      list(APPEND kernel_options "$<$<CONFIG:${config}>:-O3>")
    endif()
  endforeach()
  set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${kernel_options}")
endfunction()
