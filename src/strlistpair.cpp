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
#include "check.h"
#include "heap.h"
#include "list_ring.h"
#include "node_array.h"
#include "text_limits.h"
#include "text_search.h"
#include "zostring_appender.h"

namespace {

using zl::is_blank;
using zl::last_node;
using zl::NodeArray;
using zl::text_of;
using SlotIndex = CzoStrListPair::SlotIndex;
using SlotEntry = CzoStrListPair::SlotEntry;
using PosVec = std::vector<std::int32_t, zolista::HeapAllocator<std::int32_t>>;
using EntryVec = std::vector<SlotIndex::iterator, zolista::HeapAllocator<SlotIndex::iterator>>;

const char kSlotPrefix[] = "__$$_SLOT_";
const char kFacetSuffix[] = "_FACET__";
const std::size_t kPrefixLength = sizeof kSlotPrefix - 1;
const std::size_t kSuffixLength = sizeof kFacetSuffix - 1;

// The two questions of sortByKeys(byValue, asNumber): which list holds the keys, and how they
// compare.
constexpr bool kBySlot = false, kByValue = true;
constexpr bool kAsText = false, kAsNumber = true;

// Points `entry` at `value`, a value node or null.
void set_value(SlotEntry& entry, CListNode* value) {
  entry.value = value;
  entry.valueText = value != nullptr ? text_of(value) : nullptr;
}

// Appends `text` to `list`; false when the list did not grow (heap exhausted).
bool append_text(CStrList& list, const char* text, unsigned long data) {
  return zl::inserted(list, [&] { list.Append(text, data); });
}

// Whether every entry's position is exact. The mark lives on the first entry, the one entry
// reached in constant time; an empty index has no position to be wrong.
bool positions_exact(const SlotIndex& index) {
  return index.empty() || index.begin()->second.exact;
}

void set_positions_exact(SlotIndex& index, bool exact) {
  if (!index.empty()) index.begin()->second.exact = exact;
}

// Enters a new text with `entry` at `hint`, the mark staying on whichever entry is first.
// Throws bad_alloc when the heap runs out (nothing changed).
SlotIndex::iterator enter_slot(SlotIndex& index, SlotIndex::const_iterator hint, const char* text,
                               const SlotEntry& entry) {
  const bool exact = positions_exact(index);
  const SlotIndex::iterator added = index.emplace_hint(hint, text, entry);
  set_positions_exact(index, exact);
  return added;
}

// Erases an entry, the mark moving to the next first entry.
void erase_slot(SlotIndex& index, SlotIndex::iterator entry) {
  const bool exact = positions_exact(index);
  index.erase(entry);
  set_positions_exact(index, exact);
}

// The entry that names `slotNode`, or the end: the entry of its text when it names that node.
SlotIndex::iterator entry_of(SlotIndex& index, CListNode* slotNode) {
  const SlotIndex::iterator entry = index.find(std::string_view(text_of(slotNode)));
  return entry != index.end() && entry->second.slot == slotNode ? entry : index.end();
}

// Starts loading what removing `pair` writes: its two nodes and its value's text, all known
// from the entry. The search that found the entry touched only the index's memory, so the
// removal would otherwise wait for each of the three in turn.
void prefetch_pair(const SlotEntry& pair) {
#if defined(__GNUC__)
  __builtin_prefetch(pair.slot, 1);
  __builtin_prefetch(pair.value, 1);
  __builtin_prefetch(pair.valueText, 1);
#else
  static_cast<void>(pair);
#endif
}

// Makes the index's nodes anew, side by side, each time it reaches a power of two (from 1024
// on): entries made one at a time lie between the lists' nodes and strings, so a lookup would
// touch memory spread over the whole container. Linear at doubling sizes, O(1) amortized per
// entry; when the heap cannot hold the copy, nothing changes.
void compact_index(SlotIndex& index) {
  const std::size_t n = index.size();
  if (n < 1024 || (n & (n - 1)) != 0) return;
  try {
    SlotIndex copy(index);
    index.swap(copy);
  } catch (const std::bad_alloc&) {
  }
}

// Gives every entry its exact position: one walk of the slot list, O(n log n).
void renumber(CStrList& slots, SlotIndex& index) {
  std::int32_t i = 0;
  for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n), ++i) {
    const SlotIndex::iterator entry = entry_of(index, n);
    if (entry != index.end()) entry->second.position = i;
  }
  set_positions_exact(index, true);
}

