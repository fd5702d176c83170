// target_textlist.cpp - text lists: CStrList's splitting and joins, and every list_
// function, against models over std::string, with every buffer a heap block of exactly the
// size the function may use.
//
// Input: a flags byte (bit 0: one allocation failure at the point given by the next two
// bytes), then steps of an operation byte and its arguments.
#include <cstring>
#include <string>
#include <vector>

#include "zfuzz.h"
#include "zolista/strlist.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"

namespace {

using Items = std::vector<std::string>;

// The pieces of a non-empty text between delimiters (non-empty), left to right, without the
// empty piece after a final delimiter.
Items Split(const std::string& text, const std::string& delimiter) {
  Items pieces;
  for (std::size_t p = 0;;) {
    const std::size_t found = text.find(delimiter, p);
    pieces.push_back(text.substr(p, found == std::string::npos ? found : found - p));
    if (found == std::string::npos) break;
    p = found + delimiter.size();
    if (p == text.size()) break;
  }
  return pieces;
}

// Every element of a non-empty text list, the empty one after a final separator included.
Items Elements(const std::string& list, char separator) {
  Items elements;
  std::size_t p = 0;
  for (;;) {
    const std::size_t found = separator == '\0' ? std::string::npos : list.find(separator, p);
    elements.push_back(list.substr(p, found == std::string::npos ? found : found - p));
    if (found == std::string::npos) break;
    p = found + 1;
  }
  return elements;
}

bool Contains(const Items& items, const std::string& text) {
  for (const std::string& item : items)
    if (item == text) return true;
  return false;
}

// Whether every item of `sub` (a text list whose final line feed starts no item) is one of
// `elements`.
bool AllItemsIn(const std::string& sub, const Items& elements) {
  for (std::size_t p = 0; p < sub.size();) {
    const std::size_t end = sub.find('\n', p);
    if (!Contains(elements, sub.substr(p, end == std::string::npos ? end : end - p))) return false;
    if (end == std::string::npos) break;
    p = end + 1;
  }
  return true;
}

std::string Join(const Items& items, const std::string& delimiter, bool skipEmptyFront) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (skipEmptyFront ? !joined.empty() : i > 0) joined += delimiter;
    joined += items[i];
  }
  return joined;
}

bool SameList(CStrList& list, const Items& model) {
  if (list.GetLength() != model.size()) return false;
  std::size_t i = 0;
  for (CListNode* n = list.GetFirst(); n != nullptr; n = list.GetNext(n), ++i)
    if (model[i] != static_cast<const char*>(n->Item()) || n->Data() != 0) return false;
  return i == model.size();
}

// A heap copy of `text` in a block of exactly `size` bytes (at least its length + 1).
struct TextBuffer : zfuzz::ExactBuffer {
  TextBuffer(const std::string& text, std::size_t size) : zfuzz::ExactBuffer(size) {
    std::memcpy(get(), text.c_str(), text.size() + 1);
  }
};

void Splitting(CStrList& list, Items& model, zfuzz::Input& in, bool byChar,
               const zfuzz::OneFailure& failure) {
  std::string delimiter;
  const char c = static_cast<char>(in.Byte());
  if (byChar)
    delimiter.assign(1, c);
  else
    delimiter = in.Piece();
  const std::string text = in.Piece();
  const bool splits = !text.empty() && !delimiter.empty() && delimiter[0] != '\0';
  const zfuzz::FailureWatch watch(failure);
  const int answer = byChar ? list.AddTextList(text.c_str(), c)
                            : list.AddTextList(text.c_str(), delimiter.c_str());
  // Stopped by the failure, the list holds the pieces appended before it.
  zfuzz::Refused<Items> refused(watch.Hit() ? model : Items());
  for (const std::string& piece : splits ? Split(text, delimiter) : Items()) {
    model.push_back(piece);
    if (watch.Hit()) refused.Also(model);
  }
  zfuzz::Settle(watch, answer, splits ? 1 : 0, model, refused,
                [&list](const Items& state) { return SameList(list, state); });
}

