// folded_set.cpp - the quick-lookup set of CStrList.
#include "folded_set.h"

#include <cstdint>
#include <cstring>

#include "ascii.h"
#include "heap.h"

namespace zl {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// The eight bytes of `w` with A to Z folded to lower case, every other byte unchanged.
inline std::uint64_t fold8(std::uint64_t w) {
  const std::uint64_t low7 = w & (0x7F * kOnes);
  const std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;   // bit 7: byte >= 'A'
  const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // bit 7: byte > 'Z'
  const std::uint64_t upper = atLeastA & ~pastZ & ~w & (0x80 * kOnes);
  return w | (upper >> 2);
}

// Bytes [at, at + 8) of a text of `length` bytes, zero past its end.
inline std::uint64_t word_at(const char* text, std::size_t at, std::size_t length) {
  std::uint64_t w = 0;
  std::memcpy(&w, text + at, length - at < 8 ? length - at : 8);
  return w;
}

// The hash of the folded text.
std::size_t folded_hash(const char* text, std::size_t length) {
  std::uint64_t h = length * 0x9E3779B97F4A7C15ULL;
  for (std::size_t at = 0; at < length; at += 8) {
    h ^= fold8(word_at(text, at, length));
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}

constexpr std::size_t kMinCapacity = 16;

}  // namespace

// A key's block: this header, then its `length` bytes folded to lower case and a zero.
struct FoldedSet::Key {
  unsigned long count;
  std::size_t length;

  char* Text() { return reinterpret_cast<char*>(this + 1); }
  const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
  // True when `other` (of `otherLength` bytes) folds to this key.
  bool Holds(const char* other, std::size_t otherLength) const {
    if (otherLength != length) return false;
    for (std::size_t at = 0; at < length; at += 8)
      if (fold8(word_at(other, at, length)) != word_at(Text(), at, length)) return false;
    return true;
  }
};

FoldedSet::Cell* FoldedSet::probe(const char* text, std::size_t length,
                                  std::size_t hash) const noexcept {
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    Cell* cell = cells_ + i;
    if (cell->key == nullptr || (cell->hash == hash && cell->key->Holds(text, length))) return cell;
  }
}

bool FoldedSet::rehash(std::size_t capacity) noexcept {
  if (capacity > static_cast<std::size_t>(-1) / sizeof(Cell)) return false;
  Cell* cells = static_cast<Cell*>(heap_alloc(capacity * sizeof(Cell)));
  if (cells == nullptr) return false;
  for (std::size_t i = 0; i < capacity; ++i) cells[i] = Cell{0, nullptr};
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; cells_ != nullptr && i <= mask_; ++i) {
    if (cells_[i].key == nullptr) continue;
    std::size_t j = cells_[i].hash & mask;
    while (cells[j].key != nullptr) j = (j + 1) & mask;
    cells[j] = cells_[i];
  }
  heap_free(cells_);
  cells_ = cells;
  mask_ = mask;
  return true;
}

bool FoldedSet::Add(const char* text) noexcept {
  const std::size_t length = std::strlen(text), hash = folded_hash(text, length);
  Cell* cell = cells_ != nullptr ? probe(text, length, hash) : nullptr;
  if (cell != nullptr && cell->key != nullptr) {
    ++cell->key->count;
    return true;
  }
  // A new key: room for it first, so a refused block leaves the table as it was.
  if (length >= static_cast<std::size_t>(-1) - sizeof(Key)) return false;
  const std::size_t capacity = cells_ != nullptr ? mask_ + 1 : 0;
  if ((size_ + 1) * 4 > capacity * 3) {
    if (!rehash(capacity != 0 ? capacity * 2 : kMinCapacity)) return false;
    cell = probe(text, length, hash);
  }
  Key* key = static_cast<Key*>(heap_alloc(sizeof(Key) + length + 1));
  if (key == nullptr) return false;
  key->count = 1;
  key->length = length;
  char* folded = key->Text();
  for (std::size_t i = 0; i < length; ++i) folded[i] = ascii_lower(text[i]);
  folded[length] = '\0';
  *cell = Cell{hash, key};
  ++size_;
  return true;
}

void FoldedSet::erase(Cell* cell) noexcept {
  std::size_t hole = static_cast<std::size_t>(cell - cells_);
  for (std::size_t i = (hole + 1) & mask_; cells_[i].key != nullptr; i = (i + 1) & mask_) {
    // The cell at i stays when its home lies cyclically in (hole, i].
    const std::size_t home = cells_[i].hash & mask_;
    if (((i - home) & mask_) < ((i - hole) & mask_)) continue;
    cells_[hole] = cells_[i];
    hole = i;
  }
  cells_[hole] = Cell{0, nullptr};
}

void FoldedSet::Drop(const char* text) noexcept {
  if (cells_ == nullptr) return;
  const std::size_t length = std::strlen(text);
  Cell* cell = probe(text, length, folded_hash(text, length));
  if (cell->key == nullptr || --cell->key->count != 0) return;
  heap_free(cell->key);
  erase(cell);
  if (--size_ == 0) {
    Clear();
    return;
  }
  // Under 1/8 full: half the table. A refused smaller table only keeps the larger one.
  const std::size_t capacity = mask_ + 1;
  if (capacity > kMinCapacity && size_ * 8 < capacity) static_cast<void>(rehash(capacity / 2));
}

unsigned long FoldedSet::Count(const char* text) const noexcept {
  if (cells_ == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  const Cell* cell = probe(text, length, folded_hash(text, length));
  return cell->key != nullptr ? cell->key->count : 0;
}

void FoldedSet::Clear() noexcept {
  for (std::size_t i = 0; cells_ != nullptr && i <= mask_; ++i) heap_free(cells_[i].key);
  heap_free(cells_);
  cells_ = nullptr;
  mask_ = 0;
  size_ = 0;
}

}  // namespace zl
