// target_blob.cpp - the text blob: both readers and the writer of CzoStrListPair against a
// model of pairs, with the container's invariants checked after every step.
//
// Input: a flags byte, the column delimiter and the row delimiter (each up to a zero byte),
// then steps: an operation byte and a text up to the next zero byte. Flags: bit 0 leaves the
// column delimiter unset, bit 1 the row delimiter; bit 2 arms one allocation failure at the
// point given by the next two bytes.
#include <map>
#include <string>
#include <vector>

#include "zfuzz.h"
#include "zolista/strlistpair.h"
#include "zolista/zostring.h"

namespace {

struct Pair {
  std::string slot, value;
  bool operator==(const Pair& other) const { return slot == other.slot && value == other.value; }
};

// The container as the model sees it: pairs in order, the exact-text index, delimiters.
struct Model {
  std::vector<Pair> pairs;
  std::map<std::string, std::size_t> index;
  bool hasColumn = false, hasRow = false;
  std::string column, row;

  void Append(const std::string& slot, const std::string& value) {
    index[slot] = pairs.size();
    pairs.push_back({slot, value});
  }
  void SetValue(const std::string& slot, const std::string& value) {
    const auto it = index.find(slot);
    if (it == index.end())
      Append(slot, value);
    else
      pairs[it->second].value = value;
  }
  bool HasSlotIgnoringCase(const std::string& slot) const {
    for (const Pair& p : pairs)
      if (zfuzz::CompareFolded(p.slot, slot) == 0) return true;
    return false;
  }
};

// One change a reader makes: a pair appended (AddTextBlob) or set (the workaround reader).
struct Step {
  bool append;
  Pair pair;
};

struct Reading {
  int answer;
  std::vector<Step> steps;
};

void Apply(Model& model, const Step& step) {
  if (step.append)
    model.Append(step.pair.slot, step.pair.value);
  else
    model.SetValue(step.pair.slot, step.pair.value);
}

// The cutting reader, on a working copy of the text: the column delimiter first, searched to
// the end of the text, then the row delimiter behind it; every cut writes a zero byte at the
// delimiter's start, and slot and value are the zero-terminated texts at their starts (so an
// empty delimiter ends the reading at the zero written where it was found).
Reading ReadCutting(const Model& model, const std::string& text) {
  Reading r{0, {}};
  if (text.empty() || !model.hasColumn || !model.hasRow) return r;
  const std::string& col = model.column;
  const std::string& row = model.row;
  std::string work = text;
  const auto at = [&work](std::size_t p) { return std::string(work.c_str() + p); };
  for (std::size_t p = 0; p != std::string::npos;) {
    const std::size_t slot = p;
    std::size_t value = work.size();
    const std::size_t cut = work.find(col, p);
    if (cut != std::string::npos) {
      work[cut] = '\0';
      value = cut + col.size();
      const std::size_t end = work.find(row, value);
      if (end != std::string::npos) work[end] = '\0';
      p = end == std::string::npos ? end : end + row.size();
    } else {
      const std::size_t end = work.find(row, p);
      if (end != std::string::npos) {
        work[end] = '\0';
        value = end;
      }
      p = end == std::string::npos ? end : end + row.size();
    }
    if (at(slot).empty()) return r;
    r.steps.push_back({true, {at(slot), at(value)}});
  }
  r.answer = 1;
  return r;
}

// The pieces of a non-empty text between delimiters, left to right; no empty piece after a
// final delimiter; an empty delimiter splits nothing.
std::vector<std::string> Pieces(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> pieces;
  if (delimiter.empty()) return {text};
  std::size_t p = 0;
  for (;;) {
    const std::size_t found = text.find(delimiter, p);
    if (found == std::string::npos) {
      pieces.push_back(text.substr(p));
      break;
    }
    pieces.push_back(text.substr(p, found - p));
    p = found + delimiter.size();
    if (p == text.size()) break;
  }
  return pieces;
}

bool IsFacet(const std::string& slot) {
  static const std::string kPrefix = "__$$_SLOT_", kSuffix = "_FACET__";
  return slot.size() >= kPrefix.size() + kSuffix.size() &&
         slot.compare(0, kPrefix.size(), kPrefix) == 0 &&
         slot.compare(slot.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// The row-by-row reader through SetValue.
Reading ReadRows(const Model& start, const std::string& text) {
  Reading r{0, {}};
  if (text.empty() || !start.hasColumn || !start.hasRow) return r;
  Model model = start;
  for (const std::string& row : Pieces(text, start.row)) {
    if (row.empty()) continue;
    const std::vector<std::string> fields = Pieces(row, start.column);
    const std::string& slot = fields[0];
    if (zfuzz::IsBlank(slot)) continue;
    std::string value;
    if (IsFacet(slot)) {
      for (std::size_t i = 1; i < fields.size(); ++i) {
        if (!value.empty()) value += start.column;
        value += fields[i];
      }
    } else if (fields.size() > 1) {
      value = fields[1];
    }
    if (zfuzz::IsBlank(value)) {
      if (model.HasSlotIgnoringCase(slot)) continue;
      value.clear();
    }
    const Step step{false, {slot, value}};
    Apply(model, step);
    r.steps.push_back(step);
  }
  r.answer = 1;
  return r;
}

std::string Blob(const Model& model) {
  std::string blob;
  for (const Pair& p : model.pairs) {
    if (!blob.empty()) blob += model.row;
    blob += p.slot + model.column + p.value;
  }
  return blob;
}

// Whether AddTextBlob reads the blob back into the same pairs: both delimiters set and not
// empty, at least one pair, and every cut lands on a written delimiter: no occurrence of the
// column delimiter starts inside a slot, and none of the row delimiter inside a value (an
// occurrence that starts there and runs into the delimiter behind it counts).
bool RoundTrips(const Model& model) {
  if (!model.hasColumn || !model.hasRow || model.column.empty() || model.row.empty() ||
      model.pairs.empty())
    return false;
  for (std::size_t i = 0; i < model.pairs.size(); ++i) {
    const Pair& p = model.pairs[i];
    if ((p.slot + model.column).find(model.column) != p.slot.size()) return false;
    const std::string behind = i + 1 < model.pairs.size() ? model.row : std::string();
    if ((p.value + behind).find(model.row) < p.value.size()) return false;
  }
  return true;
}

bool Same(CzoStrListPair& c, const Model& m) {
  if (c.GetLength() != m.pairs.size()) return false;
  for (std::size_t i = 0; i < m.pairs.size(); ++i) {
    unsigned long data = 1;
    const char* slot = c.GetSlotAt(static_cast<int>(i), &data);
    const char* value = c.GetValueAt(static_cast<int>(i));
    if (slot == nullptr || value == nullptr || m.pairs[i].slot != slot ||
        m.pairs[i].value != value || data != 0)
      return false;
  }
  if (c.GetSlotAt(static_cast<int>(m.pairs.size()), nullptr) != nullptr ||
      c.GetValueAt(static_cast<int>(m.pairs.size())) != nullptr)
    return false;
  for (const auto& entry : m.index) {
    unsigned long data = 1;
    const char* value = c.GetValue(entry.first.c_str(), &data);
    if (c.IsMember(entry.first.c_str()) != 1 || value == nullptr ||
        m.pairs[entry.second].value != value || data != 0)
      return false;
    // The index matches exact bytes: another spelling of the slot is another slot.
    std::string other = entry.first;
    for (char& ch : other) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
    if (m.index.count(other) == 0 && c.IsMember(other.c_str()) != 0) return false;
  }
  return true;
}

void CheckWriter(CzoStrListPair& c, const Model& m, zfuzz::Input& in,
                 const zfuzz::OneFailure& failure) {
  const std::string blob = Blob(m);
  const zfuzz::FailureWatch watch(failure);
  CzoString text("x");
  const int answer = c.GetTextBlob(text);
  if (answer == 0 && watch.Hit()) {
    // Cut short: the pieces written so far, or unset.
    ZF_CHECK(text.Text() == nullptr ||
             blob.compare(0, static_cast<std::size_t>(text.GetLength()), text.Text()) == 0);
  } else {
    ZF_CHECK(answer == 1 && text.Text() != nullptr && blob == text.Text());
  }

  const unsigned long expected = !m.hasColumn || !m.hasRow ? static_cast<unsigned long>(-1) : [&m] {
    unsigned long n = 3;
    for (const Pair& p : m.pairs)
      n += static_cast<unsigned long>(p.slot.size() + m.column.size() + p.value.size() +
                                      m.row.size());
    return n;
  }();
  ZF_CHECK(c.GetTextBlobLen() == expected);

  const std::size_t size = in.Below(static_cast<unsigned>(blob.size() + 3));
  zfuzz::ExactBuffer buffer(size);
  const zfuzz::FailureWatch copying(failure);
  const int copied = c.GetTextBlob(buffer.get(), size);
  if (size == 0 || (copied == 0 && copying.Hit())) {
    ZF_CHECK(copied == 0 && buffer.get()[0] == '\x7f');
  } else {
    ZF_CHECK(copied == 1 && buffer.Holds(blob.substr(0, size - 1)));
  }

  if (RoundTrips(m) && !failure.Pending()) {
    CzoStrListPair back;
    back.SetDelimiters(m.column.c_str(), m.row.c_str());
    ZF_CHECK(back.AddTextBlob(blob.c_str()) == 1);
    Model fresh;
    fresh.hasColumn = fresh.hasRow = true;
    fresh.column = m.column;
    fresh.row = m.row;
    for (const Pair& p : m.pairs) fresh.Append(p.slot, p.value);
    ZF_CHECK(Same(back, fresh));
  }
}

void Read(CzoStrListPair& c, Model& m, bool cutting, const std::string& text,
          const zfuzz::OneFailure& failure) {
  const Reading r = cutting ? ReadCutting(m, text) : ReadRows(m, text);
  const zfuzz::FailureWatch watch(failure);
  const int answer =
      cutting ? c.AddTextBlob(text.c_str()) : c.AddTextBlobWithWorkaround(text.c_str());
  if (!watch.Hit()) {
    for (const Step& s : r.steps) Apply(m, s);
    ZF_CHECK(answer == r.answer);
    ZF_CHECK(Same(c, m));
    return;
  }
  // The failure hit this reading: the steps done before it stay, and only a reading that got
  // through every step may answer as the model does.
  Model partial = m;
  for (std::size_t k = 0;; ++k) {
    if (Same(c, partial)) {
      ZF_CHECK(answer == 0 || (k == r.steps.size() && answer == r.answer));
      m = partial;
      return;
    }
    ZF_CHECK(k < r.steps.size());
    Apply(partial, r.steps[k]);
  }
}

}  // namespace

int zfuzz_blob(const std::uint8_t* data, std::size_t size) {
  zfuzz::LeakCheck leaks;
  zfuzz::OneFailure failure;
  zfuzz::Input in(data, size);
  const unsigned flags = in.Byte();
  Model m;
  m.column = in.Piece();
  m.row = in.Piece();
  m.hasColumn = (flags & 1) == 0;
  m.hasRow = (flags & 2) == 0;
  const unsigned long nth = (flags & 4) != 0 ? 1 + in.Below(4096) : 0;
  {
    CzoStrListPair c;
    if (m.hasColumn) c.SetColumnDelimiter(m.column.c_str());
    if (m.hasRow) c.SetRowDelimiter(m.row.c_str());
    ZF_CHECK(Same(c, m));
    failure.Arm(nth);
    while (!in.Done()) {
      const unsigned op = in.Byte() % 4;
      const std::string text = in.Piece();
      if (op == 0 || op == 1)
        Read(c, m, op == 0, text, failure);
      else if (op == 2)
        CheckWriter(c, m, in, failure);
      else if (!failure.Pending()) {
        // A blob written by the writer, read back by the cutting reader into a copy.
        CzoStrListPair copy(c);
        ZF_CHECK(Same(copy, m));
        copy.RemoveAll();
        CzoString blob;
        ZF_CHECK(c.GetTextBlob(blob) == 1);
        if (blob.Text() != nullptr && RoundTrips(m)) {
          ZF_CHECK(copy.AddTextBlob(blob.Text()) == 1);
          ZF_CHECK(Same(copy, m));
        }
      }
    }
  }
  return 0;
}
