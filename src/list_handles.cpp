// list_handles.cpp - string lists behind untyped handles: one list, or parallel slot/value
// (and three-column) lists.
//
// Every function refuses a null handle, and a null text, with its fixed failure result and
// changes nothing. An insertion that cannot get its memory leaves the list as it was and
// answers failure; operations of several steps (the slot/value pairs, the list copies) undo
// their earlier steps, so no list is left half changed.
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "ascii.h"
#include "check.h"
#include "dump_file.h"
#include "heap.h"
#include "hostutil.h"
#include "list_ring.h"
#include "node_array.h"
#include "number_order.h"
#include "text_limits.h"
#include "zolista/strlist.h"
#include "zolista/zolista.h"

namespace {

using zolista::HeapAllocator;
template <class T>
using HeapVector = std::vector<T, HeapAllocator<T>>;

CStrList* as_list(void* handle) { return static_cast<CStrList*>(handle); }
char* as_text(const char* text) { return const_cast<char*>(text); }

// A new empty list, or null when it (or its sentinel) cannot be allocated.
CStrList* new_list() {
  CStrList* list = new CStrList;
  if (list != nullptr && !zl::ListRing::HasSentinel(*list)) {
    delete list;
    return nullptr;
  }
  return list;
}

// Removes the elements from position `keep` to the end: undoes appends that ran.
void truncate(CStrList* list, unsigned long keep) {
  while (list->GetLength() > keep) zl::remove_last(*list);
}

// Removes the first `count` elements.
void drop_front(CStrList* list, unsigned long count) {
  for (; count > 0; --count) list->Remove(list->GetFirst());
}

// Appends every element of source to destination, through its virtual AppendList (which
// copies a list appended to itself from a snapshot). Answers 1 when all arrived; otherwise
// removes what did and answers 0.
int append_all(CStrList* destination, CStrList* source) {
  unsigned long before = destination->GetLength();
  unsigned long expected = before + source->GetLength();
  destination->AppendList(*source, 0);
  if (destination->GetLength() == expected) return 1;
  truncate(destination, before);
  return 0;
}

// Answers `list` when `count` elements arrived in it, else destroys it and answers null.
CStrList* complete_or_null(CStrList* list, unsigned long count) {
  if (list != nullptr && list->GetLength() != count) {
    delete list;
    return nullptr;
  }
  return list;
}

// Puts a copy of `text` last (prepended: first) through the list's virtual path; 1 when the
// list grew, 0 when the copy or its node could not be had.
int appended(CStrList* list, const char* text, unsigned long data) {
  return zl::inserted(*list, [&] { list->Append(text, data); });
}

int prepended(CStrList* list, const char* text, unsigned long data) {
  return zl::inserted(*list, [&] { list->Prepend(as_text(text), data); });
}

// Appends the lines of `text`, cut in place in one working copy at every line feed; a final
// line feed ends the last element and starts none (as taking elements off the front one by
// one does). False when the heap runs out.
bool append_lines(CStrList* list, const char* text) {
  const zl::HeapText work(list_copy(text));
  if (work == nullptr) return false;
  for (char* element = work.get(); *element != '\0';) {
    char* end = std::strchr(element, '\n');
    if (end != nullptr) *end = '\0';
    if (!appended(list, element, 0)) return false;
    element = end != nullptr ? end + 1 : element + std::strlen(element);
  }
  return true;
}

// The index of slot in slots (compared ignoring case), or -1.
long slot_index(CStrList* slots, const char* slot) {
  return slot == nullptr ? -1 : slots->FindPos(as_text(slot));
}

// ---------------------------------------------------------------------------------------
// Slot sorting. The quicksort runs over an array of the slots' keys, each read once from its
// node (a text's first eight bytes folded and packed into one word, or the number), so a
// comparison seldom leaves the array and none walks a list. Every exchange of two slot
// positions is mirrored at the same value positions when both exist (as a swap of the value
// nodes found by position would be). Both lists are then relinked in the sorted order in one
// pass each.
//
// The recursion goes into the smaller part and loops on the larger, so its depth stays
// logarithmic; the two parts are disjoint, so the order in which they are sorted does not
// change the outcome. A range still unsorted after 2 * (bits of n) partitions of its own is
// heapsorted, every move again an exchange of two positions mirrored in the values: keys
// built against the middle pivot cannot make the sort quadratic, and every input that stays
// within that depth is sorted by exactly the quicksort's exchanges.

// A slot's text: its first eight bytes with letters folded, first byte highest (a shorter
// text padded with zero bytes), so that comparing two prefixes compares like stricmp.
struct TextKey {
  std::uint64_t prefix;
  const char* text;
  std::size_t index;  // the slot's position before the sort

