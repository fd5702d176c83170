// idlist.cpp - the identifier list.
#include "zolista/idlist.h"

#include <iterator>
#include <new>

#include "check.h"

namespace {

// The 32-bit identifier of an id passed as unsigned long (its low 32 bits).
std::uint32_t id_key(unsigned long id) { return static_cast<std::uint32_t>(id); }

// The identifier as the item pointer of its node, and back.
void* id_item(std::uint32_t key) {
  // The pointer is never followed: it is the id itself, so id 7 becomes an item pointer of value
  // 7, and widening through uintptr_t lets item_key get the same 32 bits back.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(key));
}
std::uint32_t item_key(const void* item) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item));
}

}  // namespace

CIdList::CIdList() : m_lastIter(m_map.end()), m_lastIndex(kNoIndex) {}

// The map starts empty and is filled with new nodes; copying the entries would leave two lists
// deleting the same nodes.
CIdList::CIdList(const CIdList& other)
    : CDLLMemory(other), m_map(), m_lastIter(m_map.end()), m_lastIndex(kNoIndex) {
  appendAll(other);
}

CIdList& CIdList::operator=(const CIdList& other) {
  // Without this test, self-assignment would empty the source before it is read.
  if (&other == this) return *this;
  RemoveAll();
  appendAll(other);
  forget();
  return *this;
}

CIdList::~CIdList() {
  RemoveAll();
  forget();
}

// Looks the entry up by the id stored in the node, not by the node's address, so the node must
// still be alive here.
void CIdList::Remove(CListNode* node) {
  if (node == nullptr) return;
  EntryMap::iterator entry = m_map.find(item_key(node->Item()));
  if (entry != m_map.end()) release(entry);
}

void CIdList::Insert(CListNode*, unsigned long id, unsigned long data) { Append(id, data); }

void CIdList::Append(unsigned long id, unsigned long data) {
  forget();
  std::uint32_t key = id_key(id);
  // The first entry not below key is either the id itself or the place to insert before: with ids
  // 3 and 7, adding 5 finds 7 and hints there.
  EntryMap::iterator place = m_map.lower_bound(key);
  if (place != m_map.end() && place->first == key) {
    place->second->SetData(data);
    return;
  }
  CListNode* node = new CListNode(id_item(key), data);
  if (node == nullptr) return;
  // Each delete on a line of its own, where the coverage count leaves out its null test.
  if (!zl::heap_try([&] { m_map.emplace_hint(place, key, node); })) {
    // The map did not take the node, so it is still owned here.
    delete node;
  }
}

void CIdList::AppendList(CIdList& other, int flag) {
  for (EntryMap::iterator it = other.m_map.begin(); it != other.m_map.end(); ++it) {
    unsigned long data = it->second->Data();
    CListNode* mine = flag ? Find(it->first) : nullptr;
    if (mine != nullptr)
      mine->SetData(data);
    else
      Append(it->first, data);
  }
}

void CIdList::AppendSortList(CIdList& other) { AppendList(other, 0); }

long CIdList::AddSorted(unsigned long id, unsigned long data) {
  if (!appendChecked(id, data)) return -1;
  return static_cast<long>(m_map.size());
}

// Leaves the walk position at index, so GetNext carries on from there. Past the end both outputs
// become 0, which can also be a real id; only the null answer tells them apart.
CListNode* CIdList::GetAt(unsigned long index, unsigned long* id, unsigned long* data) {
  CListNode* node = nullptr;
  if (index < m_map.size()) {
    seek(index);
    node = m_lastIter->second;
  }
  if (id != nullptr) *id = node ? m_lastIter->first : 0;
  if (data != nullptr) *data = node ? node->Data() : 0;
  return node;
}

int CIdList::RemoveAt(unsigned long index) {
  if (index >= m_map.size()) return 0;
  seek(index);
  release(m_lastIter);
  return 1;
}

int CIdList::IsMember(unsigned long id) { return m_map.count(id_key(id)) != 0 ? 1 : 0; }

