# Install rules, the CMake package (zolista::zolista), zolista.pc and the CPack packages.
include(CMakePackageConfigHelpers)

set(ZOLISTA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zolista CACHE STRING
    "Where the CMake package files go, below the install prefix")
mark_as_advanced(ZOLISTA_INSTALL_CMAKEDIR)

# ZOLISTA_INSTALL off (zolista below a host project): the runtime modules only.
if(NOT ZOLISTA_INSTALL)
  set(zolista_runtime_targets zolista)
  if(ZOLISTA_HOSTUTIL STREQUAL "standin")
    list(APPEND zolista_runtime_targets hostutil)
  endif()
  install(TARGETS ${zolista_runtime_targets}
    RUNTIME COMPONENT runtime
    LIBRARY COMPONENT runtime NAMELINK_SKIP
    ARCHIVE EXCLUDE_FROM_ALL COMPONENT development)
  return()
endif()

install(TARGETS zolista EXPORT zolistaTargets
  RUNTIME COMPONENT runtime
  LIBRARY COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE COMPONENT development
  FILE_SET HEADERS COMPONENT development)

# The host utility library: the stand-in travels with the library, its header in a folder of
# its own that pkg-config's Cflags leave out (a host that uses the stand-in's controls adds
# ${includedir}/zolista-hostutil, the .pc's hostutil_includedir; the CMake target
# zolista::hostutil carries it); an external one is found again by the package config.
if(ZOLISTA_HOSTUTIL STREQUAL "standin")
  install(TARGETS hostutil EXPORT zolistaTargets
    RUNTIME COMPONENT runtime
    LIBRARY COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE COMPONENT development
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zolista-hostutil
      COMPONENT development)
  set(zolista_pc_libs_private "-lzolista-hostutil")
  set(zolista_pc_hostutil_includedir "\${includedir}/zolista-hostutil")
else()
  if(WIN32)
    set(ZOLISTA_HOSTUTIL_LINK_VAR ZOLISTA_HOSTUTIL_IMPLIB)
  else()
    set(ZOLISTA_HOSTUTIL_LINK_VAR ZOLISTA_HOSTUTIL_LIBRARY)
  endif()
  set(zolista_hostutil_link_file "${${ZOLISTA_HOSTUTIL_LINK_VAR}}")
  get_filename_component(ZOLISTA_HOSTUTIL_LINK_NAME "${zolista_hostutil_link_file}" NAME)
  get_filename_component(ZOLISTA_HOSTUTIL_LINK_DIR "${zolista_hostutil_link_file}" DIRECTORY)
  get_filename_component(ZOLISTA_HOSTUTIL_RUNTIME_NAME "${ZOLISTA_HOSTUTIL_LIBRARY}" NAME)
  get_filename_component(ZOLISTA_HOSTUTIL_RUNTIME_DIR "${ZOLISTA_HOSTUTIL_LIBRARY}" DIRECTORY)
  set(zolista_pc_libs_private "\"${zolista_hostutil_link_file}\"")
  set(zolista_pc_hostutil_includedir "")
  # The package config finds the host's library again; only this build's branch is written.
  if(WIN32)
    file(READ cmake/zolistaConfigExternalDll.cmake.in zolista_config_hostutil_location)
  else()
    set(zolista_config_hostutil_location [[
  set_target_properties(zolista::hostutil PROPERTIES
    IMPORTED_LOCATION "${ZOLISTA_HOSTUTIL_LIBRARY}")]])
  endif()
  string(CONFIGURE "${zolista_config_hostutil_location}" zolista_config_hostutil_location @ONLY)
  file(READ cmake/zolistaConfigExternal.cmake.in zolista_config_hostutil)
  string(CONFIGURE "${zolista_config_hostutil}" zolista_config_hostutil @ONLY)
endif()

install(EXPORT zolistaTargets NAMESPACE zolista:: DESTINATION ${ZOLISTA_INSTALL_CMAKEDIR}
        COMPONENT development)

# The static library: its own export set (zolistaStaticTargets.cmake, read by the package
# config when it is there) and its own pkg-config file, zolista-static.pc.
if(ZOLISTA_STATIC)
  set(zolista_static_targets zolista_static)
  if(ZOLISTA_HOSTUTIL STREQUAL "standin")
    list(APPEND zolista_static_targets hostutil_static)
    install(TARGETS hostutil_static EXPORT zolistaStaticTargets
      ARCHIVE COMPONENT development
      FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zolista-hostutil
        COMPONENT development)
  endif()
  install(TARGETS zolista_static EXPORT zolistaStaticTargets
    ARCHIVE COMPONENT development
    FILE_SET HEADERS COMPONENT development)
  install(EXPORT zolistaStaticTargets NAMESPACE zolista:: DESTINATION ${ZOLISTA_INSTALL_CMAKEDIR}
          COMPONENT development)
