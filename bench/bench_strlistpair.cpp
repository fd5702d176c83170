// CzoStrListPair beside a standard-library baseline doing the same work (a vector of pairs
// with a std::map index from slot to position, a std::map, a list): writing the text blob and
// the slot join, reading a blob, the four sorts, lookups and changes by name, and deleting
// half the slots.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hostutil.h"
#include "peers.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zostring.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Baseline {
  Pairs pairs;
  std::map<std::string, std::int32_t> index;
  void Append(std::string slot, std::string value) {
    index[slot] = static_cast<std::int32_t>(pairs.size());
    pairs.emplace_back(std::move(slot), std::move(value));
  }
  void Reindex() {
    index.clear();
    for (std::size_t i = 0; i < pairs.size(); ++i)
      index[pairs[i].first] = static_cast<std::int32_t>(i);
  }
};

// n pairs in random order: slots "s<k>" and values "<number> v<k>", k a permutation.
Pairs Generate(long n) {
  std::vector<long> keys(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) keys[static_cast<std::size_t>(i)] = i;
  std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
  Pairs pairs;
  for (long k : keys) pairs.emplace_back("s" + std::to_string(k), std::to_string(k % 977) + " v");
  return pairs;
}

void Load(CzoStrListPair& c, const Pairs& pairs) {
  c.SetDelimiters("=", "\n");
  for (const auto& [slot, value] : pairs) c.Append(slot.c_str(), value.c_str(), 0);
}

