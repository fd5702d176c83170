// strlistpair.cpp - CzoStrListPair: pairs in two parallel string lists whose nodes hold their
// texts, the exact-text slot index, the blob writer and the bulk operations. The blob readers
// are in blob_reader.cpp, the sorts in pair_sort.cpp, the index's table in slot_index.cpp.
#include "zolista/strlistpair.h"

#include <climits>
#include <cstring>

#include "ascii.h"
#include "check.h"
#include "heap.h"
#include "list_ring.h"
#include "slot_index.h"
#include "text_limits.h"
#include "text_node.h"
#include "zostring_appender.h"

namespace {

using zl::is_blank;
using zl::last_node;
using zl::SlotCell;
using zl::SlotIndex;
using zl::text_of;

const char kSlotPrefix[] = "__$$_SLOT_";
const char kFacetSuffix[] = "_FACET__";
const std::size_t kPrefixLength = sizeof kSlotPrefix - 1;
const std::size_t kSuffixLength = sizeof kFacetSuffix - 1;

// The container's lists keep each text in its node's block; a slot node keeps its SlotHead
// before its text.
constexpr unsigned char kSlotNodes = 1 + zl::kSlotHeadWords, kValueNodes = 1;

// Appends `text` to `list`; false when the list did not grow (heap exhausted).
bool append_text(CStrList& list, const char* text, unsigned long data) {
  return zl::inserted(list, [&] { list.Append(text, data); });
}

// The entry that names `slotNode`, or null: the entry of its text when it names that node.
SlotCell* entry_of(const SlotIndex& index, CListNode* slotNode) {
  SlotCell* const cell = index.Find(text_of(slotNode));
  return cell != nullptr && cell->Slot() == slotNode ? cell : nullptr;
}

// Gives every entry its exact position: one walk of the slot list, one search a slot.
void renumber(CStrList& slots, SlotIndex index) {
  std::int32_t i = 0;
  for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n), ++i)
    if (entry_of(index, n) != nullptr) zl::slot_head(n).position = i;
  index.SetPositionsExact(true);
}

// Points the entries at the value just appended, and answers the value node that the slot
// just appended at `position` stands beside, or null. Lists of equal length pair the two
// nodes just appended. With more slots than values, the value just appended stands beside an
// older slot, whose entry (when it names that slot) is pointed at it here; with more values
// than slots, the new slot stands beside an older value. Either walk goes from the end of the
// longer list over the difference in length.
CListNode* attach_appended_value(CStrList& slots, CStrList& values, const SlotIndex& index,
                                 std::int32_t position) {
  const unsigned long slotCount = slots.GetLength(), valueCount = values.GetLength();
  if (valueCount == slotCount) return last_node(values);
  if (valueCount > slotCount) return values.GetAt(static_cast<unsigned long>(position));
  if (SlotCell* older = entry_of(index, slots.GetAt(valueCount - 1)))
    older->SetValue(last_node(values));
  return nullptr;
}

// Appends the pair (slot word 0, value word `data`) to the container's two lists and points
// the index at it: `entry` is the slot text's entry (of hash `hash`), or null for a text the
// index does not hold. 0 with nothing changed when the heap runs out.
int append_pair(CStrList& slots, CStrList& values, SlotIndex& index, const char* slot,
                std::uint32_t hash, SlotCell* entry, const char* value, unsigned long data) {
  const std::int32_t position = static_cast<std::int32_t>(slots.GetLength());
  // Room for a new entry first: once both nodes are in, nothing can fail, and nothing below
  // enters or erases an entry, so `entry` stays where it is.
  if (entry == nullptr && !index.Reserve(index.Size() + 1)) return 0;
  // Both nodes are made first (the lists' own insertion path, without its virtual calls: the
  // lists are the container's own), so that a refusal leaves nothing to undo.
  CListNode* const slotNode = zl::make_text_node(slot, 0, kSlotNodes - 1);
  CListNode* const newValue = zl::make_text_node(value, data, kValueNodes - 1);
  if (slotNode == nullptr || newValue == nullptr || !zl::ListRing::AppendNode(slots, slotNode)) {
    zl::heap_free(slotNode);
    zl::heap_free(newValue);
    return 0;
  }
  if (!zl::ListRing::AppendNode(values, newValue)) {
    zl::ListRing::Unlink(slots, slotNode);
    zl::heap_free(slotNode);
    zl::heap_free(newValue);
    return 0;
  }
  CListNode* const valueNode = attach_appended_value(slots, values, index, position);
  if (entry == nullptr) {
    index.Insert(slotNode, valueNode, hash);
  } else {
    SlotIndex::SetSlot(*entry, slotNode);
    entry->SetValue(valueNode);
  }
  zl::slot_head(slotNode).position = position;
  return 1;
}

