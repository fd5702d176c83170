// zfuzz.cpp - the shared helpers of the fuzz targets.
#include "zfuzz.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pair_model.h"
#include "zolista/strlistpair.h"

namespace zfuzz {

// Gives the fuzz targets their input decoding, failure reporting and comparisons against a model.
// Input methods turn raw bytes into texts, advancing one shared cursor, so the order of calls
// decides what each one reads. SamePairs walks the container by position and then looks slots up
// by name through LooksUp. Fail prints the two globals below when they are set, then aborts.
const char* g_current_input = nullptr;
const char* g_current_step = nullptr;

std::string Input::Piece() {
  std::string piece;
  while (p_ != end_ && *p_ != 0) piece += static_cast<char>(*p_++);
  // Stepping over the zero lets the next call start on a new piece: the bytes "ab", 0, 0, "c" give
  // "ab", "" and "c".
  if (p_ != end_) ++p_;
  return piece;
}

std::string Input::Text() {
  static const char kAlphabet[] = "aAbB1-0 \n._E2zZ=";
  std::string text;
  // Each character costs one byte. Past the end Byte answers 0, so a lone byte 3 gives "aaa".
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

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

namespace {

// The lookup of `slot` by name answers what the model's index says: nothing for a text without
// an entry or for the empty text (never looked up), the value and data word the entry names, or
// a null value and data word 0 for an entry past the end of the value list.
bool LooksUp(CzoStrListPair& c, const ztest::PairModel& m, const std::string& slot) {
  const bool entry = m.index.count(slot) != 0;
  if (c.IsMember(slot.c_str()) != (entry ? 1 : 0)) return false;
  // The 7 is a marker: still there after the call, it shows that the data word was not written.
  unsigned long d = 7;
  const char* value = c.GetValue(slot.c_str(), &d);
  const auto* found = m.Lookup(slot);
  if (!entry || slot.empty()) return value == nullptr && d == 7;
  if (found == nullptr) return value == nullptr && d == 0;
  return value != nullptr && found->first == value && d == found->second;
}

}  // namespace

bool SamePairs(CzoStrListPair& c, const ztest::PairModel& m) {
  if (c.GetLength() != m.slots.size()) return false;
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    unsigned long d = 7;
    const char* slot = c.GetSlotAt(static_cast<int>(i), &d);
    // The null test must come first, because comparing a std::string with a null pointer is
    // undefined.
    if (slot == nullptr || m.slots[i].first != slot || d != m.slots[i].second ||
        c.GetDataAt(static_cast<int>(i)) != m.slots[i].second)
      return false;
  }
  for (std::size_t i = 0; i < m.values.size(); ++i) {
    const char* value = c.GetValueAt(static_cast<int>(i));
    if (value == nullptr || m.values[i].first != value) return false;
  }
  if (c.GetSlotAt(static_cast<int>(m.slots.size()), nullptr) != nullptr ||
      c.GetValueAt(static_cast<int>(m.values.size())) != nullptr || c.GetSlotAt(-1, nullptr))
    return false;
  for (const auto& slot : m.slots) {
    std::string other = slot.first;
    // Upper-cases ASCII letters only ('b', 98, becomes 'B', 66); the result is looked up only if
    // it differs.
    for (char& ch : other) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
    if (!LooksUp(c, m, slot.first) || (other != slot.first && !LooksUp(c, m, other))) return false;
  }
  return true;
}

ExactBuffer::ExactBuffer(std::size_t size, char fill)
    : data_(static_cast<char*>(std::malloc(size == 0 ? 1 : size))), size_(size) {
  if (data_ == nullptr) std::abort();
  // The spare byte of size 0 is filled too, so a write to it can be noticed.
  std::memset(data_, fill, size == 0 ? 1 : size);
}

ExactBuffer::~ExactBuffer() { std::free(data_); }

bool ExactBuffer::Holds(const std::string& text) const {
  // The strict comparison leaves room for the zero and keeps both reads in bounds: size 4 can hold
  // "abc" but not "abcd".
  return text.size() < size_ && std::memcmp(data_, text.data(), text.size()) == 0 &&
         data_[text.size()] == '\0';
}

}  // namespace zfuzz
