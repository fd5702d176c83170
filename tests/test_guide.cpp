// test_guide.cpp - the user's guide's claims, read from the guide itself: every row of the
// blob readers' table in docs/guide/blob.md is run against the container, so the page cannot
// drift from what the readers do. (test_guide_html.cpp reads the same table from the HTML.)
#include <fstream>
#include <string>
#include <vector>

#include "blob_table.h"
#include "gtest/gtest.h"

namespace {

TEST(GuideBlobTable, EveryRowIsWhatTheReaderDoes) {
  std::ifstream page(ZTEST_DOCS_DIR "/guide/blob.md", std::ios::binary);
  ASSERT_TRUE(page) << "cannot open " ZTEST_DOCS_DIR "/guide/blob.md";
  std::string problem;
  const std::vector<ztest::BlobRow> rows = ztest::BlobRowsFromMarkdown(page, problem);
  ASSERT_TRUE(problem.empty()) << problem;
  for (const ztest::BlobRow& row : rows) ztest::ExpectReaderDoes(row);
}

}  // namespace
