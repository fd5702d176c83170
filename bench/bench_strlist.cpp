// The string lists beside standard-library containers doing the same work: membership with
// and without the quick-lookup set, the index loops of GetTextIndex and TrimRight, sorted
// insertion by number, and the join of many items into a CzoString.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "hostutil.h"
#include "zolista/strlist.h"
#include "zolista/zostring.h"

namespace {

std::string Word(long i) { return "Item" + std::to_string(i); }

bool FoldedLess(const std::string& a, const std::string& b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
    char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

void FillList(CStrList& list, long n, const char* suffix = "") {
  for (long i = 0; i < n; ++i) list.Append((Word(i) + suffix).c_str(), 0);
}

// Probes: existing words in a random order, in upper case so the case folding is exercised.
std::vector<std::string> Probes(long n) {
  std::mt19937 rng(7);
  std::vector<std::string> probes;
  for (int i = 0; i < 256; ++i) {
    std::string w = Word(static_cast<long>(rng() % static_cast<unsigned long>(n)));
    for (char& c : w) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    probes.push_back(w);
  }
  return probes;
}

// IsMember with the quick-lookup set: a hash lookup.
void BM_IsMemberQuickLookup(benchmark::State& state) {
  CStrList list(true);
  FillList(list, state.range(0));
  std::vector<std::string> probes = Probes(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(list.IsMember(probes[i++ % probes.size()].c_str()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsMemberQuickLookup)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::o1);

// IsMember by the walk (quick lookup off): linear.
void BM_IsMemberWalk(benchmark::State& state) {
  CStrList list(false);
  FillList(list, state.range(0));
  std::vector<std::string> probes = Probes(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(list.IsMember(probes[i++ % probes.size()].c_str()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsMemberWalk)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

// Baseline: std::set with the same case-folding order.
void BM_StdSetFind(benchmark::State& state) {
  std::set<std::string, bool (*)(const std::string&, const std::string&)> set(FoldedLess);
  for (long i = 0; i < state.range(0); ++i) set.insert(Word(i));
  std::vector<std::string> probes = Probes(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(set.count(probes[i++ % probes.size()]));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdSetFind)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oLogN);

// Baseline: std::unordered_set of the folded keys, each probe folded before its lookup (what
// a host keeping its own case-insensitive set does).
void BM_StdUnorderedSetFoldedFind(benchmark::State& state) {
  auto fold = [](std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return text;
  };
  std::unordered_set<std::string> set;
  for (long i = 0; i < state.range(0); ++i) set.insert(fold(Word(i)));
  std::vector<std::string> probes = Probes(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(set.count(fold(probes[i++ % probes.size()])));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdUnorderedSetFoldedFind)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::o1);

// GetTextIndex of the last item: one step per index through the last-access cache.
void BM_GetTextIndex(benchmark::State& state) {
  CStrList list;
  FillList(list, state.range(0));
  std::string last = Word(state.range(0) - 1);
  for (auto _ : state) benchmark::DoNotOptimize(list.GetTextIndex(last.c_str()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetTextIndex)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

// Baseline: an index loop over a std::vector with the same comparison.
void BM_StdVectorIndexLoop(benchmark::State& state) {
  std::vector<std::string> items;
  for (long i = 0; i < state.range(0); ++i) items.push_back(Word(i));
  std::string last = Word(state.range(0) - 1);
  for (auto _ : state) {
    long found = -1;
    for (std::size_t i = 0; i < items.size() && found < 0; ++i)
      if (!items[i].empty() && !FoldedLess(items[i], last) && !FoldedLess(last, items[i]))
        found = static_cast<long>(i);
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdVectorIndexLoop)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);

// TrimRight of a list whose every item ends in white space: each is replaced in place.
void BM_TrimRight(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CStrList* list = new CStrList;
    FillList(*list, state.range(0), "  ");
    state.ResumeTiming();
    list->TrimRight();
    state.PauseTiming();
    delete list;
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TrimRight)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

// Baseline: the same trimming of a std::vector of strings.
void BM_StdVectorTrimRight(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> items;
    for (long i = 0; i < state.range(0); ++i) items.push_back(Word(i) + "  ");
    state.ResumeTiming();
    for (std::string& item : items) item.erase(item.find_last_not_of(" \t\n\v\f\r") + 1);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdVectorTrimRight)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);

std::vector<std::string> Numbers(long n) {
  std::mt19937 rng(11);
  std::vector<std::string> numbers;
  for (long i = 0; i < n; ++i) numbers.push_back(std::to_string(rng() % 1000000));
  return numbers;
}

// Building a CSortedIntegerStrList of n random numbers: one index search per string.
void BM_SortedListInsert(benchmark::State& state) {
  std::vector<std::string> numbers = Numbers(state.range(0));
  for (auto _ : state) {
    CSortedIntegerStrList list;
    for (const std::string& s : numbers) list.Append(s.c_str(), 0);
    benchmark::DoNotOptimize(list.GetFirst());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortedListInsert)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oNLogN);

// Baseline: a std::multimap from number to string.
void BM_StdMultimapInsert(benchmark::State& state) {
  std::vector<std::string> numbers = Numbers(state.range(0));
  for (auto _ : state) {
    std::multimap<std::uint32_t, std::string> map;
    for (const std::string& s : numbers)
      map.emplace(static_cast<std::uint32_t>(std::atol(s.c_str())), s);
    benchmark::DoNotOptimize(map.begin());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StdMultimapInsert)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oNLogN);

// GetTextList into a CzoString: linear in the length of the join, every append timed. The
// timer pairs per append are the label rather than a counter: the complexity rows have no
// counters, and the CSV output needs every counter in every row.
void BM_JoinIntoZoString(benchmark::State& state) {
  CStrList list;
  FillList(list, state.range(0));
  double pairs_per_append = 0;
  for (auto _ : state) {
    CzoString text;
    unsigned long before = hostutil_timer_calls();
    list.GetTextList(text, ",");
    // One append per item and one per delimiter.
    pairs_per_append = static_cast<double>(hostutil_timer_calls() - before) /
                       static_cast<double>(2 * state.range(0) - 1);
    benchmark::DoNotOptimize(text.Text());
  }
  state.SetLabel("timer pairs per append " + std::to_string(pairs_per_append));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JoinIntoZoString)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);

// Baseline: the same join with std::string appends.
void BM_JoinIntoStdString(benchmark::State& state) {
  std::vector<std::string> items;
  for (long i = 0; i < state.range(0); ++i) items.push_back(Word(i));
  for (auto _ : state) {
    std::string text;
    for (const std::string& item : items) {
      if (!text.empty()) text += ",";
      text += item;
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JoinIntoStdString)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