// The blob joined piece by piece, every append timed through the host.
void BM_GetTextBlob(benchmark::State& state) {
  CzoStrListPair c;
  Load(c, Generate(state.range(0)));
  unsigned long timed = 0, bytes = 0;
  for (auto _ : state) {
    const unsigned long before = hostutil_timer_calls();
    CzoString blob;
    c.GetTextBlob(blob);
    timed = hostutil_timer_calls() - before;
    bytes = static_cast<unsigned long>(blob.GetLength());
    benchmark::DoNotOptimize(blob.Text());
  }
  state.counters["timing_pairs"] = static_cast<double>(timed);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetTextBlob)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_StdGetTextBlob(benchmark::State& state) {
  const Pairs pairs = Generate(state.range(0));
  unsigned long bytes = 0;
  for (auto _ : state) {
    std::string blob;
    for (const auto& [slot, value] : pairs) {
      if (!blob.empty()) blob += "\n";
      blob += slot;
      blob += "=";
      blob += value;
    }
    bytes = blob.size();
    benchmark::DoNotOptimize(blob.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdGetTextBlob)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_GetSlots(benchmark::State& state) {
  CzoStrListPair c;
  Load(c, Generate(state.range(0)));
  unsigned long timed = 0;
  for (auto _ : state) {
    const unsigned long before = hostutil_timer_calls();
    CzoString slots;
    c.GetSlots(slots, ",");
    timed = hostutil_timer_calls() - before;
    benchmark::DoNotOptimize(slots.Text());
  }
  state.counters["timing_pairs"] = static_cast<double>(timed);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetSlots)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_StdGetSlots(benchmark::State& state) {
  const Pairs pairs = Generate(state.range(0));
  for (auto _ : state) {
    std::string slots;
    for (const auto& pair : pairs) {
      if (!slots.empty()) slots += ",";
      slots += pair.first;
    }
    benchmark::DoNotOptimize(slots.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdGetSlots)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

enum Blob { kPairs, kRowsOnly, kEmptyValues };

// The blobs read: the n pairs of Generate as GetTextBlob writes them; n rows without a column
// delimiter; n rows "s<i>=" with empty values.
std::string MakeBlob(Blob kind, long n) {
  if (kind == kPairs) {
    CzoStrListPair c;
    Load(c, Generate(n));
    CzoString blob;
    c.GetTextBlob(blob);
    return blob.Text();
  }
  std::string blob;
  for (long i = 0; i < n; ++i)
    blob +=
        kind == kRowsOnly ? (i ? "\ns" : "s") + std::to_string(i) : "s" + std::to_string(i) + "=\n";
  return blob;
}

// Reading a blob into an empty container, in bytes per second.
//  - AddTextBlob of pairs: every pair appended, the index set per pair.
//  - AddTextBlob of rows only: each row is a slot with the empty value; the column search that
//    failed once is not repeated for every row, so this stays linear in the text.
//  - AddTextBlobWithWorkaround of empty values: each row asks whether a slot equal ignoring
//    case is present, which a set answers in O(log n) rather than a walk of the slots.
void BM_Read(benchmark::State& state, Blob kind, int (CzoStrListPair::*reader)(const char*)) {
  const std::string blob = MakeBlob(kind, state.range(0));
  for (auto _ : state) {
    CzoStrListPair c;
    c.SetDelimiters("=", "\n");
    benchmark::DoNotOptimize((c.*reader)(blob.c_str()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blob.size()));
  state.SetComplexityN(state.range(0));
}
#define ZBENCH_READ(name, kind, reader)          \
  BENCHMARK_CAPTURE(BM_Read, name, kind, reader) \
      ->RangeMultiplier(10)                      \
      ->Range(1000, 100000)                      \
      ->Unit(benchmark::kMillisecond)            \
      ->Complexity(benchmark::oNLogN)
ZBENCH_READ(AddTextBlob, kPairs, &CzoStrListPair::AddTextBlob);
ZBENCH_READ(AddTextBlobRowsOnly, kRowsOnly, &CzoStrListPair::AddTextBlob);
ZBENCH_READ(AddTextBlobWithWorkaroundEmptyValues, kEmptyValues,
            &CzoStrListPair::AddTextBlobWithWorkaround);

// The same cutting into a vector of pairs with a std::map index.
void BM_StdAddTextBlob(benchmark::State& state) {
  const std::string blob = MakeBlob(kPairs, state.range(0));
  for (auto _ : state) {
    Baseline b;
    std::size_t p = 0;
    while (p != std::string::npos) {
      const std::size_t column = blob.find('=', p);
      const std::size_t row = blob.find('\n', column + 1);
      b.Append(blob.substr(p, column - p),
               blob.substr(column + 1, row == std::string::npos ? row : row - column - 1));
      p = row == std::string::npos ? row : row + 1;
    }
    benchmark::DoNotOptimize(b.pairs.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * blob.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdAddTextBlob)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

enum Kind { kSort, kSortAsNumber, kSortByValue, kSortByValueAsNumber };

// Each sort applied to a freshly loaded, shuffled container (the loading is not timed). Items
// are pairs: the items-per-second figure gives the time per pair.
void BM_Sort(benchmark::State& state, Kind kind) {
  const Pairs pairs = Generate(state.range(0));
  CStrList slots, values;
  for (const auto& [slot, value] : pairs) {
    // Numeric sorts read numbers: give the slots one.
    slots.Append(kind == kSortAsNumber ? slot.c_str() + 1 : slot.c_str(), 0);
    values.Append(value.c_str(), 0);
  }
  CzoStrListPair c;
  for (auto _ : state) {
    state.PauseTiming();
    c.UnLoadAllSlots(slots, values, 1);
    state.ResumeTiming();
    switch (kind) {
      case kSort:
        benchmark::DoNotOptimize(c.Sort());
        break;
      case kSortAsNumber:
        benchmark::DoNotOptimize(c.SortAsNumber());
        break;
      case kSortByValue:
        benchmark::DoNotOptimize(c.SortByValue());
        break;
      case kSortByValueAsNumber:
        benchmark::DoNotOptimize(c.SortByValueAsNumber());
        break;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
#define ZBENCH_SORT(bench, name, kind) \
  BENCHMARK_CAPTURE(bench, name, kind) \
      ->RangeMultiplier(10)            \
      ->Range(1000, 1000000)           \
      ->Unit(benchmark::kMillisecond)  \
      ->Complexity(benchmark::oNLogN)
ZBENCH_SORT(BM_Sort, Sort, kSort);
ZBENCH_SORT(BM_Sort, SortAsNumber, kSortAsNumber);
ZBENCH_SORT(BM_Sort, SortByValue, kSortByValue);
ZBENCH_SORT(BM_Sort, SortByValueAsNumber, kSortByValueAsNumber);

// Letters A to Z folded to lower case, other bytes by value.
bool FoldedLess(const std::string& a, const std::string& b) {
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
  });
}

std::uint32_t Number(const std::string& text) {
  return static_cast<std::uint32_t>(std::atol(text.c_str()));
}

// The baseline: std::sort of the same pairs in a vector by the same comparison, its key read
// from the strings at each comparison (the tie rules aside).
void BM_StdSort(benchmark::State& state, Kind kind) {
  Pairs pairs = Generate(state.range(0));
  if (kind == kSortAsNumber)
    for (auto& pair : pairs) pair.first.erase(0, 1);
  Pairs sorted;
  for (auto _ : state) {
    state.PauseTiming();
    sorted = pairs;
    state.ResumeTiming();
    using Pair = Pairs::value_type;
    switch (kind) {
      case kSort:
        std::sort(sorted.begin(), sorted.end(),
                  [](const Pair& x, const Pair& y) { return x.first < y.first; });
        break;
      case kSortAsNumber:
        std::sort(sorted.begin(), sorted.end(),
                  [](const Pair& x, const Pair& y) { return Number(x.first) < Number(y.first); });
        break;
      case kSortByValue:
        std::sort(sorted.begin(), sorted.end(),
                  [](const Pair& x, const Pair& y) { return FoldedLess(x.second, y.second); });
        break;
      case kSortByValueAsNumber:
        std::sort(sorted.begin(), sorted.end(),
                  [](const Pair& x, const Pair& y) { return Number(x.second) < Number(y.second); });
        break;
    }
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
ZBENCH_SORT(BM_StdSort, Sort, kSort);
ZBENCH_SORT(BM_StdSort, SortAsNumber, kSortAsNumber);
ZBENCH_SORT(BM_StdSort, SortByValue, kSortByValue);
ZBENCH_SORT(BM_StdSort, SortByValueAsNumber, kSortByValueAsNumber);

// ---- lookups and changes by name, beside a std::map doing the same ----
//
// Every run visits all n slots once per n iterations, in a random order fixed by the seed (or
// in pair order for the sequential runs), so the working set is the whole container.

// The slot texts of `pairs` in a random order (or in pair order).
std::vector<std::string> Probes(const Pairs& pairs, bool shuffled) {
  std::vector<std::string> probes;
  for (const auto& pair : pairs) probes.push_back(pair.first);
  if (shuffled) std::shuffle(probes.begin(), probes.end(), std::mt19937(7));
  return probes;
}

#define ZBENCH_BY_NAME(bench) \
  BENCHMARK(bench)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oLogN)

// GetValue by name: one search of the index's table, which leads to the slot's block and from
// there to the value's. The container is filled pair by pair (Append), so the pairs' blocks
// lie in their order of arrival; or in one piece (UnLoadAllSlots).
void BM_GetValue(benchmark::State& state, bool shuffled, bool bulk) {
  const Pairs pairs = Generate(state.range(0));
  CzoStrListPair c;
  if (bulk) {
    CStrList slots, values;
    for (const auto& [slot, value] : pairs) {
      slots.Append(slot.c_str(), 0);
      values.Append(value.c_str(), 0);
    }
    c.UnLoadAllSlots(slots, values, 1);
  } else {
    Load(c, pairs);
  }
  const std::vector<std::string> probes = Probes(pairs, shuffled);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.GetValue(probes[i].c_str(), nullptr));
    if (++i == probes.size()) i = 0;
  }
  state.SetComplexityN(state.range(0));
}
#define ZBENCH_GET_VALUE(name, shuffled, bulk)         \
  BENCHMARK_CAPTURE(BM_GetValue, name, shuffled, bulk) \
      ->RangeMultiplier(10)                            \
      ->Range(1000, 1000000)                           \
      ->Complexity(benchmark::oLogN)
ZBENCH_GET_VALUE(Random, true, false);
ZBENCH_GET_VALUE(RandomBulkLoaded, true, true);
ZBENCH_GET_VALUE(Sequential, false, false);

void BM_StdMapFind(benchmark::State& state) {
  const Pairs pairs = Generate(state.range(0));
  std::map<std::string, std::string> values(pairs.begin(), pairs.end());
  const std::vector<std::string> probes = Probes(pairs, true);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values.find(probes[i])->second.data());
    if (++i == probes.size()) i = 0;
  }
  state.SetComplexityN(state.range(0));
}
ZBENCH_BY_NAME(BM_StdMapFind);

// The standard library's counterpart of the container: a list of the pairs in order and a
// std::map from slot to list node, filled pair by pair, so that the map's nodes lie among the
// list's, as the container's index nodes lie among its lists' nodes and strings.
void BM_StdMapListFind(benchmark::State& state) {
  using List = std::list<std::pair<std::string, std::string>>;
  const Pairs pairs = Generate(state.range(0));
  List list;
  std::map<std::string, List::iterator> index;
  for (const auto& pair : pairs) index[pair.first] = list.insert(list.end(), pair);
  const std::vector<std::string> probes = Probes(pairs, true);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.find(probes[i])->second->second.data());
    if (++i == probes.size()) i = 0;
  }
  state.SetComplexityN(state.range(0));
}
ZBENCH_BY_NAME(BM_StdMapListFind);

// GetValueAt over the positions in order: one step from the value list's last-access cache
// per position.
void BM_GetValueAtSequential(benchmark::State& state) {
  CzoStrListPair c;
  Load(c, Generate(state.range(0)));
  const int n = static_cast<int>(c.GetLength());
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.GetValueAt(i));
    if (++i == n) i = 0;
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetValueAtSequential)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::o1);

// The sequential baseline: the values read one after the other from a vector of pairs.
void BM_StdVectorWalk(benchmark::State& state) {
  const Pairs pairs = Generate(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pairs[i].second.data());
    if (++i == pairs.size()) i = 0;
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdVectorWalk)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::o1);

