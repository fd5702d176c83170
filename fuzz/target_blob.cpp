// target_blob.cpp - the text blob: both readers and the writer of CzoStrListPair against the
// container model (tests/support/pair_model.h), with the container checked after every step.
//
// Input: a flags byte, the column delimiter and the row delimiter (each up to a zero byte),
// then steps: an operation byte and a text up to the next zero byte. Flags: bit 0 leaves the
// column delimiter unset, bit 1 the row delimiter; bit 2 arms one allocation failure at the
// point given by the next two bytes.
#include <string>
#include <vector>

#include "pair_model.h"
#include "zfuzz.h"
#include "zolista/strlistpair.h"
#include "zolista/zostring.h"

namespace {

using ztest::PairModel;

// The delimiters the model of the container reads and writes with, each set or not.
struct Delimiters {
  bool hasColumn = false, hasRow = false;
  std::string column, row;

  bool BothSet() const { return hasColumn && hasRow; }
};

bool HasSlotIgnoringCase(const PairModel& m, const std::string& slot) {
  for (const auto& s : m.slots)
    if (zfuzz::CompareFolded(s.first, slot) == 0) return true;
  return false;
}

// One change a reader makes: a pair appended (AddTextBlob) or set (the workaround reader).
struct Change {
  bool append;
  std::string slot, value;
};

struct Reading {
  int answer;
  std::vector<Change> changes;
};

void Apply(PairModel& m, const Change& change) {
  if (change.append)
    m.Append(change.slot, change.value, 0);
  else
    m.SetValue(change.slot, change.value, 0);
}

// The cutting reader, on a working copy of the text: the column delimiter first, searched to
// the end of the text, then the row delimiter behind it; every cut writes a zero byte at the
// delimiter's start, and slot and value are the zero-terminated texts at their starts (so an
// empty delimiter ends the reading at the zero written where it was found).
Reading ReadCutting(const Delimiters& delimiters, const std::string& text) {
  Reading r{0, {}};
  if (text.empty() || !delimiters.BothSet()) return r;
  const std::string& col = delimiters.column;
  const std::string& row = delimiters.row;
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
    r.changes.push_back({true, at(slot), at(value)});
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
Reading ReadRows(const PairModel& start, const Delimiters& delimiters, const std::string& text) {
  Reading r{0, {}};
  if (text.empty() || !delimiters.BothSet()) return r;
  PairModel model = start;
  for (const std::string& row : Pieces(text, delimiters.row)) {
    if (row.empty()) continue;
    const std::vector<std::string> fields = Pieces(row, delimiters.column);
    const std::string& slot = fields[0];
    if (zfuzz::IsBlank(slot)) continue;
    std::string value;
    if (IsFacet(slot)) {
      for (std::size_t i = 1; i < fields.size(); ++i) {
        if (!value.empty()) value += delimiters.column;
        value += fields[i];
      }
    } else if (fields.size() > 1) {
      value = fields[1];
    }
    if (zfuzz::IsBlank(value)) {
      if (HasSlotIgnoringCase(model, slot)) continue;
      value.clear();
    }
    const Change change{false, slot, value};
    Apply(model, change);
    r.changes.push_back(change);
  }
  r.answer = 1;
  return r;
}

std::string Blob(const PairModel& m, const Delimiters& delimiters) {
  std::string blob;
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    if (!blob.empty()) blob += delimiters.row;
    blob += m.slots[i].first + delimiters.column + m.values[i].first;
  }
  return blob;
}

// Whether AddTextBlob reads the blob back into the same pairs: both delimiters set and not
// empty, at least one pair, and every cut lands on a written delimiter: no occurrence of the
// column delimiter starts inside a slot, and none of the row delimiter inside a value (an
// occurrence that starts there and runs into the delimiter behind it counts).
bool RoundTrips(const PairModel& m, const Delimiters& delimiters) {
  const std::string& col = delimiters.column;
  const std::string& row = delimiters.row;
  if (!delimiters.BothSet() || col.empty() || row.empty() || m.slots.empty()) return false;
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    if ((m.slots[i].first + col).find(col) != m.slots[i].first.size()) return false;
    const std::string& value = m.values[i].first;
    const std::string behind = i + 1 < m.slots.size() ? row : std::string();
    if ((value + behind).find(row) < value.size()) return false;
  }
  return true;
}

bool Same(CzoStrListPair& c, const PairModel& m) { return zfuzz::SamePairs(c, m); }

// The model of the container the blob target runs: the pairs, and the delimiters beside them.
struct BlobModel {
  PairModel pairs;
  Delimiters delimiters;
};

