// pair_sort.cpp - the four sorts of CzoStrListPair.
//
// A sort reads each key once into a contiguous array beside the two nodes of its pair, sorts
// the array, and links both lists anew in its order; the pairs keep their nodes, so the index
// entries go on naming them and only learn their new positions. Once the array exists (and,
// with repeated slot texts, every text has an entry), nothing allocates and nothing can fail.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "ascii.h"
#include "check.h"
#include "list_ring.h"
#include "slot_index.h"
#include "text_limits.h"
#include "zolista/strlistpair.h"

namespace {

using zl::SlotCell;
using zl::SlotIndex;
using zl::text_of;

// How many pairs ahead of the one being linked a sort starts loading nodes.
constexpr std::size_t kRelinkAhead = 16;

template <class Key>
using KeyVec = std::vector<Key, zolista::HeapAllocator<Key>>;

// Starts loading the memory at `p`, which is about to be written.
void prefetch_for_write(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p, 1);
#else
  static_cast<void>(p);
#endif
}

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

// A pair of a text sort: the head of its key text (zl::text_head), which settles most
// comparisons without reaching the text, then the text past its eighth byte. The value sort
// (kValue) folds letters and puts equal values in the reverse of their present order, as
// sorted insertion before the first item not less does; the slot sort compares bytes, and
// meets no equal texts (it sorts only slots of distinct texts).
template <bool kValue>
struct TextKey {
  std::uint64_t head;
  CListNode* slot;
  CListNode* value;
  std::uint32_t position;

  static TextKey Make(const char* text, std::uint32_t position, CListNode* slot, CListNode* value) {
    return TextKey{kValue ? zl::text_head(text, zl::ascii_lower) : zl::text_head(text), slot, value,
                   position};
  }
  const char* Rest() const { return text_of(kValue ? value : slot) + 8; }
  bool operator<(const TextKey& other) const {
    if (head != other.head) return head < other.head;
    const int c = (head & 0xFF) == 0 ? 0
                  : kValue           ? zl::stricmp(Rest(), other.Rest())
                                     : std::strcmp(Rest(), other.Rest());
    if (c != 0) return c < 0;
    return kValue ? position > other.position : position < other.position;
  }
};

// Reads every pair of lists of equal length into `keys`, the key text taken from the value
// (`byValue`) or the slot. False when the heap cannot hold the array. When every pair has an
// entry with its exact position, the pairs are read from the index's cells, whose blocks load
// side by side; otherwise along the lists, one node after the other.
template <class Key>
bool gather_keys(CStrList& slots, CStrList& values, SlotIndex& index, bool byValue,
                 KeyVec<Key>& keys) {
  if (!zl::heap_try([&] { keys.reserve(slots.GetLength()); })) return false;
  if (index.Size() == slots.GetLength() && index.PositionsExact()) {
    index.ForEach([&](SlotCell& cell) {
      CListNode* const s = cell.Slot();
      CListNode* const v = cell.Value();
      const auto position = static_cast<std::uint32_t>(cell.Position());
      keys.push_back(Key::Make(text_of(byValue ? v : s), position, s, v));
    });
    return true;
  }
  std::uint32_t i = 0;
  CListNode* v = values.GetFirst();
  zl::ListRing::ForEachNode(slots, [&](CListNode* s) {
    keys.push_back(Key::Make(text_of(byValue ? v : s), i++, s, v));
    v = zl::ListRing::Next(v);
  });
  return true;
}

// Links both lists anew in the order of `keys` and writes each slot node's new position in
// its head (meaningful where an entry names the node); slot words become 0, value words too
// unless kept. The nodes lie anywhere: the ones a few pairs ahead start loading while these
// are linked.
template <class Key>
void relink_pairs(CStrList& slots, CStrList& values, const KeyVec<Key>& keys, bool keepValueData) {
  zl::ListRing::Relinker slotRing(slots), valueRing(values);
  for (std::size_t j = 0; j < keys.size(); ++j) {
    if (j + kRelinkAhead < keys.size()) {
      prefetch_for_write(keys[j + kRelinkAhead].slot);
      prefetch_for_write(keys[j + kRelinkAhead].value);
    }
    slotRing.Add(keys[j].slot);
    valueRing.Add(keys[j].value);
    zl::ListRing::SetData(keys[j].slot, 0);
    zl::slot_head(keys[j].slot).position = static_cast<std::int32_t>(j);
    if (!keepValueData) zl::ListRing::SetData(keys[j].value, 0);
  }
  slotRing.Close();
  valueRing.Close();
}

