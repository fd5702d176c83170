// The doubly linked list: ring, hooks, reports, positional access with its cache, searches,
// sorted insertion, splicing, reversal, node swapping and heap exhaustion.
#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "node_array.h"
#include "ring_check.h"
#include "zolista/dllist.h"
#include "zolista/heap_hooks.h"
#include "ztest.h"

namespace {

using ztest::RingOk;

// Items are ints; CompareItem orders them by value. Every hook call is logged, and
// DeleteItem also notes whether the item was still in the ring when it was called.
class TestList : public CDLList {
 public:
  // Where the Insert override places a new node: where asked (the base behaviour), or
  // always at the end, as a derived list that chooses its own position does.
  enum class Placement { kAsked, kAtEnd };

  ~TestList() override {
    dying_ = true;  // items of a test body may be gone by now: do not read them
    RemoveAll();
  }

  void DeleteItem(void* item) override {
    if (dying_) return;
    log.push_back("delete " + Name(item) + (Holds(item) ? " linked" : ""));
  }
  void* CopyItem(const void* item) override {
    log.push_back("copy " + Name(item));
    return const_cast<void*>(item);
  }
  int CompareItem(const void* a, const void* b) override {
    log.push_back("compare " + Name(a) + " " + Name(b));
    return Value(a) - Value(b);
  }
  void Insert(CListNode* before, void* item, unsigned long data) override {
    CDLList::Insert(placement == Placement::kAtEnd ? Last() : before, item, data);
  }

  static int Value(const void* item) { return *static_cast<const int*>(item); }
  static std::string Name(const void* item) {
    return item ? std::to_string(Value(item)) : std::string("null");
  }
  bool Holds(const void* item) {
    for (CListNode* n = GetFirst(); n; n = GetNext(n))
      if (n->Item() == item) return true;
    return false;
  }

  // Read-outs of protected state for the tests.
  CListNode* Sentinel() const { return m_phead; }
  unsigned long StoredLength() const { return m_length; }
  CListNode* CachedNode() const { return m_plastNode; }
  unsigned long CachedIndex() const { return m_lastIndex; }
  void SetCache(CListNode* node, unsigned long index) {
    m_plastNode = node;
    m_lastIndex = index;
  }
  int Link(CListNode* before, void* item, unsigned long data) {
    return LinkBefore(before, item, data);
  }
  CListNode* Forward(CListNode* node, unsigned long n) { return GetForward(node, n); }
  CListNode* Backward(CListNode* node, unsigned long n) { return GetBackward(node, n); }

  std::vector<std::string> log;
  Placement placement = Placement::kAsked;

 private:
  bool dying_ = false;
};

// An owning list, as the string lists are: Insert copies the item onto the library heap and
// links the copy with LinkBefore, releasing the copy when nothing was linked.
class OwningList : public CDLList {
 public:
  ~OwningList() override { RemoveAll(); }
  void DeleteItem(void* item) override { CDLLMemory::operator delete(item); }
  void* CopyItem(const void* item) override {
    void* copy = CDLLMemory::operator new(sizeof(int));
    if (copy) *static_cast<int*>(copy) = *static_cast<const int*>(item);
    return copy;
  }
  int CompareItem(const void* a, const void* b) override {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
  }
  void Insert(CListNode* before, void* item, unsigned long data) override {
    void* copy = CopyItem(item);
    if (copy && !LinkBefore(before, copy, data)) DeleteItem(copy);
  }
};

// The values of the items, first to last.
std::vector<int> Values(CDLList& list) {
  std::vector<int> values;
  for (CListNode* n = list.GetFirst(); n; n = list.GetNext(n))
    values.push_back(*static_cast<int*>(n->Item()));
  return values;
}

std::vector<unsigned long> DataWords(CDLList& list) {
  std::vector<unsigned long> words;
  for (CListNode* n = list.GetFirst(); n; n = list.GetNext(n)) words.push_back(n->Data());
  return words;
}

// A list of items 0..n-1 (data word 100 + value), with a clean hook log.
class ListTest : public ::testing::Test {
 protected:
  void Fill(int n) {
    for (int i = 0; i < n; ++i) list.Append(&v[i], 100 + static_cast<unsigned long>(i));
    list.log.clear();
  }
  std::vector<int> All() { return Values(list); }

  ztest::HeapScope scope;  // first member: checks for leaks after the list is gone
  int v[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  TestList list;
};

// ---------------------------------------------------------------------------------------
// Ring, walking and the hooks of removal

TEST_F(ListTest, NewListIsTheSentinelAlone) {
  EXPECT_EQ(list.IsEmpty(), 1);
  EXPECT_EQ(list.GetLength(), 0u);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
  EXPECT_EQ(list.GetPrev(list.Sentinel()), nullptr);
  EXPECT_EQ(list.Sentinel()->Next(), list.Sentinel());
  EXPECT_EQ(list.CachedNode(), nullptr);
  EXPECT_TRUE(RingOk(list));
}

TEST_F(ListTest, AppendPrependAndInsertBeforeTheSentinelLinkBothWays) {
  list.Append(&v[1], 11);
  list.Append(&v[2], 12);
  CListNode* a = list.GetFirst();
  ASSERT_NE(a, nullptr);
  CListNode* b = list.GetNext(a);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Item(), &v[1]);
  EXPECT_EQ(b->Item(), &v[2]);
  EXPECT_EQ(b->Data(), 12u);
  EXPECT_EQ(list.GetNext(b), nullptr);
  EXPECT_EQ(list.GetPrev(b), a);
  EXPECT_EQ(list.GetPrev(a), nullptr);
  EXPECT_EQ(list.GetLast(), list.Sentinel());
  EXPECT_EQ(list.Inspect(list.GetLast()), nullptr);
  EXPECT_EQ(list.GetLast()->Prev(), b);
  EXPECT_EQ(list.GetPrev(list.GetLast()), b);
  EXPECT_EQ(list.IsEmpty(), 0);

  list.Prepend(&v[3], 13);
  list.Insert(list.GetLast(), &v[4], 14);
  EXPECT_EQ(All(), (std::vector<int>{3, 1, 2, 4}));
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{13, 11, 12, 14}));
  EXPECT_EQ(list.Inspect(list.GetFirst()), &v[3]);
  EXPECT_EQ(list.GetLength(), 4u);
  EXPECT_TRUE(RingOk(list));
  EXPECT_TRUE(list.log.empty()) << "the core copies nothing and compares nothing on insertion";
}

// The member-wise copy would make two lists share one ring and release it twice.
static_assert(!std::is_copy_constructible<CDLList>::value, "CDLList must not be copyable");
static_assert(!std::is_copy_assignable<CDLList>::value, "CDLList must not be assignable");

TEST(ListNode, ConstructionClearsTheLinksAndAssignmentCopiesAllFourFields) {
  int item = 3;
  CListNode blank, node(&item, 42), other(nullptr, 7);
  EXPECT_EQ(blank.Item(), nullptr);
  EXPECT_EQ(blank.Data(), 0u);
  EXPECT_EQ(blank.Next(), nullptr);
  EXPECT_EQ(blank.Prev(), nullptr);
  EXPECT_EQ(node.Item(), &item);
  EXPECT_EQ(node.Data(), 42u);
  EXPECT_EQ(node.Next(), nullptr);
  EXPECT_EQ(node.Prev(), nullptr);

  node.SetNext(&other);
  node.SetPrev(&blank);
  node.Reverse();
  EXPECT_EQ(node.Next(), &blank);
  EXPECT_EQ(node.Prev(), &other);
  other = node;
  EXPECT_EQ(other.Item(), &item);
  EXPECT_EQ(other.Data(), 42u);
  EXPECT_EQ(other.Next(), &blank);
  EXPECT_EQ(other.Prev(), &other);
}