void Joining(CStrList& list, const Items& model, zfuzz::Input& in,
             const zfuzz::OneFailure& failure) {
  const bool nullDelimiter = in.Byte() % 8 == 0;
  const std::string delimiter = in.Piece();
  const char* d = nullDelimiter ? nullptr : delimiter.c_str();
  const std::string joined = Join(model, delimiter, false);
  unsigned long room = 1;
  for (const std::string& item : model)
    room += static_cast<unsigned long>(item.size() + delimiter.size());
  ZF_CHECK(list.GetTextListLen(d) == (nullDelimiter ? static_cast<unsigned long>(-1) : room));

  const std::size_t size = in.Below(static_cast<unsigned>(room + 2));
  zfuzz::ExactBuffer buffer(size);
  const int answer = list.GetTextList(buffer.get(), size, d);
  if (size == 0 || nullDelimiter) {
    ZF_CHECK(answer == 0 && buffer.get()[0] == '\x7f');
  } else if (size >= room) {
    ZF_CHECK(answer == 1 && buffer.Holds(joined));
  } else {
    // The first size - 1 bytes of the join, zero-padded, and a zero at the end.
    std::string expected = joined.substr(0, size - 1);
    expected.resize(size, '\0');
    ZF_CHECK(answer == 0 && std::memcmp(buffer.get(), expected.data(), size) == 0);
  }

  CzoString text("x");
  const zfuzz::FailureWatch watch(failure);
  const int made = list.GetTextList(text, d);
  if (made == 0 && watch.Hit()) {
    ZF_CHECK(text.Text() == nullptr);
  } else if (nullDelimiter) {
    ZF_CHECK(made == 0 && text.Text() != nullptr && *text.Text() == '\0');
  } else {
    ZF_CHECK(made == 1 && text.Text() != nullptr && Join(model, delimiter, true) == text.Text());
  }
}

void Indexing(CStrList& list, const Items& model, zfuzz::Input& in) {
  const std::string text = in.Text();
  long expected = -1;
  for (std::size_t i = 0; i < model.size() && !text.empty(); ++i)
    if (!model[i].empty() && zfuzz::CompareFolded(model[i], text) == 0) {
      expected = static_cast<long>(i);
      break;
    }
  ZF_CHECK(list.GetTextIndex(text.c_str()) == expected);
}

// The text list functions on the list `L`, which the steps change as the model says.
void Appending(std::string& L, zfuzz::Input& in, bool unique) {
  const std::string element = in.Piece();
  const bool adds = !unique || L.empty() || !AllItemsIn(element, Elements(L, '\n'));
  const std::string expected = !adds ? L : L.empty() ? element : L + "\n" + element;
  TextBuffer buffer(L, L.empty() ? element.size() + 1 : L.size() + element.size() + 2);
  if (unique)
    ZF_CHECK(list_append_without_duplicates(buffer.get(), element.c_str()) == (adds ? 1 : 0));
  else
    list_append(buffer.get(), element.c_str());
  ZF_CHECK(std::string(buffer.get()) == expected);
  L = expected;
}

// list_pop_first_delimited_by_str: the element before the first occurrence of a separator
// string of one or more characters.
void PopByString(std::string& L, zfuzz::Input& in) {
  const std::string sep = in.Piece();
  const std::size_t cut = sep.empty() ? std::string::npos : L.find(sep);
  const std::string element = sep.empty() ? std::string() : L.substr(0, cut);
  zfuzz::ExactBuffer out(element.size() + 1);
  TextBuffer buffer(L, L.size() + 1);
  const int answer = list_pop_first_delimited_by_str(buffer.get(), sep.c_str(), out.get());
  if (sep.empty()) {
    ZF_CHECK(answer == 0 && out.get()[0] == '\x7f' && std::string(buffer.get()) == L);
    return;
  }
  ZF_CHECK(answer == 1 && out.Holds(element));
  L = cut == std::string::npos ? std::string() : L.substr(cut + sep.size());
  ZF_CHECK(std::string(buffer.get()) == L);
}

// The four forms of taking off the first or the last element.
struct PopForms {
  void (*lineFeed)(char*, char*);
  void (*delimited)(char*, char, char*);
  void (*lineFeedBounded)(char*, char*, size_t);
  void (*delimitedBounded)(char*, char, char*, size_t);
};
const PopForms kPopFirst{list_pop_first, list_pop_first_delimited, list_pop_first_s,
                         list_pop_first_delimited_s};
const PopForms kPopLast{list_pop_last, list_pop_last_delimited, list_pop_last_s,
                        list_pop_last_delimited_s};

// A pop of the first or last element, the element buffer exactly as large as the element
// and its zero (the bounded forms: as large as the input says).
void Pop(std::string& L, zfuzz::Input& in, bool first) {
  const unsigned form = in.Byte() % 3;  // line feed, separator, bounded
  const char separator = form == 0 ? '\n' : static_cast<char>(in.Byte());
  const std::size_t npos = std::string::npos;
  const std::size_t cut = separator == '\0' ? npos : first ? L.find(separator) : L.rfind(separator);
  const std::string element = first ? L.substr(0, cut) : cut == npos ? L : L.substr(cut + 1);
  const std::string rest = cut == npos ? std::string()
                           : first     ? L.substr(cut + 1)
                                       : L.substr(0, cut);
  const PopForms& pop = first ? kPopFirst : kPopLast;
  TextBuffer buffer(L, L.size() + 1);
  if (form == 2) {
    const std::size_t size = in.Below(static_cast<unsigned>(L.size() + 3));
    zfuzz::ExactBuffer out(size);
    if (separator == '\n' && in.Byte() % 2 == 0)
      pop.lineFeedBounded(buffer.get(), out.get(), size);
    else
      pop.delimitedBounded(buffer.get(), separator, out.get(), size);
    // An element that does not fit leaves the list as it was and the element empty.
    const bool fits = element.size() < size;
    if (fits) L = rest;
    ZF_CHECK(std::string(buffer.get()) == L);
    ZF_CHECK(size == 0 ? out.get()[0] == '\x7f' : out.Holds(fits ? element : std::string()));
    return;
  }
  zfuzz::ExactBuffer out(element.size() + 1);
  if (form == 0)
    pop.lineFeed(buffer.get(), out.get());
  else
    pop.delimited(buffer.get(), separator, out.get());
  ZF_CHECK(out.Holds(element));
  L = rest;
  ZF_CHECK(std::string(buffer.get()) == L);
}

