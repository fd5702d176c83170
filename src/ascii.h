// ascii.h - run-time string helpers that only some platforms have (_stricmp, _strupr,
// _strlwr, _strrev) and the 32-bit atol, written once so every target behaves alike.
// ASCII only and independent of the locale: the letters A to Z fold to a to z and every
// other byte stays as it is.
#ifndef ZOLISTA_SRC_ASCII_H
#define ZOLISTA_SRC_ASCII_H

#include <cstdint>

namespace zl {

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Compares byte by byte, as unsigned values, after folding A to Z to lower case, so the
// characters between 'Z' and 'a' (the underscore among them) sort before every letter.
// Answers negative, 0 or positive. Neither text may be null.
int stricmp(const char* a, const char* b);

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
