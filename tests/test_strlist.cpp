// The string lists: owned copies, case-insensitive order, the quick-lookup set, copying and
// comparing whole lists, the text lists, the numerically sorted list and heap exhaustion.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "hostutil.h"
#include "ring_check.h"
#include "zolista/heap_hooks.h"
#include "zolista/strlist.h"
#include "zolista/zostring.h"
#include "ztest.h"

namespace {

using Items = std::vector<std::string>;

// The items, first to last, of a list whose ring is checked whole.
Items ItemsOf(CStrList& list) {
  // The ring is checked before the walk, so a broken link is reported even where the walk happens
  // to give the expected items.
  EXPECT_TRUE(ztest::RingOk(list, ztest::Sentinel::kMayBeMissing));
  Items items;
  for (CListNode* n = list.GetFirst(); n != 0; n = list.GetNext(n))
    items.push_back(static_cast<const char*>(n->Item()));
  return items;
}

// Walks in the same order as ItemsOf, so index i means the same node in both results.
std::vector<unsigned long> DataOf(CStrList& list) {
  std::vector<unsigned long> data;
  for (CListNode* n = list.GetFirst(); n != 0; n = list.GetNext(n)) data.push_back(n->Data());
  return data;
}

// Numbers the data words from 100 in the order of addition. In a sorted list the strings may land
// elsewhere, and their data words then show which addition each came from.
void Fill(CStrList& list, const Items& items) {
  unsigned long data = 100;
  for (const std::string& item : items) list.Append(item.c_str(), data++);
}

// The membership a walk over the items gives, ignoring case.
int WalkMember(CStrList& list, const char* text) {
  // Naming the base class avoids CStrList's own membership test and forces a walk over the nodes,
  // which makes it an independent check on the set.
  return list.CDLList::IsMember(const_cast<char*>(text));
}

// Read-outs of protected state.
class ProbeList : public CStrList {
 public:
  using CStrList::CStrList;
  std::size_t Keys() const { return LookupKeys(); }
  unsigned long KeyCount(const char* text) const { return LookupCount(text); }
  void DeleteItem(void* item) override {
    deleted.push_back(static_cast<const char*>(item));
    CStrList::DeleteItem(item);
  }
  Items deleted;  // the texts released, in order
};

// ---------------------------------------------------------------------------------------
// The string list

class StrListBothModes : public ::testing::TestWithParam<bool> {};

TEST_P(StrListBothModes, AppendKeepsItsOwnCopyAndMatchesIgnoringCase) {
  ztest::HeapScope heap;
  CStrList list(GetParam());
  char text[] = "Abc";
  list.Append(text, 7);
  // Overwrites the caller's buffer after the append; a list that kept the pointer would now hold
  // "zzz".
  std::strcpy(text, "zzz");
  unsigned long data = 0;
  const char* stored = list.GetTextAt(0, &data);
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored, "Abc");
  EXPECT_NE(stored, text);
  EXPECT_EQ(data, 7u);
  EXPECT_EQ(list.IsMember("aBC"), 1);
  EXPECT_EQ(list.IsMember("zzz"), 0);
  EXPECT_EQ(list.QuickLookup(), GetParam());

  // The other insertion paths copy as well: the caller's buffer is never stored.
  char first[] = "p", middle[] = "i", replaced[] = "s";
  // Traced from "Abc": Prepend gives p, Abc; InsertAt(1) gives p, i, Abc; SetAt(2) replaces "Abc"
  // with "s". The key of "Abc" must go with it, as the last check shows.
  list.Prepend(first, 1);
  list.InsertAt(1, middle, 2);
  EXPECT_EQ(list.SetAt(2, replaced, 3), 1);
  std::strcpy(first, "x");
  std::strcpy(middle, "x");
  std::strcpy(replaced, "x");
  EXPECT_EQ(ItemsOf(list), (Items{"p", "i", "s"}));
  EXPECT_EQ(DataOf(list), (std::vector<unsigned long>{1, 2, 3}));
  EXPECT_EQ(list.IsMember("S"), 1);
  EXPECT_EQ(list.IsMember("abc"), 0);
}

