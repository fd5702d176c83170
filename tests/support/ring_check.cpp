// ring_check.cpp - the ring checker.
#include "ring_check.h"

#include "list_ring.h"
#include "zolista/ranges.h"
#include "zolista/strlistpair.h"

namespace {

using zl::ListRing;

// The container's two lists, through the read-only door the ranges have to them.
using ContainerLists = zolista::ranges_detail::Access;

}  // namespace

namespace ztest {

::testing::AssertionResult RingOk(const CDLList& list, Sentinel sentinel) {
  CListNode* head = ListRing::Sentinel(list);
  const unsigned long length = ListRing::Length(list);
  CListNode* cached = ListRing::CachedNode(list);
  const unsigned long cached_index = ListRing::CachedIndex(list);
  // A missing sentinel passes only while the list claims to hold nothing; with a nonzero length or
  // a filled cache it fails just below, even under kMayBeMissing.
  if (head == nullptr && sentinel == Sentinel::kMayBeMissing && length == 0 && cached == nullptr &&
      cached_index == 0)
    return ::testing::AssertionSuccess();
  if (head == nullptr) return ::testing::AssertionFailure() << "no sentinel";
  if (ListRing::Item(head) != nullptr || ListRing::Data(head) != 0)
    return ::testing::AssertionFailure() << "sentinel carries an item or data";
  unsigned long forward = 0;
  bool cache_seen = false;
  for (CListNode* n = ListRing::Next(head); n != head; n = ListRing::Next(n)) {
    if (n == nullptr) return ::testing::AssertionFailure() << "null next link";
    if (ListRing::Next(n) == nullptr || ListRing::Prev(ListRing::Next(n)) != n)
      return ::testing::AssertionFailure() << "next->prev broken after node " << forward;
    if (cached == n) {
      // forward is still the zero-based position of n here, as it is counted up only further down:
      // at the third node it is 2.
      if (cached_index != forward)
        return ::testing::AssertionFailure()
               << "cache names index " << cached_index << " for the node at " << forward;
      cache_seen = true;
    }
    // Bounds the walk when the links loop without returning to the sentinel. With length 3, a
    // fifth node fails here, while a ring of four ends normally and fails the count comparison
    // below.
    if (++forward > length + 1)
      return ::testing::AssertionFailure() << "ring longer than the length";
  }
  // The loop tests the back link of each node's successor, which leaves out the first node's link
  // back to the sentinel. In an empty ring this makes the sentinel its own neighbour both ways.
  if (ListRing::Prev(ListRing::Next(head)) != head)
    return ::testing::AssertionFailure() << "head links";
  unsigned long backward = 0;
  for (CListNode* n = ListRing::Prev(head); n != head && backward <= forward; n = ListRing::Prev(n))
    ++backward;
  if (forward != length || backward != forward)
    return ::testing::AssertionFailure()
           << "length " << length << ", forward " << forward << ", backward " << backward;
  if (cached == nullptr && cached_index != 0)
    return ::testing::AssertionFailure() << "empty cache with index " << cached_index;
  // The cached pointer has only been compared, never followed, so an entry left on a released node
  // is reported without reading it.
  if (cached != nullptr && !cache_seen)
    return ::testing::AssertionFailure() << "cache not on a node of the list";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RingsOk(const CzoStrListPair& container) {
  // The slot list is checked first, and its failure returns before the value list is looked at.
  if (::testing::AssertionResult slots =
          RingOk(ContainerLists::slots(container), Sentinel::kMayBeMissing);
      !slots)
    return ::testing::AssertionFailure() << "slot list: " << slots.message();
  if (::testing::AssertionResult values =
          RingOk(ContainerLists::values(container), Sentinel::kMayBeMissing);
      !values)
    return ::testing::AssertionFailure() << "value list: " << values.message();
  return ::testing::AssertionSuccess();
}

}  // namespace ztest
