// ring_check.h - the ring checker every suite runs on the lists it changes.
#ifndef ZOLISTA_TESTS_RING_CHECK_H
#define ZOLISTA_TESTS_RING_CHECK_H

#include <gtest/gtest.h>

#include "zolista/dllist.h"

class CzoStrListPair;

namespace ztest {

// Whether a list may lack its sentinel: a list made while the heap refused the sentinel has
// none, and its ring is whole when it holds nothing (length 0, cache empty).
enum class Sentinel { kRequired, kMayBeMissing };

// Whether the ring of `list` is whole: the sentinel there, without item or data; both links
// of every node consistent; as many nodes forward as backward, and as many as the stored
// length; the last-access cache either empty, with index 0, or on the node of its index.
::testing::AssertionResult RingOk(const CDLList& list, Sentinel sentinel = Sentinel::kRequired);

// RingOk of the container's slot list and value list, either of which may lack its sentinel
// when the container was made on an exhausted heap.
::testing::AssertionResult RingsOk(const CzoStrListPair& container);

}  // namespace ztest

#endif  // ZOLISTA_TESTS_RING_CHECK_H
