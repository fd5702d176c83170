// slot_index.h - the slot index of CzoStrListPair: an open-addressing hash table from the
// exact slot text to the pair it names, behind the one pointer of the container's IndexRoom.
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_SLOT_INDEX_H
#define ZOLISTA_SRC_SLOT_INDEX_H

#include <cstddef>
#include <cstdint>
#include <new>

#include "list_ring.h"
#include "zolista/dllmemory.h"

namespace zl {

// What a slot node's block holds between the node and its text (the container's slot list
// makes its nodes so): the hash of the text and the pair's position, both meaningful only
// while an entry names the node. A lookup that has found its cell reads them in the cache
// line of the text it compares.
struct SlotHead {
  std::uint32_t hash;
  std::int32_t position;
};

// The bytes of SlotHead in 32-bit words, as CStrList::m_textsInNode counts them.
constexpr unsigned char kSlotHeadWords = sizeof(SlotHead) / 4;

inline SlotHead& slot_head(CListNode* slot) {
  return *std::launder(
      reinterpret_cast<SlotHead*>(reinterpret_cast<char*>(slot) + sizeof(CListNode)));
}

// Starts loading the memory at `p` (which may be null).
inline void prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  static_cast<void>(p);
#endif
}

// The hash of the `length` bytes at `text`.
std::uint32_t slot_hash(const char* text, std::size_t length);

// One entry: the slot node it names (null in an empty cell) and the value node of its pair
// (null when its position has no value: lists of unequal length). A node's address is a
// multiple of its alignment, so the low bits of both words are free: they hold a fragment of
// the text's hash, which settles every cell but the one holding the text without reaching a
// slot's block.
class SlotCell {
 public:
  bool Empty() const { return slot_ == 0; }
  CListNode* Slot() const { return reinterpret_cast<CListNode*>(slot_ & ~kMask); }
  CListNode* Value() const { return reinterpret_cast<CListNode*>(value_ & ~kMask); }
  // The pair's position (exact while the index says so).
  std::int32_t& Position() const { return slot_head(Slot()).position; }
  void SetValue(CListNode* value) { value_ = bits(value) | (value_ & kMask); }

 private:
  friend class SlotIndex;
  static constexpr std::uintptr_t kMask = alignof(CListNode) - 1;
  static constexpr int kBits = alignof(CListNode) == 8 ? 3 : 2;

  static std::uintptr_t bits(const CListNode* node) {
    return reinterpret_cast<std::uintptr_t>(node);
  }
  // The fragment of `hash` in the low bits of the two words, from its highest bits (the home
  // cell comes from its lowest).
  static std::uintptr_t SlotTag(std::uint32_t hash) { return (hash >> (32 - kBits)) & kMask; }
  static std::uintptr_t ValueTag(std::uint32_t hash) { return (hash >> (32 - 2 * kBits)) & kMask; }
  bool Matches(std::uint32_t hash) const {
    return (slot_ & kMask) == SlotTag(hash) && (value_ & kMask) == ValueTag(hash);
  }
  void Set(CListNode* slot, CListNode* value, std::uint32_t hash) {
    slot_ = bits(slot) | SlotTag(hash);
    value_ = bits(value) | ValueTag(hash);
  }

  std::uintptr_t slot_;
  std::uintptr_t value_;
};

// A view of a container's index. The table is one block of the library heap: a header (the
// number of entries, the cell mask and whether every position is exact) and a power of two
// of cells, linearly probed. It doubles before an entry would take it past three quarters
// full, halves when deletions leave it below an eighth (at least n/8 changes pass between two
// resizings of n cells, O(1) amortized), and a deletion shifts the cells behind it back, so no
// tombstone is ever left. The room holds no table while the index has never had an entry,
// or after Clear.
class SlotIndex {
 public:
  explicit SlotIndex(zolista::IndexRoom& room) : room_(room) {}

  std::size_t Size() const { return table() != nullptr ? table()->count : 0; }

  // Whether every entry's position is exact (always while the index is empty).
  bool PositionsExact() const { return table() == nullptr || table()->exact; }
  void SetPositionsExact(bool exact) {
    if (table() != nullptr) table()->exact = exact;
  }

  // The entry of the exact text, or null. The value's block starts loading as soon as the
  // cell is found, beside the slot's.
  SlotCell* Find(const char* text) const;
  // The same with the text's hash known.
  SlotCell* Find(const char* text, std::uint32_t hash) const;

  // Makes room for `n` entries: false, with nothing changed, when the heap cannot hold the
  // larger table. Invalidates every cell pointer when it grows.
  bool Reserve(std::size_t n);
  // Enters `slot`, a node whose text (of hash `hash`) is not in the index, with its value
  // node, in room made by Reserve; the node's head learns the hash. Moves no other entry.
  SlotCell* Insert(CListNode* slot, CListNode* value, std::uint32_t hash);
  // Points the entry at `slot`, another node of the same text.
  static void SetSlot(SlotCell& cell, CListNode* slot) {
    slot_head(slot).hash = slot_head(cell.Slot()).hash;
    cell.slot_ = SlotCell::bits(slot) | (cell.slot_ & SlotCell::kMask);
  }
  // Removes the entry; may move other entries to other cells (and shrink the table).
  void Erase(SlotCell* cell);
  // Releases the table.
  void Clear();

  // A copy of this index's table in `copy` (whose own table is released first), its cells
  // naming the same nodes; false when the heap cannot hold it (`copy` then empty).
  bool CopyTo(SlotIndex& copy) const;
  // Exchanges the tables of two rooms.
  void Swap(SlotIndex& other);

  // Calls visit(cell) for every entry, in no particular order; visit must not change which
  // entries exist. Unless kCellsOnly, the blocks of the entries a few cells ahead start
  // loading meanwhile (for a visit that reads them).
  template <bool kCellsOnly = false, class Visit>
  void ForEach(Visit visit) {
    Table* t = table();
    if (t == nullptr) return;
    SlotCell* const cells = cells_of(t);
    constexpr std::size_t kAhead = 24;
    for (std::size_t i = 0; i <= t->mask; ++i) {
      if (!kCellsOnly && i + kAhead <= t->mask && !cells[i + kAhead].Empty()) {
        prefetch(cells[i + kAhead].Slot());
        prefetch(cells[i + kAhead].Value());
      }
      if (!cells[i].Empty()) visit(cells[i]);
    }
  }

 private:
  // The block's header; the cells follow it.
  struct Table {
    std::size_t count;
    std::size_t mask;  // cells - 1
    bool exact;
  };
  static_assert(sizeof(Table) % alignof(SlotCell) == 0, "the cells follow the header");

  Table* table() const { return static_cast<Table*>(room_.table); }
  static SlotCell* cells_of(Table* t) { return reinterpret_cast<SlotCell*>(t + 1); }
  // The cell where the entry of `cell` would be entered first.
  static std::size_t home(const SlotCell& cell, std::size_t mask) {
    return slot_head(cell.Slot()).hash & mask;
  }
  // Moves every entry into a new table of `cells` cells; false when the heap refuses it.
  bool Resize(std::size_t cells);

  zolista::IndexRoom& room_;
};

}  // namespace zl

#endif  // ZOLISTA_SRC_SLOT_INDEX_H
