// strlistpair.cpp - CzoStrListPair: pairs in two parallel string lists, an exact-text slot
// index, the text blob, the four sorts and the bulk operations.
#include "zolista/strlistpair.h"

#include "zolista/case_less.h"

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
#include "slot_index.h"
#include "text_limits.h"
#include "text_search.h"
#include "zostring_appender.h"

namespace {

using zl::is_blank;
using zl::last_node;
using zl::SlotIndexView;
using zl::text_of;
using SlotIndex = CzoStrListPair::SlotIndex;
using SlotEntry = CzoStrListPair::SlotEntry;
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

// The entry that names `slotNode`, or the end: the entry of its text when it names that node.
SlotIndex::iterator entry_of(SlotIndex& index, CListNode* slotNode) {
  const SlotIndex::iterator entry = index.find(std::string_view(text_of(slotNode)));
  return entry != index.end() && entry->second.slot == slotNode ? entry : index.end();
}

// Starts loading the memory at `p`, which is about to be written.
void prefetch_for_write(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p, 1);
#else
  static_cast<void>(p);
#endif
}

// Starts loading what removing `pair` writes: its two nodes and its value's text, all known
// from the entry. The search that found the entry touched only the index's memory, so the
// removal would otherwise wait for each of the three in turn.
void prefetch_pair(const SlotEntry& pair) {
  prefetch_for_write(pair.slot);
  prefetch_for_write(pair.value);
  prefetch_for_write(pair.valueText);
}

// Gives every entry its exact position: one walk of the slot list, O(n log n).
void renumber(CStrList& slots, SlotIndex& index) {
  std::int32_t i = 0;
  for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n), ++i) {
    const SlotIndex::iterator entry = entry_of(index, n);
    if (entry != index.end()) entry->second.position = i;
  }
  SlotIndexView(index).SetPositionsExact(true);
}

// Points the entries at the value just appended, and answers the value node that the slot
// just appended at `position` stands beside, or null. Lists of equal length pair the two
// nodes just appended. With more slots than values, the value just appended stands beside an
// older slot, whose entry (when it names that slot) is pointed at it here; with more values
// than slots, the new slot stands beside an older value. Either walk goes from the end of the
// longer list over the difference in length.
CListNode* attach_appended_value(CStrList& slots, CStrList& values, SlotIndex& index,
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
  if (!SlotIndexView(source).PositionsExact()) renumber(sourceSlots, source);
  return zl::heap_try([&] {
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
    SlotIndexView(copy).Replace(index);
  });
}

// ---- the sorts ----
//
// A sort reads each key once into a contiguous array beside the two nodes of its pair, sorts
// the array, and links both lists anew in its order; the pairs keep their nodes, so the index
// entries go on naming them and only learn their new positions. Once the array exists,
// nothing allocates and nothing can fail.

// How many pairs ahead of the one being linked a sort starts loading nodes.
constexpr std::size_t kRelinkAhead = 8;

template <class Key>
using KeyVec = std::vector<Key, zolista::HeapAllocator<Key>>;

// A pair of the slot sort, read from the index in its order.
struct PairNodes {
  CListNode* slot;
  CListNode* value;
};

// A pair of a numeric sort: the number of its key text and its old position in one word, so
// that equal numbers keep their present order under a plain comparison of the words.
struct NumberKey {
  std::uint64_t key;
  CListNode* slot;
  CListNode* value;

  static NumberKey Make(const char* text, std::uint32_t position, CListNode* slot,
                        CListNode* value) {
    return NumberKey{std::uint64_t{zl::atol32(text)} << 32 | position, slot, value};
  }
  bool operator<(const NumberKey& other) const { return key < other.key; }
};

