// ring_check.cpp - the ring checker.
#include "ring_check.h"

#include "zolista/ranges.h"
#include "zolista/strlistpair.h"

namespace {

// The protected fields of a list, for reading: a derived class may name them. Never made.
struct Fields : CDLList {
  // Naming a protected member as &Fields::m_phead passes the access check because Fields derives
  // from the list, yet the pointer has the type CListNode* CDLList::*, since the base declares the
  // member. So it can be applied to any CDLList, as RingOk does with list.*, without a cast.
  static CListNode* CDLList::*Head() { return &Fields::m_phead; }
  static unsigned long CDLList::*Length() { return &Fields::m_length; }
  static CListNode* CDLList::*CachedNode() { return &Fields::m_plastNode; }
  static unsigned long CDLList::*CachedIndex() { return &Fields::m_lastIndex; }
};

// The container's two lists, through the read-only door the ranges have to them.
using ContainerLists = zolista::ranges_detail::Access;

}  // namespace

namespace ztest {

::testing::AssertionResult RingOk(const CDLList& list, Sentinel sentinel) {
  CListNode* head = list.*Fields::Head();
  const unsigned long length = list.*Fields::Length();
  CListNode* cached = list.*Fields::CachedNode();
  const unsigned long cached_index = list.*Fields::CachedIndex();
  // A missing sentinel passes only with everything else at zero. With a length of 1, or a cache
  // that is set, control falls through to the failure below.
  if (head == nullptr && sentinel == Sentinel::kMayBeMissing && length == 0 && cached == nullptr &&
      cached_index == 0)
    return ::testing::AssertionSuccess();
  if (head == nullptr) return ::testing::AssertionFailure() << "no sentinel";
  if (head->Item() != nullptr || head->Data() != 0)
    return ::testing::AssertionFailure() << "sentinel carries an item or data";
  unsigned long forward = 0;
  bool cache_seen = false;
  for (CListNode* n = head->Next(); n != head; n = n->Next()) {
    if (n == nullptr) return ::testing::AssertionFailure() << "null next link";
    // This also proves the backward link of each successor, the sentinel included when n is the
    // last node.
    if (n->Next() == nullptr || n->Next()->Prev() != n)
      return ::testing::AssertionFailure() << "next->prev broken after node " << forward;
    if (cached == n) {
      // The count has not been raised for this node yet, so it is the node's index counted from 0.
      if (cached_index != forward)
        return ::testing::AssertionFailure()
               << "cache names index " << cached_index << " for the node at " << forward;
      cache_seen = true;
    }
    // Bounds the walk when the links loop without coming back to the sentinel: with a stored
    // length of 3 it gives up at the fifth node.
    if (++forward > length + 1)
      return ::testing::AssertionFailure() << "ring longer than the length";
  }
  // The loop checks links out of item nodes only; this covers the link out of the sentinel, and
  // the whole of an empty ring.
  if (head->Next()->Prev() != head) return ::testing::AssertionFailure() << "head links";
  unsigned long backward = 0;
  // Stops one past the forward count at the latest, which is enough to fail the comparison that
  // follows.
  for (CListNode* n = head->Prev(); n != head && backward <= forward; n = n->Prev()) ++backward;
  if (forward != length || backward != forward)
    return ::testing::AssertionFailure()
           << "length " << length << ", forward " << forward << ", backward " << backward;
  if (cached == nullptr && cached_index != 0)
    return ::testing::AssertionFailure() << "empty cache with index " << cached_index;
  // The sentinel is not visited by the forward walk, so a cache that points at it fails here too.
  if (cached != nullptr && !cache_seen)
    return ::testing::AssertionFailure() << "cache not on a node of the list";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RingsOk(const CzoStrListPair& container) {
  // The value list is looked at only once the slot list has passed, so a message names the first
  // broken list.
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
