// dllist.cpp - the list node and the doubly linked list.
#include "zolista/dllist.h"

#include <new>

#include "check.h"
#include "list_ring.h"
#include "node_array.h"
#include "report.h"
#if ZOLISTA_HEAP_HOOKS
#include <atomic>

#include "zolista/heap_hooks.h"
#endif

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
  m_item = nullptr;
  m_data = 0;
  m_next = nullptr;
  m_prev = nullptr;
}

int CListNode::swapNode(CListNode* other) {
  if (other == nullptr || other == this) return 0;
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

// ---------------------------------------------------------------------------------------
// CDLList

#if ZOLISTA_HEAP_HOOKS
namespace {
// Node steps of GetForward/GetBackward, for the tests. Atomic, as threads may walk lists at
// once; a step is a relaxed load and store rather than an atomic addition, so that it costs
// what a plain increment costs: exact on one thread, a few steps lost when threads walk at
// once.
std::atomic<unsigned long> g_steps;
}  // namespace
extern "C" unsigned long zolista_list_steps(void) { return g_steps.load(); }
#define ZL_COUNT_STEP() \
  (g_steps.store(g_steps.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed))
#else
#define ZL_COUNT_STEP() ((void)0)
#endif

namespace {
// The node steps from index a to index b.
unsigned long steps_between(unsigned long a, unsigned long b) { return a < b ? b - a : a - b; }

// Follows link(node) n times from `node`; null when a null link is met. The one walk of
// GetAt, GetForward and GetBackward: a plain loop in this file, so that GetAt's step costs
// no call of an exported member (which an ELF build may route through the PLT and cannot
// inline).
template <class Link>
CListNode* walk(CListNode* node, unsigned long n, Link link) {
  for (; node != nullptr && n > 0; --n) {
    node = link(node);
    ZL_COUNT_STEP();
  }
  return node;
}
}  // namespace

CDLList::CDLList() {
  Init();
  zl::holds(makeRing() != 0, zl::site::kListSentinel);
}

CDLList::~CDLList() { zl::ListRing::DeleteSentinel(m_phead); }

void CDLList::Remove(CListNode* node) {
  if (!zl::holds(zl::ListRing::IsItemNode(*this, node), zl::site::kRemoveItemNode)) return;
  zl::ListRing::Detach(node);
  DeleteItem(node->m_item);  // the length and the cache still count the node meanwhile
  zl::ListRing::CountOut(*this);
  delete node;
}

void CDLList::Insert(CListNode* before, void* item, unsigned long data) {
  LinkBefore(before, item, data);
}

int CDLList::LinkBefore(CListNode* before, void* item, unsigned long data) {
  if (m_phead == nullptr) return 0;  // the caller could not make the sentinel
  CListNode* newNode = new CListNode(item, data);
  bool linkable = zl::holds(before != nullptr, zl::site::kLinkBefore);
  linkable = zl::holds(newNode != nullptr, zl::site::kLinkNode) && linkable;
  if (!linkable) {
    delete newNode;
    return 0;
  }
  zl::ListRing::LinkIn(*this, before, newNode);
  return 1;
}

void CDLList::Append(void* item, unsigned long data) {
  if (makeRing()) Insert(Last(), item, data);
}

void CDLList::Prepend(void* item, unsigned long data) {
  if (makeRing()) Insert(First(), item, data);
}

void CDLList::RemoveAll() {
  while (!IsEmpty()) Remove(First());
}

void CDLList::Reverse() {
  if (m_phead == nullptr) return;
  CListNode* node = First();
  while (node != m_phead) {
    CListNode* next = node->m_next;
    node->Reverse();
    node = next;
  }
  m_phead->Reverse();
  SetLastAccess(nullptr, 0);
}

void CDLList::AppendList(CDLList& other, int unique) {
  zl::for_each_node(*this, other, [this, unique](CListNode* n) {
    if (!(unique && IsMember(n->m_item))) Append(n->m_item, n->m_data);
    return true;
  });
}

void CDLList::AppendSortList(CDLList& other) {
  zl::for_each_node(*this, other, [this](CListNode* n) {
    AddSorted(n->m_item, n->m_data);
    return true;
  });
}

long CDLList::AddSorted(void* item, unsigned long data) {
  if (!makeRing()) return -1;
  long count = 0;
  CListNode* node = First();
  while (node != Last() && CompareItem(node->m_item, item) < 0) {
    node = node->m_next;
    ++count;
  }
  return zl::inserted(*this, [&] { Insert(node, item, data); }) ? count : -1;
}

CListNode* CDLList::GetAt(unsigned long index) {
  if (index >= m_length) return nullptr;
  const auto next = [](CListNode* n) { return n->m_next; };
  const auto prev = [](CListNode* n) { return n->m_prev; };
  // The nearest start: the nearer end (the front on a tie), unless a usable cache entry is
  // strictly nearer than that end. The fields are read directly rather than through
  // IsLastAccess and its peers, for the same reason as walk's; an unusable entry need not
  // be emptied first, since the node found replaces it below.
  const unsigned long fromFront = index, fromBack = m_length - 1 - index;
  const bool frontNearer = fromFront <= fromBack;
  const unsigned long fromEnd = frontNearer ? fromFront : fromBack;
  const bool cacheUsable = m_plastNode != nullptr && m_lastIndex != 0 && m_lastIndex < m_length;
  CListNode* node;
  if (cacheUsable && steps_between(m_lastIndex, index) < fromEnd)
    node = m_lastIndex < index ? walk(m_plastNode, index - m_lastIndex, next)
                               : walk(m_plastNode, m_lastIndex - index, prev);
  else if (frontNearer)
    node = walk(m_phead->m_next, fromFront, next);
  else
    node = walk(m_phead->m_prev, fromBack, prev);
  // A whole ring has no null link on the way to an index below the length.
  if (ZL_ALWAYS(node != nullptr)) {
    m_plastNode = node;
    m_lastIndex = index;
  }
  return node;
}

int CDLList::IsMember(void* item) { return Find(item) != nullptr; }

int CDLList::IsEmpty() const { return m_phead == nullptr || m_phead->m_next == m_phead; }

unsigned long CDLList::GetLength() { return m_length; }

const void* CDLList::Inspect(CListNode* node) const {
  if (!zl::holds(node != nullptr, zl::site::kInspectNode)) return nullptr;
  return node->m_item;
}

CListNode* CDLList::GetFirst() { return IsEmpty() ? nullptr : m_phead->m_next; }

CListNode* CDLList::GetNext(CListNode* node) {
  return node == nullptr || node->m_next == m_phead ? nullptr : node->m_next;
}

CListNode* CDLList::GetLast() { return IsEmpty() ? nullptr : m_phead; }

CListNode* CDLList::GetPrev(CListNode* node) {
  return node == nullptr || node->m_prev == m_phead ? nullptr : node->m_prev;
}

int CDLList::InsertAt(unsigned long index, void* item, unsigned long data) {
  CListNode* node = GetAt(index);
  if (node == nullptr) return 0;
  return zl::inserted(*this, [&] { Insert(node, item, data); });
}

int CDLList::SetAt(unsigned long index, void* item, unsigned long data) {
  if (index > m_length) return 0;
  CListNode* node = GetAt(index);
  if (node == nullptr) return 0;
  // keep the old item rather than lose it
  if (!zl::inserted(*this, [&] { Insert(node, item, data); })) return 0;
  Remove(node);
  return 1;
}

CListNode* CDLList::Find(void* item) {
  unsigned long count = 0;
  for (CListNode* node = First(); node != Last(); node = node->m_next, ++count) {
    if (CompareItem(node->m_item, item) == 0) {
      SetLastAccess(node, count);
      return node;
    }
  }
  return nullptr;
}

long CDLList::FindPos(void* item) { return Find(item) ? static_cast<long>(LastIndex()) : -1; }

int CDLList::GetIndex(void* item, unsigned long& index) {
  if (Find(item) == nullptr) return 0;
  index = LastIndex();
  return 1;
}

int CDLList::GetData(void* item, unsigned long& data) {
  CListNode* node = Find(item);
  if (node == nullptr) return 0;
  data = node->m_data;
  return 1;
}

int CDLList::SetData(void* item, unsigned long& data) {
  CListNode* node = Find(item);
  if (node == nullptr) return 0;
  node->m_data = data;
  return 1;
}

void CDLList::forThis(void (*iterFunc)(const void*, void*), void* node) const {
  bool usable = zl::holds(iterFunc != nullptr, zl::site::kForThisFunction);
  usable = zl::holds(node != nullptr, zl::site::kForThisNode) && usable;
  if (usable) iterFunc(static_cast<CListNode*>(node)->m_item, nullptr);
}

CListNode* CDLList::firstThat(int (*match)(const void*, void*), void* arg) const {
  if (!zl::holds(match != nullptr, zl::site::kListFirstThat) || m_phead == nullptr) return nullptr;
  // Each walk takes its next link before the test runs: a test may remove the node it is given.
  for (CListNode *node = m_phead->m_next, *next; node != m_phead; node = next) {
    next = node->m_next;
    if (match(node->m_item, arg)) return node;
  }
  return nullptr;
}

CListNode* CDLList::lastThat(int (*match)(const void*, void*), void* arg) const {
  if (!zl::holds(match != nullptr, zl::site::kListLastThat) || m_phead == nullptr) return nullptr;
  for (CListNode *node = m_phead->m_prev, *next; node != m_phead; node = next) {
    next = node->m_prev;
    if (match(node->m_item, arg)) return node;
  }
  return nullptr;
}

int CDLList::SwapNodes(CListNode* a, CListNode* b) {
  if (!zl::ListRing::IsItemNode(*this, a) || !zl::ListRing::IsItemNode(*this, b)) return 0;
  int swapped = a->swapNode(b);
  SetLastAccess(nullptr, 0);
  return swapped;
}

void CDLList::Init() {
  m_phead = nullptr;
  m_length = 0;
  SetLastAccess(nullptr, 0);
}

int CDLList::makeRing() {
  if (m_phead != nullptr) return 1;
  m_phead = zl::ListRing::NewSentinel();
  if (m_phead == nullptr) return 0;
  m_phead->m_next = m_phead;
  m_phead->m_prev = m_phead;
  return 1;
}

CListNode* CDLList::First() { return m_phead ? m_phead->m_next : nullptr; }
CListNode* CDLList::Last() { return m_phead; }
CListNode* CDLList::Next(CListNode* n) { return n->m_next; }
CListNode* CDLList::Prev(CListNode* n) { return n->m_prev; }
void CDLList::LengthIncrement(unsigned long n) { m_length += n; }
void CDLList::LengthDecrement(unsigned long n) { m_length -= n; }

CListNode* CDLList::GetForward(CListNode* node, unsigned long n) {
  return walk(node, n, [](CListNode* p) { return p->m_next; });
}

CListNode* CDLList::GetBackward(CListNode* node, unsigned long n) {
  return walk(node, n, [](CListNode* p) { return p->m_prev; });
}

void CDLList::SetLastAccess(CListNode* node, unsigned long index) {
  m_plastNode = node;
  m_lastIndex = index;
}

CListNode* CDLList::LastNode() { return m_plastNode; }
unsigned long CDLList::LastIndex() { return m_lastIndex; }

int CDLList::IsLastAccess() {
  if (m_plastNode != nullptr && m_lastIndex != 0 && m_lastIndex < m_length) return 1;
  SetLastAccess(nullptr, 0);
  return 0;
}
