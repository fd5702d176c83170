// The identifier list: order, positional access with its last-access position, the
// lookups, splicing, copying, dispatch through the virtual table and heap exhaustion.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "zolista/idlist.h"
#include "ztest.h"

namespace {

typedef std::pair<unsigned long, unsigned long> Entry;  // identifier, data word
// Read answers in ascending identifier order, so the expected lists compared with it have to be
// written in that order too.
typedef std::vector<Entry> Entries;

// The largest value that fits 32 bits. Where unsigned long has that width, sums such as kMaxId +
// 100 wrap, and they wrap alike in the data entered and the data expected.
const unsigned long kMaxId = 4294967295ul;

// Enters the pairs in the order given, and a repeated identifier keeps its last data word. Nothing
// checks that an entry went in: under an allocation sweep the list can come out short, so tests
// there read it back before judging it.
void Fill(CIdList& list, std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) list.Append(e.first, e.second);
}

// Reads the list by index and checks that it is consistent: strictly ascending identifiers,
// nodes holding their identifier and found again by Find and FindPos, a length that matches.
Entries Read(CIdList& list) {
  // Read steps with GetAt and so moves the last-access position. A test of that position has to
  // look at GetNext first.
  Entries out;
  unsigned long id = 0, data = 0;
  for (unsigned long i = 0; list.GetAt(i, &id, &data) != 0; ++i) {
    // Asks for the same index again with null output pointers, which must answer the node and
    // store nothing.
    CListNode* node = list.GetAt(i, 0, 0);
    EXPECT_EQ(list.Inspect(node), id);
    EXPECT_EQ(node->Data(), data);
    EXPECT_EQ(list.Find(id), node);
    EXPECT_EQ(list.FindPos(id), static_cast<long>(i));
    if (!out.empty()) {
      EXPECT_LT(out.back().first, id) << "identifiers out of order";
    }
    out.push_back(Entry(id, data));
  }
  EXPECT_EQ(list.GetLength(), out.size());
  EXPECT_EQ(list.IsEmpty(), out.empty() ? 1 : 0);
  return out;
}

