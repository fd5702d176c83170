// blob_reader.cpp - the two readers of a text blob: AddTextBlob, which cuts pairs as they
// come, and AddTextBlobWithWorkaround, which reads rows and fields through SetValue.
#include <cstring>
#include <set>

#include "ascii.h"
#include "check.h"
#include "heap.h"
#include "list_ring.h"
#include "text_search.h"
#include "zolista/case_less.h"
#include "zolista/strlistpair.h"

namespace {

using zl::DelimiterSearch;
using zl::is_blank;
using zl::text_of;

// What both blob readers start from: a working copy of the text, cut in place as it is read,
// and a search for each delimiter. Nothing to read (Ready() false, and the reader answers 0)
// for a null or empty text, an unset delimiter, or a heap that cannot hold the copy.
class BlobCopy {
 public:
  BlobCopy(const char* text, const char* column, const char* row)
      : copy_(text != nullptr && *text != '\0' && column != nullptr && row != nullptr
                  ? zl::heap_strdup(text)
                  : nullptr),
        end_(copy_ != nullptr ? copy_.get() + std::strlen(copy_.get()) : nullptr),
        column_(copy_ != nullptr ? column : ""),
        row_(copy_ != nullptr ? row : "") {}

  bool Ready() const { return copy_ != nullptr; }
  char* Begin() const { return copy_.get(); }
  char* End() const { return end_; }
  const DelimiterSearch& Column() const { return column_; }
  const DelimiterSearch& Row() const { return row_; }

 private:
  const zl::HeapText copy_;
  char* const end_;
  const DelimiterSearch column_;
  const DelimiterSearch row_;
};

// One pair of the cutting reader, cut out of its working text in place: slot and value end in
// zeros; `next` is where the following pair starts, null at the end of the text.
struct BlobCut {
  char* slot;
  char* value;
  char* next;
};

// Cuts the pair that starts at `p` (in [p, end)): the column delimiter is searched first, to
// the end of the text, then the row delimiter from the value's start; without a column
// delimiter, the row delimiter from the slot's start ends the slot and the value is empty.
// `columnLeft` false skips the column search (an earlier one failed, so this one would);
// it is updated.
BlobCut cut_pair(char* p, char* end, const DelimiterSearch& column, const DelimiterSearch& row,
                 bool& columnLeft) {
  BlobCut cut{p, nullptr, nullptr};
  char* const columnAt = columnLeft ? column.Find(p, end) : nullptr;
  columnLeft = columnAt != nullptr;
  if (columnAt != nullptr) {
    *columnAt = '\0';
    cut.value = columnAt + column.Delimiter().size();
  }
  char* const rowAt = row.Find(columnAt != nullptr ? cut.value : p, end);
  if (rowAt != nullptr) {
    *rowAt = '\0';
    cut.next = rowAt + row.Delimiter().size();
  }
  if (columnAt == nullptr) cut.value = rowAt != nullptr ? rowAt : end;
  return cut;
}

// The pieces of [begin, end) between occurrences of a delimiter, found left to right without
// overlap; the empty piece after a final delimiter is not a piece. An empty delimiter splits
// nothing. The text must not be empty.
class PieceScanner {
 public:
  PieceScanner(char* begin, char* end, const DelimiterSearch& delimiter)
      : pos_(begin), end_(end), delimiter_(delimiter) {}

  // The next piece as [*start, *stop); false when there is none.
  bool Next(char** start, char** stop) {
    if (pos_ == nullptr) return false;
    *start = pos_;
    const std::size_t size = delimiter_.Delimiter().size();
    char* found = size == 0 ? nullptr : delimiter_.Find(pos_, end_);
    if (found == nullptr) {
      *stop = end_;
      pos_ = nullptr;
    } else {
      *stop = found;
      pos_ = found + size == end_ ? nullptr : found + size;
    }
    return true;
  }

