// Range-for over the containers: each range yields what the positional reads yield, on
// empty, one-item and large containers, and on containers whose allocations failed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "zolista/bstree.h"
#include "zolista/heap_hooks.h"
#include "zolista/idlist.h"
#include "zolista/pairlist.h"
#include "zolista/ranges.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "ztest.h"

namespace {

// What a step yields, as comparable text ("<null>" for a null pointer).
struct Seen {
  // Steps that carry one text or an id fill first and data and leave second empty. Steps over
  // pairs fill first and second and leave data 0, so a pair's data takes no part in the
  // comparisons.
  std::string first, second;
  unsigned long data;
  bool operator==(const Seen& o) const {
    return first == o.first && second == o.second && data == o.data;
  }
};
// A null pointer gets a visible marker, so it compares unequal to an empty string and never
// reaches the std::string constructor, which must not be given null.
std::string Text(const char* text) { return text ? text : "<null>"; }
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "(" << s.first << ", " << s.second << ", " << s.data << ")";
}

// Gives distinct words out of order: 0, 1, 2 become "w0", "w7919", "w5831". Since 7919 and 10007
// share no factor, no word repeats for i below 10007, well above the largest size used here.
std::string Word(unsigned long i) { return "w" + std::to_string(i * 7919 % 10007); }

// Size 2 is also where the pair list and identifier list tests add one extra item, so their
// expected results hold three entries there.
const unsigned long kSizes[] = {0, 1, 2, 1000};

// What each kind of step yields, as a Seen.
Seen Of(zolista::TextEntry e) { return {Text(e.text), "", e.data}; }
Seen Of(zolista::InfoValue p) { return {Text(p.info), Text(p.value), 0}; }
Seen Of(zolista::IdEntry e) { return {std::to_string(e.id), "", e.data}; }
Seen Of(zolista::SlotValue p) { return {Text(p.slot), Text(p.value), 0}; }

// Walks a range with range-for; the positional steps it takes must be none.
template <class Range>
std::vector<Seen> Walk(Range range) {
  // Only the difference across the loop matters, so positional reads made by the caller before or
  // after the walk do not disturb the check.
  unsigned long steps = zolista_list_steps();
  std::vector<Seen> seen;
  for (auto element : range) seen.push_back(Of(element));
  EXPECT_EQ(zolista_list_steps(), steps) << "a range walk took positional steps";
  return seen;
}

// ---------------------------------------------------------------------------------------
// Each range against the positional reads of its container.

void FillStrings(CStrList& list, unsigned long n) {
  // The data values run 1, 4, 7, ..., so an item's index can be told from its data and the values
  // alternate between odd and even. Later tests count, search and remove by this pattern.
  for (unsigned long i = 0; i < n; ++i) list.Append(Word(i).c_str(), i * 3 + 1);
}

std::vector<Seen> ReadStrings(CStrList& list) {
  std::vector<Seen> seen;
  unsigned long data = 0;
  for (int i = 0; i < static_cast<int>(list.GetLength()); ++i) {
    const char* text = list.GetTextAt(i, &data);
    seen.push_back({Text(text), "", data});
  }
  return seen;
}

TEST(Ranges, TextsAndNodesOfAStringListAreItsPositionalReads) {
  for (unsigned long n : kSizes) {
    SCOPED_TRACE(n);
    CStrList list;
    FillStrings(list, n);
    std::vector<Seen> expected = ReadStrings(list);
    // Without this check, a list that had stored nothing would still pass the next comparison, as
    // both sides would be empty.
    EXPECT_EQ(expected.size(), n);
    EXPECT_EQ(Walk(zolista::texts(list)), expected);
    std::vector<CListNode*> nodes;
    // Binding by reference matters: the addresses collected must be those of the list's own nodes,
    // because they are compared with the pointers GetAt returns.
    for (CListNode& node : zolista::nodes(list)) nodes.push_back(&node);
    // This has to stop the test on failure, since the next loop indexes nodes up to n - 1.
    ASSERT_EQ(nodes.size(), n);
    for (unsigned long i = 0; i < n; ++i) EXPECT_EQ(nodes[i], list.GetAt(i));
  }
}

TEST(Ranges, TextsOfASortedIntegerListComeInNumericOrder) {
  CSortedIntegerStrList list;
  for (const char* text : {"30", "4", "-1", "4", "12"}) list.Append(text, 0);
  std::string joined;
  for (auto [text, data] : zolista::texts(list)) joined += std::string(text) + ",";
  // The expected order puts "-1" after "30", as an unsigned comparison would, and keeps both "4"
  // entries.
  EXPECT_EQ(joined, "4,4,12,30,-1,");
  EXPECT_EQ(Walk(zolista::texts(list)), ReadStrings(list));
}

