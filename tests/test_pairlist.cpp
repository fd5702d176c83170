// The pair lists: records and their hooks, lookups by info and by value, splicing with
// copies, the string pair list's hooks, copies, zipping, and heap exhaustion.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ring_check.h"
#include "zolista/pairlist.h"
#include "zolista/strlist.h"
#include "ztest.h"

namespace {

// Infos and values are ints on the library heap (so HeapScope sees a leaked or doubly
// released one); null stands for "no int". Every hook call is logged.
void* NewInt(int value) {
  // Takes four bytes or so from the same allocator the lists use, so an injected allocation
  // failure can hit the int as well. The result is then null and nothing is stored; callers that
  // run under failure injection have to test for it.
  int* p = static_cast<int*>(CDLLMemory::operator new(sizeof(int)));
  if (p) *p = value;
  return p;
}

std::string Name(const void* p) {
  return p ? std::to_string(*static_cast<const int*>(p)) : std::string("null");
}

// Orders null before any int and treats two nulls as equal: Order(null, 5) is 0 - 1 = -1, Order(5,
// null) is 1, Order(null, null) is 0. For two ints the difference gives the sign, which holds for
// the small numbers used here but would overflow for ints far apart.
int Order(void* a, void* b) {
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  return *static_cast<int*>(a) - *static_cast<int*>(b);
}

// A pair list whose hooks first write a line to the log and then do the real work on heap ints.
// The tests compare the log with an exact sequence, so they check which hooks run, in what order
// and with which argument first, besides the resulting pairs.
class RecordingPairList : public CPairList {
 public:
  explicit RecordingPairList(bool empty_on_destroy = true) : empty_(empty_on_destroy) {}
  ~RecordingPairList() override {
    // This has to happen here and not in the base: once this destructor body has ended, virtual
    // calls reach the base class's hooks, and the ints would not be released through DeleteInfo
    // and DeleteValue. Passing false to the constructor leaves the step out for the test that
    // needs exactly that.
    if (empty_) RemoveAll();
  }

  int CompareInfo(void* a, void* b) override { return Log("compareInfo", a, b), Order(a, b); }
  int CompareInfoAsNumber(void* a, void* b) override {
    // The comma operator logs first and then yields the answer. There is no 0: equal ints give 1,
    // so a caller can tell "smaller" from "not smaller" but cannot detect equality with this hook.
    return Log("compareInfoAsNumber", a, b), Order(a, b) < 0 ? -1 : 1;
  }
  int CompareValue(void* a, void* b) override { return Log("compareValue", a, b), Order(a, b); }
  void DeleteInfo(void* info) override { Release("deleteInfo", info); }
  void DeleteValue(void* value) override { Release("deleteValue", value); }
  void* CopyInfo(void* info) override { return Copy("copyInfo", info); }
  void* CopyValue(void* value) override { return Copy("copyValue", value); }

  // Read-outs of protected state for the tests.
  CListNode* CachedNode() const { return m_plastNode; }
  unsigned long CachedIndex() const { return m_lastIndex; }
  static void* InfoOf(const void* item) { return Info(item); }
  static void* ValueOf(const void* item) { return Value(item); }

  std::vector<std::string> log;

 private:
  void Log(const char* hook, void* a, void* b) {
    // The parentheses matter: the inner sum starts with a literal plus a std::string, so it is a
    // std::string before the hook name is joined to it. Two bare char pointers could not be added.
    // Example entry: "compareInfo 1 2".
    log.push_back(hook + (" " + Name(a) + " " + Name(b)));
  }
  void Release(const char* hook, void* p) {
    log.push_back(hook + (" " + Name(p)));
    CDLLMemory::operator delete(p);
  }
  void* Copy(const char* hook, void* p) {
    log.push_back(hook + (" " + Name(p)));
    // A null answer has two meanings: the source was null, or the heap refused the new int. The
    // exhaustion tests rely on the list telling these apart, since "2=null/2" is a valid pair
    // there while a failed copy must add nothing.
    return p ? NewInt(*static_cast<int*>(p)) : nullptr;
  }
  bool empty_;
};

// "info=value/data" for every pair, first to last, of a list whose ring is checked whole.
std::vector<std::string> Pairs(CDLList& list) {
  // The ring is checked before it is walked, so damaged links are reported at the point of
  // reading. It is an EXPECT because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_TRUE(ztest::RingOk(list, ztest::Sentinel::kMayBeMissing));
  std::vector<std::string> pairs;
  for (CListNode* n = list.GetFirst(); n; n = list.GetNext(n)) {
    auto* pair = static_cast<CPairNode*>(n->Item());
    pairs.push_back(pair ? Name(pair->Info()) + "=" + Name(pair->Value()) + "/" +
                               std::to_string(n->Data())
                         : "no record");
  }
  return pairs;
}

using Strings = std::vector<std::string>;

// Each list releases its records when it goes, so two lists holding the same chain would release
// it twice. The string pair list further down does offer copying, and does it by duplicating the
// strings.
static_assert(!std::is_copy_constructible_v<CPairList> && !std::is_copy_assignable_v<CPairList>,
              "a member-wise copy would leave two lists owning one chain of records");

class PairListTest : public ::testing::Test {
 protected:
  // Appends pairs info=value with data word 100 + position, then clears the log.
  void Fill(const std::vector<std::pair<int, int>>& pairs) {
    // The data word follows the current length, so a second Fill goes on counting where the list
    // stands: with two nodes already present, the next pair gets 102. Expected texts such as
    // "3=30/101" come from this rule.
    for (const auto& [info, value] : pairs)
      list.Append(NewInt(info), NewInt(value), 100 + list.GetLength());
    list.log.clear();
  }

