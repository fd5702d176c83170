// ascii.cpp - locale-independent ASCII helpers.
#include "ascii.h"

#include <cstring>

namespace zl {

int stricmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(ascii_lower(*a));
    unsigned char cb = static_cast<unsigned char>(ascii_lower(*b));
    // A shorter text stops the loop too: its NUL differs from the other text's byte, so neither
    // pointer passes its terminator.
    if (ca != cb || ca == '\0') return ca - cb;
  }
}

void strlwr(char* text) {
  for (; *text; ++text) *text = ascii_lower(*text);
}

void strupr(char* text) {
  for (; *text; ++text) *text = ascii_upper(*text);
}

void strrev(char* text) {
  std::size_t n = std::strlen(text);
  // Stopping at n / 2 swaps each pair once; the middle byte of an odd length stays put.
  for (std::size_t i = 0; i < n / 2; ++i) {
    char c = text[i];
    text[i] = text[n - 1 - i];
    text[n - 1 - i] = c;
  }
}

std::uint32_t atol32(const char* text) {
  while (is_space(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // The clamp below keeps value at or under 2147483648, so this step cannot overflow 64 bits
    // however many digits follow.
    value = value * 10 + (*text - '0');
    if (value > limit) value = limit;  // saturate, and stay there
  }
  // The conversion wraps modulo 2^32: "-1" gives 4294967295.
  return static_cast<std::uint32_t>(negative ? -value : value);
}

}  // namespace zl