// True when every entry of `part` is an entry of `whole`, and at most `missing` are absent.
bool IsSubset(const Entries& part, const Entries& whole, std::size_t missing) {
  // std::includes needs both ranges sorted, which Read's order gives, and compares whole pairs, so
  // a wrong data word fails as well. The size test adds instead of subtracting because the sizes
  // are unsigned. With 6 entries and 1 allowed missing, a part of 5 passes and one of 4 does not.
  return part.size() + missing >= whole.size() &&
         std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

// The index whose node GetNext answers next, or -1 when it answers null.
long NextIndex(CIdList& list) {
  // GetNext moves the position, so a second call answers for the entry after. The node is turned
  // back into an index through its identifier. A cleared position gives -1 just as the end of the
  // list does.
  CListNode* node = list.GetNext(0);
  return node ? list.FindPos(list.Inspect(node)) : -1;
}

TEST(IdList, KeepsIdentifiersUniqueInAscendingOrderWhateverTheInsertionOrder) {
  ztest::HeapScope scope;
  // Starts sorted because next_permutation answers false after the last order; from here the loop
  // runs through all 5! = 120 of them.
  std::vector<unsigned long> ids = {0, 3, 5, 9, kMaxId};
  do {
    CIdList list;
    for (unsigned long id : ids) list.Append(id, id + 100);
    Entries want = {{0, 100}, {3, 103}, {5, 105}, {9, 109}, {kMaxId, kMaxId + 100}};
    ASSERT_EQ(Read(list), want);
  } while (std::next_permutation(ids.begin(), ids.end()));
}

TEST(IdList, AppendOfAPresentIdentifierChangesOnlyItsDataWord) {
  ztest::HeapScope scope;
  CIdList list;
  list.Append(5, 1);
  CListNode* node = list.Find(5);
  list.Append(5, 7);
  EXPECT_EQ(Read(list), Entries({{5, 7}}));
  EXPECT_EQ(list.Find(5), node) << "the entry keeps its node";
}

TEST(IdList, AddSortedAnswersTheNumberOfEntries) {
  ztest::HeapScope scope;
  CIdList list;
  EXPECT_EQ(list.AddSorted(9, 1), 1);
  EXPECT_EQ(list.AddSorted(3, 2), 2);
  EXPECT_EQ(list.AddSorted(9, 3), 2);  // present: the count stands
  EXPECT_EQ(list.AddSorted(5, 4), 3);
  EXPECT_EQ(Read(list), Entries({{3, 2}, {5, 4}, {9, 3}}));
}

TEST(IdList, DataWordsKeepTheirFullWidth) {
  ztest::HeapScope scope;
  CIdList list;
  // Where unsigned long is 64 bits this has its upper bits set, so a data word cut to 32 bits
  // would not compare equal.
  const unsigned long wide = ~0ul - 1;
  list.Append(1, wide);
  unsigned long data = 0;
  EXPECT_EQ(list.GetData(1, data), 1);
  EXPECT_EQ(data, wide);
  list.GetAt(0, 0, &data);
  EXPECT_EQ(data, wide);
}

TEST(IdList, IdentifiersAreTheLowThirtyTwoBitsOfAWideUnsignedLong) {
  if (sizeof(unsigned long) == 4) GTEST_SKIP() << "unsigned long is 32 bits on this target";
  ztest::HeapScope scope;
  CIdList list;
  // The shift stays within the width even where the test is skipped.
  const unsigned long high = 1ul << (32 % (8 * sizeof(unsigned long)));
  // With a 64-bit unsigned long, high is 2^32, so high + 5 has 5 in its low 32 bits. The second
  // Append therefore meets the same entry and leaves one entry with data word 2.
  list.Append(high + 5, 1);
  list.Append(5, 2);
  EXPECT_EQ(Read(list), Entries({{5, 2}}));
  EXPECT_EQ(list.IsMember(high + 5), 1);
  EXPECT_EQ(list.Find(high + 5), list.Find(5));
  EXPECT_EQ(list.FindPos(high + 5), 0);
  list.Remove(list.Find(5));
  EXPECT_EQ(list.IsEmpty(), 1);
}

TEST(IdList, GetAtOutOfRangeAnswersNullAndStoresZeros) {
  ztest::HeapScope scope;
  CIdList list;
  Fill(list, {{5, 1}, {3, 2}, {9, 3}});
  unsigned long id = 77, data = 77;
  CListNode* node = list.GetAt(1, &id, &data);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(id, 5ul);
  EXPECT_EQ(data, 1ul);
  EXPECT_EQ(list.GetAt(1, 0, 0), node);
  for (unsigned long index : {3ul, 4ul, ~0ul}) {
    // Set to a non-zero value before each call, so that the zeros below can only come from GetAt.
    // The index ~0ul would become -1 if it were narrowed to a signed type.
    id = data = 77;
    EXPECT_EQ(list.GetAt(index, &id, &data), nullptr) << index;
    EXPECT_EQ(id, 0ul);
    EXPECT_EQ(data, 0ul);
  }
  EXPECT_EQ(list.GetAt(3, 0, 0), nullptr);
}

TEST(IdList, GetFirstAndGetNextWalkToTheEndAndStayThere) {
  ztest::HeapScope scope;
  CIdList list;
  // On an empty list, and before any access has set a position, both calls answer null.
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetNext(0), nullptr);
  Fill(list, {{5, 1}, {3, 2}, {9, 3}});
  EXPECT_EQ(list.GetFirst(), list.Find(3));
  EXPECT_EQ(list.GetNext(0), list.Find(5));
  // The entry after 3 is 5, yet 9 is expected: the position already stands on 5, and it alone
  // decides the answer.
  EXPECT_EQ(list.GetNext(list.Find(3)), list.Find(9));  // the node argument is ignored
  EXPECT_EQ(list.GetNext(0), nullptr);
  EXPECT_EQ(list.GetNext(0), nullptr);
  EXPECT_EQ(list.GetNext(0), nullptr);
}

