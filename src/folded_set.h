// folded_set.h - the quick-lookup set of CStrList: each key (a text compared ignoring the
// case of A to Z) with the number of list items of that key.
//
// An open-addressing hash table with linear probing. A cell holds the key's hash and a
// pointer to the key's block (the count, the length and the text folded to lower case), so a
// probe compares hashes in the cell array and reads a key's block only when the hashes agree.
// Erasing shifts the following cells back (no tombstones), so probe lengths depend only on the
// load. The table doubles past 3/4 full, halves when a removal leaves it under 1/8 full, and
// is released when the last key goes.
//
// The object is three words and lives in the list's IndexRoom (index_room.h).
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_FOLDED_SET_H
#define ZOLISTA_SRC_FOLDED_SET_H

#include <cstddef>

namespace zl {

class FoldedSet {
 public:
  FoldedSet() noexcept = default;
  ~FoldedSet() { Clear(); }
  FoldedSet(const FoldedSet&) = delete;
  FoldedSet& operator=(const FoldedSet&) = delete;

  // Adds one to the count of the key of `text` (entering the key with count 1). False, with
  // the set unchanged, when the heap cannot give the key's block or a larger table.
  bool Add(const char* text) noexcept;
  // Takes one from the count of the key of `text`; the key goes at 0. Nothing when absent.
  void Drop(const char* text) noexcept;
  // The count of the key of `text`: 0 when the set does not hold it.
  unsigned long Count(const char* text) const noexcept;
  // The number of keys.
  std::size_t Keys() const noexcept { return size_; }
  // Every key goes and the table is released.
  void Clear() noexcept;

 private:
  struct Key;
  struct Cell {
    std::size_t hash;
    Key* key;  // null: an empty cell
  };

  // The cell holding the key of `text` (whose length and hash are given), or the empty cell
  // where the probe for it ends. The table must exist.
  Cell* probe(const char* text, std::size_t length, std::size_t hash) const noexcept;
  // Moves every key into a new table of `capacity` cells (a power of two); false, with
  // nothing changed, when the heap refuses it.
  bool rehash(std::size_t capacity) noexcept;
  // Empties `cell`, shifting back the cells of its cluster that probe past it.
  void erase(Cell* cell) noexcept;

  Cell* cells_ = nullptr;  // the table on the library heap, null while no key is held
  std::size_t mask_ = 0;   // capacity - 1
  std::size_t size_ = 0;   // keys held
};

}  // namespace zl

#endif  // ZOLISTA_SRC_FOLDED_SET_H
