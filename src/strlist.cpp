// strlist.cpp - the list of owned strings and the numerically sorted string list.
#include "zolista/strlist.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <vector>

#include "ascii.h"
#include "check.h"
#include "folded_set.h"
#include "heap.h"
#include "index_room.h"
#include "list_ring.h"
#include "node_array.h"
#include "number_order.h"
#include "report.h"
#include "text_limits.h"
#include "text_node.h"
#include "zolista/case_less.h"
#include "zolista/zostring.h"
#include "zostring_appender.h"

namespace zolista {

bool CaseLess::operator()(const HeapString& a, const HeapString& b) const {
  return zl::stricmp(a.c_str(), b.c_str()) < 0;
}
bool CaseLess::operator()(const char* a, const HeapString& b) const {
  return zl::stricmp(a, b.c_str()) < 0;
}
bool CaseLess::operator()(const HeapString& a, const char* b) const {
  return zl::stricmp(a.c_str(), b) < 0;
}

}  // namespace zolista

namespace {

using zl::text_of;

using LookupRoom = zl::InRoom<zl::FoldedSet>;

// What the number index of a sorted integer list keeps for one number.
struct NumberEntry {
  CListNode* first;     // the first node of the number in the chain
  unsigned long count;  // strings of the number in the list
};
using NumberIndex = std::map<std::uint32_t, NumberEntry, std::less<std::uint32_t>,
                             zolista::HeapAllocator<std::pair<const std::uint32_t, NumberEntry>>>;
using NumberRoom = zl::InRoom<NumberIndex>;

// Walks the join of a list's items with "\n" between neighbours, one byte at a time.
class JoinReader {
 public:
  explicit JoinReader(CDLList& list) : list_(list), node_(list.GetFirst()) {
    // operator== reads only non-empty lists.
    at_ = ZL_ALWAYS(node_ != nullptr) ? text_of(node_) : "";
  }
  // The next byte of the join, or '\0' at its end.
  char Next() {
    while (node_ != nullptr) {
      if (*at_ != '\0') return *at_++;
      node_ = list_.GetNext(node_);
      if (node_ != nullptr) {
        at_ = text_of(node_);
        return '\n';
      }
    }
    return '\0';
  }