// The first eight bytes of `text` (zeros past its end), each through `fold`, as one big-endian
// word: comparing two such words compares the texts' first eight bytes as unsigned values,
// and equal words whose last byte is zero belong to equal texts.
template <class Fold>
std::uint64_t text_head(const char* text, Fold fold) {
  std::uint64_t head = 0;
  bool ended = false;
  for (int i = 0; i < 8; ++i) {
    const unsigned char c = ended ? 0 : static_cast<unsigned char>(fold(text[i]));
    ended = c == 0;
    head = head << 8 | c;
  }
  return head;
}

// A pair of the value sort: the first eight bytes of its value folded to lower case (zeros
// past the end) as one big-endian word, which settles most comparisons without reaching the
// text; the text for the rest.
struct TextKey {
  std::uint64_t head;
  CListNode* slot;
  CListNode* value;
  std::uint32_t position;

  static TextKey Make(const char* text, std::uint32_t position, CListNode* slot, CListNode* value) {
    return TextKey{text_head(text, zl::ascii_lower), slot, value, position};
  }
  // Ascending ignoring case; equal values in the reverse of their present order, as sorted
  // insertion before the first item not less puts them. Equal heads that end in a zero are
  // equal texts; other equal heads go on past the eighth byte.
  bool operator<(const TextKey& other) const {
    if (head != other.head) return head < other.head;
    const int c =
        (head & 0xFF) == 0 ? 0 : zl::stricmp(text_of(value) + 8, text_of(other.value) + 8);
    return c != 0 ? c < 0 : position > other.position;
  }
};

// A slot of an index rebuild: its text in the index's byte order, then its position.
struct IndexKey {
  std::uint64_t head;
  CListNode* slot;
  CListNode* value;
  std::uint32_t position;

  static IndexKey Make(const char* text, std::uint32_t position, CListNode* slot,
                       CListNode* value) {
    return IndexKey{text_head(text, [](char c) { return c; }), slot, value, position};
  }
  // -1, 0 or 1 as the slot text comes before, equals or follows the other's.
  int CompareText(const IndexKey& other) const {
    if (head != other.head) return head < other.head ? -1 : 1;
    return (head & 0xFF) == 0 ? 0 : std::strcmp(text_of(slot) + 8, text_of(other.slot) + 8);
  }
  bool operator<(const IndexKey& other) const {
    const int c = CompareText(other);
    return c != 0 ? c < 0 : position < other.position;
  }
};

// Reads every pair of lists of equal length into `keys`, the key text taken from the value
// (`byValue`) or the slot. False when the heap cannot hold the array.
template <class Key>
bool gather_keys(CStrList& slots, CStrList& values, bool byValue, KeyVec<Key>& keys) {
  if (!zl::heap_try([&] { keys.reserve(slots.GetLength()); })) return false;
  std::uint32_t i = 0;
  CListNode* v = values.GetFirst();
  zl::ListRing::ForEachNode(slots, [&](CListNode* s) {
    keys.push_back(Key::Make(text_of(byValue ? v : s), i++, s, v));
    v = zl::ListRing::Next(v);
  });
  return true;
}

// Links both lists anew, pair by pair, in the order that `next` hands them out (each pair
// once, as many as the lists hold) and gives each pair's slot node the data word `slotData`
// tells; value words become 0 unless kept.
template <class NextPair, class SlotData>
void relink_pairs(CStrList& slots, CStrList& values, bool keepValueData, NextPair next,
                  SlotData slotData) {
  zl::ListRing::Relinker slotRing(slots), valueRing(values);
  const std::size_t n = slots.GetLength();
  for (std::size_t j = 0; j < n; ++j) {
    const auto [slot, value] = next(j);
    slotRing.Add(slot);
    valueRing.Add(value);
    zl::ListRing::SetData(slot, slotData(j));
    if (!keepValueData) zl::ListRing::SetData(value, 0);
  }
  slotRing.Close();
  valueRing.Close();
}

