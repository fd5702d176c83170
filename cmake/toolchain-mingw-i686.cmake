# 32-bit Windows, cross-built with Debian's g++-mingw-w64-i686 (posix thread model).
# Programs run under wine; CTest prepends the emulator to every test program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Named here, with the Debian package that brings it, before CMake looks for it.
find_program(ZOLISTA_MINGW_CXX i686-w64-mingw32-g++-posix NO_CMAKE_SYSTEM_PATH)
if(NOT ZOLISTA_MINGW_CXX)
  message(FATAL_ERROR "zolista: the i686 mingw-w64 compiler i686-w64-mingw32-g++-posix is not "
                      "installed; install the Debian package g++-mingw-w64-i686-posix")
endif()
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# libgcc, libstdc++ and winpthread are linked into each module, so no run-time DLLs need to
# travel with the programs. No exception crosses a module boundary, which this requires.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZOLISTA_RELEASE)
# A release build runs no program; the others run their tests under wine.
if(NOT ZOLISTA_RELEASE)
  find_program(WINE_PROGRAM NAMES wine wine-stable REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()
