// node_snapshot.h - the item nodes of a list at one moment, for walks that change the list
// they walk (splicing a list into itself, replacing items in place).
#ifndef ZOLISTA_SRC_NODE_SNAPSHOT_H
#define ZOLISTA_SRC_NODE_SNAPSHOT_H

#include <vector>

#include "zolista/dllist.h"

namespace zl {

using NodeSnapshot = std::vector<CListNode*, zolista::HeapAllocator<CListNode*>>;

// Fills `nodes` with the item nodes of `list`, first to last. Answers false, with `nodes`
// empty, when the heap cannot hold them. Linear; the list is not changed.
bool take_snapshot(CDLList& list, NodeSnapshot& nodes) noexcept;

}  // namespace zl

#endif  // ZOLISTA_SRC_NODE_SNAPSHOT_H
