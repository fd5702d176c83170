// Costs of the doubly linked list beside std::list doing the same work: index loops through
// the last-access cache, the constant-time link operations, and the linear whole-list ones.
#include <benchmark/benchmark.h>

#include <list>
#include <vector>

#include "zolista/dllist.h"

namespace {

// A list that stores its items as given and releases nothing.
class IntList : public CDLList {
 public:
  // The list is emptied here, while a virtual call to DeleteItem still reaches the override below;
  // once the base destructor runs, calls dispatch to the base class instead.
  ~IntList() override { RemoveAll(); }
  // Items are owned elsewhere, by the static vector in Items() or by a local variable of a
  // benchmark, so releasing one here would free memory the list does not own.
  void DeleteItem(void*) override {}
  // Hands back the same pointer, so a copy made through this hook shares its items with the source
  // list.
  void* CopyItem(const void* item) override { return const_cast<void*>(item); }
  // The sign of the difference gives the order, as with strcmp. The subtraction cannot overflow
  // because the items hold 0 up to 999999 at the largest size registered here.
  int CompareItem(const void* a, const void* b) override {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
  }
};

// The one backing store for the items of both kinds of list. It only grows, and growing may move
// it, so pointers taken from an earlier, smaller call must not be used after a larger one. Each
// benchmark holds one list at a time and asks for one size, which keeps to that rule.
std::vector<int>& Items(std::size_t n) {
  static std::vector<int> items;
  // A request for 100 after one for 1000 changes nothing and returns all 1000 items, so callers
  // must count to their own n and not to size().
  if (items.size() < n) {
    items.resize(n);
    for (std::size_t i = 0; i < n; ++i) items[i] = static_cast<int>(i);
  }
  return items;
}

// Adds to whatever the list already holds, with the index as the data word. Items() is called once
// before the loop, so the vector reaches its full size before the first address is taken.
void Fill(IntList& list, std::size_t n) {
  std::vector<int>& items = Items(n);
  for (std::size_t i = 0; i < n; ++i) list.Append(&items[i], i);
}

std::list<int*> StdFill(std::size_t n) {
  std::vector<int>& items = Items(n);
  std::list<int*> list;
  for (std::size_t i = 0; i < n; ++i) list.push_back(&items[i]);
  return list;
}

// ---- one step of a walk: GetAt(i) through the cache, GetNext, GetPrev ------------------
//
// Named BM_DLList_<Op>_<Impl>/n with Impl Zolista or Std; each op over n items, so the
// time per item is the cost of one step. The std peer of every op is the same iterator loop
// over a std::list, forwards or backwards (the nodes lie in rising address order, so a
// backward walk of a large list misses the prefetcher on either side).

void GetAtForward(benchmark::State& state) {
  const unsigned long n = static_cast<unsigned long>(state.range(0));
  IntList list;
  Fill(list, n);
  // One iteration is a whole walk of n steps, which is why the fit is linear. Each index is one
  // above the last, so the cached node is one link away; starting from an end for each call would
  // make the walk quadratic.
  for (auto _ : state)
    for (unsigned long i = 0; i < n; ++i) benchmark::DoNotOptimize(list.GetAt(i));
  state.SetComplexityN(state.range(0));
}

void GetAtBackward(benchmark::State& state) {
  const unsigned long n = static_cast<unsigned long>(state.range(0));
  IntList list;
  Fill(list, n);
  // The index is unsigned, so the test comes before the decrement: n = 3 visits 2, 1, 0 and stops.
  // A test of i >= 0 would hold forever.
  for (auto _ : state)
    for (unsigned long i = n; i-- > 0;) benchmark::DoNotOptimize(list.GetAt(i));
  state.SetComplexityN(state.range(0));
}

void GetNextWalk(benchmark::State& state) {
  IntList list;
  Fill(list, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    for (CListNode* n = list.GetFirst(); n; n = list.GetNext(n)) benchmark::DoNotOptimize(n);
  state.SetComplexityN(state.range(0));
}

void GetPrevWalk(benchmark::State& state) {
  IntList list;
  Fill(list, static_cast<std::size_t>(state.range(0)));
  // GetLast() is used as an end marker behind the last item, not as an item, so the walk starts at
  // the node before it and ends when GetPrev returns null.
  for (auto _ : state)
    for (CListNode* n = list.GetPrev(list.GetLast()); n; n = list.GetPrev(n))
      benchmark::DoNotOptimize(n);
  state.SetComplexityN(state.range(0));
}

void StdForward(benchmark::State& state) {
  std::list<int*> list = StdFill(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    for (int* item : list) benchmark::DoNotOptimize(item);
  state.SetComplexityN(state.range(0));
}

void StdBackward(benchmark::State& state) {
  std::list<int*> list = StdFill(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    for (auto it = list.rbegin(); it != list.rend(); ++it) benchmark::DoNotOptimize(*it);
  state.SetComplexityN(state.range(0));
}

// The benchmark name is given apart from the function because StdForward and StdBackward each
// serve as the peer of two operations and are registered twice. The sizes are 1000, 10000, 100000
// and 1000000.
#define STEP(fn, name) \
  BENCHMARK(fn)->Name(name)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN)
STEP(GetAtForward, "BM_DLList_GetAtForward_Zolista");
STEP(StdForward, "BM_DLList_GetAtForward_Std");
STEP(GetAtBackward, "BM_DLList_GetAtBackward_Zolista");
STEP(StdBackward, "BM_DLList_GetAtBackward_Std");
STEP(GetNextWalk, "BM_DLList_GetNext_Zolista");
STEP(StdForward, "BM_DLList_GetNext_Std");
STEP(GetPrevWalk, "BM_DLList_GetPrev_Zolista");
STEP(StdBackward, "BM_DLList_GetPrev_Std");

// ---- constant-time operations on a list of n items -------------------------------------

void BM_AppendRemove(benchmark::State& state) {
  IntList list;
  Fill(list, static_cast<std::size_t>(state.range(0)));
  // One local variable serves for each insertion: the list keeps only its address, DeleteItem
  // leaves it alone, and it is out of the list again before the iteration ends.
  int item = 0;
  for (auto _ : state) {
    list.Append(&item, 0);
    // The appended node sits just before the end marker, so this takes out the same node again and
    // the list is back at n items for the next iteration.
    list.Remove(list.GetLast()->Prev());
  }
  state.SetComplexityN(state.range(0));
}

void BM_StdPushPopBack(benchmark::State& state) {
  std::list<int*> list = StdFill(static_cast<std::size_t>(state.range(0)));
  int item = 0;
  for (auto _ : state) {
    list.push_back(&item);
    list.pop_back();
  }
  state.SetComplexityN(state.range(0));
}

void BM_PrependRemove(benchmark::State& state) {
  IntList list;
  Fill(list, static_cast<std::size_t>(state.range(0)));
  int item = 0;
  for (auto _ : state) {
    list.Prepend(&item, 0);
    list.Remove(list.GetFirst());
  }
  state.SetComplexityN(state.range(0));
}

void BM_StdPushPopFront(benchmark::State& state) {
  std::list<int*> list = StdFill(static_cast<std::size_t>(state.range(0)));
  int item = 0;
  for (auto _ : state) {
    list.push_front(&item);
    list.pop_front();
  }
  state.SetComplexityN(state.range(0));
}

void BM_InsertRemoveMiddle(benchmark::State& state) {
  const unsigned long n = static_cast<unsigned long>(state.range(0));
  IntList list;
  Fill(list, n);
  // Found once before the timed loop, so the walk to the middle is not counted. The node itself is
  // never removed, so the pointer stays valid throughout.
  CListNode* middle = list.GetAt(n / 2);
  int item = 0;
  for (auto _ : state) {
    list.Insert(middle, &item, 0);
    // Insert places the new node in front of middle, so it is the previous node that has to go;
    // removing middle itself would leave the next iteration with a dead pointer.
    list.Remove(middle->Prev());
  }
  state.SetComplexityN(state.range(0));
}

void BM_StdInsertEraseMiddle(benchmark::State& state) {
  std::list<int*> list = StdFill(static_cast<std::size_t>(state.range(0)));
  auto middle = list.begin();
  // Advancing a list iterator takes linear time, so it is done before timing starts.
  std::advance(middle, state.range(0) / 2);
  int item = 0;
  // insert returns the iterator of the new element, which erase removes at once. Iterators of a
  // std::list survive changes to other elements, so middle can be reused.
  for (auto _ : state) list.erase(list.insert(middle, &item));
  state.SetComplexityN(state.range(0));
}

void BM_GetLength(benchmark::State& state) {
  IntList list;
  Fill(list, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(list.GetLength());
  state.SetComplexityN(state.range(0));
}

void BM_StdSize(benchmark::State& state) {
  std::list<int*> list = StdFill(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(list.size());
  state.SetComplexityN(state.range(0));
}

// The steps are 100, 10000 and 1000000 items. The fit to a constant describes the results well
// only if the time stays flat over that range.
#define CONSTANT_TIME(bm) \
  BENCHMARK(bm)->RangeMultiplier(100)->Range(100, 1000000)->Complexity(benchmark::o1)
CONSTANT_TIME(BM_AppendRemove);
CONSTANT_TIME(BM_StdPushPopBack);
CONSTANT_TIME(BM_PrependRemove);
CONSTANT_TIME(BM_StdPushPopFront);
CONSTANT_TIME(BM_InsertRemoveMiddle);
CONSTANT_TIME(BM_StdInsertEraseMiddle);
CONSTANT_TIME(BM_GetLength);
CONSTANT_TIME(BM_StdSize);

// ---- linear whole-list operations ------------------------------------------------------

// Filling and emptying: RemoveAll (with the fill it needs) against push_back + clear.
void BM_FillRemoveAll(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  IntList list;
  for (auto _ : state) {
    Fill(list, n);
    // Besides being measured, this brings the list back to empty; without it each Fill would add
    // another n items and the iterations would grow.
    list.RemoveAll();
  }
  state.SetComplexityN(state.range(0));
}

void BM_StdFillClear(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<int>& items = Items(n);
  std::list<int*> list;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) list.push_back(&items[i]);
    list.clear();
  }
  state.SetComplexityN(state.range(0));
}

void BM_Reverse(benchmark::State& state) {
  IntList list;
  Fill(list, static_cast<std::size_t>(state.range(0)));
  // The list is not restored between iterations: each pass turns round what the last one left, and
  // either direction has the same number of nodes to relink.
  for (auto _ : state) list.Reverse();
  state.SetComplexityN(state.range(0));
}

void BM_StdReverse(benchmark::State& state) {
  std::list<int*> list = StdFill(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) list.reverse();
  state.SetComplexityN(state.range(0));
}

#define LINEAR_TIME(bm) \
  BENCHMARK(bm)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN)
LINEAR_TIME(BM_FillRemoveAll);
LINEAR_TIME(BM_StdFillClear);
LINEAR_TIME(BM_Reverse);
LINEAR_TIME(BM_StdReverse);

}  // namespace

BENCHMARK_MAIN();
