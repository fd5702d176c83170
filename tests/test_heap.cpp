// The library heap (src/heap.cpp): allocation base, fault injection hooks, block accounting and the
// heap allocator.
#include <cstdlib>

#include "zolista/dllmemory.h"
#include "ztest.h"

namespace {

struct Probe : CDLLMemory {
  int value = 42;
};

TEST(LibraryHeap, NewOfALibraryObjectAnswersNullWhenTheHeapIsExhausted) {
  ztest::HeapScope scope;
  ztest::FailAllocation fail(1);
  Probe* p = new Probe;  // must not throw
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(fail.Failures(), 1u);
}

TEST(LibraryHeap, OnlyTheArmedAllocationFailsUnlessSticky) {
  ztest::HeapScope scope;
  {
    ztest::FailAllocation fail(2);
    Probe* first = new Probe;
    Probe* second = new Probe;
    Probe* third = new Probe;
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    delete first;
    delete third;
  }
  {
    ztest::FailAllocation fail(1, true);
    EXPECT_EQ(new Probe, nullptr);
    EXPECT_EQ(new Probe, nullptr);
    EXPECT_EQ(fail.Failures(), 2u);
  }
  Probe* after = new Probe;
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->value, 42);
  delete after;
}

TEST(LibraryHeap, CountsLiveBlocks) {
  long before = zolista_heap_live_blocks();
  Probe* p = new Probe;
  EXPECT_EQ(zolista_heap_live_blocks(), before + 1);
  delete p;
  EXPECT_EQ(zolista_heap_live_blocks(), before);
}

// The mixing is the point of this test: the library promises it works.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
TEST(LibraryHeap, BlocksAreInterchangeableWithMallocAndFree) {
  void* from_class = CDLLMemory::operator new(16);
  ASSERT_NE(from_class, nullptr);
  std::free(from_class);  // a library block released with free

  void* from_malloc = std::malloc(16);
  ASSERT_NE(from_malloc, nullptr);
  CDLLMemory::operator delete(from_malloc);  // a malloc block released by the library

  Probe* object = static_cast<Probe*>(std::malloc(sizeof(Probe)));
  ASSERT_NE(object, nullptr);
  delete ::new (object) Probe;  // and through a delete-expression
  CDLLMemory::operator delete(nullptr);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(LibraryHeap, HeapAllocatorThrowsBadAllocInsideTheLibraryContract) {
  ztest::HeapScope scope;
  zolista::HeapAllocator<int> allocator;
  ztest::FailAllocation fail(1);
  EXPECT_THROW(allocator.allocate(4), std::bad_alloc);
}

}  // namespace
