// dllist.h - the doubly linked list: its node, CListNode, and the abstract list, CDLList.
//
// CListNode holds one untyped item pointer and one 32-bit data word, with the two links of
// the ring it stands in. A node never releases its item: releasing items is the business of
// the list that owns the node. Nodes come from the library heap (CDLLMemory).
#ifndef ZOLISTA_DLLIST_H
#define ZOLISTA_DLLIST_H

#include "zolista/dllmemory.h"
#include "zolista/zolista_export.h"

class CDLList;

class ZOLISTA_EXPORT CListNode : public CDLLMemory {
 public:
  // All four fields cleared, then item and data set; the links stay null until a list
  // links the node.
  CListNode(void* item = 0, unsigned long data = 0);
  CListNode(const CListNode& other);
  ~CListNode();
  // Copies all four fields, links included.
  CListNode& operator=(const CListNode& other);

  void* Item();
  unsigned long Data();
  CListNode* Next();
  CListNode* Prev();
  void SetItem(void* item);
  void SetData(unsigned long data);
  void SetNext(CListNode* next);
  void SetPrev(CListNode* prev);

  // Exchanges next and prev (the list's Reverse applies it to every node of its ring).
  void Reverse();

 protected:
  // Clears all four fields.
  void Init();
  // Exchanges the places of this node and `other` in their ring, neighbours or not; items
  // and data words stay with their nodes. Answers 0 without change when `other` is null or
  // is this node, else 1. Constant time.
  int swapNode(CListNode* other);

  void* m_item;
  unsigned long m_data;
  CListNode* m_next;
  CListNode* m_prev;

  friend class CDLList;
};

#endif  // ZOLISTA_DLLIST_H