  ztest::HeapScope scope;  // first member: checks for leaks after the lists are gone
  RecordingPairList list;
};

// ---------------------------------------------------------------------------------------
// Insertion and release

TEST_F(PairListTest, AppendPrependAndInsertStoreThePointersThemselves) {
  void* info = NewInt(1);
  void* value = NewInt(10);
  list.Prepend(info, value, 7);  // on an empty list, as Append
  ASSERT_EQ(list.GetLength(), 1u);
  // The node's item is the record, not the info or value. Comparing the raw pointers, not the ints
  // behind them, shows that the base pair list stores what it is given and thereby takes over its
  // release.
  auto* pair = static_cast<CPairNode*>(list.GetFirst()->Item());
  EXPECT_EQ(pair->Info(), info);
  EXPECT_EQ(pair->Value(), value);
  EXPECT_EQ(list.GetFirst()->Data(), 7u);

  list.Append(NewInt(2), NewInt(20), 8);
  list.Prepend(NewInt(0), nullptr, 6);
  // GetLast answers the position behind the final pair, so its Prev is the node holding 2=20.
  // Inserting before that node puts 3=30 ahead of it; inserting before GetLast itself would have
  // appended.
  list.Insert(list.GetLast()->Prev(), NewInt(3), NewInt(30), 9);
  EXPECT_EQ(Pairs(list), (Strings{"0=null/6", "1=10/7", "3=30/9", "2=20/8"}));
  EXPECT_TRUE(list.log.empty()) << "the pair list copies and compares nothing on insertion";
}

TEST_F(PairListTest, RemoveReleasesInfoThenValueOnceThenTheRecord) {
  Fill({{1, 10}, {2, 20}});
  // Removes 2=20, the final pair. The log must name each field once: a missing entry would be a
  // leaked int and a repeated one a double release, while the record itself goes without a hook.
  list.Remove(list.GetLast()->Prev());
  EXPECT_EQ(list.log, (Strings{"deleteInfo 2", "deleteValue 20"}));
  list.log.clear();
  list.RemoveAll();
  EXPECT_EQ(list.log, (Strings{"deleteInfo 1", "deleteValue 10"}));
}

TEST_F(PairListTest, ItemLevelOperationsPlaceTheCallersRecord) {
  Fill({{1, 10}, {3, 30}});
  auto* record = new CPairNode(NewInt(2), NewInt(20));
  // The answer is the position taken. The walk compares the node's info with the new one: 1
  // against 2 is smaller, so it goes on, and 3 against 2 is not, so the record lands before 3 at
  // position 1.
  EXPECT_EQ(list.AddSorted(record, 5), 1);  // ordered by info
  EXPECT_EQ(list.GetAt(1)->Item(), record);
  // Here 1 means success, not a position. SetAt releases the record it displaces, which accounts
  // for "deleteInfo 1" and "deleteValue 10" in the log, and it also replaces the data word, 100
  // becoming 4.
  EXPECT_EQ(list.SetAt(0, new CPairNode(NewInt(0), NewInt(0)), 4), 1);
  EXPECT_EQ(Pairs(list), (Strings{"0=0/4", "2=20/5", "3=30/101"}));
  EXPECT_EQ(list.log,
            (Strings{"compareInfo 1 2", "compareInfo 3 2", "deleteInfo 1", "deleteValue 10"}));
}

TEST_F(PairListTest, NullItemsArePassedOverAndReleaseNothing) {
  Fill({{1, 10}});
  // Adds a node whose item is null, thus a node with no record at all, unlike a record with a null
  // info or value. The second Fill then puts 2=20 at index 2 and clears the log.
  list.Append(static_cast<void*>(nullptr), 0);
  Fill({{2, 20}});
  int twenty = 20;
  EXPECT_EQ(list.FindValue(&twenty), list.GetAt(2));
  EXPECT_EQ(list.CopyItem(nullptr), nullptr);
  EXPECT_EQ(RecordingPairList::InfoOf(nullptr), nullptr);
  list.Remove(list.GetAt(1));
  // No entry stands for the middle node, neither from the value search passing over it nor from
  // its removal. A hook call there would have had to read fields out of a record that does not
  // exist.
  EXPECT_EQ(list.log, (Strings{"compareValue 10 20", "compareValue 20 20"}));
}

TEST_F(PairListTest, CopyItemCopiesInfoThenValueIntoANewRecord) {
  Fill({{4, 40}});
  const void* item = list.GetFirst()->Item();
  void* copy = list.CopyItem(item);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, item);
  EXPECT_NE(RecordingPairList::InfoOf(copy), RecordingPairList::InfoOf(item));
  EXPECT_EQ(Name(RecordingPairList::InfoOf(copy)), "4");
  EXPECT_EQ(Name(RecordingPairList::ValueOf(copy)), "40");
  // The copy was not put into the list, so the test still owns it. DeleteItem runs the two release
  // hooks and frees the record, which is why the log ends with the same pair of numbers it began
  // with.
  list.DeleteItem(copy);
  EXPECT_EQ(list.log, (Strings{"copyInfo 4", "copyValue 40", "deleteInfo 4", "deleteValue 40"}));
}

TEST_F(PairListTest, ItemComparisonsCompareInfosOnly) {
  // The values run opposite to the infos, 99 against 0 while the infos are 1 against 2. A
  // comparison that looked at the values would therefore give the other sign. Both records live on
  // the stack and are not handed to the list.
  CPairNode a(NewInt(1), NewInt(99)), b(NewInt(2), NewInt(0));
  EXPECT_LT(list.CompareItem(&a, &b), 0);
  EXPECT_EQ(list.CompareItemAsNumber(&b, &a), 1);
  EXPECT_EQ(list.log, (Strings{"compareInfo 1 2", "compareInfoAsNumber 2 1"}));
  // A record does not release what its pointers refer to; a list does that through its hooks.
  // These two were not in a list, so their ints are freed by hand, or the heap scope would count
  // four leaks.
  for (CPairNode* p : {&a, &b}) {
    CDLLMemory::operator delete(p->Info());
    CDLLMemory::operator delete(p->Value());
  }
}

// ---------------------------------------------------------------------------------------
// Lookups

