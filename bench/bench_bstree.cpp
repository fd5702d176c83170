// The string slot tree beside std::map (and Abseil's maps, bench/peers.h) doing the same work:
// adding and finding slots (cost of the depth, here random order), reading by rank (a walk from
// the nearer end) and copying a whole tree (a rebuild of minimal height).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "peers.h"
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

// Adding and finding slots are beside their peers at the end of this file.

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
BENCHMARK(BM_TreeGetRank)->SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_MapAdvance)->SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_TreeCopy)->SIZES->Complexity(benchmark::oNLogN);
BENCHMARK(BM_MapCopy)->SIZES->Complexity(benchmark::oN);

// ---- side by side with the map peers: BM_BSTree_<Op>_<Impl>/n (bench/peers.h) ----------
//
// The same n pairs of 12-character slots in a random order as every text map peer: Build
// adds them to an empty tree (the teardown untimed, heap bytes per slot reported), GetValue
// looks every slot up once per n iterations in a random order.

std::unique_ptr<CBSTStrPair> TreeBuild(const zbench::TextPairs& pairs) {
  auto tree = std::make_unique<CBSTStrPair>();
  unsigned long data = 0;
  for (const auto& [slot, value] : pairs) tree->Add(Text(slot), Text(value), data++);
  return tree;
}

void ZolistaBuildBench(benchmark::State& state) {
  const zbench::TextPairs pairs = zbench::KeyedPairs(state.range(0));
  zbench::TimeBuilds(state, [&] { return TreeBuild(pairs); });
}
ZBENCH_SIDE(ZolistaBuildBench, "BSTree", "Build", "Zolista", oNLogN);
ZBENCH_TEXT_MAP_PEERS(zbench::TextMapBuild, "BSTree", "Build", oNLogN);

void ZolistaGetValueBench(benchmark::State& state) {
  const zbench::TextPairs pairs = zbench::KeyedPairs(state.range(0));
  const auto tree = TreeBuild(pairs);
  zbench::TimeLookups(state, zbench::SlotsOf(pairs),
                      [&](const std::string& slot) { return tree->GetValue(Text(slot), nullptr); });
}
ZBENCH_SIDE(ZolistaGetValueBench, "BSTree", "GetValue", "Zolista", oLogN);
ZBENCH_TEXT_MAP_PEERS(zbench::TextMapGetValue, "BSTree", "GetValue", oLogN);

}  // namespace

BENCHMARK_MAIN();
