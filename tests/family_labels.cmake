# Read by CTest after the lists of cases the test programs give: the cases of the
# cross-cutting programs (recovery, limits) that check one family's classes or functions
# carry that family's label beside their program's, so that `ctest -L strlist` runs every
# case of the string lists wherever it lives. A case may belong to several families.
set(zolista_family_cases
  "^recovery[.]Recovery(StringList|SortedList)[.]"                           strlist
  "^recovery[.]RecoveryPairList[.]"                                          pairlist
  "^recovery[.]RecoveryContainer[.]"                                         strlistpair
  "^recovery[.]RecoveryHandles[.]"                                           list_handles
  "^limits[.]TextLimits[.](TextListLen|JoinPast|HugeJoins)"                  strlist
  "^limits[.]TextLimits[.](JoinPast|BlobPast|HugeBlob|HugeAssignment)"       strlistpair
  "^limits[.]TextLimits[.](HugeString|HugeAssignment)"                       zostring
  "^limits[.]TextLimits[.]HugeListText"                                      list_handles
  "^limits[.]TextLimits[.]HugeListAppend"                                    list_functions)

foreach(zolista_case IN LISTS test_recovery_TESTS test_limits_TESTS)
  string(REGEX MATCH "^[^.]+" zolista_labels "${zolista_case}")  # the program's family
  set(zolista_rows ${zolista_family_cases})
  while(zolista_rows)
    list(POP_FRONT zolista_rows zolista_pattern zolista_family)
    if(zolista_case MATCHES "${zolista_pattern}")
      list(APPEND zolista_labels ${zolista_family})
    endif()
  endwhile()
  set_tests_properties("${zolista_case}" PROPERTIES LABELS "${zolista_labels}")
endforeach()