TEST_F(PairListTest, LookupsAnswerTheFrontmostMatch) {
  EXPECT_EQ(list.GetValue(nullptr), nullptr);
  EXPECT_EQ(list.GetInfo(nullptr), nullptr);
  EXPECT_EQ(list.FindValue(nullptr), nullptr);

  // Both fields have duplicates: info 2 occurs at positions 1 and 2, value 20 at positions 1 and
  // 3. Answers of "20" for info 2 and "2" for value 20 are thus right only if the front match
  // wins.
  Fill({{1, 10}, {2, 20}, {2, 21}, {3, 20}});
  int two = 2, twenty = 20, five = 5;
  EXPECT_EQ(Name(list.GetValue(&two)), "20");
  EXPECT_EQ(Name(list.GetInfo(&twenty)), "2");
  EXPECT_EQ(list.FindValue(&twenty), list.GetFirst()->Next());
  EXPECT_EQ(list.GetValue(&five), nullptr);
  EXPECT_EQ(list.GetInfo(&five), nullptr);

  // Node's field first, the probe second.
  list.log.clear();
  list.GetValue(&two);
  list.GetInfo(&twenty);
  // Each search stops at its match: the third and fourth pairs do not show up. The argument order
  // is visible as well, since the first comparison reads "1 2", the node's info and then the
  // probe.
  EXPECT_EQ(list.log, (Strings{"compareInfo 1 2", "compareInfo 2 2", "compareValue 10 20",
                               "compareValue 20 20"}));
}

TEST_F(PairListTest, GetValueCachesLikeFindWhileValueLookupsLeaveTheCache) {
  Fill({{1, 10}, {2, 20}, {3, 30}});
  int three = 3, ten = 10;
  list.GetValue(&three);
  EXPECT_EQ(list.CachedNode(), list.GetLast()->Prev());
  EXPECT_EQ(list.CachedIndex(), 2u);
  // Value 10 sits at index 0, so a value lookup that touched the cache would move it from index 2
  // to 0. The cached node and index are checked together because they have to describe the same
  // place.
  list.FindValue(&ten);
  list.GetInfo(&ten);
  EXPECT_EQ(list.CachedNode(), list.GetLast()->Prev());
  EXPECT_EQ(list.CachedIndex(), 2u);
}

TEST_F(PairListTest, InheritedSearchesMatchAProbeByItsInfo) {
  Fill({{1, 10}, {2, 20}});
  // The inherited searches take an item, so looking for an info needs a record to carry it. It may
  // point at a stack int because a probe is just compared, not kept. GetIndex and GetData answer 1
  // for "found" and write the result through their second argument, here 1 and 101.
  CPairNode probe(nullptr, nullptr);
  int two = 2;
  probe.SetInfo(&two);
  unsigned long data = 0, index = 0;
  EXPECT_EQ(list.IsMember(&probe), 1);
  EXPECT_EQ(list.FindPos(&probe), 1);
  EXPECT_EQ(list.GetIndex(&probe, index), 1);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(list.GetData(&probe, data), 1);
  EXPECT_EQ(data, 101u);
}

// ---------------------------------------------------------------------------------------
// Splicing

// Items are ints, not records: a list a pair list must not splice from.
class IntList : public CDLList {
 public:
  ~IntList() override { RemoveAll(); }
  // The items are borrowed from the test's local variables, so there is nothing to release, and
  // CopyItem hands back the same pointer. Read as pair records, such ints would yield bogus info
  // and value pointers.
  void DeleteItem(void*) override {}
  void* CopyItem(const void* item) override { return const_cast<void*>(item); }
  int CompareItem(const void* a, const void* b) override {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
  }
};

TEST_F(PairListTest, SplicesGiveTheTargetItsOwnCopies) {
  RecordingPairList other;
  other.Append(NewInt(2), NewInt(20), 1);
  other.Append(NewInt(1), NewInt(10), 2);
  other.Append(NewInt(2), NewInt(22), 3);
  Fill({{1, 11}});

  // With 1 as the second argument, pairs whose info is already present are skipped, including
  // those added by the same call. First 2=20 has no match and is copied. Then 1 matches the
  // existing 1, and the second 2 is compared with 1 and with the newly added 2, so value 22 is not
  // taken.
  list.AppendList(other, 1);
  EXPECT_EQ(Pairs(list), (Strings{"1=11/100", "2=20/1"}));
  EXPECT_EQ(list.log, (Strings{"compareInfo 1 2", "copyInfo 2", "copyValue 20", "compareInfo 1 1",
                               "compareInfo 1 2", "compareInfo 2 2"}));
  list.AppendList(other, 0);
  EXPECT_EQ(Pairs(list), (Strings{"1=11/100", "2=20/1", "2=20/1", "1=10/2", "2=22/3"}));
  list.RemoveAll();
  // A new pair goes before pairs with an equal info. The source is taken front to back: 2=20
  // first, then 1=10 before it, then 2=22, which stops at the existing 2 and ends up ahead of it.
  list.AppendSortList(other);
  EXPECT_EQ(Pairs(list), (Strings{"1=10/2", "2=22/3", "2=20/1"}));

  EXPECT_EQ(Pairs(other), (Strings{"2=20/1", "1=10/2", "2=22/3"}));
  EXPECT_TRUE(other.log.empty()) << "the source neither copies nor releases";
  // Compares each pair of the target with each pair of the source, since sorting changed the
  // positions. Record, info and value must all differ by address; one shared pointer would be
  // released by both lists.
  for (CListNode* n = list.GetFirst(); n; n = list.GetNext(n))
    for (CListNode* m = other.GetFirst(); m; m = other.GetNext(m)) {
      ASSERT_NE(n->Item(), m->Item());
      ASSERT_NE(RecordingPairList::InfoOf(n->Item()), RecordingPairList::InfoOf(m->Item()));
      ASSERT_NE(RecordingPairList::ValueOf(n->Item()), RecordingPairList::ValueOf(m->Item()));
    }
}

TEST_F(PairListTest, SplicingIntoItselfCopiesThePairsPresentAtTheCall) {
  Fill({{2, 20}, {1, 10}});
  // Nothing is added, as each info finds itself in the list. The next call, without the uniqueness
  // test, must stop after the two pairs present at its start: a walk that followed its own
  // additions would not reach an end.
  list.AppendList(list, 1);
  EXPECT_EQ(Pairs(list), (Strings{"2=20/100", "1=10/101"}));
  list.AppendList(list, 0);
  EXPECT_EQ(Pairs(list), (Strings{"2=20/100", "1=10/101", "2=20/100", "1=10/101"}));
  list.RemoveAll();
  Fill({{1, 10}, {2, 20}});
  list.AppendSortList(list);
  EXPECT_EQ(Pairs(list), (Strings{"1=10/100", "1=10/100", "2=20/101", "2=20/101"}));
}

