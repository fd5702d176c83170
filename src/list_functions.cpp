// list_functions.cpp - text lists: elements of a zero-terminated string between separators.
#include <cstring>

#include "heap.h"
#include "text_limits.h"
#include "zolista/zolista.h"

namespace {

const char kLineFeed = '\n';
const std::size_t kUnbounded = static_cast<std::size_t>(-1);

// The length of the element that starts at text: up to the first separator or the end. A
// zero separator never matches.
std::size_t element_length(const char* text, char separator) {
  const char* p = text;
  while (*p != '\0' && *p != separator) ++p;
  return static_cast<std::size_t>(p - text);
}

// The start of the last element of list (just after its last separator), or null when the
// list holds no separator.
const char* last_element(const char* list, char separator) {
  if (separator == '\0') return nullptr;
  const char* found = std::strrchr(list, separator);
  return found ? found + 1 : nullptr;
}

// Copies length bytes of text and a terminator into element when they fit into size bytes;
// otherwise element holds the empty string (size 0: nothing written). Answers whether the
// text was copied. The two may overlap.
bool copy_bounded(char* element, std::size_t size, const char* text, std::size_t length) {
  if (length < size) {
    std::memmove(element, text, length);
    element[length] = '\0';
    return true;
  }
  if (size > 0) element[0] = '\0';
  return false;
}

// Takes the first element off list into element: the element and the separator of
// separator_length bytes at `cut` are removed (cut null: the whole list was the element).
void remove_front(char* list, const char* cut, std::size_t separator_length) {
  if (cut == nullptr) {
    list[0] = '\0';
    return;
  }
  const char* rest = cut + separator_length;
  std::memmove(list, rest, std::strlen(rest) + 1);
}

void pop_first(char* list, char separator, char* element, std::size_t size) {
  if (list == nullptr || element == nullptr) return;
  std::size_t length = element_length(list, separator);
  const char* cut = list[length] == '\0' ? nullptr : list + length;
  if (copy_bounded(element, size, list, length)) remove_front(list, cut, 1);
}

void pop_last(char* list, char separator, char* element, std::size_t size) {
  if (list == nullptr || element == nullptr) return;
  const char* last = last_element(list, separator);
  const char* start = last ? last : list;
  if (!copy_bounded(element, size, start, std::strlen(start))) return;
  list[last ? last - 1 - list : 0] = '\0';
}

// What list_append does: the element, after a line feed unless the list is empty. False,
// nothing written, for a null argument or when the list would pass the longest text.
// The element may lie in the list's own buffer (the list itself, a part of it, or the room
// behind it): its bytes are moved before the list's terminator, which may be the element's
// own, is overwritten.
bool append(char* list, const char* element) {
  if (list == nullptr || element == nullptr) return false;
  const std::size_t end = std::strlen(list);
  const std::size_t length = std::strlen(element);
  const std::size_t separator = end > 0 ? 1 : 0;
  std::size_t total = end;
  // The first sum cannot overflow: total is the length of a text in memory.
  if (!zl::checked_add(total, separator) || !zl::checked_add(total, length)) return false;
  std::memmove(list + end + separator, element, length);
  list[total] = '\0';
  if (separator != 0) list[end] = kLineFeed;
  return true;
}

}  // namespace

extern "C" {

char* list_copy(const char* list) { return zl::heap_strdup(list); }

void list_free(char* list) { zl::heap_free(list); }

void list_append(char* list, const char* element) { append(list, element); }

int list_append_without_duplicates(char* list, const char* element) {
  if (list == nullptr || element == nullptr) return 0;
  if (list[0] != '\0' && list_is_sublist(list, element)) return 0;
  return append(list, element) ? 1 : 0;
}

void list_pop_first(char* list, char* element) { pop_first(list, kLineFeed, element, kUnbounded); }

void list_pop_last(char* list, char* element) { pop_last(list, kLineFeed, element, kUnbounded); }

void list_pop_first_delimited(char* list, char separator, char* element) {
  pop_first(list, separator, element, kUnbounded);
}

void list_pop_last_delimited(char* list, char separator, char* element) {
  pop_last(list, separator, element, kUnbounded);
}

void list_pop_first_s(char* list, char* element, size_t size) {
  pop_first(list, kLineFeed, element, size);
}

void list_pop_last_s(char* list, char* element, size_t size) {
  pop_last(list, kLineFeed, element, size);
}

void list_pop_first_delimited_s(char* list, char separator, char* element, size_t size) {
  pop_first(list, separator, element, size);
}

void list_pop_last_delimited_s(char* list, char separator, char* element, size_t size) {
  pop_last(list, separator, element, size);
}

int list_pop_first_delimited_by_str(char* list, const char* separator, char* element) {
  if (list == nullptr || separator == nullptr || separator[0] == '\0' || element == nullptr)
    return 0;
  // Measured before the list moves: the separator may lie in the list's own buffer.
  const std::size_t separator_length = std::strlen(separator);
  const char* cut = std::strstr(list, separator);
  std::size_t length = cut ? static_cast<std::size_t>(cut - list) : std::strlen(list);
  copy_bounded(element, kUnbounded, list, length);
  remove_front(list, cut, separator_length);
  return 1;
}

unsigned long list_length(const char* list) {
  if (list == nullptr || list[0] == '\0') return 0;
  unsigned long count = 1;
  for (const char* p = list; *p != '\0'; ++p)
    if (*p == kLineFeed) ++count;
  return count;
}

int list_is(const char* text) {
  return text != nullptr && std::strchr(text, kLineFeed) != nullptr ? 1 : 0;
}

int list_get_first(const char* list, char* element) {
  if (element == nullptr) return 0;
  if (list == nullptr || list[0] == '\0') {
    element[0] = '\0';
    return 0;
  }
  copy_bounded(element, kUnbounded, list, element_length(list, kLineFeed));
  return 1;
}

unsigned long list_get_first_element_length(const char* text, const char** rest, char separator) {
  if (text == nullptr || text[0] == '\0') return 0;
  std::size_t length = element_length(text, separator);
  if (rest != nullptr) *rest = text[length] == '\0' ? nullptr : text + length + 1;
  return static_cast<unsigned long>(length);
}

int list_is_one_sublist(const char* list, const char* element, size_t length) {
  if (element == nullptr || element[0] == '\0') return 1;
  if (list == nullptr || list[0] == '\0') return 0;
  for (const char* item = list;;) {
    std::size_t item_length = element_length(item, kLineFeed);
    // strncmp stops at element's terminator, so a length past its end cannot match.
    if (item_length == length && std::strncmp(item, element, length) == 0) return 1;
    if (item[item_length] == '\0') return 0;
    item += item_length + 1;
  }
}

int list_is_sublist(const char* list, const char* sublist) {
  if (list == nullptr || list[0] == '\0' || sublist == nullptr) return 1;
  for (const char* item = sublist; item != nullptr && item[0] != '\0';) {
    const char* rest = nullptr;
    std::size_t length = list_get_first_element_length(item, &rest, kLineFeed);
    if (!list_is_one_sublist(list, item, length)) return 0;
    item = rest;
  }
  return 1;
}

}  // extern "C"
