// CzoStrListPair: single pairs and the slot index, the text blob and its two readers, the
// four sorts, facet slots, slot lists and bulk loading, and every operation under heap
// exhaustion.
#include "zolista/strlistpair.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hostutil.h"
#include "pair_model.h"
#include "ring_check.h"
#include "text_search.h"
#include "ztest.h"

namespace {

using Texts = std::vector<std::string>;
using ztest::Describe;
using ztest::PairModel;
using ztest::SortKind;

// One pair as a caller sees it: slot, value, slot data word, value data word.
struct Row {
  std::string slot, value;
  unsigned long slotData = 0, valueData = 0;
  bool operator==(const Row& o) const {
    return slot == o.slot && value == o.value && slotData == o.slotData && valueData == o.valueData;
  }
};

// Everything a caller can observe of a container, for before/after comparisons: the pairs,
// and for every slot text present the position its index entry names (-1: no entry).
struct Snapshot {
  std::vector<Row> rows;
  std::map<std::string, long> index;
  bool operator==(const Snapshot& o) const { return rows == o.rows && index == o.index; }
};

void PrintTo(const Snapshot& s, std::ostream* os) {
  for (const Row& r : s.rows)
    *os << ::testing::PrintToString(r.slot) << "=" << ::testing::PrintToString(r.value) << "("
        << r.slotData << "," << r.valueData << ") ";
  for (const auto& [slot, position] : s.index) *os << slot << "->" << position << " ";
}

// The position whose value the index entry of `slot` names, or -1 without an entry.
long IndexedPosition(CzoStrListPair& c, const std::string& slot) {
  if (!c.IsMember(slot.c_str())) return -1;
  const char* value = c.GetValue(slot.c_str(), nullptr);
  for (unsigned long i = 0; i < c.GetLength(); ++i)
    if (c.GetValueAt(static_cast<int>(i)) == value) return static_cast<long>(i);
  return -2;  // an entry that names no position of the value list
}

Snapshot Snap(CzoStrListPair& c) {
  Snapshot s;
  for (int i = 0; i < static_cast<int>(c.GetLength()); ++i) {
    Row r;
    r.slot = c.GetSlotAt(i, &r.slotData);
    const char* v = c.GetValueAt(i);
    r.value = v ? v : "<none>";
    s.rows.push_back(r);
  }
  // Value data words can only be read by name: where the index names the position. An empty
  // slot has no name to be found by.
  for (Row& r : s.rows)
    if (!r.slot.empty()) s.index[r.slot] = IndexedPosition(c, r.slot);
  for (auto& [slot, position] : s.index)
    if (position >= 0) c.GetValue(slot.c_str(), &s.rows[position].valueData);
  return s;
}

using PairList = std::vector<std::pair<std::string, std::string>>;

// The pairs in order; a missing value shows as "<none>".
PairList Pairs(CzoStrListPair& c) {
  PairList out;
  for (int i = 0; i < static_cast<int>(c.GetLength()); ++i) {
    const char* v = c.GetValueAt(i);
    out.emplace_back(c.GetSlotAt(i, nullptr), v ? v : "<none>");
  }
  return out;
}

// The invariants every operation keeps: both lists of one length; every index entry names a
// position whose slot has exactly its text (found by the identity of the value string);
// every text in `absent` (texts that were used but are no longer slots) has no entry. With
// `allIndexed`, every slot text has an entry and it names the highest position of that text.
void ExpectConsistent(CzoStrListPair& c, const Texts& absent = {}, bool allIndexed = true) {
  EXPECT_TRUE(ztest::RingsOk(c));
  const int n = static_cast<int>(c.GetLength());
  EXPECT_EQ(c.GetValueAt(n), nullptr) << "value list longer than slot list";
  if (n > 0) {
    EXPECT_NE(c.GetValueAt(n - 1), nullptr) << "value list shorter than slot list";
  }
  std::map<std::string, long> highest;
  for (int i = 0; i < n; ++i) highest[c.GetSlotAt(i, nullptr)] = i;
  highest.erase("");
  for (const auto& [slot, top] : highest) {
    const long p = IndexedPosition(c, slot);
    if (p == -1 && !allIndexed) continue;
    ASSERT_GE(p, 0) << "slot " << slot << " has no usable index entry";
    EXPECT_EQ(c.GetSlotAt(static_cast<int>(p), nullptr), slot) << "entry of " << slot;
    if (allIndexed) {
      EXPECT_EQ(p, top) << "entry of " << slot;
    }
  }
  for (const std::string& t : absent)
    if (!highest.count(t)) {
      EXPECT_EQ(c.IsMember(t.c_str()), 0) << "stale entry " << t;
    }
}

void Fill(CStrList& list, const Texts& texts) {
  for (const std::string& t : texts) list.Append(t.c_str(), 0);
}

Texts Items(CStrList& list) {
  Texts out;
  for (int i = 0; i < static_cast<int>(list.GetLength()); ++i)
    out.push_back(list.GetTextAt(i, nullptr));
  return out;
}

void AppendAll(CzoStrListPair& c, const PairList& pairs) {
  for (const auto& [s, v] : pairs) ASSERT_EQ(c.Append(s.c_str(), v.c_str(), 0), 1);
}

class StrListPair : public ::testing::Test {
 protected:
  void SetUp() override { hostutil_reset(); }
  void TearDown() override { hostutil_reset(); }
  ztest::HeapScope heap_;
};

// ---- single pairs and the slot index ----

TEST_F(StrListPair, SetValueAddsThenReplacesAndKeepsWordsApart) {
  CzoStrListPair c;
  unsigned long d = 99, s = 99;
  ASSERT_EQ(c.SetValue("Color", "red", 7), 1);
  EXPECT_EQ(c.GetLength(), 1u);
  EXPECT_STREQ(c.GetValue("Color", &d), "red");
  EXPECT_EQ(d, 7u);
  EXPECT_EQ(c.GetDataAt(0), 0u);
  EXPECT_STREQ(c.GetSlotAt(0, &s), "Color");
  EXPECT_EQ(s, 0u);

  ASSERT_EQ(c.SetValue("Color", nullptr, 3), 1);
  EXPECT_EQ(c.GetLength(), 1u);
  EXPECT_STREQ(c.GetValue("Color", &d), "");
  EXPECT_EQ(d, 3u);

  d = 55;
  EXPECT_EQ(c.GetValue("color", &d), nullptr);
  EXPECT_EQ(d, 55u);
  EXPECT_EQ(c.IsMember("color"), 0);
  EXPECT_EQ(c.SetValue("color", "x", 0), 1);
  EXPECT_EQ(c.GetLength(), 2u);
  EXPECT_STREQ(c.GetValue("Color", nullptr), "");
  EXPECT_STREQ(c.GetValue("color", nullptr), "x");
  ExpectConsistent(c);
}

TEST_F(StrListPair, NullAndEmptySlotNamesAreRefusedWithoutChange) {
  CzoStrListPair c;
  ASSERT_EQ(c.SetValue("k", "v", 1), 1);
  const Snapshot before = Snap(c);
  unsigned long d = 77;
  char buffer[4] = "zz";
  for (const char* bad : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(c.SetValue(bad, "x", 0), 0);
    EXPECT_EQ(c.Append(bad, "x", 0), 0);
    EXPECT_EQ(c.DeleteSlot(bad), 0);
    EXPECT_EQ(c.GetValue(bad, &d), nullptr);
    EXPECT_EQ(c.GetValue(bad, buffer, 4, &d), 0);
  }
  EXPECT_EQ(c.IsMember(nullptr), 0);
  EXPECT_EQ(c.IsMember(""), 0);
  EXPECT_EQ(d, 77u);
  EXPECT_STREQ(buffer, "zz");
  EXPECT_EQ(Snap(c), before);
}

TEST_F(StrListPair, ReadingByPositionOutsideTheListFindsNothing) {
  CzoStrListPair c;
  ASSERT_EQ(c.SetValue("a", "1", 5), 1);
  unsigned long d = 9;
  for (int index : {-1, 1, 1000}) {
    EXPECT_EQ(c.GetSlotAt(index, &d), nullptr) << index;
    EXPECT_EQ(c.GetValueAt(index), nullptr) << index;
    EXPECT_EQ(c.GetDataAt(index), 0u) << index;
  }
  EXPECT_EQ(d, 9u);
}

TEST_F(StrListPair, AppendRepeatsASlotAndDeleteRemovesTheIndexedPair) {
  CzoStrListPair c;
  ASSERT_EQ(c.Append("A", "1", 0), 1);
  ASSERT_EQ(c.Append("A", "2", 0), 1);
  EXPECT_EQ(c.GetLength(), 2u);
  EXPECT_STREQ(c.GetValue("A", nullptr), "2");
  ExpectConsistent(c);
  EXPECT_EQ(c.DeleteSlot("A"), 1);
  EXPECT_EQ(Pairs(c), (PairList{{"A", "1"}}));
  EXPECT_EQ(c.IsMember("A"), 0);
  EXPECT_EQ(c.GetValue("A", nullptr), nullptr);
  EXPECT_EQ(c.DeleteSlot("A"), 0);
  ExpectConsistent(c, {}, false);

  unsigned long d = 0;
  ASSERT_EQ(c.Append("B", nullptr, 6), 1);
  EXPECT_STREQ(c.GetValue("B", &d), "");
  EXPECT_EQ(d, 6u);
  EXPECT_EQ(c.GetDataAt(1), 0u);
}

TEST_F(StrListPair, DeleteSlotShiftsThePositionsBehindIt) {
  CzoStrListPair c;
  AppendAll(c, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
  EXPECT_EQ(c.DeleteSlot("b"), 1);
  EXPECT_STREQ(c.GetSlotAt(1, nullptr), "c");
  EXPECT_STREQ(c.GetValue("c", nullptr), "3");
  EXPECT_STREQ(c.GetValue("d", nullptr), "4");
  EXPECT_STREQ(c.GetValue("a", nullptr), "1");
  EXPECT_EQ(c.DeleteSlot("B"), 0);  // exact text only
  ExpectConsistent(c, {"b"});
  EXPECT_EQ(c.DeleteSlot("d"), 1);
  EXPECT_EQ(c.DeleteSlot("a"), 1);
  EXPECT_EQ(Pairs(c), (PairList{{"c", "3"}}));
  ExpectConsistent(c, {"a", "b", "d"});
  c.RemoveAll();
  EXPECT_EQ(c.GetLength(), 0u);
  ExpectConsistent(c, {"c"});
}

TEST_F(StrListPair, GetValueIntoAStringOrABuffer) {
  CzoStrListPair c;
  ASSERT_EQ(c.SetValue("Color", "abcdef", 4), 1);
  ASSERT_EQ(c.SetValue("Empty", "", 2), 1);
  CzoString value("old");
  unsigned long d = 0;
  EXPECT_EQ(c.GetValue("Color", value, &d), 1);
  EXPECT_STREQ(value.Text(), "abcdef");
  EXPECT_EQ(d, 4u);
  EXPECT_EQ(c.GetValue("Empty", value, &d), 1);
  ASSERT_NE(value.Text(), nullptr);
  EXPECT_STREQ(value.Text(), "");
  EXPECT_EQ(d, 2u);
  d = 8;
  EXPECT_EQ(c.GetValue("None", value, &d), 0);
  EXPECT_STREQ(value.Text(), "");
  EXPECT_EQ(d, 8u);
  CzoString kept("kept");
  EXPECT_EQ(c.GetValue("None", kept, nullptr), 0);
  EXPECT_STREQ(kept.Text(), "kept");

  struct Case {
    const char* slot;
    int size;
    int answer;
    const char* written;  // what the buffer holds after, guard bytes included
  } cases[] = {
      {"Color", 4, 1, "abc"},    {"Color", 7, 1, "abcdef"},  {"Color", 100, 1, "abcdef"},
      {"Color", 1, 1, ""},       {"Color", 0, 0, "#######"}, {"Color", -5, 0, "#######"},
      {"None", 8, 0, "#######"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.slot) + " size " + std::to_string(k.size));
    char buffer[8];
    std::memset(buffer, '#', 7);
    buffer[7] = '\0';
    EXPECT_EQ(c.GetValue(k.slot, buffer, k.size, nullptr), k.answer);
    EXPECT_STREQ(buffer, k.written);
    if (k.size > 0 && k.size < 8) {
      EXPECT_EQ(std::string(buffer + k.size, 7 - k.size), std::string(7 - k.size, '#'))
          << "written past the given size";
    }
  }
  EXPECT_EQ(c.GetValue("Color", nullptr, 4, nullptr), 0);
  char small[3];
  d = 0;
  EXPECT_EQ(c.GetValue("Color", small, 3, &d), 1);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(d, 4u);
  d = 8;
  EXPECT_EQ(c.GetValue("None", small, 3, &d), 0);
  EXPECT_EQ(d, 8u);
}

TEST_F(StrListPair, EqualityIgnoresCaseDataWordsAndDelimiters) {
  CzoStrListPair a, b, c;
  ASSERT_EQ(a.SetValue("A", "x", 1), 1);
  ASSERT_EQ(b.SetValue("a", "X", 2), 1);
  b.SetDelimiters("=", "\n");
  EXPECT_EQ(a == b, 1);
  ASSERT_EQ(c.SetValue("A", "y", 1), 1);
  EXPECT_EQ(a == c, 0);
  ASSERT_EQ(c.SetValue("B", "x", 1), 1);
  EXPECT_EQ(c == a, 0);
  CzoStrListPair e1, e2;
  EXPECT_EQ(e1 == e2, 1);
}

TEST_F(StrListPair, CopiesAreDeepAndTurnUnsetDelimitersIntoEmptyOnes) {
  CzoStrListPair original;
  AppendAll(original, {{"k", "1"}, {"k", "2"}, {"m", "3"}});
  ASSERT_EQ(original.SetValue("m", "4", 6), 1);
  CzoStrListPair copy(original);
  EXPECT_EQ(original.RowDelimiter(), nullptr);
  ASSERT_NE(copy.RowDelimiter(), nullptr);
  EXPECT_STREQ(copy.RowDelimiter(), "");
  EXPECT_STREQ(copy.ColumnDelimiter(), "");
  EXPECT_EQ(Snap(copy), Snap(original));
  ExpectConsistent(copy);

  ASSERT_EQ(copy.SetValue("k", "changed", 0), 1);
  EXPECT_STREQ(original.GetValue("k", nullptr), "2");

  CzoStrListPair assigned;
  assigned.SetDelimiters(";", "|");
  ASSERT_EQ(assigned.SetValue("gone", "x", 0), 1);
  original.SetDelimiters("=", "\n");
  assigned = original;
  EXPECT_EQ(Snap(assigned), Snap(original));
  EXPECT_STREQ(assigned.RowDelimiter(), "\n");
  EXPECT_STREQ(assigned.ColumnDelimiter(), "=");
  ExpectConsistent(assigned, {"gone"});

  // The index is copied, not rebuilt: a repeat whose indexed pair was deleted stays unnamed.
  ASSERT_EQ(original.DeleteSlot("k"), 1);
  ASSERT_EQ(original.IsMember("k"), 0);
  CzoStrListPair unnamed(original);
  EXPECT_EQ(unnamed.IsMember("k"), 0);
  assigned = original;
  EXPECT_EQ(assigned.IsMember("k"), 0);
  EXPECT_EQ(Pairs(assigned), (PairList{{"k", "1"}, {"m", "4"}}));

  const Snapshot before = Snap(assigned);
  CzoStrListPair& self = assigned;
  assigned = self;
  EXPECT_EQ(Snap(assigned), before);
  EXPECT_STREQ(assigned.RowDelimiter(), "\n");
}

TEST_F(StrListPair, TwoListConstructorTakesEveryItemAndIndexesTheHighest) {
  CStrList slots, values;
  slots.Append("a", 0);
  slots.Append("b", 5);
  slots.Append("a", 0);
  values.Append("1", 0);
  values.Append("2", 6);
  values.Append("3", 0);
  CzoStrListPair c(slots, values);
  EXPECT_EQ(c.GetLength(), 3u);
  EXPECT_STREQ(c.GetValue("a", nullptr), "3");
  EXPECT_EQ(c.IsMember("b"), 1);
  unsigned long d = 0;
  EXPECT_STREQ(c.GetValue("b", &d), "2");
  EXPECT_EQ(d, 6u);
  EXPECT_EQ(c.GetDataAt(1), 5u);
  EXPECT_EQ(c.RowDelimiter(), nullptr);
  ExpectConsistent(c);
  EXPECT_EQ(Items(slots), (Texts{"a", "b", "a"}));

  ASSERT_EQ(c.SetValue("b", "x", 8), 1);
  EXPECT_EQ(c.GetDataAt(1), 5u);
  EXPECT_STREQ(c.GetValue("b", &d), "x");
  EXPECT_EQ(d, 8u);
}

TEST_F(StrListPair, UnequalListsAreTakenAsTheyAre) {
  CStrList slots, values;
  Fill(slots, {"a", "b", "c"});
  Fill(values, {"1"});
  CzoStrListPair c(slots, values);
  EXPECT_EQ(c.GetLength(), 3u);
  unsigned long d = 9;
  EXPECT_EQ(c.GetValue("b", &d), nullptr);
  EXPECT_EQ(d, 0u);
  EXPECT_EQ(c.SetValue("b", "x", 1), 1);
  EXPECT_EQ(c.GetValueAt(1), nullptr);
  EXPECT_EQ(c.DeleteSlot("c"), 0);
  EXPECT_EQ(c.GetLength(), 3u);
  // A missing value writes nothing and matches no value, the empty one included.
  c.SetDelimiters("=", "\n");
  CzoString blob;
  EXPECT_EQ(c.GetTextBlob(blob), 1);
  EXPECT_STREQ(blob.Text(), "a=1\nb=\nc=");
  CStrList found;
  EXPECT_EQ(c.FindSlots("", found), 0);
  EXPECT_EQ(found.GetLength(), 0u);
  for (auto sort : {&CzoStrListPair::Sort, &CzoStrListPair::SortAsNumber,
                    &CzoStrListPair::SortByValue, &CzoStrListPair::SortByValueAsNumber}) {
    EXPECT_EQ((c.*sort)(), 0);
    EXPECT_EQ(Pairs(c), (PairList{{"a", "1"}, {"b", "<none>"}, {"c", "<none>"}}));
  }
  EXPECT_EQ(c.DeleteSlot("a"), 1);
  EXPECT_EQ(c.GetLength(), 2u);
  EXPECT_EQ(c.GetValueAt(0), nullptr);

  // More values than slots: the extra value is reachable by position only.
  CStrList one, two;
  Fill(one, {"a"});
  Fill(two, {"1", "2"});
  CzoStrListPair longer(one, two);
  EXPECT_EQ(longer.GetLength(), 1u);
  EXPECT_STREQ(longer.GetValueAt(1), "2");
  EXPECT_EQ(longer.GetSlotAt(1, nullptr), nullptr);
  EXPECT_STREQ(longer.GetValue("a", nullptr), "1");
  for (auto sort : {&CzoStrListPair::Sort, &CzoStrListPair::SortAsNumber,
                    &CzoStrListPair::SortByValue, &CzoStrListPair::SortByValueAsNumber}) {
    EXPECT_EQ((longer.*sort)(), 0);
    EXPECT_STREQ(longer.GetValueAt(0), "1");
    EXPECT_STREQ(longer.GetValueAt(1), "2");
  }
}

TEST_F(StrListPair, DelimitersAreCopiesAndMaySetFromTheirOwnText) {
  CzoStrListPair c;
  EXPECT_EQ(c.RowDelimiter(), nullptr);
  EXPECT_EQ(c.ColumnDelimiter(), nullptr);
  std::string row = "\r\n";
  c.SetDelimiters("=", row.c_str());
  row = "xx";
  EXPECT_STREQ(c.RowDelimiter(), "\r\n");
  EXPECT_STREQ(c.ColumnDelimiter(), "=");
  c.SetRowDelimiter(c.RowDelimiter());
  c.SetColumnDelimiter(c.ColumnDelimiter());
  EXPECT_STREQ(c.RowDelimiter(), "\r\n");
  EXPECT_STREQ(c.ColumnDelimiter(), "=");
  // Swapping: the row text handed in is the column delimiter that the first step replaces.
  c.SetDelimiters(c.RowDelimiter(), c.ColumnDelimiter());
  EXPECT_STREQ(c.ColumnDelimiter(), "\r\n");
  EXPECT_STREQ(c.RowDelimiter(), "=");
  c.SetDelimiters("::", c.ColumnDelimiter());
  EXPECT_STREQ(c.ColumnDelimiter(), "::");
  EXPECT_STREQ(c.RowDelimiter(), "\r\n");
  c.SetDelimiters(nullptr, nullptr);
  ASSERT_NE(c.RowDelimiter(), nullptr);
  EXPECT_STREQ(c.RowDelimiter(), "");
  EXPECT_STREQ(c.ColumnDelimiter(), "");
  c.RemoveAll();
  EXPECT_STREQ(c.RowDelimiter(), "");
}

// ---- the text blob ----

class TextBlob : public StrListPair {
 protected:
  void SetUp() override {
    StrListPair::SetUp();
    c_.SetDelimiters("=", "\n");
  }
  CzoStrListPair c_;
};

// A host's typical use: delimiters set, a blob read, a value found by name, the blob written
// back.
TEST_F(TextBlob, TypicalRequest) {
  EXPECT_EQ(c_.AddTextBlob("Width=10\nUnit=mm"), 1);
  unsigned long d = 5;
  EXPECT_STREQ(c_.GetValue("Unit", &d), "mm");
  EXPECT_EQ(d, 0u);
  EXPECT_EQ(c_.GetValue("unit", nullptr), nullptr);
  CzoString blob;
  EXPECT_EQ(c_.GetTextBlob(blob), 1);
  EXPECT_STREQ(blob.Text(), "Width=10\nUnit=mm");
}

TEST_F(TextBlob, WriterJoinsRowsAndCountsItsSize) {
  AppendAll(c_, {{"Width", "10"}, {"Height", ""}, {"Unit", "mm"}});
  CzoString text("old");
  EXPECT_EQ(c_.GetTextBlob(text), 1);
  EXPECT_STREQ(text.Text(), "Width=10\nHeight=\nUnit=mm");
  EXPECT_EQ(text.GetLength(), 24);
  EXPECT_EQ(c_.GetTextBlobLen(), 28u);

  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(c_.GetTextBlob(buffer, 9), 1);
  EXPECT_STREQ(buffer, "Width=10");
  EXPECT_EQ(buffer[9], '#');
  EXPECT_EQ(c_.GetTextBlob(buffer, c_.GetTextBlobLen()), 1);
  EXPECT_STREQ(buffer, "Width=10\nHeight=\nUnit=mm");
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(c_.GetTextBlob(buffer, 0), 0);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(c_.GetTextBlob(nullptr, 10), 0);
}

TEST_F(TextBlob, WriterOfAnEmptyContainerAndWithUnsetDelimiters) {
  CzoString text("old");
  EXPECT_EQ(c_.GetTextBlob(text), 1);
  ASSERT_NE(text.Text(), nullptr);
  EXPECT_STREQ(text.Text(), "");
  EXPECT_EQ(c_.GetTextBlobLen(), 3u);

  CzoStrListPair unset;
  AppendAll(unset, {{"a", "1"}, {"b", "2"}});
  EXPECT_EQ(unset.GetTextBlobLen(), static_cast<unsigned long>(-1));
  EXPECT_EQ(unset.GetTextBlob(text), 1);
  EXPECT_STREQ(text.Text(), "a1b2");
  unset.SetColumnDelimiter("::");
  EXPECT_EQ(unset.GetTextBlobLen(), static_cast<unsigned long>(-1));
  EXPECT_EQ(unset.GetTextBlob(text), 1);
  EXPECT_STREQ(text.Text(), "a::1b::2");

  // A row delimiter goes in only once the blob holds something: leading pairs that write
  // nothing (empty slot and value, empty column delimiter) leave none behind.
  CStrList slots, values;
  Fill(slots, {"", "", "b", "", "c"});
  Fill(values, {"", "", "2", "", "3"});
  CzoStrListPair quiet(slots, values);
  quiet.SetDelimiters("", "\n");
  EXPECT_EQ(quiet.GetTextBlob(text), 1);
  EXPECT_STREQ(text.Text(), "b2\n\nc3");
}

TEST_F(TextBlob, WriterTimesEveryAppend) {
  AppendAll(c_, {{"a", "1"}, {"b", "2"}});
  CzoString text;
  hostutil_reset();
  ASSERT_EQ(c_.GetTextBlob(text), 1);
  // a, =, 1, then \n, b, =, 2: one timed append per piece.
  EXPECT_EQ(hostutil_timer_count("String", "appendString"), 7u);
  EXPECT_EQ(hostutil_timer_off_calls(), hostutil_timer_calls());
}

struct ReadCase {
  const char* text;
  int answer;
  PairList pairs;
};

void ExpectReads(const char* column, const char* row, const std::vector<ReadCase>& cases,
                 int (CzoStrListPair::*reader)(const char*)) {
  for (const ReadCase& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(k.text)));
    CzoStrListPair c;
    c.SetDelimiters(column, row);
    const std::string original = k.text;
    std::vector<char> text(original.begin(), original.end());
    text.push_back('\0');
    EXPECT_EQ((c.*reader)(text.data()), k.answer);
    EXPECT_EQ(Pairs(c), k.pairs);
    EXPECT_EQ(std::string(text.data()), original) << "the caller's text changed";
    for (unsigned long i = 0; i < c.GetLength(); ++i) {
      EXPECT_EQ(c.GetDataAt(static_cast<int>(i)), 0u);
      unsigned long d = 9;
      if (c.GetValue(c.GetSlotAt(static_cast<int>(i), nullptr), &d) != nullptr) {
        EXPECT_EQ(d, 0u) << "value data word";
      }
    }
    ExpectConsistent(c, {}, reader == &CzoStrListPair::AddTextBlob);
  }
}