// Gives every slot text of `keys` an entry: a text without one (a repeated slot whose
// indexed pair was deleted) gets one, as a rebuild would give it. When the heap runs out the
// entries added are taken back and the answer is false.
template <class Key>
bool enter_missing(SlotIndex& index, const KeyVec<Key>& keys) {
  KeyVec<CListNode*> added;
  bool entered = true;
  for (const Key& k : keys) {
    const char* text = text_of(k.slot);
    const std::size_t length = std::strlen(text);
    const std::uint32_t hash = zl::slot_hash(text, length);
    if (index.Find(text, hash) != nullptr) continue;
    entered = zl::heap_try([&] { added.push_back(k.slot); }) && index.Reserve(index.Size() + 1);
    if (!entered) break;
    index.Insert(k.slot, k.value, hash);
  }
  if (!entered)
    for (CListNode* slot : added)
      if (SlotCell* cell = index.Find(text_of(slot)); ZL_ALWAYS(cell != nullptr)) index.Erase(cell);
  return entered;
}

// Moves the pairs into the order of `keys` and gives the index their new positions; a
// repeated slot text ends at its highest. When every entry names a pair of its own, the
// positions written into the slot nodes are all; otherwise (repeated texts) each pair's entry
// is searched and moved to it, the highest last. 0 with nothing changed when the heap runs
// out.
template <class Key>
int reorder_pairs(CStrList& slots, CStrList& values, SlotIndex& index, const KeyVec<Key>& keys,
                  bool keepValueData) {
  const bool eachOwn = index.Size() == keys.size();
  if (!eachOwn && !enter_missing(index, keys)) return 0;
  relink_pairs(slots, values, keys, keepValueData);
  if (!eachOwn) {
    for (const Key& k : keys) {
      SlotCell* const cell = index.Find(text_of(k.slot));
      if (ZL_NEVER(cell == nullptr)) continue;
      SlotIndex::SetSlot(*cell, k.slot);
      cell->SetValue(k.value);
    }
  }
  index.SetPositionsExact(true);
  return 1;
}

// The sorts with a key array, over lists of equal length.
template <class Key>
int sort_pairs(CStrList& slots, CStrList& values, SlotIndex index, bool byValue) {
  KeyVec<Key> keys;
  if (!gather_keys(slots, values, index, byValue, keys)) return 0;
  std::sort(keys.begin(), keys.end());
  return reorder_pairs(slots, values, index, keys, byValue);
}

// The two questions of sortByKeys(byValue, asNumber): which list holds the keys, and how they
// compare.
constexpr bool kBySlot = false, kByValue = true;
constexpr bool kAsText = false, kAsNumber = true;

}  // namespace

int CzoStrListPair::Sort() {
  const std::size_t n = m_slots.GetLength();
  SlotIndex index(m_slotIndex);
  if (n != m_values.GetLength() || n != index.Size()) return 0;
  // Every pair is indexed once, so the texts are distinct.
  return sort_pairs<TextKey<false>>(m_slots, m_values, index, kBySlot);
}

int CzoStrListPair::SortAsNumber() { return sortByKeys(kBySlot, kAsNumber); }

int CzoStrListPair::SortByValue() { return sortByKeys(kByValue, kAsText); }

int CzoStrListPair::SortByValueAsNumber() { return sortByKeys(kByValue, kAsNumber); }

int CzoStrListPair::sortByKeys(bool byValue, bool asNumber) {
  if (m_slots.GetLength() != m_values.GetLength()) return 0;
  const SlotIndex index(m_slotIndex);
  // Only the value sort compares texts; numbers are read from either list.
  return asNumber ? sort_pairs<NumberKey>(m_slots, m_values, index, byValue)
                  : sort_pairs<TextKey<true>>(m_slots, m_values, index, byValue);
}