// The writer into a text, the length it announces, the writer into a buffer of exactly the
// given size, and (when the blob round-trips) the cutting reader reading it back.
void CheckWriter(CzoStrListPair& c, const BlobModel& m, zfuzz::Input& in,
                 const zfuzz::OneFailure& failure) {
  const Delimiters& delimiters = m.delimiters;
  const std::string blob = Blob(m.pairs, delimiters);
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

  unsigned long length = static_cast<unsigned long>(-1);
  if (delimiters.BothSet()) {
    length = 3;
    for (std::size_t i = 0; i < m.pairs.slots.size(); ++i)
      length +=
          static_cast<unsigned long>(m.pairs.slots[i].first.size() + delimiters.column.size() +
                                     m.pairs.values[i].first.size() + delimiters.row.size());
  }
  ZF_CHECK(c.GetTextBlobLen() == length);

  const std::size_t size = in.Below(static_cast<unsigned>(blob.size() + 3));
  zfuzz::ExactBuffer buffer(size);
  const zfuzz::FailureWatch copying(failure);
  const int copied = c.GetTextBlob(buffer.get(), size);
  if (size == 0 || (copied == 0 && copying.Hit())) {
    ZF_CHECK(copied == 0 && buffer.get()[0] == '\x7f');
  } else {
    ZF_CHECK(copied == 1 && buffer.Holds(blob.substr(0, size - 1)));
  }

  if (RoundTrips(m.pairs, delimiters) && !failure.Pending()) {
    CzoStrListPair back;
    back.SetDelimiters(delimiters.column.c_str(), delimiters.row.c_str());
    ZF_CHECK(back.AddTextBlob(blob.c_str()) == 1);
    PairModel fresh;
    for (std::size_t i = 0; i < m.pairs.slots.size(); ++i)
      fresh.Append(m.pairs.slots[i].first, m.pairs.values[i].first, 0);
    ZF_CHECK(Same(back, fresh));
  }
}

// One reading. When the failure hits it, the changes made before it stay: the container holds
// the model with the first k changes applied, answering 0, or all of them as without failure.
void Read(CzoStrListPair& c, BlobModel& m, bool cutting, const std::string& text,
          const zfuzz::OneFailure& failure) {
  const Reading r =
      cutting ? ReadCutting(m.delimiters, text) : ReadRows(m.pairs, m.delimiters, text);
  const zfuzz::FailureWatch watch(failure);
  const int answer =
      cutting ? c.AddTextBlob(text.c_str()) : c.AddTextBlobWithWorkaround(text.c_str());
  // The states a refusal may leave matter only when the failure hit the reading.
  zfuzz::Refused<PairModel> refused(watch.Hit() ? m.pairs : PairModel());
  for (const Change& change : r.changes) {
    Apply(m.pairs, change);
    if (watch.Hit()) refused.Also(m.pairs);
  }
  zfuzz::Settle(watch, answer, r.answer, m.pairs, refused,
                [&c](const PairModel& state) { return Same(c, state); });
}

// A blob written by the writer, read back by the cutting reader into a copy.
void CheckCopyReadsBack(CzoStrListPair& c, const BlobModel& m) {
  CzoStrListPair copy(c);
  ZF_CHECK(Same(copy, m.pairs));
  copy.RemoveAll();
  CzoString blob;
  ZF_CHECK(c.GetTextBlob(blob) == 1);
  if (blob.Text() != nullptr && RoundTrips(m.pairs, m.delimiters)) {
    ZF_CHECK(copy.AddTextBlob(blob.Text()) == 1);
    ZF_CHECK(Same(copy, m.pairs));
  }
}

}  // namespace

int zfuzz_blob(const std::uint8_t* data, std::size_t size) {
  zfuzz::LeakCheck leaks;
  zfuzz::OneFailure failure;
  zfuzz::Input in(data, size);
  const unsigned flags = in.Byte();
  BlobModel m;
  Delimiters& delimiters = m.delimiters;
  delimiters.column = in.Piece();
  delimiters.row = in.Piece();
  delimiters.hasColumn = (flags & 1) == 0;
  delimiters.hasRow = (flags & 2) == 0;
  const unsigned long nth = (flags & 4) != 0 ? 1 + in.Below(4096) : 0;
  {
    CzoStrListPair c;
    if (delimiters.hasColumn) c.SetColumnDelimiter(delimiters.column.c_str());
    if (delimiters.hasRow) c.SetRowDelimiter(delimiters.row.c_str());
    ZF_CHECK(Same(c, m.pairs));
    failure.Arm(nth);
    while (!in.Done()) {
      const unsigned op = in.Byte() % 4;
      const std::string text = in.Piece();
      if (op == 0 || op == 1)
        Read(c, m, op == 0, text, failure);
      else if (op == 2)
        CheckWriter(c, m, in, failure);
      else if (!failure.Pending())
        CheckCopyReadsBack(c, m);
    }
  }
  return 0;
}