TEST_F(TextBlob, CuttingReaderCutsAtTheFirstColumnThenTheRowDelimiter) {
  ExpectReads("=", "\n",
              {
                  {"a\nb=1", 1, {{"a\nb", "1"}}},
                  {"a=1\n", 0, {{"a", "1"}}},
                  {"a=1\n\nb=2", 1, {{"a", "1"}, {"\nb", "2"}}},
                  {"\na=1", 1, {{"\na", "1"}}},
                  {"a=1\nb\n\nc", 0, {{"a", "1"}, {"b", ""}}},
                  {"a=b=c", 1, {{"a", "b=c"}}},
                  {"a=", 1, {{"a", ""}}},
                  {"a", 1, {{"a", ""}}},
                  {"a=1\na=2", 1, {{"a", "1"}, {"a", "2"}}},
                  {"=5", 0, {}},
                  {"\n", 0, {}},
                  {"a\nb\nc", 1, {{"a", ""}, {"b", ""}, {"c", ""}}},
                  {"  =  ", 1, {{"  ", "  "}}},
                  {"x=1\ny=2\nz", 1, {{"x", "1"}, {"y", "2"}, {"z", ""}}},
              },
              &CzoStrListPair::AddTextBlob);
}

TEST_F(TextBlob, CuttingReaderWithLongAndEmptyDelimiters) {
  ExpectReads(":=", "\r\n",
              {
                  {"a:=1\r\nb:=2", 1, {{"a", "1"}, {"b", "2"}}},
                  {"a:1\r\nb:=2", 1, {{"a:1\r\nb", "2"}}},
                  {"a:=1\rb\nc:=", 1, {{"a", "1\rb\nc:="}}},
                  {"a:=1\r\n", 0, {{"a", "1"}}},
                  {"a:=\r\n\r\nb", 0, {{"a", ""}}},
                  {"a:=1\r", 1, {{"a", "1\r"}}},
              },
              &CzoStrListPair::AddTextBlob);
  // An empty column delimiter is found where each slot starts: the first slot is empty.
  ExpectReads("", "\n", {{"a=1\nb=2", 0, {}}}, &CzoStrListPair::AddTextBlob);
  // An empty row delimiter ends every value where it starts; the next slot begins at the
  // cut, which is empty.
  ExpectReads("=", "", {{"a=1\nb=2", 0, {{"a", ""}}}, {"abc", 0, {}}},
              &CzoStrListPair::AddTextBlob);
  ExpectReads("", "", {{"abc", 0, {}}}, &CzoStrListPair::AddTextBlob);
}

