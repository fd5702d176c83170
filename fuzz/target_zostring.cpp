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

// One step on string `a`; `b` is the other string. The rules move `m`, the model of `a`, from
// `was` to the state after the step.
struct StringArgs : zfuzz::StepBase<Model> {
  StringArgs(CzoString& string, Model& model, const CzoString& otherString, const Model& otherModel,
             zfuzz::Input& input, const zfuzz::OneFailure& oneFailure)
      : StepBase(model, oneFailure),
        a(string),
        b(otherString),
        mb(otherModel),
        in(input),
        was(model) {}

  CzoString& a;
  const CzoString& b;
  const Model& mb;
  zfuzz::Input& in;
  const Model was;
};

using zfuzz::kNoAnswer;

// Assignment releases the old text first: a refusal leaves the string unset.
long AssignText(StringArgs& s) {
  const std::string t = s.in.Piece();
  s.a = t.c_str();
  s.m = {true, t};
  s.refused.Only(Model());
  ZF_CHECK(s.a.Text() == nullptr ||
           reinterpret_cast<const CzoString::Block*>(s.a.Text() - 4)->size == 2 * t.size() + 5);
  return kNoAnswer;
}

long AssignNull(StringArgs& s) {
  s.a = static_cast<const char*>(nullptr);
  s.m = Model();
  s.refused.Only(Model());
  return kNoAnswer;
}

long AssignString(StringArgs& s) {
  const bool self = s.in.Byte() % 2 == 0;
  s.a = self ? s.a : s.b;
  if (!self) {
    s.m = s.mb;
    s.refused.Only(Model());
  }
  return kNoAnswer;
}

long AppendText(StringArgs& s) {
  const std::string t = s.in.Piece();
  s.a += t.c_str();
  s.m = {true, s.was.text + t};
  return kNoAnswer;
}

// Appending the string to itself changes nothing.
long AppendString(StringArgs& s) {
  const bool self = s.in.Byte() % 2 == 0;
  s.a += self ? s.a : s.b;
  if (!self && s.mb.set) s.m = {true, s.was.text + s.mb.text};
  return kNoAnswer;
}

// A tail of its own text, appended or assigned.
long OwnTail(StringArgs& s) {
  if (!s.was.set) return kNoAnswer;
  const std::size_t k = s.in.Below(static_cast<unsigned>(s.was.text.size() + 1));
  const std::string tail = s.was.text.substr(k);
  if (s.in.Byte() % 2 == 0) {
    s.a += s.a.Text() + k;
    s.m = {true, s.was.text + tail};
  } else {
    s.a = s.a.Text() + k;
    s.m = {true, tail};
    s.refused.Only(Model());
  }
  return kNoAnswer;
}

long Sum(StringArgs& s) {
  const unsigned form = s.in.Byte() % 3;
  const std::string t = s.in.Piece();
  CzoString sum = form == 0 ? s.a + t.c_str() : form == 1 ? s.a + s.b : s.a + s.a;
  const Model& arg = form == 1 ? s.mb : form == 2 ? s.was : Model{true, t};
  const Model expected{s.was.set || arg.set, s.was.text + arg.text};
  if (!(s.step.Hit() && sum.Text() == nullptr)) ZF_CHECK(Same(sum, expected));
  return kNoAnswer;
}

long SetAt(StringArgs& s) {
  const int index = Index(s.in, s.was.text.size());
  const char c = static_cast<char>(s.in.Byte());
  s.a.SetAt(index, c);
  if (index < 0) return kNoAnswer;
  std::string& t = s.m.text;
  const std::size_t at = static_cast<std::size_t>(index);
  if (at < t.size()) {
    if (c == '\0')
      t.resize(at);
    else
      t.replace(at, 1, 1, c);
  } else {
    s.m = {true, t + (c == '\0' ? std::string() : std::string(1, c))};
  }
  return kNoAnswer;
}