// The value node that the slot just appended at `position` stands beside, or null. Lists of
// equal length pair the two nodes just appended. With more slots than values, the value just
// appended stands beside an older slot, whose entry (when it names that slot) now reaches it;
// with more values than slots, the new slot stands beside an older value. Either walk goes
// from the end of the longer list over the difference in length.
CListNode* pair_appended(CStrList& slots, CStrList& values, SlotIndex& index,
                         std::int32_t position) {
  const unsigned long slotCount = slots.GetLength(), valueCount = values.GetLength();
  if (valueCount == slotCount) return last_node(values);
  if (valueCount > slotCount) return values.GetAt(static_cast<unsigned long>(position));
  const SlotIndex::iterator older = entry_of(index, slots.GetAt(valueCount - 1));
  if (older != index.end()) set_value(older->second, last_node(values));
  return nullptr;
}

using zl::DelimiterSearch;

// What both blob readers start from: a working copy of the text, cut in place as it is read,
// and a search for each delimiter. Nothing to read (Ready() false, and the reader answers 0)
// for a null or empty text, an unset delimiter, or a heap that cannot hold the copy.
class BlobCopy {
 public:
  BlobCopy(const char* text, const char* column, const char* row)
      : copy_(text != nullptr && *text != '\0' && column != nullptr && row != nullptr
                  ? zl::heap_strdup(text)
                  : nullptr),
        end_(copy_ != nullptr ? copy_.get() + std::strlen(copy_.get()) : nullptr),
        column_(copy_ != nullptr ? column : ""),
        row_(copy_ != nullptr ? row : "") {}

  bool Ready() const { return copy_ != nullptr; }
  char* Begin() const { return copy_.get(); }
  char* End() const { return end_; }
  const DelimiterSearch& Column() const { return column_; }
  const DelimiterSearch& Row() const { return row_; }

 private:
  const zl::HeapText copy_;
  char* const end_;
  const DelimiterSearch column_;
  const DelimiterSearch row_;
};

// One pair of the cutting reader, cut out of its working text in place: slot and value end in
// zeros; `next` is where the following pair starts, null at the end of the text.
struct BlobCut {
  char* slot;
  char* value;
  char* next;
};

// Cuts the pair that starts at `p` (in [p, end)): the column delimiter is searched first, to
// the end of the text, then the row delimiter from the value's start; without a column
// delimiter, the row delimiter from the slot's start ends the slot and the value is empty.
// `columnLeft` false skips the column search (an earlier one failed, so this one would);
// it is updated.
BlobCut cut_pair(char* p, char* end, const DelimiterSearch& column, const DelimiterSearch& row,
                 bool& columnLeft) {
  BlobCut cut{p, nullptr, nullptr};
  char* const columnAt = columnLeft ? column.Find(p, end) : nullptr;
  columnLeft = columnAt != nullptr;
  if (columnAt != nullptr) {
    *columnAt = '\0';
    cut.value = columnAt + column.Delimiter().size();
  }
  char* const rowAt = row.Find(columnAt != nullptr ? cut.value : p, end);
  if (rowAt != nullptr) {
    *rowAt = '\0';
    cut.next = rowAt + row.Delimiter().size();
  }
  if (columnAt == nullptr) cut.value = rowAt != nullptr ? rowAt : end;
  return cut;
}

// The pieces of [begin, end) between occurrences of a delimiter, found left to right without
// overlap; the empty piece after a final delimiter is not a piece. An empty delimiter splits
// nothing. The text must not be empty.
class PieceScanner {
 public:
  PieceScanner(char* begin, char* end, const DelimiterSearch& delimiter)
      : pos_(begin), end_(end), delimiter_(delimiter) {}

  // The next piece as [*start, *stop); false when there is none.
  bool Next(char** start, char** stop) {
    if (pos_ == nullptr) return false;
    *start = pos_;
    const std::size_t size = delimiter_.Delimiter().size();
    char* found = size == 0 ? nullptr : delimiter_.Find(pos_, end_);
    if (found == nullptr) {
      *stop = end_;
      pos_ = nullptr;
    } else {
      *stop = found;
      pos_ = found + size == end_ ? nullptr : found + size;
    }
    return true;
  }