// The text is copied before the delimiter is assigned, so a delimiter set from its own text
// does not read a released block.
void set_delimiter(CzoString& delimiter, const char* text) {
  const CzoString copy(text != nullptr ? text : "");
  if (copy.Text() != nullptr) delimiter = copy;
}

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

// A copy of `source`, the index of lists that `slots` and `values` now copy, in `copy`, with
// every entry naming the copies' nodes; false when the heap runs out. The positions of
// `source` are made exact first: they lead from an entry to the copied pair.
bool copy_index(SlotIndex source, CStrList& sourceSlots, CStrList& slots, CStrList& values,
                SlotIndex copy) {
  if (!source.PositionsExact()) renumber(sourceSlots, source);
  if (!source.CopyTo(copy)) return false;
  // The copied cells name the source's nodes, whose texts the copies repeat, until the walk
  // reaches each entry's position.
  std::int32_t i = 0;
  CListNode* v = values.GetFirst();
  for (CListNode* s = slots.GetFirst(); s != nullptr; s = slots.GetNext(s), ++i) {
    SlotCell* const cell = copy.Find(text_of(s));
    if (cell != nullptr && cell->Position() == i) {
      SlotIndex::SetSlot(*cell, s);
      cell->Position() = i;
      cell->SetValue(v);
    }
    if (v != nullptr) v = values.GetNext(v);
  }
  return true;
}

}  // namespace

CzoStrListPair::CzoStrListPair() : m_slots(false), m_values(false), m_slotIndex() {
  m_slots.m_textsInNode = kSlotNodes;
  m_values.m_textsInNode = kValueNodes;
}

CzoStrListPair::CzoStrListPair(CzoStrListPair& other) : CzoStrListPair() { *this = other; }

CzoStrListPair::CzoStrListPair(CStrList& slots, CStrList& values) : CzoStrListPair() {
  m_slots.AppendList(slots, 0);
  m_values.AppendList(values, 0);
  if (m_slots.GetLength() != slots.GetLength() || m_values.GetLength() != values.GetLength() ||
      !rebuildIndex())
    clearPairs();
}

CzoStrListPair::~CzoStrListPair() {
  m_columnDelimiter.Empty();
  m_rowDelimiter.Empty();
  clearPairs();
}

const CzoStrListPair& CzoStrListPair::operator=(CzoStrListPair& other) {
  if (&other == this) return *this;
  SlotIndex(m_slotIndex).Clear();  // its entries name the nodes the assignments release
  m_slots = other.m_slots;
  m_values = other.m_values;
  const bool copied = m_slots.GetLength() == other.m_slots.GetLength() &&
                      m_values.GetLength() == other.m_values.GetLength() &&
                      copy_index(SlotIndex(other.m_slotIndex), other.m_slots, m_slots, m_values,
                                 SlotIndex(m_slotIndex));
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
  const SlotIndex index(m_slotIndex);
  const SlotCell* const cell = index.Find(slot);
  if (cell == nullptr) return nullptr;
  CListNode* const value = cell->Value();
  if (data != nullptr) *data = value != nullptr ? zl::ListRing::Data(value) : 0;
  if (value == nullptr) return nullptr;
  if (index.PositionsExact())
    zl::ListRing::SetLastAccess(m_values, value, static_cast<unsigned long>(cell->Position()));
  return text_of(value);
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
  return slot != nullptr && SlotIndex(m_slotIndex).Find(slot) != nullptr ? 1 : 0;
}

