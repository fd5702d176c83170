# Warnings for the project's own targets, treated as errors on every target.
function(zolista_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Wundef -Wcast-align
    -Wmissing-declarations -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
  # The library's own sources say nullptr for a null pointer, never 0.
  if(target STREQUAL "zolista")
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wzero-as-null-pointer-constant>)
  endif()
endfunction()
