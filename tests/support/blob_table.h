// blob_table.h - the blob readers' table of the user's guide (docs/guide/blob.md), read from
// the page's Markdown or from the HTML the docs build makes of it, and each row checked
// against the container.
#ifndef ZTEST_BLOB_TABLE_H
#define ZTEST_BLOB_TABLE_H

#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace ztest {

// One row of the table: the text, the reader, the delimiters, the pairs and the answer.
struct BlobRow {
  std::string line;  // the row as written, for the failure message
  std::string text;
  std::string reader;
  std::string column, row;
  std::vector<std::pair<std::string, std::string>> pairs;
  int answer = -1;

  bool operator==(const BlobRow& other) const {
    return text == other.text && reader == other.reader && column == other.column &&
           row == other.row && pairs == other.pairs && answer == other.answer;
  }
};

// The rows between the page's <!-- blob-table --> markers. On a row that does not read,
// answers no rows and says why in `problem`.
std::vector<BlobRow> BlobRowsFromMarkdown(std::istream& page, std::string& problem);

// The rows of the HTML page's table whose heading names the reader, each cell as the browser
// shows it (tags dropped, entities decoded).
std::vector<BlobRow> BlobRowsFromHtml(std::istream& page, std::string& problem);

// Reads the row's text into an empty container with the row's reader and delimiters and
// expects the row's answer and pairs (GoogleTest expectations).
void ExpectReaderDoes(const BlobRow& row);

}  // namespace ztest

#endif  // ZTEST_BLOB_TABLE_H
