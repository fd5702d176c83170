// list_ring.h - the surgery and tests of a list's ring that the library's lists share: each
// written once, here, and nowhere else.
//
// zl::ListRing is the friend of CDLList and CListNode: the one place outside the list's own
// members that reads or writes a ring's fields. The free helpers below it use only the
// public members. Internal to the library: nothing here is exported.
#ifndef ZOLISTA_SRC_LIST_RING_H
#define ZOLISTA_SRC_LIST_RING_H

#include <cstddef>
#include <type_traits>

#include "heap.h"
#include "zolista/dllist.h"

namespace zl {

class ListRing {
 public:
  // Whether the list has its sentinel. A list whose sentinel could not be allocated acts as
  // an empty list that refuses every insertion.
  static bool HasSentinel(const CDLList& list) { return list.m_phead != nullptr; }

  // Whether `node` is an item node of the list: neither null nor the sentinel (membership
  // is not tested).
  static bool IsItemNode(const CDLList& list, const CListNode* node) {
    return node != nullptr && node != list.m_phead;
  }

  // Takes an item node out of the ring without calling a hook: its neighbours are linked to
  // each other, the length counts it out and the last-access cache is emptied. The node is
  // neither destroyed nor its item released; its own links are left as they were. Constant.
  static void Unlink(CDLList& list, CListNode* node) {
    Detach(node);
    CountOut(list);
  }

  // The two halves of Unlink, for Remove, which releases the item between them: Detach joins
  // the neighbours of `node` to each other; CountOut counts one node out of the length and
  // empties the last-access cache.
  static void Detach(CListNode* node) {
    node->m_prev->m_next = node->m_next;
    node->m_next->m_prev = node->m_prev;
  }
  static void CountOut(CDLList& list) {
    list.LengthDecrement(1);
    list.SetLastAccess(nullptr, 0);
  }

  // Links `node` into the ring before `before` (an item node or the sentinel), counts it in
  // and empties the last-access cache. Constant; no hook is called.
  static void LinkIn(CDLList& list, CListNode* before, CListNode* node) {
    node->m_next = before;
    node->m_prev = before->m_prev;
    before->m_prev->m_next = node;
    before->m_prev = node;
    list.LengthIncrement(1);
    list.SetLastAccess(nullptr, 0);
  }

  // Links `node` in as the list's last item node; false (nothing changed) when the list has
  // no sentinel and none can be made.
  static bool AppendNode(CDLList& list, CListNode* node) {
    if (!list.makeRing()) return false;
    LinkIn(list, list.m_phead, node);
    return true;
  }

  // Empties a list whose items live in their nodes' blocks (nothing else to release): every
  // item node is deleted, no hook is called. Linear.
  static void DeleteTextNodes(CDLList& list) {
    if (list.m_phead == nullptr) return;
    for (CListNode* n = list.m_phead->m_next; n != list.m_phead;) {
      CListNode* const next = n->m_next;
      delete n;
      n = next;
    }
    list.m_phead->m_next = list.m_phead->m_prev = list.m_phead;
    list.m_length = 0;
    list.SetLastAccess(nullptr, 0);
  }

  // Leaves `node`, the item node at `index` of the list, in its last-access cache, as a
  // positional access that found it would (for a caller that knows the node's index).
  static void SetLastAccess(CDLList& list, CListNode* node, unsigned long index) {
    list.SetLastAccess(node, index);
  }

  // A node's fields read and written in place, without a call to the exported accessors
  // (which a host may interpose): for loops that touch every node of a list.
  static void* Item(const CListNode* node) { return node->m_item; }
  static unsigned long Data(const CListNode* node) { return node->m_data; }
  static void SetData(CListNode* node, unsigned long data) { node->m_data = data; }
  static CListNode* Next(const CListNode* node) { return node->m_next; }

  // A list's fields and a node's back link as they are, for a checker that must not trust
  // the ring it reads.
  static CListNode* Sentinel(const CDLList& list) { return list.m_phead; }
  static unsigned long Length(const CDLList& list) { return list.m_length; }
  static CListNode* CachedNode(const CDLList& list) { return list.m_plastNode; }
  static unsigned long CachedIndex(const CDLList& list) { return list.m_lastIndex; }
  static CListNode* Prev(const CListNode* node) { return node->m_prev; }