// SetValue of present slots in random order: one index search, one value node replaced.
void BM_SetValuePresent(benchmark::State& state) {
  const Pairs pairs = Generate(state.range(0));
  CzoStrListPair c;
  Load(c, pairs);
  const std::vector<std::string> probes = Probes(pairs, true);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.SetValue(probes[i].c_str(), "new value", 1));
    if (++i == probes.size()) i = 0;
  }
  state.SetComplexityN(state.range(0));
}
ZBENCH_BY_NAME(BM_SetValuePresent);

void BM_StdMapAssign(benchmark::State& state) {
  const Pairs pairs = Generate(state.range(0));
  std::map<std::string, std::string> values(pairs.begin(), pairs.end());
  const std::vector<std::string> probes = Probes(pairs, true);
  std::size_t i = 0;
  for (auto _ : state) {
    values.find(probes[i])->second = "new value";
    if (++i == probes.size()) i = 0;
  }
  benchmark::DoNotOptimize(values.begin()->second.data());
  state.SetComplexityN(state.range(0));
}
ZBENCH_BY_NAME(BM_StdMapAssign);

// DeleteSlots of every other slot (in pair order, the names handed in as a list) of a freshly
// loaded container of n pairs (the loading is not timed).
void BM_DeleteSlotsHalf(benchmark::State& state) {
  const Pairs pairs = Generate(state.range(0));
  CStrList names;
  for (std::size_t i = 0; i < pairs.size(); i += 2) names.Append(pairs[i].first.c_str(), 0);
  for (auto _ : state) {
    state.PauseTiming();
    {
      CzoStrListPair c;
      Load(c, pairs);
      state.ResumeTiming();
      benchmark::DoNotOptimize(c.DeleteSlots(names));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
#define ZBENCH_DELETE(bench) \
  BENCHMARK(bench)->Arg(2000)->Arg(20000)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond)
ZBENCH_DELETE(BM_DeleteSlotsHalf);

// The same erasures from a std::map index of list positions and the list of pairs.
void BM_StdMapListErase(benchmark::State& state) {
  using List = std::list<std::pair<std::string, std::string>>;
  const Pairs pairs = Generate(state.range(0));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < pairs.size(); i += 2) names.push_back(pairs[i].first);
  for (auto _ : state) {
    state.PauseTiming();
    {
      List list;
      std::map<std::string, List::iterator> index;
      for (const auto& pair : pairs) index[pair.first] = list.insert(list.end(), pair);
      state.ResumeTiming();
      for (const std::string& name : names) {
        const auto found = index.find(name);
        if (found == index.end()) continue;
        list.erase(found->second);
        index.erase(found);
      }
      benchmark::DoNotOptimize(list.size());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
ZBENCH_DELETE(BM_StdMapListErase);

// A 4 MB text of near matches cut at a 64 KB delimiter: runs of 'a' with the delimiter, 64 K
// - 1 of 'a' and a 'b', after every megabyte. A search that compares the delimiter afresh at
// each place costs text times delimiter here; each of these stays linear in the text.
//  - the two readers, the delimiter set as both the column and the row delimiter;
//  - the string list's splitter, AddTextList, on the same text;
//  - a baseline cutting the same pieces with std::boyer_moore_horspool_searcher.
const std::size_t kLongText = 4 << 20, kLongDelimiter = 64 << 10;
std::string LongDelimiter() { return std::string(kLongDelimiter - 1, 'a') + "b"; }
std::string LongText() {
  std::string text;
  while (text.size() < kLongText)
    text += std::string((1 << 20) - kLongDelimiter, 'a') + LongDelimiter();
  return text;
}

void BM_LongDelimiterRead(benchmark::State& state, int (CzoStrListPair::*reader)(const char*)) {
  const std::string text = LongText(), delimiter = LongDelimiter();
  for (auto _ : state) {
    CzoStrListPair c;
    c.SetDelimiters(delimiter.c_str(), delimiter.c_str());
    benchmark::DoNotOptimize((c.*reader)(text.c_str()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_LongDelimiterRead, AddTextBlob, &CzoStrListPair::AddTextBlob)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongDelimiterRead, AddTextBlobWithWorkaround,
                  &CzoStrListPair::AddTextBlobWithWorkaround)
    ->Unit(benchmark::kMillisecond);

void BM_LongDelimiterAddTextList(benchmark::State& state) {
  const std::string text = LongText(), delimiter = LongDelimiter();
  for (auto _ : state) {
    CStrList list;
    benchmark::DoNotOptimize(list.AddTextList(text.c_str(), delimiter.c_str()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LongDelimiterAddTextList)->Unit(benchmark::kMillisecond);

void BM_StdLongDelimiterSearch(benchmark::State& state) {
  const std::string text = LongText(), delimiter = LongDelimiter();
  const std::boyer_moore_horspool_searcher search(delimiter.begin(), delimiter.end());
  for (auto _ : state) {
    std::vector<std::string> pieces;
    for (auto p = text.begin(); p != text.end();) {
      const auto found = std::search(p, text.end(), search);
      pieces.emplace_back(p, found);
      p = found == text.end() ? found : found + static_cast<long>(delimiter.size());
    }
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StdLongDelimiterSearch)->Unit(benchmark::kMillisecond);

// ---- side by side with the map peers: building, reading a blob, lookups ----------------
//
// BM_StrListPair_<Op>_<Impl>/n (bench/peers.h): the same n pairs of 12-character slots, in
// a random order, in the container and in each map. Build is SetValue of new slots into an
// empty container (map: operator[] and assignment), Read is AddTextBlob of the n rows (map:
// the same cutting of the text, then operator[]), GetValue looks every slot up once per n
// iterations in a random order. The teardown is not timed. Each build also reports the
// heap bytes the full container holds per pair (bytes_per_elem).

std::string JoinRows(const zbench::TextPairs& pairs) {
  std::string blob;
  for (const auto& [slot, value] : pairs) blob += slot + "=" + value + "\n";
  if (!blob.empty()) blob.pop_back();
  return blob;
}

std::unique_ptr<CzoStrListPair> ZolistaBuild(const zbench::TextPairs& pairs) {
  auto c = std::make_unique<CzoStrListPair>();
  for (const auto& [slot, value] : pairs) c->SetValue(slot.c_str(), value.c_str(), 0);
  return c;
}

void ZolistaBuildBench(benchmark::State& state) {
  const zbench::TextPairs pairs = zbench::KeyedPairs(state.range(0));
  zbench::TimeBuilds(state, [&] { return ZolistaBuild(pairs); });
}
ZBENCH_SIDE(ZolistaBuildBench, "StrListPair", "Build", "Zolista", oNLogN);
ZBENCH_TEXT_MAP_PEERS(zbench::TextMapBuild, "StrListPair", "Build", oNLogN);

void ZolistaReadBench(benchmark::State& state) {
  const std::string blob = JoinRows(zbench::KeyedPairs(state.range(0)));
  zbench::TimeBuilds(state, [&] {
    auto c = std::make_unique<CzoStrListPair>();
    c->SetDelimiters("=", "\n");
    c->AddTextBlob(blob.c_str());
    return c;
  });
}
template <class Map>
void MapReadBench(benchmark::State& state) {
  const std::string blob = JoinRows(zbench::KeyedPairs(state.range(0)));
  zbench::TimeBuilds(state, [&] {
    auto map = std::make_unique<Map>();
    for (std::size_t p = 0; p < blob.size();) {
      const std::size_t column = blob.find('=', p);
      std::size_t row = blob.find('\n', column + 1);
      if (row == std::string::npos) row = blob.size();
      (*map)[blob.substr(p, column - p)] = blob.substr(column + 1, row - column - 1);
      p = row + 1;
    }
    return map;
  });
}
ZBENCH_SIDE(ZolistaReadBench, "StrListPair", "Read", "Zolista", oNLogN);
ZBENCH_TEXT_MAP_PEERS(MapReadBench, "StrListPair", "Read", oNLogN);

void ZolistaGetValueBench(benchmark::State& state) {
  const zbench::TextPairs pairs = zbench::KeyedPairs(state.range(0));
  const auto c = ZolistaBuild(pairs);
  zbench::TimeLookups(state, zbench::SlotsOf(pairs),
                      [&](const std::string& slot) { return c->GetValue(slot.c_str(), nullptr); });
}
ZBENCH_SIDE(ZolistaGetValueBench, "StrListPair", "GetValue", "Zolista", oLogN);
ZBENCH_TEXT_MAP_PEERS(zbench::TextMapGetValue, "StrListPair", "GetValue", oLogN);

// A host's session: read the blob of n rows, look every slot up four times in a random
// order, change the value of every hundredth slot, write the blob back, drop the container.
// The map peers cut the same rows, find, assign and join in their own order.
constexpr int kSessionLookups = 4;

void ZolistaSessionBench(benchmark::State& state) {
  const zbench::TextPairs pairs = zbench::KeyedPairs(state.range(0));
  const std::string blob = JoinRows(pairs);
  std::vector<std::string> slots = zbench::SlotsOf(pairs);
  std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
  for (auto _ : state) {
    CzoStrListPair c;
    c.SetDelimiters("=", "\n");
    c.AddTextBlob(blob.c_str());
    std::size_t found = 0;
    for (int round = 0; round < kSessionLookups; ++round)
      for (const std::string& slot : slots) found += c.GetValue(slot.c_str(), nullptr) != nullptr;
    for (std::size_t i = 0; i < slots.size(); i += 100) c.SetValue(slots[i].c_str(), "changed", 0);
    CzoString out;
    c.GetTextBlob(out);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(out.Text());
  }
  state.SetComplexityN(state.range(0));
}
template <class Map>
void MapSessionBench(benchmark::State& state) {
  const zbench::TextPairs pairs = zbench::KeyedPairs(state.range(0));
  const std::string blob = JoinRows(pairs);
  std::vector<std::string> slots = zbench::SlotsOf(pairs);
  std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
  for (auto _ : state) {
    Map map;
    for (std::size_t p = 0; p < blob.size();) {
      const std::size_t column = blob.find('=', p);
      std::size_t row = blob.find('\n', column + 1);
      if (row == std::string::npos) row = blob.size();
      map[blob.substr(p, column - p)] = blob.substr(column + 1, row - column - 1);
      p = row + 1;
    }
    std::size_t found = 0;
    for (int round = 0; round < kSessionLookups; ++round)
      for (const std::string& slot : slots) found += map.find(slot) != map.end();
    for (std::size_t i = 0; i < slots.size(); i += 100) map[slots[i]] = "changed";
    std::string out;
    for (const auto& [slot, value] : map) {
      if (!out.empty()) out += '\n';
      out += slot;
      out += '=';
      out += value;
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetComplexityN(state.range(0));
}
ZBENCH_SIDE(ZolistaSessionBench, "StrListPair", "Session", "Zolista", oN);
ZBENCH_TEXT_MAP_PEERS(MapSessionBench, "StrListPair", "Session", oN);

// Churn: SetValue of a new slot, then DeleteSlot of it, on a container of n pairs. Just
// below a power of two and just above it cost the same per round: the index's table doubles
// and halves far apart, never every round.
void BM_AddDeleteChurn(benchmark::State& state) {
  CzoStrListPair c;
  Load(c, Generate(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.SetValue("churn", "value", 1));
    benchmark::DoNotOptimize(c.DeleteSlot("churn"));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddDeleteChurn)->Arg((1 << 20) - 1)->Arg((1 << 20) + 5);

}  // namespace

BENCHMARK_MAIN();
