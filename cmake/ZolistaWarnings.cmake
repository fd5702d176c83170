# Warnings for the project's own targets; errors with ZOLISTA_WERROR (the project's presets),
# never for a build that only consumes the library.
function(zolista_warnings target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Wundef -Wcast-align
    -Wmissing-declarations $<$<BOOL:${ZOLISTA_WERROR}>:-Werror>
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
  # The library's own sources say nullptr for a null pointer, never 0.
  if(target MATCHES "^zolista(_static)?$")
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wzero-as-null-pointer-constant>)
  endif()
endfunction()
