// peers.h - the standard and Abseil containers that the benchmarks set beside the library's,
// and the inputs they share.
//
// Names: every side-by-side benchmark is BM_<Family>_<Op>_<Impl>/n, where Impl is Zolista,
// Std, AbslBtree or AbslFlatHash and n the number of elements (10^3 to 10^6), so one op's
// implementations line up in one run and in its JSON output. The Abseil peers exist only
// when the benchmarks were built with Abseil (ZBENCH_HAVE_ABSL); the library never uses it.
#ifndef ZOLISTA_BENCH_PEERS_H
#define ZOLISTA_BENCH_PEERS_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if ZBENCH_HAVE_ABSL
#include "absl/container/btree_map.h"
#include "absl/container/flat_hash_map.h"
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zbench {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// The text map peers of the container and the slot tree.
using StdTextMap = std::map<std::string, std::string>;
// The identifier peers of the identifier list: identifier -> data word.
using StdIdMap = std::map<std::uint32_t, unsigned long>;
#if ZBENCH_HAVE_ABSL
using AbslBtreeIdMap = absl::btree_map<std::uint32_t, unsigned long>;
using AbslFlatIdMap = absl::flat_hash_map<std::uint32_t, unsigned long>;
#endif
#if ZBENCH_HAVE_ABSL
using AbslBtreeTextMap = absl::btree_map<std::string, std::string>;
using AbslFlatTextMap = absl::flat_hash_map<std::string, std::string>;
#endif

// n distinct pairs in a random order, the same on every call: 12-character slots
// "slot-0000042" and values of 8 characters, so neither fits a short-string buffer's
// advantage more than the other.
inline TextPairs KeyedPairs(long n) {
  TextPairs pairs;
  pairs.reserve(static_cast<std::size_t>(n));
  char slot[32], value[32];
  for (long i = 0; i < n; ++i) {
    std::snprintf(slot, sizeof slot, "slot-%07ld", i);
    std::snprintf(value, sizeof value, "v%07ld", (i * 7919) % 10000000);
    pairs.emplace_back(slot, value);
  }
  std::shuffle(pairs.begin(), pairs.end(), std::mt19937(2026));
  return pairs;
}

// Bytes in use on the C heap (glibc), blocks mapped on their own included; 0 where that
// cannot be read.
inline long HeapBytesInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
#else
  return 0;
#endif
}

// Builds one container of n elements with `build` outside the timing, and reports the heap
// bytes it holds per element as the counter "bytes_per_elem".
template <class Build>
void CountBytesPerElement(benchmark::State& state, Build build) {
  const long before = HeapBytesInUse();
  {
    auto kept = build();
    state.counters["bytes_per_elem"] =
        static_cast<double>(HeapBytesInUse() - before) / static_cast<double>(state.range(0));
    benchmark::DoNotOptimize(&kept);
  }
}

// Runs make() once per iteration, timed, and drops what it made untimed; the first,
// untimed build also reports the heap bytes per element.
template <class Make>
void TimeBuilds(benchmark::State& state, Make make) {
  CountBytesPerElement(state, make);
  for (auto _ : state) {
    auto made = make();
    benchmark::DoNotOptimize(made.get());
    state.PauseTiming();
    made.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// One find(key) per iteration, cycling through `keys` in a random order.
template <class Key, class Find>
void TimeLookups(benchmark::State& state, std::vector<Key> keys, Find find) {
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(find(keys[i]));
    if (++i == keys.size()) i = 0;
  }
  state.SetComplexityN(state.range(0));
}

inline std::vector<std::string> SlotsOf(const TextPairs& pairs) {
  std::vector<std::string> slots;
  slots.reserve(pairs.size());
  for (const auto& pair : pairs) slots.push_back(pair.first);
  return slots;
}

template <class Map>
std::unique_ptr<Map> BuildTextMap(const TextPairs& pairs) {
  auto map = std::make_unique<Map>();
  for (const auto& [slot, value] : pairs) (*map)[slot] = value;
  return map;
}

// The text map peers' Build (operator[] of KeyedPairs(n)) and GetValue (find of every slot).
template <class Map>
void TextMapBuild(benchmark::State& state) {
  const TextPairs pairs = KeyedPairs(state.range(0));
  TimeBuilds(state, [&] { return BuildTextMap<Map>(pairs); });
}
template <class Map>
void TextMapGetValue(benchmark::State& state) {
  const TextPairs pairs = KeyedPairs(state.range(0));
  const auto map = BuildTextMap<Map>(pairs);
  TimeLookups(state, SlotsOf(pairs),
              [&](const std::string& slot) { return map->find(slot)->second.data(); });
}

}  // namespace zbench

// Registers one side-by-side benchmark under its regular name, over 10^3 to 10^6 elements.
#define ZBENCH_SIDE(fn, family, op, impl, complexity) \
  BENCHMARK(fn)                                       \
      ->Name("BM_" family "_" op "_" impl)            \
      ->RangeMultiplier(10)                           \
      ->Range(1000, 1000000)                          \
      ->Complexity(benchmark::complexity)

// Its arguments where the build has Abseil, nothing otherwise.
#if ZBENCH_HAVE_ABSL
#define ZBENCH_ABSL(...) __VA_ARGS__
#else
#define ZBENCH_ABSL(...)
#endif

// The same for each peer of a kind: fn is a template over the peer type.
#define ZBENCH_PEERS(fn, StdPeer, BtreePeer, FlatPeer, family, op, complexity) \
  ZBENCH_SIDE(fn<StdPeer>, family, op, "Std", complexity);                     \
  ZBENCH_ABSL(ZBENCH_SIDE(fn<BtreePeer>, family, op, "AbslBtree", complexity); \
              ZBENCH_SIDE(fn<FlatPeer>, family, op, "AbslFlatHash", complexity))
#define ZBENCH_TEXT_MAP_PEERS(fn, family, op, complexity)                                         \
  ZBENCH_PEERS(fn, zbench::StdTextMap, zbench::AbslBtreeTextMap, zbench::AbslFlatTextMap, family, \
               op, complexity)
#define ZBENCH_ID_MAP_PEERS(fn, family, op, complexity)                                         \
  ZBENCH_PEERS(fn, zbench::StdIdMap, zbench::AbslBtreeIdMap, zbench::AbslFlatIdMap, family, op, \
               complexity)

#endif  // ZOLISTA_BENCH_PEERS_H
