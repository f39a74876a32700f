# A Release build takes Debian's build flags (dpkg-buildflags with every hardening feature), as
# the package's program must: the stack protector, _FORTIFY_SOURCE's checked library calls,
# format checks, read-only relocations bound at start-up, and debug information, which the
# package moves into its debug symbols. The optimisation stays the Release build's -O3. The
# flags map the source folder to "." in the debug information, so that where the checkout lies
# leaves no trace in the binary.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT QUILLORA_SANITIZE AND NOT QUILLORA_TSAN)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              DEB_CFLAGS_MAINT_STRIP=-O2 DEB_CXXFLAGS_MAINT_STRIP=-O2 ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  add_compile_options(${debian_CPPFLAGS} "$<$<COMPILE_LANGUAGE:C>:${debian_CFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:CXX>:${debian_CXXFLAGS}>")
  # The compiler runs in the build folder, whose name the checkout's map leaves in the debug
  # information ("./build-package"). ccache counts that folder as mapped away and hands one
  # folder's objects to another, so a package held whichever build filled the cache first. The
  # build folder maps to "." as well; the last map given wins.
  add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  add_link_options(${debian_LDFLAGS})
endif()
