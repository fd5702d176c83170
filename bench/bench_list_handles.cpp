// List handles beside the standard library doing the same work: the two slot sorts against
// std::sort of a vector of slot/value pairs, the slot sort on keys built against its middle
// pivot beside the same keys shuffled, and the text list conversions against splitting into
// and joining a std::vector of std::string.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hostutil.h"
#include "pivot_adversary.h"
#include "zolista/zolista.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// n random slots (words, or numbers for the numeric sort) with values "v<k>".
Pairs RandomPairs(std::size_t n, bool numeric) {
  // Seeding with n gives the same pairs on each call with the same size and kind, so the library
  // and its standard peer sort equal input.
  std::mt19937 random(static_cast<unsigned>(n));
  Pairs pairs;
  for (std::size_t k = 0; k < n; ++k) {
    std::string slot;
    if (numeric) {
      // The fraction is not padded with zeros, so 12.5 and 12.50 can both occur: different texts
      // with the same numeric value. Equal keys are thus part of the numeric input.
      slot = std::to_string(random() % 1000000) + "." + std::to_string(random() % 100);
    } else {
      // Eight letters, each of either case at random, so an ordering that ignores case differs
      // from plain byte order.
      for (int c = 0; c < 8; ++c)
        slot += static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26);
    }
    // The value records the original position of its slot, v0 for the first pair.
    pairs.emplace_back(slot, "v" + std::to_string(k));
  }
  return pairs;
}

// Called once for the slots and once for the values; item k of one text belongs to item k of the
// other. That holds because no slot or value is empty or contains a newline.
std::string Joined(const Pairs& pairs, bool slots) {
  std::string text;
  for (const auto& p : pairs) {
    if (!text.empty()) text += '\n';
    text += slots ? p.first : p.second;
  }
  return text;
}

// Only A to Z are folded, by adding 32 (A is 65, a is 97), so the result does not depend on the
// locale. Comparing as unsigned char puts bytes above 127 after the letters even where char is
// signed. A text that is a prefix of another sorts first.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return static_cast<unsigned char>(fold(x)) < static_cast<unsigned char>(fold(y));
  });
}

// A return of 0 from convert_to_double is taken as success; on any other result the slot counts as
// 0.0 and whatever is in n is ignored.
double Number(const std::string& text) {
  double n = 0.0;
  return convert_to_double(text.c_str(), &n) == 0 ? n : 0.0;
}

// Times the slot sort of `pairs`, ascending; the lists are made and deleted off the clock.
void TimeSlotSort(benchmark::State& state, const Pairs& pairs, bool numeric) {
  const std::string slot_text = Joined(pairs, true), value_text = Joined(pairs, false);
  for (auto _ : state) {
    // The sort reorders the lists behind both handles, so each iteration needs fresh ones;
    // otherwise the second and later iterations would time input that is already sorted.
    state.PauseTiming();
    void* slots = list2_from_list(slot_text.c_str());
    void* values = list2_from_list(value_text.c_str());
    state.ResumeTiming();
    benchmark::DoNotOptimize(numeric ? list2_sort_slots_numeric(slots, values, 1)
                                     : list2_sort_slots_text(slots, values, 1));
    state.PauseTiming();
    list2_delete(values);
    list2_delete(slots);
    state.ResumeTiming();
  }
}

// The complexity size is set here and not in TimeSlotSort because the adversarial benchmark shares
// that function but runs at a single size, with no curve to fit.
void SortHandles(benchmark::State& state, bool numeric) {
  TimeSlotSort(state, RandomPairs(static_cast<std::size_t>(state.range(0)), numeric), numeric);
  state.SetComplexityN(state.range(0));
}

void BM_SortSlotsText(benchmark::State& state) { SortHandles(state, false); }
void BM_SortSlotsNumeric(benchmark::State& state) { SortHandles(state, true); }

void BM_StdSortPairsText(benchmark::State& state) {
  const Pairs pairs = RandomPairs(static_cast<std::size_t>(state.range(0)), false);
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh unsorted copy per iteration, for the same reason as the fresh handles in
    // TimeSlotSort, and likewise made off the clock.
    Pairs work = pairs;
    state.ResumeTiming();
    std::sort(work.begin(), work.end(),
              [](const auto& a, const auto& b) { return LessIgnoringCase(a.first, b.first); });
    benchmark::DoNotOptimize(work.data());
  }
  state.SetComplexityN(state.range(0));
}