TEST(IdList, PositionalAccessAnswersTheRightEntryInAnyOrder) {
  ztest::HeapScope scope;
  CIdList list;
  // Each identifier is ten times its index, so the identifier read back tells which entry was
  // reached.
  for (unsigned long id = 0; id < 20; ++id) list.Append(id * 10, id);
  // The order mixes both ends, a step forward (7 to 8), a step back (8 to 3), the same index twice
  // and long jumps, so an access that starts from the previous position is tried in each
  // direction.
  for (unsigned long index : {0ul, 19ul, 7ul, 8ul, 3ul, 3ul, 18ul, 0ul, 12ul}) {
    unsigned long id = 0;
    ASSERT_NE(list.GetAt(index, &id, 0), nullptr);
    EXPECT_EQ(id, index * 10);
    EXPECT_EQ(NextIndex(list), index == 19 ? -1 : static_cast<long>(index + 1))
        << "GetNext continues from GetAt(" << index << ")";
  }
}

TEST(IdList, LookupsLeaveTheLastAccessPosition) {
  ztest::HeapScope scope;
  CIdList list;
  Fill(list, {{3, 1}, {5, 2}, {9, 3}});
  // Puts the position on 3. Had one of the lookups for 9 below moved it there, GetNext would find
  // the end and NextIndex would answer -1 instead of 1.
  list.GetFirst();
  unsigned long word = 0, index = 0;
  list.Find(9);
  list.IsMember(9);
  list.GetData(9, word);
  // Stores the word just read, so the list itself does not change.
  list.SetData(9, word);
  list.GetIndex(9, index);
  list.FindPos(9);
  list.forEach([](const void*, void*) {}, 0);
  list.Inspect(list.Find(9));
  EXPECT_EQ(NextIndex(list), 1);
}

TEST(IdList, EveryAdditionAndRemovalClearsTheLastAccessPosition) {
  struct Case {
    const char* what;
    void (*apply)(CIdList&);
  };
  const Case cases[] = {
      {"Append new", [](CIdList& l) { l.Append(7, 0); }},
      {"Append present", [](CIdList& l) { l.Append(5, 0); }},
      {"Insert", [](CIdList& l) { l.Insert(l.Find(9), 7, 0); }},
      {"AddSorted", [](CIdList& l) { l.AddSorted(7, 0); }},
      {"SetAt at the end", [](CIdList& l) { l.SetAt(3, 7, 0); }},
      {"SetAt replacing", [](CIdList& l) { l.SetAt(2, 7, 0); }},
      {"Remove", [](CIdList& l) { l.Remove(l.Find(9)); }},
      {"RemoveAt", [](CIdList& l) { l.RemoveAt(2); }},
      {"RemoveAll", [](CIdList& l) { l.RemoveAll(); }},
      {"assignment", [](CIdList& l) { l = CIdList(l); }},
  };
  for (const Case& c : cases) {
    ztest::HeapScope scope;
    CIdList list;
    Fill(list, {{3, 1}, {5, 2}, {9, 3}});
    // The position stands on 3. Except after RemoveAll, another entry still follows 3 once the
    // change is made, so a position that survived would make GetNext answer a node.
    list.GetFirst();
    c.apply(list);
    EXPECT_EQ(list.GetNext(0), nullptr) << c.what;
  }
}

TEST(IdList, SetAtFollowsItsRules) {
  struct Case {
    unsigned long index, id;
    int answer;
    Entries after;
  };
  // Each case starts from 3, 5, 9, and 99 marks the word SetAt stored. For {0, 7} entry 3 goes and
  // 7 lands at index 1, not 0. For {0, 9} entry 3 goes and the 9 already there takes the new word,
  // so the list shrinks to two.
  const Case cases[] = {
      {3, 12, 1, {{3, 1}, {5, 2}, {9, 3}, {12, 99}}},  // at the length: appends
      {3, 1, 1, {{1, 99}, {3, 1}, {5, 2}, {9, 3}}},    // ... at its own place
      {4, 12, 0, {{3, 1}, {5, 2}, {9, 3}}},            // beyond the length: nothing
      {0, 7, 1, {{5, 2}, {7, 99}, {9, 3}}},            // replaces; 7 takes its own place
      {1, 5, 1, {{3, 1}, {5, 99}, {9, 3}}},            // same identifier: data word only
      {0, 9, 1, {{5, 2}, {9, 99}}},                    // present elsewhere: its data word
  };
  for (const Case& c : cases) {
    ztest::HeapScope scope;
    CIdList list;
    Fill(list, {{3, 1}, {5, 2}, {9, 3}});
    EXPECT_EQ(list.SetAt(c.index, c.id, 99), c.answer) << c.index << "," << c.id;
    EXPECT_EQ(Read(list), c.after) << c.index << "," << c.id;
  }
}

