// slot_index.h - the slot index of CzoStrListPair: an open-addressing hash table from the
// exact slot text to the pair it names, behind the one pointer of the container's IndexRoom.
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_SLOT_INDEX_H
#define ZOLISTA_SRC_SLOT_INDEX_H

#include <cstddef>
#include <cstdint>

#include "list_ring.h"
#include "text_node.h"
#include "zolista/dllmemory.h"

namespace zl {

// One entry: the slot node it names (null in an empty cell), the hash of that node's text,
// and the pair's position. The pair's value node is kept in the slot node's block, in its
// first word (pair_value): a lookup that has found the slot has that word in the same cache
// line as the text it compared.
struct SlotCell {
  CListNode* slot;
  std::uint32_t hash;
  std::int32_t position;
};

// The value node of the pair whose slot node an entry names (null when its position has no
// value: lists of unequal length). The word means nothing in a slot node no entry names.
inline CListNode*& pair_value(CListNode* slot) { return node_word(slot); }

// The hash of the `length` bytes at `text`.
std::uint32_t slot_hash(const char* text, std::size_t length);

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
  bool PositionsExact() const { return table() == nullptr || table()->exact || Size() == 0; }
  void SetPositionsExact(bool exact) {
    if (table() != nullptr) table()->exact = exact;
  }

  // The entry of the exact text, or null.
  SlotCell* Find(const char* text) const;
  // The same with the text's hash known.
  SlotCell* Find(const char* text, std::uint32_t hash) const;

  // Makes room for `n` entries: false, with nothing changed, when the heap cannot hold the
  // larger table. Invalidates every cell pointer when it grows.
  bool Reserve(std::size_t n);
  // Enters a text not in the index (room made by Reserve). Invalidates no other cell.
  SlotCell* Insert(CListNode* slot, std::uint32_t hash, std::int32_t position);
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
  // entries exist.
  template <class Visit>
  void ForEach(Visit visit) {
    Table* t = table();
    if (t == nullptr) return;
    SlotCell* const cells = cells_of(t);
    for (std::size_t i = 0; i <= t->mask; ++i)
      if (cells[i].slot != nullptr) visit(cells[i]);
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
  // Moves every entry into a new table of `cells` cells; false when the heap refuses it.
  bool Resize(std::size_t cells);

  zolista::IndexRoom& room_;
};

}  // namespace zl

#endif  // ZOLISTA_SRC_SLOT_INDEX_H
