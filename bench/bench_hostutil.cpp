// The host utility stand-in's timer pair, on one thread and on several at once, beside what
// the same counting costs with a std::mutex around it and with a std::atomic; and a timed
// CzoString append beside a std::string append, threads each on their own strings.
#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <string>

#include "hostutil.h"
#include "zolista/zostring.h"

namespace {

// One TimerOn/TimerOff pair of one (group, name), as the library times every append. With
// several threads they all time the same pair, so they share its counters.
void BM_TimerPair(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TimerOff(TimerOn("String", "appendString")));
}
BENCHMARK(BM_TimerPair)->ThreadRange(1, 8)->UseRealTime();

// The baseline: the two counts a timer pair makes (calls in, calls out), under one mutex.
std::mutex g_lock;
unsigned long g_on, g_off;
void BM_StdMutexCountPair(benchmark::State& state) {
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> hold(g_lock);
      ++g_on;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    benchmark::DoNotOptimize(++g_off);
  }
}
BENCHMARK(BM_StdMutexCountPair)->ThreadRange(1, 8)->UseRealTime();

// The baseline: the same two counts as atomic additions.
std::atomic<unsigned long> g_atomic_on, g_atomic_off;
void BM_StdAtomicCountPair(benchmark::State& state) {
  for (auto _ : state) {
    g_atomic_on.fetch_add(1, std::memory_order_relaxed);
    benchmark::DoNotOptimize(g_atomic_off.fetch_add(1, std::memory_order_relaxed));
  }
}
BENCHMARK(BM_StdAtomicCountPair)->ThreadRange(1, 8)->UseRealTime();

const char kItem[] = "item-0123,";  // 10 characters
constexpr int kAppends = 16;        // few enough that the length counts stay small

// 16 timed appends to a CzoString of the thread's own (each one TimerOn/TimerOff pair).
void BM_ZoStringTimedAppends(benchmark::State& state) {
  for (auto _ : state) {
    CzoString s;
    for (int i = 0; i < kAppends; ++i) s += kItem;
    benchmark::DoNotOptimize(s.Text());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_ZoStringTimedAppends)->ThreadRange(1, 8)->UseRealTime();

void BM_StdStringAppends(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < kAppends; ++i) s += kItem;
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_StdStringAppends)->ThreadRange(1, 8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