TEST_F(ListTest, NodeStepsStopAtANullLink) {
  CListNode a(&v[1], 0), b(&v[2], 0);
  a.SetNext(&b);
  b.SetPrev(&a);
  EXPECT_EQ(list.Forward(&a, 0), &a);
  EXPECT_EQ(list.Forward(&a, 1), &b);
  EXPECT_EQ(list.Forward(&a, 2), nullptr);
  EXPECT_EQ(list.Forward(&a, 5), nullptr);
  EXPECT_EQ(list.Backward(&b, 1), &a);
  EXPECT_EQ(list.Backward(&b, 3), nullptr);
  EXPECT_EQ(list.Forward(nullptr, 2), nullptr);
}

TEST_F(ListTest, InsertStoresTheItemPointerItself) {
  int item = 5;
  list.Insert(list.Sentinel(), &item, 0);
  EXPECT_EQ(list.GetFirst()->Item(), &item);
}

TEST_F(ListTest, RemoveReleasesTheItemOnceAfterUnlinking) {
  Fill(3);
  list.Remove(list.GetFirst());
  EXPECT_EQ(list.log, (std::vector<std::string>{"delete 0"}));
  EXPECT_EQ(list.GetLength(), 2u);
  EXPECT_EQ(All(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(RingOk(list));

  list.Remove(list.GetLast()->Prev());
  list.Remove(list.GetFirst());
  EXPECT_EQ(list.log, (std::vector<std::string>{"delete 0", "delete 2", "delete 1"}));
  EXPECT_EQ(list.IsEmpty(), 1);
  EXPECT_TRUE(RingOk(list));
}

TEST_F(ListTest, DeleteItemReceivesANullItemUntested) {
  list.Append(nullptr, 0);
  list.Remove(list.GetFirst());
  EXPECT_EQ(list.log, (std::vector<std::string>{"delete null"}));
}

TEST_F(ListTest, RemoveAllReleasesFirstToLastAndNothingWhenEmpty) {
  list.RemoveAll();
  EXPECT_TRUE(list.log.empty());
  Fill(4);
  list.RemoveAll();
  EXPECT_EQ(list.log, (std::vector<std::string>{"delete 0", "delete 1", "delete 2", "delete 3"}));
  EXPECT_EQ(list.GetLength(), 0u);
  EXPECT_TRUE(RingOk(list));
  list.Append(&v[7], 0);  // still usable
  EXPECT_EQ(All(), (std::vector<int>{7}));
}

TEST_F(ListTest, RemoveAllGoesThroughTheVirtualRemove) {
  struct CountingRemove : TestList {
    ~CountingRemove() override { RemoveAll(); }
    void Remove(CListNode* node) override {
      ++removes;
      TestList::Remove(node);
    }
    int removes = 0;
  };
  ztest::HeapScope inner;
  CountingRemove counting;
  counting.Append(&v[1], 0);
  counting.Append(&v[2], 0);
  counting.RemoveAll();
  EXPECT_EQ(counting.removes, 2);
}

TEST(ListLifetime, BaseDestructorReleasesOnlyTheSentinelAndCallsNoHook) {
  // A derived list that does not empty itself: every hook call is counted.
  struct Unemptied : CDLList {
    explicit Unemptied(int& calls) : calls_(calls) {}
    void DeleteItem(void*) override { ++calls_; }
    void* CopyItem(const void* item) override { return ++calls_, const_cast<void*>(item); }
    int CompareItem(const void*, const void*) override { return ++calls_, 0; }
    int& calls_;
  };
  ztest::HeapScope scope;
  int a = 1, b = 2, calls = 0;
  Unemptied* list = new Unemptied(calls);
  ASSERT_NE(list, nullptr);
  list->Append(&a, 0);
  list->Append(&b, 0);
  CListNode* first = list->GetFirst();
  CListNode* second = list->GetNext(first);
  delete list;
  EXPECT_EQ(calls, 0);
  // The item nodes outlived the list: releasing them here balances the heap (and a double
  // release would show under the sanitizers).
  EXPECT_EQ(first->Item(), &a);
  EXPECT_EQ(second->Item(), &b);
  delete first;
  delete second;
}

// ---------------------------------------------------------------------------------------
// Reports: each broken argument writes its one line and changes nothing.

void Touch(const void*, void*) {}
int MatchAny(const void*, void*) { return 1; }

struct ReportCase {
  const char* name;
  std::function<void(TestList&)> action;
  std::string expected;
};

TEST_F(ListTest, BrokenArgumentsReportTheirLineAndChangeNothing) {
  using ztest::Line;
  namespace site = zl::site;
  const std::vector<ReportCase> cases = {
      {"Inspect(null)", [](TestList& l) { EXPECT_EQ(l.Inspect(nullptr), nullptr); },
       Line(site::kInspectNode)},
      {"Remove(null)", [](TestList& l) { l.Remove(nullptr); }, Line(site::kRemoveItemNode)},
      {"Remove(sentinel)", [](TestList& l) { l.Remove(l.Sentinel()); },
       Line(site::kRemoveItemNode)},
      {"Insert(null, ...)", [this](TestList& l) { l.Insert(nullptr, &v[9], 9); },
       Line(site::kLinkBefore)},
      {"LinkBefore(null, ...)", [this](TestList& l) { EXPECT_EQ(l.Link(nullptr, &v[9], 9), 0); },
       Line(site::kLinkBefore)},
      {"forThis(null, node)", [](TestList& l) { l.forThis(nullptr, l.GetFirst()); },
       Line(site::kForThisFunction)},
      {"forThis(f, null)", [](TestList& l) { l.forThis(Touch, nullptr); },
       Line(site::kForThisNode)},
      {"forThis(null, null)", [](TestList& l) { l.forThis(nullptr, nullptr); },
       Line(site::kForThisFunction) + Line(site::kForThisNode)},
      {"firstThat(null)", [](TestList& l) { EXPECT_EQ(l.firstThat(nullptr, nullptr), nullptr); },
       Line(site::kListFirstThat)},
      {"lastThat(null)", [](TestList& l) { EXPECT_EQ(l.lastThat(nullptr, nullptr), nullptr); },
       Line(site::kListLastThat)},
  };
  Fill(3);
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    list.GetAt(1);  // a cache entry that a refused operation must leave alone
    ztest::CaptureOutput capture;
    c.action(list);
    EXPECT_EQ(capture.Stderr(), c.expected);
    EXPECT_EQ(capture.Stdout(), "");
    EXPECT_EQ(All(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.CachedNode(), list.GetFirst()->Next());
    EXPECT_TRUE(list.log.empty());
    EXPECT_TRUE(RingOk(list));
  }
}

// The table of report sites holds the texts and lines hosts have always seen (the tests above
// and the other suites read the table): this pins them.
TEST(ReportSites, KeepTheTextsAndLinesHostsSee) {
  const std::vector<std::string> expected = {
      "Check failed: m_phead != 0, file SOURCE\\DLLIST, line 17\n",
      "Precondition violated: node != 0 && node != m_phead, file SOURCE\\DLLIST, line 427\n",
      "Precondition violated: before != 0, file SOURCE\\DLLIST, line 405\n",
      "Check failed: newNode != 0, file SOURCE\\DLLIST, line 406\n",
      "Precondition violated: node != 0, file SOURCE\\DLLIST, line 84\n",
      "Precondition violated: iterFunc != 0, file SOURCE\\DLLIST, line 598\n",
      "Precondition violated: node!= 0, file SOURCE\\DLLIST, line 599\n",
      "Precondition violated: match != 0, file SOURCE\\DLLIST, line 551\n",
      "Precondition violated: match != 0, file SOURCE\\DLLIST, line 579\n",
      "Check failed: pNewnode != 0, file SOURCE\\BStree, line 145\n",
      "Precondition violated: action != 0, file SOURCE\\BStree, line 110\n",
      "Precondition violated: action != 0, file SOURCE\\BStree, line 116\n",
      "Precondition violated: match != 0, file SOURCE\\BStree, line 127\n",
      "Precondition violated: match != 0, file SOURCE\\BStree, line 133\n",
  };
  std::vector<std::string> lines;
  for (const zl::ReportSite* site : zl::site::kAll) lines.push_back(ztest::Line(*site));
  EXPECT_EQ(lines, expected);
}

TEST_F(ListTest, NullBeforeWithAnExhaustedHeapGivesBothReportsInOrder) {
  Fill(2);
  ztest::CaptureOutput capture;
  {
    ztest::FailAllocation fail(1);
    list.Insert(nullptr, &v[5], 0);
    EXPECT_EQ(fail.Failures(), 1u);
  }
  EXPECT_EQ(capture.Stderr(),
            ztest::Line(zl::site::kLinkBefore) + ztest::Line(zl::site::kLinkNode));
  EXPECT_EQ(All(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(RingOk(list));
}

TEST(ListSentinel, ListWithoutSentinelReportsOnceThenStaysEmptyAndSafe) {
  ztest::HeapScope scope;
  ztest::CaptureOutput capture;
  int a = 1;
  {
    // Sticky: the heap stays exhausted, so no insertion can make the sentinel either.
    ztest::FailAllocation fail(1, true);
    TestList broken;
    EXPECT_EQ(fail.Failures(), 1u);
    EXPECT_EQ(broken.Sentinel(), nullptr);
    broken.Append(&a, 0);
    broken.Prepend(&a, 0);
    EXPECT_EQ(broken.AddSorted(&a, 0), -1);
    EXPECT_EQ(broken.InsertAt(0, &a, 0), 0);
    broken.AppendList(broken, 0);
    broken.Reverse();
    broken.RemoveAll();
    EXPECT_EQ(broken.IsEmpty(), 1);
    EXPECT_EQ(broken.GetLength(), 0u);
    EXPECT_EQ(broken.GetFirst(), nullptr);
    EXPECT_EQ(broken.GetLast(), nullptr);
    EXPECT_EQ(broken.GetAt(0), nullptr);
    EXPECT_EQ(broken.Find(&a), nullptr);
    EXPECT_EQ(broken.firstThat(MatchAny, nullptr), nullptr);
    EXPECT_EQ(broken.lastThat(MatchAny, nullptr), nullptr);
    EXPECT_TRUE(broken.log.empty());
  }
  EXPECT_EQ(capture.Stderr(), ztest::Line(zl::site::kListSentinel));
}

// ---------------------------------------------------------------------------------------
// Heap exhaustion on every insertion path: the check report, and nothing changed.

// Each path answers what the operation answered (0 for those that answer nothing), and
// `refused` is that answer when the insertion could not be made.
struct InsertionPath {
  const char* name;
  std::function<long(CDLList&, CDLList& other, void* item)> insert;
  long refused;
};

const std::vector<InsertionPath>& InsertionPaths() {
  static const std::vector<InsertionPath> paths = {
      {"Append", [](CDLList& l, CDLList&, void* item) { return l.Append(item, 1), 0L; }, 0},
      {"Prepend", [](CDLList& l, CDLList&, void* item) { return l.Prepend(item, 1), 0L; }, 0},
      {"Insert",
       [](CDLList& l, CDLList&, void* item) { return l.Insert(l.GetFirst(), item, 1), 0L; }, 0},
      {"InsertAt", [](CDLList& l, CDLList&, void* item) -> long { return l.InsertAt(1, item, 1); },
       0},
      {"SetAt", [](CDLList& l, CDLList&, void* item) -> long { return l.SetAt(1, item, 1); }, 0},
      {"AddSorted", [](CDLList& l, CDLList&, void* item) { return l.AddSorted(item, 1); }, -1},
      {"AppendList", [](CDLList& l, CDLList& other, void*) { return l.AppendList(other, 0), 0L; },
       0},
      {"AppendSortList",
       [](CDLList& l, CDLList& other, void*) { return l.AppendSortList(other), 0L; }, 0},
  };
  return paths;
}

// A list whose sentinel was refused at construction, with the heap recovered at once: the
// one check report, reading operations that leave it without a sentinel, then each path
// that inserts into an empty list makes the sentinel. A refusal at that moment answers the
// path's failure answer, reports nothing, leaves the list empty, and the next try works.
TEST(ListSentinel, ListMadeUnderOneRefusedAllocationMakesItsSentinelWhenFirstNeeded) {
  const std::vector<std::string> into_empty = {"Append", "Prepend", "AddSorted", "AppendList",
                                               "AppendSortList"};
  for (const InsertionPath& path : InsertionPaths()) {
    if (std::find(into_empty.begin(), into_empty.end(), path.name) == into_empty.end()) continue;
    SCOPED_TRACE(path.name);
    ztest::HeapScope scope;
    ztest::CaptureOutput capture;
    int item = 4;
    TestList other;
    other.Append(&item, 1);
    std::optional<TestList> list;
    {
      ztest::FailAllocation fail(1);
      list.emplace();
      EXPECT_EQ(fail.Failures(), 1u);
    }
    const unsigned long allocations = zolista_heap_allocations();
    EXPECT_EQ(list->GetAt(0), nullptr);
    EXPECT_EQ(list->Find(&item), nullptr);
    EXPECT_EQ(list->InsertAt(0, &item, 1), 0);
    list->Reverse();
    list->RemoveAll();
    EXPECT_EQ(zolista_heap_allocations(), allocations);
    EXPECT_EQ(list->Sentinel(), nullptr);
    {
      ztest::FailAllocation fail(1);
      EXPECT_EQ(path.insert(*list, other, &item), path.refused);
      EXPECT_EQ(fail.Failures(), 1u);
    }
    EXPECT_EQ(list->Sentinel(), nullptr);
    EXPECT_EQ(list->GetLength(), 0u);
    path.insert(*list, other, &item);
    EXPECT_TRUE(RingOk(*list));
    EXPECT_EQ(Values(*list), (std::vector<int>{4}));
    EXPECT_EQ(DataWords(*list), (std::vector<unsigned long>{1}));
    list->Append(&item, 2);
    EXPECT_EQ(list->GetLength(), 2u);
    list.reset();
    EXPECT_EQ(capture.Stderr(), ztest::Line(zl::site::kListSentinel));
  }
}

TEST_F(ListTest, FailedNodeAllocationReportsAndLeavesTheListAsItWas) {
  Fill(3);
  int extra = 7;
  TestList other;
  other.Append(&extra, 3);
  for (const InsertionPath& path : InsertionPaths()) {
    SCOPED_TRACE(path.name);
    ztest::CaptureOutput capture;
    {
      ztest::FailAllocation fail(1);
      EXPECT_EQ(path.insert(list, other, &extra), path.refused);
      EXPECT_EQ(fail.Failures(), 1u);
    }
    EXPECT_EQ(capture.Stderr(), ztest::Line(zl::site::kLinkNode));
    EXPECT_EQ(All(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{100, 101, 102}));
    EXPECT_TRUE(RingOk(list));
    for (const std::string& call : list.log)
      EXPECT_EQ(call.rfind("delete", 0), std::string::npos) << call;
    list.log.clear();
  }
  list.Append(&extra, 9);  // usable afterwards
  EXPECT_EQ(All(), (std::vector<int>{0, 1, 2, 7}));
}

TEST(ListHeapExhaustion, OwningListReleasesItsCopyWhenTheLinkFailsOnEveryPath) {
  for (const InsertionPath& path : InsertionPaths()) {
    SCOPED_TRACE(path.name);
    ztest::SweepAllocationFailures([&](unsigned long) {
      int values[] = {1, 3, 5};
      int item = 4;
      std::optional<OwningList> list, other;
      unsigned long before;
      long answer;
      {
        ztest::CaptureOutput capture;  // the reports of the failed runs are not the point
        list.emplace();
        other.emplace();
        for (int& value : values) list->Append(&value, 0);
        other->Append(&item, 0);
        before = list->GetLength();
        answer = path.insert(*list, *other, &item);
      }
      if (path.name == std::string("SetAt")) {
        // A replacement keeps the length: it answers 1 exactly when the new item is in.
        EXPECT_EQ(list->GetLength(), before);
        bool replaced = before > 1 && *static_cast<int*>(list->GetAt(1)->Item()) == item;
        EXPECT_EQ(answer, replaced ? 1 : 0);
      } else if (list->GetLength() == before) {
        EXPECT_EQ(answer, path.refused);
      } else {
        EXPECT_EQ(list->GetLength(), before + 1);
      }
      unsigned long count = 0;
      for (CListNode* n = list->GetFirst(); n; n = list->GetNext(n)) {
        ASSERT_NE(n->Item(), nullptr);
        ASSERT_EQ(n->Next()->Prev(), n);
        ++count;
      }
      EXPECT_EQ(count, list->GetLength());
    });
  }
}

// ---------------------------------------------------------------------------------------
// Positional access and the last-access cache

// Node steps taken by the positional walks during `action`.
unsigned long StepsOf(const std::function<void()>& action) {
  unsigned long start = zolista_list_steps();
  action();
  return zolista_list_steps() - start;
}

TEST_F(ListTest, GetAtAnswersEveryIndexAndNullPastTheEnd) {
  EXPECT_EQ(list.GetAt(0), nullptr);
  Fill(10);
  for (unsigned long order : {0, 1}) {  // increasing, then decreasing indexes
    for (unsigned long k = 0; k < 10; ++k) {
      unsigned long i = order == 0 ? k : 9 - k;
      CListNode* node = list.GetAt(i);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(TestList::Value(node->Item()), static_cast<int>(i));
      EXPECT_EQ(list.CachedNode(), node);
      EXPECT_EQ(list.CachedIndex(), i);
    }
  }
  CListNode* cached = list.CachedNode();
  EXPECT_EQ(list.GetAt(10), nullptr);
  EXPECT_EQ(list.GetAt(static_cast<unsigned long>(-1)), nullptr);
  EXPECT_EQ(list.CachedNode(), cached) << "a miss leaves the cache";
  EXPECT_TRUE(RingOk(list));
}

enum class Walk { kFront, kBack, kCache, kUnknown };

struct CacheCase {
  unsigned long length;
  long cached;  // index set by a GetAt before the probe, -1 for an empty cache
  unsigned long index;
  Walk walk;
  unsigned long steps;
};

// Which walk GetAt took, seen by shifting its three starting points for one call: the
// sentinel's next moves one node on (a walk from the front lands at index + 1), its prev one
// node back (from the back: index - 1), and the cache names the node two further on (from the
// cache: index + 2). Everything is put back before the answer.
Walk ObservedWalk(TestList& list, long cached, unsigned long index) {
  std::vector<CListNode*> nodes;
  for (CListNode* n = list.GetFirst(); n; n = list.GetNext(n)) nodes.push_back(n);
  const long length = static_cast<long>(nodes.size());
  CListNode* head = list.Sentinel();
  list.SetCache(nullptr, 0);
  if (cached >= 0 && cached + 2 < length)
    list.SetCache(nodes[static_cast<std::size_t>(cached) + 2], static_cast<unsigned long>(cached));
  head->SetNext(nodes[1]);
  head->SetPrev(nodes[nodes.size() - 2]);
  CListNode* reached = list.GetAt(index);
  head->SetNext(nodes.front());
  head->SetPrev(nodes.back());
  list.SetCache(nullptr, 0);
  for (long i = 0; i < length; ++i) {
    if (nodes[static_cast<std::size_t>(i)] != reached) continue;
    long shift = i - static_cast<long>(index);
    if (shift == 1) return Walk::kFront;
    if (shift == -1) return Walk::kBack;
    if (shift == 2) return Walk::kCache;
  }
  return Walk::kUnknown;
}

TEST_F(ListTest, GetAtWalksFromTheNearestOfFrontBackAndCache) {
  const CacheCase cases[] = {
      {10, 2, 4, Walk::kCache, 2},  // 2 from the cache against 4 from the front
      {10, 2, 1, Walk::kFront, 1},  // a tie with the front goes to the front
      {10, 5, 6, Walk::kCache, 1},
      {10, 5, 9, Walk::kBack, 0},   // 4 from the cache against 0 from the back
      {10, 7, 8, Walk::kBack, 1},   // a tie with the back goes to the back
      {10, 5, 5, Walk::kCache, 0},  // the index just visited costs nothing
      {10, 6, 3, Walk::kFront, 3},  // 3 from the cache ties the front's 3
      {10, 6, 4, Walk::kCache, 2},
      {10, 0, 1, Walk::kFront, 1},  // an entry at index 0 is never used
      {10, -1, 4, Walk::kFront, 4},
      {10, -1, 5, Walk::kBack, 4},
      {9, -1, 4, Walk::kFront, 4},  // the middle of an odd list: the front wins the tie
      {2, -1, 1, Walk::kBack, 0},
  };
  for (const CacheCase& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length) + ", cache " + std::to_string(c.cached) +
                 ", GetAt(" + std::to_string(c.index) + ")");
    list.RemoveAll();
    Fill(static_cast<int>(c.length));
    if (c.cached >= 0) list.GetAt(static_cast<unsigned long>(c.cached));
    CListNode* node = nullptr;
    EXPECT_EQ(StepsOf([&] { node = list.GetAt(c.index); }), c.steps);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(TestList::Value(node->Item()), static_cast<int>(c.index));
    EXPECT_EQ(ObservedWalk(list, c.cached, c.index), c.walk);
  }
}

TEST_F(ListTest, IndexLoopsCostAtMostOneStepPerIndex) {
  Fill(10);
  for (unsigned long i = 0; i < 10; ++i)
    EXPECT_LE(StepsOf([&] { list.GetAt(i); }), 1u) << "GetAt(" << i << ") going up";
  for (unsigned long i = 10; i-- > 0;)
    EXPECT_LE(StepsOf([&] { list.GetAt(i); }), 1u) << "GetAt(" << i << ") going down";
}

TEST_F(ListTest, EveryChangeOfTheRingEmptiesTheCache) {
  Fill(6);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"Insert", [&] { list.Insert(list.GetFirst(), &v[8], 0); }},
      {"Append", [&] { list.Append(&v[8], 0); }},
      {"Remove", [&] { list.Remove(list.GetFirst()); }},
      {"Reverse", [&] { list.Reverse(); }},
      {"SwapNodes", [&] { list.SwapNodes(list.GetFirst(), list.GetAt(2)); }},
      {"SwapNodes(a, a)", [&] { list.SwapNodes(list.GetAt(1), list.GetAt(1)); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.first);
    list.GetAt(3);
    change.second();
    EXPECT_EQ(list.CachedNode(), nullptr);
    EXPECT_EQ(list.CachedIndex(), 0u);
    EXPECT_TRUE(RingOk(list));
  }
}

TEST_F(ListTest, UnusableCacheEntryIsEmptiedWhenGetAtLooksAtIt) {
  Fill(10);
  // An entry at index 0, and one naming an index at or past the length, are not used.
  for (unsigned long stale : {0ul, 10ul, 12ul}) {
    SCOPED_TRACE(stale);
    list.SetCache(list.GetFirst()->Next()->Next(), stale);  // a node that is not at `stale`
    CListNode* node = list.GetAt(3);
    EXPECT_EQ(TestList::Value(node->Item()), 3);
    EXPECT_EQ(list.CachedNode(), node);
    EXPECT_EQ(list.CachedIndex(), 3u);
  }
  list.SetCache(nullptr, 4);  // a null node is not used either
  EXPECT_EQ(TestList::Value(list.GetAt(3)->Item()), 3);
}

TEST_F(ListTest, InsertAtPutsTheItemAtTheIndexWhereThereIsOne) {
  Fill(3);
  EXPECT_EQ(list.InsertAt(3, &v[9], 9), 0);
  EXPECT_EQ(list.InsertAt(4, &v[9], 9), 0);
  EXPECT_EQ(All(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.InsertAt(0, &v[7], 7), 1);
  EXPECT_EQ(list.InsertAt(2, &v[8], 8), 1);
  EXPECT_EQ(All(), (std::vector<int>{7, 0, 8, 1, 2}));
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{7, 100, 8, 101, 102}));
  EXPECT_TRUE(list.log.empty());
  EXPECT_TRUE(RingOk(list));
  TestList empty;
  EXPECT_EQ(empty.InsertAt(0, &v[1], 1), 0);
  EXPECT_EQ(empty.GetLength(), 0u);
}