TEST(IdList, SetAtOfTheSameIdentifierKeepsThePosition) {
  ztest::HeapScope scope;
  CIdList list;
  Fill(list, {{3, 1}, {5, 2}, {9, 3}});
  list.GetFirst();
  EXPECT_EQ(list.SetAt(1, 5, 8), 1);
  // SetAt leaves the position on the index it was given, not where GetFirst put it. From index 1
  // the next is 2; a position still on 0 would give 1, and a cleared one -1.
  EXPECT_EQ(NextIndex(list), 2);
}

TEST(IdList, RemoveReleasesTheEntryOfTheNodesIdentifier) {
  ztest::HeapScope scope;
  CIdList list;
  Fill(list, {{3, 1}, {5, 2}, {9, 3}});
  list.Remove(0);
  // A node carries its identifier as a pointer value, hence the cast. This one lives on the stack
  // and names 4, which the list does not hold, so Remove must leave both the list and the node
  // alone.
  CListNode stray(reinterpret_cast<void*>(std::uintptr_t(4)), 0);
  list.Remove(&stray);
  EXPECT_EQ(Read(list), Entries({{3, 1}, {5, 2}, {9, 3}}));

  // Remove goes by the identifier: the list's own node for 5 is released, while the twin stays the
  // test's, to be destroyed at the end of its scope.
  CListNode twin(reinterpret_cast<void*>(std::uintptr_t(5)), 0);  // not the list's node
  list.Remove(&twin);
  EXPECT_EQ(Read(list), Entries({{3, 1}, {9, 3}}));
  list.Remove(list.GetAt(1, 0, 0));
  EXPECT_EQ(Read(list), Entries({{3, 1}}));
}

TEST(IdList, RemoveAtAnswersWhetherItRemoved) {
  ztest::HeapScope scope;
  CIdList list;
  Fill(list, {{3, 1}, {5, 2}, {9, 3}});
  EXPECT_EQ(list.RemoveAt(3), 0);
  // Removing index 1 moves 9 from index 2 to index 1. A position kept from this call would then be
  // off by one, which the indexed walk in Read would show.
  EXPECT_EQ(list.GetAt(2, 0, 0), list.Find(9));  // a position behind the index to remove
  EXPECT_EQ(list.RemoveAt(1), 1);
  EXPECT_EQ(Read(list), Entries({{3, 1}, {9, 3}}));
  EXPECT_EQ(list.RemoveAt(1), 1);
  EXPECT_EQ(list.RemoveAt(0), 1);
  EXPECT_EQ(list.RemoveAt(0), 0);
  EXPECT_EQ(list.IsEmpty(), 1);
}

