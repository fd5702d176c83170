// heap.cpp - the library heap, with the test builds' fault injection and block accounting.
#include "heap.h"

#include <cstdlib>
#include <cstring>

#include "zolista/dllmemory.h"

#if ZOLISTA_HEAP_HOOKS
#include <atomic>

#include "zolista/heap_hooks.h"

namespace {
// Atomics, so that threads may allocate at once in a test build: every attempt is counted
// once, and the attempt numbered g_fail_at is the one that fails, whichever thread makes it.
std::atomic<unsigned long> g_allocations;  // attempts since load
std::atomic<unsigned long> g_fail_at;      // attempt number that fails first; 0 = disarmed
std::atomic<bool> g_sticky;
std::atomic<unsigned long> g_failures;
std::atomic<long> g_live;

bool injected_failure() {
  unsigned long attempt = g_allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  unsigned long fail_at = g_fail_at.load(std::memory_order_acquire);
  if (fail_at == 0 || attempt < fail_at) return false;
  if (attempt > fail_at && !g_sticky.load(std::memory_order_relaxed)) return false;
  g_failures.fetch_add(1, std::memory_order_relaxed);
  return true;
}
}  // namespace

extern "C" {
void zolista_heap_fail(unsigned long nth, int sticky) {
  g_sticky.store(sticky != 0, std::memory_order_relaxed);
  g_failures.store(0, std::memory_order_relaxed);
  g_fail_at.store(nth == 0 ? 0 : g_allocations.load(std::memory_order_relaxed) + nth,
                  std::memory_order_release);
}
unsigned long zolista_heap_failures(void) { return g_failures.load(); }
unsigned long zolista_heap_allocations(void) { return g_allocations.load(); }
long zolista_heap_live_blocks(void) { return g_live.load(); }
}
#endif  // ZOLISTA_HEAP_HOOKS

namespace zl {

void* heap_alloc(std::size_t size) noexcept {
#if ZOLISTA_HEAP_HOOKS
  if (injected_failure()) return nullptr;
#endif
  void* p = std::malloc(size == 0 ? 1 : size);
#if ZOLISTA_HEAP_HOOKS
  // p is null only when the C heap itself is exhausted, which no test can bring about.
  if (p) g_live.fetch_add(1, std::memory_order_relaxed);
#endif
  return p;
}

void heap_free(void* p) noexcept {
#if ZOLISTA_HEAP_HOOKS
  if (p) g_live.fetch_sub(1, std::memory_order_relaxed);
#endif
  std::free(p);
}

char* heap_strdup(const char* text) noexcept {
  if (text == nullptr) return nullptr;
  std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(heap_alloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace zl

CDLLMemory::CDLLMemory() = default;
CDLLMemory::CDLLMemory(const CDLLMemory&) = default;
CDLLMemory::~CDLLMemory() = default;
CDLLMemory& CDLLMemory::operator=(const CDLLMemory&) { return *this; }
void* CDLLMemory::operator new(std::size_t size) noexcept { return zl::heap_alloc(size); }
void CDLLMemory::operator delete(void* p) noexcept { zl::heap_free(p); }
