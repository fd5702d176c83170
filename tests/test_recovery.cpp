// Recovery from a transient heap failure: every list built on the doubly linked list (the
// string lists, the numerically sorted list and its index, the string pair list, the
// slot/value container's two lists) made while one allocation is refused keeps working once
// the heap has recovered, and a refusal at its first insertion answers that insertion's
// failure answer and leaks nothing. The handle functions that make lists answer null instead.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zolista/pairlist.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"
#include "ztest.h"

namespace {

using Items = std::vector<std::string>;

Items ItemsOf(CDLList& list) {
  Items items;
  for (CListNode* n = list.GetFirst(); n != nullptr; n = list.GetNext(n))
    items.push_back(static_cast<const char*>(n->Item()));
  return items;
}

// "info=value" of every pair of a string pair list.
Items PairsOf(CDLList& list) {
  Items pairs;
  for (CListNode* n = list.GetFirst(); n != nullptr; n = list.GetNext(n)) {
    CPairNode* pair = static_cast<CPairNode*>(n->Item());
    pairs.push_back(std::string(static_cast<const char*>(pair->Info())) + "=" +
                    static_cast<const char*>(pair->Value()));
  }
  return pairs;
}

const std::string kSentinelReport = ztest::Line(zl::site::kListSentinel);

// Whether `err` begins with the construction's sentinel report. (An insertion may report a
// node it could not allocate, or a working list it made without its sentinel; making the
// sentinel of the list itself reports nothing, which the list tests show.)
bool BeginsWithSentinelReport(const std::string& err) {
  return err.compare(0, kSentinelReport.size(), kSentinelReport) == 0;
}

// One first insertion into an object whose sentinel was refused: `insert` answers what the
// operation answers (0 for one that answers nothing: `failed` is then empty and only the
// items tell), `failed` its failure answer, `whole` the items it leaves when it succeeds. A
// refused run leaves fewer items, each one of `whole` (the pieces before the one refused).
template <class Object>
struct FirstInsertion {
  const char* name;
  std::function<long(Object&)> insert;
  std::optional<long> failed;
  Items whole;
};

// For n = 1, 2, ...: makes the object with its sentinel refused (`make` refuses that one
// allocation itself), then runs the insertion with its nth allocation refused, until a run
// refuses nothing. Every run: the construction's report and no second sentinel report; the
// failure answer and an unfinished result when refused, the success and the whole result
// when not; no leak; and the object then takes one more item (`more`).
template <class Object>
void SweepFirstInsertion(const std::function<void(std::optional<Object>&)>& make,
                         const FirstInsertion<Object>& insertion,
                         const std::function<Items(Object&)>& items,
                         const std::function<void(Object&)>& more) {
  SCOPED_TRACE(insertion.name);
  for (unsigned long nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    bool refused;
    {
      ztest::HeapScope scope;
      ztest::CaptureOutput capture;
      std::optional<Object> object;
      make(object);
      long answer;
      {
        ztest::FailAllocation fail(nth);
        answer = insertion.insert(*object);
        refused = fail.Failures() > 0;
      }
      const Items after = items(*object);
      if (refused) {
        if (insertion.failed) {
          EXPECT_EQ(answer, *insertion.failed);
        }
        EXPECT_LT(after.size(), insertion.whole.size());
        for (const std::string& item : after)
          EXPECT_NE(std::find(insertion.whole.begin(), insertion.whole.end(), item),
                    insertion.whole.end())
              << item;
      } else {
        if (insertion.failed) {
          EXPECT_NE(answer, *insertion.failed);
        }
        EXPECT_EQ(after, insertion.whole);
      }
      more(*object);
      EXPECT_EQ(items(*object).size(), after.size() + 1);
      object.reset();
      EXPECT_TRUE(BeginsWithSentinelReport(capture.Stderr()));
    }
    if (!refused || ::testing::Test::HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------
// The string lists

template <class List>
void MakeStringList(std::optional<List>& list) {
  ztest::FailAllocation fail(1);
  list.emplace();
  EXPECT_EQ(fail.Failures(), 1u);
}

// Each path that can insert into an empty string list, through the CStrList interface, as
// `List` (CStrList or the sorted list, which places items by number) answers it.
template <class List>
void SweepStringList(const Items& sorted_two_one) {
  static CStrList source;
  if (source.IsEmpty()) {
    source.Append("2", 0);
    source.Append("1", 0);
  }
  const std::vector<FirstInsertion<List>> insertions = {
      {"Append", [](List& l) { return l.Append("7", 1), 0L; }, std::nullopt, {"7"}},
      {"Prepend",
       [](List& l) { return l.Prepend(const_cast<char*>("7"), 1), 0L; },
       std::nullopt,
       {"7"}},
      {"AddSorted", [](List& l) { return l.AddSorted(const_cast<char*>("7"), 1); }, -1, {"7"}},
      {"AddSortedAsNumber",
       [](List& l) { return l.AddSortedAsNumber(const_cast<char*>("7"), 1), 0L; },
       std::nullopt,
       {"7"}},
      {"AddTextList", [](List& l) -> long { return l.AddTextList("2\n1", '\n'); }, 0,
       sorted_two_one},
      {"AppendList", [](List& l) { return l.AppendList(source, 0), 0L; }, std::nullopt,
       sorted_two_one},
      {"AppendSortList", [](List& l) { return l.AppendSortList(source), 0L; }, std::nullopt,
       Items{"1", "2"}},
      {"operator=", [](List& l) { return l.CStrList::operator=(source), 0L; }, std::nullopt,
       sorted_two_one},
  };
  for (const FirstInsertion<List>& insertion : insertions)
    SweepFirstInsertion<List>(
        MakeStringList<List>, insertion, [](List& l) { return ItemsOf(l); },
        [](List& l) { l.Append("9", 0); });
}

}  // namespace

TEST(RecoveryStringList, FirstInsertionMakesTheSentinelOrAnswersItsFailure) {
  SweepStringList<CStrList>({"2", "1"});
}

TEST(RecoverySortedList, FirstInsertionMakesTheSentinelOrAnswersItsFailure) {
  SweepStringList<CSortedIntegerStrList>({"1", "2"});
}

// A copy made under one refused allocation (its sentinel) is whole: the first item copied
// makes the sentinel.
TEST(RecoveryStringList, CopyMadeUnderOneRefusedAllocationIsWholeAndTakesItems) {
  ztest::HeapScope scope;
  ztest::CaptureOutput capture;
  CStrList source;
  source.Append("b", 2);
  source.Append("a", 1);
  {
    std::optional<CStrList> copy;
    {
      ztest::FailAllocation fail(1);
      copy.emplace(source);
      EXPECT_EQ(fail.Failures(), 1u);
    }
    EXPECT_EQ(ItemsOf(*copy), (Items{"b", "a"}));
    copy->Append("c", 3);
    EXPECT_EQ(ItemsOf(*copy), (Items{"b", "a", "c"}));
  }
  EXPECT_EQ(capture.Stderr(), kSentinelReport);
}

// ---------------------------------------------------------------------------------------
// The string pair list

namespace {

void MakePairList(std::optional<CStrPairList>& list) {
  ztest::FailAllocation fail(1);
  list.emplace();
  EXPECT_EQ(fail.Failures(), 1u);
}

}  // namespace

TEST(RecoveryPairList, FirstInsertionMakesTheSentinelOrAnswersItsFailure) {
  static CStrPairList source;
  char a[] = "a", one[] = "1", b[] = "b", two[] = "2";
  if (source.IsEmpty()) {
    source.Append(a, one, 0);
    source.Append(b, two, 0);
  }
  char k[] = "k", v[] = "v";
  const std::vector<FirstInsertion<CStrPairList>> insertions = {
      {"Append", [&](CStrPairList& l) { return l.Append(k, v, 1), 0L; }, std::nullopt, {"k=v"}},
      {"Prepend", [&](CStrPairList& l) { return l.Prepend(k, v, 1), 0L; }, std::nullopt, {"k=v"}},
      {"AppendList",
       [](CStrPairList& l) { return l.AppendList(source, 0), 0L; },
       std::nullopt,
       {"a=1", "b=2"}},
      {"AppendSortList",
       [](CStrPairList& l) { return l.AppendSortList(source), 0L; },
       std::nullopt,
       {"a=1", "b=2"}},
      {"operator=", [](CStrPairList& l) { return l = source, 0L; }, std::nullopt, {"a=1", "b=2"}},
  };
  for (const FirstInsertion<CStrPairList>& insertion : insertions)
    SweepFirstInsertion<CStrPairList>(
        MakePairList, insertion, [](CStrPairList& l) { return PairsOf(l); },
        [](CStrPairList& l) {
          char z[] = "z";
          l.Append(z, z, 0);
        });
}

// The copy and zipping constructors under one refused allocation (the sentinel) come out
// whole, where they used to come out empty for good.
TEST(RecoveryPairList, ConstructorsUnderOneRefusedAllocationAreWholeAndTakePairs) {
  ztest::HeapScope scope;
  ztest::CaptureOutput capture;
  char a[] = "a", one[] = "1", z[] = "z";
  CStrPairList source;
  source.Append(a, one, 4);
  CStrList infos, values;
  infos.Append("i", 0);
  values.Append("v", 0);
  const std::vector<std::pair<const char*, std::function<void(std::optional<CStrPairList>&)>>>
      makers = {
          {"copy", [&](std::optional<CStrPairList>& l) { l.emplace(source); }},
          {"zip", [&](std::optional<CStrPairList>& l) { l.emplace(infos, values); }},
      };
  const std::vector<Items> whole = {{"a=1"}, {"i=v"}};
  for (std::size_t m = 0; m < makers.size(); ++m) {
    SCOPED_TRACE(makers[m].first);
    std::optional<CStrPairList> list;
    {
      ztest::FailAllocation fail(1);
      makers[m].second(list);
      EXPECT_EQ(fail.Failures(), 1u);
    }
    EXPECT_EQ(PairsOf(*list), whole[m]);
    list->Append(z, z, 0);
    EXPECT_EQ(list->GetLength(), 2u);
  }
  EXPECT_EQ(capture.Stderr(), kSentinelReport + kSentinelReport);
}

// ---------------------------------------------------------------------------------------
// The slot/value container

namespace {

Items RowsOf(CzoStrListPair& c) {
  Items rows;
  for (int i = 0; i < static_cast<int>(c.GetLength()); ++i) {
    const char* value = c.GetValueAt(i);
    rows.push_back(std::string(c.GetSlotAt(i, nullptr)) + "=" + (value ? value : "<none>"));
  }
  return rows;
}

}  // namespace

// Refused first: the slot list's sentinel (1) or the value list's (2).
TEST(RecoveryContainer, FirstInsertionMakesTheSentinelsOrAnswersItsFailure) {
  CStrList slots, values;
  slots.Append("s", 0);
  values.Append("t", 0);
  const std::vector<FirstInsertion<CzoStrListPair>> insertions = {
      {"SetValue", [](CzoStrListPair& c) -> long { return c.SetValue("k", "v", 1); }, 0, {"k=v"}},
      {"Append", [](CzoStrListPair& c) -> long { return c.Append("k", "v", 1); }, 0, {"k=v"}},
      {"AddTextBlob",
       [](CzoStrListPair& c) -> long { return c.AddTextBlob("a=1;b=2"); },
       0,
       {"a=1", "b=2"}},
      {"AddTextBlobWithWorkaround",
       [](CzoStrListPair& c) -> long { return c.AddTextBlobWithWorkaround("a=1;b=2"); },
       0,
       {"a=1", "b=2"}},
      {"UnLoadAllSlots(replace)",
       [&](CzoStrListPair& c) -> long { return c.UnLoadAllSlots(slots, values, 1); },
       0,
       {"s=t"}},
      {"UnLoadAllSlots(set)",
       [&](CzoStrListPair& c) -> long { return c.UnLoadAllSlots(slots, values, 0); },
       0,
       {"s=t"}},
  };
  for (unsigned long refused_list : {1ul, 2ul}) {
    SCOPED_TRACE(refused_list == 1 ? "slot list" : "value list");
    for (const FirstInsertion<CzoStrListPair>& insertion : insertions)
      SweepFirstInsertion<CzoStrListPair>(
          [refused_list](std::optional<CzoStrListPair>& c) {
            {
              ztest::FailAllocation fail(refused_list);
              c.emplace();
              EXPECT_EQ(fail.Failures(), 1u);
            }
            c->SetDelimiters("=", ";");
          },
          insertion, RowsOf, [](CzoStrListPair& c) { EXPECT_EQ(c.SetValue("z", "9", 0), 1); });
  }
}

// The copy and two-list constructors under one refused allocation: whole copies that take
// SetValue afterwards.
TEST(RecoveryContainer, ConstructorsUnderOneRefusedAllocationAreWholeAndTakeSetValue) {
  ztest::HeapScope scope;
  ztest::CaptureOutput capture;
  CzoStrListPair source;
  source.SetValue("a", "1", 0);
  source.SetDelimiters("=", ";");
  CStrList slots, values;
  slots.Append("a", 0);
  values.Append("1", 0);
  int reports = 0;
  for (unsigned long refused_list : {1ul, 2ul}) {
    for (int form = 0; form < 2; ++form) {
      SCOPED_TRACE(std::string(form == 0 ? "copy" : "two lists") + " " +
                   std::to_string(refused_list));
      std::optional<CzoStrListPair> c;
      {
        ztest::FailAllocation fail(refused_list);
        form == 0 ? static_cast<void>(c.emplace(source))
                  : static_cast<void>(c.emplace(slots, values));
        EXPECT_EQ(fail.Failures(), 1u);
      }
      ++reports;
      EXPECT_EQ(RowsOf(*c), (Items{"a=1"}));
      EXPECT_EQ(c->SetValue("b", "2", 0), 1);
      EXPECT_EQ(c->SetValue("a", "3", 0), 1);
      EXPECT_STREQ(c->GetValue("b", nullptr), "2");
      EXPECT_EQ(RowsOf(*c), (Items{"a=3", "b=2"}));
    }
  }
  std::string expected;
  for (int i = 0; i < reports; ++i) expected += kSentinelReport;
  EXPECT_EQ(capture.Stderr(), expected);
}

// ---------------------------------------------------------------------------------------
// The handles: a function that makes a list can answer, so it answers null rather than hand
// out a list without its sentinel; a copy whose first element made the sentinel is whole.

TEST(RecoveryHandles, ListMakersAnswerNullForAListWithoutItsSentinel) {
  void* source = list2_create();
  void* empty = list2_create();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(list2_append_to_end(source, "x", 0), 1);
  const std::vector<std::pair<const char*, std::function<void*()>>> makers = {
      {"list2_create", [] { return list2_create(); }},
      {"list2_copy of an empty list", [&] { return list2_copy(empty); }},
      {"list2_copy_sorted", [&] { return list2_copy_sorted(source); }},
      {"list2_from_list", [] { return list2_from_list("x"); }},
  };
  for (const auto& [name, make] : makers) {
    SCOPED_TRACE(name);
    ztest::HeapScope scope;
    void* made;
    {
      ztest::CaptureOutput capture;
      ztest::FailAllocation fail(2);  // the list object comes first, its sentinel second
      made = make();
      EXPECT_EQ(fail.Failures(), 1u);
    }
    EXPECT_EQ(made, nullptr);
    list2_delete(made);
  }
  {
    ztest::HeapScope scope;
    void* copy;
    {
      ztest::CaptureOutput capture;
      ztest::FailAllocation fail(2);
      copy = list2_copy(source);
      EXPECT_EQ(fail.Failures(), 1u);
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(list2_length(copy), 1u);
    EXPECT_EQ(list2_append_to_end(copy, "y", 0), 1);
    unsigned long data = 1;
    EXPECT_STREQ(list2_get_item(copy, 1, &data), "y");
    EXPECT_EQ(data, 0u);
    list2_delete(copy);
  }
  list2_delete(empty);
  list2_delete(source);
}