TEST(IdList, LookupsByIdentifier) {
  ztest::HeapScope scope;
  CIdList list;
  Fill(list, {{3, 1}, {5, 2}, {kMaxId, 3}});
  unsigned long word = 77, index = 77;
  EXPECT_EQ(list.GetData(kMaxId, word), 1);
  EXPECT_EQ(word, 3ul);
  EXPECT_EQ(list.GetIndex(kMaxId, index), 1);
  EXPECT_EQ(index, 2ul);
  EXPECT_EQ(list.FindPos(3), 0);

  // A failed GetData or GetIndex overwrites the output with 0, which is also a valid word and a
  // valid index, so a caller has to go by the return value.
  word = index = 77;
  EXPECT_EQ(list.GetData(4, word), 0);
  EXPECT_EQ(word, 0ul);
  EXPECT_EQ(list.GetIndex(4, index), 0);
  EXPECT_EQ(index, 0ul);
  EXPECT_EQ(list.FindPos(4), -1);
  EXPECT_EQ(list.Find(4), nullptr);
  EXPECT_EQ(list.IsMember(4), 0);
  EXPECT_EQ(list.IsMember(5), 1);

  word = 42;
  EXPECT_EQ(list.SetData(5, word), 1);
  // SetData does not enter an absent identifier, as the Read below confirms.
  EXPECT_EQ(list.SetData(4, word), 0);
  EXPECT_EQ(Read(list), Entries({{3, 1}, {5, 42}, {kMaxId, 3}}));
  // Null gives 0, which is also an identifier a list may hold, so the answer alone does not tell
  // the two apart.
  EXPECT_EQ(list.Inspect(0), 0ul);
}

TEST(IdList, AppendListWithAndWithoutItsFlagGivesTheSameEntries) {
  for (int flag : {0, 1}) {
    ztest::HeapScope scope;
    CIdList list, other;
    Fill(list, {{3, 1}, {5, 2}});
    Fill(other, {{5, 20}, {9, 30}, {1, 40}});
    list.AppendList(other, flag);
    // The entry for 5 is in both lists and takes the other's word, 20 instead of 2. The other list
    // keeps its entries under either flag.
    EXPECT_EQ(Read(list), Entries({{1, 40}, {3, 1}, {5, 20}, {9, 30}})) << flag;
    EXPECT_EQ(Read(other), Entries({{1, 40}, {5, 20}, {9, 30}})) << flag;
  }
  ztest::HeapScope scope;
  CIdList list, other;
  Fill(list, {{3, 1}});
  Fill(other, {{3, 2}, {4, 3}});
  list.AppendSortList(other);
  EXPECT_EQ(Read(list), Entries({{3, 2}, {4, 3}}));
  // Appending a list to itself walks the entries it is writing to. Each one is already present, so
  // neither flag may change anything or fail to end.
  list.AppendList(list, 0);
  list.AppendList(list, 1);
  EXPECT_EQ(Read(list), Entries({{3, 2}, {4, 3}}));
}

TEST(IdList, ForEachPassesEachIdentifierInAscendingOrderWithTheContext) {
  ztest::HeapScope scope;
  CIdList list;
  Fill(list, {{9, 1}, {kMaxId, 2}, {0, 3}, {5, 4}});
  // forEach takes a plain function pointer, so the lambda cannot capture and reaches this vector
  // only because it is static. It outlives the test body, hence the clear.
  static std::vector<std::pair<unsigned long, void*>> seen;
  seen.clear();
  list.forEach(
      [](const void* id, void* context) {
        seen.push_back({static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(id)), context});
      },
      &list);
  std::vector<std::pair<unsigned long, void*>> want = {
      {0, &list}, {5, &list}, {9, &list}, {kMaxId, &list}};
  EXPECT_EQ(seen, want);
  list.forEach(0, &list);  // nothing
  EXPECT_EQ(seen.size(), want.size());
}