TEST(Ranges, PairsOfAStringPairListAreItsPositionalReads) {
  for (unsigned long n : kSizes) {
    SCOPED_TRACE(n);
    CStrPairList list;
    for (unsigned long i = 0; i < n; ++i) {
      std::string info = Word(i), value = "v" + std::to_string(i);
      // The value is null for i = 0, 5, 10, ..., so the one-item list holds just a pair with a
      // null value, and size 2 has one of each kind.
      list.Append(const_cast<char*>(info.c_str()),
                  i % 5 ? const_cast<char*>(value.c_str()) : nullptr, i);
    }
    // The qualified call goes to the base class's Append and so bypasses the one that takes an
    // info and a value. The loop below therefore runs to GetLength() rather than n.
    if (n == 2) list.CDLList::Append(nullptr, 9);  // a node without a record
    std::vector<Seen> expected;
    for (unsigned long i = 0; i < list.GetLength(); ++i) {
      CListNode* node = list.GetAt(i);
      expected.push_back({Text(CStrPairList::ToInfoString(node->Item())),
                          Text(CStrPairList::ToValueString(node->Item())), 0});
    }
    EXPECT_EQ(Walk(zolista::pairs(list)), expected);
  }
}

TEST(Ranges, IdsOfAnIdentifierListAreItsPositionalReads) {
  for (unsigned long n : kSizes) {
    SCOPED_TRACE(n);
    CIdList list;
    // Identifiers start 5, 7924, 15843 and first wrap at i = 13, giving 2949. Only the large size
    // therefore inserts them out of order, and none repeats.
    for (unsigned long i = 0; i < n; ++i) list.Append((i * 7919 + 5) % 100003, i);
    if (n == 2) list.Append(0xFFFFFFFFul, 77);  // the largest identifier sorts last
    std::vector<Seen> expected;
    for (unsigned long i = 0; i < list.GetLength(); ++i) {
      unsigned long id = 0, data = 0;
      ASSERT_NE(list.GetAt(i, &id, &data), nullptr);
      expected.push_back({std::to_string(id), "", data});
    }
    EXPECT_EQ(Walk(zolista::ids(list)), expected);
  }
}

TEST(Ranges, PairsOfASlotTreeAreItsEntriesByRank) {
  for (unsigned long n : kSizes) {
    SCOPED_TRACE(n);
    CBSTStrPair tree;
    for (unsigned long i = 0; i < n; ++i) {
      std::string slot = Word(i), value = "v" + std::to_string(i);
      tree.Add(const_cast<char*>(slot.c_str()), i % 3 ? const_cast<char*>(value.c_str()) : nullptr,
               i);
    }
    std::vector<Seen> expected;
    // Ranks count from 1 up to and including Nodes(), unlike the zero-based positions of the
    // lists.
    for (unsigned long k = 1; k <= tree.Nodes(); ++k) {
      CPairNode* pair = static_cast<CPairNode*>(tree.GetRank(k)->Item());
      expected.push_back(
          {Text(static_cast<char*>(pair->Info())), Text(static_cast<char*>(pair->Value())), 0});
    }
    EXPECT_EQ(expected.size(), n);
    EXPECT_EQ(Walk(zolista::pairs(tree)), expected);
  }
}

TEST(Ranges, PairsOfASlotTreeChainAreInOrder) {
  CBSTStrPair ascending, descending;  // a right chain and a left chain
  for (unsigned long i = 0; i < 300; ++i) {
    char up[8], down[8];
    // Zero padding makes text order agree with number order: "s009" sorts before "s010", while
    // "s9" would sort after "s10". The text takes five bytes with its terminator.
    std::snprintf(up, sizeof up, "s%03lu", i);
    std::snprintf(down, sizeof down, "s%03lu", 299 - i);
    // Slot and value get the same text, so the walk below can check that each slot is still paired
    // with its own value.
    ascending.Add(up, up, i);
    descending.Add(down, down, i);
  }
  for (CBSTStrPair* tree : {&ascending, &descending}) {
    std::vector<std::string> slots;
    for (auto [slot, value] : zolista::pairs(*tree)) {
      EXPECT_STREQ(slot, value);
      slots.push_back(slot);
    }
    ASSERT_EQ(slots.size(), 300u);
    EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end()));
    // is_sorted accepts equal neighbours, so this check is what rules out a slot visited twice.
    // Together with the count of 300 it shows a strictly ascending walk.
    EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
  }
}

