// node_array.h - a list's nodes gathered into an array, and a walk over them that survives the
// list growing. (The sorts move nodes into their new order with ListRing::Relinker.)
//
// Everything here is inline, so that the tests can check it on its own.
#ifndef ZOLISTA_SRC_NODE_ARRAY_H
#define ZOLISTA_SRC_NODE_ARRAY_H

#include <climits>
#include <cstddef>
#include <new>
#include <vector>

#include "check.h"
#include "zolista/dllist.h"

namespace zl {

// Nodes of one list, on the library heap.
using NodeArray = std::vector<CListNode*, zolista::HeapAllocator<CListNode*>>;

// Fills `nodes` with the first `limit` item nodes of `list` (all of them by default), first
// to last. Answers false, with `nodes` empty, when the heap cannot hold them. Linear; the list
// and its last-access cache are not changed.
inline bool gather_nodes(CDLList& list, NodeArray& nodes,
                         unsigned long limit = ULONG_MAX) noexcept {
  nodes.clear();
  const unsigned long count = list.GetLength() < limit ? list.GetLength() : limit;
  if (!heap_try([&] { nodes.reserve(count); })) return false;
  for (CListNode* n = list.GetFirst(); n != nullptr && nodes.size() < count; n = list.GetNext(n))
    nodes.push_back(n);
  return true;
}

// Calls visit(node) for each item node of `source`, first to last, until visit answers false.
// When `source` is `target`, the list that visit() grows, the walk goes over the nodes present
// at the call (gathered first), so it never meets a node that it added; when they cannot be
// gathered, it visits nothing. visit() may insert into `target` but must remove nothing.
template <class Visit>
void for_each_node(CDLList& target, CDLList& source, Visit visit) {
  if (&source != &target) {
    for (CListNode* n = source.GetFirst(); n != nullptr; n = source.GetNext(n))
      if (!visit(n)) return;
    return;
  }
  NodeArray nodes;
  if (!gather_nodes(source, nodes)) return;
  for (CListNode* n : nodes)
    if (!visit(n)) return;
}

}  // namespace zl

#endif  // ZOLISTA_SRC_NODE_ARRAY_H