TEST_F(ListTest, SetAtReplacesItemAndDataReleasingTheOldItemOnce) {
  Fill(3);
  CListNode* held = list.GetAt(1);
  EXPECT_EQ(list.SetAt(1, &v[9], 55), 1);
  EXPECT_EQ(list.log, (std::vector<std::string>{"delete 1"}));
  EXPECT_EQ(All(), (std::vector<int>{0, 9, 2}));
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{100, 55, 102}));
  EXPECT_NE(list.GetAt(1), held) << "the old node left the list";
  EXPECT_TRUE(RingOk(list));
  list.log.clear();
  EXPECT_EQ(list.SetAt(3, &v[8], 0), 0);
  EXPECT_EQ(list.SetAt(4, &v[8], 0), 0);
  EXPECT_TRUE(list.log.empty());
  EXPECT_EQ(All(), (std::vector<int>{0, 9, 2}));
}

TEST_F(ListTest, InsertAtAndSetAtGoThroughTheVirtualGetAtInsertAndRemove) {
  struct Overriding : TestList {
    ~Overriding() override { RemoveAll(); }
    CListNode* GetAt(unsigned long index) override {
      log.push_back("getat " + std::to_string(index));
      return TestList::GetAt(index);
    }
    void Insert(CListNode* before, void* item, unsigned long data) override {
      log.push_back("insert " + Name(item));
      TestList::Insert(before, item, data);
    }
    void Remove(CListNode* node) override {
      log.push_back("remove " + Name(node->Item()));
      TestList::Remove(node);
    }
  };
  ztest::HeapScope inner;
  Overriding target;
  target.Append(&v[0], 0);
  target.Append(&v[1], 0);
  target.log.clear();
  EXPECT_EQ(target.InsertAt(1, &v[7], 7), 1);
  EXPECT_EQ(target.log, (std::vector<std::string>{"getat 1", "insert 7"}));
  target.log.clear();
  EXPECT_EQ(target.SetAt(2, &v[8], 8), 1);
  EXPECT_EQ(target.log, (std::vector<std::string>{"getat 2", "insert 8", "remove 1", "delete 1"}));
  EXPECT_EQ(Values(target), (std::vector<int>{0, 7, 8}));
  target.log.clear();
}

