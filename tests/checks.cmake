# The checks beyond the test programs, each a CTest test with the label of its group. A
# target's preset names the groups it runs in ZOLISTA_CHECKS (CMakePresets.json):
#
#   consumer  this build used as host projects use it (tests/consumer/checks.cmake)
#   docs      the API reference and guide built strictly, and the Costs page's plots
#   release   the release preset ZOLISTA_RELEASE_PRESET built twice from clean clones of HEAD:
#             its archives checked, the two builds compared, its refusals without the tools
#   deb       the Debian packages built twice (lintian, byte-identical)
#   abi       the library's ABI against the committed baseline; on x86-64 also the cases of
#             the release scripts' own test (tests/release/case.sh)
#   fuzz      the short libFuzzer runs (fuzz/CMakeLists.txt)
#   valgrind  every test program of the build under memcheck (scripts/valgrind.sh); the test
#             presets leave it out, the <target>-valgrind presets run only it
#
# The long checks build in folders of their own; those that share a folder or a tool's state
# take turns through a RESOURCE_LOCK, and a build within a check uses CMAKE_BUILD_PARALLEL_LEVEL
# jobs (scripts/test-all.sh sets it).
set(ZOLISTA_CHECKS "" CACHE STRING
    "Checks beyond the test programs: consumer docs release deb abi fuzz valgrind")
set(ZOLISTA_RELEASE_PRESET "" CACHE STRING "The release preset of the release checks")
set(zolista_source ${PROJECT_SOURCE_DIR})
set(zolista_checks_work ${CMAKE_BINARY_DIR}/checks)

# zolista_check(NAME LABEL TIMEOUT COMMAND...): the test NAME with the label, its working
# folder the source tree.
function(zolista_check name label timeout)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${timeout}
                       WORKING_DIRECTORY ${zolista_source})
endfunction()

if("consumer" IN_LIST ZOLISTA_CHECKS)
  # zolista_consumer_check() and the consumer checks; a file of further consumer checks is
  # included here, after it.
  include(${CMAKE_CURRENT_LIST_DIR}/consumer/checks.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/stdlib_hosts/CMakeLists.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/strict_host.cmake)
endif()

if("docs" IN_LIST ZOLISTA_CHECKS)
  # Strict: any Doxygen warning fails it. Then a quick benchmark run and the docs again, with
  # one picture per benchmark program on the Costs page.
  zolista_check(docs.reference docs 900 ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target docs)
  zolista_check(docs.plots docs 900 bash ${CMAKE_CURRENT_LIST_DIR}/docs_plots.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(docs.reference docs.plots PROPERTIES RESOURCE_LOCK docs_html)
  set_tests_properties(docs.plots PROPERTIES DEPENDS docs.reference)
endif()

if("release" IN_LIST ZOLISTA_CHECKS)
  if(NOT ZOLISTA_RELEASE_PRESET)
    message(FATAL_ERROR "zolista: the release checks need ZOLISTA_RELEASE_PRESET")
  endif()
  # The second clone's path is longer and deeper than the first's, and its build comes
  # later: a build path or a time that leaks into an artifact changes its bytes.
  set(reproducible bash ${zolista_source}/scripts/check-reproducible.sh)
  set(first ${zolista_checks_work}/release/a)
  set(second ${zolista_checks_work}/release/second-checkout/of-the-same-commit/b)
  zolista_check(release.build.first release 1800 ${reproducible} build ${ZOLISTA_RELEASE_PRESET} ${first})
  zolista_check(release.build.second release 1800 ${reproducible} build ${ZOLISTA_RELEASE_PRESET} ${second})
  set_tests_properties(release.build.first release.build.second PROPERTIES
    FIXTURES_SETUP release_builds RESOURCE_LOCK release_build)
  set_tests_properties(release.build.second PROPERTIES DEPENDS release.build.first)
  zolista_check(release.archives release 600
    bash ${zolista_source}/scripts/check-release.sh ${first}/build/${ZOLISTA_RELEASE_PRESET})
  zolista_check(release.reproducible release 600
    ${reproducible} compare ${ZOLISTA_RELEASE_PRESET} ${first} ${second})
  set_tests_properties(release.archives release.reproducible PROPERTIES
    FIXTURES_REQUIRED release_builds)
  zolista_check(release.missing-tools release 600
    ${reproducible} missing-tools ${ZOLISTA_RELEASE_PRESET})
  # The release presets built from a source export (git archive, no .git).
  include(${CMAKE_CURRENT_LIST_DIR}/release_export.cmake)
endif()

if("deb" IN_LIST ZOLISTA_CHECKS)
  # build/deb of the source tree: one build at a time.
  zolista_check(deb.packages deb 2400 bash ${zolista_source}/scripts/build-deb.sh --reproducible)
  set_tests_properties(deb.packages PROPERTIES RESOURCE_LOCK source_build_deb)
endif()

if("abi" IN_LIST ZOLISTA_CHECKS)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(arch x86_64)
  else()
    set(arch i386)
  endif()
  # build/abi-<arch> of the source tree: one build at a time.
  zolista_check(abi.check abi 1200 bash ${zolista_source}/scripts/check-abi.sh ${arch})
  set_tests_properties(abi.check PROPERTIES RESOURCE_LOCK source_build_abi_${arch})
  if(arch STREQUAL "x86_64")
    # Each case of the release scripts' test and the text it must say.
    set(cases
      no-abidw      "missing tools.*install the Debian packages: abigail-tools"
      no-lintian    "missing tools.*install the Debian packages: lintian"
      no-dpkg-dev   "missing tools.*install the Debian packages: dpkg-dev"
      addition      "check-abi: additions to the ABI of .*, allowed"
      layout        "check-abi: FAILED: the ABI of .* is incompatible with"
      soname-only   "libzolista[.]so[.]0, now libzolista[.]so[.]1[)]"
      soname-said   "incompatible with libzolista[.]so[.]0, allowed: the SONAME is now libzolista[.]so[.]1"
      corrupt       "FAILED: abidiff cannot read the baseline .*/truncated[.]abi"
      missing       "FAILED: the baseline .*/none[.]abi is missing")
    while(cases)
      list(POP_FRONT cases case says)
      zolista_check(abi.scripts.${case} abi 1200 bash ${CMAKE_CURRENT_LIST_DIR}/release/case.sh
                    ${zolista_checks_work}/release-scripts/${case} ${arch} ${case})
      set_tests_properties(abi.scripts.${case} PROPERTIES
        PASS_REGULAR_EXPRESSION "${says}" FAIL_REGULAR_EXPRESSION "case: FAILED")
    endwhile()
  endif()
  # The narrowed check still refuses real breaks; a host of the previous release runs.
  include(${CMAKE_CURRENT_LIST_DIR}/abi/CMakeLists.cmake)
endif()

if("valgrind" IN_LIST ZOLISTA_CHECKS)
  zolista_check(valgrind.memcheck valgrind 3600 bash ${zolista_source}/scripts/valgrind.sh
                ${CMAKE_BINARY_DIR})
  set_tests_properties(valgrind.memcheck PROPERTIES RUN_SERIAL ON)
endif()
