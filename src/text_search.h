// text_search.h - the first occurrence of a delimiter in a text, in time linear in the text
// searched and the delimiter together.
//
// A plain search (std::string_view::find) compares the whole delimiter at each place its
// first byte occurs, which costs text length times delimiter length when the text is made
// of near matches. A DelimiterSearch of a long delimiter carries the Knuth-Morris-Pratt table
// of its borders instead: a mismatch after j matched bytes goes on from the longest border
// of those j bytes without stepping back in the text, so a search makes fewer than twice as
// many comparisons as the bytes it passes. Short delimiters
// keep the plain search, whose cost per byte their length already bounds, and so does a
// delimiter whose table the heap cannot hold: the search is only slower, never different.
// Both find the leftmost occurrence.
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_TEXT_SEARCH_H
#define ZOLISTA_SRC_TEXT_SEARCH_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "zolista/dllmemory.h"

namespace zl {

class DelimiterSearch {
 public:
  // The length from which a delimiter gets its table.
  static constexpr std::size_t kTableFrom = 32;

  // Builds the table of `delimiter` (when long), which must outlive the search. O(length).
  explicit DelimiterSearch(std::string_view delimiter) : delimiter_(delimiter) {
    if (delimiter_.size() < kTableFrom ||
        delimiter_.size() > static_cast<std::size_t>(-1) / sizeof(std::uint32_t))
      return;
    // A block of the library heap, taken through the exported allocator so that the search
    // builds outside the library as well (in its tests).
    borders_.reset(static_cast<std::uint32_t*>(
        CDLLMemory::operator new(delimiter_.size() * sizeof(std::uint32_t))));
    if (borders_ != nullptr) fillBorders();
  }

  std::string_view Delimiter() const { return delimiter_; }
  // Whether the linear search is in use (a long delimiter whose table the heap held).
  bool Linear() const { return borders_ != nullptr; }

  // The first occurrence of the delimiter in [from, end), or null; an empty delimiter is
  // found at `from` itself.
  char* Find(char* from, char* end) const {
    if (delimiter_.empty()) return from;
    if (!Linear()) {
      const std::string_view text(from, static_cast<std::size_t>(end - from));
      const std::size_t at = text.find(delimiter_);
      return at == std::string_view::npos ? nullptr : from + at;
    }
    const std::size_t m = delimiter_.size();
    std::size_t matched = 0;  // bytes of the delimiter matched just before `p`
    for (char* p = from; p != end;) {
      if (matched == 0) {  // no partial match: skip to the next first byte
        p = static_cast<char*>(std::memchr(p, delimiter_[0], static_cast<std::size_t>(end - p)));
        if (p == nullptr) return nullptr;
      }
      if (*p == delimiter_[matched]) {
        ++p;
        if (++matched == m) return p - m;
      } else {
        matched = borders_.get()[matched - 1];
      }
    }
    return nullptr;
  }

 private:
  struct TableFree {
    void operator()(std::uint32_t* table) const noexcept { CDLLMemory::operator delete(table); }
  };

  // borders_[i]: the length of the longest proper prefix of delimiter_[0..i] that is also
  // its suffix.
  void fillBorders() {
    std::uint32_t* const border = borders_.get();
    border[0] = 0;
    std::size_t k = 0;
    for (std::size_t i = 1; i < delimiter_.size(); ++i) {
      while (k > 0 && delimiter_[i] != delimiter_[k]) k = border[k - 1];
      if (delimiter_[i] == delimiter_[k]) ++k;
      border[i] = static_cast<std::uint32_t>(k);
    }
  }

  std::string_view delimiter_;
  std::unique_ptr<std::uint32_t[], TableFree> borders_;
};

}  // namespace zl

#endif  // ZOLISTA_SRC_TEXT_SEARCH_H