TEST_F(PairListTest, SplicingFromAListOfOtherItemsIsRefused) {
  IntList ints;
  int one = 1;
  ints.Append(&one, 0);
  // Both splices must refuse before they use an item, which is why the log is expected to be
  // empty: a single comparison would already have read the int as a record.
  list.AppendList(ints, 0);
  list.AppendSortList(ints);
  EXPECT_EQ(list.GetLength(), 0u);
  EXPECT_TRUE(list.log.empty());
}

// ---------------------------------------------------------------------------------------
// Lifetime and heap exhaustion

TEST(PairListLifetime, ADerivedListThatDoesNotEmptyItselfIsReleasedWithoutItsHooks) {
  ztest::HeapScope scope;
  int info = 1, value = 2;
  std::vector<std::string> log;
  {
    // The list is told not to empty itself, so the base has to free nodes and records on its own.
    // It must leave info and value alone, which here are stack variables that no heap could take
    // back.
    RecordingPairList forgetful(false);
    forgetful.Append(&info, &value, 0);  // not heap ints: must not be released
    forgetful.Append(nullptr, nullptr, 0);
    log = forgetful.log;
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(PairListTest, InsertWithoutMemoryAddsNothingAndTakesNothing) {
  Fill({{1, 10}});
  int info = 5, value = 50;
  for (unsigned long nth : {1ul, 2ul}) {  // the record, then the list node
    for (bool append : {true, false}) {
      SCOPED_TRACE(std::to_string(nth) + (append ? " Append" : " Prepend"));
      ztest::CaptureOutput capture;
      {
        // The inner block limits the refusal to the one call being tested, so later reads of the
        // list run normally. When the second allocation is refused, the record already exists and
        // must be freed again, yet without its info and value, which remain the caller's.
        ztest::FailAllocation fail(nth);
        if (append)
          list.Append(&info, &value, 0);
        else
          list.Prepend(&info, &value, 0);
        EXPECT_EQ(fail.Failures(), 1u);
      }
      // The two failures differ in what is printed: a refused list node is reported under its
      // site, while a refused record stays silent.
      std::string expected = nth == 2 ? ztest::Line(zl::site::kLinkNode) : "";
      EXPECT_EQ(capture.Stderr(), expected);
      EXPECT_EQ(Pairs(list), (Strings{"1=10/100"}));
      EXPECT_TRUE(list.log.empty()) << "the caller's info and value are not released";
    }
  }
}

// Appends heap ints (value -1: no value); answers false, releasing them, when the heap
// gave out first (as in the setup of a run of an allocation-failure sweep).
bool AppendInts(RecordingPairList& list, int info, int value, unsigned long data) {
  void* i = NewInt(info);
  void* v = value < 0 ? nullptr : NewInt(value);
  // Append gives no result to test, so success is judged by the length having grown. If it has
  // not, the list took nothing over and both ints still belong to this function.
  unsigned long length = list.GetLength();
  // The test on value separates an intended null from a refused allocation: v is null in both
  // cases, but only in the first is value negative, and then the pair may be added.
  if (i && (v || value < 0)) list.Append(i, v, data);
  if (list.GetLength() > length) return true;
  CDLLMemory::operator delete(i);
  CDLLMemory::operator delete(v);
  return false;
}

// Each case runs with an allocation refused at changing points and must end with no leak and no
// half-copied pair. The list begins with 3=0/0 and the source with 1=10/1 and 2=null/2, so a null
// value is always part of what is copied.
TEST(PairListHeapExhaustion, CopiesAndSplicesLeakNothingAndKeepWholePairs) {
  struct Case {
    const char* name;
    void (*run)(RecordingPairList& list, RecordingPairList& other);
    Strings complete;  // what the list holds when the operation completes
    bool prefix;       // a failed run leaves a prefix of it
  };
  const Case cases[] = {
      {"CopyItem",
       [](RecordingPairList& list, RecordingPairList& other) {
         void* copy = list.CopyItem(other.GetFirst()->Item());
         unsigned long length = list.GetLength();
         if (copy) list.Append(copy, 9);
         if (copy && list.GetLength() == length) list.DeleteItem(copy);  // still the caller's
       },
       {"3=0/0", "1=10/9"},
       true},
      {"AppendList",
       [](RecordingPairList& l, RecordingPairList& o) { l.AppendList(o, 0); },
       {"3=0/0", "1=10/1", "2=null/2"},
       true},
      {"AppendList unique",
       [](RecordingPairList& l, RecordingPairList& o) { l.AppendList(o, 1); },
       {"3=0/0", "1=10/1", "2=null/2"},
       true},
      {"AppendList self",
       [](RecordingPairList& l, RecordingPairList&) { l.AppendList(l, 0); },
       {"3=0/0", "3=0/0"},
       true},
      {"AppendSortList",
       [](RecordingPairList& l, RecordingPairList& o) { l.AppendSortList(o); },
       {"1=10/1", "2=null/2", "3=0/0"},
       false},
      {"AppendSortList self",
       [](RecordingPairList& l, RecordingPairList&) { l.AppendSortList(l); },
       {"3=0/0", "3=0/0"},
       true},
  };
  for (bool sticky : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sticky ? ", every allocation failing" : ""));
      ztest::SweepAllocationFailures(
          [&](unsigned long) {
            // The lists are optionals so that they can be built while output is captured, as a
            // refused sentinel prints a message, and still be read after the capture has ended.
            std::optional<RecordingPairList> list, other;
            {
              ztest::CaptureOutput capture;
              list.emplace();
              other.emplace();
              if (!AppendInts(*list, 3, 0, 0) || !AppendInts(*other, 1, 10, 1) ||
                  !AppendInts(*other, 2, -1, 2))
                return;  // the failure fell in the setup
              c.run(*list, *other);
            }
            Strings pairs = Pairs(*list);
            // The setup put one pair in and no operation here removes any, so at least that one
            // remains. The upper bound also keeps the prefix comparison below from running past
            // the end of the expected list.
            ASSERT_GE(pairs.size(), 1u);
            ASSERT_LE(pairs.size(), c.complete.size());
            if (c.prefix) {
              EXPECT_EQ(pairs, Strings(c.complete.begin(), c.complete.begin() + pairs.size()));
            } else {
              // A sorted splice cut short need not leave a prefix: with just 1=10/1 placed, the
              // list is "1=10/1", "3=0/0", which skips the middle entry. So each pair is looked up
              // on its own and the order checked separately. Comparing the texts gives info order
              // because the infos have one digit.
              for (const std::string& pair : pairs)  // whole pairs, in order
                EXPECT_NE(std::find(c.complete.begin(), c.complete.end(), pair), c.complete.end())
                    << pair;
              EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end()));
            }
            EXPECT_EQ(Pairs(*other), (Strings{"1=10/1", "2=null/2"}));
          },
          sticky);
    }
}

