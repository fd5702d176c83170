// pairlist.cpp - the info/value record, the abstract pair list and the string pair list.
#include "zolista/pairlist.h"

#include <cstdlib>
#include <new>

#include "ascii.h"
#include "heap.h"
#include "node_array.h"
#include "zolista/strlist.h"

// ---------------------------------------------------------------------------------------
// CPairNode

CPairNode::CPairNode(void* info, void* value) {
  Init();
  m_pInfo = info;
  m_pValue = value;
}

CPairNode::CPairNode(const CPairNode& other) = default;
CPairNode::~CPairNode() = default;

CPairNode& CPairNode::operator=(const CPairNode& other) {
  m_pInfo = other.m_pInfo;
  m_pValue = other.m_pValue;
  return *this;
}

void* CPairNode::Info() { return m_pInfo; }
void* CPairNode::Value() { return m_pValue; }
void CPairNode::SetInfo(void* info) { m_pInfo = info; }
void CPairNode::SetValue(void* value) { m_pValue = value; }

void CPairNode::Init() {
  m_pInfo = 0;
  m_pValue = 0;
}

// ---------------------------------------------------------------------------------------
// CPairList

namespace {

CPairNode* record(const void* item) { return static_cast<CPairNode*>(const_cast<void*>(item)); }

// Calls step(node) for each node of `source`, first to last, until step answers false. The
// source must be a pair list (its items are records); a list spliced into itself is walked
// over the nodes present at the call.
template <class Step>
void forEachSourceNode(CDLList& target, CDLList& source, Step step) {
  // The cast's own null test of &source is never taken: a reference is never null.
  if (dynamic_cast<CPairList*>(&source) == nullptr) return;
  zl::for_each_node(target, source, step);
}

}  // namespace

CPairList::CPairList() = default;

CPairList::~CPairList() { releaseRecords(); }

void CPairList::DeleteItem(void* item) {
  if (item == 0) return;
  DeleteInfo(Info(item));
  DeleteValue(Value(item));
  delete record(item);
}

void* CPairList::CopyItem(const void* item) {
  if (item == 0) return 0;
  void* info = CopyInfo(Info(item));
  if (info == 0 && Info(item) != 0) return 0;
  void* value = CopyValue(Value(item));
  CPairNode* copy = value == 0 && Value(item) != 0 ? 0 : new CPairNode(info, value);
  if (copy == 0) {
    if (info != 0) DeleteInfo(info);
    if (value != 0) DeleteValue(value);
  }
  return copy;
}

int CPairList::CompareItem(const void* a, const void* b) { return CompareInfo(Info(a), Info(b)); }

void CPairList::AppendList(CDLList& other, int unique) {
  forEachSourceNode(*this, other, [&](CListNode* n) {
    return (unique && IsMember(n->Item())) || placeCopy(n, false);
  });
}

void CPairList::AppendSortList(CDLList& other) {
  forEachSourceNode(*this, other, [&](CListNode* n) { return placeCopy(n, true); });
}

int CPairList::CompareItemAsNumber(const void* a, const void* b) {
  return CompareInfoAsNumber(Info(a), Info(b));
}

void CPairList::Insert(CListNode* before, void* info, void* value, unsigned long data) {
  LinkPair(before, info, value, data);
}

void CPairList::Append(void* info, void* value, unsigned long data) {
  if (makeRing()) Insert(Last(), info, value, data);
}

void CPairList::Prepend(void* info, void* value, unsigned long data) {
  if (makeRing()) Insert(First(), info, value, data);
}

CListNode* CPairList::FindValue(void* value) {
  for (CListNode* n = First(); n != Last(); n = n->Next())
    if (n->Item() != 0 && CompareValue(Value(n->Item()), value) == 0) return n;
  return 0;
}

void* CPairList::GetValue(void* info) {
  CPairNode probe(info, 0);
  CListNode* n = Find(&probe);
  return n != 0 ? Value(n->Item()) : 0;
}

void* CPairList::GetInfo(void* value) {
  CListNode* n = FindValue(value);
  return n != 0 ? Info(n->Item()) : 0;
}

void* CPairList::Info(const void* item) { return item != 0 ? record(item)->Info() : 0; }

void* CPairList::Value(const void* item) { return item != 0 ? record(item)->Value() : 0; }

int CPairList::LinkPair(CListNode* before, void* info, void* value, unsigned long data) {
  CPairNode* pair = new CPairNode(info, value);
  if (pair == 0) return 0;
  if (LinkBefore(before, pair, data)) return 1;
  delete pair;
  return 0;
}