TEST_F(TextBlob, ReadersRefuseNullEmptyTextsAndUnsetDelimiters) {
  for (auto reader : {&CzoStrListPair::AddTextBlob, &CzoStrListPair::AddTextBlobWithWorkaround}) {
    EXPECT_EQ((c_.*reader)(nullptr), 0);
    EXPECT_EQ((c_.*reader)(""), 0);
    EXPECT_EQ(c_.GetLength(), 0u);
    CzoStrListPair unset, columnOnly;
    columnOnly.SetColumnDelimiter("=");
    EXPECT_EQ((unset.*reader)("a=1"), 0);
    EXPECT_EQ((columnOnly.*reader)("a=1"), 0);
    EXPECT_EQ(unset.GetLength() + columnOnly.GetLength(), 0u);
  }
}

TEST_F(TextBlob, RowReaderSetsPairsRowByRow) {
  const std::string facet = "__$$_SLOT_f_FACET__";
  ExpectReads("=", "\n",
              {
                  {"a\nb=1", 1, {{"a", ""}, {"b", "1"}}},
                  {"a=1\na=2", 1, {{"a", "2"}}},
                  {"x=1=2", 1, {{"x", "1"}}},
                  {"   \n=5\nk=v", 1, {{"k", "v"}}},
                  {"\n\n\n", 1, {}},
                  {"a=1\n\nb=2\n", 1, {{"a", "1"}, {"b", "2"}}},
                  {"a=  \nb= x ", 1, {{"a", ""}, {"b", " x "}}},
                  {" a = 1 ", 1, {{" a ", " 1 "}}},
                  {"a=1\na=\na=  ", 1, {{"a", "1"}}},
                  {"a=\nA=", 1, {{"a", ""}}},
                  {"a=\nA=7", 1, {{"a", ""}, {"A", "7"}}},
              },
              &CzoStrListPair::AddTextBlobWithWorkaround);
  ExpectReads("=", "\n",
              {
                  {(facet + "=1=2").c_str(), 1, {{facet, "1=2"}}},
                  {(facet + "==2").c_str(), 1, {{facet, "2"}}},
                  {(facet + "=1==2=").c_str(), 1, {{facet, "1==2"}}},
                  {(facet + "===").c_str(), 1, {{facet, ""}}},
                  {(facet + "=a\n" + facet + "=").c_str(), 1, {{facet, "a"}}},
              },
              &CzoStrListPair::AddTextBlobWithWorkaround);
  // Long delimiters are matched whole; empty ones split nothing.
  ExpectReads("::", "\r\n",
              {{"a::1\r\nb:1\r\nc::2::3", 1, {{"a", "1"}, {"b:1", ""}, {"c", "2"}}},
               {"a:::1", 1, {{"a", ":1"}}}},
              &CzoStrListPair::AddTextBlobWithWorkaround);
  ExpectReads("", "\n", {{"a=1\nb", 1, {{"a=1", ""}, {"b", ""}}}},
              &CzoStrListPair::AddTextBlobWithWorkaround);
  ExpectReads("=", "", {{"a=1\nb=2", 1, {{"a", "1\nb"}}}},
              &CzoStrListPair::AddTextBlobWithWorkaround);
}

TEST_F(TextBlob, RowReaderNeverLetsAnEmptyValueOverwrite) {
  ASSERT_EQ(c_.SetValue("a", "5", 3), 1);
  EXPECT_EQ(c_.AddTextBlobWithWorkaround("a=\nb="), 1);
  EXPECT_EQ(Pairs(c_), (PairList{{"a", "5"}, {"b", ""}}));
  unsigned long d = 0;
  c_.GetValue("a", &d);
  EXPECT_EQ(d, 3u);

  CzoStrListPair upper;
  upper.SetDelimiters("=", "\n");
  ASSERT_EQ(upper.SetValue("A", "5", 0), 1);
  EXPECT_EQ(upper.AddTextBlobWithWorkaround("a="), 1);
  EXPECT_EQ(Pairs(upper), (PairList{{"A", "5"}}));
  EXPECT_EQ(upper.AddTextBlobWithWorkaround("a=7"), 1);
  EXPECT_EQ(Pairs(upper), (PairList{{"A", "5"}, {"a", "7"}}));
  ExpectConsistent(upper);
}