// forEach steps past an entry before the action runs, so an action may remove the entry it
// is given: the walk goes on through the others (a walk that stepped from the released entry
// would read freed memory under ASan and valgrind).
TEST(IdList, ForEachActionMayRemoveTheEntryItIsGiven) {
  struct Case {
    const char* what;
    bool (*removes)(unsigned long);
    Entries left;
  };
  // The list holds 0, 5, 9, kMaxId - 1 and kMaxId. Of these 0 and kMaxId - 1 are even, so the
  // second case removes the first entry and one in the middle; the third removes the end of the
  // walk.
  const Case cases[] = {
      {"every entry", [](unsigned long) { return true; }, {}},
      {"the even ones",
       [](unsigned long id) { return id % 2 == 0; },
       {{5, 4}, {9, 1}, {kMaxId, 2}}},
      {"the last one",
       [](unsigned long id) { return id == kMaxId; },
       {{0, 3}, {5, 4}, {9, 1}, {kMaxId - 1, 5}}},
  };
  // Static because the action cannot capture, and its one context argument already carries the
  // list.
  static const Case* current;
  static std::vector<unsigned long> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ztest::HeapScope scope;
    CIdList list;
    Fill(list, {{9, 1}, {kMaxId, 2}, {0, 3}, {5, 4}, {kMaxId - 1, 5}});
    current = &c;
    seen.clear();
    list.forEach(
        [](const void* item, void* context) {
          const unsigned long id =
              static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(item));
          seen.push_back(id);
          CIdList& self = *static_cast<CIdList*>(context);
          if (current->removes(id)) self.Remove(self.Find(id));
        },
        &list);
    // Whatever the action removes, each of the five entries is still handed over once and in
    // order.
    EXPECT_EQ(seen, (std::vector<unsigned long>{0, 5, 9, kMaxId - 1, kMaxId}));
    EXPECT_EQ(Read(list), c.left);
  }
}

TEST(IdList, CopiesAreDeepAndIndependent) {
  ztest::HeapScope scope;
  CIdList a;
  Fill(a, {{3, 1}, {5, 2}});
  CIdList b(a);
  EXPECT_EQ(Read(b), Read(a));
  EXPECT_NE(b.Find(3), a.Find(3));
  b.Append(9, 3);
  b.RemoveAt(0);
  EXPECT_EQ(Read(a), Entries({{3, 1}, {5, 2}}));

  CIdList c;
  Fill(c, {{1, 7}, {5, 9}});
  // Sets a position first, so that the null expected after the assignment shows it was cleared.
  c.GetFirst();
  c = b;
  EXPECT_EQ(c.GetNext(0), nullptr);
  EXPECT_EQ(Read(c), Entries({{5, 2}, {9, 3}}));
  EXPECT_NE(c.Find(5), b.Find(5));
  b.Append(5, 100);
  b.Remove(b.Find(9));
  EXPECT_EQ(Read(c), Entries({{5, 2}, {9, 3}}));

  CListNode* node = c.Find(9);
  CIdList& self = c;
  // An assignment that emptied the target before copying would lose the entries here. The list
  // must keep them, and the very same nodes.
  c = self;
  EXPECT_EQ(Read(c), Entries({{5, 2}, {9, 3}}));
  EXPECT_EQ(c.Find(9), node);
}

// Records what reaches the overridable slots.
class Recording : public CIdList {
 public:
  int appends = 0;
  std::vector<int> appendListFlags;
  // The qualified call reaches the base; an unqualified one would call this override again without
  // end.
  void Append(unsigned long id, unsigned long data) override {
    ++appends;
    CIdList::Append(id, data);
  }
  void AppendList(CIdList& other, int flag) override {
    appendListFlags.push_back(flag);
    CIdList::AppendList(other, flag);
  }
};

TEST(IdList, AdditionsGoThroughTheVirtualAppend) {
  struct Case {
    const char* what;
    void (*apply)(Recording&, CIdList& other);
    int appends;
  };
  // The list holds 3 and 5, the other 5 and 8. Flag 0 hands both of the other's entries to Append;
  // flag 1 hands over only 8, since 5 is present and takes its word without Append. The assignment
  // names the base operator because the one implicitly declared in Recording hides it.
  const Case cases[] = {
      {"Insert", [](Recording& l, CIdList&) { l.Insert(0, 7, 0); }, 1},
      {"AddSorted", [](Recording& l, CIdList&) { l.AddSorted(3, 0); }, 1},
      {"SetAt at the end", [](Recording& l, CIdList&) { l.SetAt(2, 7, 0); }, 1},
      {"SetAt replacing", [](Recording& l, CIdList&) { l.SetAt(0, 7, 0); }, 1},
      {"SetAt same identifier", [](Recording& l, CIdList&) { l.SetAt(0, 3, 0); }, 0},
      {"AppendList flag 0", [](Recording& l, CIdList& o) { l.AppendList(o, 0); }, 2},
      {"AppendList flag 1", [](Recording& l, CIdList& o) { l.AppendList(o, 1); }, 1},
      {"AppendSortList", [](Recording& l, CIdList& o) { l.AppendSortList(o); }, 2},
      {"assignment", [](Recording& l, CIdList& o) { l.CIdList::operator=(o); }, 2},
  };
  for (const Case& c : cases) {
    ztest::HeapScope scope;
    Recording list;
    // Qualified calls bypass the override, so these two entries are not counted.
    list.CIdList::Append(3, 1);
    list.CIdList::Append(5, 2);
    CIdList other;
    Fill(other, {{5, 20}, {8, 30}});
    c.apply(list, other);
    EXPECT_EQ(list.appends, c.appends) << c.what;
  }
  Recording list;
  CIdList other;
  list.AppendSortList(other);
  // AppendSortList goes through the virtual AppendList once with flag 0, even when the other list
  // is empty.
  EXPECT_EQ(list.appendListFlags, std::vector<int>({0}));
}

