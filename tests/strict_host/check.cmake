# Installs a build of zolista into a prefix of its own, builds the strict host project of this
# folder against it with each compiler at each C++ standard, runs each program and compares
# what it prints with strict_host.expected.
#
#   cmake -DBUILD=<zolista build> -DWORK=<scratch folder> -DCOMPILERS=<c++|c++...>
#         [-DSTANDARDS=17|20|23] [-DLINK_TARGET=zolista::zolista|zolista::zolista_static]
#         [-DVARIANTS=static|shared] [-DFLAGS=<compile and link flags>] [-DLINK_FLAGS=<...>]
#         [-DTOOLCHAIN=<file>] [-DEMULATOR=<program>] [-DREADELF=<tool>] [-DOBJDUMP=<tool>]
#         [-DPRETEND_CMAKE=<version> [-DEXPECT_REFUSAL=<text>]] [-DPKG_CONFIG=<tool>]
#         [-DNM=<tool>] -P check.cmake
#
# VARIANTS (the static library only): the host links the stand-in's static archive
# (ZOLISTA_HOSTUTIL_STATIC), its shared module, or each in turn. With READELF or OBJDUMP the
# program is also checked for the modules it loads: none of zolista's when it links the
# static library (the stand-in's shared module alone in the shared variant), the library's
# shared module otherwise. PRETEND_CMAKE has the host project read the package as that CMake
# version would; with EXPECT_REFUSAL its configuration must fail with that text. PKG_CONFIG
# (with the static library) also compiles the host on one command line with the first
# compiler and `pkg-config --static --cflags --libs zolista-static`, and checks it the same.
# NM (with the static library): the installed archive must hold none of the heap hooks.
foreach(var BUILD WORK COMPILERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "strict_host: ${var} is not set")
  endif()
endforeach()
if(NOT DEFINED STANDARDS)
  set(STANDARDS 17|20|23)
endif()
if(NOT DEFINED LINK_TARGET)
  set(LINK_TARGET zolista::zolista)
endif()
if(NOT DEFINED VARIANTS)
  set(VARIANTS shared)
endif()
string(REPLACE "|" ";" VARIANTS "${VARIANTS}")
string(REPLACE "|" ";" COMPILERS "${COMPILERS}")
string(REPLACE "|" ";" STANDARDS "${STANDARDS}")
set(here ${CMAKE_CURRENT_LIST_DIR})
set(prefix ${WORK}/prefix)

# The modules `program` loads, in lower case, into `out`.
function(loaded_modules program out)
  if(READELF)
    execute_process(COMMAND ${READELF} -d ${program} OUTPUT_VARIABLE modules)
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]*\\]" modules "${modules}")
  elseif(OBJDUMP)
    execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE modules)
    string(REGEX MATCHALL "DLL Name: [^\n]*" modules "${modules}")
  else()
    set(modules "")
  endif()
  string(TOLOWER "${modules}" modules)
  set(${out} "${modules}" PARENT_SCOPE)
endfunction()

# Runs `program` and compares its output with the expected one.
function(run_host program name)
  execute_process(COMMAND ${EMULATOR} ${program} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  string(REPLACE "\r" "" output "${output}")
  if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "strict_host (${name}) ended with ${status} and printed\n${output}"
                        "${errors}\ninstead of (${here}/strict_host.expected)\n${expected}")
  endif()
