// test_guide.cpp - the user's guide's claims, read from the guide itself: every row of the
// blob readers' table in docs/guide/blob.md is run against the container, so the page cannot
// drift from what the readers do.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "zolista/strlistpair.h"
#include "ztest.h"

namespace {

// One row of the table: the text, the reader, the delimiters, the pairs and the answer.
struct BlobRow {
  std::string line;  // the row as written, for the failure message
  std::string text;
  std::string reader;
  std::string column, row;
  std::vector<std::pair<std::string, std::string>> pairs;
  int answer = -1;
};

// The table's notation: ⏎ is a line feed and ␍ a carriage return.
std::string Decode(std::string text) {
  const std::pair<const char*, const char*> marks[] = {{"\u23CE", "\n"}, {"\u240D", "\r"}};
  for (const auto& [mark, byte] : marks)
    for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos; ++at)
      text.replace(at, std::char_traits<char>::length(mark), byte);
  return text;
}

// The values a cell spells in order: each `code span` (decoded), and "(empty)" for the empty
// text; other words are commentary. Answers false on an unclosed span.
bool Tokens(const std::string& cell, std::vector<std::string>& out) {
  out.clear();
  for (std::size_t at = 0; at < cell.size();) {
    if (cell[at] == '`') {
      std::size_t end = cell.find('`', at + 1);
      if (end == std::string::npos) return false;
      out.push_back(Decode(cell.substr(at + 1, end - at - 1)));
      at = end + 1;
    } else if (cell.compare(at, 7, "(empty)") == 0) {
      out.emplace_back();
      at += 7;
    } else {
      ++at;
    }
  }
  return true;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  std::getline(in, cell, '|');  // before the first bar
  while (std::getline(in, cell, '|')) cells.push_back(cell);
  if (!cells.empty() && cells.back().find_first_not_of(" \r") == std::string::npos)
    cells.pop_back();
  return cells;
}

// Parses one table line; answers false with a reason when it does not read as a row.
bool ParseRow(const std::string& line, BlobRow& row, std::string& why) {
  std::vector<std::string> cells = Cells(line);
  if (cells.size() != 5) return why = "not five cells", false;
  row.line = line;
  std::vector<std::string> tokens;
  // The text is the cell's first span; spans in the remark behind it are commentary.
  if (!Tokens(cells[0], tokens) || tokens.empty()) return why = "text", false;
  row.text = tokens[0];
  std::stringstream reader(cells[1]);
  reader >> row.reader;
  if (!Tokens(cells[2], tokens) || tokens.size() != 2) return why = "delimiters", false;
  row.column = tokens[0];
  row.row = tokens[1];
  if (!Tokens(cells[3], tokens) || tokens.size() % 2 != 0) return why = "pairs", false;
  if (tokens.empty() && cells[3].find("(none)") == std::string::npos) return why = "pairs", false;
  for (std::size_t i = 0; i < tokens.size(); i += 2)
    row.pairs.emplace_back(tokens[i], tokens[i + 1]);
  std::stringstream answer(cells[4]);
  if (!(answer >> row.answer)) return why = "answer", false;
  return true;
}

std::vector<BlobRow> ReadBlobTable(std::string& problem) {
  std::ifstream page(ZTEST_DOCS_DIR "/guide/blob.md", std::ios::binary);
  if (!page)
    return problem = "cannot open " ZTEST_DOCS_DIR "/guide/blob.md", std::vector<BlobRow>{};
  std::vector<BlobRow> rows;
  std::string line;
  bool inside = false;
  int table_line = 0;
  while (std::getline(page, line)) {
    if (line.rfind("<!-- blob-table -->", 0) == 0)
      inside = true;
    else if (line.rfind("<!-- /blob-table -->", 0) == 0)
      inside = false;
    else if (inside && ++table_line > 2) {  // past the heading and its rule
      BlobRow row;
      std::string why;
      if (!ParseRow(line, row, why)) return problem = why + ": " + line, std::vector<BlobRow>{};
      rows.push_back(row);
    }
  }
  return rows;
}

std::vector<std::pair<std::string, std::string>> PairsOf(CzoStrListPair& pairs) {
  std::vector<std::pair<std::string, std::string>> out;
  for (unsigned long i = 0; i < pairs.GetLength(); ++i) {
    const int at = static_cast<int>(i);
    const char* value = pairs.GetValueAt(at);
    out.emplace_back(pairs.GetSlotAt(at, nullptr), value != nullptr ? value : "<null>");
  }
  return out;
}

TEST(GuideBlobTable, EveryRowIsWhatTheReaderDoes) {
  std::string problem;
  const std::vector<BlobRow> rows = ReadBlobTable(problem);
  ASSERT_TRUE(problem.empty()) << problem;
  ASSERT_FALSE(rows.empty()) << "no rows between the table's markers";
  for (const BlobRow& row : rows) {
    SCOPED_TRACE(row.line);
    ztest::HeapScope heap;
    CzoStrListPair pairs;
    pairs.SetDelimiters(row.column.c_str(), row.row.c_str());
    int answer = -1;
    if (row.reader == "AddTextBlob")
      answer = pairs.AddTextBlob(row.text.c_str());
    else if (row.reader == "AddTextBlobWithWorkaround")
      answer = pairs.AddTextBlobWithWorkaround(row.text.c_str());
    else
      FAIL() << "unknown reader " << row.reader;
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(PairsOf(pairs), row.pairs);
  }
}

}  // namespace
