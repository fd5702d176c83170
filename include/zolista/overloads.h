/// @file
/// overloads.h - what the classes' inline overloads accept: read-only texts, and indexes of
/// every integer type.
///
/// The class headers add, beside members that take a `char*` or `void*` text and an `int`
/// position, inline overloads for `const char*` texts (string literals among them) and for
/// positions of the lengths' type and every other integer type. Each is a template limited
/// by the aliases below, so that every call that compiled before still reaches the member it
/// reached, with no ambiguity on any data model: a `char*`, a `void*` or a null pointer
/// constant (`0`, `NULL`, `nullptr`) still goes to the `char*`/`void*` member, and an `int`
/// position to the `int` member. The overloads are forwards to those members: they add no
/// symbol to the library, so a host that uses them runs with any library of the same major
/// version.
#ifndef ZOLISTA_OVERLOADS_H
#define ZOLISTA_OVERLOADS_H

#include <limits>
#include <type_traits>

namespace zolista {

/// Enables an overload for a read-only text: a type that converts to `const char*` but not
/// to `Writable`, the pointer type (`char*` or `void*`) the forwarded-to member takes.
template <class Text, class Writable>
using IfReadOnlyText = std::enable_if_t<
    std::is_convertible_v<Text, const char*> && !std::is_convertible_v<Text, Writable>, int>;

/// Enables an overload for two texts (a slot and its value) of which at least one is read-only
/// and both are texts.
template <class Text1, class Text2, class Writable>
using IfReadOnlyTexts = std::enable_if_t<
    std::is_convertible_v<Text1, const char*> && std::is_convertible_v<Text2, const char*> &&
        !(std::is_convertible_v<Text1, Writable> && std::is_convertible_v<Text2, Writable>),
    int>;

/// Enables an overload for an index of an integer type other than `int` and `bool` (which
/// keep going to the `int` members).
template <class Index>
using IfOtherIndex = std::enable_if_t<
    std::is_integral_v<Index> && !std::is_same_v<Index, int> && !std::is_same_v<Index, bool>, int>;

/// Enables an overload for an index of any integer type but `bool`.
template <class Index>
using IfIndex = std::enable_if_t<std::is_integral_v<Index> && !std::is_same_v<Index, bool>, int>;

/// A read-only text as the `char*` a member that only reads it takes.
template <class Text>
char* ReadOnly(const Text& text) noexcept {
  return const_cast<char*>(static_cast<const char*>(text));
}

/// The position an index of any integer type names: the index as an `unsigned long`, or the
/// all-ones value for a negative index or one beyond what an `unsigned long` holds, a position
/// no list reaches (its nodes would not fit in memory), so the read answers "none" for it as
/// the `int` members answer for a negative index.
template <class Index>
constexpr unsigned long Position(Index index) noexcept {
  constexpr unsigned long none = std::numeric_limits<unsigned long>::max();
  if constexpr (std::is_signed_v<Index>) {
    if (index < 0) return none;
  }
  if constexpr (std::numeric_limits<Index>::digits > std::numeric_limits<unsigned long>::digits) {
    if (static_cast<unsigned long long>(index) > none) return none;
  }
  return static_cast<unsigned long>(index);
}

}  // namespace zolista

#endif  // ZOLISTA_OVERLOADS_H
