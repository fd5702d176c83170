// heap.cpp - the library heap, with the test builds' fault injection and block accounting.
#include "heap.h"

#include <cstdlib>
#include <cstring>

#include "zolista/dllmemory.h"

#if ZOLISTA_HEAP_HOOKS
#include "zolista/heap_hooks.h"

namespace {
unsigned long g_allocations;  // attempts since load
unsigned long g_fail_at;      // attempt number that fails first; 0 = disarmed
bool g_sticky;
unsigned long g_failures;
long g_live;

bool injected_failure() {
  ++g_allocations;
  if (g_fail_at == 0 || g_allocations < g_fail_at) return false;
  if (g_allocations > g_fail_at && !g_sticky) return false;
  ++g_failures;
  return true;
}
}  // namespace

extern "C" {
void zolista_heap_fail(unsigned long nth, int sticky) {
  g_fail_at = nth == 0 ? 0 : g_allocations + nth;
  g_sticky = sticky != 0;
  g_failures = 0;
}
unsigned long zolista_heap_failures(void) { return g_failures; }
unsigned long zolista_heap_allocations(void) { return g_allocations; }
long zolista_heap_live_blocks(void) { return g_live; }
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
  if (p) ++g_live;
#endif
  return p;
}

void heap_free(void* p) noexcept {
#if ZOLISTA_HEAP_HOOKS
  if (p) --g_live;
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
