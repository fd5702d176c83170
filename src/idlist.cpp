// idlist.cpp - the identifier list.
#include "zolista/idlist.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <type_traits>
#include <utility>

#include "check.h"
#include "index_room.h"

namespace {

// The entry map: identifier -> its node. Kept in the list's IndexRoom, so a list's bytes are
// those of the map earlier releases held there: the walk that zolista/ranges.h of 0.1.0
// builds into a host reads them as they are.
using EntryMap = std::map<std::uint32_t, CListNode*, std::less<std::uint32_t>,
                          zolista::HeapAllocator<std::pair<const std::uint32_t, CListNode*>>>;
using MapRoom = zl::InRoom<EntryMap>;
using Entry = EntryMap::iterator;

EntryMap& entries(zolista::IndexRoom& room) { return MapRoom::Get(room); }
const EntryMap& entries(const zolista::IndexRoom& room) { return MapRoom::Get(room); }

// A position of the map as the pointer-sized word that holds it (m_lastIter, a walk's `at`).
static_assert(sizeof(Entry) == sizeof(void*) && std::is_trivially_copyable_v<Entry>,
              "a position in the entry map must fit the word that holds it");
Entry entry_in(const void* word) {
  Entry entry;
  std::memcpy(static_cast<void*>(&entry), &word, sizeof entry);
  return entry;
}
void* word_of(Entry entry) {
  void* word;
  std::memcpy(&word, static_cast<const void*>(&entry), sizeof word);
  return word;
}

// Releases the node of `entry` and erases it.
void release(EntryMap& map, Entry entry) {
  delete entry->second;
  map.erase(entry);
}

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

CIdList::CIdList() : m_lastIter(nullptr), m_lastIndex(kNoIndex) {
  MapRoom::Open(m_map);
  forget();
}

CIdList::CIdList(const CIdList& other)
    : CDLLMemory(other), m_lastIter(nullptr), m_lastIndex(kNoIndex) {
  MapRoom::Open(m_map);
  forget();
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
  MapRoom::Close(m_map);
}

void CIdList::Remove(CListNode* node) {
  if (node == nullptr) return;
  Entry entry = entries(m_map).find(item_key(node->Item()));
  if (entry != entries(m_map).end()) {
    release(entries(m_map), entry);
    forget();
  }
}

void CIdList::Insert(CListNode*, unsigned long id, unsigned long data) { Append(id, data); }

void CIdList::Append(unsigned long id, unsigned long data) {
  forget();
  std::uint32_t key = id_key(id);
  Entry place = entries(m_map).lower_bound(key);
  if (place != entries(m_map).end() && place->first == key) {
    place->second->SetData(data);
    return;
  }
  CListNode* node = new CListNode(id_item(key), data);
  if (node == nullptr) return;
  // Each delete on a line of its own, where the coverage count leaves out its null test.
  if (!zl::heap_try([&] { entries(m_map).emplace_hint(place, key, node); })) {
    delete node;
  }
}

void CIdList::AppendList(CIdList& other, int flag) {
  EntryMap& theirs = entries(other.m_map);
  for (Entry it = theirs.begin(); it != theirs.end(); ++it) {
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
  return static_cast<long>(entries(m_map).size());
}

CListNode* CIdList::GetAt(unsigned long index, unsigned long* id, unsigned long* data) {
  CListNode* node = nullptr;
  if (index < entries(m_map).size()) {
    seek(index);
    node = entry_in(m_lastIter)->second;
  }
  if (id != nullptr) *id = node ? entry_in(m_lastIter)->first : 0;
  if (data != nullptr) *data = node ? node->Data() : 0;
  return node;
}

int CIdList::RemoveAt(unsigned long index) {
  if (index >= entries(m_map).size()) return 0;
  seek(index);
  release(entries(m_map), entry_in(m_lastIter));
  forget();
  return 1;
}

int CIdList::IsMember(unsigned long id) { return entries(m_map).count(id_key(id)) != 0 ? 1 : 0; }

int CIdList::SetAt(unsigned long index, unsigned long id, unsigned long data) {
  if (index == entries(m_map).size()) return appendChecked(id, data);
  if (index > entries(m_map).size()) return 0;
  seek(index);
  std::uint32_t old = entry_in(m_lastIter)->first;
  if (old == id_key(id)) {
    entry_in(m_lastIter)->second->SetData(data);
    return 1;
  }
  if (!appendChecked(id, data)) return 0;
  Entry entry = entries(m_map).find(old);
  // Appending another id leaves the old one in the map.
  if (ZL_ALWAYS(entry != entries(m_map).end())) release(entries(m_map), entry);
  forget();
  return 1;
}

void CIdList::RemoveAll() {
  for (Entry it = entries(m_map).begin(); it != entries(m_map).end(); ++it) {
    delete it->second;
  }
  entries(m_map).clear();
  forget();
}

CListNode* CIdList::GetFirst() {
  const Entry first = entries(m_map).begin();
  m_lastIter = word_of(first);
  m_lastIndex = 0;
  return first != entries(m_map).end() ? first->second : nullptr;
}

CListNode* CIdList::GetNext(CListNode*) {
  Entry last = entry_in(m_lastIter);
  if (m_lastIndex == kNoIndex || last == entries(m_map).end()) return nullptr;
  m_lastIter = word_of(++last);
  ++m_lastIndex;
  return last != entries(m_map).end() ? last->second : nullptr;
}

CListNode* CIdList::Find(unsigned long id) {
  Entry entry = entries(m_map).find(id_key(id));
  return entry != entries(m_map).end() ? entry->second : nullptr;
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

long CIdList::FindPos(unsigned long id) {
  std::uint32_t key = id_key(id);
  long pos = 0;
  for (Entry it = entries(m_map).begin(); it != entries(m_map).end(); ++it, ++pos)
    if (it->first == key) return pos;
  return -1;
}

unsigned long CIdList::Inspect(CListNode* node) const { return node ? item_key(node->Item()) : 0; }

int CIdList::IsEmpty() const { return entries(m_map).empty() ? 1 : 0; }

unsigned long CIdList::GetLength() { return static_cast<unsigned long>(entries(m_map).size()); }

void CIdList::forEach(Action action, CIdList* context) const {
  if (action == nullptr) return;
  const EntryMap& mine = entries(m_map);
  // The walk steps past an entry before the action runs, so the action may remove it.
  for (EntryMap::const_iterator it = mine.begin(), next; it != mine.end(); it = next) {
    next = std::next(it);
    action(id_item(it->first), context);
  }
}

void CIdList::seek(unsigned long index) {
  Entry last = entry_in(m_lastIter);
  if (m_lastIndex == kNoIndex || last == entries(m_map).end() || index < m_lastIndex) {
    last = entries(m_map).begin();
    m_lastIndex = 0;
  }
  for (; m_lastIndex < index; ++m_lastIndex) ++last;
  m_lastIter = word_of(last);
}

void CIdList::forget() {
  m_lastIter = word_of(entries(m_map).end());
  m_lastIndex = kNoIndex;
}

CListNode* CIdList::walkEntries(const void*& at) const {
  const EntryMap& mine = entries(m_map);
  // A const position and a mutable one are the same word; the walk only reads through it.
  Entry next = at == nullptr ? const_cast<EntryMap&>(mine).begin() : std::next(entry_in(at));
  at = next != mine.end() ? word_of(next) : nullptr;
  return next != mine.end() ? next->second : nullptr;
}

int CIdList::appendChecked(unsigned long id, unsigned long data) {
  Append(id, data);
  return entries(m_map).count(id_key(id)) != 0 ? 1 : 0;
}

void CIdList::appendAll(const CIdList& other) {
  const EntryMap& theirs = entries(other.m_map);
  for (EntryMap::const_iterator it = theirs.begin(); it != theirs.end(); ++it)
    Append(it->first, it->second->Data());
}