// Enters only even identifiers and records every identifier it is handed.
class EvenOnly : public CIdList {
 public:
  std::vector<unsigned long> handed;
  void Append(unsigned long id, unsigned long data) override {
    handed.push_back(id);
    // Odd identifiers are recorded but not entered. A walk that stopped at an entry which did not
    // go in would end at 1.
    if (id % 2 == 0) CIdList::Append(id, data);
  }
};

TEST(IdList, WalksHandEveryEntryToTheVirtualAppendWhatItEnters) {
  struct Case {
    const char* what;
    void (*apply)(EvenOnly&, CIdList& other);
  };
  const Case cases[] = {
      {"AppendList flag 0", [](EvenOnly& l, CIdList& o) { l.AppendList(o, 0); }},
      {"AppendList flag 1", [](EvenOnly& l, CIdList& o) { l.AppendList(o, 1); }},
      {"AppendSortList", [](EvenOnly& l, CIdList& o) { l.AppendSortList(o); }},
      {"assignment", [](EvenOnly& l, CIdList& o) { l.CIdList::operator=(o); }},
  };
  for (const Case& c : cases) {
    ztest::HeapScope scope;
    // Starts empty, so flag 1 finds none of the identifiers present and has to hand over all four
    // as well.
    EvenOnly list;
    CIdList other;
    Fill(other, {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    c.apply(list, other);
    EXPECT_EQ(list.handed, std::vector<unsigned long>({1, 2, 3, 4})) << c.what;
    EXPECT_EQ(Read(list), Entries({{2, 20}, {4, 40}})) << c.what;
  }
}

TEST(IdList, AppendUnderHeapExhaustionEntersNothing) {
  for (bool sticky : {false, true}) {
    CIdList list;
    Fill(list, {{3, 1}, {5, 2}, {9, 3}});
    const Entries before = Read(list);
    int refused = 0;
    int runs = ztest::SweepAllocationFailures(
        [&](unsigned long) {
          list.Append(7, 70);
          if (list.IsMember(7)) {
            EXPECT_EQ(Read(list), Entries({{3, 1}, {5, 2}, {7, 70}, {9, 3}}));
            // The list is shared by the runs of the sweep, so the entry is taken out again to
            // restore the three it began with.
            list.Remove(list.Find(7));
          } else {
            ++refused;
            EXPECT_EQ(Read(list), before);
          }
        },
        sticky);
    // Both the node and the map entry were refused once each before Append went through.
    EXPECT_EQ(refused, runs - 1);
    EXPECT_GE(refused, 2);
  }
}

TEST(IdList, AddSortedAnswersMinusOneWhenTheHeapIsExhausted) {
  for (unsigned long nth : {1ul, 2ul}) {  // the node, the map entry
    ztest::HeapScope scope;
    CIdList list;
    Fill(list, {{3, 1}});
    ztest::FailAllocation fail(nth);
    EXPECT_EQ(list.AddSorted(7, 70), -1) << nth;
    EXPECT_EQ(fail.Failures(), 1ul);
    // Answers the count, 1. The armed failure is already spent by now, so it is the Read below,
    // with word 2, that shows the update took place.
    EXPECT_EQ(list.AddSorted(3, 2), 1) << "a present identifier needs no heap";
    EXPECT_EQ(Read(list), Entries({{3, 2}}));
  }
}

TEST(IdList, SetAtUnderHeapExhaustionLeavesTheListAsItWas) {
  int refusedWithFullList = 0;
  ztest::SweepAllocationFailures([&](unsigned long) {
    CIdList list;
    // The list is built inside the sweep, so a refusal can strike here instead of in SetAt. What
    // really went in is read into before, and the checks go by that.
    Fill(list, {{3, 1}, {5, 2}, {9, 3}});
    const Entries before = Read(list);
    int answer = list.SetAt(0, 7, 70);
    Entries after = Read(list);
    if (answer == 1) {
      // Index 0 is replaced, so its entry drops out: 3, 5, 9 becomes 5, 9 and then 5, 7, 9. In an
      // empty list index 0 equals the length, SetAt appends, and there is nothing to drop.
      Entries want(before.begin() + (before.empty() ? 0 : 1), before.end());
      want.push_back(Entry(7, 70));
      std::sort(want.begin(), want.end());
      EXPECT_EQ(after, want);
    } else {
      EXPECT_EQ(after, before);
      // With all three entries present the refusal must have struck SetAt itself, not the setup.
      if (before.size() == 3) ++refusedWithFullList;
    }
  });
  EXPECT_GE(refusedWithFullList, 2);
}

// A single refused allocation costs the copy one entry; the walk goes on after it.
TEST(IdList, CopyUnderHeapExhaustionHoldsTheEntriesThatCouldBeEntered) {
  CIdList source;
  // Gives the identifiers 7, 3, 10, 6, 2, 9: distinct and out of order.
  for (unsigned long id = 1; id <= 6; ++id) source.Append(id * 7 % 11, id);
  const Entries all = Read(source);
  for (bool sticky : {false, true}) {
    // A sticky failure goes on refusing, so the copy may lack every entry; a single one may cost
    // it one entry at most.
    const std::size_t missing = sticky ? all.size() : 1;
    ztest::SweepAllocationFailures(
        [&](unsigned long) {
          CIdList copy(source);
          EXPECT_TRUE(IsSubset(Read(copy), all, missing));
        },
        sticky);
    ztest::SweepAllocationFailures(
        [&](unsigned long) {
          CIdList target;
          // Neither is an entry of the source: it has no 100, and its 2 carries word 5. One left
          // over from the old target would fail the subset check.
          Fill(target, {{100, 1}, {2, 2}});
          target = source;
          EXPECT_TRUE(IsSubset(Read(target), all, missing));
          EXPECT_EQ(target.GetNext(0), nullptr);
        },
        sticky);
  }
  EXPECT_EQ(Read(source), all);
}

TEST(IdList, AppendListUnderHeapExhaustionSkipsOnlyTheRefusedEntry) {
  CIdList other;
  Fill(other, {{1, 10}, {4, 40}, {6, 60}, {8, 80}});
  const Entries from = Read(other);
  ztest::SweepAllocationFailures([&](unsigned long) {
    CIdList list;
    Fill(list, {{4, 1}, {7, 2}});
    const Entries before = Read(list);
    list.AppendList(other, 1);
    const Entries after = Read(list);
    // `before` with every entry of `other` applied, but for at most one refused new one
    // (4 is present and only changes its data word, which needs no heap).
    std::map<unsigned long, unsigned long> model(before.begin(), before.end());
    std::size_t refused = 0;
    for (const Entry& e : from) {
      // An identifier missing from before needs a new entry, and IsMember tells whether it went
      // in. One that was present stays in the model regardless, so losing it would fail the
      // comparison. If the setup was refused 4, then 4 counts as new here.
      if (model.count(e.first) != 0 || list.IsMember(e.first))
        model[e.first] = e.second;
      else
        ++refused;
    }
    EXPECT_EQ(Entries(model.begin(), model.end()), after);
    EXPECT_LE(refused, 1u);
  });
  EXPECT_EQ(Read(other), from);
}

}  // namespace