// The two readers side by side, one row per situation in which they differ.
TEST_F(TextBlob, ReadersCompared) {
  struct Case {
    const char* situation;
    PairList present;
    const char* text;
    int cutAnswer;
    PairList cut;
    int rowAnswer;
    PairList rows;
  } cases[] = {
      {"row without column delimiter",
       {},
       "a\nb=1",
       1,
       {{"a\nb", "1"}},
       1,
       {{"a", ""}, {"b", "1"}}},
      {"several column delimiters", {}, "x=1=2", 1, {{"x", "1=2"}}, 1, {{"x", "1"}}},
      {"facet slot",
       {},
       "__$$_SLOT_f_FACET__=1=2",
       1,
       {{"__$$_SLOT_f_FACET__", "1=2"}},
       1,
       {{"__$$_SLOT_f_FACET__", "1=2"}}},
      {"empty row while a column follows",
       {},
       "a=1\n\nb=2",
       1,
       {{"a", "1"}, {"\nb", "2"}},
       1,
       {{"a", "1"}, {"b", "2"}}},
      {"empty row at the end",
       {},
       "a=1\nb\n\nc",
       0,
       {{"a", "1"}, {"b", ""}},
       1,
       {{"a", "1"}, {"b", ""}, {"c", ""}}},
      {"blank slot", {}, "   =1", 1, {{"   ", "1"}}, 1, {}},
      {"blank value", {}, "a=   ", 1, {{"a", "   "}}, 1, {{"a", ""}}},
      {"slot present", {{"a", "0"}}, "a=1", 1, {{"a", "0"}, {"a", "1"}}, 1, {{"a", "1"}}},
      {"empty value for a present slot",
       {{"a", "5"}},
       "a=",
       1,
       {{"a", "5"}, {"a", ""}},
       1,
       {{"a", "5"}}},
      {"trailing row delimiter", {}, "a=1\n", 0, {{"a", "1"}}, 1, {{"a", "1"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.situation);
    CzoStrListPair cut, rows;
    cut.SetDelimiters("=", "\n");
    rows.SetDelimiters("=", "\n");
    AppendAll(cut, k.present);
    AppendAll(rows, k.present);
    EXPECT_EQ(cut.AddTextBlob(k.text), k.cutAnswer);
    EXPECT_EQ(Pairs(cut), k.cut);
    EXPECT_EQ(rows.AddTextBlobWithWorkaround(k.text), k.rowAnswer);
    EXPECT_EQ(Pairs(rows), k.rows);
    ExpectConsistent(cut);
    ExpectConsistent(rows);
  }
}

// Random containers written and read back give the same pairs, as long as no slot is empty
// or holds a delimiter and no value holds the row delimiter.
TEST_F(TextBlob, RoundTripOverGeneratedContainers) {
  std::mt19937 random(20261222);
  const std::vector<std::pair<std::string, std::string>> delimiters = {
      {"=", "\n"}, {"::", "\r\n"}, {"\t", ";"}, {"=", "=="}, {"ab", "ba"}};
  const std::string alphabet = "abAB=:;\t\r\n _x1";
  for (int round = 0; round < 200; ++round) {
    const auto& [column, row] = delimiters[round % delimiters.size()];
    auto text = [&](std::size_t maxLength, bool isSlot) {
      for (;;) {
        std::string t;
        const std::size_t length = random() % (maxLength + 1);
        for (std::size_t i = 0; i < length; ++i) t += alphabet[random() % alphabet.size()];
        const bool fits = isSlot ? !t.empty() && t.find(column) == std::string::npos &&
                                       t.find(row) == std::string::npos
                                 : t.find(row) == std::string::npos;
        // A value that ends in a prefix of the row delimiter would merge with it.
        bool tailSafe = true;
        for (std::size_t k = 1; k < row.size() && k <= t.size(); ++k)
          if (t.compare(t.size() - k, k, row, 0, k) == 0) tailSafe = false;
        for (std::size_t k = 1; isSlot && k < column.size() && k <= t.size(); ++k)
          if (t.compare(t.size() - k, k, column, 0, k) == 0) tailSafe = false;
        if (fits && tailSafe) return t;
      }
    };
    CzoStrListPair source, target;
    source.SetDelimiters(column.c_str(), row.c_str());
    target.SetDelimiters(column.c_str(), row.c_str());
    const int n = static_cast<int>(random() % 12) + 1;
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(source.Append(text(6, true).c_str(), text(6, false).c_str(), 0), 1);
    CzoString blob;
    ASSERT_EQ(source.GetTextBlob(blob), 1);
    SCOPED_TRACE(::testing::PrintToString(std::string(blob.Text())));
    EXPECT_LE(static_cast<unsigned long>(blob.GetLength()) + 1, source.GetTextBlobLen());
    EXPECT_EQ(target.AddTextBlob(blob.Text()), 1);
    EXPECT_EQ(Pairs(target), Pairs(source));
    EXPECT_EQ(Snap(target), Snap(source));
  }
}

TEST_F(TextBlob, ReadersStayInsideLongAndHostileTexts) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += i % 7 == 0 ? "\n\n" : i % 5 == 0 ? "=" : "row\n";
  text += std::string(100000, 'x');
  EXPECT_EQ(c_.AddTextBlob(text.c_str()), 0);
  ExpectConsistent(c_);
  CzoStrListPair rows;
  rows.SetDelimiters("=", "\n");
  EXPECT_EQ(rows.AddTextBlobWithWorkaround(text.c_str()), 1);
  EXPECT_STREQ(rows.GetSlotAt(static_cast<int>(rows.GetLength()) - 1, nullptr),
               std::string(100000, 'x').c_str());
  ExpectConsistent(rows);
}

// ---- the readers' delimiter search ----

// Every place a search may start from, in texts of near matches (long runs of a delimiter's
// borders): the search of a long delimiter finds what the plain search finds, as it does when
// the heap refuses its table.
TEST(DelimiterSearch, FindsThePlainSearchsFirstOccurrenceFromEveryStart) {
  const std::string run(40, 'a');
  struct Case {
    std::string text, delimiter;
  } cases[] = {
      {run + run + "b" + run, run + "b"},
      {run + run + "b" + run, "b" + run},
      {"aab" + run + "ab" + run + "abaab", run + "ab"},
      {std::string(200, 'a'), run},
      {std::string(200, 'a'), std::string(39, 'a') + "c"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  std::mt19937 random(20261226);
  for (int round = 0; round < 40; ++round) {
    // Periodic delimiters over two letters, with texts made of pieces of them.
    std::string period;
    for (std::size_t n = random() % 5 + 1; period.size() < n;) period += "ab"[random() % 2];
    std::string delimiter;
    while (delimiter.size() < zl::DelimiterSearch::kTableFrom + random() % 20) delimiter += period;
    delimiter[delimiter.size() - 1 - random() % 3] = "ab"[random() % 2];
    std::string text;
    while (text.size() < 300) text += delimiter.substr(0, random() % delimiter.size() + 1);
    all.push_back({text, delimiter});
  }
  for (const Case& k : all) {
    SCOPED_TRACE(k.delimiter + " in " + k.text);
    std::vector<char> text(k.text.begin(), k.text.end());
    char* const begin = text.data();
    char* const end = begin + text.size();
    ztest::HeapScope scope;
    const zl::DelimiterSearch linear(k.delimiter);
    ASSERT_TRUE(linear.Linear());
    std::optional<zl::DelimiterSearch> plain;
    ztest::EmplaceRefusingFirst(plain, k.delimiter);
    ASSERT_FALSE(plain->Linear());
    for (std::size_t from = 0; from <= text.size(); ++from) {
      const std::size_t at = std::string_view(k.text).find(k.delimiter, from);
      char* const expected = at == std::string::npos ? nullptr : begin + at;
      EXPECT_EQ(linear.Find(begin + from, end), expected) << "from " << from;
      EXPECT_EQ(plain->Find(begin + from, end), expected) << "from " << from;
    }
  }
}

// A long delimiter whose occurrence begins inside a longer near match: both readers cut at
// the leftmost occurrence, as with a short delimiter.
TEST_F(TextBlob, ReadersCutALongDelimiterAtItsLeftmostOccurrence) {
  const std::string run(40, 'a'), column = run + "b";
  std::string periodic;
  for (int i = 0; i < 20; ++i) periodic += "ab";
  const std::string row = periodic + "c";
  const std::string inRun = "x" + run + "aaaaab1", inPeriod = "k=v" + periodic + "abc" + "k2=v2";
  for (auto reader : {&CzoStrListPair::AddTextBlob, &CzoStrListPair::AddTextBlobWithWorkaround}) {
    ExpectReads(column.c_str(), "\n", {{inRun.c_str(), 1, {{"xaaaaa", "1"}}}}, reader);
    ExpectReads("=", row.c_str(), {{inPeriod.c_str(), 1, {{"k", "vab"}, {"k2", "v2"}}}}, reader);
  }
}

// Pairs written with long delimiters read back as they were, by both readers, though slots
// and values are runs of near matches of both delimiters. A slot ends in a digit (no
// delimiter starts inside it, and the slots are distinct, so the row reader appends each);
// a value neither ends in a prefix of the row delimiter nor starts with the rest of one.
TEST_F(TextBlob, ReadersCutAtLongDelimitersAmongNearMatches) {
  const std::string run(40, 'a'), column = run + "b", row = "b" + run;
  std::mt19937 random(20261227);
  const auto near_matches = [&] {
    std::string t;
    for (std::size_t pieces = random() % 4; pieces > 0; --pieces)
      t += std::string(random() % 42, 'a') + (random() % 2 ? "b" : "");
    return t;
  };
  const auto clear = [&](const std::string& t) {
    return t.find(column) == std::string::npos && t.find(row) == std::string::npos;
  };
  const auto value = [&] {
    for (;;) {
      const std::string t = near_matches();
      bool fits = clear(t) && t.compare(0, run.size(), run) != 0;
      for (std::size_t k = 1; k < row.size() && k <= t.size(); ++k)
        if (t.compare(t.size() - k, k, row, 0, k) == 0) fits = false;
      if (fits) return t;
    }
  };
  for (int round = 0; round < 30; ++round) {
    CzoStrListPair source;
    source.SetDelimiters(column.c_str(), row.c_str());
    for (int i = static_cast<int>(random() % 8) + 1; i > 0; --i) {
      std::string slot;
      do slot = near_matches() + std::to_string(i);
      while (!clear(slot));
      ASSERT_EQ(source.Append(slot.c_str(), value().c_str(), 0), 1);
    }
    CzoString blob;
    ASSERT_EQ(source.GetTextBlob(blob), 1);
    SCOPED_TRACE(blob.Text());
    for (auto reader : {&CzoStrListPair::AddTextBlob, &CzoStrListPair::AddTextBlobWithWorkaround}) {
      CzoStrListPair target;
      target.SetDelimiters(column.c_str(), row.c_str());
      EXPECT_EQ((target.*reader)(blob.Text()), 1);
      EXPECT_EQ(Pairs(target), Pairs(source));
      ExpectConsistent(target);
    }
  }
}

// ---- facet slots ----

TEST_F(StrListPair, FacetSlotsNeedBothMarkersAtTheVeryEnds) {
  CzoStrListPair c;
  struct Case {
    const char* name;
    int answer;
  } cases[] = {
      {"__$$_SLOT__FACET__", 1},
      {"__$$_SLOT_Colour_FACET__", 1},
      {"__$$_SLOT_FACET__", 0},
      {"__$$_slot_Colour_FACET__", 0},
      {"__$$_SLOT_Colour_facet__", 0},
      {" __$$_SLOT_Colour_FACET__", 0},
      {"__$$_SLOT_Colour_FACET__ ", 0},
      {"", 0},
      {"__$$_SLOT_", 0},
      {"_FACET__", 0},
      {"__$$_SLOT_a=b\n_FACET__", 1},
  };
  for (const Case& k : cases) EXPECT_EQ(c.IsFacetSlot(k.name), k.answer) << k.name;
  EXPECT_EQ(c.IsFacetSlot(nullptr), 0);
}

// ---- sorting ----

int RunSort(CzoStrListPair& c, SortKind kind) {
  switch (kind) {
    case SortKind::kSlot:
      return c.Sort();
    case SortKind::kSlotNumber:
      return c.SortAsNumber();
    case SortKind::kValue:
      return c.SortByValue();
    case SortKind::kValueNumber:
      return c.SortByValueAsNumber();
  }
  return -1;
}

// What a sort makes of a snapshot: the model's sort of its rows, and the index entries it
// names (an empty slot has none).
Snapshot ModelSort(const Snapshot& before, SortKind kind) {
  PairModel m;
  for (const Row& r : before.rows) {
    m.slots.emplace_back(r.slot, r.slotData);
    m.values.emplace_back(r.value, r.valueData);
  }
  m.Rebuild();
  EXPECT_EQ(m.Sort(kind), 1);
  Snapshot after;
  for (std::size_t i = 0; i < m.slots.size(); ++i)
    after.rows.push_back(
        {m.slots[i].first, m.values[i].first, m.slots[i].second, m.values[i].second});
  for (const auto& [slot, position] : m.index)
    if (!slot.empty()) after.index[slot] = static_cast<long>(position);
  return after;
}

TEST_F(StrListPair, SortsOrderTiesAndDataWordsAsDefined) {
  struct Case {
    SortKind kind;
    PairList pairs;
    int answer;
    PairList sorted;
  } cases[] = {
      {SortKind::kSlot,
       {{"b", "1"}, {"B", "2"}, {"a", "3"}, {"_x", "4"}},
       1,
       {{"B", "2"}, {"_x", "4"}, {"a", "3"}, {"b", "1"}}},
      {SortKind::kSlot,
       {{"ab", "1"}, {"a", "2"}, {"\xe9", "3"}, {"a b", "4"}},
       1,
       {{"a", "2"}, {"a b", "4"}, {"ab", "1"}, {"\xe9", "3"}}},
      {SortKind::kSlot,
       {{"k", "1"}, {"j", "0"}, {"k", "2"}},
       0,
       {{"k", "1"}, {"j", "0"}, {"k", "2"}}},
      {SortKind::kSlotNumber,
       {{"10", "a"}, {"9", "b"}, {"100", "c"}, {"x", "d"}, {"-1", "e"}},
       1,
       {{"x", "d"}, {"9", "b"}, {"10", "a"}, {"100", "c"}, {"-1", "e"}}},
      {SortKind::kSlotNumber,
       {{"2", "a"}, {"1", "b"}, {"02", "c"}},
       1,
       {{"1", "b"}, {"2", "a"}, {"02", "c"}}},
      {SortKind::kSlotNumber,
       {{"-1", "a"}, {"-5", "b"}, {" 7", "c"}, {"7z", "d"}},
       1,
       {{" 7", "c"}, {"7z", "d"}, {"-5", "b"}, {"-1", "a"}}},
      {SortKind::kValue,
       {{"a", "pear"}, {"b", "Apple"}, {"c", "apple"}},
       1,
       {{"c", "apple"}, {"b", "Apple"}, {"a", "pear"}}},
      {SortKind::kValue,
       {{"a", "x"}, {"b", "_"}, {"c", "X"}, {"d", "x"}},
       1,
       {{"b", "_"}, {"d", "x"}, {"c", "X"}, {"a", "x"}}},
      {SortKind::kValueNumber,
       {{"a", "3"}, {"b", "1.5"}, {"c", "1"}},
       1,
       {{"b", "1.5"}, {"c", "1"}, {"a", "3"}}},
      // Repeated slot texts are sorted too; the name leads to the highest new position.
      {SortKind::kValue,
       {{"k", "b"}, {"j", "c"}, {"k", "a"}},
       1,
       {{"k", "a"}, {"k", "b"}, {"j", "c"}}},
      {SortKind::kValueNumber,
       {{"k", "2"}, {"k", "1"}, {"j", "0"}},
       1,
       {{"j", "0"}, {"k", "1"}, {"k", "2"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.pairs));
    CzoStrListPair c;
    AppendAll(c, k.pairs);
    EXPECT_EQ(RunSort(c, k.kind), k.answer);
    EXPECT_EQ(Pairs(c), k.sorted);
    ExpectConsistent(c);
  }
}

TEST_F(StrListPair, SlotSortsClearDataWordsValueSortsKeepTheValues) {
  for (SortKind kind :
       {SortKind::kSlot, SortKind::kSlotNumber, SortKind::kValue, SortKind::kValueNumber}) {
    CStrList slots, values;
    slots.Append("s", 11);
    values.Append("v", 22);
    slots.Append("t", 33);
    values.Append("w", 44);
    CzoStrListPair c(slots, values);
    ASSERT_EQ(c.SetValue("s", "v", 42), 1);
    ASSERT_EQ(RunSort(c, kind), 1);
    const bool keeps = kind == SortKind::kValue || kind == SortKind::kValueNumber;
    unsigned long d = 7;
    c.GetValue("s", &d);
    EXPECT_EQ(d, keeps ? 42u : 0u);
    c.GetValue("t", &d);
    EXPECT_EQ(d, keeps ? 44u : 0u);
    EXPECT_EQ(c.GetDataAt(0) + c.GetDataAt(1), 0u);
  }
}

// After the indexed pair of a repeated slot is deleted, the remaining pair has no entry: the
// slot sort refuses (fewer entries than slots), the others give it one again.
TEST_F(StrListPair, SortsAfterARepeatedSlotLostItsEntry) {
  for (SortKind kind :
       {SortKind::kSlot, SortKind::kSlotNumber, SortKind::kValue, SortKind::kValueNumber}) {
    CzoStrListPair c;
    AppendAll(c, {{"9", "20"}, {"5", "10"}, {"9", "30"}});
    ASSERT_EQ(c.DeleteSlot("9"), 1);
    ASSERT_EQ(c.IsMember("9"), 0);
    const bool refused = kind == SortKind::kSlot;
    EXPECT_EQ(RunSort(c, kind), refused ? 0 : 1);
    EXPECT_EQ(Pairs(c), refused ? (PairList{{"9", "20"}, {"5", "10"}})
                                : (PairList{{"5", "10"}, {"9", "20"}}));
    EXPECT_EQ(c.IsMember("9"), refused ? 0 : 1);
    ExpectConsistent(c, {}, !refused);
  }
}

TEST_F(StrListPair, SortsOfAnEmptyContainerSucceed) {
  CzoStrListPair c;
  for (SortKind kind :
       {SortKind::kSlot, SortKind::kSlotNumber, SortKind::kValue, SortKind::kValueNumber}) {
    EXPECT_EQ(RunSort(c, kind), 1);
    EXPECT_EQ(c.GetLength(), 0u);
  }
}

// Generated containers sorted four ways and compared with the slow insertion model: order,
// data words and where every name leads. Values repeat; slot texts repeat in the numeric slot
// sort (the only one that accepts repeats and whose data words are all known afterwards) and
// are made distinct by a "#" suffix, which leaves their number alone, in the others.
TEST_F(StrListPair, SortsMatchTheInsertionModelOnGeneratedContainers) {
  std::mt19937 random(7);
  const std::vector<std::string> words = {"a",   "A",  "b",  "_", "10", "9",  "-3",
                                          "010", " 4", "x1", "B", "",   "ab", "4"};
  for (int round = 0; round < 120; ++round) {
    const SortKind kind = static_cast<SortKind>(round % 4);
    CStrList slots, values;
    const int n = static_cast<int>(random() % 30);
    for (int i = 0; i < n; ++i) {
      std::string slot = words[random() % words.size()];
      if (kind != SortKind::kSlotNumber) slot += "#" + std::to_string(i);
      slots.Append(slot.c_str(), random() % 5);
      values.Append(words[random() % words.size()].c_str(), random() % 5);
    }
    CzoStrListPair c(slots, values);
    const Snapshot before = Snap(c);
    const Snapshot expected = ModelSort(before, kind);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(RunSort(c, kind), 1);
    EXPECT_EQ(Snap(c), expected);
    ExpectConsistent(c);
    if (kind == SortKind::kSlotNumber || kind == SortKind::kValueNumber) {
      // The numerically sorted string list, fed the keys with their old positions, gives the
      // same order.
      CSortedIntegerStrList ordering;
      for (int i = 0; i < n; ++i) {
        const Row& r = before.rows[static_cast<std::size_t>(i)];
        ordering.Append((kind == SortKind::kSlotNumber ? r.slot : r.value).c_str(),
                        static_cast<unsigned long>(i));
      }
      for (int j = 0; j < n; ++j) {
        unsigned long old = 0;
        ordering.GetTextAt(j, &old);
        const Row& sorted = expected.rows[static_cast<std::size_t>(j)];
        EXPECT_EQ(sorted.slot + "=" + sorted.value,
                  before.rows[old].slot + "=" + before.rows[old].value);
      }
    }
  }
}

// The slot sort on texts built to share their first eight bytes or more, to end just before,
// at or after the eighth, and to hold bytes above 0x7F, in several thousand pairs: the order
// is the unsigned byte order of the whole texts, every value stays with its slot and every
// entry leads to the new position.
TEST_F(StrListPair, SlotSortOrdersTextsSharingLongStartsByteByByte) {
  std::mt19937 random(11);
  const std::vector<std::string> starts = {
      "", "s", "abcdefg", "abcdefgh", "abcdefghi", "abcdefgh\x80", "\xff\xfe", "prefix__prefix__"};
  const std::string tails = "a\x01 z\x7f\x80\xff";
  std::set<std::string> distinct;
  while (distinct.size() < 3000) {
    std::string t = starts[random() % starts.size()];
    for (int k = static_cast<int>(random() % 12); k > 0; --k) t += tails[random() % tails.size()];
    if (!t.empty()) distinct.insert(t);
  }
  std::vector<std::string> texts(distinct.begin(), distinct.end());
  std::shuffle(texts.begin(), texts.end(), random);
  CzoStrListPair c;
  PairList expected;
  for (const std::string& t : texts) {
    ASSERT_EQ(c.Append(t.c_str(), ("v" + t).c_str(), 5), 1);
    expected.emplace_back(t, "v" + t);
  }
  std::sort(expected.begin(), expected.end());  // std::string compares bytes as unsigned
  ASSERT_EQ(c.Sort(), 1);
  EXPECT_EQ(Pairs(c), expected);
  ExpectConsistent(c);
  for (int i = 0; i < static_cast<int>(c.GetLength()); ++i) ASSERT_EQ(c.GetDataAt(i), 0u);
}

// ---- slot lists and bulk loading ----

TEST_F(StrListPair, GetSlotsJoinsIntoAStringOrABuffer) {
  CzoStrListPair c;
  AppendAll(c, {{"a", "1"}, {"b", "2"}});
  CzoString text("old");
  EXPECT_EQ(c.GetSlots(text, ","), 1);
  EXPECT_STREQ(text.Text(), "a,b");
  EXPECT_EQ(c.GetSlots(text, nullptr), 0);
  EXPECT_STREQ(text.Text(), "");

  CzoStrListPair d;
  AppendAll(d, {{"ab", "1"}, {"cd", "2"}});
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(d.GetSlots(buffer, 3, ","), 1);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(buffer[3], '#');
  EXPECT_EQ(d.GetSlots(buffer, 8, "::"), 1);
  EXPECT_STREQ(buffer, "ab::cd");
  std::memset(buffer, '#', sizeof buffer);
  for (int size : {0, -1}) EXPECT_EQ(d.GetSlots(buffer, size, ","), 0);
  EXPECT_EQ(d.GetSlots(buffer, 8, nullptr), 0);
  EXPECT_EQ(d.GetSlots(nullptr, 8, ","), 0);
  EXPECT_EQ(buffer[0], '#');

  CStrList list(true);
  Fill(list, {"old"});
  d.SetValue("ab", "x", 5);
  EXPECT_EQ(d.GetSlots(list), 1);
  EXPECT_EQ(Items(list), (Texts{"ab", "cd"}));
  EXPECT_TRUE(list.QuickLookup());
}

TEST_F(StrListPair, GetSlotsPutsNoDelimiterBeforeLeadingEmptySlots) {
  CStrList slots, values;
  Fill(slots, {"", "", "x", "", "y"});
  Fill(values, {"1", "2", "3", "4", "5"});
  CzoStrListPair c(slots, values);
  CzoString text;
  EXPECT_EQ(c.GetSlots(text, ","), 1);
  EXPECT_STREQ(text.Text(), "x,,y");
}

TEST_F(StrListPair, FindSlotsCollectsSlotsOfAValueIgnoringCase) {
  CzoStrListPair c;
  AppendAll(c, {{"a", "red"}, {"b", "Red"}, {"c", "blue"}});
  CStrList list;
  Fill(list, {"kept"});
  EXPECT_EQ(c.FindSlots("RED", list), 1);
  EXPECT_EQ(Items(list), (Texts{"kept", "a", "b"}));
  EXPECT_EQ(c.FindSlots("green", list), 0);
  EXPECT_EQ(c.FindSlots(nullptr, list), 0);
  EXPECT_EQ(Items(list), (Texts{"kept", "a", "b"}));

  // An empty slot name is never reported.
  CStrList slots, values, found;
  Fill(slots, {"", "x"});
  Fill(values, {"red", "red"});
  CzoStrListPair withEmpty(slots, values);
  EXPECT_EQ(withEmpty.FindSlots("red", found), 1);
  EXPECT_EQ(Items(found), (Texts{"x"}));
}

TEST_F(StrListPair, AddSlotsSkipsBlankItemsAndEmptiesPresentValues) {
  CzoStrListPair c;
  ASSERT_EQ(c.SetValue("x", "5", 9), 1);
  CStrList list;
  Fill(list, {"x", "   ", "", "y"});
  EXPECT_EQ(c.AddSlots(list), 1);
  unsigned long d = 1;
  EXPECT_STREQ(c.GetValue("x", &d), "");
  EXPECT_EQ(d, 0u);
  EXPECT_EQ(Pairs(c), (PairList{{"x", ""}, {"y", ""}}));

  CStrList blanks, none;
  Fill(blanks, {" ", "", "  "});
  EXPECT_EQ(c.AddSlots(blanks), 0);
  EXPECT_EQ(c.AddSlots(none), 0);
  EXPECT_EQ(c.GetLength(), 2u);
  ExpectConsistent(c);
}

TEST_F(StrListPair, DeleteSlotsAnswersForTheLastName) {
  struct Case {
    const char* text;
    int answer;
    PairList left;
  } cases[] = {
      {"a\nzz", 0, {{"b", "2"}}},
      {"zz\nb", 1, {{"a", "1"}}},
      {"b\na\n", 1, {}},
      {"\na", 1, {{"b", "2"}}},
      {"a\n\n", 0, {{"b", "2"}}},
      {"", 0, {{"a", "1"}, {"b", "2"}}},
      {"A\nB", 0, {{"a", "1"}, {"b", "2"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(k.text)));
    CzoStrListPair c;
    AppendAll(c, {{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(c.DeleteSlots(k.text), k.answer);
    EXPECT_EQ(Pairs(c), k.left);
    ExpectConsistent(c, {"a", "b"});
  }
  CzoStrListPair c;
  AppendAll(c, {{"a", "1"}});
  EXPECT_EQ(c.DeleteSlots(static_cast<const char*>(nullptr)), 0);
  CStrList names, empty;
  Fill(names, {"a", "q"});
  EXPECT_EQ(c.DeleteSlots(empty), 0);
  EXPECT_EQ(c.DeleteSlots(names), 0);
  EXPECT_EQ(c.GetLength(), 0u);
}

TEST_F(StrListPair, LoadAndUnloadAllSlots) {
  CzoStrListPair c;
  AppendAll(c, {{"b", "7"}});
  CStrList slots, values;
  Fill(slots, {"old"});
  EXPECT_EQ(c.LoadAllSlots(slots, values), 1);
  EXPECT_EQ(Items(slots), (Texts{"b"}));
  EXPECT_EQ(Items(values), (Texts{"7"}));
  EXPECT_EQ(Pairs(c), (PairList{{"b", "7"}}));

  CStrList s2, v2;
  Fill(s2, {"a", "b"});
  v2.Append("1", 4);
  EXPECT_EQ(c.UnLoadAllSlots(s2, v2, 0), 1);
  EXPECT_EQ(Pairs(c), (PairList{{"b", ""}, {"a", "1"}}));
  unsigned long d = 9;
  c.GetValue("a", &d);
  EXPECT_EQ(d, 0u);

  CStrList s3, v3;
  s3.Append("a", 5);
  s3.Append("a", 6);
  v3.Append("1", 7);
  v3.Append("2", 8);
  c.SetDelimiters("=", "\n");
  EXPECT_EQ(c.UnLoadAllSlots(s3, v3, 1), 1);
  EXPECT_EQ(Pairs(c), (PairList{{"a", "1"}, {"a", "2"}}));
  EXPECT_STREQ(c.GetValue("a", &d), "2");
  EXPECT_EQ(d, 8u);
  EXPECT_EQ(c.GetDataAt(0), 5u);
  EXPECT_EQ(c.IsMember("b"), 0);
  EXPECT_STREQ(c.RowDelimiter(), "\n");
  ExpectConsistent(c, {"b"});
  EXPECT_EQ(Items(s3), (Texts{"a", "a"}));

  // Copied out with every data word, slot words included.
  CStrList outSlots, outValues, names;
  ASSERT_EQ(c.LoadAllSlots(outSlots, outValues), 1);
  ASSERT_EQ(c.GetSlots(names), 1);
  for (int i = 0; i < 2; ++i) {
    unsigned long s = 0, v = 0, n = 0;
    outSlots.GetTextAt(i, &s);
    outValues.GetTextAt(i, &v);
    names.GetTextAt(i, &n);
    EXPECT_EQ(s, 5u + i);
    EXPECT_EQ(v, 7u + i);
    EXPECT_EQ(n, 5u + i);
  }

  EXPECT_EQ(c.UnLoadAllSlots(nullptr, &v3, 1), 0);
  EXPECT_EQ(c.UnLoadAllSlots(&s3, nullptr, 0), 0);
  EXPECT_EQ(c.GetLength(), 2u);
  EXPECT_EQ(c.UnLoadAllSlots(&s2, &v2, 1), 1);
  EXPECT_EQ(Pairs(c), (PairList{{"a", "1"}, {"b", "<none>"}}));
}

// ---- heap exhaustion ----

enum class OnFailure { kUnchanged, kEmptied, kAnyConsistent };

// ztest::SweepOperation over a container that `setup` fills: each run ends either with the
// healthy run's answer and pairs or with the answer 0 and the state `onFailure` names; the
// container is consistent (ExpectConsistent with `absent` and `allIndexed`) after every run.
template <class Setup, class Op>
void SweepOperation(Setup setup, Op op, OnFailure onFailure, const Texts& absent = {},
                    bool allIndexed = true) {
  const auto consistent = [&](CzoStrListPair& c) { ExpectConsistent(c, absent, allIndexed); };
  const auto accepted = [onFailure](const Snapshot& before, const Snapshot& after) {
    if (onFailure == OnFailure::kUnchanged) {
      EXPECT_EQ(after, before);
    } else if (onFailure == OnFailure::kEmptied) {
      EXPECT_TRUE(after.rows.empty());
    }
  };
  ztest::SweepOperation<CzoStrListPair>(setup, op, Snap, consistent, accepted);
}

void Sample(CzoStrListPair& c) {
  c.SetDelimiters("=", "\n");
  for (const char* s : {"pear", "Apple", "10", "apple", "-2", "kiwi_long_slot_name_here"})
    c.Append(s, (std::string(s) + " value, long enough to leave the small-string buffer").c_str(),
             3);
}

TEST_F(StrListPair, SinglePairOperationsSurviveHeapExhaustion) {
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) { return c.SetValue("new slot, long name to allocate", "v", 1); },
      OnFailure::kUnchanged);
  SweepOperation(
      Sample, [](CzoStrListPair& c) { return c.SetValue("pear", "replaced value text", 2); },
      OnFailure::kUnchanged);
  SweepOperation(
      Sample, [](CzoStrListPair& c) { return c.Append("pear", "again", 2); },
      OnFailure::kUnchanged);
  SweepOperation(Sample, [](CzoStrListPair& c) { return c.DeleteSlot("10"); },
                 OnFailure::kUnchanged, {"10"});
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) {
        CzoString value;
        return c.GetValue("Apple", value, nullptr);
      },
      OnFailure::kUnchanged);
}

// A whole session, the container's own construction included, with the nth allocation
// refused (once, then from there on): every step answers as it can, the container stays
// consistent and nothing leaks.
TEST_F(StrListPair, AWholeSessionSurvivesHeapExhaustion) {
  for (bool sticky : {false, true}) {
    ztest::SweepAllocationFailures(
        [](unsigned long) {
          ztest::CaptureOutput quiet;  // the lists' own check reports
          CzoStrListPair c;
          c.SetDelimiters("=", "\n");
          c.AddTextBlob("b=2\na=1\nc=3\nlong slot name past the small buffer=4");
          c.SetValue("a", "one, a value long enough to need a block of its own", 7);
          c.AddTextBlobWithWorkaround("d=\nB=5\n__$$_SLOT_x_FACET__=p=q");
          c.SortByValue();
          c.Sort();
          CzoStrListPair copy(c);
          ExpectConsistent(copy);
          c.DeleteSlot("b");
          CzoString blob;
          c.GetTextBlob(blob);
          ExpectConsistent(c, {"b"});
        },
        sticky);
  }
}

TEST_F(StrListPair, DelimitersSurviveHeapExhaustion) {
  const char* column = ":= a long column delimiter text";
  ztest::SweepAllocationFailures([column](unsigned long nth) {
    zolista_heap_fail(0, 0);
    CzoStrListPair c;
    c.SetDelimiters("=", "\n");
    zolista_heap_fail(nth, 0);
    c.SetDelimiters(column, c.RowDelimiter());
    // Each delimiter is the old text or the new one; at worst unset, never garbage.
    const char* now = c.ColumnDelimiter();
    EXPECT_TRUE(now == nullptr || std::strcmp(now, "=") == 0 || std::strcmp(now, column) == 0);
    EXPECT_TRUE(c.RowDelimiter() == nullptr || std::strcmp(c.RowDelimiter(), "\n") == 0);
  });
}

// A copy made under heap exhaustion is consistent and holds either all the pairs or none.
void ExpectWholeOrEmpty(CzoStrListPair& copy, CzoStrListPair& source) {
  ExpectConsistent(copy, {"x"});
  if (copy.GetLength() != 0) {
    EXPECT_EQ(Snap(copy), Snap(source));
  }
}

TEST_F(StrListPair, CopiesSurviveHeapExhaustion) {
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) {
        CzoStrListPair copy(c);
        ExpectWholeOrEmpty(copy, c);
        return 1;
      },
      OnFailure::kUnchanged);
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) {
        CzoStrListPair target;
        target.Append("x", "y", 0);
        target = c;
        ExpectWholeOrEmpty(target, c);
        return 1;
      },
      OnFailure::kUnchanged);
  CzoStrListPair source;
  Sample(source);
  CStrList slots, values;
  ASSERT_EQ(source.LoadAllSlots(slots, values), 1);
  SweepOperation([](CzoStrListPair&) {},
                 [&](CzoStrListPair&) {
                   CzoStrListPair made(slots, values);
                   ExpectWholeOrEmpty(made, source);
                   return 1;
                 },
                 OnFailure::kUnchanged);
  SweepOperation(
      Sample, [&](CzoStrListPair& c) { return c.UnLoadAllSlots(slots, values, 1); },
      OnFailure::kEmptied);
  CStrList more, moreValues;
  Fill(more, {"pear", "fresh slot with a long name", "10", "another new slot name here"});
  Fill(moreValues, {"a long replacement value text", "v"});
  SweepOperation(
      Sample, [&](CzoStrListPair& c) { return c.UnLoadAllSlots(more, moreValues, 0); },
      OnFailure::kAnyConsistent);
  SweepOperation(
      Sample, [&](CzoStrListPair& c) { return c.AddSlots(more); }, OnFailure::kAnyConsistent);
}

