# Consumer checks of the installed package (label consumer), each installing this build into
# a prefix of its own under the build folder (tests/strict_host/check.cmake):
#   consumer.strict_host          the strict host with every compiler of the target at C++17,
#                                 20 and 23, warnings as errors, against the shared module
#   consumer.static_host          the same host against zolista::zolista_static, with the
#                                 stand-in's archive (no shared zolista module loaded) and with
#                                 its shared module; on Linux also through
#                                 pkg-config --static zolista-static
#   consumer.cmake_before_3_23    the package as a CMake that skips file sets reads it: the
#                                 include folder still reaches the host
#   consumer.cmake_before_3_8     and as a CMake it cannot serve: refused, saying why
set(ztest_strict_dir ${CMAKE_CURRENT_SOURCE_DIR}/strict_host)
set(ztest_strict_work ${CMAKE_BINARY_DIR}/consumer-strict)

# The compilers of this target: the build's own, and clang beside g++ on Linux.
set(ztest_strict_compilers ${CMAKE_CXX_COMPILER})
set(ztest_strict_args "")
list(APPEND ztest_strict_args -DNM=${CMAKE_NM})
if(WIN32)
  find_program(ZTEST_OBJDUMP_STRICT NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-objdump objdump)
  list(APPEND ztest_strict_args -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
              -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -DOBJDUMP=${ZTEST_OBJDUMP_STRICT})
else()
  find_program(ZTEST_CLANGXX NAMES clang++-14 clang++)
  if(ZTEST_CLANGXX AND NOT ZOLISTA_SANITIZE)
    list(APPEND ztest_strict_compilers ${ZTEST_CLANGXX})
  endif()
  find_program(ZTEST_READELF readelf)
  find_program(ZTEST_PKG_CONFIG pkg-config)
  list(APPEND ztest_strict_args -DREADELF=${ZTEST_READELF} -DPKG_CONFIG=${ZTEST_PKG_CONFIG})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND ztest_strict_args -DFLAGS=-m32)
  endif()
  # What the library's own objects need at link time (a sanitizer's or coverage's run-time
  # library) reaches the hosts too.
  set(ztest_strict_link "${CMAKE_EXE_LINKER_FLAGS}")
  if(ZOLISTA_SANITIZE)
    string(APPEND ztest_strict_link " -fsanitize=address,undefined")
  endif()
  string(STRIP "${ztest_strict_link}" ztest_strict_link)
  if(ztest_strict_link)
    list(APPEND ztest_strict_args "-DLINK_FLAGS=${ztest_strict_link}")
  endif()
endif()
list(JOIN ztest_strict_compilers "|" ztest_strict_compilers)

function(ztest_strict_check name)
  add_test(NAME consumer.${name}
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${ztest_strict_work}/${name}
            ${ztest_strict_args} ${ARGN} -P ${ztest_strict_dir}/check.cmake)
  set_tests_properties(consumer.${name} PROPERTIES LABELS consumer TIMEOUT 900)
endfunction()

ztest_strict_check(strict_host "-DCOMPILERS=${ztest_strict_compilers}")
if(ZOLISTA_STATIC)
  ztest_strict_check(static_host "-DCOMPILERS=${CMAKE_CXX_COMPILER}" -DSTANDARDS=17
                     -DLINK_TARGET=zolista::zolista_static -DVARIANTS=static|shared)
endif()
ztest_strict_check(cmake_before_3_23 "-DCOMPILERS=${CMAKE_CXX_COMPILER}" -DSTANDARDS=17
                   -DPRETEND_CMAKE=3.22.0)
ztest_strict_check(cmake_before_3_8 "-DCOMPILERS=${CMAKE_CXX_COMPILER}" -DSTANDARDS=17
                   -DPRETEND_CMAKE=3.7.2 "-DEXPECT_REFUSAL=zolista needs CMake 3.8 or newer")