endfunction()

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strict_host: ${what} failed (${status}):\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
run_step("installing ${BUILD}" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
file(READ ${here}/strict_host.expected expected)

foreach(compiler IN LISTS COMPILERS)
  get_filename_component(compiler_name ${compiler} NAME)
  foreach(standard IN LISTS STANDARDS)
  foreach(variant IN LISTS VARIANTS)
    set(name "${compiler_name} C++${standard}, ${variant} stand-in")
    set(build ${WORK}/${compiler_name}-${standard}-${variant})
    set(HOSTUTIL_STATIC OFF)
    if(variant STREQUAL "static")
      set(HOSTUTIL_STATIC ON)
    endif()
    set(args -S ${here} -B ${build} -G Ninja -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${compiler}
             -DSTRICT_HOST_STANDARD=${standard} -DSTRICT_HOST_TARGET=${LINK_TARGET}
             -DZOLISTA_HOSTUTIL_STATIC=${HOSTUTIL_STATIC})
    if(PRETEND_CMAKE)
      list(APPEND args -DSTRICT_HOST_PRETEND_CMAKE=${PRETEND_CMAKE})
    endif()
    if(TOOLCHAIN)
      list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
    endif()
    if(FLAGS)
      list(APPEND args "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS} ${LINK_FLAGS}")
    elseif(LINK_FLAGS)
      list(APPEND args "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
    endif()
    if(EXPECT_REFUSAL)
      execute_process(COMMAND ${CMAKE_COMMAND} ${args} RESULT_VARIABLE status
                      OUTPUT_VARIABLE out ERROR_VARIABLE out)
      string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")  # CMake wraps its messages
      string(FIND "${flat}" "${EXPECT_REFUSAL}" found)
      if(status EQUAL 0 OR found EQUAL -1)
        message(FATAL_ERROR "strict_host (${name}): CMake ${PRETEND_CMAKE} should be refused "
                            "with \"${EXPECT_REFUSAL}\"; configuring ended with ${status}:\n${out}")
      endif()
      message(STATUS "strict_host: CMake ${PRETEND_CMAKE} refused: ${EXPECT_REFUSAL}")
      continue()
    endif()
    run_step("configuring (${name})" ${CMAKE_COMMAND} ${args})
    run_step("building (${name})" ${CMAKE_COMMAND} --build ${build})
    file(GLOB program ${build}/strict_host ${build}/strict_host.exe)
    if(program MATCHES "[.]exe$")
      file(GLOB dlls ${prefix}/bin/*.dll)
      if(dlls)
        file(COPY ${dlls} DESTINATION ${build})
      endif()
    endif()
    run_host(${program} "${name}")
    loaded_modules(${program} modules)
    if(READELF OR OBJDUMP)
      set(library_loaded FALSE)
      set(standin_loaded FALSE)
      if(modules MATCHES "libzolista[.]so|[[: ]zolista[.]dll")
        set(library_loaded TRUE)
      endif()
      if(modules MATCHES "zolista-hostutil")
        set(standin_loaded TRUE)
      endif()
      if(LINK_TARGET STREQUAL "zolista::zolista_static")
        if(library_loaded OR (HOSTUTIL_STATIC AND standin_loaded) OR
           (NOT HOSTUTIL_STATIC AND NOT standin_loaded))
          message(FATAL_ERROR "strict_host (${name}) loads the wrong zolista modules: ${modules}")
        endif()
      elseif(NOT library_loaded)
        message(FATAL_ERROR "strict_host (${name}) does not load the library: ${modules}")
      endif()
    endif()
    message(STATUS "strict_host: ${name} (${LINK_TARGET}): built without a warning, ran as expected;"
                   " loads: ${modules}")
  endforeach()
  endforeach()
endforeach()

if(PKG_CONFIG AND LINK_TARGET STREQUAL "zolista::zolista_static")
  list(GET COMPILERS 0 compiler)
  file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "${pc_dirs}")
  execute_process(COMMAND ${PKG_CONFIG} --static --cflags --libs zolista-static
                  RESULT_VARIABLE status OUTPUT_VARIABLE pc_flags ERROR_VARIABLE errors
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strict_host: pkg-config --static zolista-static failed:\n${errors}")
  endif()
  separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
  separate_arguments(flags UNIX_COMMAND "${FLAGS} ${LINK_FLAGS}")
  set(program ${WORK}/pkg-config/strict_host)
  file(MAKE_DIRECTORY ${WORK}/pkg-config)
  run_step("compiling with pkg-config --static" ${compiler} -std=c++17 -Wall -Wextra -Wpedantic
           -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -Wwrite-strings
           -Wnon-virtual-dtor -Werror ${flags} ${here}/strict_host.cpp ${pc_flags}
           -Wl,-rpath,${prefix}/lib -o ${program})
  run_host(${program} "pkg-config --static")
  loaded_modules(${program} modules)
  if(modules MATCHES "libzolista[.]so")
    message(FATAL_ERROR "strict_host (pkg-config --static) loads the shared library: ${modules}")
  endif()
  message(STATUS "strict_host: pkg-config --static zolista-static: ${pc_flags}; loads: ${modules}")
endif()

if(NM AND LINK_TARGET STREQUAL "zolista::zolista_static")
  file(GLOB_RECURSE archive ${prefix}/libzolista.a)
  execute_process(COMMAND ${NM} ${archive} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT symbols MATCHES "list2_create")
    message(FATAL_ERROR "strict_host: ${NM} cannot read the library's symbols in '${archive}'")
  endif()
  if(symbols MATCHES "zolista_heap_|zolista_list_steps")
    message(FATAL_ERROR "strict_host: the static library '${archive}' holds the heap hooks")
  endif()
  message(STATUS "strict_host: ${archive} holds no heap hook")
endif()
