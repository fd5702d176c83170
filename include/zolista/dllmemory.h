/// @file
/// dllmemory.h - the allocation base of the library's classes, and the library heap.
#ifndef ZOLISTA_DLLMEMORY_H
#define ZOLISTA_DLLMEMORY_H

#include <cstddef>
#include <new>
#include <string>

#include "zolista/zolista_export.h"

/// The allocation base: class operator new/delete on the library heap.
///
/// @par What it does
/// Every block the library allocates comes from the library heap, the run-time library's
/// malloc/free behind one internal choke point. CDLLMemory gives each class derived from it a
/// class operator new/delete on that heap, so `new` and `delete` of a library object use it
/// wherever they are written, in the library or in the host.
///
/// @par Failure
/// Allocation failure answers null and never throws: the operator is declared noexcept, so a
/// new-expression tests the block for null before it runs a constructor, and answers null
/// itself.
///
/// @par Notes
/// Blocks are interchangeable: a block from CDLLMemory::operator new may be released with
/// free(), and a block from malloc() with CDLLMemory::operator delete. HeapAllocator is the
/// standard-library allocator over the same heap, for the standard containers held inside the
/// library's classes; like every standard allocator it throws std::bad_alloc when the heap is
/// exhausted, and the library catches that inside its own operations, so no exception ever
/// leaves the library.
class ZOLISTA_EXPORT CDLLMemory {
 public:
  CDLLMemory();
  /// Copies nothing: the base has no state.
  CDLLMemory(const CDLLMemory& other);
  /// Does nothing and answers this object: the base has no state.
  CDLLMemory& operator=(const CDLLMemory& other);

  /// malloc(size) on the library heap; null when the heap is exhausted. Never throws.
  static void* operator new(std::size_t size) noexcept;
  /// free(p); p may be null.
  static void operator delete(void* p) noexcept;

 protected:
  ~CDLLMemory();
};

namespace zolista {

/// Allocator of the standard containers inside the library: blocks from the library heap.
template <class T>
struct HeapAllocator {
  /// The element type allocated.
  using value_type = T;

  HeapAllocator() noexcept = default;
  /// Rebinding copy: the allocator has no state.
  template <class U>
  HeapAllocator(const HeapAllocator<U>&) noexcept {}

  /// Room for n objects of T on the library heap; throws std::bad_alloc when the heap is
  /// exhausted or n * sizeof(T) does not fit in std::size_t.
  T* allocate(std::size_t n) {
    void* p = n <= static_cast<std::size_t>(-1) / sizeof(T)
                  ? CDLLMemory::operator new(n * sizeof(T))
                  : nullptr;
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  /// Gives p back to the library heap.
  void deallocate(T* p, std::size_t) noexcept { CDLLMemory::operator delete(p); }

  /// Always true: every heap allocator releases the blocks of every other.
  template <class U>
  bool operator==(const HeapAllocator<U>&) const noexcept {
    return true;
  }
  /// Always false.
  template <class U>
  bool operator!=(const HeapAllocator<U>&) const noexcept {
    return false;
  }
};

/// The room an exported class keeps for a private index: the bytes its layout has always
/// given that member (six pointer-sized words on every data model). The library decides what
/// they hold: a hash table behind the first word (the slot index of CzoStrListPair, the
/// quick-lookup set of CStrList), or the index object itself where its order and the earlier
/// releases' inline code need it in place (the maps of CIdList and CSortedIntegerStrList). A
/// host never reads or writes them; only their size and alignment are part of the interface.
struct IndexRoom {
  void* table;     ///< the first word: the table behind the index, or the index's own
  void* spare[5];  ///< the rest of the room, the index's own use
};

/// A standard string whose text lives on the library heap.
using HeapString = std::basic_string<char, std::char_traits<char>, HeapAllocator<char>>;

}  // namespace zolista

#endif  // ZOLISTA_DLLMEMORY_H