TEST_F(StrListPair, TextBlobOperationsSurviveHeapExhaustion) {
  const char* blob = "alpha=1\nbeta=two=2\ngamma\n__$$_SLOT_g_FACET__=a=b\nalpha=\ndelta=4";
  SweepOperation(
      Sample, [blob](CzoStrListPair& c) { return c.AddTextBlob(blob); }, OnFailure::kAnyConsistent);
  SweepOperation(
      Sample, [blob](CzoStrListPair& c) { return c.AddTextBlobWithWorkaround(blob); },
      OnFailure::kAnyConsistent);
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) {
        CzoString text;
        char buffer[64];
        return c.GetTextBlob(text) && c.GetTextBlob(buffer, sizeof buffer) ? 1 : 0;
      },
      OnFailure::kUnchanged);
}

TEST_F(StrListPair, SortsSurviveHeapExhaustion) {
  for (SortKind kind :
       {SortKind::kSlot, SortKind::kSlotNumber, SortKind::kValue, SortKind::kValueNumber})
    SweepOperation(
        Sample, [kind](CzoStrListPair& c) { return RunSort(c, kind); }, OnFailure::kUnchanged);
}

TEST_F(StrListPair, BulkOperationsSurviveHeapExhaustion) {
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) {
        CzoString text;
        char buffer[16];
        return c.GetSlots(text, ", ") && c.GetSlots(buffer, 16, ";") ? 1 : 0;
      },
      OnFailure::kUnchanged);
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) {
        CStrList list;
        return c.FindSlots("APPLE value, long enough to leave the small-string buffer", list);
      },
      OnFailure::kUnchanged);
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) {
        CStrList slots, values;
        return c.LoadAllSlots(slots, values) && c.GetSlots(slots) ? 1 : 0;
      },
      OnFailure::kUnchanged);
  SweepOperation(
      Sample,
      [](CzoStrListPair& c) { return c.DeleteSlots("pear\nnone\n-2\nkiwi_long_slot_name_here"); },
      OnFailure::kUnchanged, {"pear", "-2", "kiwi_long_slot_name_here"});
}