// ---------------------------------------------------------------------------------------
// Searches

TEST_F(ListTest, SearchesFindTheFrontmostEqualItemComparingNodeItemFirst) {
  int twin_a = 4, twin_b = 4, probe = 4;
  list.Append(&v[1], 1);
  list.Append(&twin_a, 2);
  list.Append(&twin_b, 3);
  list.log.clear();

  EXPECT_EQ(list.Find(&probe)->Item(), &twin_a);
  EXPECT_EQ(list.log, (std::vector<std::string>{"compare 1 4", "compare 4 4"}));
  EXPECT_EQ(list.CachedNode(), list.GetFirst()->Next());
  EXPECT_EQ(list.CachedIndex(), 1u);

  EXPECT_EQ(list.FindPos(&probe), 1);
  unsigned long index = 77, data = 77;
  EXPECT_EQ(list.GetIndex(&probe, index), 1);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(list.GetData(&probe, data), 1);
  EXPECT_EQ(data, 2u);
  EXPECT_EQ(list.IsMember(&probe), 1);
  unsigned long new_data = 40;
  EXPECT_EQ(list.SetData(&probe, new_data), 1);
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{1, 40, 3}));
  EXPECT_EQ(list.FindPos(&v[1]), 0);
  EXPECT_EQ(list.CachedNode(), list.GetFirst());
  EXPECT_TRUE(RingOk(list));

  // Each search that finds the item leaves its node and index in the cache.
  const std::vector<std::pair<const char*, std::function<void()>>> searches = {
      {"Find", [&] { list.Find(&probe); }},
      {"FindPos", [&] { list.FindPos(&probe); }},
      {"GetIndex", [&] { list.GetIndex(&probe, index); }},
      {"GetData", [&] { list.GetData(&probe, data); }},
      {"SetData", [&] { list.SetData(&probe, new_data); }},
      {"IsMember", [&] { list.IsMember(&probe); }},
  };
  for (const auto& search : searches) {
    SCOPED_TRACE(search.first);
    list.SetCache(nullptr, 0);
    search.second();
    EXPECT_EQ(list.CachedNode(), list.GetFirst()->Next());
    EXPECT_EQ(list.CachedIndex(), 1u);
  }
}