std::vector<Seen> ReadContainer(CzoStrListPair& c) {
  std::vector<Seen> seen;
  for (int i = 0; i < static_cast<int>(c.GetLength()); ++i)
    seen.push_back({Text(c.GetSlotAt(i, nullptr)), Text(c.GetValueAt(i)), 0});
  return seen;
}

TEST(Ranges, PairsOfAContainerAreItsPositionalReads) {
  for (unsigned long n : kSizes) {
    SCOPED_TRACE(n);
    CzoStrListPair container;
    for (unsigned long i = 0; i < n; ++i)
      container.Append(Word(i).c_str(), ("v" + std::to_string(i)).c_str(), i);
    std::vector<Seen> expected = ReadContainer(container);
    EXPECT_EQ(expected.size(), n);
    EXPECT_EQ(Walk(zolista::pairs(container)), expected);
  }
}

TEST(Ranges, PairsOfAContainerWithUnequalListsFollowTheSlots) {
  CStrList slots, fewer, more;
  FillStrings(slots, 4);
  FillStrings(fewer, 2);
  FillStrings(more, 6);
  // With two values for four slots, the last two rows have no value and read "<null>". With six
  // values, the last two are never reached and row 3 carries Word(3), "w3743".
  for (CStrList* values : {&fewer, &more}) {
    SCOPED_TRACE(values->GetLength());
    CzoStrListPair container(slots, *values);
    std::vector<Seen> seen = Walk(zolista::pairs(container));
    EXPECT_EQ(seen, ReadContainer(container));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].second, values == &fewer ? "<null>" : Word(3));
  }
}

// ---------------------------------------------------------------------------------------
// Containers whose allocations failed: the ranges yield what is there, and nothing when a
// list's sentinel is missing.

TEST(Ranges, ContainersBuiltOnAnExhaustedHeapYieldWhatTheyHold) {
  // A refused allocation may cost an item or a whole list, so the expectations compare each range
  // with what its container reports, not with fixed counts.
  ztest::SweepAllocationFailures([](unsigned long) {
    ztest::CaptureOutput quiet;  // the reports of the missing sentinels are not the point
    CStrList list;
    FillStrings(list, 3);
    EXPECT_EQ(Walk(zolista::texts(list)), ReadStrings(list));
    EXPECT_EQ(std::distance(zolista::nodes(list).begin(), zolista::nodes(list).end()),
              static_cast<long>(list.GetLength()));
    CStrPairList pairs;
    pairs.Append(const_cast<char*>("a"), const_cast<char*>("b"), 1);
    EXPECT_EQ(std::distance(zolista::pairs(pairs).begin(), zolista::pairs(pairs).end()),
              static_cast<long>(pairs.GetLength()));
    CzoStrListPair container;
    container.Append("slot", "value", 2);
    EXPECT_EQ(Walk(zolista::pairs(container)), ReadContainer(container));
    CBSTStrPair tree;
    tree.Add(const_cast<char*>("slot"), nullptr, 3);
    EXPECT_EQ(std::distance(zolista::pairs(tree).begin(), zolista::pairs(tree).end()),
              static_cast<long>(tree.Nodes()));
    CIdList ids;
    ids.Append(4, 5);
    EXPECT_EQ(std::distance(zolista::ids(ids).begin(), zolista::ids(ids).end()),
              static_cast<long>(ids.GetLength()));
  });
}

TEST(Ranges, AListWithoutItsSentinelYieldsNothing) {
  ztest::HeapScope scope;
  ztest::CaptureOutput quiet;
  // The refusal stays in force through the Append calls below, so those cannot supply the sentinel
  // that construction failed to get. Being declared before the containers, it also outlives them.
  ztest::FailAllocation fail(1, true);
  CStrList list;
  CStrPairList pairs;
  CzoStrListPair container;
  list.Append("x", 1);
  container.Append("slot", "value", 1);
  EXPECT_TRUE(zolista::texts(list).empty());
  EXPECT_TRUE(zolista::nodes(list).empty());
  EXPECT_TRUE(zolista::pairs(pairs).empty());
  EXPECT_TRUE(zolista::pairs(container).empty());
  int visited = 0;
  for (auto entry : zolista::texts(list)) visited += entry.text != nullptr;
  for (auto [slot, value] : zolista::pairs(container)) visited += slot != value;
  EXPECT_EQ(visited, 0);
}

