# Makes the Costs page from its template: @ZOLISTA_PLOTS@ becomes one picture per benchmark
# plot that scripts/bench-plots.sh listed in PLOTS/plots.txt ("name<TAB>caption" a line), with
# the CPUs and date they were measured on, or a line that says how to make them.
#   cmake -DPLOTS=dir -DTEMPLATE=costs.md.in -DPAGE=costs.md -P costs_page.cmake
set(plots "")
if(EXISTS ${PLOTS}/plots.txt)
  file(STRINGS ${PLOTS}/plots.txt plots)
endif()
if(plots)
  set(measured "")
  if(EXISTS ${PLOTS}/measured.txt)
    file(STRINGS ${PLOTS}/measured.txt measured LIMIT_COUNT 1)
  endif()
  set(ZOLISTA_PLOTS "Measured on ${measured} (scripts/bench-plots.sh; a quick run gives the\nshape, the tables above give figures from full runs).\n")
  foreach(plot IN LISTS plots)
    string(REGEX MATCH "^([^\t]+)\t(.*)$" row "${plot}")
    string(APPEND ZOLISTA_PLOTS "\n\\image html ${CMAKE_MATCH_1} \"${CMAKE_MATCH_2}\"\n")
  endforeach()
else()
  set(ZOLISTA_PLOTS "No plots in this build of the reference: they are drawn from benchmark results\n(`scripts/bench-plots.sh --run build/linux-x64`, with gnuplot), then the docs are built again.\n")
endif()
configure_file(${TEMPLATE} ${PAGE} @ONLY)
