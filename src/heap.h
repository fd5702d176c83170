// heap.h - the library heap: the one choke point through which every allocation passes.
//
// heap_alloc answers null when the heap is exhausted (or, in test builds, when the armed
// fault injection refuses the block); nothing here throws. A standard container allocates
// through zolista::HeapAllocator, which throws std::bad_alloc instead: try any such allocation
// with zl::heap_try (check.h), which answers false on the refusal, and undo what came before.
#ifndef ZOLISTA_SRC_HEAP_H
#define ZOLISTA_SRC_HEAP_H

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace zl {

// malloc(size), or null.
void* heap_alloc(std::size_t size) noexcept;
// free(p); p may be null.
void heap_free(void* p) noexcept;
// A copy of `text` with its terminating zero on the library heap; null for a null text or
// when the heap is exhausted.
char* heap_strdup(const char* text) noexcept;

// The deleter of a block of the library heap.
struct HeapFree {
  void operator()(void* p) const noexcept { heap_free(p); }
};

// A text on the library heap (a working copy from heap_strdup, a buffer from heap_alloc),
// released when its owner goes: a loop over a working copy may return from anywhere.
using HeapText = std::unique_ptr<char, HeapFree>;

// Constructs a T on the library heap; null when the heap is exhausted. T's constructor
// must not throw.
template <class T, class... Args>
T* heap_new(Args&&... args) noexcept {
  void* block = heap_alloc(sizeof(T));
  return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys and releases an object made by heap_new; p may be null.
template <class T>
void heap_delete(T* p) noexcept {
  if (p == nullptr) return;
  p->~T();
  heap_free(p);
}

}  // namespace zl

#endif  // ZOLISTA_SRC_HEAP_H