  static TextKey Of(const char* text, std::size_t index) {
    return {zl::text_head(text, zl::ascii_lower), text, index};
  }
  // stricmp's sign. Equal prefixes with a zero last byte hold two whole, equal texts.
  static int Compare(const TextKey& a, const TextKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return (a.prefix & 0xFF) == 0 ? 0 : zl::stricmp(a.text + 8, b.text + 8);
  }
};

// A slot's number: what the host's convert_to_double gives, 0.0 when it fails. NaN comes
// after every number and equals every other NaN (zl::number_compare).
struct NumberKey {
  double number;
  std::size_t index;

  static NumberKey Of(const char* text, std::size_t index) {
    double number = 0.0;
    if (convert_to_double(text, &number) != 0) number = 0.0;
    return {number, index};
  }
  static int Compare(const NumberKey& a, const NumberKey& b) {
    return zl::number_compare(a.number, b.number);
  }
};

template <class Key>
class SlotSort {
 public:
  explicit SlotSort(bool ascending) : ascending_(ascending) {}

  // Reads the nodes of both lists and the slots' keys; false when memory fails.
  bool Load(CStrList* slots, CStrList* values) {
    if (!zl::gather_nodes(*slots, slot_nodes_) ||
        !zl::gather_nodes(*values, value_nodes_, slots->GetLength()))
      return false;
    return zl::heap_try([&] {
      keys_.reserve(slot_nodes_.size());
      for (std::size_t k = 0; k < slot_nodes_.size(); ++k)
        keys_.push_back(Key::Of(zl::text_of(slot_nodes_[k]), k));
      value_order_.resize(value_nodes_.size());
      for (std::size_t k = 0; k < value_order_.size(); ++k) value_order_[k] = k;
    });
  }

  void Sort() {
    int depth = 0;
    for (std::size_t n = keys_.size(); n > 0; n >>= 1) depth += 2;
    sort(0, static_cast<long>(keys_.size()) - 1, depth);
  }

  void Arrange(CStrList* slots, CStrList* values) {
    relink(*slots, slot_nodes_.back(), keys_.size(),
           [&](std::size_t k) { return slot_nodes_[keys_[k].index]; });
    if (!value_nodes_.empty())
      relink(*values, value_nodes_.back(), value_order_.size(),
             [&](std::size_t k) { return value_nodes_[value_order_[k]]; });
  }

 private:
  // Links the first `count` nodes of `list` anew in the order node_at(0) .. node_at(count - 1)
  // (a permutation of them, `last` the last of them as they stand); the nodes behind them stay.
  template <class NodeAt>
  static void relink(CDLList& list, CListNode* last, std::size_t count, NodeAt node_at) {
    CListNode* const rest = zl::ListRing::Next(last);
    zl::ListRing::Relinker ring(list);
    for (std::size_t k = 0; k < count; ++k) ring.Add(node_at(k));
    ring.Close(rest);
  }

  void sort(long lo, long hi, int depth) {
    while (lo < hi) {
      if (depth-- == 0) {
        heapsort(lo, hi);
        return;
      }
      long i = lo, j = hi;
      partition(lo, hi, i, j);
      if (j - lo < hi - i) {
        sort(lo, j, depth);
        lo = i;
      } else {
        sort(i, hi, depth);
        hi = j;
      }
    }
  }

  // In the direction of the sort: a comes before b.
  bool before(const Key& a, const Key& b) const {
    const int order = Key::Compare(a, b);
    return ascending_ ? order < 0 : order > 0;
  }
  const Key& at(long position) const { return keys_[static_cast<std::size_t>(position)]; }

  void partition(long lo, long hi, long& i, long& j) {
    const Key pivot = at(lo + (hi - lo) / 2);
    while (i <= j) {
      while (i < hi && before(at(i), pivot)) ++i;
      while (j > lo && before(pivot, at(j))) --j;
      if (i <= j) {
        if (Key::Compare(at(i), at(j)) != 0) exchange(i, j);
        ++i;
        --j;
      }
    }
  }