// ---------------------------------------------------------------------------------------
// The string pair list

// The list's strings, "info=value/data", first to last.
Strings StrPairs(CStrPairList& list) {
  Strings pairs;
  for (CListNode* n = list.GetFirst(); n; n = list.GetNext(n)) {
    const char* info = CStrPairList::ToInfoString(n->Item());
    const char* value = CStrPairList::ToValueString(n->Item());
    // A std::string must not be made from a null pointer, so missing strings are spelled "null". A
    // pair with key k and no value at data word 1 reads "k=null/1".
    pairs.push_back(std::string(info ? info : "null") + "=" + (value ? value : "null") + "/" +
                    std::to_string(n->Data()));
  }
  return pairs;
}

class StrPairListTest : public ::testing::Test {
 protected:
  ztest::HeapScope scope;
  CStrPairList list;
};

TEST_F(StrPairListTest, InsertCopiesAndLookupsIgnoreCase) {
  char key[] = "Key", val[] = "Val";
  list.Append(key, val, 7);
  // Overwrites the caller's buffers after the insertion. The list would now show "xxx" and "yyy"
  // if it had kept the pointers; the lookups below also use a different case from the stored text.
  std::strcpy(key, "xxx");
  std::strcpy(val, "yyy");
  char upper[] = "KEY", lower[] = "val";
  auto* value = static_cast<char*>(list.GetValue(upper));
  auto* info = static_cast<char*>(list.GetInfo(lower));
  ASSERT_NE(value, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(value, "Val");
  EXPECT_STREQ(info, "Key");
  // A lookup hands out the stored string itself, not a duplicate. It therefore belongs to the
  // list, and a caller must neither free it nor use it once the pair is gone.
  EXPECT_EQ(value, CStrPairList::ToValueString(list.GetFirst()->Item()));
  EXPECT_EQ(info, CStrPairList::ToInfoString(list.GetFirst()->Item()));
  EXPECT_EQ(list.FindValue(lower), list.GetFirst());

  CPairNode probe(upper);
  unsigned long data = 0;
  EXPECT_EQ(list.GetData(&probe, data), 1);
  EXPECT_EQ(data, 7u);

  // Prepend and Insert reach the same copying Insert.
  char front[] = "f", front_value[] = "1", mid[] = "m", mid_value[] = "2";
  list.Prepend(front, front_value, 8);
  list.Insert(list.GetNext(list.GetFirst()), mid, mid_value, 9);
  for (char* s : {front, front_value, mid, mid_value}) std::strcpy(s, "x");
  EXPECT_EQ(StrPairs(list), (Strings{"f=1/8", "m=2/9", "Key=Val/7"}));
}

TEST_F(StrPairListTest, InsertBeforeNoNodeReportsAndKeepsNoCopy) {
  char info[] = "i", value[] = "v";
  ztest::CaptureOutput capture;
  // There is no node to insert before, so the insertion fails and is reported. Copies of the two
  // strings made up to that point have to be freed again, which the fixture's heap scope checks.
  list.Insert(nullptr, info, value, 0);
  EXPECT_EQ(capture.Stderr(), ztest::Line(zl::site::kLinkBefore));
  EXPECT_EQ(list.GetLength(), 0u);
}

TEST_F(StrPairListTest, StringComparisons) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // "_x" before "Ax" fixes how case is ignored: the underscore lies between the upper and the
  // lower case letters in ASCII, so it comes first only when letters are folded to lower case.
  // Null is a value of its own that sorts before the empty string.
  const Case cases[] = {
      {"abc", "ABD", -1},    {"ABC", "abc", 0}, {"_x", "Ax", -1},
      {"b", "A", 1},         {"ab", "abc", -1}, {"", "", 0},
      {nullptr, nullptr, 0}, {nullptr, "", -1}, {"", nullptr, 1},
  };
  // Reduces a comparison to -1, 0 or 1, because its size carries no meaning and only the sign is
  // checked.
  auto sign = [](int n) { return (n > 0) - (n < 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "null") + " vs " + (c.b ? c.b : "null"));
    void* a = const_cast<char*>(c.a);
    void* b = const_cast<char*>(c.b);
    EXPECT_EQ(sign(list.CompareInfo(a, b)), c.sign);
    EXPECT_EQ(sign(list.CompareValue(a, b)), c.sign);
  }
}

TEST_F(StrPairListTest, NumericComparisonAnswersMinusOneOnlyForASmallerFirstNumber) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // As text "2" would follow "10"; as numbers it comes first. Equal numbers give 1, as in "5" and
  // "5.0". Text without a number counts as 0, and so does null, hence "0" against null is a tie
  // and gives 1. " -3e1" shows that leading blanks and exponents are read: -30 is below -29.
  const Case cases[] = {
      {"2", "10", -1}, {"10", "2", 1},       {"5", "5.0", 1},    {"abc", "1", -1},
      {"1", "abc", 1}, {" -3e1", "-29", -1}, {nullptr, "1", -1}, {"0", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "null") + " vs " + (c.b ? c.b : "null"));
    EXPECT_EQ(list.CompareInfoAsNumber(const_cast<char*>(c.a), const_cast<char*>(c.b)), c.expected);
  }
  CPairNode a(const_cast<char*>("2")), b(const_cast<char*>("10"));
  EXPECT_EQ(list.CompareItemAsNumber(&a, &b), -1);
}