void Queries(const std::string& L, zfuzz::Input& in, const zfuzz::OneFailure& failure) {
  TextBuffer list(L, L.size() + 1);
  const Items elements = L.empty() ? Items() : Elements(L, '\n');
  ZF_CHECK(list_length(list.get()) == elements.size());
  ZF_CHECK(list_is(list.get()) == (elements.size() > 1 ? 1 : 0));

  const std::string first = elements.empty() ? std::string() : elements[0];
  zfuzz::ExactBuffer out(first.size() + 1);
  ZF_CHECK(list_get_first(list.get(), out.get()) == (L.empty() ? 0 : 1) && out.Holds(first));

  const char separator = static_cast<char>(in.Byte());
  const char* rest = list.get() + 1;
  const unsigned long length = list_get_first_element_length(list.get(), &rest, separator);
  if (L.empty()) {
    ZF_CHECK(length == 0 && rest == list.get() + 1);
  } else {
    const std::size_t cut = separator == '\0' ? std::string::npos : L.find(separator);
    ZF_CHECK(length == (cut == std::string::npos ? L.size() : cut));
    ZF_CHECK(rest == (cut == std::string::npos ? nullptr : list.get() + cut + 1));
  }

  const std::string sub = in.Piece();
  TextBuffer subBuffer(sub, sub.size() + 1);
  const bool all = L.empty() || AllItemsIn(sub, elements);
  ZF_CHECK(list_is_sublist(list.get(), subBuffer.get()) == (all ? 1 : 0));

  const std::size_t prefix = in.Below(static_cast<unsigned>(sub.size() + 2));
  const int one = sub.empty()                                 ? 1
                  : L.empty() || prefix > sub.size()          ? 0
                  : Contains(elements, sub.substr(0, prefix)) ? 1
                                                              : 0;
  ZF_CHECK(list_is_one_sublist(list.get(), subBuffer.get(), prefix) == one);

  const zfuzz::FailureWatch watch(failure);
  char* copy = list_copy(list.get());
  ZF_CHECK(copy != nullptr ? L == copy : watch.Hit());
  list_free(copy);
}

void NullArguments() {
  char element[2] = {'x', '\0'};
  ZF_CHECK(list_copy(nullptr) == nullptr);
  list_free(nullptr);
  ZF_CHECK(list_length(nullptr) == 0 && list_is(nullptr) == 0);
  ZF_CHECK(list_get_first(nullptr, element) == 0 && element[0] == '\0');
  element[0] = 'x';
  ZF_CHECK(list_pop_first_delimited_by_str(nullptr, ",", element) == 0 && element[0] == 'x');
  list_append(nullptr, "a");
  list_pop_first(nullptr, element);
  list_pop_last(nullptr, element);
  ZF_CHECK(element[0] == 'x');
}

}  // namespace

int zfuzz_textlist(const std::uint8_t* data, std::size_t size) {
  zfuzz::LeakCheck leaks;
  zfuzz::OneFailure failure;
  zfuzz::Input in(data, size);
  const unsigned flags = in.Byte();
  const unsigned long nth = (flags & 1) != 0 ? 1 + in.Below(1024) : 0;
  std::string L;
  {
    CStrList list((flags & 2) != 0);
    Items model;
    failure.Arm(nth);
    while (!in.Done()) {
      switch (in.Byte() % 11) {
        case 0:
          Splitting(list, model, in, true, failure);
          break;
        case 1:
          Splitting(list, model, in, false, failure);
          break;
        case 2:
          Joining(list, model, in, failure);
          break;
        case 3:
          Indexing(list, model, in);
          break;
        case 4:
          L = in.Piece();
          break;
        case 5:
          Appending(L, in, false);
          break;
        case 6:
          Appending(L, in, true);
          break;
        case 7:
          if (in.Byte() % 4 == 0)
            PopByString(L, in);
          else
            Pop(L, in, true);
          break;
        case 8:
          Pop(L, in, false);
          break;
        case 9:
          Queries(L, in, failure);
          break;
        default:
          NullArguments();
          list.RemoveAll();
          model.clear();
          break;
      }
    }
    ZF_CHECK(SameList(list, model));
  }
  return 0;
}