  // Sorts lo..hi through a heap whose k-th entry is position lo + k, the entry that sorts
  // last on top.
  void heapsort(long lo, long hi) {
    const long size = hi - lo + 1;
    for (long root = size / 2 - 1; root >= 0; --root) sift(lo, root, size);
    for (long end = size - 1; end > 0; --end) {
      exchange(lo, lo + end);
      sift(lo, 0, end);
    }
  }
  void sift(long lo, long root, long size) {
    for (long child; (child = 2 * root + 1) < size; root = child) {
      if (child + 1 < size && before(at(lo + child), at(lo + child + 1))) ++child;
      if (!before(at(lo + root), at(lo + child))) return;
      exchange(lo + root, lo + child);
    }
  }

  void exchange(long i, long j) {
    std::size_t a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
    std::swap(keys_[a], keys_[b]);
    if (a < value_order_.size() && b < value_order_.size())
      std::swap(value_order_[a], value_order_[b]);
  }

  bool ascending_;
  zl::NodeArray slot_nodes_, value_nodes_;
  HeapVector<Key> keys_;
  HeapVector<std::size_t> value_order_;
};

// Writes `text` in single quotes, or NULL for a null text, then `after`.
void dump_text(zl::DumpFile& file, const void* text, const char* after) {
  // A string list links no null item, so the slot and value texts are never null here.
  if (ZL_NEVER(text == nullptr))
    file.Print("NULL%s", after);
  else
    file.Print("'%s'%s", static_cast<const char*>(text), after);
}

// The dump's line of every slot, "[position] 'slot' : 'value'", the value while the value
// list lasts; either list may be null (no slots: no lines).
void dump_pairs(zl::DumpFile& file, CStrList* slots, CStrList* values) {
  if (slots == nullptr) return;
  CListNode* value = values != nullptr ? values->GetFirst() : nullptr;
  int position = 0;
  for (CListNode* n = slots->GetFirst(); n != nullptr; n = slots->GetNext(n), ++position) {
    file.Print("\n[%d] ", position);
    dump_text(file, n->Item(), " : ");
    if (value == nullptr) continue;
    dump_text(file, value->Item(), "");
    value = values->GetNext(value);
  }
}

template <class Key>
int sorted(CStrList* slots, CStrList* values, bool ascending) {
  SlotSort<Key> sort(ascending);
  if (!sort.Load(slots, values)) return 0;
  sort.Sort();
  sort.Arrange(slots, values);
  return 1;
}

int sort_slots(void* slots, void* values, int ascending, bool numeric) {
  if (slots == nullptr || values == nullptr) return 0;
  CStrList* slot_list = as_list(slots);
  if (slot_list->GetLength() < 2) return 0;
  // Against itself every mirrored exchange undoes the one before it: the list stays.
  if (slots == values) return 1;
  return numeric ? sorted<NumberKey>(slot_list, as_list(values), ascending != 0)
                 : sorted<TextKey>(slot_list, as_list(values), ascending != 0);
}

}  // namespace

