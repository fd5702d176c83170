// Text lists: elements of a zero-terminated string between line feeds (or another separator).
//
// Every list and element buffer here is a heap block of exactly the bytes the operation may
// use, so under AddressSanitizer a write or read past it fails the test.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zolista/zolista.h"
#include "ztest.h"

namespace {

// A heap buffer of exactly `size` bytes, optionally holding a text.
class Buffer {
 public:
  explicit Buffer(std::size_t size, const std::string& text = "")
      : size_(size), data_(new char[size]) {
    if (size == 0) return;
    std::memset(data_.get(), 'Z', size);
    std::memcpy(data_.get(), text.c_str(), std::min(text.size() + 1, size));
  }
  // A buffer just large enough for `text`.
  static Buffer Exact(const std::string& text) { return Buffer(text.size() + 1, text); }

  char* get() { return data_.get(); }
  std::size_t size() const { return size_; }
  // The text held, or a marker when no terminator lies within the buffer.
  std::string str() const {
    const void* end = size_ ? std::memchr(data_.get(), '\0', size_) : nullptr;
    return end ? std::string(data_.get()) : std::string("<unterminated>");
  }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

std::size_t Longest(const std::string& a, const std::string& b) {
  return std::max(a.size(), b.size()) + 1;
}

TEST(TextList, LengthCountsElementsAndIsTellsOneFromMany) {
  struct Case {
    const char* list;
    unsigned long length;
    int is_list;
  };
  const Case cases[] = {
      {"", 0, 0},   {"a", 1, 0},    {"a\n", 2, 1}, {"a\nb\nc", 3, 1},
      {"\n", 2, 1}, {"\n\n", 3, 1}, {"a,b", 1, 0}, {"abc def", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_length(c.list), c.length) << c.list;
    EXPECT_EQ(list_is(c.list), c.is_list) << c.list;
  }
}

TEST(TextList, AppendFillsAnExactBuffer) {
  struct Case {
    const char* list;
    const char* element;
    const char* expected;
  };
  const Case cases[] = {
      {"a", "b", "a\nb"},       {"", "b", "b"}, {"a", "", "a\n"},
      {"a\nb", "c", "a\nb\nc"}, {"", "", ""},   {"x", "y\nz", "x\ny\nz"},
  };
  for (const Case& c : cases) {
    Buffer list(std::strlen(c.expected) + 1, c.list);
    list_append(list.get(), c.element);
    EXPECT_EQ(list.str(), c.expected) << c.list << " + " << c.element;
  }
}

TEST(TextList, AppendWithoutDuplicatesAddsOnlyMissingElements) {
  struct Case {
    const char* list;
    const char* element;
    int result;
    const char* expected;
  };
  const Case cases[] = {
      {"a\nb", "b", 0, "a\nb"},           // already there
      {"a\nb", "B", 1, "a\nb\nB"},        // case counts
      {"", "x", 1, "x"},                  // empty list takes the element
      {"a", "", 0, "a"},                  // an empty element is always present
      {"a\nb\nc", "c\na", 0, "a\nb\nc"},  // every element of a text list present
      {"a\nb", "b\nd", 1, "a\nb\nb\nd"},  // one missing: the whole text list is added
      {"a", "a\n", 0, "a"},               // a trailing line feed adds no element
      {"ab", "a", 1, "ab\na"},            // a prefix is not an element
  };
  for (const Case& c : cases) {
    Buffer list(Longest(c.list, c.expected), c.list);
    EXPECT_EQ(list_append_without_duplicates(list.get(), c.element), c.result)
        << c.list << " + " << c.element;
    EXPECT_EQ(list.str(), c.expected) << c.list << " + " << c.element;
  }
}

// The four pops of one end of a list: line feed or given separator, unbounded or bounded.
struct PopForms {
  void (*plain)(char* list, char* element);
  void (*delimited)(char* list, char separator, char* element);
  void (*plain_s)(char* list, char* element, std::size_t size);
  void (*delimited_s)(char* list, char separator, char* element, std::size_t size);
};
const PopForms kFirst = {list_pop_first, list_pop_first_delimited, list_pop_first_s,
                         list_pop_first_delimited_s};
const PopForms kLast = {list_pop_last, list_pop_last_delimited, list_pop_last_s,
                        list_pop_last_delimited_s};

const std::size_t kUnbounded = static_cast<std::size_t>(-1);

// A line-feed separator goes through the line-feed form, any other through the delimited
// one; size kUnbounded through the unbounded forms.
void Pop(const PopForms& end, char separator, char* list, char* element, std::size_t size) {
  bool line_feed = separator == '\n';
  if (size == kUnbounded)
    line_feed ? end.plain(list, element) : end.delimited(list, separator, element);
  else
    line_feed ? end.plain_s(list, element, size) : end.delimited_s(list, separator, element, size);
}

struct PopCase {
  const PopForms& end;
  char separator;
  const char* list;
  const char* element;
  const char* rest;
};

const PopCase kPops[] = {
    {kFirst, '\n', "a\nb\nc", "a", "b\nc"},
    {kFirst, '\n', "a", "a", ""},
    {kFirst, '\n', "", "", ""},
    {kFirst, '\n', "\nb", "", "b"},
    {kFirst, '\n', "a\n", "a", ""},
    {kFirst, '\n', "a\n\nb", "a", "\nb"},
    {kFirst, ',', "x,y", "x", "y"},
    {kFirst, ',', "x\ny", "x\ny", ""},
    {kFirst, '\0', "a\nb", "a\nb", ""},  // a zero separator never matches
    {kLast, '\n', "a\nb\nc", "c", "a\nb"},
    {kLast, '\n', "a\n", "", "a"},
    {kLast, '\n', "a", "a", ""},
    {kLast, '\n', "", "", ""},
    {kLast, '\n', "\n", "", ""},
    {kLast, ';', "p;q;r", "r", "p;q"},
    {kLast, '\0', "p;q", "p;q", ""},
};

// Unbounded, and bounded by exactly the room the element needs.
TEST(TextList, PopTakesOneElementOffEitherEnd) {
  for (const PopCase& c : kPops) {
    for (bool bounded : {false, true}) {
      Buffer list = Buffer::Exact(c.list);
      Buffer element = Buffer::Exact(c.element);
      Pop(c.end, c.separator, list.get(), element.get(), bounded ? element.size() : kUnbounded);
      EXPECT_EQ(element.str(), c.element) << c.list << (bounded ? " bounded" : "");
      EXPECT_EQ(list.str(), c.rest) << c.list << (bounded ? " bounded" : "");
    }
  }
}

TEST(TextList, BoundedPopRefusesAnElementThatDoesNotFit) {
  const std::string long_element(1000, 'x');
  struct Case {
    const PopForms& end;
    char separator;
    std::string list;
    std::size_t size;
    const char* element;  // null: the buffer is not written (size 0)
    std::string rest;
  };
  const Case cases[] = {
      {kFirst, '\n', "ab\nc", 3, "ab", "c"},    // exactly fits
      {kFirst, '\n', "ab\nc", 2, "", "ab\nc"},  // one byte short
      {kFirst, '\n', "ab\nc", 1, "", "ab\nc"},
      {kFirst, '\n', "\nc", 1, "", "c"},  // an empty element fits in one byte
      {kFirst, '\n', "ab\nc", 0, nullptr, "ab\nc"},
      {kFirst, '\n', "", 0, nullptr, ""},
      {kFirst, '\n', "abc", 3, "", "abc"},  // whole list, one byte short
      {kFirst, '\n', "abc", 4, "abc", ""},
      {kFirst, ',', "ab,c", 2, "", "ab,c"},
      {kFirst, '\n', long_element + "\nb", 1000, "", long_element + "\nb"},
      {kFirst, '\n', long_element + "\nb", 1001, long_element.c_str(), "b"},
      {kLast, '\n', "a\nbc", 2, "", "a\nbc"},
      {kLast, '\n', "a\nbc", 3, "bc", "a"},
      {kLast, '\n', "a\nbc", 0, nullptr, "a\nbc"},
      {kLast, '\n', "a\n", 1, "", "a"},
      {kLast, ';', "a;bc", 1, "", "a;bc"},
      {kLast, '\n', "b\n" + long_element, 1000, "", "b\n" + long_element},
      {kLast, '\n', "b\n" + long_element, 1001, long_element.c_str(), "b"},
  };
  for (const Case& c : cases) {
    Buffer list = Buffer::Exact(c.list);
    Buffer element(c.size);  // exactly `size` bytes, prefilled with 'Z'
    Pop(c.end, c.separator, list.get(), element.get(), c.size);
    std::string label = c.list.substr(0, 8) + " size " + std::to_string(c.size);
    if (c.element) {
      EXPECT_EQ(element.str(), c.element) << label;
    }
    EXPECT_EQ(list.str(), c.rest) << label;
  }
}

TEST(TextList, AppendThenPopRoundTrips) {
  const std::vector<std::string> elements = {"x", "", "y z", "\t", "last"};
  std::size_t room = 1;
  for (const std::string& e : elements) room += e.size() + 1;
  Buffer list(room);
  for (const std::string& e : elements) list_append(list.get(), e.c_str());
  EXPECT_EQ(list_length(list.get()), elements.size());

  Buffer forward = Buffer::Exact(list.str());
  Buffer backward = Buffer::Exact(list.str());
  std::vector<std::string> popped_first, popped_last;
  Buffer element(room);
  while (forward.get()[0] != '\0') {
    list_pop_first(forward.get(), element.get());
    popped_first.push_back(element.str());
  }
  while (backward.get()[0] != '\0') {
    list_pop_last(backward.get(), element.get());
    popped_last.insert(popped_last.begin(), element.str());
  }
  EXPECT_EQ(popped_first, elements);
  EXPECT_EQ(popped_last, elements);
}

TEST(TextList, PopFirstBySeparatorString) {
  struct Case {
    const char* list;
    const char* separator;
    int result;
    const char* element;  // what the element buffer holds afterwards
    const char* rest;
  };
  const Case cases[] = {
      {"a, b, c", ", ", 1, "a", "b, c"},
      {"abc", ", ", 1, "abc", ""},
      {"", ",", 1, "", ""},
      {", x", ", ", 1, "", "x"},
      {"a--b--", "--", 1, "a", "b--"},
      {"a-b--c", "--", 1, "a-b", "c"},
      {"a, b", "", 0, "keep", "a, b"},       // empty separator: nothing changes
      {"a, b", nullptr, 0, "keep", "a, b"},  // null separator: nothing changes
  };
  for (const Case& c : cases) {
    Buffer list = Buffer::Exact(c.list);
    Buffer element(Longest("keep", c.list), "keep");
    EXPECT_EQ(list_pop_first_delimited_by_str(list.get(), c.separator, element.get()), c.result)
        << c.list;
    EXPECT_EQ(element.str(), c.element) << c.list;
    EXPECT_EQ(list.str(), c.rest) << c.list;
  }
  Buffer element(8, "keep");
  EXPECT_EQ(list_pop_first_delimited_by_str(nullptr, ",", element.get()), 0);
  EXPECT_EQ(element.str(), "keep");
}

TEST(TextList, GetFirstCopiesWithoutChangingTheList) {
  struct Case {
    const char* list;
    int result;
    const char* element;
  };
  const Case cases[] = {
      {"a\nb", 1, "a"}, {"abc", 1, "abc"}, {"\nb", 1, ""}, {"", 0, ""}, {nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    std::string before = c.list ? c.list : "";
    Buffer element = Buffer::Exact(c.element);
    element.get()[0] = 'Z';  // must be overwritten, also when the answer is empty
    EXPECT_EQ(list_get_first(c.list, element.get()), c.result) << before;
    EXPECT_EQ(element.str(), c.element) << before;
    if (c.list) {
      EXPECT_EQ(std::string(c.list), before);
    }
  }
}

TEST(TextList, FirstElementLengthAndTheRestPointer) {
  const long kNull = -1, kUntouched = -2;
  struct Case {
    const char* text;
    char separator;
    unsigned long length;
    long rest;  // offset into text, kNull or kUntouched
  };
  const Case cases[] = {
      {"abc\ndef", '\n', 3, 4},  {"abc", '\n', 3, kNull}, {"\nx", '\n', 0, 1},
      {"", '\n', 0, kUntouched}, {"a,b", ',', 1, 2},      {"a\nb", '\0', 3, kNull},
      {"a\n", '\n', 1, 2},
  };
  const char sentinel[] = "sentinel";
  for (const Case& c : cases) {
    const char* rest = sentinel;
    EXPECT_EQ(list_get_first_element_length(c.text, &rest, c.separator), c.length) << c.text;
    if (c.rest == kUntouched)
      EXPECT_EQ(rest, sentinel) << c.text;
    else if (c.rest == kNull)
      EXPECT_EQ(rest, nullptr) << c.text;
    else
      EXPECT_EQ(rest, c.text + c.rest) << c.text;
  }
}

TEST(TextList, SublistTestsEveryItemAsAWholeElement) {
  struct Case {
    const char* list;
    const char* sublist;
    int result;
  };
  const Case cases[] = {
      {"a\nb\nc", "c\na", 1}, {"a\nb\nc", "a\nd", 0}, {"", "x", 1},           {"a", "", 1},
      {"a\nb", "a\n", 1},     {"a\nb", "A", 0},       {"ab\nc", "a", 0},      {"a\nbc", "b", 0},
      {"a\n\nb", "\nb", 1},   {"a\nb", "\nb", 0},     {"a\nb", "b\nb\na", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list_is_sublist(c.list, c.sublist), c.result) << c.list << " / " << c.sublist;
}

TEST(TextList, OneSublistComparesTheFirstLengthCharacters) {
  struct Case {
    const char* list;
    const char* element;
    std::size_t length;
    int result;
  };
  const Case cases[] = {
      {"a\nbc", "bcd", 2, 1},  // "bc" is an element
      {"a\nbc", "bcd", 3, 0},
      // A length past the element's end never matches, nor reads past it.
      {"a\nbc", "b", 2, 0},
      {"a\nbcd", "b", 3, 0},
      {"", "x", 1, 0},
      {"x", "", 0, 1},
      {"a\n", "z", 0, 1},  // trailing empty element
      {"a\nb", "z", 0, 0},
      {"ab", "a", 1, 0},
  };
  for (const Case& c : cases) {
    Buffer element = Buffer::Exact(c.element);
    EXPECT_EQ(list_is_one_sublist(c.list, element.get(), c.length), c.result)
        << c.list << " / " << c.element << " " << c.length;
  }
}

TEST(TextList, CopyComesFromTheLibraryHeap) {
  ztest::HeapScope scope;
  const char text[] = "a\nb";
  char* copy = list_copy(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  EXPECT_EQ(scope.Live(), 1);
  list_free(copy);
  EXPECT_EQ(list_copy(nullptr), nullptr);
  list_free(nullptr);
}

TEST(TextList, CopyAnswersNullWhenTheHeapIsExhausted) {
  int runs = ztest::SweepAllocationFailures([](unsigned long nth) {
    char* copy = list_copy("x\ny");
    if (nth == 1) {
      EXPECT_EQ(copy, nullptr);
    } else {
      EXPECT_STREQ(copy, "x\ny");
    }
    list_free(copy);
  });
  EXPECT_EQ(runs, 2);
}

TEST(TextList, NullArgumentsChangeNothing) {
  Buffer list = Buffer::Exact("a\nb");
  list_append(list.get(), nullptr);
  list_append(nullptr, "x");
  EXPECT_EQ(list_append_without_duplicates(list.get(), nullptr), 0);
  EXPECT_EQ(list_append_without_duplicates(nullptr, "x"), 0);
  list_pop_first(list.get(), nullptr);
  list_pop_last(list.get(), nullptr);
  list_pop_first_s(list.get(), nullptr, 8);
  EXPECT_EQ(list_pop_first_delimited_by_str(list.get(), ",", nullptr), 0);
  EXPECT_EQ(list_get_first(list.get(), nullptr), 0);
  EXPECT_EQ(list.str(), "a\nb");

  EXPECT_EQ(list_length(nullptr), 0u);
  EXPECT_EQ(list_is(nullptr), 0);
  EXPECT_EQ(list_is_sublist(nullptr, "a"), 1);
  EXPECT_EQ(list_is_sublist("a", nullptr), 1);
  EXPECT_EQ(list_is_one_sublist(nullptr, "a", 1), 0);
  const char* rest = "untouched";
  EXPECT_EQ(list_get_first_element_length(nullptr, &rest, '\n'), 0u);
  EXPECT_STREQ(rest, "untouched");
  EXPECT_EQ(list_get_first_element_length("ab\nc", nullptr, '\n'), 2u);
}

}  // namespace

namespace {

// A missing element is found in every list, as the empty one is: there is nothing to find.
TEST(ListFunctions, AMissingOrEmptyElementIsOneSublistOfEveryList) {
  for (const char* list : {static_cast<const char*>(nullptr), "", "a", "a\nb"}) {
    EXPECT_EQ(list_is_one_sublist(list, nullptr, 0), 1) << (list ? list : "null");
    EXPECT_EQ(list_is_one_sublist(list, "", 0), 1) << (list ? list : "null");
  }
}

}  // namespace

namespace {

// A text that lies in the list's own buffer (the whole list, a part of it, its last element,
// the room behind its terminator) is read as a separate copy of the same text would be: each
// call answers and leaves the list as it does with the copy, and the buffer is exactly the
// bytes the call may use.
TEST(TextListAliasing, ATextInsideTheListBufferActsAsASeparateCopy) {
  ztest::HeapScope heap;
  using Call = std::string (*)(char* list, const char* text);
  struct Function {
    const char* name;
    Call call;
  };
  const Function functions[] = {
      {"list_append",
       [](char* list, const char* text) {
         list_append(list, text);
         return std::string();
       }},
      {"list_append_without_duplicates",
       [](char* list, const char* text) {
         return std::to_string(list_append_without_duplicates(list, text));
       }},
      {"list_pop_first_delimited_by_str",
       [](char* list, const char* separator) {
         char element[32] = "untouched";
         const int answer = list_pop_first_delimited_by_str(list, separator, element);
         return std::to_string(answer) + " " + element;
       }},
      {"list_is_sublist",
       [](char* list, const char* text) { return std::to_string(list_is_sublist(list, text)); }},
      {"list_is_one_sublist",
       [](char* list, const char* text) {
         const std::size_t length = list_get_first_element_length(text, nullptr, '\n');
         return std::to_string(list_is_one_sublist(list, text, length));
       }},
  };
  struct Overlap {
    const char* name;
    std::string buffer;  // the list, its terminator, and what lies behind it
    std::size_t text;    // where the text starts in the buffer
  };
  const Overlap overlaps[] = {
      {"the whole list", std::string("abc\0", 4), 0},
      {"the whole list of three", std::string("a\nb\nc\0", 6), 0},
      {"a suffix", std::string("ab\ncd\0", 6), 1},
      {"the last element", std::string("ab\ncd\0", 6), 3},
      {"the empty text at the end", std::string("ab\ncd\0", 6), 5},
      {"the room behind the list", std::string("ab\0cd\0", 6), 3},
      {"the room behind an empty list", std::string("\0cd\0", 4), 1},
  };
  for (const Function& function : functions) {
    for (const Overlap& overlap : overlaps) {
      SCOPED_TRACE(std::string(function.name) + " of " + overlap.name);
      const std::string list(overlap.buffer.c_str());
      const std::string text(overlap.buffer.c_str() + overlap.text);
      // Room for the list, a line feed, the text and the terminator.
      const std::size_t size = std::max(overlap.buffer.size(), list.size() + text.size() + 2);
      Buffer separate(size, list);
      const std::string expected = function.call(separate.get(), text.c_str());
      Buffer shared(size);
      std::memcpy(shared.get(), overlap.buffer.data(), overlap.buffer.size());
      EXPECT_EQ(function.call(shared.get(), shared.get() + overlap.text), expected);
      EXPECT_EQ(shared.str(), separate.str());
    }
  }
}

}  // namespace