// A string on the library heap, as a caller hands one over in a record.
char* HeapString(const char* text) {
  char* copy = static_cast<char*>(CDLLMemory::operator new(std::strlen(text) + 1));
  if (copy) std::strcpy(copy, text);
  return copy;
}

TEST_F(StrPairListTest, SortedInsertionOrdersByInfoIgnoringCase) {
  CStrPairList other;
  // The infos are out of order and two of them differ only in case. "A" and "a" count as equal, so
  // the later "a" is placed before "A", and "_" precedes both because letters compare as lower
  // case.
  for (const char* s : {"b", "_", "A", "a"}) other.Append(const_cast<char*>(s), nullptr, 0);
  list.AppendSortList(other);
  EXPECT_EQ(StrPairs(list), (Strings{"_=null/0", "a=null/0", "A=null/0", "b=null/0"}));

  // A caller's record is placed as it is: its strings become the list's.
  char* info = HeapString("B");
  auto* record = new CPairNode(info, HeapString("v"));
  EXPECT_EQ(list.AddSorted(record, 4), 3);
  EXPECT_EQ(list.GetAt(3)->Item(), record);
  EXPECT_EQ(CStrPairList::ToInfoString(record), info);
  EXPECT_EQ(StrPairs(list), (Strings{"_=null/0", "a=null/0", "A=null/0", "B=v/4", "b=null/0"}));
}

TEST_F(StrPairListTest, NullValuesAreCarriedThroughAsNull) {
  char key[] = "k", other[] = "x", v[] = "v";
  list.Append(key, nullptr, 1);
  list.Append(other, v, 2);
  // A null answer does not tell a missing info from a pair with a null value. FindValue(nullptr)
  // below can: it treats null as something to search for and answers the node that holds it.
  EXPECT_EQ(list.GetValue(key), nullptr);
  EXPECT_EQ(list.FindValue(nullptr), list.GetFirst());
  EXPECT_STREQ(static_cast<char*>(list.GetInfo(nullptr)), "k");
  EXPECT_EQ(list.CopyValue(nullptr), nullptr);
  list.DeleteValue(nullptr);

  CStrPairList copy(list);
  EXPECT_EQ(StrPairs(copy), (Strings{"k=null/1", "x=v/2"}));
}

TEST_F(StrPairListTest, CopiesKeepOrderAndDataAndShareNothing) {
  char a[] = "a", b[] = "B", one[] = "1", two[] = "2";
  list.Append(a, one, 5);
  list.Append(b, two, 6);
  const Strings expected{"a=1/5", "B=2/6"};

  CStrPairList constructed(list);
  CStrPairList* made = list.Copy();
  ASSERT_NE(made, nullptr);
  CStrPairList assigned;
  // Gives the target a pair of its own, so the assignment has something to replace and release.
  // Without it the test would not notice old pairs being kept or leaked.
  assigned.Append(one, one, 0);  // replaced
  assigned = list;
  for (CStrPairList* copy : {&constructed, made, &assigned}) {
    EXPECT_EQ(StrPairs(*copy), expected);
    for (CListNode *n = copy->GetFirst(), *m = list.GetFirst(); n && m;
         n = copy->GetNext(n), m = list.GetNext(m)) {
      EXPECT_NE(n->Item(), m->Item());
      EXPECT_NE(CStrPairList::ToInfoString(n->Item()), CStrPairList::ToInfoString(m->Item()));
      EXPECT_NE(CStrPairList::ToValueString(n->Item()), CStrPairList::ToValueString(m->Item()));
    }
    // Changing one copy must leave the others and the source as they were. The source is checked
    // again after all three copies have lost their first pair and the one from Copy, which the
    // caller owns, has been deleted.
    copy->Remove(copy->GetFirst());
  }
  delete made;
  EXPECT_EQ(StrPairs(list), expected);

  CStrPairList& self = list;
  // Self-assignment must keep the pairs: an assignment that emptied the target before reading the
  // source would find nothing left to copy.
  list = self;
  EXPECT_EQ(StrPairs(list), expected);
  CStrPairList empty;
  list = empty;
  EXPECT_EQ(list.GetLength(), 0u);
}

// A string list of `texts` with data words first, first + 1, ...; false when the heap gave out.
bool FillStrings(CStrList& list, const std::vector<const char*>& texts, unsigned long first = 10) {
  for (const char* text : texts) list.Append(text, first + list.GetLength());
  // Append reports nothing, so the lengths are compared. This holds for a list that was empty at
  // the call, which is also what makes the first data word equal to first.
  return list.GetLength() == texts.size();
}

