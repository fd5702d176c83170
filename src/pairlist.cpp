// pairlist.cpp - the info/value record, the abstract pair list and the string pair list.
#include "zolista/pairlist.h"

#include <new>

#include "ascii.h"
#include "heap.h"
#include "list_ring.h"
#include "node_array.h"
#include "number_order.h"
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

// Copies the two pointers, not what they point to, so both records then name the same info and
// value.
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
  m_pInfo = nullptr;
  m_pValue = nullptr;
}

// ---------------------------------------------------------------------------------------
// CPairList

namespace {

// The record an item of a pair list is.
CPairNode* record(const void* item) { return static_cast<CPairNode*>(const_cast<void*>(item)); }

// Calls step(node) for each node of `source`, first to last, until step answers false. The
// source must be a pair list (its items are records: told by its ring's mark); a list
// spliced into itself is walked over the nodes present at the call.
template <class Step>
void for_each_source_pair(CDLList& target, CDLList& source, Step step) {
  if (zl::ListRing::HoldsPairs(source)) zl::for_each_node(target, source, step);
}

}  // namespace

CPairList::CPairList() { zl::ListRing::MarkPairs(*this); }

// Frees the records and nodes but not the infos and values: once a base destructor runs, the
// derived class's DeleteInfo and DeleteValue can no longer be reached. A derived list that owns
// them must empty itself in its own destructor, as CStrPairList does.
CPairList::~CPairList() { releaseRecords(); }

void CPairList::DeleteItem(void* item) {
  if (item == nullptr) return;
  // Info and value are read out of the record, so both go before the record itself.
  DeleteInfo(Info(item));
  DeleteValue(Value(item));
  delete record(item);
}

// All or nothing. A null copy of a non-null part means failure, while a null part is simply
// carried over as null. If the info "a" is copied but its value cannot be, the info copy is
// deleted and null is returned.
void* CPairList::CopyItem(const void* item) {
  if (item == nullptr) return nullptr;
  void* info = CopyInfo(Info(item));
  if (info == nullptr && Info(item) != nullptr) return nullptr;
  void* value = CopyValue(Value(item));
  CPairNode* copy =
      value == nullptr && Value(item) != nullptr ? nullptr : new CPairNode(info, value);
  if (copy == nullptr) {
    if (info != nullptr) DeleteInfo(info);
    if (value != nullptr) DeleteValue(value);
  }
  return copy;
}

// Only the infos count: two pairs with equal infos and different values compare as equal.
int CPairList::CompareItem(const void* a, const void* b) { return CompareInfo(Info(a), Info(b)); }

void CPairList::AppendList(CDLList& other, int unique) {
  for_each_source_pair(*this, other, [&](CListNode* n) {
    // Membership is tested anew for each node, so a pair appended earlier in the same call counts
    // as well. A failed copy ends the walk, and the pairs appended before it stay.
    return (unique && IsMember(n->Item())) || placeCopy(n, false);
  });
}

void CPairList::AppendSortList(CDLList& other) {
  for_each_source_pair(*this, other, [&](CListNode* n) { return placeCopy(n, true); });
}

int CPairList::CompareItemAsNumber(const void* a, const void* b) {
  return CompareInfoAsNumber(Info(a), Info(b));
}

void CPairList::Insert(CListNode* before, void* info, void* value, unsigned long data) {
  LinkPair(before, info, value, data);
}

void CPairList::Append(void* info, void* value, unsigned long data) {
  // Last() is the end position at which FindValue stops, not an item, so inserting before it puts
  // the pair at the end.
  if (makeRing()) Insert(Last(), info, value, data);
}

void CPairList::Prepend(void* info, void* value, unsigned long data) {
  if (makeRing()) Insert(First(), info, value, data);
}

CListNode* CPairList::FindValue(void* value) {
  for (CListNode* n = First(); n != Last(); n = n->Next())
    if (n->Item() != nullptr && CompareValue(Value(n->Item()), value) == 0) return n;
  return nullptr;
}

// The probe on the stack carries only the info, which is enough because CompareItem ignores
// values. A null answer means either that no pair was found or that the pair found has a null
// value.
void* CPairList::GetValue(void* info) {
  CPairNode probe(info, nullptr);
  CListNode* n = Find(&probe);
  return n != nullptr ? Value(n->Item()) : nullptr;
}

void* CPairList::GetInfo(void* value) {
  CListNode* n = FindValue(value);
  return n != nullptr ? Info(n->Item()) : nullptr;
}

void* CPairList::Info(const void* item) { return item != nullptr ? record(item)->Info() : nullptr; }

void* CPairList::Value(const void* item) {
  return item != nullptr ? record(item)->Value() : nullptr;
}

// Answers 1 once the pair is linked. On 0 only the new record is deleted; info and value still
// belong to the caller, which lets CStrPairList::Insert free its copies.
int CPairList::LinkPair(CListNode* before, void* info, void* value, unsigned long data) {
  CPairNode* pair = new CPairNode(info, value);
  if (pair == nullptr) return 0;
  if (LinkBefore(before, pair, data)) {
    zl::ListRing::MarkPairs(*this);  // a ring made after construction has no mark yet
    return 1;
  }
  delete pair;
  return 0;
}

int CPairList::placeCopy(CListNode* node, bool sorted) {
  void* copy = CopyItem(node->Item());
  if (copy == nullptr) return node->Item() == nullptr;  // a node without a record is passed over
  if (zl::inserted(*this, [&] {
        if (sorted)
          AddSorted(copy, node->Data());
        else
          Append(copy, node->Data());
      })) {
    zl::ListRing::MarkPairs(*this);
    return 1;
  }
  // The copy was not linked, so nothing else owns it; DeleteItem frees its info and value along
  // with the record.
  DeleteItem(copy);
  return 0;
}