TEST_F(ListTest, MissedSearchesAnswerNothingAndLeaveCacheAndOutParameters) {
  Fill(4);
  list.GetAt(2);
  int absent = 42;
  unsigned long index = 77, data = 88, new_data = 5;
  EXPECT_EQ(list.Find(&absent), nullptr);
  EXPECT_EQ(list.FindPos(&absent), -1);
  EXPECT_EQ(list.GetIndex(&absent, index), 0);
  EXPECT_EQ(list.GetData(&absent, data), 0);
  EXPECT_EQ(list.SetData(&absent, new_data), 0);
  EXPECT_EQ(list.IsMember(&absent), 0);
  EXPECT_EQ(index, 77u);
  EXPECT_EQ(data, 88u);
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{100, 101, 102, 103}));
  EXPECT_EQ(list.CachedIndex(), 2u);
  EXPECT_EQ(list.CachedNode(), list.GetFirst()->Next()->Next());
  // Each search compared every item node once and never the sentinel.
  EXPECT_EQ(list.log.size(), 6u * 4u);
  for (const std::string& call : list.log) EXPECT_EQ(call.find("null"), std::string::npos);
  TestList empty;
  EXPECT_EQ(empty.Find(&absent), nullptr);
  EXPECT_TRUE(empty.log.empty());
}

// ---------------------------------------------------------------------------------------
// Caller functions

