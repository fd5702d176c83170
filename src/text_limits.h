// text_limits.h - the widths every text of the library stays within, and the checked arithmetic
// that measures a text before it is built.
//
// A CzoString keeps its block size in a 32-bit word and answers its length and the positions
// in it as int; the interfaces take positions and sizes as int or as unsigned long, which is
// 32 bits wide on some targets. So no text the library builds or measures is longer than
// kMaxTextLength bytes, on every target alike: an operation that would build or measure a
// longer one refuses with its failure answer before it changes anything. On 32-bit targets
// the heap usually refuses first; on 64-bit ones these limits do.
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_TEXT_LIMITS_H
#define ZOLISTA_SRC_TEXT_LIMITS_H

#include <cstddef>
#include <cstring>

namespace zl {

// The longest text: its length and every position in it fit an int.
constexpr std::size_t kMaxTextLength = 0x7FFFFFFF;
// The buffer size that holds the longest text and its terminator.
constexpr std::size_t kMaxTextSize = kMaxTextLength + 1;
// The largest CzoString block, size word included: the most a 32-bit size word can say.
constexpr unsigned long long kMaxBlockSize = 0xFFFFFFFFull;

static_assert(kMaxTextSize + 4 <= kMaxBlockSize, "the longest text fits a block");

// Adds `n` to `sum` when the result stays within `limit` and answers true; otherwise answers
// false and leaves `sum` as it was. Never wraps, whatever the operands.
inline bool checked_add(std::size_t& sum, std::size_t n,
                        std::size_t limit = kMaxTextLength) noexcept {
  if (sum > limit || n > limit - sum) return false;
  sum += n;
  return true;
}

// Stores a * b in `product` when it stays within `limit` and answers true; otherwise answers
// false and leaves `product` as it was.
inline bool checked_multiply(std::size_t a, std::size_t b, std::size_t& product,
                             std::size_t limit = kMaxTextLength) noexcept {
  if (a != 0 && b > limit / a) return false;
  product = a * b;
  return true;
}

// `n` as an unsigned long, which is 32 bits wide on some targets: a length past
// kMaxTextLength stays past it instead of wrapping into a shorter one.
inline unsigned long counted_length(std::size_t n) noexcept {
  return n > kMaxTextLength ? static_cast<unsigned long>(kMaxTextSize)
                            : static_cast<unsigned long>(n);
}

// The length of a text added up piece by piece; once a piece takes it past kMaxTextLength
// it stays too long, whatever is added after.
class TextLength {
 public:
  void Add(std::size_t n) noexcept {
    if (fits_) fits_ = checked_add(length_, n);
  }
  // Whether the pieces added so far make a text of at most kMaxTextLength bytes.
  bool Fits() const noexcept { return fits_; }
  // Their length; meaningful only while Fits().
  std::size_t Length() const noexcept { return length_; }

 private:
  std::size_t length_ = 0;
  bool fits_ = true;
};

// The length of a join over the nodes of `list` (a CDLList), first to last: piece(length, n)
// adds the piece of node n, and `separator` bytes go before a piece once the text so far is
// not empty, so leading empty pieces leave no separator behind. Stops at the first piece
// that takes the length past kMaxTextLength.
template <class List, class Piece>
TextLength join_length(List& list, std::size_t separator, Piece piece) {
  TextLength length;
  for (auto* n = list.GetFirst(); n != nullptr && length.Fits(); n = list.GetNext(n)) {
    if (length.Length() != 0) length.Add(separator);
    piece(length, n);
  }
  return length;
}

// The length of the join of the item texts of `list` with `separator` bytes between them.
template <class List>
TextLength join_length(List& list, std::size_t separator) {
  return join_length(list, separator, [](TextLength& length, auto* n) {
    length.Add(std::strlen(static_cast<const char*>(n->Item())));
  });
}

}  // namespace zl

#endif  // ZOLISTA_SRC_TEXT_LIMITS_H
