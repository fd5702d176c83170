// pair_sort.cpp - the four sorts of CzoStrListPair.
//
// A sort reads each key once into a contiguous array beside the two nodes of its pair, sorts
// the array, and links both lists anew in its order; the pairs keep their nodes, so the index
// entries go on naming them and only learn their new positions. Once the array exists (and,
// with repeated slot texts, every text has an entry), nothing allocates and nothing can fail.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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

// A pair of the value sort: the head of its value text folded (zl::text_head), which settles
// most comparisons without reaching the text, then the text past its eighth byte. Letters
// fold, and equal values come in the reverse of their present order, as sorted insertion
// before the first item not less puts them.
struct TextKey {
  std::uint64_t head;
  CListNode* slot;
  CListNode* value;
  std::uint32_t position;

  static TextKey Make(const char* text, std::uint32_t position, CListNode* slot, CListNode* value) {
    return TextKey{zl::text_head(text, zl::ascii_lower), slot, value, position};
  }
  const char* Rest() const { return text_of(value) + 8; }
  bool operator<(const TextKey& other) const {
    if (head != other.head) return head < other.head;
    const int c = (head & 0xFF) == 0 ? 0 : zl::stricmp(Rest(), other.Rest());
    if (c != 0) return c < 0;
    return position > other.position;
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

// Links both lists anew in the order of pairs[0, n) (each with its `slot` and `value` node)
// and writes each slot node's new position in its head (meaningful where an entry names the
// node); slot words become 0, value words too unless kept. The nodes lie anywhere: the ones a
// few pairs ahead start loading while these are linked.
template <class Pair>
void relink_pairs(CStrList& slots, CStrList& values, const Pair* pairs, std::size_t n,
                  bool keepValueData) {
  zl::ListRing::Relinker slotRing(slots), valueRing(values);
  for (std::size_t j = 0; j < n; ++j) {
    if (j + kRelinkAhead < n) {
      prefetch_for_write(pairs[j + kRelinkAhead].slot);
      prefetch_for_write(pairs[j + kRelinkAhead].value);
    }
    slotRing.Add(pairs[j].slot);
    valueRing.Add(pairs[j].value);
    zl::ListRing::SetData(pairs[j].slot, 0);
    zl::slot_head(pairs[j].slot).position = static_cast<std::int32_t>(j);
    if (!keepValueData) zl::ListRing::SetData(pairs[j].value, 0);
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
  relink_pairs(slots, values, keys.data(), keys.size(), keepValueData);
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

// A pair of the slot sort: the head of its slot text (zl::text_head) and its index entry,
// which names both of its nodes. The slot sort orders these by a radix sort of the heads,
// so its time is linear in the pairs wherever the heads tell the texts apart.
struct SlotKey {
  std::uint64_t head;
  SlotCell* cell;
};

// The byte of a head at `shift` bits up.
inline unsigned head_byte(std::uint64_t head, unsigned shift) {
  return static_cast<unsigned>(head >> shift) & 0xFF;
}

// Counts of every byte value at each of the eight bytes of the heads.
struct ByteCounts {
  std::uint32_t count[8][256] = {};

  void Add(std::uint64_t head) {
    for (unsigned b = 0; b < 8; ++b) ++count[b][head_byte(head, 8 * b)];
  }
  // Whether every one of the n heads has the same byte `b`: a pass over it would move nothing.
  bool Constant(unsigned b, std::size_t n) const {
    return *std::max_element(count[b], count[b] + 256) == n;
  }
};

// SlotIndex::ForEach reading the cells only, not the blocks they name.
constexpr bool kCellsOnly = true;

// How many cells ahead of the one whose text is read the slot sort starts loading slot blocks.
constexpr std::size_t kReadAhead = 32;

// Starts loading the slot block of `cell`: its node and the start of its text.
void prefetch_slot(const SlotCell& cell) {
  const char* const block = reinterpret_cast<const char*>(cell.Slot());
  zl::prefetch(block);
  zl::prefetch(block + sizeof(CListNode) + sizeof(zl::SlotHead));
}

// Makes a key of every entry of the index (n of them) in `keys`, and counts the bytes of the
// heads. The slot blocks lie anywhere: the text of a cell is read a few cells after its block
// started loading.
ByteCounts read_keys(SlotIndex& index, SlotKey* keys, std::size_t n) {
  ByteCounts counts;
  const auto read = [&](SlotKey& key) {
    key.head = zl::text_head(text_of(key.cell->Slot()));
    counts.Add(key.head);
  };
  std::size_t i = 0;
  index.ForEach<kCellsOnly>([&](SlotCell& cell) {
    prefetch_slot(cell);
    ::new (&keys[i]) SlotKey{0, &cell};
    if (i >= kReadAhead) read(keys[i - kReadAhead]);
    ++i;
  });
  for (std::size_t j = n - std::min(n, kReadAhead); j < n; ++j) read(keys[j]);
  return counts;
}

// Sorts keys[0, n) by head, stably, a byte at a time from the lowest (the bytes all heads
// share are passed over), moving the keys between `keys` and `spare` (n entries). Answers the
// array that holds the sorted keys.
SlotKey* radix_sort(SlotKey* keys, SlotKey* spare, std::size_t n, const ByteCounts& counts) {
  for (unsigned b = 0; b < 8; ++b) {
    if (counts.Constant(b, n)) continue;
    std::uint32_t start[256];
    std::uint32_t total = 0;
    for (unsigned v = 0; v < 256; ++v) {
      start[v] = total;
      total += counts.count[b][v];
    }
    const unsigned shift = 8 * b;
    for (std::size_t i = 0; i < n; ++i)
      ::new (&spare[start[head_byte(keys[i].head, shift)]++]) SlotKey(keys[i]);
    std::swap(keys, spare);
  }
  return keys;
}

// Orders each run of keys of equal heads by the slot texts past their eighth byte. Only a run
// whose heads end in a non-zero byte can hold texts that differ later. A run's heads are
// replaced by its texts, which the order no longer needs.
void sort_equal_heads(SlotKey* keys, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    std::size_t end = i + 1;
    while (end < n && keys[end].head == keys[i].head) ++end;
    if (end - i > 1 && (keys[i].head & 0xFF) != 0) {
      for (std::size_t j = i; j < end; ++j)
        keys[j].head = reinterpret_cast<std::uintptr_t>(text_of(keys[j].cell->Slot()) + 8);
      std::sort(keys + i, keys + end, [](const SlotKey& a, const SlotKey& b) {
        return std::strcmp(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(a.head)),
                           reinterpret_cast<const char*>(static_cast<std::uintptr_t>(b.head))) < 0;
      });
    }
    i = end;
  }
}

// The two nodes of a pair, read from its cell.
struct NodePair {
  CListNode* slot;
  CListNode* value;
};
static_assert(sizeof(NodePair) <= sizeof(SlotKey) && alignof(NodePair) <= alignof(SlotKey),
              "the nodes of a key fit in a key's room");

// How many keys ahead of the one being resolved the slot sort starts loading index cells.
constexpr std::size_t kCellAhead = 32;

// Writes the nodes of keys[0, n) into `room` (the room of n keys), in the same order. The
// cells lie anywhere in the index: the ones of keys a little ahead start loading.
NodePair* resolve_cells(const SlotKey* keys, std::size_t n, SlotKey* room) {
  NodePair* const pairs = reinterpret_cast<NodePair*>(room);
  for (std::size_t j = 0; j < n; ++j) {
    if (j + kCellAhead < n) zl::prefetch(keys[j + kCellAhead].cell);
    ::new (&pairs[j]) NodePair{keys[j].cell->Slot(), keys[j].cell->Value()};
  }
  return pairs;
}

// The slot sort of n pairs, each with an entry of its own: the keys are read from the cells,
// radix sorted, and the lists linked in their order. The keys and the radix sort's spare
// room take one block of 2n keys (none for no pairs): 0 with nothing changed when the heap
// cannot hold it.
int sort_slots(CStrList& slots, CStrList& values, SlotIndex index, std::size_t n) {
  if (n > SIZE_MAX / (2 * sizeof(SlotKey))) return 0;
  const std::unique_ptr<SlotKey, zl::HeapFree> block(
      n == 0 ? nullptr : static_cast<SlotKey*>(zl::heap_alloc(2 * n * sizeof(SlotKey))));
  if (n != 0 && block == nullptr) return 0;
  SlotKey* const keys = block.get();
  const ByteCounts counts = read_keys(index, keys, n);
  SlotKey* const sorted = radix_sort(keys, keys + n, n, counts);
  sort_equal_heads(sorted, n);
  const NodePair* const pairs = resolve_cells(sorted, n, sorted == keys ? keys + n : keys);
  relink_pairs(slots, values, pairs, n, false);
  index.SetPositionsExact(true);
  return 1;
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
  return sort_slots(m_slots, m_values, index, n);
}

int CzoStrListPair::SortAsNumber() { return sortByKeys(kBySlot, kAsNumber); }

int CzoStrListPair::SortByValue() { return sortByKeys(kByValue, kAsText); }

int CzoStrListPair::SortByValueAsNumber() { return sortByKeys(kByValue, kAsNumber); }

int CzoStrListPair::sortByKeys(bool byValue, bool asNumber) {
  if (m_slots.GetLength() != m_values.GetLength()) return 0;
  const SlotIndex index(m_slotIndex);
  // Only the value sort compares texts; numbers are read from either list.
  return asNumber ? sort_pairs<NumberKey>(m_slots, m_values, index, byValue)
                  : sort_pairs<TextKey>(m_slots, m_values, index, byValue);
}
