// ascii.h - the library's text primitives, each written once: the run-time string helpers
// that only some platforms have (_stricmp, _strupr, _strlwr, _strrev), the 32-bit atol, the
// null-aware case-insensitive compare, the white-space and blank tests, and the one reading
// of a decimal number through the run-time library.
// ASCII only and independent of the locale (atof excepted, see there): the letters A to Z
// fold to a to z and every other byte stays as it is.
#ifndef ZOLISTA_SRC_ASCII_H
#define ZOLISTA_SRC_ASCII_H

#include <cstdint>
#include <cstdlib>

namespace zl {

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Compares byte by byte, as unsigned values, after folding A to Z to lower case, so the
// characters between 'Z' and 'a' (the underscore among them) sort before every letter.
// Answers negative, 0 or positive. Neither text may be null.
int stricmp(const char* a, const char* b);

// stricmp for texts that may be null: a null text sorts before every text, two nulls are
// equal. The string lists, the string pair list and the slot tree compare with it.
inline int stricmp_nullable(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  return stricmp(a, b);
}

// The sort key of a text's start: its first eight bytes (zero bytes past its end), each
// through `fold`, as one big-endian word. Comparing two such words compares the first eight
// bytes as unsigned values (as strcmp or, folded, stricmp would); equal words whose last byte
// is zero belong to texts equal in full.
template <class Fold>
std::uint64_t text_head(const char* text, Fold fold) {
  std::uint64_t head = 0;
  bool ended = false;
  for (int i = 0; i < 8; ++i) {
    const unsigned char c = ended ? 0 : static_cast<unsigned char>(fold(text[i]));
    ended = c == 0;
    head = head << 8 | c;
  }
  return head;
}

// text_head with every byte as it is: the bytes up to the text's end, then one shift.
inline std::uint64_t text_head(const char* text) {
  std::uint64_t head = 0;
  int i = 0;
  for (; i < 8 && text[i] != '\0'; ++i) head = head << 8 | static_cast<unsigned char>(text[i]);
  return i == 0 ? 0 : head << (8 * (8 - i));
}

// The white space of isspace in the C locale (space, \t, \n, \v, \f, \r), whatever locale
// the host has set: no other byte, none of 0x80 to 0xFF, counts.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Empty, or every byte a space (0x20); other white space is not blank.
inline bool is_blank(const char* text) {
  while (*text == ' ') ++text;
  return *text == '\0';
}

// The number a text spells as the run-time library's atof reads it; the string lists'
// numeric comparisons use it. It stays the run-time library's reading, not one of our own
// as atol32 is, because the order of the numerically compared texts is that reading's: a
// reader of our own would reorder every text it reads otherwise (exponents, "inf", a number
// followed by other bytes). atof follows the decimal point of the host's current
// locale (LC_NUMERIC): in the C locale, the default of every program that does not call
// setlocale, "1.5" is one and a half; under a locale whose decimal point is a comma, it
// reads as 1. The first platform's run-time library behaves the same way.
inline double atof(const char* text) { return std::atof(text); }

// In place: A to Z to lower case, a to z to upper case, the bytes reversed.
void strlwr(char* text);
void strupr(char* text);
void strrev(char* text);

// What atol reads on the library's first platform, where long is 32 bits: leading white
// space, an optional sign, decimal digits up to the first other byte (no digits read as 0);
// a value beyond the 32-bit range saturates there. The result is taken as unsigned, so a
// negative number comes after every non-negative one.
std::uint32_t atol32(const char* text);

}  // namespace zl

#endif  // ZOLISTA_SRC_ASCII_H