TEST(StrPairListZip, PairsByPositionWithTheInfosDataWords) {
  struct Case {
    std::vector<const char*> infos, values;
    Strings pairs;
  };
  // The infos set the length: surplus values are ignored and missing ones become null, so three
  // infos with one value give "a=1/10", "b=null/11", "c=null/12". The values carry data words from
  // 50 on, so a word taken from the wrong list would show.
  const Case cases[] = {
      {{}, {}, {}},
      {{}, {"v"}, {}},
      {{"a", "b", "c"}, {"1", "2", "3", "4", "5"}, {"a=1/10", "b=2/11", "c=3/12"}},
      {{"a", "b", "c"}, {"1"}, {"a=1/10", "b=null/11", "c=null/12"}},
      {{"a", "b"}, {}, {"a=null/10", "b=null/11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pairs));
    ztest::HeapScope scope;
    CStrList infos, values;
    ASSERT_TRUE(FillStrings(infos, c.infos) && FillStrings(values, c.values, 50));
    CStrPairList zipped(infos, values);
    EXPECT_EQ(StrPairs(zipped), c.pairs);
    CListNode* i = infos.GetFirst();
    CListNode* v = values.GetFirst();
    for (CListNode* n = zipped.GetFirst(); n; n = zipped.GetNext(n), i = infos.GetNext(i)) {
      EXPECT_NE(CStrPairList::ToInfoString(n->Item()), i->Item()) << "copied, not shared";
      // The values may run out before the infos do. The continue still performs the loop's
      // increment, so the info position stays in step with the zipped pairs while the value
      // position remains null.
      if (v == nullptr) continue;
      EXPECT_NE(CStrPairList::ToValueString(n->Item()), v->Item());
      v = values.GetNext(v);
    }
  }
}

TEST(StrPairListZip, AListZippedWithItselfPairsEachStringWithItself) {
  ztest::HeapScope scope;
  CStrList texts;
  ASSERT_TRUE(FillStrings(texts, {"x", "Y"}));
  // The same list is read for both fields, so each field needs its own copy of the string; a
  // shared one would be freed twice when the zipped list goes.
  CStrPairList zipped(texts, texts);
  EXPECT_EQ(StrPairs(zipped), (Strings{"x=x/10", "Y=Y/11"}));
}

TEST(StrPairListZip, WithoutMemoryTheZippedListIsWholeOrEmpty) {
  for (bool sticky : {false, true})
    ztest::SweepAllocationFailures(
        [&](unsigned long) {
          ztest::CaptureOutput capture;
          CStrList infos, values;
          if (!FillStrings(infos, {"a", "b", "c"}) || !FillStrings(values, {"1", "2"})) return;
          CStrPairList zipped(infos, values);
          Strings pairs = StrPairs(zipped);
          // No partial result is accepted here, unlike with AppendList: a refusal at the third
          // pair must also take back the first two. The missing third value is no failure and has
          // to come out as null in the complete result.
          EXPECT_TRUE(pairs.empty() || pairs == (Strings{"a=1/10", "b=2/11", "c=null/12"}))
              << ::testing::PrintToString(pairs);
        },
        sticky);
}

// The string pair list's operations under heap exhaustion: each completes or leaves what
// the header promises, and nothing leaks (SweepAllocationFailures checks every run).
TEST(StrPairListHeapExhaustion, OperationsCompleteOrLeaveTheirPromisedState) {
  static char a[] = "alpha", b[] = "beta", c[] = "gamma";
  // The first pair has the same strings in both lists but a different data word, 0 against 1. That
  // is how a result shows whether an assignment kept the old contents or took the new ones.
  const Strings target{"alpha=beta/0"};
  const Strings source{"alpha=beta/1", "gamma=null/2"};
  struct Case {
    const char* name;
    // Applies the operation to `list` (holding `target`) with `other` (holding `source`);
    // answers the pairs of the list it made or changed ("no list" for a null answer).
    Strings (*run)(CStrPairList& list, CStrPairList& other);
    Strings complete;  // when no allocation failed
    Strings failed;    // when one did
    bool prefix;       // a failed run may also leave any longer prefix of `complete`
  };
  // The failure rules differ by operation. A refused copy constructor leaves an empty list, Copy
  // answers null, and Insert and assignment leave the target as it was. AppendList alone may stop
  // midway, keeping the pairs it has already added.
  const Case cases[] = {
      {"Insert",
       [](CStrPairList& l, CStrPairList&) {
         char i[] = "i", v[] = "v";
         l.Insert(l.GetFirst(), i, v, 3);
         return StrPairs(l);
       },
       {"i=v/3", "alpha=beta/0"},
       target,
       false},
      {"copy constructor",
       [](CStrPairList&, CStrPairList& o) {
         CStrPairList made(o);
         return StrPairs(made);
       },
       source,
       {},
       false},
      {"Copy",
       [](CStrPairList&, CStrPairList& o) {
         CStrPairList* made = o.Copy();
         Strings pairs = made ? StrPairs(*made) : Strings{"no list"};
         delete made;
         return pairs;
       },
       source,
       {"no list"},
       false},
      {"assignment",
       [](CStrPairList& l, CStrPairList& o) {
         l = o;
         return StrPairs(l);
       },
       source, target, false},
      {"AppendList",
       [](CStrPairList& l, CStrPairList& o) {
         l.AppendList(o, 0);
         return StrPairs(l);
       },
       {"alpha=beta/0", "alpha=beta/1", "gamma=null/2"},
       target,
       true},
  };
  for (bool sticky : {false, true})
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.name) + (sticky ? ", every allocation failing" : ""));
      ztest::SweepAllocationFailures(
          [&](unsigned long) {
            std::optional<CStrPairList> list, other;
            Strings result;
            {
              ztest::CaptureOutput capture;
              list.emplace();
              other.emplace();
              list->Append(a, b, 0);
              other->Append(a, b, 1);
              other->Append(c, nullptr, 2);
              if (StrPairs(*list) != target || StrPairs(*other) != source) return;  // setup failed
              result = test.run(*list, *other);
            }
            // A run passes at once with the full or the failed result. What remains is a partial
            // splice such as "alpha=beta/0", "alpha=beta/1", which is allowed where prefix is set
            // and must match the start of the complete list.
            if (result == test.complete || result == test.failed) return;
            ASSERT_TRUE(test.prefix) << ::testing::PrintToString(result);
            ASSERT_LE(result.size(), test.complete.size());
            EXPECT_EQ(result,
                      Strings(test.complete.begin(), test.complete.begin() + result.size()));
          },
          sticky);
    }
}