endif()
configure_package_config_file(cmake/zolistaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/zolistaConfig.cmake
  INSTALL_DESTINATION ${ZOLISTA_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/zolistaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/zolistaConfig.cmake
              ${PROJECT_BINARY_DIR}/package/zolistaConfigVersion.cmake
        DESTINATION ${ZOLISTA_INSTALL_CMAKEDIR} COMPONENT development)

# pkg-config: every path relative to the .pc file, so that an unpacked package works
# wherever it lies.
file(RELATIVE_PATH zolista_pc_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" zolista_pc_prefix "\${pcfiledir}/${zolista_pc_prefix}")
file(RELATIVE_PATH zolista_pc_libdir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH zolista_pc_includedir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/zolista.pc.in ${PROJECT_BINARY_DIR}/package/zolista.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/zolista.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
if(ZOLISTA_STATIC)
  # The static archive by its path, so that no shared module beside it is taken instead;
  # --static adds what it needs (the stand-in, the C++ run-time library).
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-stdlib=libc[+][+]")
    set(zolista_pc_cxx_runtime "-lc++")
  else()
    set(zolista_pc_cxx_runtime "-lstdc++")
  endif()
  if(NOT WIN32)
    string(APPEND zolista_pc_cxx_runtime " -lm -lpthread")
  endif()
  configure_file(cmake/zolista-static.pc.in ${PROJECT_BINARY_DIR}/package/zolista-static.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/zolista-static.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endif()

# Windows: the plain C functions as a module-definition file, for a host's tools that make
# their own import library from one; the documents in the SDK's top folder.
if(WIN32)
  zolista_plain_functions(zolista_c_functions)
  list(JOIN zolista_c_functions "\n  " zolista_def_exports)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package/zolista.def
       CONTENT "LIBRARY $<TARGET_FILE_NAME:zolista>\nEXPORTS\n  ${zolista_def_exports}\n")
  install(FILES ${PROJECT_BINARY_DIR}/package/zolista.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT development)
  set(zolista_doc_destination .)  # the SDK's top folder
else()
  set(zolista_doc_destination ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES README.md CHANGELOG.md DESTINATION ${zolista_doc_destination}
        COMPONENT development)

if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

# cpack: a .tar.gz and a .deb on Linux, a zip SDK on Windows; one package holds the runtime
# and the development files.
set(CPACK_PACKAGE_NAME zolista)
set(CPACK_PACKAGE_VENDOR "zolista developers")
set(CPACK_PACKAGE_CONTACT "zolista developers <zolista@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  # dpkg-shlibdeps (Debian's dpkg-dev) works out the run-time dependencies when present.
  find_program(ZOLISTA_DPKG_SHLIBDEPS dpkg-shlibdeps)
  mark_as_advanced(ZOLISTA_DPKG_SHLIBDEPS)
  if(ZOLISTA_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
endif()
# A release build makes two archives: the package (runtime and development files) and, with
# -debug in its name, the modules' debug files, to be unpacked over it.
if(ZOLISTA_RELEASE)
  list(REMOVE_ITEM CPACK_GENERATOR DEB)  # the Debian packages come from debian/
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime development docs debug)  # docs: not in a plain install
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(zolista_system ${CMAKE_SYSTEM_NAME})  # CPack's own names: Linux, win32, win64
  if(WIN32)
    math(EXPR zolista_bits "${CMAKE_SIZEOF_VOID_P} * 8")
    set(zolista_system win${zolista_bits})
  endif()
  set(zolista_package_name ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${zolista_system})
  set(CPACK_ARCHIVE_PACKAGE_FILE_NAME ${zolista_package_name})
  set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${zolista_package_name}-debug)
endif()
include(CPack)
if(ZOLISTA_RELEASE)
  cpack_add_component_group(package)
  cpack_add_component(runtime GROUP package)
  cpack_add_component(development GROUP package)
  cpack_add_component(docs GROUP package)  # the guide and reference, share/doc/zolista/html
  cpack_add_component_group(debug)
  cpack_add_component(debug GROUP debug)
endif()