// ---- the index against a model, over random operation sequences ----

ztest::Items ItemsOf(CStrList& list) {
  ztest::Items out;
  for (int i = 0; i < static_cast<int>(list.GetLength()); ++i) {
    unsigned long d = 0;
    const char* t = list.GetTextAt(i, &d);
    out.emplace_back(t, d);
  }
  return out;
}

// The container's lists as a walk copies them (the index as the model has it).
PairModel ListsOf(CzoStrListPair& c) {
  PairModel m;
  CStrList slots, values;
  EXPECT_EQ(c.LoadAllSlots(slots, values), 1);
  m.slots = ItemsOf(slots);
  m.values = ItemsOf(values);
  return m;
}

// The container holds the model's lists, positional reads give them item by item, every
// entry of the model's index leads by name to exactly the value string at its position (and
// its data word), and no other slot text is found by name.
void ExpectMatches(CzoStrListPair& c, const PairModel& m) {
  const PairModel lists = ListsOf(c);
  ASSERT_EQ(lists.slots, m.slots);
  ASSERT_EQ(lists.values, m.values);
  for (std::size_t i = 0; i < m.slots.size() || i < m.values.size(); ++i) {
    const char* s = c.GetSlotAt(static_cast<int>(i), nullptr);
    const char* v = c.GetValueAt(static_cast<int>(i));
    EXPECT_EQ(s ? std::string(s) : "<none>", i < m.slots.size() ? m.slots[i].first : "<none>");
    EXPECT_EQ(v ? std::string(v) : "<none>", i < m.values.size() ? m.values[i].first : "<none>");
  }
  for (const auto& [text, p] : m.index) {
    SCOPED_TRACE("entry " + text + " -> " + std::to_string(p));
    ASSERT_LT(p, m.slots.size());
    ASSERT_EQ(m.slots[p].first, text);
    EXPECT_EQ(c.IsMember(text.c_str()), 1);
    if (text.empty()) continue;
    unsigned long d = 99;
    const char* value = c.GetValue(text.c_str(), &d);
    EXPECT_EQ(value, c.GetValueAt(static_cast<int>(p)));  // the very string at p
    EXPECT_EQ(d, p < m.values.size() ? m.values[p].second : 0u);
  }
  for (const auto& slot : m.slots)
    if (!m.index.count(slot.first)) {
      EXPECT_EQ(c.IsMember(slot.first.c_str()), 0) << "stale entry " << slot.first;
    }
  // The lookups above left the value list's cache where they found the values.
  EXPECT_TRUE(ztest::RingsOk(c));
}

