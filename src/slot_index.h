// slot_index.h - the one door through which CzoStrListPair changes the shape of its slot
// index: entering, erasing, replacing and compacting entries, and the index's own two flags.
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_SLOT_INDEX_H
#define ZOLISTA_SRC_SLOT_INDEX_H

#include <cstddef>

#include "check.h"
#include "zolista/strlistpair.h"

namespace zl {

// A view of a container's slot index. Lookups go to the map itself; every change of which
// entries exist goes through here, so the two flags below stay where they are read.
//
// The container's size is frozen (its layout is part of the interface), so the index keeps
// its state in the `exact` field that every entry has: the first entry's says whether every
// position is exact, the last entry's whether the index may make its nodes anew when it next
// grows to a power of two. Both are carried over when the entry holding them is erased or a
// new entry goes before (after) it; the other entries' fields mean nothing. An empty index
// has exact positions and may not compact.
class SlotIndexView {
 public:
  using Index = CzoStrListPair::SlotIndex;
  using Entry = CzoStrListPair::SlotEntry;

  explicit SlotIndexView(Index& index) : index_(index) {}

  bool PositionsExact() const { return index_.empty() || index_.begin()->second.exact; }

  void SetPositionsExact(bool exact) {
    if (!index_.empty()) index_.begin()->second.exact = exact;
  }

  // Enters a new text with `entry` at `hint`. Throws bad_alloc when the heap runs out
  // (nothing changed).
  Index::iterator Enter(Index::const_iterator hint, const char* text, const Entry& entry) {
    const Flags flags = Read();
    const Index::iterator added = index_.emplace_hint(hint, text, entry);
    Write(flags);
    return added;
  }

  void Erase(Index::iterator entry) {
    const Flags flags = Read();
    index_.erase(entry);
    Write(flags);
  }

  void Clear() { index_.clear(); }

  // Takes the entries of `fresh`, made anew with exact positions; `fresh` gets the old ones.
  void Replace(Index& fresh) {
    index_.swap(fresh);
    Write(Flags{true, false});
  }

  // After a new entry: the index makes its nodes anew, side by side, when it has grown to a
  // power of two (from 1024 on) and may compact. Entries made one at a time lie between the
  // lists' nodes and strings, so a lookup would touch memory spread over the whole container.
  // Once compacted, the index may compact again only after its size has been three times a
  // power of two, halfway to the next one or a quarter of the way back, so sizes going up
  // and down around a power of two compact once: at least n/4 changes pass between two
  // compactions of n entries, O(1) amortized per change. When the heap cannot hold the copy,
  // nothing changes. Invalidates every iterator into the index.
  void CompactIfGrown() {
    const std::size_t n = index_.size();
    if (n < 1024 || (n & (n - 1)) != 0 || !Read().mayCompact) return;
    heap_try_benign([&] {
      Index copy(index_);
      index_.swap(copy);
    });
    Write(Flags{Read().positionsExact, false});
  }

 private:
  struct Flags {
    bool positionsExact;
    bool mayCompact;
  };

  Flags Read() const {
    return Flags{PositionsExact(), !index_.empty() && index_.rbegin()->second.exact};
  }

  // Writes both flags, the change of size included: a size three times a power of two lets
  // the index compact again. With one entry the two share a field and the mark wins.
  void Write(Flags flags) {
    if (index_.empty()) return;
    const std::size_t n = index_.size(), third = n / 3;
    index_.rbegin()->second.exact = flags.mayCompact || (n % 3 == 0 && (third & (third - 1)) == 0);
    index_.begin()->second.exact = flags.positionsExact;
  }

  Index& index_;
};

}  // namespace zl

#endif  // ZOLISTA_SRC_SLOT_INDEX_H
