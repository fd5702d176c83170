# What the shipped modules are made of, beyond their sources:
#   zolista_bind_locally(target)      ELF: the module's calls to its own functions stay inside it
#   zolista_version_resource(target description)  Windows: a VERSIONINFO resource
#   zolista_plain_functions(out)      the names of the library's plain C functions
#   ZOLISTA_RELEASE                   the release artifacts: reproducible, stripped modules with
#                                     their debug information apart (zolista_split_debug)

option(ZOLISTA_RELEASE "Build the release artifacts: reproducible, stripped, debug files apart" OFF)

# A host may define an ordinary function that has the name of one of the library's exported
# functions (its own list_copy, say). Bound at link time, the library's calls to its own
# functions and members can no longer be taken over that way. -Bsymbolic-functions binds
# every function reference of the module, across its sources, C and C++ alike; data (vtables,
# typeinfo) stays preemptible, so copy relocations and type identity across modules still
# work, which protected visibility would not guarantee. -fno-semantic-interposition tells the
# compiler the same, so that it may inline and specialise those calls within a source.
function(zolista_bind_locally target)
  if(WIN32 OR APPLE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

# The library's plain C functions, sorted: every line of the export lists (tests/exports/, a
# new list is named here) that is a plain C identifier.
function(zolista_plain_functions out)
  set(export_lists
    bstree dllist heap idlist list_functions list_handles pairlist ranges report
    slottree_handles strlist strlistpair version zostring)
  list(TRANSFORM export_lists PREPEND ${PROJECT_SOURCE_DIR}/tests/exports/)
  list(TRANSFORM export_lists APPEND .txt)
  set(names "")
  foreach(export_list IN LISTS export_lists)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${export_list})
    file(STRINGS ${export_list} found REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
    list(APPEND names ${found})
  endforeach()
  list(SORT names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

if(WIN32)
  enable_language(RC)
endif()

# The version resource Windows shows in a DLL's properties: file and product version from
# project(VERSION), the product name and the module's description.
function(zolista_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(zolista_rc_description "${description}")
  set(rc ${PROJECT_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc}.in @ONLY)
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in
       TARGET ${target})  # expands the module's own file name
  target_sources(${target} PRIVATE ${rc})
endfunction()

if(NOT ZOLISTA_RELEASE)
  function(zolista_split_debug target)
  endfunction()
  return()
endif()

foreach(option ZOLISTA_BUILD_TESTS ZOLISTA_BUILD_BENCH ZOLISTA_HEAP_HOOKS ZOLISTA_SANITIZE
               ZOLISTA_WERROR ZOLISTA_FUZZ)
  if(${option})
    message(FATAL_ERROR "zolista: a release build (ZOLISTA_RELEASE) takes no ${option}")
  endif()
endforeach()

# The tools the artifacts need, named by the Debian package that brings them.
if(WIN32)
  string(REPLACE "_" "-" zolista_mingw_arch "${CMAKE_SYSTEM_PROCESSOR}")
  set(zolista_binutils_package binutils-mingw-w64-${zolista_mingw_arch})
else()
  set(zolista_binutils_package binutils)
endif()
foreach(tool OBJCOPY STRIP)
  if(NOT CMAKE_${tool} OR NOT EXISTS "${CMAKE_${tool}}")
    string(TOLOWER ${tool} name)
    message(FATAL_ERROR "zolista: a release build needs ${name} ('${CMAKE_${tool}}' is not "
                        "there); install the Debian package ${zolista_binutils_package}")
  endif()
endforeach()

# The archives carry the guide and reference (the docs target, built by the release presets).
find_program(ZOLISTA_DOXYGEN doxygen)
if(NOT ZOLISTA_DOXYGEN)
  message(FATAL_ERROR "zolista: a release build makes the HTML guide and reference with "
                      "doxygen; install the Debian package doxygen")
endif()

# Reproducible: no build path in the modules or their debug information, no time stamp in a
# DLL, archives without owners or dates, no __DATE__ or __TIME__ in the sources.
set(zolista_release_root /usr/src/zolista-${PROJECT_VERSION})
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=${zolista_release_root}
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=${zolista_release_root}/build
                    -Wdate-time)
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
# The modules carry their install run path from the start: no build path in them, nothing
# rewritten at install time.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# SOURCE_DATE_EPOCH, when not given, is the date of the last commit; outside a git checkout (a
# source export) it is the date of the newest release in CHANGELOG.md ("## X.Y.Z - YYYY-MM-DD"),
# at 00:00 UTC. cpack dates the archive entries with it.
function(zolista_changelog_epoch out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md releases
       REGEX "^## [0-9]+\\.[0-9]+\\.[0-9]+ - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  if(NOT releases)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(GET releases 0 newest)
  string(REGEX MATCH "([0-9]+)-0*([0-9]+)-0*([0-9]+)$" date "${newest}")
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  # Days since 1970-01-01 of a proleptic Gregorian date, the year counted from March.
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR epoch "(${era} * 146097 + ${doe} - 719468) * 86400")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZOLISTA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  set(zolista_git_rc 1)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE ZOLISTA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE zolista_git_rc ERROR_QUIET)
  endif()
  if(NOT zolista_git_rc EQUAL 0 OR NOT ZOLISTA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    zolista_changelog_epoch(ZOLISTA_SOURCE_DATE_EPOCH)
  endif()
  if(NOT ZOLISTA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "zolista: a release build outside a git checkout takes its date from "
                        "the newest release heading of CHANGELOG.md (## X.Y.Z - YYYY-MM-DD), "
                        "and there is none; set SOURCE_DATE_EPOCH (seconds since 1970)")
  endif()
endif()
message(STATUS "zolista: release dated SOURCE_DATE_EPOCH=${ZOLISTA_SOURCE_DATE_EPOCH}")

# The module stripped as the last step of its link, its debug information kept in
# <module>.debug beside it (found by the debugger through the module's debug link) and
# installed as the component "debug".
function(zolista_split_debug target)
  set(module $<TARGET_FILE:${target}>)
  # A PE module rewritten by binutils is dated SOURCE_DATE_EPOCH, else now.
  set(env ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZOLISTA_SOURCE_DATE_EPOCH})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${env} ${CMAKE_OBJCOPY} --only-keep-debug ${module} ${module}.debug
    COMMAND ${env} ${CMAKE_STRIP} --strip-unneeded --remove-section=.comment ${module}
    COMMAND ${env} ${CMAKE_OBJCOPY} --add-gnu-debuglink=${module}.debug ${module}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}> VERBATIM)
  if(WIN32)
    set(destination ${CMAKE_INSTALL_BINDIR})
  else()
    set(destination ${CMAKE_INSTALL_LIBDIR})
  endif()
  install(FILES ${module}.debug DESTINATION ${destination} COMPONENT debug)
endfunction()