 private:
  CDLList& list_;
  CListNode* node_;
  const char* at_;
};

// The lengths of the list's strings added up. Linear.
unsigned long sum_of_lengths(CDLList& list) {
  unsigned long sum = 0;
  for (CListNode* n = list.GetFirst(); n != nullptr; n = list.GetNext(n))
    sum += std::strlen(text_of(n));
  return sum;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CStrList: construction and copying

CStrList::CStrList() : m_bQuickLookup(false) { LookupRoom::Open(m_lookupSet); }

CStrList::CStrList(bool quickLookup) : m_bQuickLookup(quickLookup) {
  LookupRoom::Open(m_lookupSet);
}

CStrList::CStrList(CStrList& other) : CDLList(), m_bQuickLookup(other.m_bQuickLookup) {
  LookupRoom::Open(m_lookupSet);
  appendAll(other);
}

CStrList::~CStrList() {
  RemoveAll();
  LookupRoom::Close(m_lookupSet);
}

const CStrList& CStrList::operator=(CStrList& other) {
  if (other.First() == First()) return *this;
  RemoveAll();
  appendAll(other);
  return *this;
}

void CStrList::appendAll(CStrList& other) {
  for (CListNode* n = other.GetFirst(); n != nullptr; n = other.GetNext(n))
    if (!appendPiece(text_of(n), n->Data())) return;
}

CStrList* CStrList::Copy() { return completeCopy(new CStrList(*this), *this); }

CStrList* CStrList::completeCopy(CStrList* copy, CStrList& source) {
  if (copy != nullptr &&
      (!zl::ListRing::HasSentinel(*copy) || copy->GetLength() != source.GetLength())) {
    delete copy;
    copy = nullptr;
  }
  return copy;
}

// ---------------------------------------------------------------------------------------
// CStrList: hooks

bool CStrList::countKey(const char* text) { return LookupRoom::Get(m_lookupSet).Add(text); }

void* CStrList::CopyItem(const void* item) {
  char* copy = zl::heap_strdup(static_cast<const char*>(item));
  if (copy != nullptr && m_bQuickLookup && !countKey(copy)) {
    zl::heap_free(copy);
    copy = nullptr;
  }
  return copy;
}

void CStrList::DeleteItem(void* item) {
  if (m_bQuickLookup && item != nullptr)
    LookupRoom::Get(m_lookupSet).Drop(static_cast<const char*>(item));
  if (m_textsInNode == 0) zl::heap_free(item);  // else it goes with its node's block
}

int CStrList::CompareItem(const void* a, const void* b) {
  return zl::stricmp_nullable(static_cast<const char*>(a), static_cast<const char*>(b));
}

int CStrList::CompareItemAsNumber(const void* a, const void* b) {
  const double x = zl::atof(static_cast<const char*>(a)), y = zl::atof(static_cast<const char*>(b));
  return zl::number_less(x, y) ? -1 : 1;
}

char* CStrList::ToString(const void* item) { return static_cast<char*>(const_cast<void*>(item)); }

// ---------------------------------------------------------------------------------------
// CStrList: insertion, removal, lookup

CListNode* CStrList::InsertCopy(CListNode* before, const void* item, unsigned long data) {
  if (m_textsInNode != 0) {
    if (!zl::ListRing::HasSentinel(*this) || !zl::holds(before != nullptr, zl::site::kLinkBefore))
      return nullptr;
    CListNode* node = zl::make_text_node(static_cast<const char*>(item), data, m_textsInNode - 1u);
    if (node == nullptr) return nullptr;
    if (m_bQuickLookup && !countKey(text_of(node))) {
      zl::heap_free(node);
      return nullptr;
    }
    zl::ListRing::LinkIn(*this, before, node);
    return node;
  }
  void* copy = CopyItem(item);
  if (copy == nullptr) return nullptr;
  if (!LinkBefore(before, copy, data)) {
    DeleteItem(copy);
    return nullptr;
  }
  return before->Prev();
}

void CStrList::Insert(CListNode* before, void* item, unsigned long data) {
  InsertCopy(before, item, data);
}

void CStrList::Append(const char* text, unsigned long data) {
  CDLList::Append(const_cast<char*>(text), data);
}

bool CStrList::appendPiece(const char* text, unsigned long data) {
  return zl::inserted(*this, [&] { Append(text, data); });
}

int CStrList::IsMember(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  if (m_bQuickLookup) return LookupCount(text) != 0 ? 1 : 0;
  return CDLList::IsMember(const_cast<char*>(text));
}

int CStrList::Delete(char* text) {
  if (text == nullptr) return 0;
  CListNode* node = Find(text);
  if (node == nullptr) return 0;
  Remove(node);
  return 1;
}

void CStrList::AddSortedAsNumber(void* item, unsigned long data) {
  if (item == nullptr || !makeRing()) return;
  CListNode* node = First();
  while (node != Last() && CompareItemAsNumber(node->Item(), item) == -1) node = node->Next();
  Insert(node, item, data);
}

char* CStrList::GetTextAt(int index, unsigned long* data) {
  CListNode* node = GetAt(static_cast<unsigned long>(static_cast<long>(index)));
  if (node == nullptr) return nullptr;
  if (data != nullptr) *data = node->Data();
  return static_cast<char*>(node->Item());
}

int CStrList::operator==(CStrList& other) {
  if (GetLength() != other.GetLength()) return 0;
  // The lengths are equal: when this list is empty, so is the other.
  if (IsEmpty() && other.IsEmpty()) return 1;
  if (sum_of_lengths(*this) != sum_of_lengths(other)) return 0;
  JoinReader mine(*this), theirs(other);
  for (;;) {
    char a = mine.Next(), b = theirs.Next();
    if (zl::ascii_lower(a) != zl::ascii_lower(b)) return 0;
    if (a == '\0') return 1;
  }
}

bool CStrList::QuickLookup() { return m_bQuickLookup; }

unsigned long CStrList::LookupCount(const char* text) const {
  return text != nullptr ? LookupRoom::Get(m_lookupSet).Count(text) : 0;
}

unsigned long CStrList::LookupKeys() const {
  return static_cast<unsigned long>(LookupRoom::Get(m_lookupSet).Keys());
}

bool CStrList::fillLookupSet() {
  for (CListNode* n = GetFirst(); n != nullptr; n = GetNext(n)) {
    if (!countKey(text_of(n))) {
      LookupRoom::Get(m_lookupSet).Clear();
      return false;
    }
  }
  return true;
}

void CStrList::QuickLookup(bool on) {
  if (on == m_bQuickLookup) return;
  LookupRoom::Get(m_lookupSet).Clear();
  m_bQuickLookup = on && fillLookupSet();
}

// ---------------------------------------------------------------------------------------
// CStrList: text lists

int CStrList::AddTextList(const char* text, char delimiter) {
  const char pattern[2] = {delimiter, '\0'};
  return addTextList(text, pattern, 1);
}

int CStrList::AddTextList(const char* text, const char* delimiter) {
  return addTextList(text, delimiter, delimiter ? std::strlen(delimiter) : 0);
}

int CStrList::addTextList(const char* text, const char* delimiter, unsigned long length) {
  if (text == nullptr || *text == '\0' || length == 0 || *delimiter == '\0') return 0;
  const zl::HeapText copy(zl::heap_strdup(text));
  if (copy == nullptr) return 0;
  for (char* piece = copy.get();;) {
    char* end = std::strstr(piece, delimiter);
    if (end != nullptr) *end = '\0';
    if (!appendPiece(piece, 0)) return 0;
    if (end == nullptr || end[length] == '\0') return 1;
    piece = end + length;
  }
}

unsigned long CStrList::GetTextListLen(const char* delimiter) {
  const unsigned long none = static_cast<unsigned long>(-1);
  std::size_t delimiters = 0;
  if (delimiter == nullptr ||
      !zl::checked_multiply(GetLength(), std::strlen(delimiter), delimiters))
    return none;
  zl::TextLength length;  // every item with a delimiter behind it
  length.Add(delimiters);
  for (CListNode* n = GetFirst(); n != nullptr && length.Fits(); n = GetNext(n))
    length.Add(std::strlen(text_of(n)));
  return length.Fits() ? static_cast<unsigned long>(length.Length() + 1) : none;
}

int CStrList::GetTextList(char* buffer, unsigned long size, const char* delimiter) {
  if (buffer == nullptr || size == 0 || delimiter == nullptr) return 0;
  const unsigned long needed = GetTextListLen(delimiter);
  if (needed == static_cast<unsigned long>(-1)) return 0;  // past the longest text
  bool whole = size >= needed;
  unsigned long room = size - 1, used = 0;
  auto put = [&](const char* text) {
    for (; *text != '\0' && used < room; ++text) buffer[used++] = *text;
  };
  for (CListNode* n = GetFirst(); n != nullptr; n = GetNext(n)) {
    if (n != GetFirst()) put(delimiter);
    put(text_of(n));
  }
  if (whole) {
    buffer[used] = '\0';
    return 1;
  }
  std::memset(buffer + used, 0, size - used);
  return 0;
}

namespace {
// Whether the join GetTextList(CzoString&, delimiter) builds stays within the longest text:
// the delimiter goes before an item only once the text so far is not empty.
bool join_fits(CDLList& list, const char* delimiter) {
  return zl::join_length(list, std::strlen(delimiter)).Fits();
}

// True when `p` points into the zero-terminated text `block` (its terminator included).
bool points_into(const char* p, const char* block) {
  if (p == nullptr || block == nullptr) return false;
  std::less_equal<const char*> le;
  return le(block, p) && le(p, block + std::strlen(block));
}
}  // namespace

int CStrList::GetTextList(CzoString& text, const char* delimiter) {
  // A delimiter inside the text's own block would be freed when the text is reset: keep a
  // copy of it first.
  CzoString own;
  if (points_into(delimiter, text.Text())) {
    own = delimiter;
    delimiter = own.Text();
    if (delimiter == nullptr) return 0;
  }
  if (delimiter != nullptr && !join_fits(*this, delimiter)) return 0;
  text = "";
  if (delimiter == nullptr) return 0;
  zl::StringAppender appender(text);
  for (CListNode* n = GetFirst(); n != nullptr; n = GetNext(n)) {
    if ((appender.Length() != 0 && !appender.Append(delimiter)) || !appender.Append(text_of(n))) {
      text.Empty();
      return 0;
    }
  }
  if (text.Text() != nullptr) return 1;
  return 0;
}

long CStrList::GetTextIndex(const char* text) {
  if (text == nullptr || *text == '\0') return -1;
  for (unsigned long i = 0; i < GetLength(); ++i) {
    const char* item = text_of(GetAt(i));
    if (*item != '\0' && zl::stricmp(item, text) == 0) return static_cast<long>(i);
  }
  return -1;
}

// Walks a snapshot of the nodes rather than the indexes or the links: a replacement empties
// the last-access cache, so an index loop would walk from the front again after each one, and
// a replacement need not land just before the node it replaces (a sorted list places it by
// number, perhaps among the nodes still to be visited), so a walk along the links could meet
// it in place of a string still to be trimmed. Each replacement is SetAt's: the new string
// through the virtual Insert before the node, then the node through the virtual Remove.
void CStrList::TrimRight() {
  zl::NodeArray nodes;
  if (!zl::gather_nodes(*this, nodes)) return;
  for (CListNode* node : nodes) {
    const char* item = text_of(node);
    std::size_t full = std::strlen(item), kept = full;
    while (kept > 0 && zl::is_space(item[kept - 1])) --kept;
    if (full != 0 && kept == full) continue;
    char* trimmed = static_cast<char*>(zl::heap_alloc(kept + 1));
    if (trimmed == nullptr) return;
    std::memcpy(trimmed, item, kept);
    trimmed[kept] = '\0';
    const bool replaced = zl::inserted(*this, [&] { Insert(node, trimmed, node->Data()); });
    zl::heap_free(trimmed);
    if (!replaced) return;
    Remove(node);
  }
}

void CStrList::DisplayList(char* title) { static_cast<void>(title); }

// ---------------------------------------------------------------------------------------
// CSortedIntegerStrList

CSortedIntegerStrList::CSortedIntegerStrList() { NumberRoom::Open(m_index); }

CSortedIntegerStrList::CSortedIntegerStrList(CSortedIntegerStrList& other) : CStrList(other) {
  NumberRoom::Open(m_index);
  if (GetLength() != other.GetLength() || !buildIndex()) RemoveAll();
}

// CStrList's destructor removes the strings afterwards; its calls no longer reach this class's
// Remove, so nothing reads the index then.
CSortedIntegerStrList::~CSortedIntegerStrList() { NumberRoom::Close(m_index); }

CSortedIntegerStrList& CSortedIntegerStrList::operator=(CSortedIntegerStrList& other) {
  CStrList::operator=(other);
  return *this;
}

CSortedIntegerStrList* CSortedIntegerStrList::Copy() {
  return static_cast<CSortedIntegerStrList*>(completeCopy(new CSortedIntegerStrList(*this), *this));
}

bool CSortedIntegerStrList::buildIndex() {
  NumberIndex& index = NumberRoom::Get(m_index);
  const bool built = zl::heap_try([&] {
    for (CListNode* n = GetFirst(); n != nullptr; n = GetNext(n)) {
      NumberEntry& entry =
          index.try_emplace(zl::atol32(text_of(n)), NumberEntry{n, 0}).first->second;
      ++entry.count;
    }
  });
  if (!built) index.clear();
  return built;
}

void CSortedIntegerStrList::AddSortedAsNumber(void* string, unsigned long data) {
  if (string == nullptr || !makeRing()) return;
  std::uint32_t number = zl::atol32(static_cast<const char*>(string));
  NumberIndex& index = NumberRoom::Get(m_index);
  NumberIndex::iterator it;
  if (!zl::heap_try([&] { it = index.try_emplace(number, NumberEntry{nullptr, 0}).first; })) return;
  NumberIndex::iterator next = std::next(it);
  CListNode* before = next == index.end() ? Last() : next->second.first;
  CListNode* node = InsertCopy(before, string, data);
  if (node == nullptr) {
    if (it->second.count == 0) index.erase(it);
    return;
  }
  if (it->second.count++ == 0) it->second.first = node;
}

void CSortedIntegerStrList::Append(const char* string, unsigned long data) {
  AddSortedAsNumber(const_cast<char*>(string), data);
}

void CSortedIntegerStrList::Insert(CListNode* before, void* item, unsigned long data) {
  static_cast<void>(before);
  AddSortedAsNumber(item, data);
}

CListNode* CSortedIntegerStrList::otherNodeOf(CListNode* node, std::uint32_t number) {
  // Called only while the index counts another string of the number: found before node.
  for (CListNode* n = node->Next(); n != node; n = n->Next())
    if (zl::ListRing::IsItemNode(*this, n) && zl::atol32(text_of(n)) == number) return n;
  return nullptr;
}

void CSortedIntegerStrList::Remove(CListNode* node) {
  if (zl::ListRing::IsItemNode(*this, node)) {
    std::uint32_t number = zl::atol32(text_of(node));
    NumberIndex& index = NumberRoom::Get(m_index);
    NumberIndex::iterator it = index.find(number);
    if (it != index.end()) {
      NumberEntry& entry = it->second;
      if (--entry.count == 0) {
        index.erase(it);
      } else if (entry.first == node) {
        entry.first = otherNodeOf(node, number);
        // A count above one means another node holds the number.
        if (ZL_NEVER(entry.first == nullptr)) index.erase(it);
      }
    }
  }
  CDLList::Remove(node);
}

int CSortedIntegerStrList::IsMember(const char* string) {
  if (string == nullptr) return 0;
  const NumberIndex& index = NumberRoom::Get(m_index);
  return index.find(zl::atol32(string)) != index.end() ? 1 : 0;
}