// Assigning an empty list needs memory only for the working list; when even that is
// refused, the target must keep its pairs and stay able to take new ones.
TEST(StrPairListHeapExhaustion, AssignmentOfAnEmptyListWithoutMemoryKeepsTheTarget) {
  ztest::HeapScope scope;
  char a[] = "alpha", b[] = "beta", i[] = "i", v[] = "v";
  CStrPairList list, empty;
  list.Append(a, b, 0);
  {
    ztest::CaptureOutput capture;
    {
      // The first allocation of the assignment is the sentinel of the list the copy is built in,
      // as the captured message confirms. Because the target is not touched before that list
      // exists, its pair survives.
      ztest::FailAllocation fail(1);
      list = empty;
    }
    EXPECT_EQ(capture.Stderr(), ztest::Line(zl::site::kListSentinel));
  }
  EXPECT_EQ(StrPairs(list), (Strings{"alpha=beta/0"}));
  // Shows that the target is still in working order and not merely readable: a new pair needs
  // intact links at the end of the ring.
  list.Append(i, v, 2);
  EXPECT_EQ(StrPairs(list), (Strings{"alpha=beta/0", "i=v/2"}));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------
// The record itself, pairs without an info, and copies of a list without its sentinel

TEST(PairNode, CopyAndAssignmentTakeBothPointersAndTheSettersOneEach) {
  int info = 1, value = 2, other = 3;
  CPairNode pair(&info, &value);
  CPairNode copy(pair);
  EXPECT_EQ(copy.Info(), &info);
  EXPECT_EQ(copy.Value(), &value);
  // Changes one field of the copy, so the checks after it can show that the other field stays and
  // that the source, which has its own pair of pointers, is not affected.
  copy.SetValue(&other);
  EXPECT_EQ(copy.Info(), &info) << "SetValue leaves the info";
  EXPECT_EQ(copy.Value(), &other);
  EXPECT_EQ(pair.Value(), &value) << "the copy shares no state with its source";
  CPairNode assigned(&other, nullptr);
  EXPECT_EQ(&(assigned = copy), &assigned);
  EXPECT_EQ(assigned.Info(), &info);
  EXPECT_EQ(assigned.Value(), &other);
  assigned.SetInfo(nullptr);
  EXPECT_EQ(assigned.Info(), nullptr);
  EXPECT_EQ(assigned.Value(), &other);
}

// A pair without an info is a pair like any other: it is copied with its null info by every
// kind of copy, and a copy refused part-way keeps no string of it.
TEST(StrPairListHeapExhaustion, PairsWithoutAnInfoAreCopiedWithTheirNullInfo) {
  char v[] = "v", k[] = "k";
  const Strings whole{"null=v/1", "k=null/2", "null=null/3"};
  struct Case {
    const char* name;
    std::function<Strings(CStrPairList&)> copy;
  };
  const Case cases[] = {
      {"copy constructor",
       [](CStrPairList& list) {
         CStrPairList copy(list);
         return StrPairs(copy);
       }},
      {"Copy",
       [](CStrPairList& list) {
         std::unique_ptr<CStrPairList> copy(list.Copy());
         // A null list becomes an empty result, which counts as a prefix of length zero below. The
         // unique_ptr frees the copy in either case, before the sweep looks for leaks.
         return copy ? StrPairs(*copy) : Strings{};
       }},
      {"assignment",
       [](CStrPairList& list) {
         CStrPairList target;
         target = list;
         return StrPairs(target);
       }},
      {"AppendList",
       [](CStrPairList& list) {
         CStrPairList target;
         target.AppendList(list, 0);
         return StrPairs(target);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The prefix check alone would also accept a copy that always came out empty. This flag
    // requires that at least one run of the sweep produced all three pairs.
    bool completed = false;
    ztest::SweepAllocationFailures([&](unsigned long) {
      ztest::CaptureOutput capture;
      CStrPairList list;
      list.Append(nullptr, v, 1);
      list.Append(k, nullptr, 2);
      list.Append(nullptr, nullptr, 3);
      if (StrPairs(list) != whole) return;  // the set-up was refused
      const Strings copied = test.copy(list);
      ASSERT_LE(copied.size(), whole.size());
      EXPECT_EQ(copied, Strings(whole.begin(), whole.begin() + copied.size()));
      completed = completed || copied == whole;
      EXPECT_EQ(StrPairs(list), whole);
    });
    EXPECT_TRUE(completed);
  }
}

TEST(StrPairListRecovery, CopiesOfAListWithoutItsSentinelAreEmptyAndWork) {
  ztest::HeapScope scope;
  ztest::CaptureOutput capture;
  std::optional<CStrPairList> broken;
  // Builds the list with its first allocation refused, so it exists without a sentinel. Reading it
  // as a copy source must count as reading an empty list.
  ztest::EmplaceRefusingFirst(broken);
  char a[] = "a", b[] = "b";
  CStrPairList constructed(*broken);
  CStrPairList assigned;
  assigned.Append(a, b, 1);
  assigned = *broken;
  for (CStrPairList* copy : {&constructed, &assigned}) {
    EXPECT_EQ(copy->GetLength(), 0u);
    copy->Append(b, a, 2);
    EXPECT_EQ(StrPairs(*copy), (Strings{"b=a/2"}));
  }
  // The damaged list takes a pair and reads back normally, so an insertion can make up for the
  // missing sentinel.
  broken->Append(a, b, 3);
  EXPECT_EQ(StrPairs(*broken), (Strings{"a=b/3"}));
  // Destroys the list before the output is read, so its release is covered too. Just one sentinel
  // message is expected, the one from construction; copying, appending and releasing must add
  // none.
  broken.reset();
  EXPECT_EQ(capture.Stderr(), ztest::Line(zl::site::kListSentinel));
}

TEST_F(StrPairListTest, NumericComparisonPutsNaNAfterEveryNumber) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // "1e999" is beyond the range of a double and reads as infinity, so it is above 1e308, and two
  // of them tie and give 1. "-1e999" is below "x", which reads as 0.
  const Case infinities[] = {{"1e999", "1e308", 1}, {"-1e999", "x", -1}, {"1e999", "1e999", 1}};
  for (const Case& c : infinities)
    EXPECT_EQ(list.CompareInfoAsNumber(const_cast<char*>(c.a), const_cast<char*>(c.b)), c.expected)
        << c.a << " vs " << c.b;
  if (!std::isnan(std::atof("nan"))) GTEST_SKIP() << "the run-time library's atof reads no NaN";
  // A plain "less than" is false whenever NaN is involved, so "1" against "nan" would give 1 in
  // both directions. The expected -1 needs NaN to be handled separately, placed after all numbers
  // and even after infinity, with two NaNs counting as a tie.
  const Case nans[] = {
      {"nan", "1", 1},      {"1", "nan", -1},    {"nan", "nan", 1},
      {"1e999", "nan", -1}, {"nan", nullptr, 1},
  };
  for (const Case& c : nans)
    EXPECT_EQ(list.CompareInfoAsNumber(const_cast<char*>(c.a), const_cast<char*>(c.b)), c.expected)
        << c.a << " vs " << (c.b ? c.b : "null");
}

}  // namespace
