# Compiles SOURCE with COMPILER at C++STANDARD without type information, against LIBRARY
# (INCLUDES and DEFINITIONS: lists separated by |), and runs the program; its status is the
# test's.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" definitions "${DEFINITIONS}")
list(TRANSFORM includes PREPEND "-I")
list(TRANSFORM definitions PREPEND "-D")
get_filename_component(library_dir "${LIBRARY}" DIRECTORY)
execute_process(
  COMMAND "${COMPILER}" -std=c++${STANDARD} -fno-rtti -Wall -Wextra -Werror ${includes}
          ${definitions} "${SOURCE}" "${LIBRARY}" "-Wl,-rpath,${library_dir}" -o "${PROGRAM}"
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "${COMPILER} could not build ${SOURCE}")
endif()
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} answered ${ran}")
endif()