// What one step of the random sequences draws, and the container it works on.
struct Draw {
  std::mt19937& random;
  std::unique_ptr<CzoStrListPair>& c;           // the container the sequence goes on with
  std::unique_ptr<CzoStrListPair> replacement;  // one a step made to go on with instead
  std::string s, v, text, joined;
  unsigned long d = 0;
  std::vector<std::string> list1, list2;
  CStrList given1, given2;
  SortKind kind = SortKind::kSlot;
  bool removes = false;

  Draw(std::mt19937& r, std::unique_ptr<CzoStrListPair>& container) : random(r), c(container) {
    static const std::vector<std::string> names = {
        "a", "b", "A", "c", "10", "2", "long slot name x"};
    static const std::vector<std::string> texts = {
        "", "1", "x", "Apple", "apple", "-3", "a value long enough to need a block of its own"};
    const auto pick = [&](const std::vector<std::string>& from) {
      return from[random() % from.size()];
    };
    const auto someNames = [&](bool withBlanks) {
      std::vector<std::string> out;
      for (unsigned k = random() % 4; k > 0; --k)
        out.push_back(withBlanks && random() % 4 == 0 ? "  " : pick(names));
      return out;
    };
    s = pick(names);
    v = pick(texts);
    d = random() % 9;
    list1 = someNames(true);
    list2 = someNames(false);
    if (random() % 2) list2.push_back(pick(texts));
    for (unsigned k = random() % 4 + 1; k > 0; --k) {
      if (!text.empty()) text += "\n";
      text += pick(names) + (random() % 4 ? "=" + pick(texts) : "");
    }
    kind = static_cast<SortKind>(random() % 4);
    for (const std::string& t : list1) given1.Append(t.c_str(), random() % 3);
    for (const std::string& t : list2) given2.Append(t.c_str(), random() % 3);
  }
};

// What an operation leaves when the heap refuses an allocation it needs.
enum class Refused {
  kUnchanged,  // answer 0, nothing changed
  kEmptied,    // answer 0, no pairs left
  kRead,       // a run of single-pair settings: whatever was set stays (read back)
};

// A step of the random sequences: the rules applied to the model (a copy the step may
// change), answering what the container must answer; the operation on the container; what a
// refused allocation may leave.
struct SequenceStep {
  const char* name;
  int (*rule)(PairModel& next, Draw& w);
  int (*run)(Draw& w);
  Refused refused;
  bool answersOneUnrefused = false;  // a kRead step that answers 1 when nothing is refused
  bool readsOnly = false;            // the container is only read: it answers as before
};

int Unchanged(PairModel&, Draw&) { return 1; }

int SetValueRule(PairModel& next, Draw& w) { return next.SetValue(w.s, w.v, w.d); }
int SetValueRun(Draw& w) { return w.c->SetValue(w.s.c_str(), w.v.c_str(), w.d); }

// The pairs become the two given lists as they are.
int TakeGivenLists(PairModel& next, Draw& w) {
  next.slots = ItemsOf(w.given1);
  next.values = ItemsOf(w.given2);
  next.Rebuild();
  return 1;
}

int SortRule(PairModel& next, Draw& w) { return next.Sort(w.kind); }
int SortRun(Draw& w) { return RunSort(*w.c, w.kind); }

// The steps; a draw picks one by its index, so that repeating a row makes it more frequent.
const SequenceStep kSequenceSteps[] = {
    {"SetValue", SetValueRule, SetValueRun, Refused::kUnchanged},
    {"SetValue", SetValueRule, SetValueRun, Refused::kUnchanged},
    {"Append", [](PairModel& next, Draw& w) { return next.Append(w.s, w.v, w.d); },
     [](Draw& w) { return w.c->Append(w.s.c_str(), w.v.c_str(), w.d); }, Refused::kUnchanged},
    {"DeleteSlot", [](PairModel& next, Draw& w) { return next.DeleteSlot(w.s); },
     [](Draw& w) { return w.c->DeleteSlot(w.s.c_str()); }, Refused::kUnchanged},
    {"DeleteSlots(text)",
     [](PairModel& next, Draw& w) {
       int expected = 0;
       for (const std::string& t : w.list1) {
         w.joined += (w.joined.empty() ? "" : "\n") + t;
         expected = next.DeleteSlot(t);
       }
       return w.joined.empty() ? 0 : expected;
     },
     [](Draw& w) { return w.c->DeleteSlots(w.joined.c_str()); }, Refused::kUnchanged},
    {"DeleteSlots(list)",
     [](PairModel& next, Draw& w) {
       int expected = 0;
       for (const std::string& t : w.list1) expected = next.DeleteSlot(t);
       return expected;
     },
     [](Draw& w) { return w.c->DeleteSlots(w.given1); }, Refused::kUnchanged},
    {"AddTextBlob", Unchanged, [](Draw& w) { return w.c->AddTextBlob(w.text.c_str()); },
     Refused::kRead},
    {"AddTextBlobWithWorkaround", Unchanged,
     [](Draw& w) { return w.c->AddTextBlobWithWorkaround(w.text.c_str()); }, Refused::kRead, true},
    {"AddSlots", Unchanged, [](Draw& w) { return w.c->AddSlots(w.given1); }, Refused::kRead},
    {"UnLoadAllSlots(set)", Unchanged,
     [](Draw& w) { return w.c->UnLoadAllSlots(w.given1, w.given2, 0); }, Refused::kRead, true},
    {"UnLoadAllSlots(replace)", TakeGivenLists,
     [](Draw& w) { return w.c->UnLoadAllSlots(w.given1, w.given2, 1); }, Refused::kEmptied},
    {"two-list constructor", TakeGivenLists,
     [](Draw& w) {
       w.replacement = std::make_unique<CzoStrListPair>(w.given1, w.given2);
       return 1;  // constructors answer nothing: the lists show what was made
     },
     Refused::kEmptied},
    {"copy or assignment", Unchanged,
     [](Draw& w) {
       if (w.random() % 2) {
         w.replacement = std::make_unique<CzoStrListPair>(*w.c);
       } else {
         w.replacement = std::make_unique<CzoStrListPair>();
         w.replacement->Append("gone", "x", 0);
         *w.replacement = *w.c;
       }
       return 1;
     },
     Refused::kEmptied, false, true},
    {"sort", SortRule, SortRun, Refused::kUnchanged},
    {"sort", SortRule, SortRun, Refused::kUnchanged},
    {"LoadAllSlots", Unchanged,
     [](Draw& w) {
       CStrList slots, values;
       return w.c->LoadAllSlots(slots, values);
     },
     Refused::kUnchanged},
    {"RemoveAll or a lookup",
     [](PairModel& next, Draw& w) {
       w.removes = w.random() % 3 == 0;
       if (w.removes) next = PairModel();
       return 1;
     },
     [](Draw& w) {
       unsigned long data = 0;
       if (w.removes)
         w.c->RemoveAll();
       else
         w.c->GetValue(w.s.c_str(), &data);
       return 1;
     },
     Refused::kUnchanged},
};

TEST_F(StrListPair, RandomSequencesKeepTheIndexExactAgainstAModel) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 random(seed);
    auto c = std::make_unique<CzoStrListPair>();
    c->SetDelimiters("=", "\n");
    PairModel model;
    for (int step = 0; step < 400; ++step) {
      const SequenceStep& op = kSequenceSteps[random() % std::size(kSequenceSteps)];
      Draw w(random, c);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " +
                   op.name);
      PairModel next = model;
      const int expected = op.rule(next, w);

      const std::size_t before = model.slots.size();
      const bool arm = random() % 2 == 0;
      int answer;
      unsigned long failures;
      {
        ztest::CaptureOutput quiet;  // the lists' own check reports
        std::optional<ztest::FailAllocation> fail;
        if (arm) fail.emplace(random() % 12 + 1, random() % 2 == 0);
        answer = op.run(w);
        failures = fail ? fail->Failures() : 0;
      }
      if (op.readsOnly) ExpectMatches(*c, model);  // the copied container answers as before
      const bool replaced = w.replacement != nullptr;
      if (replaced) {
        // The new container is the one the sequence goes on with.
        c = std::move(w.replacement);
        c->SetDelimiters("=", "\n");
      }
      const PairModel now = ListsOf(*c);
      if (op.refused == Refused::kRead) {
        // Pairs present stay in place; the pairs appended enter the index, newest first.
        ASSERT_GE(now.slots.size(), before);
        EXPECT_TRUE(std::equal(model.slots.begin(), model.slots.end(), now.slots.begin()));
        next = model;
        next.slots = now.slots;
        next.values = now.values;
        next.IndexAppended(before);
        if (failures == 0 && op.answersOneUnrefused) {
          EXPECT_EQ(answer, 1);
        }
      } else if (answer != expected || !now.SameLists(next)) {
        ASSERT_GT(failures, 0u) << "differs from the rules although nothing was refused: answer "
                                << answer << " for " << expected << "\nnow  " << Describe(now)
                                << "\nrule " << Describe(next) << "\nwas  " << Describe(model);
        if (!replaced) {
          EXPECT_EQ(answer, 0);
        }
        next = op.refused == Refused::kUnchanged ? model : PairModel();
      }
      model = next;
      ExpectMatches(*c, model);
      if (replaced && failures > 0) {
        // A list made on an exhausted heap may lack its sentinel and refuse every insertion
        // from then on: the sequence goes on with a copy made on a healthy heap.
        c = std::make_unique<CzoStrListPair>(*c);
        c->SetDelimiters("=", "\n");
        ExpectMatches(*c, model);
      }
      if (HasFatalFailure()) return;
    }
  }
}

// Past 1024 slots the index remakes its nodes side by side at each power of two. The copy
// is invisible: with any of the growing SetValue's allocations refused, it answers 1 with
// every pair in place, or 0 with the container as it was, and nothing leaks.
TEST(ContainerIndex, RemakingTheIndexAtAPowerOfTwoChangesNoAnswerEvenWhenTheHeapRunsOut) {
  const auto name = [](int i) {
    char text[32];
    std::snprintf(text, sizeof text, "slot-name-longer-than-sso-%04d", i);
    return std::string(text);
  };
  for (unsigned long nth : {1ul, 3ul, 5ul, 6ul, 7ul, 40ul, 1500ul, 2047ul, 2048ul, 2049ul}) {
    ztest::HeapScope scope;
    CzoStrListPair c;
    for (int i = 0; i < 1023; ++i)
      ASSERT_EQ(c.SetValue(name(i).c_str(), name(i).c_str(), static_cast<unsigned long>(i)), 1);
    int answer;
    {
      ztest::CaptureOutput quiet;
      ztest::FailAllocation fail(nth);
      answer = c.SetValue(name(1023).c_str(), "last", 1023);
    }
    SCOPED_TRACE("allocation " + std::to_string(nth));
    const int expected = answer == 1 ? 1024 : 1023;
    EXPECT_EQ(c.GetLength(), static_cast<unsigned long>(expected));
    for (int i = 0; i < expected; ++i) {
      unsigned long data = 0;
      const char* value = c.GetValue(name(i).c_str(), &data);
      ASSERT_NE(value, nullptr) << name(i);
      EXPECT_STREQ(value, i == 1023 ? "last" : name(i).c_str());
      EXPECT_EQ(data, static_cast<unsigned long>(i));
    }
    if (answer == 0) {
      EXPECT_EQ(c.GetValue(name(1023).c_str(), nullptr), nullptr);
    }
    ExpectConsistent(c);
    ASSERT_EQ(c.SetValue(name(2000).c_str(), "after", 7), 1);
    EXPECT_STREQ(c.GetValue(name(2000).c_str(), nullptr), "after");
  }
}

