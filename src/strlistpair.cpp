// strlistpair.cpp - CzoStrListPair: pairs in two parallel string lists, an exact-text slot
// index, the text blob, the four sorts and the bulk operations.
#include "zolista/strlistpair.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "heap.h"
#include "node_array.h"
#include "text_limits.h"
#include "zostring_appender.h"

namespace {

using zl::NodeArray;
using PosVec = std::vector<std::int32_t, zolista::HeapAllocator<std::int32_t>>;
using EntryVec = std::vector<CzoStrListPair::SlotIndex::iterator,
                             zolista::HeapAllocator<CzoStrListPair::SlotIndex::iterator>>;

const char kSlotPrefix[] = "__$$_SLOT_";
const char kFacetSuffix[] = "_FACET__";
const std::size_t kPrefixLength = sizeof kSlotPrefix - 1;
const std::size_t kSuffixLength = sizeof kFacetSuffix - 1;

const char* textOf(CListNode* node) { return static_cast<const char*>(node->Item()); }

// Empty, or every character a space (0x20).
bool isBlank(const char* text) {
  while (*text == ' ') ++text;
  return *text == '\0';
}

// Appends `text` to `list`; false when the list did not grow (heap exhausted).
bool appendText(CStrList& list, const char* text, unsigned long data) {
  const unsigned long before = list.GetLength();
  list.Append(text, data);
  return list.GetLength() == before + 1;
}

// Removes the last node of a non-empty list.
void dropLast(CStrList& list) { list.Remove(list.GetPrev(list.GetLast())); }

// The first occurrence of needle[0, n) in [from, end), or null; an empty needle is found at
// `from` itself.
char* findText(char* from, char* end, const char* needle, std::size_t n) {
  if (n == 0) return from;
  const std::string_view hay(from, static_cast<std::size_t>(end - from));
  const std::size_t at = hay.find(std::string_view(needle, n));
  return at == std::string_view::npos ? nullptr : from + at;
}

// The pieces of [begin, end) between occurrences of a delimiter, found left to right without
// overlap; the empty piece after a final delimiter is not a piece. An empty delimiter splits
// nothing. The text must not be empty.
class PieceScanner {
 public:
  PieceScanner(char* begin, char* end, const char* delimiter)
      : pos_(begin), end_(end), delimiter_(delimiter), length_(std::strlen(delimiter)) {}

  // The next piece as [*start, *stop); false when there is none.
  bool Next(char** start, char** stop) {
    if (pos_ == nullptr) return false;
    *start = pos_;
    char* found = length_ == 0 ? nullptr : findText(pos_, end_, delimiter_, length_);
    if (found == nullptr) {
      *stop = end_;
      pos_ = nullptr;
    } else {
      *stop = found;
      pos_ = found + length_ == end_ ? nullptr : found + length_;
    }
    return true;
  }

 private:
  char* pos_;
  char* end_;
  const char* delimiter_;
  std::size_t length_;
};

// The text is copied before the delimiter is assigned, so a delimiter set from its own text
// does not read a released block.
void setDelimiter(CzoString& delimiter, const char* text) {
  const CzoString copy(text != nullptr ? text : "");
  if (copy.Text() != nullptr) delimiter = copy;
}

// Whether a slot equal ignoring case is present (what CStrList::IsMember answers for the slot
// list), in O(log n) instead of a walk per question: a set of the slot texts under the lists'
// case-insensitive order, built at the first question and told of every slot added after.
// When the heap cannot hold the set, the questions go to the list's walk.
class SlotPresence {
 public:
  bool Contains(CStrList& slots, const char* slot) {
    if (!built_) {
      built_ = true;
      try {
        for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n))
          texts_.emplace(textOf(n));
      } catch (const std::bad_alloc&) {
        giveUp();
      }
    }
    return usable_ ? texts_.find(slot) != texts_.end() : slots.IsMember(slot) != 0;
  }

  void Add(const char* slot) {
    if (!built_ || !usable_) return;
    try {
      texts_.emplace(slot);
    } catch (const std::bad_alloc&) {
      giveUp();
    }
  }

 private:
  void giveUp() {
    usable_ = false;
    texts_.clear();
  }

  std::set<zolista::HeapString, zolista::CaseLess, zolista::HeapAllocator<zolista::HeapString>>
      texts_;
  bool built_ = false;
  bool usable_ = true;
};

