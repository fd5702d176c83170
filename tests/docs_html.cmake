# The HTML guide checked against the library (label docs): the docs target is built first, as
# the fixture docs_html, then test_guide_html reads the blob readers' table from the page.
# Where doxygen is missing, or the build is a cross build, there is no HTML to read.
find_package(Doxygen QUIET)
if(DOXYGEN_EXECUTABLE AND NOT CMAKE_CROSSCOMPILING)
  add_executable(test_guide_html test_guide_html.cpp)
  target_link_libraries(test_guide_html PRIVATE ztest_support GTest::gtest_main)
  zolista_warnings(test_guide_html)
  target_compile_definitions(test_guide_html PRIVATE ZTEST_DOCS_DIR="${PROJECT_SOURCE_DIR}/docs"
                             ZTEST_DOCS_HTML="${PROJECT_BINARY_DIR}/docs/html")
  add_test(NAME docs.build COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target docs)
  set_tests_properties(docs.build PROPERTIES LABELS docs FIXTURES_SETUP docs_html)
  add_test(NAME docs.guide_blob_html COMMAND test_guide_html)
  set_tests_properties(docs.guide_blob_html PROPERTIES LABELS docs FIXTURES_REQUIRED docs_html)
endif()
