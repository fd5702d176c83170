// Range-for walks over the containers beside walks of the standard containers holding the
// same items: a string list beside std::list, the identifier list and the slot tree beside
// std::map, the slot/value container beside a std::list of pairs. Each walk reads every
// item's text (its first byte) and data word.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include "zolista/bstree.h"
#include "zolista/idlist.h"
#include "zolista/ranges.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"

namespace {

std::string Word(long i) { return "Item" + std::to_string(i * 7919 % 1000003); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
}

// What a step contributes to the walk's sum: a number itself, a text its first byte.
unsigned long Value(unsigned long n) { return n; }
unsigned long Value(const char* text) { return static_cast<unsigned char>(text[0]); }
unsigned long Value(const std::string& text) { return static_cast<unsigned char>(text[0]); }

// One range-for walk of `range` per iteration, every step read in full.
template <class Range>
void WalkEach(benchmark::State& state, Range&& range) {
  for (auto _ : state) {
    unsigned long sum = 0;
    for (auto&& [first, second] : range) sum += Value(first) + Value(second);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}

void BM_StrListTextsRange(benchmark::State& state) {
  CStrList list;
  for (long i = 0; i < state.range(0); ++i) list.Append(Word(i).c_str(), i);
  WalkEach(state, zolista::texts(list));
}
BENCHMARK(BM_StrListTextsRange)->Apply(Sizes);

// The positional loop the ranges replace: GetTextAt through the last-access cache.
void BM_StrListGetTextAtLoop(benchmark::State& state) {
  CStrList list;
  for (long i = 0; i < state.range(0); ++i) list.Append(Word(i).c_str(), i);
  for (auto _ : state) {
    unsigned long sum = 0, data = 0;
    const int n = static_cast<int>(list.GetLength());
    for (int i = 0; i < n; ++i) sum += Value(list.GetTextAt(i, &data)) + data;
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StrListGetTextAtLoop)->Apply(Sizes);

void BM_StdListWalk(benchmark::State& state) {
  std::list<std::pair<std::string, unsigned long>> list;
  for (long i = 0; i < state.range(0); ++i) list.emplace_back(Word(i), i);
  WalkEach(state, list);
}
BENCHMARK(BM_StdListWalk)->Apply(Sizes);

void BM_IdListIdsRange(benchmark::State& state) {
  CIdList list;
  for (long i = 0; i < state.range(0); ++i) list.Append(static_cast<unsigned long>(i) * 7919, i);
  WalkEach(state, zolista::ids(list));
}
BENCHMARK(BM_IdListIdsRange)->Apply(Sizes);

void BM_StdMapIdWalk(benchmark::State& state) {
  std::map<std::uint32_t, unsigned long> map;
  for (long i = 0; i < state.range(0); ++i) map.emplace(static_cast<std::uint32_t>(i) * 7919u, i);
  WalkEach(state, map);
}
BENCHMARK(BM_StdMapIdWalk)->Apply(Sizes);

void BM_SlotTreePairsRange(benchmark::State& state) {
  CBSTStrPair tree;
  for (long i = 0; i < state.range(0); ++i) {
    std::string slot = Word(i);
    tree.Add(&slot[0], &slot[0], i);
  }
  WalkEach(state, zolista::pairs(tree));
}
BENCHMARK(BM_SlotTreePairsRange)->Apply(Sizes);

void BM_StdMapSlotWalk(benchmark::State& state) {
  std::map<std::string, std::string> map;
  for (long i = 0; i < state.range(0); ++i) map.emplace(Word(i), Word(i));
  WalkEach(state, map);
}
BENCHMARK(BM_StdMapSlotWalk)->Apply(Sizes);

void BM_ContainerPairsRange(benchmark::State& state) {
  CzoStrListPair container;
  for (long i = 0; i < state.range(0); ++i) container.Append(Word(i).c_str(), Word(i).c_str(), i);
  WalkEach(state, zolista::pairs(container));
}
BENCHMARK(BM_ContainerPairsRange)->Apply(Sizes);

void BM_StdListPairWalk(benchmark::State& state) {
  std::list<std::pair<std::string, std::string>> list;
  for (long i = 0; i < state.range(0); ++i) list.emplace_back(Word(i), Word(i));
  WalkEach(state, list);
}
BENCHMARK(BM_StdListPairWalk)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