TEST_F(ListTest, ForThisCallsTheFunctionOnceWithTheItemAndANullArgument) {
  Fill(3);
  static std::vector<std::pair<const void*, void*>> seen;
  seen.clear();
  list.forThis([](const void* item, void* arg) { seen.emplace_back(item, arg); }, list.GetAt(1));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, &v[1]);
  EXPECT_EQ(seen[0].second, nullptr);
}

int IsOdd(const void* item, void* arg) {
  static_cast<std::vector<int>*>(arg)->push_back(TestList::Value(item));
  return TestList::Value(item) % 2;
}

TEST_F(ListTest, FirstThatAndLastThatAnswerTheOuterMatches) {
  std::vector<int> visited;
  EXPECT_EQ(list.firstThat(IsOdd, &visited), nullptr);
  EXPECT_EQ(list.lastThat(IsOdd, &visited), nullptr);
  EXPECT_TRUE(visited.empty()) << "an empty list calls nothing";

  Fill(6);
  CListNode* first = list.firstThat(IsOdd, &visited);
  EXPECT_EQ(first, list.GetAt(1));
  EXPECT_EQ(visited, (std::vector<int>{0, 1}));
  visited.clear();
  CListNode* last = list.lastThat(IsOdd, &visited);
  EXPECT_EQ(last, list.GetAt(5));
  EXPECT_EQ(visited, (std::vector<int>{5}));
  visited.clear();
  int none[] = {0, 2};
  TestList evens;
  for (int& value : none) evens.Append(&value, 0);
  EXPECT_EQ(evens.firstThat(IsOdd, &visited), nullptr);
  EXPECT_EQ(evens.lastThat(IsOdd, &visited), nullptr);
  EXPECT_EQ(visited, (std::vector<int>{0, 2, 2, 0}));
}

// A test that removes the node of each item it is given, as `removes` says, and accepts the
// item `accept` (untouched) if it meets it.
struct RemovingMatch {
  OwningList* list;
  bool (*removes)(int);
  int accept;
  std::vector<int> visited;
};

int RemoveOrAccept(const void* item, void* arg) {
  RemovingMatch& m = *static_cast<RemovingMatch*>(arg);
  const int value = *static_cast<const int*>(item);
  m.visited.push_back(value);
  if (value == m.accept) return 1;
  if (m.removes(value)) m.list->Remove(m.list->Find(const_cast<void*>(item)));
  return 0;
}

// The walks take the next link before the test runs, so a test may remove the node it is
// given; the list's own items are heap copies, so a walk that read the removed node would
// read released memory (ASan, valgrind).
TEST(ListWalks, ATestMayRemoveTheNodeItIsGiven) {
  struct Case {
    const char* what;
    bool (*removes)(int);
    int accept;
    std::vector<int> visited_forward, left_forward;    // firstThat
    std::vector<int> visited_backward, left_backward;  // lastThat
  };
  const Case cases[] = {
      {"every node", [](int) { return true; }, -1, {0, 1, 2, 3, 4}, {}, {4, 3, 2, 1, 0}, {}},
      {"the odd ones",
       [](int v) { return v % 2 == 1; },
       -1,
       {0, 1, 2, 3, 4},
       {0, 2, 4},
       {4, 3, 2, 1, 0},
       {0, 2, 4}},
      {"all but the accepted",
       [](int) { return true; },
       2,
       {0, 1, 2},
       {2, 3, 4},
       {4, 3, 2},
       {0, 1, 2}},
  };
  for (const Case& c : cases) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (forward ? ", firstThat" : ", lastThat"));
      ztest::HeapScope scope;
      OwningList list;
      for (int i = 0; i < 5; ++i) list.Append(&i, 0);
      RemovingMatch m{&list, c.removes, c.accept, {}};
      CListNode* found =
          forward ? list.firstThat(RemoveOrAccept, &m) : list.lastThat(RemoveOrAccept, &m);
      EXPECT_EQ(m.visited, forward ? c.visited_forward : c.visited_backward);
      EXPECT_EQ(Values(list), forward ? c.left_forward : c.left_backward);
      if (c.accept < 0) {
        EXPECT_EQ(found, nullptr);
      } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*static_cast<int*>(found->Item()), c.accept);
      }
      EXPECT_TRUE(RingOk(list));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Sorted insertion and splicing

TEST_F(ListTest, AddSortedInsertsBeforeTheFirstItemNotLess) {
  int items[] = {5, 1, 9, 5, 3};
  struct Step {
    int* item;
    long index;
    std::vector<int> after;
  };
  const Step steps[] = {
      {&items[0], 0, {5}},           // empty list
      {&items[1], 0, {1, 5}},        // smallest
      {&items[2], 2, {1, 5, 9}},     // greatest: the old length
      {&items[3], 1, {1, 5, 5, 9}},  // equal: before the first equal item
      {&items[4], 1, {1, 3, 5, 5, 9}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(*step.item);
    EXPECT_EQ(list.AddSorted(step.item, 0), step.index);
    EXPECT_EQ(All(), step.after);
    EXPECT_TRUE(RingOk(list));
  }
  // The later of two equal items stands first.
  EXPECT_EQ(list.GetAt(2)->Item(), &items[3]);
  EXPECT_EQ(list.GetAt(3)->Item(), &items[0]);
}

TEST_F(ListTest, AddSortedComparesNodeItemFirstAndStopsAtTheFirstNotLess) {
  Fill(4);  // 0 1 2 3
  int two = 2;
  EXPECT_EQ(list.AddSorted(&two, 0), 2);
  EXPECT_EQ(list.log, (std::vector<std::string>{"compare 0 2", "compare 1 2", "compare 2 2"}));
}

TEST_F(ListTest, AppendListCopiesItemsInOrderWithUniqueSkippingMembers) {
  int a = 1, b = 2, a2 = 1, c = 3;
  TestList other;
  other.Append(&a, 10);
  other.Append(&b, 20);
  other.Append(&a2, 30);
  other.Append(&c, 40);
  list.Append(&v[2], 0);

  list.AppendList(other, 0);
  EXPECT_EQ(All(), (std::vector<int>{2, 1, 2, 1, 3}));
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{0, 10, 20, 30, 40}));
  EXPECT_EQ(list.GetAt(1)->Item(), &a) << "the core stores the other list's items themselves";

  list.RemoveAll();
  list.Append(&v[2], 0);
  list.AppendList(other, 1);  // 2 is held already; the second 1 meets the first
  EXPECT_EQ(All(), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{0, 10, 40}));
  EXPECT_EQ(Values(other), (std::vector<int>{1, 2, 1, 3}));
  EXPECT_TRUE(RingOk(list));
  EXPECT_TRUE(RingOk(other));
  other.log.clear();
  other.RemoveAll();  // items are not owned: nothing to release twice
}

TEST_F(ListTest, SplicingAsksThisListsOwnIsMemberAppendAndAddSorted) {
  // A list whose membership test knows more than its items, as a quick-lookup list may.
  struct Overriding : TestList {
    ~Overriding() override { RemoveAll(); }
    int IsMember(void* item) override {
      log.push_back("member " + Name(item));
      return Value(item) == 2;
    }
    void Append(void* item, unsigned long data) override {
      log.push_back("append " + Name(item));
      TestList::Append(item, data);
    }
    long AddSorted(void* item, unsigned long data) override {
      log.push_back("sorted " + Name(item));
      return TestList::AddSorted(item, data);
    }
  };
  ztest::HeapScope inner;
  TestList other;
  other.Append(&v[1], 1);
  other.Append(&v[2], 2);
  Overriding target;
  target.AppendList(other, 1);
  EXPECT_EQ(target.log, (std::vector<std::string>{"member 1", "append 1", "member 2"}));
  EXPECT_EQ(Values(target), (std::vector<int>{1}));
  target.log.clear();
  target.AppendList(other, 0);
  EXPECT_EQ(target.log, (std::vector<std::string>{"append 1", "append 2"}));
  target.RemoveAll();
  target.log.clear();
  target.AppendSortList(other);
  EXPECT_EQ(target.log, (std::vector<std::string>{"sorted 1", "sorted 2", "compare 1 2"}));
  EXPECT_EQ(Values(target), (std::vector<int>{1, 2}));
  other.log.clear();
}

