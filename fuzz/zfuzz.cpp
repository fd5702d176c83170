// zfuzz.cpp - the shared helpers of the fuzz targets.
#include "zfuzz.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pair_model.h"

namespace zfuzz {

const char* g_current_input = nullptr;
const char* g_current_step = nullptr;

// Takes bytes up to the next zero or the end of the input, so the result holds no zero and its
// c_str() shows all of it.
std::string Input::Piece() {
  std::string piece;
  while (p_ != end_ && *p_ != 0) piece += static_cast<char>(*p_++);
  // Steps over the ending zero; otherwise the next piece would start on it and be empty.
  if (p_ != end_) ++p_;
  return piece;
}

std::string Input::Text() {
  static const char kAlphabet[] = "aAbB1-0 \n._E2zZ=";
  std::string text;
  // One byte picks a length of 0 to 7, then each character costs one more; % 16 stays short of the
  // array's own final zero.
  for (unsigned n = Byte() % 8; n > 0; --n) text += kAlphabet[Byte() % 16];
  return text;
}

void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "zfuzz: %s:%d: check failed: %s\n", file, line, condition);
  if (g_current_step != nullptr) std::fprintf(stderr, "zfuzz: in step %s\n", g_current_step);
  if (g_current_input != nullptr) std::fprintf(stderr, "zfuzz: input %s\n", g_current_input);
  std::fflush(stderr);
  std::abort();
}

int CompareFolded(const std::string& a, const std::string& b) {
  return ztest::Folded(a).compare(ztest::Folded(b));
}

// Only spaces count, so a tab makes a text non-blank, while an empty text is blank.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Size 0 still gets one filled byte, which callers read to see that nothing was written.
ExactBuffer::ExactBuffer(std::size_t size, char fill)
    : data_(static_cast<char*>(std::malloc(size == 0 ? 1 : size))), size_(size) {
  if (data_ == nullptr) std::abort();
  std::memset(data_, fill, size == 0 ? 1 : size);
}

ExactBuffer::~ExactBuffer() { std::free(data_); }

bool ExactBuffer::Holds(const std::string& text) const {
  // The size test comes first to keep the reads inside the block: size 4 can hold "abc" but not
  // "abcd".
  return text.size() < size_ && std::memcmp(data_, text.data(), text.size()) == 0 &&
         data_[text.size()] == '\0';
}

}  // namespace zfuzz
