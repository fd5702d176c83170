# The consumer checks: this build used the ways a host project uses it, each a CTest test
# consumer.<name> with the label consumer. The install (consumer.install) and the packages
# (consumer.packages) are fixtures the checks require; tests/consumer/checks.sh holds the
# checks that are shell commands, this folder's CMakeLists.txt the host project.

set(zolista_consumer_work ${CMAKE_BINARY_DIR}/consumer)
set(zolista_consumer_prefix "${zolista_consumer_work}/install prefix")
# The command of a check of checks.sh, before its name.
set(zolista_consumer_sh bash ${CMAKE_CURRENT_LIST_DIR}/checks.sh ${CMAKE_BINARY_DIR})
set(zolista_consumer_project_args -Wno-dev -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE})
if(CMAKE_TOOLCHAIN_FILE)
  list(APPEND zolista_consumer_project_args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
endif()
if(ZOLISTA_SANITIZE)  # a sanitized library needs its run-time libraries in the programs
  list(APPEND zolista_consumer_project_args "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
endif()

# zolista_consumer_check(NAME
#     {PROJECT DIR [OPTIONS ARG...] [PREFIX DIR] | COMMAND ARG...}
#     [FIXTURES NAME...] [LABELS LABEL...] [RESOURCE_LOCK NAME...] [PASS_REGULAR_EXPRESSION RE]
#     [TIMEOUT SECONDS])
#
# Adds the test consumer.NAME, labelled consumer and LABELS, which requires the installed
# tree (fixture consumer_install: the build installed into ${zolista_consumer_prefix}) and
# the FIXTURES named. PROJECT builds the host project in DIR with `ctest --build-and-test`
# against the installed tree (or PREFIX), with this build's toolchain and build type and the
# OPTIONS, then runs its own tests; COMMAND runs a command instead. A check that must be
# refused names the refusal's text in PASS_REGULAR_EXPRESSION.
function(zolista_consumer_check name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROJECT;PREFIX;PASS_REGULAR_EXPRESSION;TIMEOUT"
                        "OPTIONS;COMMAND;FIXTURES;LABELS;RESOURCE_LOCK")
  if(arg_PROJECT)
    if(NOT arg_PREFIX)
      set(arg_PREFIX "${zolista_consumer_prefix}")
    endif()
    set(arg_COMMAND ${CMAKE_CTEST_COMMAND}
      --build-and-test ${arg_PROJECT} ${zolista_consumer_work}/${name}
      --build-generator Ninja --build-noclean
      --build-options ${zolista_consumer_project_args} "-DCMAKE_PREFIX_PATH=${arg_PREFIX}"
                      ${arg_OPTIONS}
      --test-command ${CMAKE_CTEST_COMMAND} --verbose)
  endif()
  if(NOT arg_COMMAND)
    message(FATAL_ERROR "zolista_consumer_check(${name}): give PROJECT or COMMAND")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 900)
  endif()
  set(test consumer.${name})
  add_test(NAME ${test} COMMAND ${arg_COMMAND})
  set_tests_properties(${test} PROPERTIES
    LABELS "consumer;${arg_LABELS}" TIMEOUT ${arg_TIMEOUT}
    FIXTURES_REQUIRED "consumer_install;${arg_FIXTURES}"
    ENVIRONMENT WINEDEBUG=-all)
  if(arg_RESOURCE_LOCK)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${arg_RESOURCE_LOCK}")
  endif()
  if(arg_PASS_REGULAR_EXPRESSION)
    set_tests_properties(${test} PROPERTIES
      PASS_REGULAR_EXPRESSION "${arg_PASS_REGULAR_EXPRESSION}")
  endif()
endfunction()

# The fixtures.
foreach(setup IN ITEMS install packages external-build)
  add_test(NAME consumer.${setup} COMMAND ${zolista_consumer_sh} ${setup})
  string(REPLACE "-build" "" fixture consumer_${setup})
  set_tests_properties(consumer.${setup} PROPERTIES
    LABELS consumer TIMEOUT 900 FIXTURES_SETUP ${fixture} ENVIRONMENT WINEDEBUG=-all)
endforeach()
set_tests_properties(consumer.external-build PROPERTIES RESOURCE_LOCK hostutil_comma)

set(zolista_consumer_here ${CMAKE_CURRENT_LIST_DIR})
zolista_consumer_check(find-package PROJECT ${zolista_consumer_here})
math(EXPR zolista_next_major "${PROJECT_VERSION_MAJOR} + 1")
zolista_consumer_check(version PROJECT ${zolista_consumer_here}
  OPTIONS -DZOLISTA_CONSUMER_VERSION=${zolista_next_major}
  PASS_REGULAR_EXPRESSION "compatible with requested version")
zolista_consumer_check(subdirectory PROJECT ${zolista_consumer_here}
  OPTIONS -DZOLISTA_CONSUMER_MODE=subdirectory -DZOLISTA_SOURCE_DIR=${PROJECT_SOURCE_DIR})
zolista_consumer_check(external PROJECT ${zolista_consumer_here}
  PREFIX ${zolista_consumer_work}/external OPTIONS -DZOLISTA_CONSUMER_DECIMAL=,
  FIXTURES consumer_external RESOURCE_LOCK hostutil_comma)
zolista_consumer_check(external-missing
  COMMAND ${zolista_consumer_sh} external-missing
  FIXTURES consumer_external RESOURCE_LOCK hostutil_comma)
if(WIN32)
  zolista_consumer_check(sdk PROJECT ${zolista_consumer_here}
    PREFIX ${zolista_consumer_work}/sdk-root FIXTURES consumer_packages)
  foreach(check IN ITEMS pkg-config def)
    zolista_consumer_check(${check}
      COMMAND ${zolista_consumer_sh} ${check}
      FIXTURES consumer_packages)
  endforeach()
  math(EXPR zolista_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  zolista_consumer_check(readme-win${zolista_bits}-cxx
    COMMAND ${zolista_consumer_sh} readme win${zolista_bits}-cxx
    FIXTURES consumer_packages)
else()
  zolista_consumer_check(deb PROJECT ${zolista_consumer_here}
    PREFIX ${zolista_consumer_work}/deb-root/usr FIXTURES consumer_packages)
  foreach(block IN ITEMS linux-pkg-config linux-cxx linux-c cmake-find-package
                         cmake-add-subdirectory cmake-fetchcontent)
    zolista_consumer_check(readme-${block} COMMAND ${zolista_consumer_sh} readme ${block})
  endforeach()
endif()