TEST_F(ListTest, AppendSortListAddsEachItemOfTheOtherInOrder) {
  int items[] = {4, 0, 9, 2};
  TestList other;
  for (int& item : items) other.Append(&item, static_cast<unsigned long>(item));
  list.Append(&v[1], 1);
  list.Append(&v[5], 5);
  list.AppendSortList(other);
  EXPECT_EQ(All(), (std::vector<int>{0, 1, 2, 4, 5, 9}));
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{0, 1, 2, 4, 5, 9}));
  EXPECT_EQ(Values(other), (std::vector<int>{4, 0, 9, 2}));
  EXPECT_TRUE(RingOk(list));
}

TEST_F(ListTest, SplicingAListIntoItselfWalksTheItemsPresentAtTheCall) {
  Fill(3);
  list.AppendList(list, 0);
  EXPECT_EQ(All(), (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{100, 101, 102, 100, 101, 102}));
  list.AppendList(list, 1);
  EXPECT_EQ(list.GetLength(), 6u);

  list.RemoveAll();
  list.Append(&v[2], 0);
  list.Append(&v[1], 0);
  list.AppendSortList(list);
  EXPECT_EQ(All(), (std::vector<int>{1, 2, 2, 1}));

  // A list that places every insertion at its end would run ahead of a plain walk forever.
  list.placement = TestList::Placement::kAtEnd;
  list.AppendSortList(list);
  EXPECT_EQ(All(), (std::vector<int>{1, 2, 2, 1, 1, 2, 2, 1}));
  EXPECT_TRUE(RingOk(list));
}

TEST_F(ListTest, SplicingIntoItselfAppendsNothingWhenTheSnapshotCannotBeMade) {
  Fill(3);
  ztest::CaptureOutput capture;
  {
    ztest::FailAllocation fail(1);
    list.AppendList(list, 0);
    EXPECT_EQ(fail.Failures(), 1u);
  }
  {
    ztest::FailAllocation fail(1);
    list.AppendSortList(list);
    EXPECT_EQ(fail.Failures(), 1u);
  }
  EXPECT_EQ(capture.Stderr(), "");
  EXPECT_EQ(All(), (std::vector<int>{0, 1, 2}));
}

// ---------------------------------------------------------------------------------------
// Reversal and swapping

TEST_F(ListTest, ReverseTurnsTheRingAround) {
  list.Reverse();
  EXPECT_TRUE(RingOk(list));
  EXPECT_EQ(list.IsEmpty(), 1);
  Fill(5);
  CListNode* last = list.GetLast()->Prev();
  list.Reverse();
  EXPECT_EQ(list.GetFirst(), last);
  EXPECT_EQ(All(), (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(DataWords(list), (std::vector<unsigned long>{104, 103, 102, 101, 100}));
  EXPECT_TRUE(RingOk(list));
  list.Reverse();
  EXPECT_EQ(All(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(RingOk(list));
  EXPECT_TRUE(list.log.empty());
}

struct SwapCase {
  int length;
  int a, b;  // indexes
  std::vector<int> after;
};

TEST_F(ListTest, SwapNodesExchangesPlacesWithAllLinksConsistent) {
  const SwapCase cases[] = {
      {2, 0, 1, {1, 0}},                                       // first and last of a two-item list
      {2, 1, 0, {1, 0}},          {5, 1, 2, {0, 2, 1, 3, 4}},  // neighbours, a before b
      {5, 3, 2, {0, 1, 3, 2, 4}},                              // neighbours, b before a
      {5, 0, 4, {4, 1, 2, 3, 0}},                              // the ends
      {5, 1, 3, {0, 3, 2, 1, 4}},                              // apart
      {5, 4, 1, {0, 4, 2, 3, 1}},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + ": " + std::to_string(c.a) + "<->" +
                 std::to_string(c.b));
    list.RemoveAll();
    Fill(c.length);
    CListNode* a = list.GetAt(static_cast<unsigned long>(c.a));
    CListNode* b = list.GetAt(static_cast<unsigned long>(c.b));
    EXPECT_EQ(list.SwapNodes(a, b), 1);
    ASSERT_TRUE(RingOk(list));
    EXPECT_EQ(All(), c.after);
    EXPECT_EQ(a->Item(), &v[c.a]) << "items stay with their nodes";
    EXPECT_EQ(a->Data(), 100u + static_cast<unsigned long>(c.a));
    EXPECT_EQ(list.CachedNode(), nullptr);
    EXPECT_TRUE(RingOk(list));
  }
}

TEST_F(ListTest, SwapNodesRefusesNullTheSameNodeAndTheSentinel) {
  Fill(3);
  CListNode* a = list.GetFirst();
  list.GetAt(1);
  EXPECT_EQ(list.SwapNodes(nullptr, a), 0);
  EXPECT_EQ(list.SwapNodes(a, nullptr), 0);
  EXPECT_EQ(list.SwapNodes(a, list.Sentinel()), 0);
  EXPECT_EQ(list.SwapNodes(list.Sentinel(), a), 0);
  EXPECT_EQ(list.CachedIndex(), 1u) << "a refused pair leaves the cache";
  EXPECT_NE(list.CachedNode(), nullptr);
  EXPECT_EQ(list.SwapNodes(a, a), 0);
  EXPECT_EQ(list.CachedNode(), nullptr) << "the same node twice still empties the cache";
  EXPECT_EQ(All(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.GetLast(), list.Sentinel());
  EXPECT_TRUE(RingOk(list));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Gathering nodes, and walking them while the list grows

TEST(NodeArrangement, GathersAtMostTheLimitAndNothingWhenTheHeapIsOut) {
  ztest::HeapScope scope;
  int v[4] = {0, 1, 2, 3};
  TestList list;
  for (int& item : v) list.Append(&item, 0);
  zl::NodeArray nodes;
  ASSERT_TRUE(zl::gather_nodes(list, nodes, 2));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0], list.GetFirst());
  EXPECT_EQ(nodes[1], list.GetNext(list.GetFirst()));
  ztest::FailAllocation fail(1);
  EXPECT_FALSE(zl::gather_nodes(list, nodes));
  EXPECT_TRUE(nodes.empty());
}

TEST(NodeArrangement, ASelfSpliceVisitsOnlyTheNodesPresentAtTheCall) {
  ztest::HeapScope scope;
  int v[3] = {0, 1, 2};
  TestList list;
  for (int& item : v) list.Append(&item, 0);
  int visited = 0;
  zl::for_each_node(list, list, [&](CListNode* node) {
    ++visited;
    list.Append(node->Item(), 0);
    return true;
  });
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 0, 1, 2}));
  int stopped = 0;
  zl::for_each_node(list, list, [&](CListNode*) { return ++stopped < 2; });
  EXPECT_EQ(stopped, 2);
}

// ---------------------------------------------------------------------------------------
// The node's copy and item setter, and the raw ring steps

