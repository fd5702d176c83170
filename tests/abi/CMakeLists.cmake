# The ABI checks' own test: the narrowed check (scripts/check-abi.sh with
# abi/suppressions.abignore) still refuses a changed size, a moved offset, a removed exported
# function and a changed virtual table. Linux only, with abigail-tools installed.
find_program(ZOLISTA_ABIDIFF abidiff)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8
   AND ZOLISTA_ABIDIFF)
  foreach(arch x86_64 i386)
    add_test(NAME abi.breaks_refused.${arch}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/abi_breaks.sh ${PROJECT_SOURCE_DIR}
                     ${CMAKE_CURRENT_BINARY_DIR}/abi-breaks-${arch} ${arch})
    set_tests_properties(abi.breaks_refused.${arch} PROPERTIES LABELS abi RUN_SERIAL TRUE
                         TIMEOUT 600)
  endforeach()
endif()

# A host built against 0.1.0's headers (from the repository's history) runs against this
# library.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(ZOLISTA_GIT git)
  if(ZOLISTA_GIT)
    add_test(NAME abi.previous_release_host
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/old_headers_host.sh ${PROJECT_SOURCE_DIR}
                     ${CMAKE_CXX_COMPILER} ${PROJECT_BINARY_DIR}/include $<TARGET_FILE:zolista>
                     ${CMAKE_CURRENT_BINARY_DIR}/previous-release-host)
    set_tests_properties(abi.previous_release_host PROPERTIES LABELS "abi;consumer"
                         SKIP_RETURN_CODE 77 PASS_REGULAR_EXPRESSION "\nok")
  endif()
endif()
