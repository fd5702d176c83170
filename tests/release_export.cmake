# A release built from a source export (git archive, no .git): the release workflow of each
# preset this machine can build runs in the export and its archives are checked
# (tests/release/source-export.sh). Label release; each builds a whole release, so
# only a build that asks for them has them (the linux-x64 preset does).
option(ZOLISTA_RELEASE_TESTS "Test release builds from a source export" OFF)
find_package(Git QUIET)
if(ZOLISTA_RELEASE_TESTS AND GIT_FOUND AND NOT CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  set(ztest_export_presets release-linux)
  find_program(ZTEST_MINGW_I686 i686-w64-mingw32-g++-posix)
  find_program(ZTEST_MINGW_X86_64 x86_64-w64-mingw32-g++-posix)
  mark_as_advanced(ZTEST_MINGW_I686 ZTEST_MINGW_X86_64)
  if(ZTEST_MINGW_I686)
    list(APPEND ztest_export_presets release-win32)
  endif()
  if(ZTEST_MINGW_X86_64)
    list(APPEND ztest_export_presets release-win64)
  endif()
  foreach(preset IN LISTS ztest_export_presets)
    add_test(NAME release.source_export.${preset}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/release/source-export.sh
              ${CMAKE_BINARY_DIR}/source-export/${preset} ${preset})
    set_tests_properties(release.source_export.${preset} PROPERTIES LABELS release TIMEOUT 1800
                         RESOURCE_LOCK release_build)
  endforeach()
endif()