// Copies `text` into `buffer` of `size` bytes: at most size - 1 bytes and a zero.
void copyCut(const char* text, char* buffer, int size) {
  std::size_t n = std::strlen(text);
  if (n > static_cast<std::size_t>(size) - 1) n = static_cast<std::size_t>(size) - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// Whether the blob GetTextBlob writes stays within the longest text: per pair the row
// delimiter once the text is not empty, the slot, the column delimiter and the value (an
// unset delimiter or a missing value adds nothing).
bool blobFits(CStrList& slots, CStrList& values, const char* column, const char* row) {
  const std::size_t c = column != nullptr ? std::strlen(column) : 0;
  const std::size_t r = row != nullptr ? std::strlen(row) : 0;
  zl::TextLength length;
  CListNode* v = values.GetFirst();
  for (CListNode* s = slots.GetFirst(); s != nullptr && length.Fits(); s = slots.GetNext(s)) {
    if (length.Length() != 0) length.Add(r);
    length.Add(std::strlen(textOf(s)));
    length.Add(c);
    if (v != nullptr) {
      length.Add(std::strlen(textOf(v)));
      v = values.GetNext(v);
    }
  }
  return length.Fits();
}

// `size` for CopyToBuffer, which counts in unsigned int.
unsigned int bufferSize(unsigned long size) {
  return size > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(size);
}

// The index entry of each slot node's text. A text without one (a repeated slot whose
// indexed pair was deleted) gets a new entry, as a rebuild would give it; when the heap runs
// out the entries added are taken back and the answer is 0.
bool findEntries(CzoStrListPair::SlotIndex& index, const NodeArray& slotNodes, EntryVec& entries) {
  EntryVec added;
  added.reserve(slotNodes.size());
  try {
    for (std::size_t i = 0; i < slotNodes.size(); ++i) {
      entries[i] = index.find(textOf(slotNodes[i]));
      if (entries[i] != index.end()) continue;
      entries[i] = index.emplace(textOf(slotNodes[i]), 0).first;
      added.push_back(entries[i]);
    }
  } catch (const std::bad_alloc&) {
    for (const CzoStrListPair::SlotIndex::iterator& e : added) index.erase(e);
    return false;
  }
  return true;
}

// Reorders the pairs so that new position j holds the pair of old position order[j], in
// place by swapping nodes (no allocation once the working arrays exist). Slot data words
// become 0, value words too unless kept; the index entries move to the new positions (a
// repeated text ends at its highest). Answers 0 with nothing changed when the working arrays
// or a missing index entry cannot be had, or when `order` is no permutation.
int permutePairs(CStrList& slots, CStrList& values, CzoStrListPair::SlotIndex& index,
                 const PosVec& order, bool keepValueData) {
  const std::size_t n = order.size();
  NodeArray slotNodes, valueNodes;
  zl::NodePlaces places;
  if (!zl::gather_nodes(slots, slotNodes, n) || !zl::gather_nodes(values, valueNodes, n) ||
      !zl::reserve_arrangement(places, n))
    return 0;
  try {
    PosVec where(n, -1);
    EntryVec entries(n);
    for (std::size_t j = 0; j < n; ++j) {
      const std::int32_t o = order[j];
      if (o < 0 || static_cast<std::size_t>(o) >= n || where[o] != -1) return 0;
      where[o] = static_cast<std::int32_t>(j);
    }
    if (!findEntries(index, slotNodes, entries)) return 0;
    zl::arrange_nodes(slots, slotNodes, order, places);
    zl::arrange_nodes(values, valueNodes, order, places);
    for (std::size_t j = 0; j < n; ++j) {
      slotNodes[j]->SetData(0);
      if (!keepValueData) valueNodes[j]->SetData(0);
      entries[order[j]]->second = static_cast<std::int32_t>(j);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

}  // namespace

CzoStrListPair::CzoStrListPair() : m_slots(false), m_values(false) {}

CzoStrListPair::CzoStrListPair(CzoStrListPair& other) : m_slots(false), m_values(false) {
  *this = other;
}

CzoStrListPair::CzoStrListPair(CStrList& slots, CStrList& values)
    : m_slots(false), m_values(false) {
  m_slots.AppendList(slots, 0);
  m_values.AppendList(values, 0);
  if (m_slots.GetLength() != slots.GetLength() || m_values.GetLength() != values.GetLength() ||
      !rebuildIndex())
    clearPairs();
}

CzoStrListPair::~CzoStrListPair() {
  m_slotIndex.clear();
  m_columnDelimiter.Empty();
  m_rowDelimiter.Empty();
  m_values.RemoveAll();
  m_slots.RemoveAll();
}

const CzoStrListPair& CzoStrListPair::operator=(CzoStrListPair& other) {
  if (&other == this) return *this;
  m_slots = other.m_slots;
  m_values = other.m_values;
  bool copied = m_slots.GetLength() == other.m_slots.GetLength() &&
                m_values.GetLength() == other.m_values.GetLength();
  if (copied) {
    try {
      SlotIndex index(other.m_slotIndex);
      m_slotIndex.swap(index);
    } catch (const std::bad_alloc&) {
      copied = false;
    }
  }
  if (!copied) clearPairs();
  SetRowDelimiter(other.RowDelimiter());
  SetColumnDelimiter(other.ColumnDelimiter());
  return *this;
}

int CzoStrListPair::operator==(CzoStrListPair& other) {
  return (m_slots == other.m_slots) && (m_values == other.m_values) ? 1 : 0;
}

const char* CzoStrListPair::RowDelimiter() { return m_rowDelimiter.Text(); }

const char* CzoStrListPair::ColumnDelimiter() { return m_columnDelimiter.Text(); }

void CzoStrListPair::SetRowDelimiter(const char* text) { setDelimiter(m_rowDelimiter, text); }

void CzoStrListPair::SetColumnDelimiter(const char* text) { setDelimiter(m_columnDelimiter, text); }

void CzoStrListPair::SetDelimiters(const char* column, const char* row) {
  // `row` may be the column delimiter's own text (swapping the two), which setting the column
  // delimiter releases: it is copied first.
  const CzoString rowText(row != nullptr ? row : "");
  SetColumnDelimiter(column);
  if (rowText.Text() != nullptr) m_rowDelimiter = rowText;
}

unsigned long CzoStrListPair::GetLength() { return m_slots.GetLength(); }

const char* CzoStrListPair::GetSlotAt(int index, unsigned long* data) {
  return m_slots.GetTextAt(index, data);
}

const char* CzoStrListPair::GetValueAt(int index) { return m_values.GetTextAt(index, nullptr); }

unsigned long CzoStrListPair::GetDataAt(int index) {
  unsigned long data = 0;
  m_slots.GetTextAt(index, &data);
  return data;
}

const CStrList& CzoStrListPair::Slots() const { return m_slots; }
const CStrList& CzoStrListPair::Values() const { return m_values; }

const char* CzoStrListPair::GetValue(const char* slot, unsigned long* data) {
  if (slot == nullptr || *slot == '\0') return nullptr;
  const SlotIndex::const_iterator it = m_slotIndex.find(slot);
  if (it == m_slotIndex.end() || it->second < 0) return nullptr;
  unsigned long d = 0;
  const char* value = m_values.GetTextAt(it->second, &d);
  if (data != nullptr) *data = d;
  return value;
}

int CzoStrListPair::GetValue(const char* slot, CzoString& value, unsigned long* data) {
  unsigned long d = 0;
  const char* text = GetValue(slot, &d);
  if (text == nullptr) return 0;
  value = text;
  if (value.Text() == nullptr) return 0;
  if (data != nullptr) *data = d;
  return 1;
}

int CzoStrListPair::GetValue(const char* slot, char* buffer, int size, unsigned long* data) {
  if (buffer == nullptr || size < 1) return 0;
  unsigned long d = 0;
  const char* text = GetValue(slot, &d);
  if (text == nullptr) return 0;
  copyCut(text, buffer, size);
  if (data != nullptr) *data = d;
  return 1;
}

int CzoStrListPair::IsMember(const char* slot) {
  return slot != nullptr && m_slotIndex.find(slot) != m_slotIndex.end() ? 1 : 0;
}

int CzoStrListPair::SetValue(const char* slot, const char* value, unsigned long data) {
  if (slot == nullptr || *slot == '\0') return 0;
  const SlotIndex::const_iterator it = m_slotIndex.find(slot);
  if (it == m_slotIndex.end()) return appendPair(slot, value, data);
  if (it->second < 0) return 0;
  // Replace the value: the new node goes in before the old one is taken out, so an exhausted
  // heap leaves the old value in place.
  CListNode* old = m_values.GetAt(static_cast<unsigned long>(it->second));
  if (old == nullptr) return 1;
  const unsigned long before = m_values.GetLength();
  m_values.Insert(old, const_cast<char*>(value != nullptr ? value : ""), data);
  if (m_values.GetLength() != before + 1) return 0;
  m_values.Remove(old);
  return 1;
}

int CzoStrListPair::Append(const char* slot, const char* value, unsigned long data) {
  if (slot == nullptr || *slot == '\0') return 0;
  return appendPair(slot, value, data);
}

int CzoStrListPair::appendPair(const char* slot, const char* value, unsigned long data) {
  const std::int32_t position = static_cast<std::int32_t>(m_slots.GetLength());
  SlotIndex::iterator entry = m_slotIndex.lower_bound(slot);
  const bool fresh = entry == m_slotIndex.end() || entry->first != slot;
  if (fresh) {
    try {
      entry = m_slotIndex.emplace_hint(entry, slot, position);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  if (!appendText(m_slots, slot, 0)) {
    if (fresh) m_slotIndex.erase(entry);
    return 0;
  }
  if (!appendText(m_values, value != nullptr ? value : "", data)) {
    dropLast(m_slots);
    if (fresh) m_slotIndex.erase(entry);
    return 0;
  }
  entry->second = position;
  return 1;
}

int CzoStrListPair::DeleteSlot(const char* slot) {
  if (slot == nullptr || *slot == '\0') return 0;
  const SlotIndex::iterator it = m_slotIndex.find(slot);
  if (it == m_slotIndex.end() || it->second < 0) return 0;
  const std::int32_t p = it->second;
  CListNode* slotNode = m_slots.GetAt(static_cast<unsigned long>(p));
  CListNode* valueNode = m_values.GetAt(static_cast<unsigned long>(p));
  if (slotNode == nullptr || valueNode == nullptr) return 0;
  m_slots.Remove(slotNode);
  m_values.Remove(valueNode);
  m_slotIndex.erase(it);
  for (SlotIndex::value_type& e : m_slotIndex)
    if (e.second > p) --e.second;
  return 1;
}

void CzoStrListPair::RemoveAll() { clearPairs(); }

void CzoStrListPair::clearPairs() {
  m_slots.RemoveAll();
  m_values.RemoveAll();
  m_slotIndex.clear();
}

int CzoStrListPair::rebuildIndex() {
  try {
    SlotIndex index;
    std::int32_t i = 0;
    for (CListNode* n = m_slots.GetFirst(); n != nullptr; n = m_slots.GetNext(n), ++i) {
      std::pair<SlotIndex::iterator, bool> r = index.emplace(textOf(n), i);
      if (!r.second) r.first->second = i;
    }
    m_slotIndex.swap(index);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int CzoStrListPair::GetTextBlob(CzoString& text) {
  const char* column = ColumnDelimiter();
  const char* row = RowDelimiter();
  if (!blobFits(m_slots, m_values, column, row)) return 0;
  text = "";
  if (text.Text() == nullptr) return 0;
  zl::StringAppender out(text);
  // A null piece (an unset delimiter, a missing value) appends nothing and is not timed, as
  // appending a null text to a CzoString does.
  const auto put = [&out](const char* piece) { return piece == nullptr || out.Append(piece); };
  CListNode* v = m_values.GetFirst();
  for (CListNode* s = m_slots.GetFirst(); s != nullptr; s = m_slots.GetNext(s)) {
    if ((out.Length() != 0 && !put(row)) || !put(textOf(s)) || !put(column) ||
        !put(v != nullptr ? textOf(v) : nullptr))
      return 0;
    if (v != nullptr) v = m_values.GetNext(v);
  }
  return 1;
}

int CzoStrListPair::GetTextBlob(char* buffer, unsigned long size) {
  if (buffer == nullptr || size < 1) return 0;
  CzoString blob;
  if (!GetTextBlob(blob)) return 0;
  return blob.CopyToBuffer(buffer, bufferSize(size));
}

unsigned long CzoStrListPair::GetTextBlobLen() {
  const unsigned long none = static_cast<unsigned long>(-1);
  if (ColumnDelimiter() == nullptr || RowDelimiter() == nullptr) return none;
  const unsigned long slots = m_slots.GetTextListLen(ColumnDelimiter());
  const unsigned long values = m_values.GetTextListLen(RowDelimiter());
  std::size_t size = slots;
  if (slots == none || values == none || !zl::checked_add(size, values, zl::kMaxTextSize) ||
      !zl::checked_add(size, 1, zl::kMaxTextSize))
    return none;
  return static_cast<unsigned long>(size);
}

int CzoStrListPair::AddTextBlob(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  const char* column = ColumnDelimiter();
  const char* row = RowDelimiter();
  if (column == nullptr || row == nullptr) return 0;
  const std::size_t c = std::strlen(column), r = std::strlen(row);
  const std::size_t length = std::strlen(text);
  char* copy = zl::heap_strdup(text);
  if (copy == nullptr) return 0;
  char* const end = copy + length;
  // Once a column search from some point fails, every later one fails too: remembering it
  // keeps the reading linear in the text.
  bool columnLeft = true;
  int answer = 1;
  for (char* p = copy; p != nullptr;) {
    char* slot = p;
    char* value;
    char* cut = columnLeft ? findText(slot, end, column, c) : nullptr;
    columnLeft = cut != nullptr;
    if (cut != nullptr) {
      *cut = '\0';
      value = cut + c;
      char* rowEnd = findText(value, end, row, r);
      if (rowEnd != nullptr) *rowEnd = '\0';
      p = rowEnd != nullptr ? rowEnd + r : nullptr;
    } else {
      char* rowEnd = findText(slot, end, row, r);
      if (rowEnd != nullptr) *rowEnd = '\0';
      value = rowEnd != nullptr ? rowEnd : end;
      p = rowEnd != nullptr ? rowEnd + r : nullptr;
    }
    if (*slot == '\0' || !appendPair(slot, value, 0)) {
      answer = 0;
      break;
    }
  }
  zl::heap_free(copy);
  return answer;
}

int CzoStrListPair::AddTextBlobWithWorkaround(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  const char* column = ColumnDelimiter();
  const char* row = RowDelimiter();
  if (column == nullptr || row == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  char* copy = zl::heap_strdup(text);
  if (copy == nullptr) return 0;
  int answer = 1;
  SlotPresence present;
  PieceScanner rows(copy, copy + length, row);
  char *rowStart, *rowStop;
  while (answer && rows.Next(&rowStart, &rowStop)) {
    if (rowStart == rowStop) continue;
    PieceScanner fields(rowStart, rowStop, column);
    char *slot, *slotStop, *field, *fieldStop;
    fields.Next(&slot, &slotStop);
    char* value = slotStop;
    char* valueStop = slotStop;
    *slotStop = '\0';
    if (isBlank(slot)) continue;
    if (IsFacetSlot(slot)) {
      // The remaining fields rejoined with the column delimiter, empty leading fields leaving
      // no delimiter behind: the row from the first non-empty field to the last field.
      value = nullptr;
      while (fields.Next(&field, &fieldStop)) {
        if (value == nullptr && field != fieldStop) value = field;
        if (value != nullptr) valueStop = fieldStop;
      }
      if (value == nullptr) value = valueStop = slotStop;
    } else if (fields.Next(&field, &fieldStop)) {
      value = field;
      valueStop = fieldStop;
    }
    *valueStop = '\0';
    const unsigned long before = GetLength();
    if (!isBlank(value))
      answer = SetValue(slot, value, 0);
    else if (!present.Contains(m_slots, slot))
      answer = SetValue(slot, "", 0);
    if (GetLength() != before) present.Add(slot);
  }
  zl::heap_free(copy);
  return answer;
}

int CzoStrListPair::Sort() {
  const std::size_t n = m_slots.GetLength();
  if (n != m_values.GetLength() || n != m_slotIndex.size()) return 0;
  try {
    PosVec order;
    order.reserve(n);
    for (const SlotIndex::value_type& e : m_slotIndex) order.push_back(e.second);
    return permutePairs(m_slots, m_values, m_slotIndex, order, false);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int CzoStrListPair::SortAsNumber() { return sortByKeys(false, true); }

int CzoStrListPair::SortByValue() { return sortByKeys(true, false); }

int CzoStrListPair::SortByValueAsNumber() { return sortByKeys(true, true); }

int CzoStrListPair::sortByKeys(bool byValue, bool asNumber) {
  const std::size_t n = m_slots.GetLength();
  if (n != m_values.GetLength()) return 0;
  NodeArray keys;
  if (!zl::gather_nodes(byValue ? m_values : m_slots, keys)) return 0;
  try {
    PosVec order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::int32_t>(i);
    if (asNumber) {
      // Ascending unsigned 32-bit number; equal numbers keep their present order.
      std::vector<std::uint32_t, zolista::HeapAllocator<std::uint32_t>> number(n);
      for (std::size_t i = 0; i < n; ++i) number[i] = zl::atol32(textOf(keys[i]));
      std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return number[a] != number[b] ? number[a] < number[b] : a < b;
      });
    } else {
      // Ascending ignoring case; equal values in the reverse of their present order, as
      // sorted insertion before the first item not less puts them.
      std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        const int c = zl::stricmp(textOf(keys[a]), textOf(keys[b]));
        return c != 0 ? c < 0 : a > b;
      });
    }
    return permutePairs(m_slots, m_values, m_slotIndex, order, byValue);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int CzoStrListPair::IsFacetSlot(const char* slot) {
  if (slot == nullptr) return 0;
  const std::size_t n = std::strlen(slot);
  if (n < kPrefixLength + kSuffixLength) return 0;
  return std::memcmp(slot, kSlotPrefix, kPrefixLength) == 0 &&
                 std::memcmp(slot + n - kSuffixLength, kFacetSuffix, kSuffixLength) == 0
             ? 1
             : 0;
}

int CzoStrListPair::GetSlots(CzoString& text, const char* delimiter) {
  return m_slots.GetTextList(text, delimiter);
}

int CzoStrListPair::GetSlots(char* buffer, int size, const char* delimiter) {
  if (buffer == nullptr || size < 1) return 0;
  CzoString joined;
  if (!GetSlots(joined, delimiter)) return 0;
  return joined.CopyToBuffer(buffer, static_cast<unsigned int>(size));
}

int CzoStrListPair::GetSlots(CStrList& slots) {
  slots = m_slots;
  return slots.GetLength() == m_slots.GetLength() ? 1 : 0;
}

int CzoStrListPair::FindSlots(const char* value, CStrList& slots) {
  if (value == nullptr) return 0;
  int found = 0;
  CListNode* v = m_values.GetFirst();
  for (CListNode* s = m_slots.GetFirst(); s != nullptr && v != nullptr;
       s = m_slots.GetNext(s), v = m_values.GetNext(v)) {
    const char* slot = textOf(s);
    if (*slot == '\0' || zl::stricmp(value, textOf(v)) != 0) continue;
    if (!appendText(slots, slot, 0)) return 0;
    found = 1;
  }
  return found;
}

int CzoStrListPair::AddSlots(CStrList& slots) {
  int answer = 0;
  for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n)) {
    if (isBlank(textOf(n))) continue;
    answer = SetValue(textOf(n), "", 0);
    if (!answer) break;
  }
  return answer;
}

int CzoStrListPair::DeleteSlots(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  CStrList names(false);
  if (!names.AddTextList(text, '\n')) return 0;
  return DeleteSlots(names);
}

int CzoStrListPair::DeleteSlots(CStrList& slots) {
  int answer = 0;
  for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n))
    answer = DeleteSlot(textOf(n));
  return answer;
}

int CzoStrListPair::LoadAllSlots(CStrList& slots, CStrList& values) {
  slots = m_slots;
  values = m_values;
  return slots.GetLength() == m_slots.GetLength() && values.GetLength() == m_values.GetLength() ? 1
                                                                                                : 0;
}

int CzoStrListPair::UnLoadAllSlots(CStrList& slots, CStrList& values, int replace) {
  if (replace != 0) {
    m_slots = slots;
    m_values = values;
    if (m_slots.GetLength() != slots.GetLength() || m_values.GetLength() != values.GetLength() ||
        !rebuildIndex()) {
      clearPairs();
      return 0;
    }
    return 1;
  }
  CListNode* v = values.GetFirst();
  for (CListNode* s = slots.GetFirst(); s != nullptr; s = slots.GetNext(s)) {
    if (*textOf(s) != '\0' && !SetValue(textOf(s), v != nullptr ? textOf(v) : "", 0)) return 0;
    if (v != nullptr) v = values.GetNext(v);
  }
  return 1;
}

int CzoStrListPair::UnLoadAllSlots(CStrList* slots, CStrList* values, int replace) {
  if (slots == nullptr || values == nullptr) return 0;
  return UnLoadAllSlots(*slots, *values, replace);
}
