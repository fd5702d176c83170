// The string lists: owned copies, case-insensitive order, the quick-lookup set, copying and
// comparing whole lists, the text lists, the numerically sorted list and heap exhaustion.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hostutil.h"
#include "zolista/strlist.h"
#include "zolista/zostring.h"
#include "ztest.h"

namespace {

using Items = std::vector<std::string>;

Items ItemsOf(CStrList& list) {
  Items items;
  for (CListNode* n = list.GetFirst(); n != 0; n = list.GetNext(n))
    items.push_back(static_cast<const char*>(n->Item()));
  return items;
}

std::vector<unsigned long> DataOf(CStrList& list) {
  std::vector<unsigned long> data;
  for (CListNode* n = list.GetFirst(); n != 0; n = list.GetNext(n)) data.push_back(n->Data());
  return data;
}

void Fill(CStrList& list, const Items& items) {
  unsigned long data = 100;
  for (const std::string& item : items) list.Append(item.c_str(), data++);
}

// The membership a walk over the items gives, ignoring case.
int WalkMember(CStrList& list, const char* text) {
  return list.CDLList::IsMember(const_cast<char*>(text));
}

// Read-outs of protected state.
class ProbeList : public CStrList {
 public:
  using CStrList::CStrList;
  std::size_t Keys() const { return m_lookupSet.size(); }
  unsigned long KeyCount(const char* text) const {
    auto it = m_lookupSet.find(text);
    return it == m_lookupSet.end() ? 0 : it->second;
  }
};

// ---------------------------------------------------------------------------------------
// The string list

class StrListBothModes : public ::testing::TestWithParam<bool> {};

TEST_P(StrListBothModes, AppendKeepsItsOwnCopyAndMatchesIgnoringCase) {
  ztest::HeapScope heap;
  CStrList list(GetParam());
  char text[] = "Abc";
  list.Append(text, 7);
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
}

TEST_P(StrListBothModes, EmptyAndNullTextsAreNeverMembers) {
  ztest::HeapScope heap;
  CStrList list(GetParam());
  list.Append("", 0);
  list.Append("x", 0);
  EXPECT_EQ(list.IsMember(""), 0);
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
  EXPECT_EQ(list.GetTextAt(2, &data), nullptr);
  EXPECT_EQ(list.GetTextAt(-1, &data), nullptr);
  EXPECT_EQ(data, 42u);
  EXPECT_STREQ(list.GetTextAt(1, nullptr), "b");
}

INSTANTIATE_TEST_SUITE_P(QuickLookup, StrListBothModes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "On" : "Off";
                         });

