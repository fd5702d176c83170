// dllist.cpp - the list node and the doubly linked list.
#include "zolista/dllist.h"

// ---------------------------------------------------------------------------------------
// CListNode

CListNode::CListNode(void* item, unsigned long data) {
  Init();
  m_item = item;
  m_data = data;
}

CListNode::CListNode(const CListNode& other) = default;
CListNode::~CListNode() = default;

CListNode& CListNode::operator=(const CListNode& other) {
  m_item = other.m_item;
  m_data = other.m_data;
  m_next = other.m_next;
  m_prev = other.m_prev;
  return *this;
}

void* CListNode::Item() { return m_item; }
unsigned long CListNode::Data() { return m_data; }
CListNode* CListNode::Next() { return m_next; }
CListNode* CListNode::Prev() { return m_prev; }
void CListNode::SetItem(void* item) { m_item = item; }
void CListNode::SetData(unsigned long data) { m_data = data; }
void CListNode::SetNext(CListNode* next) { m_next = next; }
void CListNode::SetPrev(CListNode* prev) { m_prev = prev; }

void CListNode::Reverse() {
  CListNode* next = m_next;
  m_next = m_prev;
  m_prev = next;
}

void CListNode::Init() {
  m_item = 0;
  m_data = 0;
  m_next = 0;
  m_prev = 0;
}

int CListNode::swapNode(CListNode* other) {
  if (other == 0 || other == this) return 0;
  CListNode* t = this;
  CListNode* o = other;
  CListNode* p = o->m_prev;
  CListNode* n = o->m_next;
  if (t->m_prev == o) {  // o directly before t
    o->m_prev = t;
    o->m_next = t->m_next;
    p->m_next = t;
    t->m_next->m_prev = o;
    t->m_prev = p;
    t->m_next = o;
  } else if (t->m_next == o) {  // o directly after t
    o->m_prev = t->m_prev;
    o->m_next = t;
    t->m_prev->m_next = o;
    n->m_prev = t;
    t->m_prev = o;
    t->m_next = n;
  } else {
    o->m_prev = t->m_prev;
    o->m_next = t->m_next;
    p->m_next = t;
    n->m_prev = t;
    t->m_prev->m_next = o;
    t->m_next->m_prev = o;
    t->m_prev = p;
    t->m_next = n;
  }
  return 1;
}