// ---- the sorts against a plain reference, and the index under churn ----

void PrintTo(const Row& r, std::ostream* os) {
  *os << ::testing::PrintToString(r.slot) << "=" << ::testing::PrintToString(r.value) << "("
      << r.slotData << "," << r.valueData << ")";
}

// Every pair with both data words, read through whole-list copies (a value's word is
// reachable by name only where the index names it).
std::vector<Row> AllRows(CzoStrListPair& c) {
  CStrList slots, values;
  EXPECT_EQ(c.LoadAllSlots(slots, values), 1);
  std::vector<Row> out;
  for (int i = 0; i < static_cast<int>(slots.GetLength()); ++i) {
    Row r;
    r.slot = slots.GetTextAt(i, &r.slotData);
    r.value = values.GetTextAt(i, &r.valueData);
    out.push_back(r);
  }
  return out;
}

// Each sort written plainly: a stable sort of the pairs by the key, equal values of the
// value sort in the reverse of their present order, and the data words each sort keeps.
std::vector<Row> ReferenceSort(std::vector<Row> pairs, SortKind kind) {
  const auto by = [&pairs](auto key) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [&](const Row& a, const Row& b) { return key(a) < key(b); });
  };
  switch (kind) {
    case SortKind::kSlot:
      by([](const Row& p) { return p.slot; });
      break;
    case SortKind::kSlotNumber:
      by([](const Row& p) { return ztest::Atol32(p.slot); });
      break;
    case SortKind::kValue:
      std::reverse(pairs.begin(), pairs.end());
      by([](const Row& p) { return ztest::Folded(p.value); });
      break;
    case SortKind::kValueNumber:
      by([](const Row& p) { return ztest::Atol32(p.value); });
      break;
  }
  const bool keepsValueData = kind == SortKind::kValue || kind == SortKind::kValueNumber;
  for (Row& p : pairs) {
    p.slotData = 0;
    if (!keepsValueData) p.valueData = 0;
  }
  return pairs;
}

// Texts that tie in every way the sorts can tie: letter-case twins, texts alike in their
// first eight bytes and apart after them (or only in length), bytes past 0x7F, the empty
// text, many spellings of one number, numbers past the 32-bit range, and texts a host's
// conversion reads as NaN or an infinity, which atol reads as 0 (or 1 for "1e3").
const Texts kTieWords = {
    "apple",     "Apple",   "APPLE",      "abcdefgh",     "ABCDEFGH",    "abcdefghi", "abcdefghI",
    "abcdefgh_", "abcdefg", "abcdefgH",   "abcdefgh\xe9", "\xe9",        "_",         "",
    "Z",         "z",       "10",         "010",          " 10",         "+10",       "10 apples",
    "-1",        "-10",     "4294967295", "4294967296",   "99999999999", "1.5",       "1e3",
    "nan",       "NaN",     " nan",       "inf",          "-inf",        "infinity",  "0",
    "-0"};

TEST_F(StrListPair, SortsMatchAPlainStableSortOnInputsFullOfTies) {
  std::mt19937 random(2027);
  const auto word = [&] { return kTieWords[random() % kTieWords.size()]; };
  for (int round = 0; round < 160; ++round) {
    const SortKind kind = static_cast<SortKind>(round % 4);
    const int n = round < 8 ? round : static_cast<int>(random() % 400);
    CStrList slots, values;
    for (int i = 0; i < n; ++i) {
      // The slot sort refuses repeated slots; its slots are made distinct by a suffix.
      std::string slot = word();
      if (kind == SortKind::kSlot) slot += "#" + std::to_string(i);
      slots.Append(slot.c_str(), 1 + random() % 7);
      values.Append(word().c_str(), 100 + random() % 7);
    }
    CzoStrListPair c(slots, values);
    ExpectConsistent(c);  // the index made from the lists: each text at its highest position
    // Deletions by name leave positions to be worked out and, for a repeated text, pairs
    // whose name no longer leads anywhere.
    for (int k = 0; k < n / 16; ++k)
      c.DeleteSlot(c.GetSlotAt(static_cast<int>(random() % (n - k)), nullptr));
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<Row> expected = ReferenceSort(AllRows(c), kind);
    ASSERT_EQ(RunSort(c, kind), 1);
    EXPECT_EQ(AllRows(c), expected);
    ExpectConsistent(c);  // every slot text named, at its highest new position
  }
}

TEST_F(StrListPair, NumericSortsReadNanAndInfinitiesAsAtolDoes) {
  // The host's conversion would answer NaN and infinities for these texts.
  double number = 0;
  ASSERT_EQ(convert_to_double("nan", &number), 0);
  ASSERT_NE(number, number);
  struct Case {
    SortKind kind;
    Texts keys, sorted;
  } cases[] = {
      {SortKind::kSlotNumber,
       {"7", "nan", "inf", "2", "-inf", "NaN", "1e3", "0"},
       {"nan", "inf", "-inf", "NaN", "0", "1e3", "2", "7"}},
      {SortKind::kValueNumber,
       {"infinity", "3", " nan", "-1", "nan"},
       {"infinity", " nan", "nan", "3", "-1"}},
  };
  for (const Case& k : cases) {
    CzoStrListPair c;
    for (const std::string& key : k.keys) {
      const std::string other = "v" + key;  // a distinct partner text
      if (k.kind == SortKind::kSlotNumber)
        ASSERT_EQ(c.SetValue(key.c_str(), other.c_str(), 0), 1);
      else
        ASSERT_EQ(c.SetValue(other.c_str(), key.c_str(), 0), 1);
    }
    ASSERT_EQ(RunSort(c, k.kind), 1);
    Texts sorted;
    for (int i = 0; i < static_cast<int>(c.GetLength()); ++i)
      sorted.push_back(k.kind == SortKind::kSlotNumber ? c.GetSlotAt(i, nullptr) : c.GetValueAt(i));
    EXPECT_EQ(sorted, k.sorted);
    ExpectConsistent(c);
  }
}

// Repeated slot texts, one of them without an entry: the sorts that accept repeats search
// each pair's entry and make the missing one, which a refused allocation must take back.
TEST_F(StrListPair, SortsOfRepeatedSlotsSurviveHeapExhaustion) {
  const auto repeats = [](CzoStrListPair& c) {
    for (const char* s : {"9", "5", "9", "long enough to leave the small-string buffer", "5"})
      c.Append(s, "a value long enough to leave the small-string buffer", 3);
    c.DeleteSlot("9");
  };
  for (SortKind kind : {SortKind::kSlotNumber, SortKind::kValue, SortKind::kValueNumber})
    SweepOperation(
        repeats, [kind](CzoStrListPair& c) { return RunSort(c, kind); }, OnFailure::kUnchanged, {},
        false);
}

// Positions a DeleteSlot left in doubt are known again once the index has no entry: a
// lookup then leaves the value list's cache at the value, so the next positional read is one
// step from it rather than a walk from an end.
TEST(ContainerIndex, AnEmptiedIndexKnowsItsPositionsAgain) {
  CzoStrListPair c;
  for (int i = 0; i < 20; ++i) ASSERT_EQ(c.Append("r", "old", 0), 1);
  ASSERT_EQ(c.Append("x", "x", 0), 1);
  ASSERT_EQ(c.Append("r", "new", 0), 1);
  ASSERT_EQ(c.DeleteSlot("x"), 1);  // not the last pair: positions in doubt
  ASSERT_EQ(c.DeleteSlot("r"), 1);  // the index is empty, 20 unindexed pairs stay
  ASSERT_EQ(c.IsMember("r"), 0);
  ASSERT_EQ(c.Append("y", "y", 0), 1);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(c.Append(("z" + std::to_string(i)).c_str(), "z", 0), 1);
  ASSERT_STREQ(c.GetValue("y", nullptr), "y");
  const unsigned long before = zolista_list_steps();
  EXPECT_STREQ(c.GetValueAt(21), "z");
  EXPECT_LE(zolista_list_steps() - before, 1u);
  ExpectConsistent(c, {}, false);
}

// A pair is two heap blocks (each node holds its text) and the index one table for all
// pairs, which doubles as it fills and halves after mass deletions, so neither growth nor
// churn at any size costs more than the pairs' own blocks, amortized. Seen in the library
// heap's allocations and live blocks.
TEST(ContainerIndex, TheTableDoublesAsItFillsAndHalvesAfterMassDeletions) {
  const auto allocations = [](const std::function<void()>& work) {
    const unsigned long before = zolista_heap_allocations();
    work();
    return zolista_heap_allocations() - before;
  };
  const auto name = [](int i) { return "slot " + std::to_string(100000 + i); };
  ztest::HeapScope scope;
  const long empty = zolista_heap_live_blocks();
  CzoStrListPair c;
  EXPECT_EQ(zolista_heap_live_blocks() - empty, 2) << "the lists' sentinels, and no table";
  const long blocksBefore = zolista_heap_live_blocks();
  int size = 0;
  const auto grow = [&](int to) {
    for (; size < to; ++size) ASSERT_EQ(c.SetValue(name(size).c_str(), "v", 0), 1);
  };
  const auto shrink = [&](int to) {
    for (; size > to; --size) ASSERT_EQ(c.DeleteSlot(name(size - 1).c_str()), 1);
  };
  const auto blocks = [&] { return zolista_heap_live_blocks() - blocksBefore; };

  const unsigned long growth = allocations([&] { grow(3000); });
  EXPECT_GE(growth, 2u * 3000 + 1);
  EXPECT_LE(growth, 2u * 3000 + 12) << "the table's blocks: one per doubling";
  EXPECT_EQ(blocks(), 2 * 3000 + 1);

  // Every other path that makes or replaces a node keeps a pair in two blocks.
  const std::pair<const char*, std::function<void()>> paths[] = {
      {"SetValue of a present slot", [&] { ASSERT_EQ(c.SetValue(name(7).c_str(), "new", 1), 1); }},
      {"Sort", [&] { ASSERT_EQ(c.Sort(), 1); }},
      {"Append", [&] { ASSERT_EQ(c.Append("extra", "again", 2), 1); }},
      {"SortByValue", [&] { ASSERT_EQ(c.SortByValue(), 1); }},
      {"DeleteSlot", [&] { ASSERT_EQ(c.DeleteSlot("extra"), 1); }},
  };
  for (const auto& [what, run] : paths) {
    run();
    EXPECT_EQ(blocks(), 2 * static_cast<long>(c.GetLength()) + 1) << what;
  }
  ExpectConsistent(c);
  size = static_cast<int>(c.GetLength());
  ASSERT_EQ(size, 3000);

  // Just below a doubling, churn doubles the table once, and then never shrinks it back: each
  // round is the pair's two blocks.
  shrink(1536);
  const auto round = [&] {
    return allocations([&] {
      ASSERT_EQ(c.SetValue("churned", "v", 0), 1);
      ASSERT_EQ(c.DeleteSlot("churned"), 1);
    });
  };
  for (int k = 0; k < 20; ++k) ASSERT_LE(round(), 3u) << "round " << k;
  for (int k = 0; k < 20; ++k) ASSERT_EQ(round(), 2u) << "round " << k;

  // Deleting nearly all halves the table a few times: the blocks are the pairs' and one.
  const unsigned long halvings = allocations([&] { shrink(10); });
  EXPECT_GE(halvings, 1u);
  EXPECT_LE(halvings, 12u);
  EXPECT_EQ(blocks(), 2 * 10 + 1);
  ExpectConsistent(c);
  grow(100);
  for (int i = 0; i < 100; ++i)
    EXPECT_STREQ(c.GetValue(name(i).c_str(), nullptr), i == 7 ? "new" : "v");
  c.RemoveAll();
  EXPECT_EQ(blocks(), 0);
}

}  // namespace
