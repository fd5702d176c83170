// Costs of the string pair list beside std::list of std::string pairs doing the same work:
// building by Append (constant per pair, two string copies each), lookups by info and by
// value (linear walks), and the deep copy (linear).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "zolista/pairlist.h"

namespace {

using StdPairs = std::list<std::pair<std::string, std::string>>;

// Builds "Slot<i>" / "Value<i>" pairs on demand in one static vector shared by every benchmark. It
// grows but never shrinks, so the result may hold more than n pairs and callers must stop at n
// themselves. A later call with a larger n can reallocate, so don't keep c_str() pointers across
// calls.
const std::vector<std::pair<std::string, std::string>>& Texts(std::size_t n) {
  static std::vector<std::pair<std::string, std::string>> texts;
  // Starts at the current size, so Texts(1000) after Texts(100) adds only pairs 100 to 999.
  for (std::size_t i = texts.size(); i < n; ++i)
    texts.emplace_back("Slot" + std::to_string(i), "Value" + std::to_string(i));
  return texts;
}

// Appends the first n shared pairs with the index as data word; the casts are there because Append
// takes non-const pointers.
void Fill(CStrPairList& list, std::size_t n) {
  const auto& texts = Texts(n);
  for (std::size_t i = 0; i < n; ++i)
    list.Append(const_cast<char*>(texts[i].first.c_str()),
                const_cast<char*>(texts[i].second.c_str()), i);
}

StdPairs StdFill(std::size_t n) {
  const auto& texts = Texts(n);
  // Bounded by n rather than end(), since an earlier, larger run may have left extra pairs in the
  // vector.
  return StdPairs(texts.begin(), texts.begin() + static_cast<long>(n));
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // The size test must come first: this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// ---- building: constant per pair -----------------------------------------------------------

void BM_Append(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // Formats the strings before the timed loop; otherwise the first iteration would pay for it.
  Texts(n);
  for (auto _ : state) {
    // Constructed inside the loop, so the list's destruction is timed as well, as in the std::list
    // run.
    CStrPairList list;
    Fill(list, n);
    benchmark::DoNotOptimize(list.GetLength());
  }
  state.SetComplexityN(state.range(0));
}

void BM_StdListAppend(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Texts(n);
  for (auto _ : state) {
    StdPairs list = StdFill(n);
    benchmark::DoNotOptimize(list.size());
  }
  state.SetComplexityN(state.range(0));
}

// ---- lookups of the last pair: linear ----------------------------------------------------

// A lookup of the last pair: GetValue by its info or GetInfo by its value, in upper case.
void LookupOfLast(benchmark::State& state, const char* prefix, void* (CPairList::*lookup)(void*)) {
  const auto n = static_cast<std::size_t>(state.range(0));
  CStrPairList list;
  Fill(list, n);
  // Needs n of at least 1, or n - 1 wraps around. With n = 100 the probe is "SLOT99" or "VALUE99".
  std::string probe = prefix + std::to_string(n - 1);
  for (auto _ : state) benchmark::DoNotOptimize((list.*lookup)(&probe[0]));
  state.SetComplexityN(state.range(0));
}

void BM_GetValueOfLast(benchmark::State& state) {
  LookupOfLast(state, "SLOT", &CPairList::GetValue);
}

void BM_GetInfoOfLast(benchmark::State& state) {
  LookupOfLast(state, "VALUE", &CPairList::GetInfo);
}

void BM_StdListFindOfLast(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  StdPairs list = StdFill(n);
  std::string probe = "SLOT" + std::to_string(n - 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(std::find_if(list.begin(), list.end(), [&](const auto& p) {
      // For n = 100 the probe "SLOT99" fails on size against Slot0 to Slot9 and on a digit against
      // Slot10 to Slot98, so all 100 pairs are visited.
      return EqualIgnoringCase(p.first, probe);
    }));
  state.SetComplexityN(state.range(0));
}

// ---- deep copy: linear ---------------------------------------------------------------------

void BM_Copy(benchmark::State& state) {
  CStrPairList list;
  Fill(list, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CStrPairList* copy = list.Copy();
    benchmark::DoNotOptimize(copy);
    // The caller owns the copy, so each iteration times its release too; the std::list copy is
    // likewise destroyed within its iteration.
    delete copy;
  }
  state.SetComplexityN(state.range(0));
}

void BM_StdListCopy(benchmark::State& state) {
  StdPairs list = StdFill(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    StdPairs copy(list);
    benchmark::DoNotOptimize(copy.size());
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

// Sizes run 100, 1000, 10000, 100000. The fit is linear because one iteration builds the whole
// list, even though each append is constant.
BENCHMARK(BM_Append)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_StdListAppend)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_GetValueOfLast)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_GetInfoOfLast)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_StdListFindOfLast)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_Copy)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_StdListCopy)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