 private:
  char* pos_;
  char* end_;
  const DelimiterSearch& delimiter_;
};

// The value of a row of the row reader, zero-terminated in place: for a facet slot the
// remaining fields rejoined with the column delimiter, empty leading fields leaving no
// delimiter behind (the row from its first non-empty field after the slot to its last
// field); otherwise the second field. The empty text at `slotStop`, the end of the slot
// field, when there is none. `fields` has just given the slot field.
char* row_value(PieceScanner& fields, char* slotStop, bool facet) {
  char* value = slotStop;
  char* valueStop = slotStop;
  char *field, *fieldStop;
  if (facet) {
    bool started = false;
    while (fields.Next(&field, &fieldStop)) {
      if (!started && field != fieldStop) {
        value = field;
        started = true;
      }
      if (started) valueStop = fieldStop;
    }
  } else if (fields.Next(&field, &fieldStop)) {
    value = field;
    valueStop = fieldStop;
  }
  *valueStop = '\0';
  return value;
}

// The text is copied before the delimiter is assigned, so a delimiter set from its own text
// does not read a released block.
void set_delimiter(CzoString& delimiter, const char* text) {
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
      if (!zl::heap_try([&] { fill(slots); })) giveUp();
    }
    return usable_ ? texts_.find(slot) != texts_.end() : slots.IsMember(slot) != 0;
  }

  void Add(const char* slot) {
    if (built_ && usable_ && !zl::heap_try([&] { texts_.emplace(slot); })) giveUp();
  }

 private:
  void fill(CStrList& slots) {
    for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n))
      texts_.emplace(text_of(n));
  }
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
void copy_cut(const char* text, char* buffer, int size) {
  std::size_t n = std::strlen(text);
  if (n > static_cast<std::size_t>(size) - 1) n = static_cast<std::size_t>(size) - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// Whether the blob GetTextBlob writes stays within the longest text: per pair the row
// delimiter once the text is not empty, the slot, the column delimiter and the value (an
// unset delimiter or a missing value adds nothing).
bool blob_fits(CStrList& slots, CStrList& values, const char* column, const char* row) {
  const std::size_t c = column != nullptr ? std::strlen(column) : 0;
  const std::size_t r = row != nullptr ? std::strlen(row) : 0;
  CListNode* v = values.GetFirst();
  return zl::join_length(slots, r,
                         [&](zl::TextLength& length, CListNode* s) {
                           length.Add(std::strlen(text_of(s)));
                           length.Add(c);
                           if (v == nullptr) return;
                           length.Add(std::strlen(text_of(v)));
                           v = values.GetNext(v);
                         })
      .Fits();
}

// `size` for CopyToBuffer, which counts in unsigned int.
unsigned int buffer_size(unsigned long size) {
  return size > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(size);
}

// A copy of `source`, the index of lists that `slots` and `values` now copy, with every entry
// pointing at the copies' nodes; false when the heap runs out. The positions of `source` are
// made exact first (they lead from an entry to the copied pair).
bool copy_index(SlotIndex& source, CStrList& sourceSlots, CStrList& slots, CStrList& values,
                SlotIndex& copy) {
  if (!positions_exact(source)) renumber(sourceSlots, source);
  try {
    SlotIndex index(source);
    std::int32_t i = 0;
    CListNode* v = values.GetFirst();
    for (CListNode* s = slots.GetFirst(); s != nullptr; s = slots.GetNext(s), ++i) {
      const SlotIndex::iterator entry = index.find(std::string_view(text_of(s)));
      if (entry != index.end() && entry->second.position == i) {
        entry->second.slot = s;
        set_value(entry->second, v);
      }
      if (v != nullptr) v = values.GetNext(v);
    }
    copy.swap(index);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Whether `order` holds every position 0 .. order.size() - 1 once. Throws bad_alloc when the
// heap cannot hold its working array.
bool holds_each_position_once(const PosVec& order) {
  const std::size_t n = order.size();
  std::vector<bool, zolista::HeapAllocator<bool>> seen(n, false);
  for (const std::int32_t o : order) {
    if (o < 0 || static_cast<std::size_t>(o) >= n || seen[static_cast<std::size_t>(o)])
      return false;
    seen[static_cast<std::size_t>(o)] = true;
  }
  return true;
}

// The index entry of each slot node's text. A text without one (a repeated slot whose
// indexed pair was deleted) gets a new entry, as a rebuild would give it; when the heap runs
// out the entries added are taken back and the answer is false.
bool find_entries(SlotIndex& index, const NodeArray& slotNodes, EntryVec& entries) {
  EntryVec added;
  try {
    added.reserve(slotNodes.size());
    for (std::size_t i = 0; i < slotNodes.size(); ++i) {
      entries[i] = index.find(std::string_view(text_of(slotNodes[i])));
      if (entries[i] != index.end()) continue;
      entries[i] = enter_slot(index, index.end(), text_of(slotNodes[i]),
                              SlotEntry{slotNodes[i], nullptr, nullptr, 0, true});
      added.push_back(entries[i]);
    }
  } catch (const std::bad_alloc&) {
    for (const SlotIndex::iterator& e : added) erase_slot(index, e);
    return false;
  }
  return true;
}

// Points the entries at the pairs in their new places, position j holding the pair of old
// position order[j] (a repeated text ends at its highest j), and marks the positions exact.
void point_entries(SlotIndex& index, const EntryVec& entries, const NodeArray& slotNodes,
                   const NodeArray& valueNodes, const PosVec& order) {
  for (std::size_t j = 0; j < order.size(); ++j) {
    const std::size_t old = static_cast<std::size_t>(order[j]);
    entries[old]->second.slot = slotNodes[old];
    set_value(entries[old]->second, valueNodes[old]);
    entries[old]->second.position = static_cast<std::int32_t>(j);
  }
  set_positions_exact(index, true);
}

// Reorders the pairs so that new position j holds the pair of old position order[j], in
// place by swapping nodes (no allocation once the working arrays exist). Slot data words
// become 0, value words too unless kept; the index entries follow their pairs (a repeated
// text ends at its highest). Answers 0 with nothing changed when the working arrays or a
// missing index entry cannot be had, or when `order` is no permutation.
int permute_pairs(CStrList& slots, CStrList& values, SlotIndex& index, const PosVec& order,
                  bool keepValueData) {
  const std::size_t n = order.size();
  NodeArray slotNodes, valueNodes;
  zl::NodePlaces places;
  if (!zl::gather_nodes(slots, slotNodes, n) || !zl::gather_nodes(values, valueNodes, n) ||
      !zl::reserve_arrangement(places, n))
    return 0;
  EntryVec entries;
  try {
    if (!holds_each_position_once(order)) return 0;
    entries.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!find_entries(index, slotNodes, entries)) return 0;
  zl::arrange_nodes(slots, slotNodes, order, places);
  zl::arrange_nodes(values, valueNodes, order, places);
  for (std::size_t i = 0; i < n; ++i) {
    slotNodes[i]->SetData(0);
    if (!keepValueData) valueNodes[i]->SetData(0);
  }
  point_entries(index, entries, slotNodes, valueNodes, order);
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
  m_slotIndex.clear();  // its entries name the nodes that the list assignments release
  m_slots = other.m_slots;
  m_values = other.m_values;
  const bool copied = m_slots.GetLength() == other.m_slots.GetLength() &&
                      m_values.GetLength() == other.m_values.GetLength() &&
                      copy_index(other.m_slotIndex, other.m_slots, m_slots, m_values, m_slotIndex);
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

void CzoStrListPair::SetRowDelimiter(const char* text) { set_delimiter(m_rowDelimiter, text); }

void CzoStrListPair::SetColumnDelimiter(const char* text) {
  set_delimiter(m_columnDelimiter, text);
}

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

const char* CzoStrListPair::GetValue(const char* slot, unsigned long* data) {
  if (slot == nullptr || *slot == '\0') return nullptr;
  // Searched with a view of the text: each comparison then knows both lengths.
  const SlotIndex::const_iterator it = m_slotIndex.find(std::string_view(slot));
  if (it == m_slotIndex.end()) return nullptr;
  const SlotEntry& entry = it->second;
  if (data != nullptr) *data = entry.value != nullptr ? entry.value->Data() : 0;
  if (entry.value == nullptr) return nullptr;
  if (positions_exact(m_slotIndex))
    zl::ListRing::SetLastAccess(m_values, entry.value, static_cast<unsigned long>(entry.position));
  return entry.valueText;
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
  copy_cut(text, buffer, size);
  if (data != nullptr) *data = d;
  return 1;
}

int CzoStrListPair::IsMember(const char* slot) {
  return slot != nullptr && m_slotIndex.find(std::string_view(slot)) != m_slotIndex.end() ? 1 : 0;
}

int CzoStrListPair::SetValue(const char* slot, const char* value, unsigned long data) {
  if (slot == nullptr || *slot == '\0') return 0;
  const SlotIndex::iterator it = m_slotIndex.find(std::string_view(slot));
  if (it == m_slotIndex.end()) return appendPair(slot, value, data);
  // Replace the value: the new node goes in before the old one is taken out, so an exhausted
  // heap leaves the old value in place.
  CListNode* const old = it->second.value;
  if (old == nullptr) return 1;
  char* const text = const_cast<char*>(value != nullptr ? value : "");
  if (!zl::inserted(m_values, [&] { m_values.Insert(old, text, data); })) return 0;
  set_value(it->second, old->Prev());
  m_values.Remove(old);
  return 1;
}

int CzoStrListPair::Append(const char* slot, const char* value, unsigned long data) {
  if (slot == nullptr || *slot == '\0') return 0;
  return appendPair(slot, value, data);
}

int CzoStrListPair::appendPair(const char* slot, const char* value, unsigned long data) {
  const std::int32_t position = static_cast<std::int32_t>(m_slots.GetLength());
  SlotIndex::iterator entry = m_slotIndex.lower_bound(std::string_view(slot));
  const bool fresh = entry == m_slotIndex.end() || entry->first != std::string_view(slot);
  if (fresh) {
    try {
      entry = enter_slot(m_slotIndex, entry, slot,
                         SlotEntry{nullptr, nullptr, nullptr, position, true});
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  if (!append_text(m_slots, slot, 0)) {
    if (fresh) erase_slot(m_slotIndex, entry);
    return 0;
  }
  if (!append_text(m_values, value != nullptr ? value : "", data)) {
    zl::remove_last(m_slots);
    if (fresh) erase_slot(m_slotIndex, entry);
    return 0;
  }
  CListNode* const valueNode = pair_appended(m_slots, m_values, m_slotIndex, position);
  entry->second.slot = last_node(m_slots);
  set_value(entry->second, valueNode);
  entry->second.position = position;
  if (fresh) compact_index(m_slotIndex);
  return 1;
}

int CzoStrListPair::DeleteSlot(const char* slot) {
  if (slot == nullptr || *slot == '\0') return 0;
  const SlotIndex::iterator it = m_slotIndex.find(std::string_view(slot));
  if (it == m_slotIndex.end() || it->second.value == nullptr) return 0;
  const SlotEntry pair = it->second;
  prefetch_pair(pair);
  // Only the last pair leaves every other position as it was.
  const bool last = pair.position + 1 == static_cast<std::int32_t>(m_slots.GetLength());
  erase_slot(m_slotIndex, it);  // while the pair's nodes are on their way
  m_slots.Remove(pair.slot);
  m_values.Remove(pair.value);
  if (!last) set_positions_exact(m_slotIndex, false);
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
    CListNode* v = m_values.GetFirst();
    for (CListNode* s = m_slots.GetFirst(); s != nullptr; s = m_slots.GetNext(s), ++i) {
      SlotEntry entry{s, nullptr, nullptr, i, true};
      set_value(entry, v);
      const std::pair<SlotIndex::iterator, bool> r = index.emplace(text_of(s), entry);
      if (!r.second) r.first->second = entry;
      if (v != nullptr) v = m_values.GetNext(v);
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
  if (!blob_fits(m_slots, m_values, column, row)) return 0;
  text = "";
  if (text.Text() == nullptr) return 0;
  zl::StringAppender out(text);
  // A null piece (an unset delimiter, a missing value) appends nothing and is not timed, as
  // appending a null text to a CzoString does.
  const auto put = [&out](const char* piece) { return piece == nullptr || out.Append(piece); };
  CListNode* v = m_values.GetFirst();
  for (CListNode* s = m_slots.GetFirst(); s != nullptr; s = m_slots.GetNext(s)) {
    if ((out.Length() != 0 && !put(row)) || !put(text_of(s)) || !put(column) ||
        !put(v != nullptr ? text_of(v) : nullptr))
      return 0;
    if (v != nullptr) v = m_values.GetNext(v);
  }
  return 1;
}

int CzoStrListPair::GetTextBlob(char* buffer, unsigned long size) {
  if (buffer == nullptr || size < 1) return 0;
  CzoString blob;
  if (!GetTextBlob(blob)) return 0;
  return blob.CopyToBuffer(buffer, buffer_size(size));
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
  const BlobCopy blob(text, ColumnDelimiter(), RowDelimiter());
  if (!blob.Ready()) return 0;
  // Once a column search from some point fails, every later one fails too: remembering it
  // keeps the reading linear in the text.
  bool columnLeft = true;
  for (char* p = blob.Begin(); p != nullptr;) {
    const BlobCut cut = cut_pair(p, blob.End(), blob.Column(), blob.Row(), columnLeft);
    if (*cut.slot == '\0' || !appendPair(cut.slot, cut.value, 0)) return 0;
    p = cut.next;
  }
  return 1;
}

int CzoStrListPair::AddTextBlobWithWorkaround(const char* text) {
  const BlobCopy blob(text, ColumnDelimiter(), RowDelimiter());
  if (!blob.Ready()) return 0;
  SlotPresence present;
  PieceScanner rows(blob.Begin(), blob.End(), blob.Row());
  char *rowStart, *rowStop;
  while (rows.Next(&rowStart, &rowStop)) {
    if (rowStart == rowStop) continue;
    PieceScanner fields(rowStart, rowStop, blob.Column());
    char *slot, *slotStop;
    fields.Next(&slot, &slotStop);
    *slotStop = '\0';
    if (is_blank(slot)) continue;
    const char* value = row_value(fields, slotStop, IsFacetSlot(slot) != 0);
    const unsigned long before = GetLength();
    int answer = 1;
    if (!is_blank(value))
      answer = SetValue(slot, value, 0);
    else if (!present.Contains(m_slots, slot))
      answer = SetValue(slot, "", 0);
    if (GetLength() != before) present.Add(slot);
    if (answer == 0) return 0;
  }
  return 1;
}

int CzoStrListPair::Sort() {
  const std::size_t n = m_slots.GetLength();
  if (n != m_values.GetLength() || n != m_slotIndex.size()) return 0;
  if (!positions_exact(m_slotIndex)) renumber(m_slots, m_slotIndex);
  try {
    PosVec order;
    order.reserve(n);
    for (const SlotIndex::value_type& e : m_slotIndex) order.push_back(e.second.position);
    return permute_pairs(m_slots, m_values, m_slotIndex, order, false);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int CzoStrListPair::SortAsNumber() { return sortByKeys(kBySlot, kAsNumber); }

int CzoStrListPair::SortByValue() { return sortByKeys(kByValue, kAsText); }

int CzoStrListPair::SortByValueAsNumber() { return sortByKeys(kByValue, kAsNumber); }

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
      for (std::size_t i = 0; i < n; ++i) number[i] = zl::atol32(text_of(keys[i]));
      std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return number[a] != number[b] ? number[a] < number[b] : a < b;
      });
    } else {
      // Ascending ignoring case; equal values in the reverse of their present order, as
      // sorted insertion before the first item not less puts them.
      std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        const int c = zl::stricmp(text_of(keys[a]), text_of(keys[b]));
        return c != 0 ? c < 0 : a > b;
      });
    }
    return permute_pairs(m_slots, m_values, m_slotIndex, order, byValue);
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
    const char* slot = text_of(s);
    if (*slot == '\0' || zl::stricmp(value, text_of(v)) != 0) continue;
    if (!append_text(slots, slot, 0)) return 0;
    found = 1;
  }
  return found;
}

int CzoStrListPair::AddSlots(CStrList& slots) {
  int answer = 0;
  for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n)) {
    if (is_blank(text_of(n))) continue;
    answer = SetValue(text_of(n), "", 0);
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
    answer = DeleteSlot(text_of(n));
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
    m_slotIndex.clear();  // its entries name the nodes that the list assignments release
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
    if (*text_of(s) != '\0' && !SetValue(text_of(s), v != nullptr ? text_of(v) : "", 0)) return 0;
    if (v != nullptr) v = values.GetNext(v);
  }
  return 1;
}

int CzoStrListPair::UnLoadAllSlots(CStrList* slots, CStrList* values, int replace) {
  if (slots == nullptr || values == nullptr) return 0;
  return UnLoadAllSlots(*slots, *values, replace);
}
