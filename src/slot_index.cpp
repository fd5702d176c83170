// slot_index.cpp - the slot index's hash table: probing, growth and shrinking, deletion by
// backward shift.
#include "slot_index.h"

#include <cstring>

#include "heap.h"

namespace zl {

namespace {

constexpr std::size_t kMinCells = 16;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t load64(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
std::uint64_t load32(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The last 1 to 8 bytes of a text of `length` bytes at `p` (length >= 1) in one word, read
// without passing its end: overlapping loads rather than a copy of a variable size.
std::uint64_t tail_word(const char* p, std::size_t length) {
  if (length >= 8) return load64(p + length - 8);
  if (length >= 4) return load32(p) << 32 | load32(p + length - 4);
  const std::uint64_t a = static_cast<unsigned char>(p[0]);
  const std::uint64_t b = static_cast<unsigned char>(p[length / 2]);
  const std::uint64_t c = static_cast<unsigned char>(p[length - 1]);
  return a << 16 | b << 8 | c;
}

// Whether two texts are equal, byte by byte up to the first difference or their end: the
// texts are short, and a call would cost more than the loop.
bool same_text(const char* a, const char* b) {
  while (*a == *b && *a != '\0') ++a, ++b;
  return *a == *b;
}

// Whether the cells may hold `count` entries: at most three quarters full.
bool holds(std::size_t cells, std::size_t count) { return count <= cells - cells / 4; }

}  // namespace

std::uint32_t slot_hash(const char* text, std::size_t length) {
  std::uint64_t h = length * kMultiplier;
  if (length != 0) {
    for (std::size_t done = 8; done < length; done += 8, text += 8) {
      h = (h ^ load64(text)) * kMultiplier;
      h ^= h >> 29;
    }
    h = (h ^ tail_word(text, length - (length - 1) / 8 * 8)) * kMultiplier;
  }
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return static_cast<std::uint32_t>(h >> 32);
}

SlotCell* SlotIndex::Find(const char* text) const {
  return Find(text, slot_hash(text, std::strlen(text)));
}

SlotCell* SlotIndex::Find(const char* text, std::uint32_t hash) const {
  Table* const t = table();
  if (t == nullptr) return nullptr;
  SlotCell* const cells = cells_of(t);
  for (std::size_t i = hash & t->mask;; i = (i + 1) & t->mask) {
    SlotCell& cell = cells[i];
    if (cell.Empty()) return nullptr;
    if (!cell.Matches(hash)) continue;
    prefetch(cell.Value());
    CListNode* const slot = cell.Slot();
    if (slot_head(slot).hash == hash && same_text(text_of(slot), text)) return &cell;
  }
}

bool SlotIndex::Reserve(std::size_t n) {
  const std::size_t cells = table() != nullptr ? table()->mask + 1 : 0;
  if (cells != 0 && holds(cells, n)) return true;
  std::size_t grown = cells != 0 ? cells : kMinCells;
  while (!holds(grown, n)) {
    if (grown > static_cast<std::size_t>(-1) / 4) return false;
    grown *= 2;
  }
  return Resize(grown);
}

SlotCell* SlotIndex::Insert(CListNode* slot, CListNode* value, std::uint32_t hash) {
  Table* const t = table();
  SlotCell* const cells = cells_of(t);
  std::size_t i = hash & t->mask;
  while (!cells[i].Empty()) i = (i + 1) & t->mask;
  slot_head(slot).hash = hash;
  cells[i].Set(slot, value, hash);
  ++t->count;
  return &cells[i];
}

void SlotIndex::Erase(SlotCell* cell) {
  Table* const t = table();
  SlotCell* const cells = cells_of(t);
  const std::size_t mask = t->mask;
  // Each entry behind the hole that may move into it (its home is not in the cells between
  // the hole and itself) does, and leaves a hole of its own, up to the first empty cell.
  std::size_t hole = static_cast<std::size_t>(cell - cells);
  for (std::size_t j = (hole + 1) & mask; !cells[j].Empty(); j = (j + 1) & mask) {
    if (((j - home(cells[j], mask)) & mask) >= ((j - hole) & mask)) {
      cells[hole] = cells[j];
      hole = j;
    }
  }
  cells[hole] = SlotCell();
  if (--t->count == 0) t->exact = true;  // no entry, no position to doubt
  if (t->count < (mask + 1) / 8 && mask + 1 > kMinCells)
    static_cast<void>(Resize((mask + 1) / 2));  // a larger table only costs memory
}

void SlotIndex::Clear() {
  heap_free(room_.table);
  room_.table = nullptr;
}

bool SlotIndex::Resize(std::size_t cells) {
  if (cells > (static_cast<std::size_t>(-1) - sizeof(Table)) / sizeof(SlotCell)) return false;
  Table* const fresh = static_cast<Table*>(heap_alloc(sizeof(Table) + cells * sizeof(SlotCell)));
  if (fresh == nullptr) return false;
  Table* const old = table();
  *fresh = Table{0, cells - 1, old == nullptr || old->exact};
  SlotCell* const to = cells_of(fresh);
  for (std::size_t i = 0; i < cells; ++i) to[i] = SlotCell();
  room_.table = fresh;
  if (old == nullptr) return true;
  // Each entry's home comes from the hash in its slot's block: the blocks a few cells ahead
  // start loading while these are moved.
  constexpr std::size_t kAhead = 8;
  SlotCell* const from = cells_of(old);
  for (std::size_t i = 0; i <= old->mask; ++i) {
    if (i + kAhead <= old->mask && !from[i + kAhead].Empty()) prefetch(from[i + kAhead].Slot());
    if (from[i].Empty()) continue;
    std::size_t k = home(from[i], fresh->mask);
    while (!to[k].Empty()) k = (k + 1) & fresh->mask;
    to[k] = from[i];
    ++fresh->count;
  }
  heap_free(old);
  return true;
}

bool SlotIndex::CopyTo(SlotIndex& copy) const {
  copy.Clear();
  const Table* const t = table();
  if (t == nullptr) return true;
  const std::size_t bytes = sizeof(Table) + (t->mask + 1) * sizeof(SlotCell);
  void* const block = heap_alloc(bytes);
  if (block == nullptr) return false;
  std::memcpy(block, t, bytes);
  copy.room_.table = block;
  return true;
}

void SlotIndex::Swap(SlotIndex& other) {
  void* const t = room_.table;
  room_.table = other.room_.table;
  other.room_.table = t;
}

}  // namespace zl
