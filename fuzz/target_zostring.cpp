// target_zostring.cpp - CzoString against a model of an optional std::string (unset or a
// text), two strings at a time so that assignments and appends between them and to
// themselves are reached, with one allocation failure injected at an input-chosen point.
//
// Input: a flags byte (bit 0: arm the failure at the point given by the next two bytes), then
// steps of an operation byte and its arguments.
#include <climits>
#include <cstring>
#include <string>

#include "hostutil.h"
#include "zfuzz.h"
#include "zolista/zostring.h"

namespace {

struct Model {
  bool set = false;
  std::string text;
};

bool Same(const CzoString& s, const Model& m) {
  if (!m.set) return s.Text() == nullptr && s.GetLength() == 0 && s.IsEmpty() == 1;
  if (s.Text() == nullptr || m.text != s.Text()) return false;
  // The block holds the text and its zero; its size word says so.
  const auto* block = reinterpret_cast<const CzoString::Block*>(s.Text() - 4);
  return block->size >= m.text.size() + 5 && s.GetLength() == static_cast<int>(m.text.size());
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsNumeric(const std::string& t) {
  int commas = 0, periods = 0, exponents = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') continue;
    if (c == ',')
      ++commas;
    else if (c == '.')
      ++periods;
    else if ((c == 'E' || c == 'e') && i > 0)
      ++exponents;
    else
      return false;
  }
  const char decimal = GetNumberDecimal();
  if (decimal == ',' && commas >= 2) return false;
  if (decimal == '.' && periods >= 2) return false;
  return exponents < 2;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// An index from the input: mostly near the text, sometimes far out of range.
int Index(zfuzz::Input& in, std::size_t length) {
  const unsigned b = in.Byte();
  if (b == 255) return INT_MAX;
  if (b == 254) return INT_MIN;
  return static_cast<int>(b % (length + 4)) - 2;
}

Model Mid(const Model& m, long long start, long long count) {
  Model r;
  const long long length = static_cast<long long>(m.text.size());
  if (length == 0) return r;
  long long first = start < 0 ? 0 : start, taken = count < 0 ? 0 : count;
  if (first > length) first = length;
  if (first + taken > length) taken = length - first;
  r.set = true;
  r.text = m.text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(taken));
  return r;
}

// One step on string a (b is the other one): `expected` is the model after it, `failed` the
// state it leaves when its allocation is refused.
void Step(CzoString& a, Model& ma, CzoString& b, Model& mb, zfuzz::Input& in,
          const zfuzz::OneFailure& failure) {
  const unsigned op = in.Byte() % 17;
  if (ma.text.size() > 4096) {
    // Doubling steps would soon exhaust the machine: start again from an unset string.
    a.Empty();
    ma = Model();
    return;
  }
  Model expected = ma, failed = ma;
  const zfuzz::FailureWatch step(failure);
  switch (op) {
    case 0: {  // assign a text
      const std::string t = in.Piece();
      a = t.c_str();
      expected = {true, t};
      failed = {};
      ZF_CHECK(a.Text() == nullptr ||
               reinterpret_cast<const CzoString::Block*>(a.Text() - 4)->size == 2 * t.size() + 5);
      break;
    }
    case 1:  // assign null
      a = static_cast<const char*>(nullptr);
      expected = failed = {};
      break;
    case 2: {  // assign the other string or itself
      const bool self = in.Byte() % 2 == 0;
      a = self ? a : b;
      if (!self) expected = mb;
      failed = self ? ma : Model();
      break;
    }
    case 3: {  // append a text
      const std::string t = in.Piece();
      a += t.c_str();
      expected = {true, ma.text + t};
      break;
    }
    case 4: {  // append the other string or itself (no change)
      const bool self = in.Byte() % 2 == 0;
      a += self ? a : b;
      if (!self && mb.set) expected = {true, ma.text + mb.text};
      break;
    }
    case 5: {  // append or assign a tail of its own text
      if (!ma.set) break;
      const std::size_t k = in.Below(static_cast<unsigned>(ma.text.size() + 1));
      const std::string tail = ma.text.substr(k);
      if (in.Byte() % 2 == 0) {
        a += a.Text() + k;
        expected = {true, ma.text + tail};
      } else {
        a = a.Text() + k;
        expected = {true, tail};
        failed = {};
      }
      break;
    }
    case 6: {  // operator+
      const unsigned form = in.Byte() % 3;
      const std::string t = in.Piece();
      CzoString sum = form == 0 ? a + t.c_str() : form == 1 ? a + b : a + a;
      Model m;
      const Model& arg = form == 1 ? mb : form == 2 ? ma : Model{true, t};
      m.set = ma.set || arg.set;
      m.text = ma.text + arg.text;
      if (!(step.Hit() && sum.Text() == nullptr)) ZF_CHECK(Same(sum, m));
      break;
    }
    case 7: {  // SetAt
      const int index = Index(in, ma.text.size());
      const char c = static_cast<char>(in.Byte());
      a.SetAt(index, c);
      if (index < 0) break;
      if (static_cast<std::size_t>(index) < ma.text.size()) {
        expected.text[index] = c;
        if (c == '\0') expected.text.resize(static_cast<std::size_t>(index));
      } else {
        expected = {true, ma.text + (c == '\0' ? std::string() : std::string(1, c))};
      }
      break;
    }
    case 8:
      a.Empty();
      expected = failed = {};
      break;
    case 9: {  // case and order, in place
      const unsigned form = in.Byte() % 3;
      if (form == 0) a.MakeUpper();
      if (form == 1) a.MakeLower();
      if (form == 2) a.MakeReverse();
      for (char& c : expected.text) {
        if (form == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (form == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      }
      if (form == 2) expected.text.assign(ma.text.rbegin(), ma.text.rend());
      failed = expected;
      break;
    }
    case 10: {  // trimming never releases the block
      const unsigned form = in.Byte() % 3;
      if (form == 0) a.TrimLeft();
      if (form == 1) a.TrimRight();
      if (form == 2) a.Trim();
      std::string& t = expected.text;
      if (form != 1) {
        std::size_t n = 0;
        while (n < t.size() && IsSpace(t[n])) ++n;
        t.erase(0, n);
      }
      if (form != 0)
        while (!t.empty() && IsSpace(t.back())) t.pop_back();
      failed = expected;
      break;
    }
    case 11: {  // TrimTrailingZeroes
      a.TrimTrailingZeroes();
      const std::string& t = ma.text;
      const std::size_t period = t.rfind('.');
      if (!t.empty() && IsNumeric(t) && period != std::string::npos &&
          t.find_first_of("Ee", period + 1) == std::string::npos) {
        std::size_t end = t.size();
        while (end > period + 1 && t[end - 1] == '0') --end;
        expected.text = t.substr(0, end);
      }
      break;
    }
    case 12: {  // Mid, Left, Right
      const unsigned form = in.Byte() % 4;
      const int start = Index(in, ma.text.size()), count = Index(in, ma.text.size());
      const long long length = static_cast<long long>(ma.text.size());
      CzoString part = form == 0   ? a.Mid(start, count)
                       : form == 1 ? a.Mid(start)
                       : form == 2 ? a.Left(count)
                                   : a.Right(count);
      Model m;
      if (form == 0) m = Mid(ma, start, count);
      if (form == 1) m = Mid(ma, start, length - start);
      if (form == 2) m = Mid(ma, 0, count);
      const long long c = count < 0 ? 0 : count > length ? length : count;
      if (form == 3) m = Mid(ma, length - c, length);
      if (!(step.Hit() && part.Text() == nullptr)) ZF_CHECK(Same(part, m));
      break;
    }
    case 13: {  // the copy constructor
      CzoString copy(a);
      if (!(step.Hit() && copy.Text() == nullptr)) ZF_CHECK(Same(copy, ma));
      break;
    }
    case 14: {  // reading queries
      const std::string& t = ma.text;
      const bool empty = t.empty();
      ZF_CHECK(a.IsEmpty() == (empty ? 1 : 0));
      ZF_CHECK(a.IsBlank() == (zfuzz::IsBlank(t) ? 1 : 0));
      ZF_CHECK(a.IsNumeric() == (IsNumeric(t) ? 1 : 0));
      const int index = Index(in, t.size());
      const char at = index < 0 || static_cast<std::size_t>(index) >= t.size() ? '\0' : t[index];
      ZF_CHECK(a.GetAt(index) == at && a[index] == at);
      const char c = static_cast<char>(in.Byte());
      const std::size_t first = c == '\0' ? t.size() : t.find(c);
      const std::size_t last = c == '\0' ? t.size() : t.rfind(c);
      ZF_CHECK(a.Find(c) == (empty || first == std::string::npos ? -1 : static_cast<int>(first)));
      ZF_CHECK(a.ReverseFind(c) ==
               (empty || last == std::string::npos ? -1 : static_cast<int>(last)));
      const std::string n = in.Text();
      const std::size_t f = n.empty() || empty ? std::string::npos : t.find(n);
      const std::size_t r = n.empty() || empty ? std::string::npos : t.rfind(n);
      ZF_CHECK(a.Find(n.c_str()) == (f == std::string::npos ? -1 : static_cast<int>(f)));
      ZF_CHECK(a.ReverseFind(n.c_str()) == (r == std::string::npos ? -1 : static_cast<int>(r)));
      ZF_CHECK(a.Find(static_cast<const char*>(nullptr)) == -1);
      const int fold = in.Byte() % 2;
      const int order = empty ? -2 : Sign(fold ? zfuzz::CompareFolded(t, n) : t.compare(n));
      ZF_CHECK(a.Compare(n.c_str(), fold) == order);
      ZF_CHECK(a.Compare(nullptr, fold) == -2);
      if (ma.set) ZF_CHECK(a.Compare(a.Text(), fold) == (empty ? -2 : 0));
      const int equal = !ma.set && !mb.set ? 1 : ma.set != mb.set ? 0 : ma.text == mb.text;
      ZF_CHECK((a == b) == equal && (a == a) == 1);
      break;
    }
    case 15: {  // CopyToBuffer into a block of exactly its size
      const std::size_t size = in.Below(static_cast<unsigned>(ma.text.size() + 3));
      zfuzz::ExactBuffer buffer(size);
      const int answer = a.CopyToBuffer(buffer.get(), static_cast<unsigned>(size));
      if (size == 0)
        ZF_CHECK(answer == 0 && buffer.get()[0] == '\x7f');
      else
        ZF_CHECK(answer == 1 && buffer.Holds(ma.text.substr(0, size - 1)));
      ZF_CHECK(a.CopyToBuffer(nullptr, 4) == 0);
      break;
    }
    default: {  // append through operator+= of a CzoString made from a text
      const CzoString piece(in.Piece().c_str());
      a += piece;
      if (piece.Text() != nullptr) expected = {true, ma.text + piece.Text()};
      break;
    }
  }
  if (step.Hit() && !Same(a, expected)) {
    ZF_CHECK(Same(a, failed));
    ma = failed;
  } else {
    ZF_CHECK(Same(a, expected));
    ma = expected;
  }
}

}  // namespace

int zfuzz_zostring(const std::uint8_t* data, std::size_t size) {
  zfuzz::LeakCheck leaks;
  zfuzz::OneFailure failure;
  zfuzz::Input in(data, size);
  const unsigned flags = in.Byte();
  const unsigned long nth = (flags & 1) != 0 ? 1 + in.Below(256) : 0;
  {
    CzoString s[2];
    Model m[2];
    failure.Arm(nth);
    while (!in.Done()) {
      const unsigned which = in.Byte() % 2;
      Step(s[which], m[which], s[1 - which], m[1 - which], in, failure);
    }
  }
  return 0;
}
