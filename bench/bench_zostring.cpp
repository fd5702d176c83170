// CzoString appends beside std::string: blocks allocated by repeated appends, and joins of
// many items with the library's appender, every append still timed through the host.
#include <benchmark/benchmark.h>

#include <string>

#include "hostutil.h"
#include "zolista/heap_hooks.h"
#include "zolista/zostring.h"
#include "zostring_appender.h"

namespace {

const char kItem[] = "item-0123,";  // 10 characters

unsigned long HeapAllocations() {
#if ZOLISTA_HEAP_HOOKS
  return zolista_heap_allocations();
#else
  return 0;
#endif
}

// n appends with operator+=: each counts the current length, so the time is quadratic, but
// the number of blocks grows with log n.
void BM_ZoStringPlusEquals(benchmark::State& state) {
  const auto n = state.range(0);
  unsigned long blocks = 0;
  for (auto _ : state) {
    const unsigned long before = HeapAllocations();
    CzoString s;
    for (long i = 0; i < n; ++i) s += kItem;
    blocks = HeapAllocations() - before;
    benchmark::DoNotOptimize(s.Text());
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.SetComplexityN(n);
}
BENCHMARK(BM_ZoStringPlusEquals)
    ->RangeMultiplier(4)
    ->Range(64, 16384)
    ->Complexity(benchmark::oNSquared);

// The baseline: std::string's appends, with the number of times its buffer moved.
void BM_StdStringPlusEquals(benchmark::State& state) {
  const auto n = state.range(0);
  unsigned long blocks = 0;
  for (auto _ : state) {
    std::string s;
    const char* buffer = s.data();
    blocks = 0;
    for (long i = 0; i < n; ++i) {
      s += kItem;
      if (s.data() != buffer) ++blocks, buffer = s.data();
    }
    benchmark::DoNotOptimize(s.data());
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.SetComplexityN(n);
}
BENCHMARK(BM_StdStringPlusEquals)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);

// n items joined into one CzoString by the appender: linear, one timing pair per item. The
// timing pairs are the label: a counter the first benchmarks lack breaks the CSV output.
void BM_ZoStringAppenderJoin(benchmark::State& state) {
  const auto n = state.range(0);
  unsigned long blocks = 0, timed = 0;
  for (auto _ : state) {
    const unsigned long before = HeapAllocations(), timers = hostutil_timer_calls();
    CzoString s;
    zl::StringAppender appender(s);
    for (long i = 0; i < n; ++i) appender.Append(kItem);
    blocks = HeapAllocations() - before;
    timed = hostutil_timer_calls() - timers;
    benchmark::DoNotOptimize(s.Text());
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.SetLabel("timing pairs " + std::to_string(timed));
  state.SetComplexityN(n);
}
BENCHMARK(BM_ZoStringAppenderJoin)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The baseline join: std::string appends of the same items, untimed.
void BM_StdStringJoin(benchmark::State& state) {
  const auto n = state.range(0);
  for (auto _ : state) {
    std::string s;
    for (long i = 0; i < n; ++i) s += kItem;
    benchmark::DoNotOptimize(s.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_StdStringJoin)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
