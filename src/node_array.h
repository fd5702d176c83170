// node_array.h - a list's nodes gathered into an array, and the two things the library does
// with such an array: walk it while the list changes, and move the nodes into a new order.
//
// Everything here is inline, so that the tests can check the arrangement on its own.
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
// Working space of arrange_nodes: two position words per node.
using NodePlaces = std::vector<std::size_t, zolista::HeapAllocator<std::size_t>>;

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

// Makes room in `places` for arranging `count` nodes; false when the heap cannot hold it.
inline bool reserve_arrangement(NodePlaces& places, std::size_t count) noexcept {
  return heap_try([&] { places.resize(2 * count); });
}

// Moves the nodes of `list` so that position k holds nodes[order[k]], for every k below
// nodes.size(). `nodes` must be the first nodes.size() item nodes of `list` in list order, and
// `order` a permutation of 0 .. nodes.size() - 1 (any indexable sequence of integers).
// `places` must come from reserve_arrangement for at least nodes.size() nodes. One SwapNodes
// per misplaced position, so at most nodes.size() - 1 in all; allocates nothing. Answers the
// number of swaps. The list's last-access cache is emptied by the swaps.
template <class Order>
std::size_t arrange_nodes(CDLList& list, const NodeArray& nodes, const Order& order,
                          NodePlaces& places) noexcept {
  const std::size_t size = nodes.size();
  std::size_t* holds = places.data();  // position -> index into nodes of the node there
  std::size_t* stands = holds + size;  // index into nodes -> position of that node
  for (std::size_t k = 0; k < size; ++k) holds[k] = stands[k] = k;
  std::size_t swaps = 0;
  for (std::size_t k = 0; k < size; ++k) {
    const std::size_t wanted = static_cast<std::size_t>(order[k]), there = holds[k];
    if (wanted == there) continue;
    const std::size_t from = stands[wanted];
    list.SwapNodes(nodes[there], nodes[wanted]);
    ++swaps;
    holds[k] = wanted;
    holds[from] = there;
    stands[wanted] = k;
    stands[there] = from;
  }
  return swaps;
}

}  // namespace zl

#endif  // ZOLISTA_SRC_NODE_ARRAY_H