TEST(StrList, CompareItemFoldsLettersToLowerCase) {
  struct Case {
    const char *a, *b;
    int sign;
  };
  const Case cases[] = {
      {"_x", "Ax", -1},  {"_x", "ax", -1}, {"abc", "ABC", 0}, {"Zebra", "apple", 1},
      {"ab", "abc", -1}, {"", "", 0},      {"[", "a", -1},    {"a", "B", -1},
  };
  CStrList list;
  for (const Case& c : cases) {
    int r = list.CompareItem(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(StrList, CompareItemAsNumberNeverAnswersEqual) {
  struct Case {
    const char *a, *b;
    int result;
  };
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
  EXPECT_EQ(DataOf(list), (std::vector<unsigned long>{3, 100, 1, 101, 102, 2}));
}

TEST(StrList, EqualityComparesNewlineJoinsIgnoringCase) {
  struct Case {
    Items a, b;
    int equal;
  };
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
    EXPECT_EQ(b == a, c.equal);
  }
}

TEST(StrList, CopyConstructorCopiesItemsDataAndFlag) {
  ztest::HeapScope heap;
  CStrList source(true);
  Fill(source, {"one", "Two", "one"});
  CStrList copy(source);
  EXPECT_TRUE(copy.QuickLookup());
  EXPECT_EQ(ItemsOf(copy), ItemsOf(source));
  EXPECT_EQ(DataOf(copy), DataOf(source));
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
  target.Append("old", 0);
  target = source;
  EXPECT_TRUE(target.QuickLookup());
  EXPECT_EQ(ItemsOf(target), (Items{"Alpha", "beta"}));
  EXPECT_EQ(DataOf(target), DataOf(source));
  EXPECT_EQ(target.IsMember("ALPHA"), 1);
  EXPECT_EQ(target.IsMember("old"), 0);
  CStrList& self = target;
  target = self;
  EXPECT_EQ(ItemsOf(target), (Items{"Alpha", "beta"}));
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
  delete copy;
}

TEST(StrList, ToStringAnswersTheItemItself) {
  const char* text = "abc";
  EXPECT_EQ(CStrList::ToString(text), text);
}

TEST(StrList, QuickLookupKeepsAKeyWhileAnEqualItemRemains) {
  ztest::HeapScope heap;
  ProbeList list(true);
  Fill(list, {"Key", "KEY", "other"});
  EXPECT_EQ(list.Keys(), 2u);
  EXPECT_EQ(list.KeyCount("key"), 2u);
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
  EXPECT_EQ(list.KeyCount("a"), 2u);
  EXPECT_EQ(list.IsMember("B"), 1);
  list.QuickLookup(false);
  EXPECT_EQ(list.Keys(), 0u);
  EXPECT_EQ(list.IsMember("B"), 1);
}

TEST(StrList, AppendListUniqueSkipsItemsAlreadyPresentIgnoringCase) {
  ztest::HeapScope heap;
  CStrList target(true), other;
  Fill(target, {"a"});
  Fill(other, {"A", "b", "B", "c"});
  target.AppendList(other, 1);
  EXPECT_EQ(ItemsOf(target), (Items{"a", "b", "c"}));
  EXPECT_EQ(target.IsMember("C"), 1);
}

// Random sequences of every operation that adds or removes items, with the flag switched on
// and off among them: after every step the set's answers equal the walk's.
TEST(StrList, QuickLookupAnswersAsTheWalkOnRandomOperationSequences) {
  const char* words[] = {"a", "A", "b", "B", "ab", "Ab", "_", "c ", "C", ""};
  const int kWords = sizeof(words) / sizeof(words[0]);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    ztest::HeapScope heap;
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    ProbeList list(seed % 2 == 0);
    for (int step = 0; step < 300; ++step) {
      const char* w = words[pick(kWords)];
      unsigned long length = list.GetLength();
      switch (pick(9)) {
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
          if (pick(10) == 0)
            list.RemoveAll();
          else
            list.AddTextList("a,B,,C", ',');
          break;
      }
      for (const char* probe : {"a", "B", "AB", "_", "c", "C ", "zz"})
        ASSERT_EQ(list.IsMember(probe), WalkMember(list, probe))
            << "seed " << seed << " step " << step << " probe " << probe;
      if (!list.QuickLookup()) {
        ASSERT_EQ(list.Keys(), 0u);
      }
    }
  }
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
      EXPECT_LE(items.size(), 2u);
      for (const std::string& item : items) EXPECT_EQ(list.IsMember(item.c_str()), 1);
      EXPECT_EQ(list.Keys(), quick ? items.size() : 0u);
      EXPECT_EQ(list.GetLength(), items.size());
    });
  }
}

TEST(StrListHeap, CopyAndAssignmentLeaveAPrefixAndCopyAnswersNull) {
  CStrList source(true);
  Fill(source, {"a", "b", "c"});
  Items all = ItemsOf(source);
  auto is_prefix = [&](const Items& items) {
    return items.size() <= all.size() && std::equal(items.begin(), items.end(), all.begin());
  };
  ztest::SweepAllocationFailures([&](unsigned long) {
    CStrList* copy = source.Copy();
    if (copy != nullptr) {
      EXPECT_EQ(ItemsOf(*copy), all);
      delete copy;
    }
    CStrList target(true);
    target.Append("old", 0);
    target = source;
    EXPECT_TRUE(is_prefix(ItemsOf(target)));
    for (const std::string& item : ItemsOf(target)) EXPECT_EQ(target.IsMember(item.c_str()), 1);
  });
}

TEST(StrListHeap, SwitchingQuickLookupOnThatCannotAllocateLeavesItOff) {
  CStrList list;
  Fill(list, {"a", "b", "c"});
  ztest::SweepAllocationFailures([&](unsigned long) {
    list.QuickLookup(true);
    if (list.QuickLookup()) {
      EXPECT_EQ(list.IsMember("C"), 1);
      list.QuickLookup(false);
    }
    EXPECT_EQ(list.IsMember("B"), 1);
  });
}

}  // namespace
