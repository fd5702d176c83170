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

void Range(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
}

void BM_StrListTextsRange(benchmark::State& state) {
  CStrList list;
  for (long i = 0; i < state.range(0); ++i) list.Append(Word(i).c_str(), i);
  for (auto _ : state) {
    unsigned long sum = 0;
    for (auto [text, data] : zolista::texts(list)) sum += data + static_cast<unsigned char>(*text);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StrListTextsRange)->Apply(Range);

// The positional loop the ranges replace: GetTextAt through the last-access cache.
void BM_StrListGetTextAtLoop(benchmark::State& state) {
  CStrList list;
  for (long i = 0; i < state.range(0); ++i) list.Append(Word(i).c_str(), i);
  for (auto _ : state) {
    unsigned long sum = 0, data = 0;
    const int n = static_cast<int>(list.GetLength());
    for (int i = 0; i < n; ++i) {
      const char* text = list.GetTextAt(i, &data);
      sum += data + static_cast<unsigned char>(*text);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StrListGetTextAtLoop)->Apply(Range);

void BM_StdListWalk(benchmark::State& state) {
  std::list<std::pair<std::string, unsigned long>> list;
  for (long i = 0; i < state.range(0); ++i) list.emplace_back(Word(i), i);
  for (auto _ : state) {
    unsigned long sum = 0;
    for (const auto& [text, data] : list) sum += data + static_cast<unsigned char>(text[0]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdListWalk)->Apply(Range);

void BM_IdListIdsRange(benchmark::State& state) {
  CIdList list;
  for (long i = 0; i < state.range(0); ++i) list.Append(static_cast<unsigned long>(i) * 7919, i);
  for (auto _ : state) {
    unsigned long sum = 0;
    for (auto [id, data] : zolista::ids(list)) sum += id + data;
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IdListIdsRange)->Apply(Range);

void BM_StdMapIdWalk(benchmark::State& state) {
  std::map<std::uint32_t, unsigned long> map;
  for (long i = 0; i < state.range(0); ++i) map.emplace(static_cast<std::uint32_t>(i) * 7919u, i);
  for (auto _ : state) {
    unsigned long sum = 0;
    for (const auto& [id, data] : map) sum += id + data;
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdMapIdWalk)->Apply(Range);

void BM_SlotTreePairsRange(benchmark::State& state) {
  CBSTStrPair tree;
  for (long i = 0; i < state.range(0); ++i) {
    std::string slot = Word(i);
    tree.Add(&slot[0], &slot[0], i);
  }
  for (auto _ : state) {
    unsigned long sum = 0;
    for (auto [slot, value] : zolista::pairs(tree))
      sum += static_cast<unsigned char>(*slot) + static_cast<unsigned char>(*value);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SlotTreePairsRange)->Apply(Range);

void BM_StdMapSlotWalk(benchmark::State& state) {
  std::map<std::string, std::string> map;
  for (long i = 0; i < state.range(0); ++i) map.emplace(Word(i), Word(i));
  for (auto _ : state) {
    unsigned long sum = 0;
    for (const auto& [slot, value] : map)
      sum += static_cast<unsigned char>(slot[0]) + static_cast<unsigned char>(value[0]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdMapSlotWalk)->Apply(Range);

void BM_ContainerPairsRange(benchmark::State& state) {
  CzoStrListPair container;
  for (long i = 0; i < state.range(0); ++i) container.Append(Word(i).c_str(), Word(i).c_str(), i);
  for (auto _ : state) {
    unsigned long sum = 0;
    for (auto [slot, value] : zolista::pairs(container))
      sum += static_cast<unsigned char>(*slot) + static_cast<unsigned char>(*value);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContainerPairsRange)->Apply(Range);

void BM_StdListPairWalk(benchmark::State& state) {
  std::list<std::pair<std::string, std::string>> list;
  for (long i = 0; i < state.range(0); ++i) list.emplace_back(Word(i), Word(i));
  for (auto _ : state) {
    unsigned long sum = 0;
    for (const auto& [slot, value] : list)
      sum += static_cast<unsigned char>(slot[0]) + static_cast<unsigned char>(value[0]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdListPairWalk)->Apply(Range);

}  // namespace

BENCHMARK_MAIN();