TEST_P(StrListBothModes, EmptyAndNullTextsAreNeverMembers) {
  ztest::HeapScope heap;
  CStrList list(GetParam());
  // An empty text really is in the list, yet asking for it answers 0, with the set as without it.
  list.Append("", 0);
  list.Append("x", 0);
  EXPECT_EQ(list.IsMember(""), 0);
  // The cast selects the text form, since IsMember also has a form that takes an item pointer.
  EXPECT_EQ(list.IsMember(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(list.IsMember("X"), 1);
}

TEST_P(StrListBothModes, DeleteRemovesTheFirstEqualItemOnly) {
  ztest::HeapScope heap;
  CStrList list(GetParam());
  Fill(list, {"abc", "x", "ABC"});
  char probe[] = "aBc";
  EXPECT_EQ(list.Delete(probe), 1);
  EXPECT_EQ(ItemsOf(list), (Items{"x", "ABC"}));
  // With quick lookup on, the key had a count of 2 and now has 1, so it must stay in the set.
  EXPECT_EQ(list.IsMember("abc"), 1);  // an equal item remains
  EXPECT_EQ(list.Delete(probe), 1);
  EXPECT_EQ(list.IsMember("abc"), 0);
  EXPECT_EQ(list.Delete(probe), 0);
  EXPECT_EQ(list.Delete(nullptr), 0);
  EXPECT_EQ(ItemsOf(list), (Items{"x"}));
}

TEST_P(StrListBothModes, GetTextAtAnswersNullOutsideTheListAndLeavesDataAlone) {
  ztest::HeapScope heap;
  CStrList list(GetParam());
  Fill(list, {"a", "b"});
  unsigned long data = 42;
  // 2 is the length, so it is the first index past the end. The marker 42 shows that a failed
  // lookup writes no data word.
  EXPECT_EQ(list.GetTextAt(2, &data), nullptr);
  EXPECT_EQ(list.GetTextAt(-1, &data), nullptr);
  EXPECT_EQ(data, 42u);
  EXPECT_STREQ(list.GetTextAt(1, nullptr), "b");
}

// Runs the tests of this suite twice, with the set switched on and off, since the flag may change
// the speed of an answer but not the answer.
INSTANTIATE_TEST_SUITE_P(QuickLookup, StrListBothModes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "On" : "Off";
                         });

TEST(StrList, CompareItemFoldsLettersToLowerCase) {
  struct Case {
    const char *a, *b;
    int sign;
  };
  // The underscore and "[" lie between the upper-case and the lower-case letters, so their sign
  // shows which way letters are folded: "_x" comes before "Ax" only if "A" is compared as "a".
  // Null sorts below an empty text and equals null.
  const Case cases[] = {
      {"_x", "Ax", -1},  {"_x", "ax", -1}, {"abc", "ABC", 0},     {"Zebra", "apple", 1},
      {"ab", "abc", -1}, {"", "", 0},      {"[", "a", -1},        {"a", "B", -1},
      {nullptr, "", -1}, {"", nullptr, 1}, {nullptr, nullptr, 0},
  };
  CStrList list;
  for (const Case& c : cases) {
    int r = list.CompareItem(c.a, c.b);
    // Reduces the answer to -1, 0 or 1, because only its sign counts.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
  }
}

TEST(StrList, CompareItemAsNumberNeverAnswersEqual) {
  struct Case {
    const char *a, *b;
    int result;
  };
  // The answer is -1 if the first number is smaller and 1 otherwise, equal numbers included. Text
  // that is no number reads as 0, so "abc" is below "1" but answers 1 against "xyz". "1e2" is 100
  // and so above 99.
  const Case cases[] = {
      {"2", "10", -1}, {"10", "2", 1},   {"5", "5.0", 1},  {"abc", "1", -1},
      {"1", "abc", 1}, {"-3", "-2", -1}, {"1e2", "99", 1}, {"abc", "xyz", 1},
  };
  CStrList list;
  for (const Case& c : cases)
    EXPECT_EQ(list.CompareItemAsNumber(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(StrList, AddSortedAsNumberGoesBeforeItemsOfAnEqualNumber) {
  ztest::HeapScope heap;
  CStrList list;
  Fill(list, {"1", "5", "9"});
  list.AddSortedAsNumber(const_cast<char*>("5"), 1);
  list.AddSortedAsNumber(const_cast<char*>("12"), 2);
  list.AddSortedAsNumber(const_cast<char*>("-1"), 3);
  EXPECT_EQ(ItemsOf(list), (Items{"-1", "1", "5", "5", "9", "12"}));
  // The new "5" carries 1 and stands before the old one with 101. "-1" went to the front with 3,
  // "12" to the end with 2.
  EXPECT_EQ(DataOf(list), (std::vector<unsigned long>{3, 100, 1, 101, 102, 2}));
}

TEST(StrList, EqualityComparesNewlineJoinsIgnoringCase) {
  struct Case {
    Items a, b;
    int equal;
  };
  // Items are not compared one by one: "a\nb","c" and "a","b\nc" both join to the same three lines
  // and are equal. An extra empty item adds a newline, so "a" differs from "a","".
  const Case cases[] = {
      {{"a", "B"}, {"A", "b"}, 1},   {{}, {}, 1},
      {{"a"}, {"a", ""}, 0},         {{"a\nb", "c"}, {"a", "b\nc"}, 1},
      {{"ab", "c"}, {"a", "bc"}, 0}, {{"abc"}, {"abd"}, 0},
      {{"", "x"}, {"x", ""}, 0},     {{"", ""}, {"", ""}, 1},
  };
  ztest::HeapScope heap;
  for (const Case& c : cases) {
    CStrList a, b;
    Fill(a, c.a);
    Fill(b, c.b);
    EXPECT_EQ(a == b, c.equal);
    // Asked both ways round, since each side is read by the operator in its own role.
    EXPECT_EQ(b == a, c.equal);
  }
  // Data words and flags take no part.
  CStrList a(true), b(false);
  a.Append("x", 1);
  b.Append("X", 2);
  EXPECT_EQ(a == b, 1);
}

TEST(StrList, CopyConstructorCopiesItemsDataAndFlag) {
  ztest::HeapScope heap;
  CStrList source(true);
  Fill(source, {"one", "Two", "one"});
  CStrList copy(source);
  EXPECT_TRUE(copy.QuickLookup());
  EXPECT_EQ(ItemsOf(copy), ItemsOf(source));
  EXPECT_EQ(DataOf(copy), DataOf(source));
  // Equal text at different addresses: the copy owns its strings, so both lists can release
  // theirs.
  EXPECT_NE(copy.GetTextAt(0, nullptr), source.GetTextAt(0, nullptr));
  char two[] = "two";
  source.Delete(two);
  EXPECT_EQ(copy.IsMember("TWO"), 1);  // its own set
  EXPECT_EQ(source.IsMember("TWO"), 0);
}

TEST(StrList, AssignmentKeepsTheReceivingFlagAndFillsItsSet) {
  ztest::HeapScope heap;
  CStrList source(false), target(true);
  Fill(source, {"Alpha", "beta"});
  // Must leave the items and also the set when the assignment replaces the contents.
  target.Append("old", 0);
  target = source;
  EXPECT_TRUE(target.QuickLookup());
  EXPECT_EQ(ItemsOf(target), (Items{"Alpha", "beta"}));
  EXPECT_EQ(DataOf(target), DataOf(source));
  EXPECT_EQ(target.IsMember("ALPHA"), 1);
  EXPECT_EQ(target.IsMember("old"), 0);
  CStrList& self = target;
  // Assigning a list to itself must keep its items; clearing the target before reading the source
  // would lose them.
  target = self;
  EXPECT_EQ(ItemsOf(target), (Items{"Alpha", "beta"}));
  // The source was made with the flag off and keeps it so, although the list assigned to it has
  // the flag on.
  source = target;
  EXPECT_FALSE(source.QuickLookup());
}

TEST(StrList, CopyAnswersAnIndependentListOwnedByTheCaller) {
  ztest::HeapScope heap;
  CStrList source;
  Fill(source, {"x", "y"});
  CStrList* copy = source.Copy();
  ASSERT_NE(copy, nullptr);
  copy->Append("z", 0);
  EXPECT_EQ(ItemsOf(source), (Items{"x", "y"}));
  EXPECT_EQ(ItemsOf(*copy), (Items{"x", "y", "z"}));
  // The caller owns the list that Copy returns, and the heap scope would see it as a leak without
  // this.
  delete copy;
}

// A refused insertion releases the copy it made (HeapScope sees no leak) and adds no key.
TEST(StrList, InsertBeforeNullIsReportedAndAddsNothing) {
  ztest::HeapScope heap;
  ProbeList list(true);
  ztest::CaptureOutput capture;
  list.Insert(nullptr, const_cast<char*>("x"), 0);
  EXPECT_EQ(capture.Stderr(), ztest::Line(zl::site::kLinkBefore));
  EXPECT_EQ(list.GetLength(), 0u);
  // The key must not stay behind for an item that never entered the ring.
  EXPECT_EQ(list.Keys(), 0u);
}

// A null item is refused by every insertion path, in both lists: nothing is added, nothing is
// reported, and the answers that can tell failure do.
TEST(StrList, EveryInsertionPathRefusesANullItem) {
  ztest::HeapScope heap;
  CStrList plain(true);
  CSortedIntegerStrList sorted;
  // The cast gives both pointers one type, which the braced list needs. From here each call goes
  // through the base class, as it would in code that knows nothing of the sorted list.
  for (CStrList* list : {&plain, static_cast<CStrList*>(&sorted)}) {
    Fill(*list, {"1", "2"});
    ztest::CaptureOutput capture;
    list->Append(static_cast<const char*>(nullptr), 1);
    list->CDLList::Append(nullptr, 2);
    list->Prepend(nullptr, 3);
    EXPECT_EQ(list->InsertAt(0, nullptr, 4), 0);
    EXPECT_EQ(list->SetAt(1, nullptr, 5), 0);
    // AddSorted signals refusal with -1, since 0 is an ordinary answer: nothing sorts below the
    // new item.
    EXPECT_EQ(list->AddSorted(nullptr, 6), -1);
    list->AddSortedAsNumber(nullptr, 7);
    EXPECT_EQ(capture.Stderr(), "");
    EXPECT_EQ(ItemsOf(*list), (Items{"1", "2"}));
    // The data words show that SetAt did not touch the node it was to replace.
    EXPECT_EQ(DataOf(*list), (std::vector<unsigned long>{100, 101}));
  }
  EXPECT_EQ(sorted.IsMember("1"), 1);
  EXPECT_EQ(plain.IsMember("2"), 1);
}

TEST(SortedList, RemovingNullOrTheSentinelIsReportedAndChangesNothing) {
  ztest::HeapScope heap;
  CSortedIntegerStrList list;
  Fill(list, {"1", "2"});
  ztest::CaptureOutput capture;
  list.Remove(nullptr);
  // GetLast answers the node that ends the ring, not the one holding "2"; taking it out would
  // break the ring.
  list.Remove(list.GetLast());
  const std::string line = ztest::Line(zl::site::kRemoveItemNode);
  EXPECT_EQ(capture.Stderr(), line + line);
  EXPECT_EQ(ItemsOf(list), (Items{"1", "2"}));
  EXPECT_EQ(list.IsMember("2"), 1);
}

TEST(StrList, ToStringAnswersTheItemItself) {
  const char* text = "abc";
  // Compares addresses: the text is handed back as it is, with no copy to release.
  EXPECT_EQ(CStrList::ToString(text), text);
}

TEST(StrList, QuickLookupKeepsAKeyWhileAnEqualItemRemains) {
  ztest::HeapScope heap;
  ProbeList list(true);
  Fill(list, {"Key", "KEY", "other"});
  EXPECT_EQ(list.Keys(), 2u);
  EXPECT_EQ(list.KeyCount("key"), 2u);
  // The count of "key" goes from 2 to 1 and the key stays. The second removal takes it to 0 and
  // the key must disappear, which leaves only "other".
  list.Remove(list.GetFirst());
  EXPECT_EQ(list.IsMember("key"), 1);
  list.Remove(list.GetFirst());
  EXPECT_EQ(list.IsMember("key"), 0);
  EXPECT_EQ(list.Keys(), 1u);
}

TEST(StrList, SwitchingQuickLookupOnEntersThePresentItems) {
  ztest::HeapScope heap;
  ProbeList list(false);
  Fill(list, {"a", "A", "b"});
  EXPECT_EQ(list.Keys(), 0u);
  list.QuickLookup(true);
  // Switching on walks the items already present and counts them: "a" and "A" share one key with
  // count 2.
  EXPECT_EQ(list.KeyCount("a"), 2u);
  EXPECT_EQ(list.IsMember("B"), 1);
  list.QuickLookup(false);
  // Switching off empties the set; membership is then answered by the walk again.
  EXPECT_EQ(list.Keys(), 0u);
  EXPECT_EQ(list.IsMember("B"), 1);
}

TEST(StrList, AppendListUniqueSkipsItemsAlreadyPresentIgnoringCase) {
  ztest::HeapScope heap;
  CStrList target(true), other;
  Fill(target, {"a"});
  Fill(other, {"A", "b", "B", "c"});
  // The nonzero second argument asks for unique items. "A" is skipped because of "a", and "B"
  // because of the "b" appended just before it, so the check must see the list as it grows.
  target.AppendList(other, 1);
  EXPECT_EQ(ItemsOf(target), (Items{"a", "b", "c"}));
  EXPECT_EQ(target.IsMember("C"), 1);
}

// Random sequences of every operation that adds or removes items, with the flag switched on
// and off among them: after every step the set's answers equal the walk's.
TEST(StrList, QuickLookupAnswersAsTheWalkOnRandomOperationSequences) {
  // Pairs that differ in case share a key, "c " becomes equal to "C" once trimmed, and the empty
  // text is stored but never a member.
  const char* words[] = {"a", "A", "b", "B", "ab", "Ab", "_", "c ", "C", ""};
  const int kWords = sizeof(words) / sizeof(words[0]);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    ztest::HeapScope heap;
    // A fixed seed per round makes the same operations come back, so a failure can be repeated
    // from the seed and step in its message.
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    ProbeList list(seed % 2 == 0);
    for (int step = 0; step < 300; ++step) {
      const char* w = words[pick(kWords)];
      // Taken before the step, to guard the cases that pick an index: pick(0) would divide by
      // zero.
      unsigned long length = list.GetLength();
      switch (pick(9)) {
        // Two of the nine choices append, so the list tends to grow and the removals have
        // something to work on.
        case 0:
        case 1:
          list.Append(w, 0);
          break;
        case 2:
          list.Prepend(const_cast<char*>(w), 0);
          break;
        case 3:
          list.Delete(const_cast<char*>(w));
          break;
        case 4:
          if (length) list.SetAt(pick(static_cast<int>(length)), const_cast<char*>(w), 0);
          break;
        case 5:
          if (length) list.Remove(list.GetAt(pick(static_cast<int>(length))));
          break;
        case 6:
          list.QuickLookup(!list.QuickLookup());
          break;
        case 7:
          list.TrimRight();
          break;
        default:
          // One time in ten the list is cleared; otherwise four items are added: "a", "B", an
          // empty one and "C".
          if (pick(10) == 0)
            list.RemoveAll();
          else
            list.AddTextList("a,B,,C", ',');
          break;
      }
      for (const char* probe : {"a", "B", "AB", "_", "c", "C ", "zz"})
        ASSERT_EQ(list.IsMember(probe), WalkMember(list, probe))
            << "seed " << seed << " step " << step << " probe " << probe;
      // While the flag is off the set must stay empty, or old counts would be taken over at the
      // next switch.
      if (!list.QuickLookup()) {
        ASSERT_EQ(list.Keys(), 0u);
      }
    }
  }
}

// The set grows past many tables and shrinks back: every key of every length (texts of 1 to
// 40 bytes, so the 8-byte steps of its hash and compare end at each offset; bytes past 0x7F;
// letters written in either case) keeps its count, it is one table block beside one block a
// key, halving tables as removals empty it, and nothing once the last key is gone.
TEST(StrList, QuickLookupSetGrowsAndShrinksKeepingEveryCount) {
  ztest::HeapScope heap;
  ProbeList list(true);
  std::mt19937 rng(11);
  auto text = [](int i, bool upper) {
    std::string t = "k" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 32), 'x');
    t += (i % 5 == 0) ? "\xC4" : "_z";
    if (upper)
      for (char& c : t) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return t;
  };
  const int kKeys = 3000;
  std::vector<int> counts(kKeys, 0);
  for (int i = 0; i < kKeys; ++i)
    for (int copies = 1 + (i % 3 == 0); copies > 0; --copies) {
      list.Append(text(i, copies == 2).c_str(), 0);
      ++counts[static_cast<std::size_t>(i)];
    }
  const long blocks = heap.Live();
  auto check = [&](const char* when) {
    std::size_t keys = 0;
    for (int i = 0; i < kKeys; ++i) {
      const unsigned long count = static_cast<unsigned long>(counts[static_cast<std::size_t>(i)]);
      keys += count != 0;
      ASSERT_EQ(list.KeyCount(text(i, i % 2 == 0).c_str()), count) << when << " key " << i;
      ASSERT_EQ(list.IsMember(text(i, true).c_str()), count != 0 ? 1 : 0) << when << " " << i;
    }
    ASSERT_EQ(list.Keys(), keys) << when;
    ASSERT_EQ(list.KeyCount("k1"), 0u);  // a prefix of keys is none of them
    // Two blocks an item (node, text), one a key, one table while a key is held, the sentinel.
    ASSERT_EQ(heap.Live(),
              2 * static_cast<long>(list.GetLength()) + static_cast<long>(keys) + (keys != 0) + 1)
        << when;
  };
  check("grown");
  // Remove all but about 1/40 of the items in a random order: the table halves on the way.
  const unsigned long allocations = zolista_heap_allocations();
  while (list.GetLength() > kKeys / 30) {
    CListNode* node = list.GetAt(rng() % list.GetLength());
    --counts[static_cast<std::size_t>(std::atoi(static_cast<const char*>(node->Item()) + 1))];
    list.Remove(node);
  }
  const unsigned long halvings = zolista_heap_allocations() - allocations;
  EXPECT_GE(halvings, 3u);   // 3000 keys in 4096 cells; about 100 left, in 512 at most
  EXPECT_LE(halvings, 12u);  // each halving once
  EXPECT_LT(heap.Live(), blocks);
  check("shrunk");
  list.RemoveAll();
  EXPECT_EQ(list.Keys(), 0u);
  EXPECT_EQ(heap.Live(), 1);  // the sentinel alone: the table went with its last key
  list.Append("again", 0);
  EXPECT_EQ(list.IsMember("AGAIN"), 1);
}

// ---------------------------------------------------------------------------------------
// Heap exhaustion of the string list

TEST(StrListHeap, AppendThatCannotAllocateAddsNothing) {
  for (bool quick : {false, true}) {
    ztest::SweepAllocationFailures([&](unsigned long) {
      ProbeList list(quick);
      list.Append("first", 1);
      list.Append("second", 2);
      Items items = ItemsOf(list);
      // Either append may be the refused one, so the list can hold none, one or both of the items.
      EXPECT_LE(items.size(), 2u);
      for (const std::string& item : items) EXPECT_EQ(list.IsMember(item.c_str()), 1);
      // The two texts have different keys, so with the flag on there is one key per stored item
      // and no key for a refused one.
      EXPECT_EQ(list.Keys(), quick ? items.size() : 0u);
      EXPECT_EQ(list.GetLength(), items.size());
    });
  }
}

// The append that makes the set double its table: refused, it leaves the list and the set
// as they were, every key still found; granted, the new key is found too.
TEST(StrListHeap, AppendThatGrowsTheSetAddsEverythingOrNothing) {
  ztest::SweepAllocationFailures([&](unsigned long) {
    ProbeList list(true);
    for (int i = 0; i < 12; ++i) list.Append(("word" + std::to_string(i)).c_str(), 0);
    if (list.GetLength() != 12) return;  // the failure fell on the filling
    list.Append("WORD12", 12);
    const unsigned long length = list.GetLength();
    EXPECT_TRUE(length == 12 || length == 13);
    EXPECT_EQ(list.Keys(), length);
    EXPECT_EQ(list.IsMember("word12"), length == 13 ? 1 : 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list.IsMember(("Word" + std::to_string(i)).c_str()), 1);
  });
}

TEST(StrListHeap, CopyAndAssignmentLeaveAPrefixAndCopyAnswersNull) {
  CStrList source(true);
  Fill(source, {"a", "b", "c"});
  Items all = ItemsOf(source);
  auto is_prefix = [&](const Items& items) {
    // The size is compared first because std::equal reads as many items from all as there are in
    // items.
    return items.size() <= all.size() && std::equal(items.begin(), items.end(), all.begin());
  };
  ztest::SweepAllocationFailures([&](unsigned long) {
    CStrList* copy = source.Copy();
    // Copy can answer null, so it is whole or nothing. The assignment further down has no such
    // answer and may stop after some items.
    if (copy != nullptr) {
      EXPECT_EQ(ItemsOf(*copy), all);
      delete copy;
    }
    CStrList target(true);
    target.Append("old", 0);
    target = source;
    // "old" begins no prefix of the source, so it must be gone even if no item at all could be
    // copied.
    EXPECT_TRUE(is_prefix(ItemsOf(target)));
    for (const std::string& item : ItemsOf(target)) EXPECT_EQ(target.IsMember(item.c_str()), 1);
  });
}

TEST(StrListHeap, SwitchingQuickLookupOnThatCannotAllocateLeavesItOff) {
  CStrList list;
  Fill(list, {"a", "b", "c"});
  ztest::SweepAllocationFailures([&](unsigned long) {
    // The call gives no answer, so the flag is read back to learn whether the set could be built.
    list.QuickLookup(true);
    if (list.QuickLookup()) {
      EXPECT_EQ(list.IsMember("C"), 1);
      // The list outlives the single run, so the flag goes off again and the next run starts from
      // the same state.
      list.QuickLookup(false);
    }
    EXPECT_EQ(list.IsMember("B"), 1);
  });
}

// ---------------------------------------------------------------------------------------
// Text lists

struct SplitCase {
  const char* text;
  const char* delimiter;  // the string form; its first byte for the character form
  int result;
  Items items;
};

TEST(TextList, AddTextListSplitsAtExactDelimiters) {
  // An item ends at each delimiter, and what remains behind the last one counts only if it is not
  // empty. So "a," gives one item, "a,," gives "a" and an empty one, and "," gives one empty item.
  // Delimiters match in exact case, and a null or empty text answers 0.
  const SplitCase cases[] = {
      {"a,b,c", ",", 1, {"a", "b", "c"}},
      {"a,,b", ",", 1, {"a", "", "b"}},
      {",a", ",", 1, {"", "a"}},
      {"a,", ",", 1, {"a"}},
      {"a,,", ",", 1, {"a", ""}},
      {",", ",", 1, {""}},
      {"abc", ",", 1, {"abc"}},
      {"aXb", "x", 1, {"aXb"}},
      {"", ",", 0, {}},
      {nullptr, ",", 0, {}},
  };
  ztest::HeapScope heap;
  for (const SplitCase& c : cases) {
    for (bool char_form : {true, false}) {
      CStrList list;
      // A writable copy for each run, so that a split which puts terminators into the text would
      // be noticed.
      std::string own = c.text ? c.text : "";
      char* text = c.text ? &own[0] : nullptr;
      int r =
          char_form ? list.AddTextList(text, c.delimiter[0]) : list.AddTextList(text, c.delimiter);
      EXPECT_EQ(r, c.result) << (c.text ? c.text : "(null)");
      if (c.text) {
        EXPECT_STREQ(text, c.text) << "the caller's text is not changed";
      }
      EXPECT_EQ(ItemsOf(list), c.items) << (c.text ? c.text : "(null)");
      for (unsigned long d : DataOf(list)) EXPECT_EQ(d, 0u);
    }
  }
}

TEST(TextList, AddTextListWithAStringDelimiterResumesBehindEachMatch) {
  // In "a:::b" the match at index 1 ends at 3, so the next item is ":b". "::::" holds two matches
  // and gives two empty items, with nothing behind the second. A delimiter longer than the text
  // never matches.
  const SplitCase cases[] = {
      {"a::b", "::", 1, {"a", "b"}}, {"a:::b", "::", 1, {"a", ":b"}}, {"::::", "::", 1, {"", ""}},
      {"ab", "abc", 1, {"ab"}},      {"x--y--", "--", 1, {"x", "y"}},
  };
  ztest::HeapScope heap;
  for (const SplitCase& c : cases) {
    CStrList list;
    EXPECT_EQ(list.AddTextList(c.text, c.delimiter), c.result) << c.text;
    EXPECT_EQ(ItemsOf(list), c.items) << c.text;
  }
}

TEST(TextList, DelimitersThatCannotDelimitAreRefused) {
  ztest::HeapScope heap;
  CStrList list;
  list.Append("kept", 3);
  EXPECT_EQ(list.AddTextList("a,b", '\0'), 0);
  EXPECT_EQ(list.AddTextList("a,b", static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(list.AddTextList("a,b", ""), 0);
  // The refusals must come before anything is added, so the earlier item stands alone.
  EXPECT_EQ(ItemsOf(list), (Items{"kept"}));
}

TEST(TextList, BufferJoinNeverWritesPastItsSize) {
  struct Case {
    unsigned long size;
    int result;
    const char* text;
  };
  // Items "ab" and "c" joined with "\n": the join has 4 bytes, GetTextListLen asks for 6.
  const Case cases[] = {{7, 1, "ab\nc"}, {6, 1, "ab\nc"}, {5, 0, "ab\nc"},
                        {4, 0, "ab\n"},  {3, 0, "ab"},    {1, 0, ""}};
  ztest::HeapScope heap;
  CStrList list;
  Fill(list, {"ab", "c"});
  // The length asked for counts each item with one delimiter, plus the terminator: (2+1) + (1+1) +
  // 1 = 6.
  EXPECT_EQ(list.GetTextListLen("\n"), 6u);
  for (const Case& c : cases) {
    char buffer[16];
    // The filling shows any byte written at or past the given size.
    std::memset(buffer, '#', sizeof buffer);
    // The answer is 1 only from the length asked for upwards. A size of 5 holds "ab\nc" and its
    // terminator, yet answers 0 because it is below 6. Smaller sizes cut the text and still end
    // it.
    EXPECT_EQ(list.GetTextList(buffer, c.size, "\n"), c.result) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
    for (std::size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << c.size;
  }
  // A longer delimiter counts at its full length, once per item.
  EXPECT_EQ(list.GetTextListLen("::"), 8u);
  char buffer[16];
  EXPECT_EQ(list.GetTextList(buffer, 8, "::"), 1);
  EXPECT_STREQ(buffer, "ab::c");
  // 7 is one short of the length asked for, so the answer is 0 although the whole join fits in 6
  // bytes.
  EXPECT_EQ(list.GetTextList(buffer, 7, "::"), 0);
  EXPECT_STREQ(buffer, "ab::c");
  // Short of the size asked for but longer than the join: zero-padded to its size.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(list.GetTextListLen("-----"), 14u);
  EXPECT_EQ(list.GetTextList(buffer, 13, "-----"), 0);
  // The join has 8 characters, so bytes 8 to 12 are zero and byte 13, outside the size of 13,
  // keeps its filling. The length is given explicitly because the expected text contains zero
  // bytes.
  EXPECT_EQ(std::string(buffer, 14), std::string("ab-----c\0\0\0\0\0#", 14));
  EXPECT_EQ(list.GetTextList(buffer, 4, "::"), 0);
  // A cut can fall inside a delimiter: 3 characters and the terminator fill the 4 bytes.
  EXPECT_STREQ(buffer, "ab:");
}

TEST(TextList, BufferJoinRefusesMissingArgumentsWithoutWriting) {
  ztest::HeapScope heap;
  CStrList list;
  Fill(list, {"a"});
  char buffer[8] = "#######";
  EXPECT_EQ(list.GetTextList(nullptr, 8, ","), 0);
  EXPECT_EQ(list.GetTextList(buffer, 0, ","), 0);
  EXPECT_EQ(list.GetTextList(buffer, 8, nullptr), 0);
  EXPECT_STREQ(buffer, "#######");
  // The largest unsigned long stands for a failed request, so a caller must test for it before
  // adding to the length or allocating.
  EXPECT_EQ(list.GetTextListLen(nullptr), static_cast<unsigned long>(-1));
  CStrList empty;
  // An empty list still needs a byte for the terminator.
  EXPECT_EQ(empty.GetTextListLen(","), 1u);
  EXPECT_EQ(empty.GetTextList(buffer, 1, ","), 1);
  EXPECT_STREQ(buffer, "");
}

// The string join appends exactly as a caller appending item by item would: same text, one
// timing pair per append.
TEST(TextList, StringJoinSkipsDelimitersBeforeTheFirstTextAndTimesEveryAppend) {
  struct Case {
    Items items;
    const char* buffer_join;
    const char* string_join;
  };
  const Case cases[] = {
      {{"", "", "x"}, ",,x", "x"},
      {{"x", "", "y"}, "x,,y", "x,,y"},
      {{}, "", ""},
      {{"a", "b", "c"}, "a,b,c", "a,b,c"},
  };
  ztest::HeapScope heap;
  for (const Case& c : cases) {
    CStrList list;
    Fill(list, c.items);
    char buffer[32];
    EXPECT_EQ(list.GetTextList(buffer, sizeof buffer, ","), 1);
    EXPECT_STREQ(buffer, c.buffer_join);

    CzoString expected("");
    unsigned long before = hostutil_timer_calls();
    for (const std::string& item : c.items) {
      // The delimiter depends on the text so far, not on the item's position. Two leading empty
      // items therefore add nothing, and the join is "x" where the buffer form gives ",,x".
      if (expected.GetLength() != 0) expected += ",";
      expected += item.c_str();
    }
    // The difference is the number of timer calls that the item-by-item appends made; the join
    // below must make the same number.
    unsigned long expected_calls = hostutil_timer_calls() - before;

    CzoString joined("old");
    before = hostutil_timer_calls();
    EXPECT_EQ(list.GetTextList(joined, ","), 1);
    EXPECT_EQ(hostutil_timer_calls() - before, expected_calls);
    // Text can be null, so this is settled before the comparisons use it.
    ASSERT_NE(joined.Text(), nullptr);
    EXPECT_STREQ(joined.Text(), c.string_join);
    EXPECT_STREQ(joined.Text(), expected.Text());
  }
  CStrList list;
  CzoString text("old");
  EXPECT_EQ(list.GetTextList(text, nullptr), 0);
  // A null delimiter is answered with 0, but the old text is gone all the same.
  EXPECT_STREQ(text.Text(), "");

  // A delimiter taken from the very string being filled is read before the string is reset.
  Fill(list, {"x", "y", "z"});
  CzoString own("<->");
  // The delimiter is "->", the tail of "<->" inside the string that receives the result.
  EXPECT_EQ(list.GetTextList(own, own.Text() + 1), 1);
  EXPECT_STREQ(own.Text(), "x->y->z");
}

TEST(TextList, GetTextIndexFindsTheFirstNonEmptyEqualItem) {
  ztest::HeapScope heap;
  CStrList list;
  Fill(list, {"", "a", "b", "B"});
  // "b" at index 2 is equal ignoring case and comes before "B" at 3.
  EXPECT_EQ(list.GetTextIndex("B"), 2);
  EXPECT_EQ(list.GetTextIndex("A"), 1);
  EXPECT_EQ(list.GetTextIndex("c"), -1);
  // There is an empty item at index 0, but an empty text is never looked up.
  EXPECT_EQ(list.GetTextIndex(""), -1);
  EXPECT_EQ(list.GetTextIndex(nullptr), -1);
}

TEST(TextList, TrimRightReplacesOnlyItemsThatChangeOrAreEmpty) {
  ztest::HeapScope heap;
  ProbeList list(true);
  Fill(list, {"a  ", "b", " c\t", "", " \n"});
  std::vector<unsigned long> data = DataOf(list);
  list.TrimRight();
  EXPECT_EQ(ItemsOf(list), (Items{"a", "b", " c", "", ""}));
  EXPECT_EQ(DataOf(list), data);
  // Three strings lose white space and are replaced, and so is the empty one, although its text
  // stays the same. "b" is left in place.
  EXPECT_EQ(list.deleted, (Items{"a  ", " c\t", "", " \n"}));
  EXPECT_EQ(list.KeyCount("a"), 1u);
  EXPECT_EQ(list.KeyCount("a  "), 0u);
  // The replaced "" and the trimmed " \n" share the empty key. It is counted like any other,
  // though IsMember answers 0 for it.
  EXPECT_EQ(list.KeyCount(""), 2u);
}

// The white space of the C locale comes off, and only it: no byte from 0x80 up, whatever
// the host's locale would call it, and not the other control bytes.
TEST(TextList, TrimRightRemovesTheCLocalesWhiteSpaceOnly) {
  ztest::HeapScope heap;
  CStrList list;
  Fill(list, {"a \t\n\v\f\r", "b\xA0", "c\x85", "d\x1F", "e\b", "\v\f"});
  list.TrimRight();
  EXPECT_EQ(ItemsOf(list), (Items{"a", "b\xA0", "c\x85", "d\x1F", "e\b", ""}));
}

// ---------------------------------------------------------------------------------------
// The numerically sorted string list

// What a 32-bit atol reads from the test words, taken as unsigned.
std::uint32_t NumberOf(const std::string& text) {
  // The cast turns -1 into 4294967295, which puts negative numbers last, and a word without digits
  // reads as 0. It serves the tests' short words: beyond 32 bits the result would depend on the
  // width of long.
  return static_cast<std::uint32_t>(std::strtol(text.c_str(), nullptr, 10));
}

struct SortCase {
  Items added;
  Items order;
};

TEST(SortedList, StringsStandInUnsignedNumericOrder) {
  // Negative numbers come last, as their unsigned values are large: "-5" is 4294967291 and "-1" is
  // 4294967295. " 12", "12abc" and "012" all read as 12 and keep the order in which they were
  // added.
  const SortCase cases[] = {
      {{"10", "9", "100", "0"}, {"0", "9", "10", "100"}},
      {{"100", "-1", "-5", "7"}, {"7", "100", "-5", "-1"}},
      {{"5", "7", "abc"}, {"abc", "5", "7"}},
      {{" 12", "+3", "12abc", "012"}, {"+3", " 12", "12abc", "012"}},
  };
  ztest::HeapScope heap;
  for (const SortCase& c : cases) {
    CSortedIntegerStrList list;
    Fill(list, c.added);
    EXPECT_EQ(ItemsOf(list), c.order);
  }
}

TEST(SortedList, EveryInsertionPathPlacesByNumber) {
  ztest::HeapScope heap;
  CSortedIntegerStrList list;
  Fill(list, {"10", "90"});
  list.Prepend(const_cast<char*>("50"), 1);
  list.InsertAt(0, const_cast<char*>("60"), 2);
  list.CDLList::Append(const_cast<char*>("5"), 3);
  // Index 0 names the string to replace, which is "5" by now. The new one does not take its place
  // but goes to the end by its number.
  list.SetAt(0, const_cast<char*>("95"), 4);
  EXPECT_EQ(ItemsOf(list), (Items{"10", "50", "60", "90", "95"}));
  EXPECT_EQ(list.IsMember("5"), 0);  // the replaced string left the index too
  list.AddTextList("70,1", ',');
  EXPECT_EQ(ItemsOf(list), (Items{"1", "10", "50", "60", "70", "90", "95"}));
  CStrList other;
  Fill(other, {"80", "2"});
  list.AppendList(other, 0);
  // The same two strings come in a second time, so "2" and "80" each stand twice: neither call
  // drops duplicates.
  list.AppendSortList(other);
  EXPECT_EQ(ItemsOf(list), (Items{"1", "2", "2", "10", "50", "60", "70", "80", "80", "90", "95"}));
  // The base walk would put "-1" first (atof); the list places it by its unsigned number.
  static_cast<CStrList&>(list).AddSortedAsNumber(const_cast<char*>("-1"), 6);
  EXPECT_EQ(ItemsOf(list).back(), "-1");
  EXPECT_EQ(DataOf(list).back(), 6u);
}

TEST(SortedList, AddSortedAnswersTheTextualCountButPlacesByNumber) {
  ztest::HeapScope heap;
  CSortedIntegerStrList list;
  Fill(list, {"20", "10"});
  // By text both "10" and "20" sort below "3".
  EXPECT_EQ(list.AddSorted(const_cast<char*>("3"), 0), 2);
  EXPECT_EQ(ItemsOf(list), (Items{"3", "10", "20"}));
}

TEST(SortedList, IsMemberComparesNumbersOfTheStringsThatRemain) {
  ztest::HeapScope heap;
  CSortedIntegerStrList list;
  Fill(list, {"12", "9", "5a", "5b"});
  // Each probe is read as a number: "12abc" and "012" are 12, " 9" is 9, and "5" matches both "5a"
  // and "5b".
  for (const char* probe : {"12", "012", "+12", "12abc", " 9", "5"})
    EXPECT_EQ(list.IsMember(probe), 1) << probe;
  EXPECT_EQ(list.IsMember(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(list.IsMember("13"), 0);
  // The item form is the text comparison of the walk.
  EXPECT_EQ(list.IsMember(static_cast<void*>(const_cast<char*>("12"))), 1);
  EXPECT_EQ(list.IsMember(static_cast<void*>(const_cast<char*>("012"))), 0);
  EXPECT_EQ(list.IsMember(static_cast<void*>(const_cast<char*>("5A"))), 1);
  char nine[] = "9";
  list.Delete(nine);
  EXPECT_EQ(list.IsMember("9"), 0);
  EXPECT_EQ(list.IsMember("09"), 0);
  char five_a[] = "5a";
  list.Delete(five_a);
  // The number 5 must stay known while one string still has it.
  EXPECT_EQ(list.IsMember("5"), 1);  // "5b" remains
  list.Append("4", 0);
  EXPECT_EQ(ItemsOf(list), (Items{"4", "5b", "12"}));
}

TEST(SortedList, StringsOfOneNumberKeepTheOrderTheyWereAdded) {
  ztest::HeapScope heap;
  CSortedIntegerStrList list;
  Fill(list, {"5a", "x", "3", "5b", "y", "5c", "0"});
  // "x", "y" and "0" all read as 0, so they stand together in front in the order of their
  // addition.
  EXPECT_EQ(ItemsOf(list), (Items{"x", "y", "0", "3", "5a", "5b", "5c"}));
  // Takes out the first string of the number 5. Anything that marks where the fives begin must
  // move on to "5b", which the next two additions test from both sides: "5d" goes behind the group
  // and "4" in front of it.
  list.Remove(list.GetAt(4));  // "5a", the first of its number
  list.Append("5d", 0);
  list.Append("4", 0);
  EXPECT_EQ(ItemsOf(list), (Items{"x", "y", "0", "3", "4", "5b", "5c", "5d"}));
}

TEST(SortedList, CopiesAcceptStringsWithoutChangingTheSource) {
  ztest::HeapScope heap;
  CSortedIntegerStrList source;
  source.QuickLookup(true);
  Fill(source, {"30", "10", "20"});
  CSortedIntegerStrList copy(source);
  CSortedIntegerStrList* heap_copy = source.Copy();
  ASSERT_NE(heap_copy, nullptr);
  EXPECT_TRUE(copy.QuickLookup());
  EXPECT_TRUE(heap_copy->QuickLookup());
  // Adding to a copy shows that its index refers to its own nodes. One that still pointed at the
  // source would place the string in the wrong ring.
  copy.Append("15", 0);
  heap_copy->Append("25", 0);
  CSortedIntegerStrList assigned;
  assigned.Append("99", 0);
  assigned = source;
  assigned.Append("5", 0);
  EXPECT_EQ(ItemsOf(source), (Items{"10", "20", "30"}));
  EXPECT_EQ(ItemsOf(copy), (Items{"10", "15", "20", "30"}));
  EXPECT_EQ(ItemsOf(*heap_copy), (Items{"10", "20", "25", "30"}));
  EXPECT_EQ(ItemsOf(assigned), (Items{"5", "10", "20", "30"}));
  EXPECT_EQ(DataOf(copy)[0], DataOf(source)[0]);
  EXPECT_EQ(assigned.IsMember("99"), 0);
  // The copies took over the flag, but the assignment kept the receiver's, which was off.
  EXPECT_FALSE(assigned.QuickLookup());
  delete heap_copy;
}

// Random insertions and removals against a reference of (number, data) in numeric order,
// equal numbers in order of addition. With reordering steps mixed in, the order is no longer
// checked, but membership must stay exact and every step memory-safe.
TEST(SortedList, RandomSequencesKeepOrderAndMembershipExact) {
  const char* words[] = {"0", "1", "2", "3", "10", "-1", "x", " 2", "02"};
  const int kWords = sizeof(words) / sizeof(words[0]);
  for (bool reorder : {false, true}) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
      ztest::HeapScope heap;
      std::mt19937 rng(seed);
      // n must not be zero, as it divides the random number.
      auto pick = [&](unsigned long n) { return static_cast<unsigned long>(rng() % n); };
      CSortedIntegerStrList list;
      list.QuickLookup(seed % 2 == 0);
      // Each entry is a number with its data word. The data words are unique, so they identify one
      // string among several with an equal number.
      std::vector<std::pair<std::uint32_t, unsigned long>> reference;
      unsigned long next_data = 0;
      for (int step = 0; step < 300; ++step) {
        unsigned long length = list.GetLength();
        unsigned long choice = pick(reorder ? 8 : 6);
        // An empty list always gets an addition, so the later choices never pick from a length of
        // zero.
        if (choice <= 2 || length == 0) {
          std::string w = words[pick(kWords)];
          std::uint32_t number = NumberOf(w);
          list.Append(w.c_str(), next_data);
          // Stops at the first larger number, so the entry goes behind those of its own number, as
          // the list does it.
          auto at = reference.begin();
          while (at != reference.end() && at->first <= number) ++at;
          reference.insert(at, {number, next_data++});
        } else if (choice <= 5) {
          unsigned long i = pick(length);
          CListNode* node = list.GetAt(i);
          // The number and the data word are read before Remove, after which the node is no longer
          // there to ask.
          std::uint32_t number = NumberOf(static_cast<const char*>(node->Item()));
          unsigned long data = node->Data();
          list.Remove(node);
          for (auto it = reference.begin(); it != reference.end(); ++it) {
            if (it->second == data) {
              EXPECT_EQ(it->first, number);
              reference.erase(it);
              break;
            }
          }
        } else if (choice == 6) {
          list.Reverse();
        } else {
          // Both picks may hit the same node, so swapping a node with itself is covered too.
          list.SwapNodes(list.GetAt(pick(length)), list.GetAt(pick(length)));
        }
        ASSERT_EQ(list.GetLength(), reference.size());
        // After a reversal or swap the reference no longer has the order of the list and serves
        // only as a bag of numbers for the length and the membership.
        if (!reorder) {
          std::vector<std::pair<std::uint32_t, unsigned long>> chain;
          for (CListNode* n = list.GetFirst(); n != 0; n = list.GetNext(n))
            chain.push_back({NumberOf(static_cast<const char*>(n->Item())), n->Data()});
          ASSERT_EQ(chain, reference) << "seed " << seed << " step " << step;
        }
        // "7" is among the probes though no word reads as 7, so a wrong yes would show.
        for (const char* probe : {"0", "1", "2", "3", "10", "-1", "7"}) {
          bool present = false;
          for (auto& entry : reference) present = present || entry.first == NumberOf(probe);
          ASSERT_EQ(list.IsMember(probe), present ? 1 : 0)
              << "seed " << seed << " step " << step << " probe " << probe;
        }
      }
    }
  }
}

// A trimmed string goes back behind the other strings of its number, so the walk must reach
// every string that was there before, however the replacements landed.
TEST(SortedList, TrimRightTrimsEveryStringAndKeepsTheOrderOfStringsOfOneNumber) {
  struct Case {
    Items added, trimmed;
    std::vector<unsigned long> data;
  };
  // In the second case "5 " is replaced first and goes behind "5x ", which is then replaced and
  // goes behind "5". Once each has moved, the old order is back, so the data words read 100, 101,
  // 102. A walk that simply followed the moving node would skip strings.
  const Case cases[] = {
      {{"5 ", "5x ", "7", "1\t"}, {"1", "5", "5x", "7"}, {103, 100, 101, 102}},
      {{"5 ", "5x ", "7 "}, {"5", "5x", "7"}, {100, 101, 102}},
      {{"3 ", "3 ", "3 ", "4 "}, {"3", "3", "3", "4"}, {100, 101, 102, 103}},
  };
  ztest::HeapScope heap;
  for (const Case& c : cases) {
    CSortedIntegerStrList list;
    Fill(list, c.added);
    list.TrimRight();
    EXPECT_EQ(ItemsOf(list), c.trimmed);
    EXPECT_EQ(DataOf(list), c.data);
    EXPECT_EQ(list.IsMember(c.trimmed.back().c_str()), 1);
  }
}

// ---------------------------------------------------------------------------------------
// Heap exhaustion of the text lists and the sorted list

TEST(TextListHeap, AddTextListKeepsTheAppendedPrefixAndAnswersZero) {
  ztest::SweepAllocationFailures([](unsigned long) {
    ProbeList list(true);
    int r = list.AddTextList("a,b,c", ',');
    Items items = ItemsOf(list);
    Items all{"a", "b", "c"};
    // 1 is answered exactly when all three items went in, so a caller can take 0 to mean that the
    // tail is missing.
    EXPECT_EQ(r, items == all ? 1 : 0);
    EXPECT_TRUE(std::equal(items.begin(), items.end(), all.begin()));
    // No two of the texts share a key, so the set must hold one key per stored item and none for
    // the refused one.
    EXPECT_EQ(list.Keys(), items.size());
  });
}

TEST(TextListHeap, StringJoinAnswersZeroAndLeavesTheTextUnset) {
  CStrList list;
  Fill(list, {"alpha", "beta", "gamma", "delta"});
  ztest::SweepAllocationFailures([&](unsigned long) {
    // Begins without a text, so after a refusal the null shows that no partly joined text is left
    // behind.
    CzoString text;
    int r = list.GetTextList(text, ", ");
    if (r == 1) {
      EXPECT_STREQ(text.Text(), "alpha, beta, gamma, delta");
    } else {
      EXPECT_EQ(text.Text(), nullptr);
    }
  });
}

// The list is filled before the failure is armed, so each run fails inside TrimRight only.
TEST(TextListHeap, TrimRightStopsWithEveryItemWholeOrTrimmed) {
  // Each run gets a list of its own, because TrimRight changes it.
  struct Subject {
    ProbeList list{true};
  };
  ztest::SweepOperation<Subject>(
      [](Subject& s) {
        Fill(s.list, {"a ", "b", "c  "});
      },
      [](Subject& s) { s.list.TrimRight(); }, [](Subject& s) { return ItemsOf(s.list); },
      [](Subject& s) {
        Items items = ItemsOf(s.list);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_TRUE(items[0] == "a" || items[0] == "a ");
        EXPECT_EQ(items[1], "b");
        EXPECT_TRUE(items[2] == "c" || items[2] == "c  ");
        // Trimmed or not, each string has its own key with a count of 1. A replacement that failed
        // halfway must leave neither a lost key nor a second count.
        for (const std::string& item : items) EXPECT_EQ(s.list.KeyCount(item.c_str()), 1u);
      },
      ztest::AnyState());
}

// Membership answers from the index alone, so it must name exactly the numbers left.
void ExpectMembersAre(CSortedIntegerStrList& list, const Items& items) {
  // The items are plain digits here, so looking for the exact text gives the same answer as
  // comparing numbers.
  for (const char* probe : {"1", "2", "3"}) {
    bool present = std::find(items.begin(), items.end(), probe) != items.end();
    EXPECT_EQ(list.IsMember(probe), present ? 1 : 0) << probe;
  }
}

TEST(SortedListHeap, InsertionsThatCannotAllocateAddNothing) {
  ztest::SweepAllocationFailures([](unsigned long) {
    CSortedIntegerStrList list;
    list.QuickLookup(true);
    Fill(list, {"3", "1", "2", "1"});
    CSortedIntegerStrList* copy = list.Copy();
    Items items = ItemsOf(list);
    // Some of the four strings may be missing, but those that went in must be in order. Starting
    // at 1 leaves nothing to compare for lists of none or one.
    for (std::size_t i = 1; i < items.size(); ++i)
      EXPECT_LE(NumberOf(items[i - 1]), NumberOf(items[i]));
    ExpectMembersAre(list, items);
    if (copy != nullptr) {
      EXPECT_EQ(ItemsOf(*copy), items);
      delete copy;
    }
    // The copy constructor is all or nothing, its index included.
    CSortedIntegerStrList made(list);
    // A constructor has no answer to give, so an empty list means failure, unless the source is
    // empty too.
    if (made.GetLength() != 0) {
      EXPECT_EQ(ItemsOf(made), items);
    }
    ExpectMembersAre(made, ItemsOf(made));
    list.RemoveAll();
    EXPECT_EQ(list.IsMember("1"), 0);
  });
}
}  // namespace

namespace {

// Numbers past the 32-bit range saturate at the nearest end of it, so such strings stand
// with the end number, and a longer run of digits changes nothing more.
TEST(SortedList, NumbersPastTheRangeStandWithItsEnds) {
  ztest::HeapScope heap;
  CSortedIntegerStrList list;
  // The first reads as -2147483648, which is 2147483648 unsigned. The second reads as 2147483647,
  // so it stands just before the first and just behind "2147483646".
  Fill(list, {"-99999999999999999999", "99999999999999999999", "2147483646", "7"});
  EXPECT_EQ(ItemsOf(list),
            (Items{"7", "2147483646", "99999999999999999999", "-99999999999999999999"}));
  struct Case {
    const char* probe;
    int member;
  };
  // Probes saturate as well: "4294967295" becomes 2147483647 and finds the long run of nines.
  // "-2147483647" is within the range and no string has its number, so it answers 0.
  const Case cases[] = {{"2147483647", 1},  {"2147483648", 1},  {"4294967295", 1},
                        {"-2147483648", 1}, {"-2147483649", 1}, {"-2147483647", 0},
                        {"2147483645", 0}};
  for (const Case& c : cases) EXPECT_EQ(list.IsMember(c.probe), c.member) << c.probe;
}

TEST(TextListHeap, StringJoinWithItsOwnDelimiterUncopiedLeavesTheString) {
  ztest::HeapScope heap;
  CStrList list;
  Fill(list, {"x", "y"});
  CzoString own("<->");
  {
    // Refuses the first allocation. The delimiter lies inside the string to be filled and must be
    // copied before the reset, so the join has to give up there with the string untouched. The
    // block ends the refusal for the retry below.
    ztest::FailAllocation fail(1);
    EXPECT_EQ(list.GetTextList(own, own.Text() + 1), 0);
    EXPECT_EQ(fail.Failures(), 1u);
  }
  EXPECT_STREQ(own.Text(), "<->");
  EXPECT_EQ(list.GetTextList(own, own.Text() + 1), 1);
  EXPECT_STREQ(own.Text(), "x->y");
}

}  // namespace

namespace {

// The public hooks used in pairs outside the ring: with quick lookup on, CopyItem counts the
// key and DeleteItem takes it off again; DeleteItem of no string, or of a string whose key is
// not counted, releases what there is and leaves the counts of the list's own strings.
TEST(StrList, HookPairsOutsideTheRingKeepTheLookupCountsRight) {
  ztest::HeapScope heap;
  ProbeList list(true);
  Fill(list, {"a"});
  // Counts a key for a string that never enters the ring, so DeleteItem has to follow to balance
  // it.
  void* copy = list.CopyItem("B");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(list.KeyCount("b"), 1u);
  list.DeleteItem(copy);
  EXPECT_EQ(list.KeyCount("b"), 0u);
  // Names the base class to pass by the probe's override, which would build a string from the null
  // pointer.
  list.CStrList::DeleteItem(nullptr);
  CStrList plain;
  // Copied by a list with the flag off, so its key is counted nowhere; taking one off for it in
  // the other list would disturb the counts there.
  void* foreign = plain.CopyItem("c");
  ASSERT_NE(foreign, nullptr);
  list.DeleteItem(foreign);  // released: the heap scope sees no leak
  EXPECT_EQ(list.Keys(), 1u);
  EXPECT_EQ(list.KeyCount("a"), 1u);
  EXPECT_EQ(list.IsMember("a"), 1);
  EXPECT_EQ(ItemsOf(list), (Items{"a"}));
}

// The numeric order reads infinities as the numbers they are, and puts a NaN after every
// number, equal to other NaNs: the sorted insertion keeps the numbers in order whatever the
// texts read as, and a NaN goes behind them, before any NaN already there.
TEST(StrList, NumericOrderPutsNaNAfterEveryNumber) {
  ztest::HeapScope heap;
  CStrList list;
  struct Case {
    const char *a, *b;
    int result;
  };
  // 1e999 is beyond the range of a double and reads as infinity, which is above 1e308. Two equal
  // infinities answer 1, as other equal numbers do, and "x" reads as 0.
  const Case infinities[] = {
      {"1e999", "1e308", 1},
      {"-1e999", "-1e308", -1},
      {"1e999", "1e999", 1},
      {"-1e999", "x", -1},
  };
  for (const Case& c : infinities)
    EXPECT_EQ(list.CompareItemAsNumber(c.a, c.b), c.result) << c.a << " vs " << c.b;
  // The infinities above are checked in any case; what follows needs an atof that reads "nan" as a
  // NaN.
  if (!std::isnan(std::atof("nan"))) GTEST_SKIP() << "the run-time library's atof reads no NaN";
  const Case nans[] = {
      {"nan", "1", 1},      {"1", "nan", -1},     {"nan", "nan", 1},
      {"1e999", "nan", -1}, {"nan", "-1e999", 1}, {" -nan", "x", 1},
  };
  for (const Case& c : nans)
    EXPECT_EQ(list.CompareItemAsNumber(c.a, c.b), c.result) << c.a << " vs " << c.b;
  // Six of the nine texts are numbers, infinities included, and three read as NaN. The order of
  // insertion is shuffled each round, since comparing with a NaN directly could make the result
  // depend on it.
  const char* texts[] = {"5", "nan", "-1e999", "2", " nan", "1e999", "-3", "NAN", "0"};
  std::vector<std::size_t> order(std::size(texts));
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    CStrList sorted;
    // The index into texts also serves as the data word.
    for (std::size_t k : order) sorted.AddSortedAsNumber(const_cast<char*>(texts[k]), k);
    const Items items = ItemsOf(sorted);
    ASSERT_EQ(items.size(), order.size());
    EXPECT_EQ(Items(items.begin(), items.begin() + 6),
              (Items{"-1e999", "-3", "0", "2", "5", "1e999"}));
    // The order among the NaNs depends on the shuffle, so the check is only that the last three
    // are NaN.
    for (std::size_t k = 6; k < items.size(); ++k)
      EXPECT_TRUE(std::isnan(std::atof(items[k].c_str())));
  }
}

}  // namespace
