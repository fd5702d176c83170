// zostring.cpp - CzoString: the block, its growth, and the string operations.
#include "zolista/zostring.h"

#include <cstring>

#include "ascii.h"
#include "heap.h"
#include "hostutil.h"
#include "text_limits.h"
#include "zostring_appender.h"

namespace {

constexpr std::size_t kTextOffset = offsetof(CzoString::Block, text);
using zl::kMaxBlockSize;

// The block whose text starts at `text`.
CzoString::Block* block_of(char* text) {
  return reinterpret_cast<CzoString::Block*>(text - kTextOffset);
}

// A block of `size` bytes with its size word written; answers its text, or null when the
// heap cannot supply it or the size does not fit the size word.
char* new_block(unsigned long long size) {
  if (size > kMaxBlockSize) return nullptr;
  void* raw = zl::heap_alloc(static_cast<std::size_t>(size));
  if (raw == nullptr) return nullptr;
  auto* block = static_cast<CzoString::Block*>(raw);
  block->size = static_cast<std::uint32_t>(size);
  return static_cast<char*>(raw) + kTextOffset;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Brackets a scope with one TimerOn / TimerOff pair of the host utility library, so that
// every return from the scope passes its TimerOff.
class HostTimer {
 public:
  HostTimer(const char* group, const char* name) : token_(TimerOn(group, name)) {}
  ~HostTimer() { TimerOff(token_); }
  HostTimer(const HostTimer&) = delete;
  HostTimer& operator=(const HostTimer&) = delete;

 private:
  const unsigned int token_;
};

// The block of a text of `count` characters set afresh: the size word, the text and its NUL,
// and as many spare bytes as the text has characters (2 * count + 5 bytes).
unsigned long long set_block_size(unsigned long count) { return kTextOffset + 2ull * count + 1; }

// The block an append grows into, given the doubled capacity that holds the new text: the
// size word and one byte more than that capacity, the growth the header describes (2n + 2
// for a first append of n characters, when the doubling starts from 2n + 1).
unsigned long long grown_block_size(unsigned long long capacity) {
  return kTextOffset + capacity + 1;
}

int clamp_nonnegative(int value) { return value < 0 ? 0 : value; }

// The index of `hit` in `text`, or -1 for a null hit.
int index_of(const char* text, const char* hit) { return hit ? static_cast<int>(hit - text) : -1; }

}  // namespace

CzoString::CzoString(const char* text) : m_pText(nullptr) { setString(text); }

CzoString::CzoString(const CzoString& other) : CDLLMemory(other), m_pText(nullptr) {
  setString(other.m_pText);
}

CzoString::~CzoString() { Empty(); }

const char* CzoString::Text() const { return m_pText; }

CzoString::operator const char*() const { return m_pText; }

int CzoString::GetLength() const { return m_pText ? static_cast<int>(std::strlen(m_pText)) : 0; }

char CzoString::GetAt(int index) const {
  if (index < 0 || index > GetLength()) return 0;
  return m_pText ? m_pText[index] : 0;
}

char CzoString::operator[](int index) const { return GetAt(index); }

int CzoString::IsEmpty() const { return m_pText == nullptr || m_pText[0] == '\0'; }

int CzoString::IsBlank() const { return IsEmpty() || zl::is_blank(m_pText); }

int CzoString::CopyToBuffer(char* buffer, unsigned int size) const {
  if (buffer == nullptr || size == 0) return 0;
  unsigned long count = static_cast<unsigned long>(GetLength());
  if (count > size - 1) count = size - 1;
  if (count > 0) std::memcpy(buffer, m_pText, count);
  buffer[count] = '\0';
  return 1;
}

int CzoString::IsNumeric() {
  int commas = 0, periods = 0, exponents = 0;
  const char* text = m_pText ? m_pText : "";
  for (int i = 0; text[i]; ++i) {
    const signed char c = static_cast<signed char>(text[i]);
    if (is_digit(c) || c == '+' || c == '-') continue;
    if (c == ',') {
      ++commas;
    } else if (c == '.') {
      ++periods;
    } else if ((c == 'E' || c == 'e') && i > 0) {
      ++exponents;
    } else {
      return 0;
    }
  }
  const char decimal = GetNumberDecimal();
  if (decimal == ',' && commas >= 2) return 0;
  if (decimal == '.' && periods >= 2) return 0;
  return exponents >= 2 ? 0 : 1;
}

const CzoString& CzoString::operator=(const CzoString& other) {
  if (this != &other) setString(other.m_pText);
  return *this;
}

const CzoString& CzoString::operator=(const char* text) {
  setString(text);
  return *this;
}

const CzoString& CzoString::operator=(char* text) {
  return operator=(static_cast<const char*>(text));
}

CzoString& CzoString::operator+=(const CzoString& other) {
  if (this != &other) appendString(other.m_pText);
  return *this;
}

CzoString& CzoString::operator+=(const char* text) {
  if (text) appendString(text);
  return *this;
}

CzoString& CzoString::operator+=(char* text) { return operator+=(static_cast<const char*>(text)); }

CzoString CzoString::operator+(const CzoString& other) { return operator+(other.m_pText); }

CzoString CzoString::operator+(const char* text) {
  CzoString work;
  if (!work.setString(m_pText) || !work.appendString(text)) return CzoString();
  return CzoString(work.m_pText);
}

CzoString CzoString::operator+(char* text) { return operator+(static_cast<const char*>(text)); }

int CzoString::operator==(const CzoString& other) const {
  if (m_pText == other.m_pText) return 1;
  if (m_pText == nullptr || other.m_pText == nullptr) return 0;
  return std::strcmp(m_pText, other.m_pText) == 0;
}

int CzoString::Compare(const char* text, int ignoreCase) const {
  if (text == nullptr || IsEmpty()) return -2;
  if (text == m_pText) return 0;
  const int order = ignoreCase ? zl::stricmp(m_pText, text) : std::strcmp(m_pText, text);
  return (order > 0) - (order < 0);
}

int CzoString::Find(char c) const {
  if (IsEmpty()) return -1;
  return index_of(m_pText, std::strchr(m_pText, c));
}

int CzoString::Find(const char* text) const {
  if (IsEmpty() || text == nullptr || *text == '\0') return -1;
  return index_of(m_pText, std::strstr(m_pText, text));
}

int CzoString::ReverseFind(char c) const {
  if (IsEmpty()) return -1;
  return index_of(m_pText, std::strrchr(m_pText, c));
}

int CzoString::ReverseFind(const char* text) const {
  if (IsEmpty() || text == nullptr || *text == '\0') return -1;
  const std::size_t length = std::strlen(m_pText), count = std::strlen(text);
  if (count > length) return -1;
  for (std::size_t start = length - count + 1; start-- > 0;)
    if (std::memcmp(m_pText + start, text, count) == 0) return static_cast<int>(start);
  return -1;
}

void CzoString::Empty() {
  if (m_pText) zl::heap_free(block_of(m_pText));
  m_pText = nullptr;
}

void CzoString::MakeUpper() {
  if (m_pText) zl::strupr(m_pText);
}

void CzoString::MakeLower() {
  if (m_pText) zl::strlwr(m_pText);
}

void CzoString::MakeReverse() {
  if (m_pText) zl::strrev(m_pText);
}

void CzoString::SetAt(int index, char c) {
  if (index < 0) return;
  if (index < GetLength()) {
    m_pText[index] = c;
    return;
  }
  const char one[2] = {c, '\0'};
  appendString(one);
}

void CzoString::TrimLeft() {
  if (IsEmpty()) return;
  const char* start = m_pText;
  while (zl::is_space(*start)) ++start;
  if (start != m_pText) std::memmove(m_pText, start, std::strlen(start) + 1);
}

void CzoString::TrimRight() {
  if (IsEmpty()) return;
  std::size_t length = std::strlen(m_pText);
  while (length > 0 && zl::is_space(m_pText[length - 1])) --length;
  m_pText[length] = '\0';
}

void CzoString::Trim() {
  TrimLeft();
  TrimRight();
}

void CzoString::TrimTrailingZeroes() {
  if (IsEmpty() || !IsNumeric()) return;
  TrimRight();
  const int period = ReverseFind('.');
  if (period < 0) return;
  const char* fraction = m_pText + period + 1;
  if (std::strpbrk(fraction, "Ee")) return;  // the zeros would come off the exponent
  unsigned long kept = static_cast<unsigned long>(std::strlen(fraction));
  while (kept > 0 && fraction[kept - 1] == '0') --kept;

  CzoString joined;
  unsigned long length = static_cast<unsigned long>(period) + 1;
  if (!joined.setRange(m_pText, length) || !joined.appendCounted(&length, fraction, kept)) return;
  char* const old = m_pText;
  m_pText = joined.m_pText;
  joined.m_pText = old;
}

CzoString CzoString::Mid(int start, int count) const {
  CzoString result;
  const long long length = GetLength();
  if (length == 0) return result;
  long long first = clamp_nonnegative(start), taken = clamp_nonnegative(count);
  if (first > length) first = length;
  if (first + taken > length) taken = length - first;
  result.setRange(m_pText + first, static_cast<unsigned long>(taken));
  return result;
}

CzoString CzoString::Mid(int start) const {
  const long long rest = static_cast<long long>(GetLength()) - start;
  return Mid(start, rest > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(rest));
}

CzoString CzoString::Left(int count) const {
  CzoString result;
  const int length = GetLength();
  if (length == 0) return result;
  const int taken = count > length ? length : clamp_nonnegative(count);
  result.setRange(m_pText, static_cast<unsigned long>(taken));
  return result;
}

CzoString CzoString::Right(int count) const {
  const int length = GetLength();
  return Mid(length - (count > length ? length : clamp_nonnegative(count)));
}

int CzoString::setString(const char* text) {
  if (text == nullptr) {
    Empty();
    return 1;
  }
  return setRange(text, zl::counted_length(std::strlen(text)));
}

int CzoString::appendString(const char* text) {
  zl::StringAppender appender(*this);
  return appender.Append(text);
}

int CzoString::setRange(const char* text, unsigned long count) {
  const unsigned long long size = set_block_size(count);
  // A text too long for a string fails as a block the heap refuses.
  char* fresh =
      count > zl::kMaxTextLength ? nullptr : new_block(size < kMaxBlockSize ? size : kMaxBlockSize);
  if (fresh == nullptr) {
    Empty();
    return 0;
  }
  std::memcpy(fresh, text, count);  // before Empty: text may lie in the old block
  fresh[count] = '\0';
  Empty();
  m_pText = fresh;
  return 1;
}

int CzoString::appendCounted(unsigned long* length, const char* text, unsigned long count) {
  const HostTimer timer("String", "appendString");
  if (text == nullptr) return 1;
  std::size_t total = *length;
  if (!zl::checked_add(total, count)) return 0;  // past the longest text: refused
  const unsigned long long old_length = *length, needed = old_length + count + 1;
  unsigned long long capacity = 2ull * count + 1;  // an empty string always gets a new block
  if (old_length > 0) capacity = block_of(m_pText)->size - kTextOffset;
  if (old_length > 0 && needed <= capacity) {
    std::memmove(m_pText + old_length, text, count);  // text may be this string's own
    m_pText[old_length + count] = '\0';
  } else {
    while (capacity < needed) capacity *= 2;
    if (grown_block_size(capacity) > kMaxBlockSize)  // still >= needed
      capacity = kMaxBlockSize - grown_block_size(0);
    char* fresh = new_block(grown_block_size(capacity));
    if (fresh == nullptr) return 0;
    if (old_length > 0) std::memcpy(fresh, m_pText, old_length);
    std::memcpy(fresh + old_length, text, count);  // before the old block goes
    fresh[old_length + count] = '\0';
    Empty();
    m_pText = fresh;
  }
  *length += count;
  return 1;
}