// The new id goes to its sorted place, not necessarily to index: with ids 2, 5, 9, SetAt(0, 7,
// data) gives 5, 7, 9. An index equal to the length appends.
int CIdList::SetAt(unsigned long index, unsigned long id, unsigned long data) {
  if (index == m_map.size()) return appendChecked(id, data);
  if (index > m_map.size()) return 0;
  seek(index);
  std::uint32_t old = m_lastIter->first;
  if (old == id_key(id)) {
    m_lastIter->second->SetData(data);
    return 1;
  }
  // Adding before releasing keeps the old entry when allocation fails. Append also resets
  // m_lastIter, hence the saved id and the second lookup.
  if (!appendChecked(id, data)) return 0;
  EntryMap::iterator entry = m_map.find(old);
  // Appending another id leaves the old one in the map.
  if (ZL_ALWAYS(entry != m_map.end())) release(entry);
  forget();
  return 1;
}

void CIdList::RemoveAll() {
  for (EntryMap::iterator it = m_map.begin(); it != m_map.end(); ++it) {
    delete it->second;
  }
  m_map.clear();
  forget();
}

CListNode* CIdList::GetFirst() {
  m_lastIter = m_map.begin();
  m_lastIndex = 0;
  return m_lastIter != m_map.end() ? m_lastIter->second : nullptr;
}

// Ignores its argument and advances the list's single walk position, which GetAt also moves.
// Appending or removing resets it, after which this answers null until GetFirst or GetAt sets it
// again.
CListNode* CIdList::GetNext(CListNode*) {
  if (m_lastIndex == kNoIndex || m_lastIter == m_map.end()) return nullptr;
  ++m_lastIter;
  ++m_lastIndex;
  return m_lastIter != m_map.end() ? m_lastIter->second : nullptr;
}

CListNode* CIdList::Find(unsigned long id) {
  EntryMap::iterator entry = m_map.find(id_key(id));
  return entry != m_map.end() ? entry->second : nullptr;
}

int CIdList::GetData(unsigned long id, unsigned long& data) {
  CListNode* node = Find(id);
  data = node ? node->Data() : 0;
  return node ? 1 : 0;
}

int CIdList::SetData(unsigned long id, unsigned long& data) {
  CListNode* node = Find(id);
  if (node == nullptr) return 0;
  node->SetData(data);
  return 1;
}

int CIdList::GetIndex(unsigned long id, unsigned long& index) {
  long pos = FindPos(id);
  index = pos >= 0 ? static_cast<unsigned long>(pos) : 0;
  return pos >= 0 ? 1 : 0;
}

// Counts from the front, since the map keeps no positions; the cost grows with the index.
long CIdList::FindPos(unsigned long id) {
  std::uint32_t key = id_key(id);
  long pos = 0;
  for (EntryMap::iterator it = m_map.begin(); it != m_map.end(); ++it, ++pos)
    if (it->first == key) return pos;
  return -1;
}

unsigned long CIdList::Inspect(CListNode* node) const { return node ? item_key(node->Item()) : 0; }

int CIdList::IsEmpty() const { return m_map.empty() ? 1 : 0; }

unsigned long CIdList::GetLength() { return static_cast<unsigned long>(m_map.size()); }

void CIdList::forEach(Action action, CIdList* context) const {
  if (action == nullptr) return;
  // The walk steps past an entry before the action runs, so the action may remove it.
  for (EntryMap::const_iterator it = m_map.begin(), next; it != m_map.end(); it = next) {
    next = std::next(it);
    action(id_item(it->first), context);
  }
}

// Needs index below the length, as the loop does not test for the end. From position 4, index 6
// takes two steps forward, while index 3 restarts at the front.
void CIdList::seek(unsigned long index) {
  if (m_lastIndex == kNoIndex || m_lastIter == m_map.end() || index < m_lastIndex) {
    m_lastIter = m_map.begin();
    m_lastIndex = 0;
  }
  for (; m_lastIndex < index; ++m_lastIndex) ++m_lastIter;
}

void CIdList::forget() {
  m_lastIter = m_map.end();
  m_lastIndex = kNoIndex;
}

// The node goes first, because erasing the entry loses the only pointer to it. The position is
// then dropped, as it may name the erased entry or a shifted index.
void CIdList::release(EntryMap::iterator entry) {
  delete entry->second;
  m_map.erase(entry);
  forget();
}

// Append reports nothing, so success is read from the map: the id is present afterwards, whether
// new or only given new data.
int CIdList::appendChecked(unsigned long id, unsigned long data) {
  Append(id, data);
  return m_map.count(id_key(id)) != 0 ? 1 : 0;
}

void CIdList::appendAll(const CIdList& other) {
  for (EntryMap::const_iterator it = other.m_map.begin(); it != other.m_map.end(); ++it)
    Append(it->first, it->second->Data());
}
