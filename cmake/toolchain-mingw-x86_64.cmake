# 64-bit Windows, cross-built with Debian's g++-mingw-w64-x86-64 (posix thread model).
# Windows is LLP64: pointers are 64 bits but unsigned long stays 32 bits, so data words and
# answers are those of the 32-bit targets. Programs run under wine64; CTest prepends the
# emulator to every test program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# Named here, with the Debian package that brings it, before CMake looks for it.
find_program(ZOLISTA_MINGW_CXX x86_64-w64-mingw32-g++-posix NO_CMAKE_SYSTEM_PATH)
if(NOT ZOLISTA_MINGW_CXX)
  message(FATAL_ERROR "zolista: the x86_64 mingw-w64 compiler x86_64-w64-mingw32-g++-posix is not "
                      "installed; install the Debian package g++-mingw-w64-x86-64-posix")
endif()
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# As on win32: libgcc, libstdc++ and winpthread are linked into each module.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZOLISTA_RELEASE)
# A release build runs no program; the others run their tests under wine64.
if(NOT ZOLISTA_RELEASE)
  # Debian's wine64 package keeps its loader in /usr/lib/wine; the wine launcher starts a
  # 64-bit program there as well, so it serves when no wine64 is found.
  find_program(WINE64_PROGRAM NAMES wine64 wine64-stable HINTS /usr/lib/wine /usr/lib64/wine)
  if(NOT WINE64_PROGRAM)
    find_program(WINE64_PROGRAM NAMES wine wine-stable REQUIRED)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE64_PROGRAM})
endif()