// A list that walks its ring through the raw steps a derived list uses.
class RawWalkList : public TestList {
 public:
  // The items met from the sentinel along next (forward) or prev, back to the sentinel.
  std::vector<int> Walk(bool forward) {
    std::vector<int> met;
    for (CListNode* n = forward ? Next(Last()) : Prev(Last()); n != Last();
         n = forward ? Next(n) : Prev(n))
      met.push_back(Value(n->Item()));
    return met;
  }
  // The sentinel's neighbours are the end nodes, even while the list is empty.
  bool EndsAreTheSentinelsNeighbours() {
    return Next(Last()) == (IsEmpty() ? Last() : GetFirst()) &&
           Prev(Last()) == (IsEmpty() ? Last() : GetLast()->Prev());
  }
};

TEST(ListNode, CopyTakesAllFourFieldsAndSetItemReleasesNothing) {
  ztest::HeapScope scope;
  int v[3] = {1, 2, 3};
  TestList list;
  for (int& item : v) list.Append(&item, static_cast<unsigned long>(item) * 10);
  CListNode* middle = list.GetNext(list.GetFirst());
  CListNode copy(*middle);
  EXPECT_EQ(copy.Item(), &v[1]);
  EXPECT_EQ(copy.Data(), 20u);
  EXPECT_EQ(copy.Next(), middle->Next());
  EXPECT_EQ(copy.Prev(), middle->Prev());
  EXPECT_EQ(list.GetNext(copy.Prev()), middle) << "copying a node leaves the ring as it was";

  int replacement = 9;
  middle->SetItem(&replacement);
  EXPECT_EQ(middle->Item(), &replacement);
  EXPECT_EQ(middle->Data(), 20u);
  EXPECT_EQ(copy.Item(), &v[1]);
  EXPECT_TRUE(list.log.empty()) << "SetItem hands nothing to DeleteItem";
  EXPECT_EQ(Values(list), (std::vector<int>{1, 9, 3}));
  EXPECT_TRUE(RingOk(list));
}

TEST(ListNode, RawStepsGoRoundTheRingThroughTheSentinel) {
  ztest::HeapScope scope;
  int v[3] = {1, 2, 3};
  RawWalkList list;
  EXPECT_EQ(list.Walk(true), std::vector<int>{});
  EXPECT_TRUE(list.EndsAreTheSentinelsNeighbours());
  for (int& item : v) list.Append(&item, 0);
  EXPECT_EQ(list.Walk(true), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.Walk(false), (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(list.EndsAreTheSentinelsNeighbours());
}

TEST_F(ListTest, NeighboursOfNoNodeAreNone) {
  Fill(2);
  EXPECT_EQ(list.GetNext(nullptr), nullptr);
  EXPECT_EQ(list.GetPrev(nullptr), nullptr);
  EXPECT_EQ(All(), (std::vector<int>{0, 1}));
}

TEST(ListSentinel, LinkBeforeWithoutASentinelAnswersZeroAndAllocatesNothing) {
  ztest::HeapScope scope;
  ztest::CaptureOutput capture;
  std::optional<TestList> list;
  ztest::EmplaceRefusingFirst(list);
  ASSERT_EQ(list->Sentinel(), nullptr);
  int item = 4;
  CListNode stray(&item, 0);
  const unsigned long allocations = zolista_heap_allocations();
  EXPECT_EQ(list->Link(&stray, &item, 1), 0);
  EXPECT_EQ(zolista_heap_allocations(), allocations);
  EXPECT_EQ(stray.Next(), nullptr) << "the node passed in is not linked to";
  EXPECT_EQ(list->GetLength(), 0u);
  list->Append(&item, 1);  // the list still makes its sentinel once asked to insert
  EXPECT_EQ(Values(*list), (std::vector<int>{4}));
  EXPECT_TRUE(RingOk(*list));
  list.reset();
  EXPECT_EQ(capture.Stderr(), ztest::Line(zl::site::kListSentinel));
}

// A node type of a host: its own node exchange refuses no node and itself.
struct SwappingNode : CListNode {
  using CListNode::CListNode;
  int SwapWith(CListNode* other) { return swapNode(other); }
};

TEST(ListNode, NodeExchangeRefusesNoNodeAndItself) {
  int item = 1;
  SwappingNode node(&item, 5);
  node.SetNext(&node);
  node.SetPrev(&node);
  EXPECT_EQ(node.SwapWith(nullptr), 0);
  EXPECT_EQ(node.SwapWith(&node), 0);
  EXPECT_EQ(node.Next(), &node);
  EXPECT_EQ(node.Prev(), &node);
  EXPECT_EQ(node.Item(), &item);
}

// Remove closes the ring around the node, then releases its item, and only then counts the
// node out and empties the cache: DeleteItem sees the length with the node still counted.
TEST(ListRemoval, DeleteItemRunsBeforeTheLengthCountsTheNodeOut) {
  ztest::HeapScope scope;
  struct WatchingList : CDLList {
    ~WatchingList() override { RemoveAll(); }
    void DeleteItem(void*) override { seen.push_back(GetLength()); }
    void* CopyItem(const void* item) override { return const_cast<void*>(item); }
    int CompareItem(const void*, const void*) override { return 0; }
    std::vector<unsigned long> seen;
  } list;
  int items[3] = {0, 1, 2};
  for (int& item : items) list.Append(&item, 0);
  list.Remove(list.GetAt(1));
  EXPECT_EQ(list.seen, (std::vector<unsigned long>{3}));
  EXPECT_EQ(list.GetLength(), 2u);
  list.RemoveAll();
  EXPECT_EQ(list.seen, (std::vector<unsigned long>{3, 2, 1}));
}

// What the list answers inside DeleteItem: the ring without the leaving node, the length
// still counting it; and a hook that removes another node by the links leaves a sound list.
TEST(ListRemoval, InsideDeleteItemTheLinksSkipTheLeavingNodeAndTheLengthStillCountsIt) {
  ztest::HeapScope scope;
  struct WatchingList : CDLList {
    ~WatchingList() override {
      watch = false;
      RemoveAll();
    }
    void DeleteItem(void* item) override {
      if (!watch) return;
      std::string walked;
      for (CListNode* n = GetFirst(); n != nullptr; n = GetNext(n))
        walked += *static_cast<const char*>(n->Item());
      seen.push_back(walked + " length " + std::to_string(GetLength()) + " empty " +
                     std::to_string(IsEmpty()) + " member " + std::to_string(IsMember(item)));
      if (*static_cast<const char*>(item) == 'b' && GetFirst() != nullptr) Remove(GetFirst());
    }
    void* CopyItem(const void* item) override { return const_cast<void*>(item); }
    int CompareItem(const void* a, const void* b) override {
      return *static_cast<const char*>(a) - *static_cast<const char*>(b);
    }
    std::vector<std::string> seen;
    bool watch = true;
  } list;
  char items[] = "abcd";
  for (char& item : items)
    if (item != '\0') list.Append(&item, 0);
  ASSERT_NE(list.GetAt(1), nullptr);  // b's node in the cache
  list.Remove(list.GetAt(1));         // b leaves; its hook removes a, the first
  // Inside a's hook, both leaving nodes are still counted.
  EXPECT_EQ(list.seen, (std::vector<std::string>{"acd length 4 empty 0 member 0",
                                                 "cd length 4 empty 0 member 0"}));
  EXPECT_EQ(list.GetLength(), 2u);
  EXPECT_TRUE(ztest::RingOk(list));
  EXPECT_EQ(*static_cast<const char*>(list.GetAt(1)->Item()), 'd');
  list.seen.clear();
  list.Remove(list.GetAt(1));
  list.Remove(list.GetAt(0));  // the last one: the ring is empty, the length still 1
  EXPECT_EQ(list.seen, (std::vector<std::string>{"c length 2 empty 0 member 0",
                                                 " length 1 empty 1 member 0"}));
  EXPECT_EQ(list.GetLength(), 0u);
  EXPECT_TRUE(ztest::RingOk(list));
}