 private:
  char* pos_;
  char* end_;
  const DelimiterSearch& delimiter_;
};

// The value of a row of the row reader, zero-terminated in place: for a facet slot the
// remaining fields rejoined with the column delimiter, empty leading fields leaving no
// delimiter behind (the row from its first non-empty field after the slot to its last
// field); otherwise the second field. The empty text at `slotStop`, the end of the slot
// field, when there is none. `fields` has just given the slot field.
char* row_value(PieceScanner& fields, char* slotStop, bool facet) {
  char* value = slotStop;
  char* valueStop = slotStop;
  char *field, *fieldStop;
  if (facet) {
    bool started = false;
    while (fields.Next(&field, &fieldStop)) {
      if (!started && field != fieldStop) {
        value = field;
        started = true;
      }
      if (started) valueStop = fieldStop;
    }
  } else if (fields.Next(&field, &fieldStop)) {
    value = field;
    valueStop = fieldStop;
  }
  *valueStop = '\0';
  return value;
}

// Whether a slot equal ignoring case is present (what CStrList::IsMember answers for the slot
// list), in O(log n) instead of a walk per question: a set of the slot texts under the lists'
// case-insensitive order, built at the first question and told of every slot added after.
// When the heap cannot hold the set, the questions go to the list's walk.
class SlotPresence {
 public:
  bool Contains(CStrList& slots, const char* slot) {
    if (!built_) {
      built_ = true;
      if (!zl::heap_try([&] { fill(slots); })) giveUp();
    }
    return usable_ ? texts_.find(slot) != texts_.end() : slots.IsMember(slot) != 0;
  }

  void Add(const char* slot) {
    if (built_ && usable_ && !zl::heap_try([&] { texts_.emplace(slot); })) giveUp();
  }

 private:
  void fill(CStrList& slots) {
    for (CListNode* n = slots.GetFirst(); n != nullptr; n = slots.GetNext(n))
      texts_.emplace(text_of(n));
  }
  void giveUp() {
    usable_ = false;
    texts_.clear();
  }

  std::set<zolista::HeapString, zolista::CaseLess, zolista::HeapAllocator<zolista::HeapString>>
      texts_;
  bool built_ = false;
  bool usable_ = true;
};

}  // namespace

int CzoStrListPair::AddTextBlob(const char* text) {
  const BlobCopy blob(text, ColumnDelimiter(), RowDelimiter());
  if (!blob.Ready()) return 0;
  // Once a column search from some point fails, every later one fails too: remembering it
  // keeps the reading linear in the text.
  bool columnLeft = true;
  for (char* p = blob.Begin(); p != nullptr;) {
    const BlobCut cut = cut_pair(p, blob.End(), blob.Column(), blob.Row(), columnLeft);
    if (*cut.slot == '\0' || !appendPair(cut.slot, cut.value, 0)) return 0;
    p = cut.next;
  }
  return 1;
}

int CzoStrListPair::AddTextBlobWithWorkaround(const char* text) {
  const BlobCopy blob(text, ColumnDelimiter(), RowDelimiter());
  if (!blob.Ready()) return 0;
  SlotPresence present;
  PieceScanner rows(blob.Begin(), blob.End(), blob.Row());
  char *rowStart, *rowStop;
  while (rows.Next(&rowStart, &rowStop)) {
    if (rowStart == rowStop) continue;
    PieceScanner fields(rowStart, rowStop, blob.Column());
    char *slot, *slotStop;
    fields.Next(&slot, &slotStop);
    *slotStop = '\0';
    if (is_blank(slot)) continue;
    const char* value = row_value(fields, slotStop, IsFacetSlot(slot) != 0);
    const unsigned long before = GetLength();
    int answer = 1;
    if (!is_blank(value))
      answer = SetValue(slot, value, 0);
    else if (!present.Contains(m_slots, slot))
      answer = SetValue(slot, "", 0);
    if (GetLength() != before) present.Add(slot);
    if (answer == 0) return 0;
  }
  return 1;
}
