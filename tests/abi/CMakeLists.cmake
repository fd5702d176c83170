# The ABI checks' own test: the narrowed check (scripts/check-abi.sh with
# abi/suppressions.abignore) still refuses a changed size, a moved offset, a removed exported
# function and a changed virtual table. Linux only, with abigail-tools installed.
find_program(ZOLISTA_ABIDIFF abidiff)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING AND ZOLISTA_ABIDIFF)
  foreach(arch x86_64 i386)
    add_test(NAME abi.breaks_refused.${arch}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/abi_breaks.sh ${PROJECT_SOURCE_DIR}
                     ${CMAKE_CURRENT_BINARY_DIR}/abi-breaks-${arch} ${arch})
    set_tests_properties(abi.breaks_refused.${arch} PROPERTIES LABELS abi RUN_SERIAL TRUE
                         TIMEOUT 600)
  endforeach()
endif()
