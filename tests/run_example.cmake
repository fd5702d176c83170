# Runs one example program (through the emulator on a cross build) and compares what it
# prints with the expected output committed beside it; carriage returns are dropped, since a
# Windows program's standard output is in text mode. Lines of the expected output that are
# snippet markers (//! [name], marking what the guide shows of it) are not output.
#   cmake -DPROGRAM=... -DEXPECTED=... [-DEMULATOR=...] -P run_example.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${status}:\n${output}")
endif()
string(REPLACE "\r" "" output "${output}")
file(READ ${EXPECTED} expected)
string(REGEX REPLACE "//! \\[[a-z0-9-]+\\]\n" "" expected "${expected}")
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} printed\n${output}\ninstead of (${EXPECTED})\n${expected}")
endif()