// The pairs of `keys` one by one, for relink_pairs. The nodes lie anywhere: the ones a few
// pairs ahead start loading while these are linked.
template <class Keys>
auto pairs_of(const Keys& keys) {
  return [&keys](std::size_t j) {
    if (j + kRelinkAhead < keys.size()) {
      prefetch_for_write(keys[j + kRelinkAhead].slot);
      prefetch_for_write(keys[j + kRelinkAhead].value);
    }
    return std::pair{keys[j].slot, keys[j].value};
  };
}

// The index entry of each sorted pair's slot text, in the new order. A text without one (a
// repeated slot whose indexed pair was deleted) gets a new entry, as a rebuild would give
// it; when the heap runs out the entries added are taken back and the answer is false.
template <class Key>
bool find_entries(SlotIndex& index, const KeyVec<Key>& keys, EntryVec& entries) {
  SlotIndexView view(index);
  EntryVec added;
  const bool found = zl::heap_try([&] {
    entries.reserve(keys.size());
    added.reserve(keys.size());
    for (const Key& k : keys) {
      SlotIndex::iterator e = index.find(std::string_view(text_of(k.slot)));
      if (e == index.end()) {
        e = view.Enter(index.end(), text_of(k.slot), SlotEntry{k.slot, nullptr, nullptr, 0, true});
        added.push_back(e);
      }
      entries.push_back(e);
    }
  });
  if (!found)
    for (const SlotIndex::iterator& e : added) view.Erase(e);
  return found;
}

// Moves the pairs into the order of `keys` and gives the index their new positions; a
// repeated slot text ends at its highest. When every entry names a pair of its own, the
// entries learn their positions from the slot nodes' data words, which carry them for a
// moment; otherwise (repeated texts) each pair's entry is searched first. 0 with nothing
// changed when the heap runs out there.
template <class Key>
int reorder_pairs(CStrList& slots, CStrList& values, SlotIndex& index, const KeyVec<Key>& keys,
                  bool keepValueData) {
  const auto pairAt = pairs_of(keys);
  if (index.size() == keys.size()) {
    relink_pairs(slots, values, keepValueData, pairAt, [](std::size_t j) { return j; });
    for (SlotIndex::value_type& e : index) {
      e.second.position = static_cast<std::int32_t>(zl::ListRing::Data(e.second.slot));
      zl::ListRing::SetData(e.second.slot, 0);
    }
  } else {
    EntryVec entries;
    if (!find_entries(index, keys, entries)) return 0;
    relink_pairs(slots, values, keepValueData, pairAt, [](std::size_t) { return 0; });
    for (std::size_t j = 0; j < keys.size(); ++j) {
      SlotEntry& e = entries[j]->second;
      e.slot = keys[j].slot;
      set_value(e, keys[j].value);
      e.position = static_cast<std::int32_t>(j);
    }
  }
  SlotIndexView(index).SetPositionsExact(true);
  return 1;
}

// The three sorts with a key array, over lists of equal length.
template <class Key>
int sort_pairs(CStrList& slots, CStrList& values, SlotIndex& index, bool byValue) {
  KeyVec<Key> keys;
  if (!gather_keys(slots, values, byValue, keys)) return 0;
  std::sort(keys.begin(), keys.end());
  return reorder_pairs(slots, values, index, keys, byValue);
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
  SlotIndexView(m_slotIndex).Clear();
  m_columnDelimiter.Empty();
  m_rowDelimiter.Empty();
  m_values.RemoveAll();
  m_slots.RemoveAll();
}

