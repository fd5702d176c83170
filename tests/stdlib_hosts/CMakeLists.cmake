# Hosts built with another standard library or another configuration of it than the
# library's (libstdc++'s debug containers, its old string ABI, libc++) use the classes and
# run, every class and zolista/ranges.h included.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(zhost_run bash ${CMAKE_CURRENT_LIST_DIR}/run.sh)
  set(zhost_args ${PROJECT_SOURCE_DIR}/include ${PROJECT_BINARY_DIR}/include
                 $<TARGET_FILE:zolista> ${CMAKE_CURRENT_BINARY_DIR}/stdlib-hosts)
  add_test(NAME consumer.stdlib.glibcxx_debug
           COMMAND ${zhost_run} ${CMAKE_CXX_COMPILER} ${zhost_args} debug -D_GLIBCXX_DEBUG)
  add_test(NAME consumer.stdlib.old_string_abi
           COMMAND ${zhost_run} ${CMAKE_CXX_COMPILER} ${zhost_args} oldabi
                   -D_GLIBCXX_USE_CXX11_ABI=0)
  set(zhost_tests consumer.stdlib.glibcxx_debug consumer.stdlib.old_string_abi)
  find_program(ZHOST_CLANG NAMES clang++-14 clang++)
  if(ZHOST_CLANG)
    add_test(NAME consumer.stdlib.libcxx
             COMMAND ${zhost_run} ${ZHOST_CLANG} ${zhost_args} libcxx -stdlib=libc++)
    list(APPEND zhost_tests consumer.stdlib.libcxx)
  endif()
  set_tests_properties(${zhost_tests} PROPERTIES LABELS consumer PASS_REGULAR_EXPRESSION "^ok")
endif()