  // Calls visit(node) for each item node of the list, first to last, following the links.
  // visit() must not change the list.
  template <class Visit>
  static void ForEachNode(const CDLList& list, Visit visit) {
    if (list.m_phead == nullptr) return;
    for (CListNode* n = list.m_phead->m_next; n != list.m_phead; n = n->m_next) visit(n);
  }

  // Links the item nodes of a list anew, in the order they are handed to Add, then Close ends
  // the ring and empties the last-access cache. Either every item node of the list is added
  // exactly once, or (Close(rest)) the first item nodes in any order, `rest` being the node
  // that stood behind them, which stays with the nodes behind it. The length stays. Constant
  // per node; nothing is allocated, no hook is called.
  class Relinker {
   public:
    explicit Relinker(CDLList& list) : list_(list), last_(list.m_phead) {}

    void Add(CListNode* node) {
      last_->m_next = node;
      node->m_prev = last_;
      last_ = node;
    }

    void Close() { Close(list_.m_phead); }
    void Close(CListNode* rest) {
      if (rest == nullptr) return;  // no sentinel: an empty list, nothing added
      last_->m_next = rest;
      rest->m_prev = last_;
      list_.SetLastAccess(nullptr, 0);
    }

   private:
    CDLList& list_;
    CListNode* last_;
  };

  // Every sentinel stands in a block of its own with one word after the node that tells
  // what made the ring: a pair list's constructor marks its ring, so a splice tells a pair
  // list from another list by its ring rather than by the object's type (a host built
  // without type information has none to ask). Rings travel with their mark (SwapRings
  // exchanges rings of two pair lists only).
  static CListNode* NewSentinel() {
    SentinelBlock* block = heap_new<SentinelBlock>();
    return block != nullptr ? &block->node : nullptr;
  }
  static void DeleteSentinel(CListNode* node) { heap_delete(block_of(node)); }
  static void MarkPairs(CDLList& list) {
    if (list.m_phead != nullptr) block_of(list.m_phead)->kind = &kPairs;
  }
  static bool HoldsPairs(const CDLList& list) {
    return list.m_phead != nullptr && block_of(list.m_phead)->kind == &kPairs;
  }

  // Exchanges the rings (sentinel and length) of two lists and empties both caches.
  static void SwapRings(CDLList& a, CDLList& b) {
    CListNode* head = a.m_phead;
    const unsigned long length = a.m_length;
    a.m_phead = b.m_phead;
    a.m_length = b.m_length;
    b.m_phead = head;
    b.m_length = length;
    a.SetLastAccess(nullptr, 0);
    b.SetLastAccess(nullptr, 0);
  }

 private:
  struct SentinelBlock {
    CListNode node{nullptr, 0};  // first: a sentinel's address is its block's
    const char* kind = nullptr;  // &kPairs for a pair list's ring
  };
  static_assert(std::is_standard_layout<SentinelBlock>::value, "the node starts the block");
  static constexpr char kPairs = 'p';
  static SentinelBlock* block_of(CListNode* node) { return reinterpret_cast<SentinelBlock*>(node); }
};

// Runs `insert`, one insertion through the list's virtual insertion path, and answers
// whether it linked a node: whether the list grew. A successful insertion adds one node.
template <class Insertion>
bool inserted(CDLList& list, Insertion insert) {
  const unsigned long before = list.GetLength();
  insert();
  return list.GetLength() > before;
}

// The last item node of a non-empty list.
inline CListNode* last_node(CDLList& list) { return list.GetPrev(list.GetLast()); }

// Removes the last item node of a non-empty list through the virtual Remove.
inline void remove_last(CDLList& list) { list.Remove(last_node(list)); }

// The text an item node of a string list holds.
inline const char* text_of(const CListNode* node) {
  return static_cast<const char*>(ListRing::Item(node));
}

}  // namespace zl

#endif  // ZOLISTA_SRC_LIST_RING_H