const CzoStrListPair& CzoStrListPair::operator=(CzoStrListPair& other) {
  if (&other == this) return *this;
  SlotIndexView(m_slotIndex).Clear();  // its entries name the nodes the assignments release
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
  if (SlotIndexView(m_slotIndex).PositionsExact())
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
  SlotIndexView index(m_slotIndex);
  if (fresh && !zl::heap_try([&] {
        entry = index.Enter(entry, slot, SlotEntry{nullptr, nullptr, nullptr, position, true});
      }))
    return 0;
  if (!append_text(m_slots, slot, 0)) {
    if (fresh) index.Erase(entry);
    return 0;
  }
  if (!append_text(m_values, value != nullptr ? value : "", data)) {
    zl::remove_last(m_slots);
    if (fresh) index.Erase(entry);
    return 0;
  }
  CListNode* const valueNode = attach_appended_value(m_slots, m_values, m_slotIndex, position);
  entry->second.slot = last_node(m_slots);
  set_value(entry->second, valueNode);
  entry->second.position = position;
  if (fresh) index.CompactIfGrown();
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
  SlotIndexView index(m_slotIndex);
  index.Erase(it);  // while the pair's nodes are on their way
  m_slots.Remove(pair.slot);
  m_values.Remove(pair.value);
  if (!last) index.SetPositionsExact(false);
  return 1;
}

void CzoStrListPair::RemoveAll() { clearPairs(); }

void CzoStrListPair::clearPairs() {
  m_slots.RemoveAll();
  m_values.RemoveAll();
  SlotIndexView(m_slotIndex).Clear();
}

int CzoStrListPair::rebuildIndex() {
  // The slots are sorted first and entered in key order, each at the end: linear once sorted,
  // and the entries then lie side by side in key order, as a walk of the index reads them.
  KeyVec<IndexKey> keys;
  if (!zl::heap_try([&] { keys.reserve(m_slots.GetLength()); })) return 0;
  std::uint32_t i = 0;
  CListNode* v = m_values.GetFirst();
  for (CListNode* s = m_slots.GetFirst(); s != nullptr; s = m_slots.GetNext(s), ++i) {
    keys.push_back(IndexKey::Make(text_of(s), i, s, v));
    if (v != nullptr) v = m_values.GetNext(v);
  }
  std::sort(keys.begin(), keys.end());
  SlotIndex index;
  const bool built = zl::heap_try([&] {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // A text at several positions: the highest, the last of its run, is entered.
      if (k + 1 < keys.size() && keys[k].CompareText(keys[k + 1]) == 0) continue;
      SlotEntry entry{keys[k].slot, nullptr, nullptr, static_cast<std::int32_t>(keys[k].position),
                      true};
      set_value(entry, keys[k].value);
      index.emplace_hint(index.end(), text_of(keys[k].slot), entry);
    }
  });
  if (!built) return 0;
  SlotIndexView(m_slotIndex).Replace(index);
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
  // The index is in slot order and names every pair once: the lists follow it. Its pairs are
  // read out first, so that the relinking knows the nodes ahead.
  KeyVec<PairNodes> pairs;
  if (!zl::heap_try([&] { pairs.reserve(n); })) return 0;
  std::int32_t j = 0;
  for (SlotIndex::value_type& e : m_slotIndex) {
    e.second.position = j++;
    pairs.push_back(PairNodes{e.second.slot, e.second.value});
  }
  relink_pairs(m_slots, m_values, false, pairs_of(pairs), [](std::size_t) { return 0; });
  SlotIndexView(m_slotIndex).SetPositionsExact(true);
  return 1;
}

int CzoStrListPair::SortAsNumber() { return sortByKeys(kBySlot, kAsNumber); }

int CzoStrListPair::SortByValue() { return sortByKeys(kByValue, kAsText); }

int CzoStrListPair::SortByValueAsNumber() { return sortByKeys(kByValue, kAsNumber); }

int CzoStrListPair::sortByKeys(bool byValue, bool asNumber) {
  if (m_slots.GetLength() != m_values.GetLength()) return 0;
  // Only the value sort compares texts; numbers are read from either list.
  return asNumber ? sort_pairs<NumberKey>(m_slots, m_values, m_slotIndex, byValue)
                  : sort_pairs<TextKey>(m_slots, m_values, m_slotIndex, byValue);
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
    SlotIndexView(m_slotIndex).Clear();  // its entries name the nodes the assignments release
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