int CPairList::placeCopy(CListNode* node, bool sorted) {
  void* copy = CopyItem(node->Item());
  if (copy == 0) return node->Item() == 0;  // a node without a record is passed over
  unsigned long length = GetLength();
  if (sorted)
    AddSorted(copy, node->Data());
  else
    Append(copy, node->Data());
  if (GetLength() > length) return 1;
  DeleteItem(copy);
  return 0;
}

void CPairList::releaseRecords() {
  if (m_phead == 0) return;
  while (m_phead->Next() != m_phead) {
    CListNode* n = m_phead->Next();
    m_phead->SetNext(n->Next());
    n->Next()->SetPrev(m_phead);
    delete record(n->Item());
    delete n;
    LengthDecrement(1);
  }
  m_plastNode = 0;
  m_lastIndex = 0;
}

// ---------------------------------------------------------------------------------------
// CStrPairList

namespace {

void* copyString(void* text) { return zl::heap_strdup(static_cast<const char*>(text)); }

int compareStrings(void* a, void* b) {
  if (a == 0 || b == 0) return (a != 0) - (b != 0);
  return zl::stricmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

double number(void* text) { return text != 0 ? std::atof(static_cast<const char*>(text)) : 0.0; }

}  // namespace

CStrPairList::CStrPairList() = default;

CStrPairList::CStrPairList(CStrPairList& other) : CPairList() {
  if (!appendCopies(other)) RemoveAll();
}

CStrPairList::CStrPairList(CStrList& infos, CStrList& values) {
  if (!zip(infos, values)) RemoveAll();
}

CStrPairList::~CStrPairList() { RemoveAll(); }

CStrPairList& CStrPairList::operator=(const CStrPairList& other) {
  if (&other == this) return *this;
  CStrPairList copies;
  if (copies.m_phead != 0 && copies.appendCopies(other)) swapRings(copies);
  return *this;
}

void CStrPairList::Insert(CListNode* before, void* info, void* value, unsigned long data) {
  void* infoCopy = CopyInfo(info);
  if (infoCopy == 0 && info != 0) return;
  void* valueCopy = CopyValue(value);
  if ((valueCopy != 0 || value == 0) && LinkPair(before, infoCopy, valueCopy, data)) return;
  if (infoCopy != 0) DeleteInfo(infoCopy);
  if (valueCopy != 0) DeleteValue(valueCopy);
}

int CStrPairList::CompareInfo(void* a, void* b) { return compareStrings(a, b); }

int CStrPairList::CompareInfoAsNumber(void* a, void* b) { return number(a) < number(b) ? -1 : 1; }

int CStrPairList::CompareValue(void* a, void* b) { return compareStrings(a, b); }

void CStrPairList::DeleteInfo(void* info) { zl::heap_free(info); }

void CStrPairList::DeleteValue(void* value) { zl::heap_free(value); }

void* CStrPairList::CopyInfo(void* info) { return copyString(info); }

void* CStrPairList::CopyValue(void* value) { return copyString(value); }

CStrPairList* CStrPairList::Copy() {
  CStrPairList* copy = new CStrPairList(*this);
  if (copy != 0 && (copy->m_phead == 0 || copy->GetLength() != GetLength())) {
    delete copy;
    copy = 0;
  }
  return copy;
}

char* CStrPairList::ToInfoString(const void* item) { return static_cast<char*>(Info(item)); }

char* CStrPairList::ToValueString(const void* item) { return static_cast<char*>(Value(item)); }

int CStrPairList::appendPair(void* info, void* value, unsigned long data) {
  unsigned long length = GetLength();
  Append(info, value, data);
  return GetLength() > length;
}

int CStrPairList::appendCopies(const CStrPairList& other) {
  CListNode* head = other.m_phead;
  if (head == 0) return 1;
  for (CListNode* n = head->Next(); n != head; n = n->Next())
    if (!appendPair(Info(n->Item()), Value(n->Item()), n->Data())) return 0;
  return 1;
}

int CStrPairList::zip(CDLList& infos, CDLList& values) {
  CListNode* v = values.GetFirst();
  for (CListNode* i = infos.GetFirst(); i != 0; i = infos.GetNext(i)) {
    void* value = v != 0 ? v->Item() : 0;
    if (v != 0) v = values.GetNext(v);
    if (!appendPair(i->Item(), value, i->Data())) return 0;
  }
  return 1;
}

void CStrPairList::swapRings(CStrPairList& other) {
  CListNode* head = m_phead;
  unsigned long length = m_length;
  m_phead = other.m_phead;
  m_length = other.m_length;
  other.m_phead = head;
  other.m_length = length;
  m_plastNode = other.m_plastNode = 0;
  m_lastIndex = other.m_lastIndex = 0;
}