// Case and order change in place, without an allocation.
long CaseAndOrder(StringArgs& s) {
  const unsigned form = s.in.Byte() % 3;
  if (form == 0) s.a.MakeUpper();
  if (form == 1) s.a.MakeLower();
  if (form == 2) s.a.MakeReverse();
  for (char& c : s.m.text) {
    if (form == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (form == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (form == 2) s.m.text.assign(s.was.text.rbegin(), s.was.text.rend());
  s.refused.Only(s.m);
  return kNoAnswer;
}

// Trimming never releases the block.
long Trimming(StringArgs& s) {
  const unsigned form = s.in.Byte() % 3;
  if (form == 0) s.a.TrimLeft();
  if (form == 1) s.a.TrimRight();
  if (form == 2) s.a.Trim();
  std::string& t = s.m.text;
  if (form != 1) {
    std::size_t n = 0;
    while (n < t.size() && IsSpace(t[n])) ++n;
    t.erase(0, n);
  }
  if (form != 0)
    while (!t.empty() && IsSpace(t.back())) t.pop_back();
  s.refused.Only(s.m);
  return kNoAnswer;
}

long TrimTrailingZeroes(StringArgs& s) {
  s.a.TrimTrailingZeroes();
  const std::string& t = s.was.text;
  const std::size_t period = t.rfind('.');
  if (!t.empty() && IsNumeric(t) && period != std::string::npos &&
      t.find_first_of("Ee", period + 1) == std::string::npos) {
    std::size_t end = t.size();
    while (end > period + 1 && t[end - 1] == '0') --end;
    s.m.text = t.substr(0, end);
  }
  return kNoAnswer;
}

// Mid, Left and Right.
long Part(StringArgs& s) {
  const unsigned form = s.in.Byte() % 4;
  const Model& was = s.was;
  const int start = Index(s.in, was.text.size()), count = Index(s.in, was.text.size());
  const long long length = static_cast<long long>(was.text.size());
  CzoString part = form == 0   ? s.a.Mid(start, count)
                   : form == 1 ? s.a.Mid(start)
                   : form == 2 ? s.a.Left(count)
                               : s.a.Right(count);
  const long long c = count < 0 ? 0 : count > length ? length : count;
  const Model expected = form == 0   ? Mid(was, start, count)
                         : form == 1 ? Mid(was, start, length - start)
                         : form == 2 ? Mid(was, 0, count)
                                     : Mid(was, length - c, length);
  if (!(s.step.Hit() && part.Text() == nullptr)) ZF_CHECK(Same(part, expected));
  return kNoAnswer;
}

long Copy(StringArgs& s) {
  CzoString copy(s.a);
  if (!(s.step.Hit() && copy.Text() == nullptr)) ZF_CHECK(Same(copy, s.was));
  return kNoAnswer;
}

// Compare against the text `n` and the null text, and operator== against the other string.
long Comparisons(StringArgs& s, const std::string& n) {
  const std::string& t = s.was.text;
  const bool empty = t.empty();
  const int fold = s.in.Byte() % 2;
  const int order = empty ? -2 : Sign(fold ? zfuzz::CompareFolded(t, n) : t.compare(n));
  ZF_CHECK(s.a.Compare(n.c_str(), fold) == order);
  ZF_CHECK(s.a.Compare(nullptr, fold) == -2);
  if (s.was.set) ZF_CHECK(s.a.Compare(s.a.Text(), fold) == (empty ? -2 : 0));
  const Model& mb = s.mb;
  const int equal = !s.was.set && !mb.set ? 1 : s.was.set != mb.set ? 0 : s.was.text == mb.text;
  ZF_CHECK((s.a == s.b) == equal && (s.a == s.a) == 1);
  return kNoAnswer;
}

// The reading queries: emptiness, blankness, numbers, characters at positions, searches.
long Queries(StringArgs& s) {
  const std::string& t = s.was.text;
  const bool empty = t.empty();
  ZF_CHECK(s.a.IsEmpty() == (empty ? 1 : 0));
  ZF_CHECK(s.a.IsBlank() == (zfuzz::IsBlank(t) ? 1 : 0));
  ZF_CHECK(s.a.IsNumeric() == (IsNumeric(t) ? 1 : 0));
  const int index = Index(s.in, t.size());
  const char at = index < 0 || static_cast<std::size_t>(index) >= t.size() ? '\0' : t[index];
  ZF_CHECK(s.a.GetAt(index) == at && s.a[index] == at);
  const char c = static_cast<char>(s.in.Byte());
  const std::size_t first = c == '\0' ? t.size() : t.find(c);
  const std::size_t last = c == '\0' ? t.size() : t.rfind(c);
  ZF_CHECK(s.a.Find(c) == (empty || first == std::string::npos ? -1 : static_cast<int>(first)));
  ZF_CHECK(s.a.ReverseFind(c) ==
           (empty || last == std::string::npos ? -1 : static_cast<int>(last)));
  const std::string n = s.in.Text();
  const std::size_t f = n.empty() || empty ? std::string::npos : t.find(n);
  const std::size_t r = n.empty() || empty ? std::string::npos : t.rfind(n);
  ZF_CHECK(s.a.Find(n.c_str()) == (f == std::string::npos ? -1 : static_cast<int>(f)));
  ZF_CHECK(s.a.ReverseFind(n.c_str()) == (r == std::string::npos ? -1 : static_cast<int>(r)));
  ZF_CHECK(s.a.Find(static_cast<const char*>(nullptr)) == -1);
  return Comparisons(s, n);
}

// CopyToBuffer into a block of exactly its size.
long CopyToBuffer(StringArgs& s) {
  const std::size_t size = s.in.Below(static_cast<unsigned>(s.was.text.size() + 3));
  zfuzz::ExactBuffer buffer(size);
  const int answer = s.a.CopyToBuffer(buffer.get(), static_cast<unsigned>(size));
  if (size == 0)
    ZF_CHECK(answer == 0 && buffer.get()[0] == '\x7f');
  else
    ZF_CHECK(answer == 1 && buffer.Holds(s.was.text.substr(0, size - 1)));
  ZF_CHECK(s.a.CopyToBuffer(nullptr, 4) == 0);
  return kNoAnswer;
}

// operator+= of a CzoString made from a text.
long AppendMade(StringArgs& s) {
  const CzoString piece(s.in.Piece().c_str());
  s.a += piece;
  if (piece.Text() != nullptr) s.m = {true, s.was.text + piece.Text()};
  return kNoAnswer;
}

// The steps; an input byte picks one by its index, so the order is the corpus's language.
const zfuzz::StepRow<StringArgs> kStringOps[] = {
    {"assign a text", AssignText, nullptr},
    {"assign null", AssignNull, nullptr},
    {"assign a string", AssignString, nullptr},
    {"append a text", AppendText, nullptr},
    {"append a string", AppendString, nullptr},
    {"own tail", OwnTail, nullptr},
    {"operator+", Sum, nullptr},
    {"SetAt", SetAt, nullptr},
    {"Empty",
     [](StringArgs& s) {
       s.a.Empty();
       s.m = Model();
       s.refused.Only(Model());
       return kNoAnswer;
     },
     nullptr},
    {"case and order", CaseAndOrder, nullptr},
    {"trimming", Trimming, nullptr},
    {"TrimTrailingZeroes", TrimTrailingZeroes, nullptr},
    {"Mid, Left, Right", Part, nullptr},
    {"copy", Copy, nullptr},
    {"queries", Queries, nullptr},
    {"CopyToBuffer", CopyToBuffer, nullptr},
    {"append a made string", AppendMade, nullptr},
};
static_assert(sizeof kStringOps / sizeof kStringOps[0] == 17, "the corpora pick steps by index");

void Step(CzoString& a, Model& ma, const CzoString& b, const Model& mb, zfuzz::Input& in,
          const zfuzz::OneFailure& failure) {
  const unsigned pick = in.Byte();
  if (ma.text.size() > 4096) {
    // Doubling steps would soon exhaust the machine: start again from an unset string.
    a.Empty();
    ma = Model();
    return;
  }
  StringArgs s(a, ma, b, mb, in, failure);
  zfuzz::RunStep(kStringOps, pick, s, [&a](const Model& m) { return Same(a, m); });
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