// ---------------------------------------------------------------------------------------
// The iterators as forward iterators.

TEST(Ranges, IteratorsWorkWithTheStandardAlgorithms) {
  CStrList list;
  FillStrings(list, 50);
  auto texts = zolista::texts(list);
  // The data sought is 3 * 17 + 1 = 52, which FillStrings gives to index 17 alone.
  auto found = std::find_if(texts.begin(), texts.end(),
                            [](zolista::TextEntry e) { return e.data == 3 * 17 + 1; });
  ASSERT_NE(found, texts.end());
  EXPECT_STREQ(found->text, Word(17).c_str());
  EXPECT_EQ(std::distance(texts.begin(), found), 17);
  // The data 3i + 1 is even exactly when i is odd, which holds for 25 of the 50 items.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](zolista::TextEntry e) { return e.data % 2 == 0; }),
            25);

  CIdList ids;
  for (unsigned long id : {9ul, 3ul, 27ul, 1ul}) ids.Append(id, id * 10);
  auto idRange = zolista::ids(ids);
  EXPECT_EQ(std::distance(idRange.begin(), idRange.end()), 4);
  // In ascending order the identifiers are 1, 3, 9, 27, so the first above 5 is 9, stored with
  // data 90.
  EXPECT_EQ(
      std::find_if(idRange.begin(), idRange.end(), [](zolista::IdEntry e) { return e.id > 5; })
          ->data,
      90u);

  CzoStrListPair container;
  container.Append("a", "1", 0);
  container.Append("b", "2", 0);
  container.Append("c", "1", 0);
  auto pairRange = zolista::pairs(container);
  EXPECT_EQ(std::count_if(pairRange.begin(), pairRange.end(),
                          [](zolista::SlotValue p) { return std::strcmp(p.value, "1") == 0; }),
            2);

  using Iterator = decltype(texts.begin());
  static_assert(
      std::is_same_v<std::iterator_traits<Iterator>::iterator_category, std::forward_iterator_tag>);
  // The reference type must be a real CListNode&, or loops that bind nodes by non-const reference
  // and take their addresses would not work.
  static_assert(
      std::is_same_v<std::iterator_traits<decltype(zolista::nodes(list).begin())>::reference,
                     CListNode&>);
  static_assert(std::is_default_constructible_v<Iterator>);
}

TEST(Ranges, CopiesOfAnIteratorWalkOnTheirOwn) {
  CBSTStrPair tree;
  // In order the slots are a, c, e, m, t, x. Two increments take first to "e" while second stays
  // on "a", and second then needs two steps of its own to become equal to first.
  for (const char* slot : {"m", "c", "t", "a", "e", "x"})
    tree.Add(const_cast<char*>(slot), nullptr, 0);
  auto range = zolista::pairs(tree);
  auto first = range.begin();
  auto second = first;
  ++first;
  ++first;
  EXPECT_STREQ(second->slot, "a");
  EXPECT_STREQ((*first).slot, "e");
  EXPECT_STREQ((second++)->slot, "a");
  EXPECT_STREQ(second->slot, "c");
  EXPECT_FALSE(first == second);
  ++second;
  EXPECT_TRUE(first == second);
  // A multi-pass algorithm: find the run "e", "m" by walking two iterators.
  const char* run[] = {"e", "m"};
  auto at =
      std::search(range.begin(), range.end(), std::begin(run), std::end(run),
                  [](zolista::SlotValue p, const char* s) { return std::strcmp(p.slot, s) == 0; });
  EXPECT_EQ(std::distance(range.begin(), at), 2);
}

TEST(Ranges, AWalkMayRemoveTheNodeItHasSteppedPast) {
  ztest::HeapScope scope;
  CStrList list;
  FillStrings(list, 10);
  auto range = zolista::nodes(list);
  for (auto it = range.begin(); it != range.end();) {
    // The iterator moves on before its old node may be removed; advancing afterwards would start
    // from a node no longer in the list. The last node, with data 28, is removed when the iterator
    // is already at the end.
    CListNode& node = *it++;
    if (node.Data() % 2 == 0) list.Remove(&node);  // data 1, 4, 7, ...: the even ones go
  }
  std::vector<unsigned long> kept;
  for (auto [text, data] : zolista::texts(list)) kept.push_back(data);
  // Data 4, 10, 16, 22 and 28 are gone. A fresh walk reads the rest, which shows that the links
  // around the removed nodes were closed.
  EXPECT_EQ(kept, (std::vector<unsigned long>{1, 7, 13, 19, 25}));
}

}  // namespace
