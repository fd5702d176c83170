// slot_index.cpp - the slot index's hash table: probing, growth and shrinking, deletion by
// backward shift.
#include "slot_index.h"

#include <cstring>

#include "heap.h"

namespace zl {

namespace {

constexpr std::size_t kMinCells = 16;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t word_at(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

// Whether the cells may hold `count` entries: at most three quarters full.
bool holds(std::size_t cells, std::size_t count) { return count <= cells - cells / 4; }

// The text an entry's slot node holds.
const char* text_at(const SlotCell& cell) { return text_of(cell.slot); }

}  // namespace

std::uint32_t slot_hash(const char* text, std::size_t length) {
  std::uint64_t h = length * kMultiplier;
  for (; length >= 8; text += 8, length -= 8) {
    h = (h ^ word_at(text, 8)) * kMultiplier;
    h ^= h >> 29;
  }
  h = (h ^ word_at(text, length)) * kMultiplier;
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
  // The hash settles every cell but the one holding the text (and a rare equal hash), so
  // only that cell's slot block is read.
  for (std::size_t i = hash & t->mask;; i = (i + 1) & t->mask) {
    SlotCell& cell = cells[i];
    if (cell.slot == nullptr) return nullptr;
    if (cell.hash == hash && std::strcmp(text_at(cell), text) == 0) return &cell;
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

SlotCell* SlotIndex::Insert(CListNode* slot, std::uint32_t hash, std::int32_t position) {
  Table* const t = table();
  SlotCell* const cells = cells_of(t);
  std::size_t i = hash & t->mask;
  while (cells[i].slot != nullptr) i = (i + 1) & t->mask;
  cells[i] = SlotCell{slot, hash, position};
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
  for (std::size_t j = (hole + 1) & mask; cells[j].slot != nullptr; j = (j + 1) & mask) {
    const std::size_t home = cells[j].hash & mask;
    if (((j - home) & mask) >= ((j - hole) & mask)) {
      cells[hole] = cells[j];
      hole = j;
    }
  }
  cells[hole].slot = nullptr;
  if (--t->count < (mask + 1) / 8 && mask + 1 > kMinCells)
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
  std::memset(static_cast<void*>(cells_of(fresh)), 0, cells * sizeof(SlotCell));
  room_.table = fresh;
  if (old != nullptr) {
    SlotCell* const from = cells_of(old);
    for (std::size_t i = 0; i <= old->mask; ++i)
      if (from[i].slot != nullptr) Insert(from[i].slot, from[i].hash, from[i].position);
    heap_free(old);
  }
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
