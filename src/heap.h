// heap.h - the library heap: the one choke point through which every allocation passes.
//
// heap_alloc answers null when the heap is exhausted (or, in test builds, when the armed
// fault injection refuses the block); nothing here throws.
#ifndef ZOLISTA_SRC_HEAP_H
#define ZOLISTA_SRC_HEAP_H

#include <cstddef>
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
