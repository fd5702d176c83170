# Writes zolista/abi_config.h: the standard library this build compiles the library with, in
# the few settings that change the layout of the standard types the exported classes embed
# (libstdc++ or libc++, libstdc++'s string ABI and debug containers, libc++'s ABI version).
# The class headers refuse a C++ host whose settings differ. The library's own sources
# include the same headers, so a setting read wrongly here stops the library's own build.
include(CheckCXXSourceCompiles)

# The definitions and options the library's sources get from this folder (a parent project's
# add_compile_definitions or add_compile_options reach them too), besides CMAKE_CXX_FLAGS.
get_directory_property(zolista_folder_definitions COMPILE_DEFINITIONS)
get_directory_property(zolista_folder_options COMPILE_OPTIONS)
list(TRANSFORM zolista_folder_definitions PREPEND -D)

# Sets VAR to 1 when the preprocessor condition COND holds for this build's C++ compiler.
function(zolista_stdlib_condition var cond)
  set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_REQUIRED_DEFINITIONS ${zolista_folder_definitions})
  list(JOIN zolista_folder_options " " CMAKE_REQUIRED_FLAGS)
  check_cxx_source_compiles("#include <cstddef>\n#if !(${cond})\n#error no\n#endif\nint main() {}"
                            zolista_stdlib_${var})
  if(zolista_stdlib_${var})
    set(${var} 1 PARENT_SCOPE)
  else()
    set(${var} 0 PARENT_SCOPE)
  endif()
endfunction()

zolista_stdlib_condition(ZOLISTA_ABI_LIBSTDCXX "defined(__GLIBCXX__)")
zolista_stdlib_condition(ZOLISTA_ABI_LIBCXX "defined(_LIBCPP_VERSION)")
zolista_stdlib_condition(ZOLISTA_ABI_CXX11_STRING "defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI")
zolista_stdlib_condition(ZOLISTA_ABI_GLIBCXX_DEBUG "defined(_GLIBCXX_DEBUG)")
set(ZOLISTA_ABI_LIBCXX_VERSION 0)
if(ZOLISTA_ABI_LIBCXX)
  foreach(v 1 2 3)
    zolista_stdlib_condition(zolista_libcxx_abi_${v} "_LIBCPP_ABI_VERSION == ${v}")
    if(zolista_libcxx_abi_${v})
      set(ZOLISTA_ABI_LIBCXX_VERSION ${v})
    endif()
  endforeach()
endif()
message(STATUS "zolista: standard library: libstdc++ ${ZOLISTA_ABI_LIBSTDCXX} "
               "(C++11 string ABI ${ZOLISTA_ABI_CXX11_STRING}, debug containers "
               "${ZOLISTA_ABI_GLIBCXX_DEBUG}), libc++ ${ZOLISTA_ABI_LIBCXX} "
               "(ABI version ${ZOLISTA_ABI_LIBCXX_VERSION})")
configure_file(${CMAKE_CURRENT_LIST_DIR}/abi_config.h.in
               ${zolista_generated}/zolista/abi_config.h @ONLY)
