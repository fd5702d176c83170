// The string slot tree beside std::map doing the same work: adding and finding slots (cost
// of the depth, here random order), reading by rank (a walk from the nearer end) and copying
// a whole tree (a rebuild of minimal height).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "zolista/bstree.h"

namespace {

using StdSlots = std::map<std::string, std::pair<std::string, unsigned long>>;

// n distinct slot names in a random order (the same order on every call).
std::vector<std::string> Slots(long n) {
  std::vector<std::string> slots;
  char text[32];
  for (long i = 0; i < n; ++i) {
    std::snprintf(text, sizeof text, "slot%08ld", i);
    slots.push_back(text);
  }
  std::shuffle(slots.begin(), slots.end(), std::mt19937(12345));
  return slots;
}

char* Text(const std::string& s) { return const_cast<char*>(s.c_str()); }

void Fill(CBSTStrPair& tree, const std::vector<std::string>& slots) {
  for (size_t i = 0; i < slots.size(); ++i) tree.Add(Text(slots[i]), Text(slots[i]), i);
}

void Fill(StdSlots& map, const std::vector<std::string>& slots) {
  for (size_t i = 0; i < slots.size(); ++i) map[slots[i]] = {slots[i], i};
}

void BM_TreeAdd(benchmark::State& state) {
  std::vector<std::string> slots = Slots(state.range(0));
  for (auto _ : state) {
    CBSTStrPair tree;
    Fill(tree, slots);
    benchmark::DoNotOptimize(tree.Root());
  }
  state.SetComplexityN(state.range(0));
}

void BM_MapAdd(benchmark::State& state) {
  std::vector<std::string> slots = Slots(state.range(0));
  for (auto _ : state) {
    StdSlots map;
    Fill(map, slots);
    benchmark::DoNotOptimize(map.size());
  }
  state.SetComplexityN(state.range(0));
}

void BM_TreeGetValue(benchmark::State& state) {
  std::vector<std::string> slots = Slots(state.range(0));
  CBSTStrPair tree;
  Fill(tree, slots);
  unsigned long data = 0;
  for (auto _ : state)
    for (const std::string& s : slots) benchmark::DoNotOptimize(tree.GetValue(Text(s), &data));
  state.SetComplexityN(state.range(0));
}

void BM_MapFind(benchmark::State& state) {
  std::vector<std::string> slots = Slots(state.range(0));
  StdSlots map;
  Fill(map, slots);
  for (auto _ : state)
    for (const std::string& s : slots) benchmark::DoNotOptimize(map.find(s));
  state.SetComplexityN(state.range(0));
}

// Rank n/4: the walk from the nearer end visits about a quarter of the tree.
void BM_TreeGetRank(benchmark::State& state) {
  CBSTStrPair tree;
  Fill(tree, Slots(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(tree.GetRank(tree.Nodes() / 4));
  state.SetComplexityN(state.range(0));
}

void BM_MapAdvance(benchmark::State& state) {
  StdSlots map;
  Fill(map, Slots(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(std::next(map.begin(), static_cast<long>(map.size() / 4) - 1));
  state.SetComplexityN(state.range(0));
}

void BM_TreeCopy(benchmark::State& state) {
  CBSTStrPair source;
  Fill(source, Slots(state.range(0)));
  for (auto _ : state) {
    CBSTStrPair copy(source);
    benchmark::DoNotOptimize(copy.Root());
  }
  state.SetComplexityN(state.range(0));
}

void BM_MapCopy(benchmark::State& state) {
  StdSlots source;
  Fill(source, Slots(state.range(0)));
  for (auto _ : state) {
    StdSlots copy(source);
    benchmark::DoNotOptimize(copy.size());
  }
  state.SetComplexityN(state.range(0));
}

#define SIZES RangeMultiplier(10)->Range(1000, 100000)
BENCHMARK(BM_TreeAdd)->SIZES->Complexity(benchmark::oNLogN);
BENCHMARK(BM_MapAdd)->SIZES->Complexity(benchmark::oNLogN);
BENCHMARK(BM_TreeGetValue)->SIZES->Complexity(benchmark::oNLogN);
BENCHMARK(BM_MapFind)->SIZES->Complexity(benchmark::oNLogN);
BENCHMARK(BM_TreeGetRank)->SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_MapAdvance)->SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_TreeCopy)->SIZES->Complexity(benchmark::oNLogN);
BENCHMARK(BM_MapCopy)->SIZES->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