int CzoStrListPair::SetValue(const char* slot, const char* value, unsigned long data) {
  if (slot == nullptr || *slot == '\0') return 0;
  SlotIndex index(m_slotIndex);
  const std::uint32_t hash = zl::slot_hash(slot, std::strlen(slot));
  SlotCell* const cell = index.Find(slot, hash);
  if (cell == nullptr)
    return append_pair(m_slots, m_values, index, slot, hash, nullptr, value, data);
  // Replace the value: the new node goes in before the old one is taken out, so an exhausted
  // heap leaves the old value in place.
  CListNode* const old = cell->Value();
  if (old == nullptr) return 1;
  char* const text = const_cast<char*>(value != nullptr ? value : "");
  if (!zl::inserted(m_values, [&] { m_values.Insert(old, text, data); })) return 0;
  cell->SetValue(old->Prev());
  m_values.Remove(old);
  return 1;
}

int CzoStrListPair::Append(const char* slot, const char* value, unsigned long data) {
  if (slot == nullptr || *slot == '\0') return 0;
  return appendPair(slot, value, data);
}

int CzoStrListPair::appendPair(const char* slot, const char* value, unsigned long data) {
  SlotIndex index(m_slotIndex);
  const std::uint32_t hash = zl::slot_hash(slot, std::strlen(slot));
  return append_pair(m_slots, m_values, index, slot, hash, index.Find(slot, hash), value, data);
}

int CzoStrListPair::DeleteSlot(const char* slot) {
  if (slot == nullptr || *slot == '\0') return 0;
  SlotIndex index(m_slotIndex);
  SlotCell* const cell = index.Find(slot);
  if (cell == nullptr) return 0;
  CListNode* const slotNode = cell->Slot();
  CListNode* const valueNode = cell->Value();
  if (valueNode == nullptr) return 0;
  // Only the last pair leaves every other position as it was.
  const bool last = cell->Position() + 1 == static_cast<std::int32_t>(m_slots.GetLength());
  if (!last) index.SetPositionsExact(false);  // unless the index empties now
  index.Erase(cell);  // while the value's node is on its way (Find started its load)
  m_slots.Remove(slotNode);
  m_values.Remove(valueNode);
  return 1;
}

void CzoStrListPair::RemoveAll() { clearPairs(); }

void CzoStrListPair::clearPairs() {
  SlotIndex(m_slotIndex).Clear();
  zl::ListRing::DeleteTextNodes(m_slots);
  zl::ListRing::DeleteTextNodes(m_values);
}

int CzoStrListPair::rebuildIndex() {
  // Built beside the present index, which it replaces only once complete.
  if (m_slots.GetLength() == 0) {
    SlotIndex(m_slotIndex).Clear();
    return 1;
  }
  zolista::IndexRoom room{};
  SlotIndex fresh(room);
  if (!fresh.Reserve(m_slots.GetLength())) return 0;
  std::int32_t i = 0;
  CListNode* v = m_values.GetFirst();
  for (CListNode* s = m_slots.GetFirst(); s != nullptr; s = m_slots.GetNext(s), ++i) {
    // A text at several positions ends with its highest: the walk comes to it last.
    const char* text = text_of(s);
    const std::size_t length = std::strlen(text);
    const std::uint32_t hash = zl::slot_hash(text, length);
    if (SlotCell* cell = fresh.Find(text, hash)) {
      SlotIndex::SetSlot(*cell, s);
      cell->SetValue(v);
    } else {
      fresh.Insert(s, v, hash);
    }
    zl::slot_head(s).position = i;
    if (v != nullptr) v = m_values.GetNext(v);
  }
  SlotIndex index(m_slotIndex);
  index.Swap(fresh);
  fresh.Clear();
  index.SetPositionsExact(true);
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
    SlotIndex(m_slotIndex).Clear();  // its entries name the nodes the assignments release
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
