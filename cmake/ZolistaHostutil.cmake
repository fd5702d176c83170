# Defines zolista::hostutil, the host utility library the container library links.
#   standin   the stand-in of hostutil/, built here and installed beside the library
#   external  a host's own module of the same C interface:
#               ZOLISTA_HOSTUTIL_LIBRARY  the shared library (Linux) or the DLL (Windows)
#               ZOLISTA_HOSTUTIL_IMPLIB   Windows: its import library
#             The library is compiled against hostutil/hostutil.h, which declares that
#             interface, with the functions imported from the host's module.
if(ZOLISTA_HOSTUTIL STREQUAL "standin")
  add_subdirectory(hostutil)
  add_library(zolista::hostutil ALIAS hostutil)
  return()
endif()

set(ZOLISTA_HOSTUTIL_LIBRARY "" CACHE FILEPATH
    "The host's utility library: its shared library (Linux) or its DLL (Windows)")
set(ZOLISTA_HOSTUTIL_IMPLIB "" CACHE FILEPATH
    "Windows: the import library of the host's utility DLL")
if(NOT EXISTS "${ZOLISTA_HOSTUTIL_LIBRARY}")
  message(FATAL_ERROR "zolista: ZOLISTA_HOSTUTIL=external needs ZOLISTA_HOSTUTIL_LIBRARY, the "
                      "host utility library (now '${ZOLISTA_HOSTUTIL_LIBRARY}')")
endif()
if(WIN32 AND NOT EXISTS "${ZOLISTA_HOSTUTIL_IMPLIB}")
  message(FATAL_ERROR "zolista: ZOLISTA_HOSTUTIL=external on Windows needs "
                      "ZOLISTA_HOSTUTIL_IMPLIB, the import library of "
                      "'${ZOLISTA_HOSTUTIL_LIBRARY}' (now '${ZOLISTA_HOSTUTIL_IMPLIB}')")
endif()

add_library(zolista::hostutil SHARED IMPORTED GLOBAL)
set_target_properties(zolista::hostutil PROPERTIES IMPORTED_LOCATION "${ZOLISTA_HOSTUTIL_LIBRARY}")
if(WIN32)
  set_target_properties(zolista::hostutil PROPERTIES IMPORTED_IMPLIB "${ZOLISTA_HOSTUTIL_IMPLIB}")
endif()

set(zolista_hostutil_import_dir ${PROJECT_BINARY_DIR}/hostutil_import)
file(CONFIGURE OUTPUT ${zolista_hostutil_import_dir}/hostutil_export.h CONTENT
[[/* hostutil_export.h - the host utility functions, imported from the host's own module. */
#ifndef HOSTUTIL_EXPORT_H
#define HOSTUTIL_EXPORT_H
#ifdef _WIN32
#define HOSTUTIL_EXPORT __declspec(dllimport)
#else
#define HOSTUTIL_EXPORT
#endif
#endif
]])
set(zolista_hostutil_include_dirs ${PROJECT_SOURCE_DIR}/hostutil ${zolista_hostutil_import_dir})
