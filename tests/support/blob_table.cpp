// blob_table.cpp - reading the guide's blob table from Markdown and HTML.
#include "blob_table.h"

#include <cstdlib>
#include <iterator>
#include <sstream>

#include "gtest/gtest.h"
#include "zolista/strlistpair.h"
#include "ztest.h"

namespace ztest {
namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// The table's notation: ⏎ is a line feed, ␍ a carriage return and ␠ a space.
std::string Decode(std::string text) {
  ReplaceAll(text, "\u23CE", "\n");
  ReplaceAll(text, "\u240D", "\r");
  ReplaceAll(text, "\u2420", " ");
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

// Parses one row from its five cells (code spans between backquotes); answers false with a
// reason when it does not read as a row.
bool ParseRow(const std::vector<std::string>& cells, BlobRow& row, std::string& why) {
  if (cells.size() != 5) return why = "not five cells", false;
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

std::vector<std::string> MarkdownCells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  std::getline(in, cell, '|');  // before the first bar
  while (std::getline(in, cell, '|')) cells.push_back(cell);
  if (!cells.empty() && cells.back().find_first_not_of(" \r") == std::string::npos)
    cells.pop_back();
  return cells;
}

// A cell's HTML as shown: <code> spans become `spans`, other tags go, entities are decoded.
std::string ShownText(const std::string& html) {
  std::string text;
  for (std::size_t at = 0; at < html.size();) {
    if (html[at] == '<') {
      std::size_t end = html.find('>', at);
      if (end == std::string::npos) break;
      const std::string tag = html.substr(at, end - at + 1);
      if (tag.rfind("<code", 0) == 0 || tag == "</code>") text += '`';
      at = end + 1;
    } else if (html[at] == '&') {
      std::size_t end = html.find(';', at);
      const std::string name = html.substr(at + 1, end - at - 1);
      if (name == "amp")
        text += '&';
      else if (name == "lt")
        text += '<';
      else if (name == "gt")
        text += '>';
      else if (name == "quot")
        text += '"';
      else if (name == "#160")
        text += ' ';
      else if (name.rfind("#", 0) == 0 && name.size() > 1 && name[1] != 'x')
        text += static_cast<char>(std::atoi(name.c_str() + 1));  // only ASCII ones appear
      else
        text += "&" + name + ";";
      at = end == std::string::npos ? html.size() : end + 1;
    } else {
      text += html[at++];
    }
  }
  return text;
}

// The contents of each <TAG ...>...</TAG> in html, in order.
std::vector<std::string> Elements(const std::string& html, const std::string& tag) {
  std::vector<std::string> out;
  const std::string open = "<" + tag, close = "</" + tag + ">";
  for (std::size_t at = 0; (at = html.find(open, at)) != std::string::npos;) {
    const std::size_t start = html.find('>', at);
    const std::size_t end = html.find(close, start);
    if (start == std::string::npos || end == std::string::npos) break;
    out.push_back(html.substr(start + 1, end - start - 1));
    at = end + close.size();
  }
  return out;
}

}  // namespace

std::vector<BlobRow> BlobRowsFromMarkdown(std::istream& page, std::string& problem) {
  std::vector<BlobRow> rows;
  std::string line;
  bool inside = false;
  int table_line = 0;
  while (std::getline(page, line)) {
    if (line.rfind("<!-- blob-table -->", 0) == 0) {
      inside = true;
    } else if (line.rfind("<!-- /blob-table -->", 0) == 0) {
      inside = false;
    } else if (inside && ++table_line > 2) {  // past the heading and its rule
      BlobRow row;
      std::string why;
      row.line = line;
      if (!ParseRow(MarkdownCells(line), row, why))
        return problem = why + ": " + line, std::vector<BlobRow>{};
      rows.push_back(row);
    }
  }
  if (rows.empty()) problem = "no rows between the table's markers";
  return rows;
}

std::vector<BlobRow> BlobRowsFromHtml(std::istream& page, std::string& problem) {
  const std::string html{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
  for (const std::string& table : Elements(html, "table")) {
    const std::vector<std::string> lines = Elements(table, "tr");
    if (lines.empty() || ShownText(lines[0]).find("reader") == std::string::npos) continue;
    std::vector<BlobRow> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::vector<std::string> cells = Elements(lines[i], "td");
      for (std::string& cell : cells) cell = ShownText(cell);
      BlobRow row;
      std::string why;
      row.line = ShownText(lines[i]);
      if (!ParseRow(cells, row, why))
        return problem = why + ": " + row.line, std::vector<BlobRow>{};
      rows.push_back(row);
    }
    if (rows.empty()) problem = "the table has no rows";
    return rows;
  }
  problem = "no table whose heading names the reader";
  return {};
}

void ExpectReaderDoes(const BlobRow& row) {
  SCOPED_TRACE(row.line);
  HeapScope heap;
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
  std::vector<std::pair<std::string, std::string>> read;
  for (unsigned long i = 0; i < pairs.GetLength(); ++i) {
    const int at = static_cast<int>(i);
    const char* value = pairs.GetValueAt(at);
    read.emplace_back(pairs.GetSlotAt(at, nullptr), value != nullptr ? value : "<null>");
  }
  EXPECT_EQ(read, row.pairs);
}

}  // namespace ztest