extern "C" {

void* list2_create(void) { return new_list(); }

void list2_delete(void* list) { delete as_list(list); }

void* list2_copy(void* list) {
  if (list == nullptr) return nullptr;
  CStrList* copy = as_list(list)->Copy();
  // CStrList::Copy already answers null for a copy without its sentinel.
  if (copy != nullptr && ZL_NEVER(!zl::ListRing::HasSentinel(*copy))) {
    delete copy;
    return nullptr;
  }
  return complete_or_null(copy, as_list(list)->GetLength());
}

int list2_copy_s(void* source, void* destination) {
  if (source == nullptr || destination == nullptr) return 0;
  if (source == destination) return 1;  // already a copy of itself
  CStrList* to = as_list(destination);
  unsigned long old = to->GetLength();
  if (!append_all(to, as_list(source))) return 0;
  drop_front(to, old);
  return 1;
}

void* list2_copy_sorted(void* list) {
  if (list == nullptr) return nullptr;
  CStrList* copy = new_list();
  if (copy != nullptr) copy->AppendSortList(*as_list(list));
  return complete_or_null(copy, as_list(list)->GetLength());
}

int list2_reverse(void* list) {
  if (list == nullptr) return 0;
  as_list(list)->Reverse();
  return 1;
}

int list2_add_item(void* list, const char* text, int position, unsigned long data) {
  if (list == nullptr || text == nullptr) return 0;
  CStrList* l = as_list(list);
  if (position <= 0) return prepended(l, text, data);
  if (static_cast<unsigned long>(position) < l->GetLength())
    return l->InsertAt(static_cast<unsigned long>(position), as_text(text), data);
  return appended(l, text, data);
}

int list2_add_item_c(void* list, const char* text, const char* after, unsigned long data) {
  if (list == nullptr || text == nullptr || after == nullptr) return 0;
  CStrList* l = as_list(list);
  CListNode* found = l->Find(as_text(after));
  CListNode* next = found != nullptr ? l->GetNext(found) : nullptr;
  if (next == nullptr) return appended(l, text, data);
  return zl::inserted(*l, [&] { l->Insert(next, as_text(text), data); });
}

int list2_replace_data(void* list, const char* text, unsigned long data) {
  if (list == nullptr || text == nullptr) return 0;
  return as_list(list)->SetData(as_text(text), data);
}

int list2_replace_data_location(void* list, unsigned long position, const char* text,
                                unsigned long data) {
  if (list == nullptr || text == nullptr) return 0;
  CStrList* l = as_list(list);
  if (position >= l->GetLength()) return 0;
  return l->SetAt(position, as_text(text), data);
}

int list2_append_to_end(void* list, const char* text, unsigned long data) {
  if (list == nullptr || text == nullptr) return 0;
  return appended(as_list(list), text, data);
}

void* list2_append(void* list, const char* text, unsigned long data) {
  if (list == nullptr || text == nullptr) return nullptr;
  return prepended(as_list(list), text, data) ? list : nullptr;
}

long list2_add_sorted(void* list, const char* text, unsigned long data) {
  if (list == nullptr || text == nullptr) return -1;
  return as_list(list)->AddSorted(as_text(text), data);
}

int list2_append_lists(void* destination, void* source) {
  if (destination == nullptr || source == nullptr) return 0;
  return append_all(as_list(destination), as_list(source));
}

char* list2_pop_first(void* list, unsigned long* data) {
  if (list == nullptr) return nullptr;
  CStrList* l = as_list(list);
  CListNode* first = l->GetFirst();
  if (first == nullptr) return nullptr;
  char* text = list_copy(zl::text_of(first));
  if (text == nullptr) return nullptr;
  if (data != nullptr) *data = first->Data();
  l->Remove(first);
  return text;
}

int list2_delete_item(void* list, const char* text) {
  if (list == nullptr || text == nullptr) return 0;
  return as_list(list)->Delete(as_text(text));
}

int list2_delete_item_location(void* list, unsigned long position) {
  if (list == nullptr) return 0;
  CListNode* node = as_list(list)->GetAt(position);
  if (node == nullptr) return 0;
  as_list(list)->Remove(node);
  return 1;
}

int list2_empty(void* list) { return list == nullptr ? 0 : as_list(list)->IsEmpty(); }

unsigned long list2_length(void* list) { return list == nullptr ? 0 : as_list(list)->GetLength(); }

int list2_member(void* list, const char* text) {
  return list == nullptr ? 0 : as_list(list)->IsMember(text);
}

unsigned long list2_get_data(void* list, const char* text) {
  unsigned long data = 0;
  if (list != nullptr && text != nullptr) as_list(list)->GetData(as_text(text), data);
  return data;
}

char* list2_get_item(void* list, unsigned long position, unsigned long* data) {
  if (list == nullptr) return nullptr;
  CListNode* node = as_list(list)->GetAt(position);
  if (node == nullptr) return nullptr;
  if (data != nullptr) *data = node->Data();
  return static_cast<char*>(node->Item());
}

long list2_get_item_location(void* list, const char* text) {
  if (list == nullptr) return 0;
  return text == nullptr ? -1 : as_list(list)->FindPos(as_text(text));
}

void* list2_from_list(const char* text) {
  CStrList* list = new_list();
  if (list == nullptr || text == nullptr) return list;
  if (append_lines(list, text)) return list;
  delete list;
  return nullptr;
}

char* list2_to_list(void* list) {
  if (list == nullptr) return nullptr;
  CStrList* l = as_list(list);
  const zl::TextLength measure = zl::join_length(*l, 1);  // of the text as it is written below
  if (!measure.Fits()) return nullptr;
  char* text = static_cast<char*>(zl::heap_alloc(measure.Length() + 1));
  if (text == nullptr) return nullptr;
  // Each element as list_append adds it: a line feed first unless the text so far is empty
  // (so leading empty elements leave no trace), none after the last.
  std::size_t end = 0;
  for (CListNode* n = l->GetFirst(); n != nullptr; n = l->GetNext(n)) {
    const char* element = zl::text_of(n);
    std::size_t length = std::strlen(element);
    if (end > 0) text[end++] = '\n';
    std::memcpy(text + end, element, length);
    end += length;
  }
  text[end] = '\0';
  return text;
}

void list2_display_list(void* list, const char* title) {
  if (list != nullptr) as_list(list)->DisplayList(as_text(title));
}

int list2_add_slot_value(void* slots, void* values, const char* slot, const char* value,
                         unsigned long data) {
  if (slots == nullptr || values == nullptr || slot == nullptr || value == nullptr) return 0;
  long index = slot_index(as_list(slots), slot);
  if (index >= 0)
    return list2_replace_data_location(values, static_cast<unsigned long>(index), value, data);
  if (!appended(as_list(slots), slot, 0)) return 0;
  if (appended(as_list(values), value, data)) return 1;
  truncate(as_list(slots), as_list(slots)->GetLength() - 1);
  return 0;
}

int list2_modify_slot_value(void* slots, void* values, const char* slot, const char* value,
                            unsigned long data) {
  if (slots == nullptr || values == nullptr || value == nullptr) return 0;
  long index = slot_index(as_list(slots), slot);
  if (index < 0) return 0;
  return list2_replace_data_location(values, static_cast<unsigned long>(index), value, data);
}

char* list2_get_slot_value(void* slots, void* values, const char* slot, unsigned long* data) {
  if (slots == nullptr || values == nullptr) return nullptr;
  long index = slot_index(as_list(slots), slot);
  if (index < 0) return nullptr;
  return list2_get_item(values, static_cast<unsigned long>(index), data);
}

int list2_delete_slot(void* slots, void* values, const char* slot) {
  if (slots == nullptr || values == nullptr) return 0;
  long index = slot_index(as_list(slots), slot);
  if (index < 0) return 0;
  list2_delete_item_location(slots, static_cast<unsigned long>(index));
  return list2_delete_item_location(values, static_cast<unsigned long>(index));
}

int list2_dump_slots(const char* path, void* slots, void* values) {
  zl::DumpFile file(path);
  if (!file.IsOpen()) return 0;
  file.Print("LIST2 dump\n Length slots=%d, values=%d\n", static_cast<int>(list2_length(slots)),
             static_cast<int>(list2_length(values)));
  dump_pairs(file, as_list(slots), as_list(values));
  file.Print("\n");
  return file.Commit() ? 1 : 0;
}

int list2_sort_slots_text(void* slots, void* values, int ascending) {
  return sort_slots(slots, values, ascending, false);
}

int list2_sort_slots_numeric(void* slots, void* values, int ascending) {
  return sort_slots(slots, values, ascending, true);
}

int list3_add_slot_value(void* first, void* second, void* third, const char* firstText,
                         const char* secondText, const char* text, unsigned long data) {
  if (first == nullptr || second == nullptr || third == nullptr) return 0;
  if (firstText == nullptr || secondText == nullptr || text == nullptr) return 0;
  CStrList* a = as_list(first);
  CStrList* b = as_list(second);
  CStrList* c = as_list(third);
  if (a->GetLength() != b->GetLength() || b->GetLength() != c->GetLength()) return 0;
  unsigned long row = 0;
  CListNode* x = a->GetFirst();
  CListNode* y = b->GetFirst();
  for (; x != nullptr; x = a->GetNext(x), y = b->GetNext(y), ++row) {
    if (zl::stricmp(zl::text_of(x), firstText) == 0 && zl::stricmp(zl::text_of(y), secondText) == 0)
      break;
  }
  if (x == nullptr) return 0;
  // The new element goes in before the old one leaves, so a refused copy changes nothing.
  return c->SetAt(row, as_text(text), data);
}

}  // extern "C"
