// test_guide_html.cpp - the blob readers' table as the HTML guide shows it (the docs build's
// guide_blob.html): every row, read back from the page with its tags dropped, is what the
// readers do, and is the row the Markdown page holds, so the rendering loses no byte (a space
// trimmed from a code span, a row dropped).
#include <fstream>
#include <string>
#include <vector>

#include "blob_table.h"
#include "gtest/gtest.h"

namespace {

std::vector<ztest::BlobRow> Rows(const char* path, bool html) {
  std::ifstream page(path, std::ios::binary);
  EXPECT_TRUE(page) << "cannot open " << path;
  std::string problem;
  std::vector<ztest::BlobRow> rows =
      html ? ztest::BlobRowsFromHtml(page, problem) : ztest::BlobRowsFromMarkdown(page, problem);
  EXPECT_TRUE(problem.empty()) << path << ": " << problem;
  return rows;
}

TEST(GuideBlobHtml, EveryRowIsWhatTheReaderDoes) {
  const std::vector<ztest::BlobRow> rows = Rows(ZTEST_DOCS_HTML "/guide_blob.html", true);
  ASSERT_FALSE(rows.empty());
  for (const ztest::BlobRow& row : rows) ztest::ExpectReaderDoes(row);
}

TEST(GuideBlobHtml, ShowsTheMarkdownRowsByteForByte) {
  const std::vector<ztest::BlobRow> shown = Rows(ZTEST_DOCS_HTML "/guide_blob.html", true);
  const std::vector<ztest::BlobRow> written = Rows(ZTEST_DOCS_DIR "/guide/blob.md", false);
  ASSERT_EQ(shown.size(), written.size());
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_TRUE(shown[i] == written[i])
        << "HTML: " << shown[i].line << "\nMarkdown: " << written[i].line;
}

}  // namespace