// The numbers are read once per slot, as the handle sort reads them.
void BM_StdSortPairsNumeric(benchmark::State& state) {
  const Pairs pairs = RandomPairs(static_cast<std::size_t>(state.range(0)), true);
  for (auto _ : state) {
    state.PauseTiming();
    Pairs copy = pairs;
    state.ResumeTiming();
    // Building the keyed vector is timed, since reading the numbers is part of the work being
    // compared.
    std::vector<std::pair<double, std::pair<std::string, std::string>>> work;
    work.reserve(copy.size());
    // The strings are moved out of copy, which is not read afterwards. Reading p.first in the same
    // call is sound: std::move is only a cast, and the strings leave p when the new element is
    // constructed, after Number has returned.
    for (auto& p : copy) work.emplace_back(Number(p.first), std::move(p));
    std::sort(work.begin(), work.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(work.data());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_SortSlotsText)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_StdSortPairsText)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortSlotsNumeric)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_StdSortPairsNumeric)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oNLogN);

// The numeric slot sort of n distinct numbers, in the adversarial order (range(1) == 1) or
// in the same numbers shuffled (range(1) == 0).
void BM_SortSlotsAdversarial(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<std::size_t> rank = ztest::RanksAgainstTheMiddlePivot(n);
  // The shuffle has a fixed seed and keeps the same set of ranks, so the two runs differ only in
  // the order of their keys and the gap between them is the cost of that order.
  if (state.range(1) == 0) std::shuffle(rank.begin(), rank.end(), std::mt19937(7));
  Pairs pairs;
  for (std::size_t k = 0; k < n; ++k)
    pairs.emplace_back(std::to_string(rank[k]), "v" + std::to_string(k));
  TimeSlotSort(state, pairs, true);
}
// The product gives two runs, 80000/1 for the adversarial order and 80000/0 for the shuffled one.
BENCHMARK(BM_SortSlotsAdversarial)->ArgsProduct({{80000}, {1, 0}});

// Text lists of n elements; the complexity counts the bytes of the text.
void BM_FromList(benchmark::State& state) {
  // The slots are words of eight letters, so n of them with their newlines make 9n - 1 bytes, 8999
  // for 1000 elements.
  const std::string text =
      Joined(RandomPairs(static_cast<std::size_t>(state.range(0)), false), true);
  for (auto _ : state) {
    void* list = list2_from_list(text.c_str());
    benchmark::DoNotOptimize(list);
    // The deletion is timed with the conversion, just as BM_StdSplit destroys its vector inside
    // the timed loop.
    list2_delete(list);
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
}

void BM_StdSplit(benchmark::State& state) {
  const std::string text =
      Joined(RandomPairs(static_cast<std::size_t>(state.range(0)), false), true);
  for (auto _ : state) {
    std::vector<std::string> parts;
    // An empty text gives no parts, and a newline at the very end adds no empty one. For "ab\nc"
    // the first part ends at 2 and start becomes 3; then end is set to 4, the part is "c", and
    // start = 5 ends the loop.
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      parts.emplace_back(text, start, end - start);
      start = end + 1;
    }
    benchmark::DoNotOptimize(parts.data());
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
}

void BM_ToList(benchmark::State& state) {
  const std::string text =
      Joined(RandomPairs(static_cast<std::size_t>(state.range(0)), false), true);
  // One handle is built before timing and converted again in each iteration; it is deleted only
  // after the loop.
  void* list = list2_from_list(text.c_str());
  for (auto _ : state) {
    char* joined = list2_to_list(list);
    benchmark::DoNotOptimize(joined);
    // Each conversion returns a text that the caller has to release through list_free, so that
    // cost is part of the measured time.
    list_free(joined);
  }
  list2_delete(list);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
}

void BM_StdJoin(benchmark::State& state) {
  Pairs pairs = RandomPairs(static_cast<std::size_t>(state.range(0)), false);
  std::vector<std::string> parts;
  for (const auto& p : pairs) parts.push_back(p.first);
  // Kept outside the loop because the joined string is gone by the time its length is needed for
  // the complexity.
  std::size_t size = 0;
  for (auto _ : state) {
    std::string joined;
    for (const std::string& part : parts) {
      // Relies on the first part not being empty, which holds for the eight-letter slots.
      if (!joined.empty()) joined += '\n';
      joined += part;
    }
    size = joined.size();
    benchmark::DoNotOptimize(joined.data());
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(size));
}

BENCHMARK(BM_FromList)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_StdSplit)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_ToList)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_StdJoin)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