void CPairList::releaseRecords() {
  // The first node is fetched afresh on each pass, because the previous one has been unlinked and
  // deleted.
  for (CListNode* n = GetFirst(); n != nullptr; n = GetFirst()) {
    zl::ListRing::Unlink(*this, n);
    delete record(n->Item());
    delete n;
  }
}

// ---------------------------------------------------------------------------------------
// CStrPairList

namespace {

// A heap copy of a string, or null for null and when the heap is exhausted.
void* copy_string(void* text) { return zl::heap_strdup(static_cast<const char*>(text)); }

// Case-insensitive order of two strings, null before every string.
int compare_strings(void* a, void* b) {
  return zl::stricmp_nullable(static_cast<const char*>(a), static_cast<const char*>(b));
}

// The number atof reads from a string; 0 for null.
double number(void* text) {
  return text != nullptr ? zl::atof(static_cast<const char*>(text)) : 0.0;
}

}  // namespace

CStrPairList::CStrPairList() = default;

CStrPairList::CStrPairList(CStrPairList& other) : CPairList() {
  // A copy that stops halfway is emptied, so the new list holds either every pair or none.
  if (!appendCopies(other)) RemoveAll();
}

CStrPairList::CStrPairList(CStrList& infos, CStrList& values) {
  if (!zip(infos, values)) RemoveAll();
}

CStrPairList::~CStrPairList() { RemoveAll(); }

CStrPairList& CStrPairList::operator=(const CStrPairList& other) {
  if (&other == this) return *this;
  CStrPairList copies;
  // The copies are built aside and swapped in only when complete, so a failure leaves this list as
  // it was. The sentinel is tested first because appendCopies also succeeds for a source without a
  // ring. After the swap the old pairs are freed with the local list.
  if (zl::ListRing::HasSentinel(copies) && copies.appendCopies(other)) swapRings(copies);
  return *this;
}

// The list stores its own copies, and the caller keeps the strings passed in. If either copy or
// the linking fails, whatever was copied is freed and the list gains no pair.
void CStrPairList::Insert(CListNode* before, void* info, void* value, unsigned long data) {
  void* infoCopy = CopyInfo(info);
  if (infoCopy == nullptr && info != nullptr) return;
  void* valueCopy = CopyValue(value);
  if ((valueCopy != nullptr || value == nullptr) && LinkPair(before, infoCopy, valueCopy, data))
    return;
  if (infoCopy != nullptr) DeleteInfo(infoCopy);
  if (valueCopy != nullptr) DeleteValue(valueCopy);
}

int CStrPairList::CompareInfo(void* a, void* b) { return compare_strings(a, b); }

// The answer is never 0: when neither number is less, as with "7" and "7.0", it is 1 whichever
// comes first.
int CStrPairList::CompareInfoAsNumber(void* a, void* b) {
  return zl::number_less(number(a), number(b)) ? -1 : 1;
}

int CStrPairList::CompareValue(void* a, void* b) { return compare_strings(a, b); }

void CStrPairList::DeleteInfo(void* info) { zl::heap_free(info); }

void CStrPairList::DeleteValue(void* value) { zl::heap_free(value); }

void* CStrPairList::CopyInfo(void* info) { return copy_string(info); }

void* CStrPairList::CopyValue(void* value) { return copy_string(value); }

CStrPairList* CStrPairList::Copy() {
  CStrPairList* copy = new CStrPairList(*this);
  // The copy constructor cannot report failure but leaves an empty list, which the length reveals.
  // For an empty source the lengths agree anyway, so the sentinel is tested too.
  if (copy != nullptr && (!zl::ListRing::HasSentinel(*copy) || copy->GetLength() != GetLength())) {
    delete copy;
    copy = nullptr;
  }
  return copy;
}

// The pointer is the list's own string, not a copy; it is null for a null item or a null info.
char* CStrPairList::ToInfoString(const void* item) { return static_cast<char*>(Info(item)); }

char* CStrPairList::ToValueString(const void* item) { return static_cast<char*>(Value(item)); }

int CStrPairList::appendPair(void* info, void* value, unsigned long data) {
  return zl::inserted(*this, [&] { Append(info, value, data); });
}

int CStrPairList::appendCopies(const CStrPairList& other) {
  if (!zl::ListRing::HasSentinel(other)) return 1;
  CListNode* head = other.m_phead;
  // A node without a record becomes a pair of two nulls here, whereas placeCopy passes it over;
  // the lengths therefore match, as Copy requires.
  for (CListNode* n = head->Next(); n != head; n = n->Next())
    if (!appendPair(Info(n->Item()), Value(n->Item()), n->Data())) return 0;
  return 1;
}

// Pairs by position, with infos setting the length: infos a, b, c and values 1, 2 give (a, 1), (b,
// 2), (c, null), and surplus values are ignored. The data comes from the info's node.
int CStrPairList::zip(CDLList& infos, CDLList& values) {
  CListNode* v = values.GetFirst();
  for (CListNode* i = infos.GetFirst(); i != nullptr; i = infos.GetNext(i)) {
    void* value = v != nullptr ? v->Item() : nullptr;
    if (v != nullptr) v = values.GetNext(v);
    if (!appendPair(i->Item(), value, i->Data())) return 0;
  }
  return 1;
}

void CStrPairList::swapRings(CStrPairList& other) {
  zl::ListRing::SwapRings(*this, other);
  // Each list now has the other's ring, so both are marked again to remain accepted as sources by
  // for_each_source_pair.
  zl::ListRing::MarkPairs(*this);
  zl::ListRing::MarkPairs(other);
}
