# The target's release preset built from a source export (git archive, no .git), its archives
# checked (tests/release/source-export.sh). Part of the release checks (tests/checks.cmake).
find_package(Git QUIET)
if(GIT_FOUND AND CMAKE_HOST_UNIX)
  zolista_check(release.source-export release 1800 bash ${CMAKE_CURRENT_LIST_DIR}/release/source-export.sh
                ${zolista_checks_work}/source-export ${ZOLISTA_RELEASE_PRESET})
  set_tests_properties(release.source-export PROPERTIES RESOURCE_LOCK release_build)
endif()
