// String lists behind handles: one list, parallel slot/value lists, three columns, the text
// list conversions, the dump file, the slot sorts, null handles and heap exhaustion.
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hostutil.h"
#include "pivot_adversary.h"
#include "text_file.h"
#include "zolista/zolista.h"
#include "ztest.h"

namespace {

using Texts = std::vector<std::string>;

// A list handle deleted at the end of the scope.
class List {
 public:
  List() : handle_(list2_create()) {}
  explicit List(void* handle) : handle_(handle) {}
  // The k-th text gets the data word first_data + k, so List({"a", "b"}, 5) stores 5 and 6. The
  // results of the appends are not checked here.
  List(const Texts& texts, unsigned long first_data = 0) : handle_(list2_create()) {
    unsigned long data = first_data;
    for (const std::string& t : texts) list2_append_to_end(handle_, t.c_str(), data++);
  }
  // Wrapping a refused creation leaves handle_ null, so the destructor relies on list2_delete
  // taking a null handle quietly.
  ~List() { list2_delete(handle_); }
  // The object owns its handle; a copy would delete the same list twice.
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  void* get() const { return handle_; }
  // Tells whether there is a handle, not whether the list has elements: a wrapped empty list is
  // still true.
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void* handle_;
};

// Walks the positions below the list's length and copies each text into a std::string, so the
// snapshot stays valid after the list changes or is deleted. A null handle has length 0 and gives
// an empty vector.
Texts Items(void* list) {
  Texts texts;
  unsigned long data = 0;
  for (unsigned long i = 0; i < list2_length(list); ++i)
    texts.push_back(list2_get_item(list, i, &data));
  return texts;
}

// The same walk as Items, keeping the data words, so that index k in both results describes the
// same element.
std::vector<unsigned long> Data(void* list) {
  std::vector<unsigned long> words;
  unsigned long data = 0;
  for (unsigned long i = 0; i < list2_length(list); ++i) {
    list2_get_item(list, i, &data);
    words.push_back(data);
  }
  return words;
}

TEST(ListHandles, NullHandlesAndNullTextsAnswerTheirFixedResultsSilently) {
  ztest::HeapScope heap;
  List list({"a", "b"}, 5);
  // A marker value: the failing pop, get and slot reads below are handed its address and must not
  // write to it.
  unsigned long data = 77;
  // Capture starts before the first call under test and is read after the last, so one pair of
  // checks covers the silence of them all.
  ztest::CaptureOutput output;
  list2_delete(nullptr);
  list2_display_list(nullptr, "title");
  // This list is real and holds two elements, yet displaying it must leave both captured streams
  // empty as well.
  list2_display_list(list.get(), "title");
  EXPECT_EQ(list2_copy(nullptr), nullptr);
  EXPECT_EQ(list2_copy_s(nullptr, list.get()), 0);
  EXPECT_EQ(list2_copy_s(list.get(), nullptr), 0);
  EXPECT_EQ(list2_copy_sorted(nullptr), nullptr);
  EXPECT_EQ(list2_reverse(nullptr), 0);
  EXPECT_EQ(list2_add_item(nullptr, "x", 0, 1), 0);
  EXPECT_EQ(list2_add_item_c(nullptr, "x", "a", 1), 0);
  EXPECT_EQ(list2_replace_data(nullptr, "a", 1), 0);
  EXPECT_EQ(list2_replace_data_location(nullptr, 0, "x", 1), 0);
  EXPECT_EQ(list2_append_to_end(nullptr, "x", 1), 0);
  EXPECT_EQ(list2_append(nullptr, "x", 1), nullptr);
  // Failure is -1 here rather than 0, because a successful sorted insertion answers the element's
  // position and 0 is a valid one.
  EXPECT_EQ(list2_add_sorted(nullptr, "x", 1), -1);
  EXPECT_EQ(list2_append_lists(nullptr, list.get()), 0);
  EXPECT_EQ(list2_append_lists(list.get(), nullptr), 0);
  EXPECT_EQ(list2_pop_first(nullptr, &data), nullptr);
  EXPECT_EQ(list2_delete_item(nullptr, "a"), 0);
  EXPECT_EQ(list2_delete_item_location(nullptr, 0), 0);
  EXPECT_EQ(list2_empty(nullptr), 0);
  EXPECT_EQ(list2_length(nullptr), 0UL);
  EXPECT_EQ(list2_member(nullptr, "a"), 0);
  EXPECT_EQ(list2_get_data(nullptr, "a"), 0UL);
  EXPECT_EQ(list2_get_item(nullptr, 0, &data), nullptr);
  // A null handle answers 0, which is also the position of a first element. A text not found in a
  // real list answers -1, so callers cannot use one test for both.
  EXPECT_EQ(list2_get_item_location(nullptr, "a"), 0);
  EXPECT_EQ(list2_to_list(nullptr), nullptr);
  EXPECT_EQ(list2_add_slot_value(nullptr, list.get(), "a", "v", 1), 0);
  EXPECT_EQ(list2_add_slot_value(list.get(), nullptr, "a", "v", 1), 0);
  EXPECT_EQ(list2_modify_slot_value(list.get(), nullptr, "a", "v", 1), 0);
  EXPECT_EQ(list2_get_slot_value(nullptr, list.get(), "a", &data), nullptr);
  EXPECT_EQ(list2_delete_slot(list.get(), nullptr, "a"), 0);
  EXPECT_EQ(list2_sort_slots_text(nullptr, list.get(), 1), 0);
  EXPECT_EQ(list2_sort_slots_numeric(list.get(), nullptr, 1), 0);
  EXPECT_EQ(list3_add_slot_value(list.get(), list.get(), nullptr, "a", "a", "x", 1), 0);
  // Texts a string list cannot hold are refused.
  EXPECT_EQ(list2_add_item(list.get(), nullptr, 0, 1), 0);
  EXPECT_EQ(list2_add_item_c(list.get(), nullptr, "a", 1), 0);
  EXPECT_EQ(list2_add_item_c(list.get(), "x", nullptr, 1), 0);
  EXPECT_EQ(list2_replace_data(list.get(), nullptr, 1), 0);
  EXPECT_EQ(list2_replace_data_location(list.get(), 0, nullptr, 1), 0);
  EXPECT_EQ(list2_append_to_end(list.get(), nullptr, 1), 0);
  EXPECT_EQ(list2_append(list.get(), nullptr, 1), nullptr);
  EXPECT_EQ(list2_add_sorted(list.get(), nullptr, 1), -1);
  EXPECT_EQ(list2_delete_item(list.get(), nullptr), 0);
  EXPECT_EQ(list2_member(list.get(), nullptr), 0);
  // An empty text is a valid argument, but the list holds only "a" and "b", so it is simply not a
  // member.
  EXPECT_EQ(list2_member(list.get(), ""), 0);
  EXPECT_EQ(list2_get_data(list.get(), nullptr), 0UL);
  EXPECT_EQ(list2_get_item_location(list.get(), nullptr), -1);
  EXPECT_EQ(list2_add_slot_value(list.get(), list.get(), nullptr, "v", 1), 0);
  EXPECT_EQ(list2_add_slot_value(list.get(), list.get(), "a", nullptr, 1), 0);
  EXPECT_EQ(list2_modify_slot_value(list.get(), list.get(), "a", nullptr, 1), 0);
  EXPECT_EQ(list2_get_slot_value(list.get(), list.get(), nullptr, &data), nullptr);
  EXPECT_EQ(list2_delete_slot(list.get(), list.get(), nullptr), 0);
  EXPECT_EQ(list3_add_slot_value(list.get(), list.get(), list.get(), nullptr, "a", "x", 1), 0);
  EXPECT_EQ(list3_add_slot_value(list.get(), list.get(), list.get(), "a", "a", nullptr, 1), 0);
  EXPECT_EQ(output.Stderr(), "");
  EXPECT_EQ(output.Stdout(), "");
  EXPECT_EQ(data, 77UL);
  EXPECT_EQ(Items(list.get()), (Texts{"a", "b"}));
  // The words 5 and 6 come from the constructor's first_data; with the texts they show that none
  // of the refused calls touched the list.
  EXPECT_EQ(Data(list.get()), (std::vector<unsigned long>{5, 6}));
}

TEST(ListHandles, AppendGoesToTheFrontAndAppendToEndToTheBack) {
  ztest::HeapScope heap;
  List front({"a", "b"}), back({"a", "b"});
  // list2_append answers the list handle on success, unlike its neighbours that answer 1, so the
  // result is compared with the handle itself.
  EXPECT_EQ(list2_append(front.get(), "c", 3), front.get());
  EXPECT_EQ(list2_append_to_end(back.get(), "c", 3), 1);
  EXPECT_EQ(Items(front.get()), (Texts{"c", "a", "b"}));
  EXPECT_EQ(Items(back.get()), (Texts{"a", "b", "c"}));
  // The lookup ignores case, so "C" finds "c". Its word 3 differs from the 0 and 1 given to "a"
  // and "b".
  EXPECT_EQ(list2_get_data(front.get(), "C"), 3UL);
}

TEST(ListHandles, AddItemPlacesByPositionAndAfterAnElement) {
  ztest::HeapScope heap;
  struct AtCase {
    int position;
    Texts expected;
  };
  // The position counts the elements left in front of the new one: 1 gives a, x, b, c. A position
  // beyond the length, such as 40, means the end, and zero or a negative one means the front.
  const AtCase at[] = {
      {1, {"a", "x", "b", "c"}},  {2, {"a", "b", "x", "c"}}, {3, {"a", "b", "c", "x"}},
      {40, {"a", "b", "c", "x"}}, {0, {"x", "a", "b", "c"}}, {-5, {"x", "a", "b", "c"}},
  };
  for (const AtCase& c : at) {
    List list({"a", "b", "c"});
    EXPECT_EQ(list2_add_item(list.get(), "x", c.position, 9), 1);
    EXPECT_EQ(Items(list.get()), c.expected) << c.position;
    EXPECT_EQ(list2_get_data(list.get(), "x"), 9UL);
  }
  struct AfterCase {
    const char* after;
    Texts expected;
  };
  // The anchor is matched ignoring case, so "B" finds "b". An anchor that is not in the list does
  // not fail the call: the text goes to the end.
  const AfterCase after[] = {
      {"a", {"a", "x", "b", "c"}},
      {"B", {"a", "b", "x", "c"}},
      {"c", {"a", "b", "c", "x"}},
      {"z", {"a", "b", "c", "x"}},
  };
  for (const AfterCase& c : after) {
    List list({"a", "b", "c"});
    EXPECT_EQ(list2_add_item_c(list.get(), "x", c.after, 9), 1);
    EXPECT_EQ(Items(list.get()), c.expected) << c.after;
  }
  List twice({"a", "b", "A"});  // the first equal element is the one followed
  EXPECT_EQ(list2_add_item_c(twice.get(), "x", "a", 9), 1);
  EXPECT_EQ(Items(twice.get()), (Texts{"a", "x", "b", "A"}));
  List empty;
  // Position 3 is beyond an empty list, so the text becomes its only element. The next call then
  // has an "x" to follow.
  EXPECT_EQ(list2_add_item(empty.get(), "x", 3, 0), 1);
  EXPECT_EQ(list2_add_item_c(empty.get(), "y", "x", 0), 1);
  EXPECT_EQ(Items(empty.get()), (Texts{"x", "y"}));
}

TEST(ListHandles, LookupsMatchIgnoringCaseAndFindTheFirstEqualElement) {
  ztest::HeapScope heap;
  // The words run from 10 to 13, and "b" at position 1 and "B" at position 3 are equal when case
  // is ignored.
  List list({"a", "b", "c", "B"}, 10);
  // Searching for "B" gives 1, not 3: the first match ignoring case wins over a later one with the
  // exact spelling.
  EXPECT_EQ(list2_get_item_location(list.get(), "B"), 1);
  EXPECT_EQ(list2_get_item_location(list.get(), "z"), -1);
  EXPECT_EQ(list2_get_data(list.get(), "b"), 11UL);
  // The answer 0 for an absent text looks the same as a stored word 0, which is why this list's
  // words start at 10.
  EXPECT_EQ(list2_get_data(list.get(), "z"), 0UL);
  EXPECT_EQ(list2_member(list.get(), "C"), 1);
  EXPECT_EQ(list2_member(list.get(), "d"), 0);
  EXPECT_EQ(list2_empty(list.get()), 0);
  EXPECT_EQ(list2_length(list.get()), 4UL);
  unsigned long data = 0;
  EXPECT_STREQ(list2_get_item(list.get(), 3, &data), "B");
  EXPECT_EQ(data, 13UL);
  data = 5;
  // Position 4 equals the length, the first invalid one. The answer is null and the caller's word
  // keeps its 5.
  EXPECT_EQ(list2_get_item(list.get(), 4, &data), nullptr);
  EXPECT_EQ(data, 5UL);
  EXPECT_EQ(list2_replace_data(list.get(), "B", 99), 1);
  EXPECT_EQ(list2_replace_data(list.get(), "z", 99), 0);
  // Only the first equal element had its word replaced, 11 by 99; the later "B" still has 13.
  EXPECT_EQ(Data(list.get()), (std::vector<unsigned long>{10, 99, 12, 13}));
}

TEST(ListHandles, ReplaceDataLocationSwapsTheElementInPlace) {
  ztest::HeapScope heap;
  List list({"a", "b", "c"});
  EXPECT_EQ(list2_replace_data_location(list.get(), 1, "x", 7), 1);
  EXPECT_EQ(list2_replace_data_location(list.get(), 3, "y", 8), 0);
  // The largest unsigned value tests the range check itself: adding one to it would wrap round to
  // 0 and make it look like a valid position.
  EXPECT_EQ(list2_replace_data_location(list.get(), static_cast<unsigned long>(-1), "y", 8), 0);
  EXPECT_EQ(Items(list.get()), (Texts{"a", "x", "c"}));
  EXPECT_EQ(Data(list.get()), (std::vector<unsigned long>{0, 7, 2}));
}

TEST(ListHandles, RemovalByTextPositionAndFromTheFront) {
  ztest::HeapScope heap;
  List list({"a", "b", "c", "B"}, 1);
  // Removes "b" with the word 2, the first match, and leaves the "B" with the word 4 that is
  // popped further down.
  EXPECT_EQ(list2_delete_item(list.get(), "B"), 1);
  EXPECT_EQ(list2_delete_item(list.get(), "z"), 0);
  EXPECT_EQ(Items(list.get()), (Texts{"a", "c", "B"}));
  EXPECT_EQ(list2_delete_item_location(list.get(), 3), 0);
  // Positions close up after a removal, so position 1 is now "c", which stood at 2 in the
  // beginning.
  EXPECT_EQ(list2_delete_item_location(list.get(), 1), 1);
  EXPECT_EQ(Items(list.get()), (Texts{"a", "B"}));
  unsigned long data = 0;
  char* first = list2_pop_first(list.get(), &data);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "a");
  EXPECT_EQ(data, 1UL);
  EXPECT_EQ(Items(list.get()), (Texts{"B"}));
  char* second = list2_pop_first(list.get(), &data);
  EXPECT_STREQ(second, "B");
  EXPECT_EQ(data, 4UL);
  // The popped texts are the caller's, valid after the elements left the list.
  EXPECT_STREQ(first, "a");
  list_free(first);
  list_free(second);
  // The list is now empty, so the pop answers null and must leave this marker as it is.
  data = 3;
  EXPECT_EQ(list2_pop_first(list.get(), &data), nullptr);
  EXPECT_EQ(data, 3UL);
  EXPECT_EQ(list2_empty(list.get()), 1);
}

TEST(ListHandles, CopiesAndSplicesTakeTheirArgumentsInTheirOwnOrder) {
  ztest::HeapScope heap;
  List a({"b", "A", "c", "a"}, 1), b({"x"});
  List copy(list2_copy(a.get()));
  EXPECT_EQ(Items(copy.get()), Items(a.get()));
  EXPECT_EQ(Data(copy.get()), Data(a.get()));
  EXPECT_EQ(list2_copy_s(a.get(), b.get()), 1);  // source first
  // The copy replaces the destination's contents: the "x" that b held is gone rather than followed
  // by the new elements.
  EXPECT_EQ(Items(b.get()), Items(a.get()));
  EXPECT_EQ(Data(b.get()), Data(a.get()));
  // With source and destination the same list, clearing the destination before reading the source
  // would lose every element.
  EXPECT_EQ(list2_copy_s(a.get(), a.get()), 1);  // a copy of itself keeps everything
  EXPECT_EQ(Items(a.get()), (Texts{"b", "A", "c", "a"}));
  List c({"z"});
  EXPECT_EQ(list2_append_lists(c.get(), a.get()), 1);  // destination first
  EXPECT_EQ(Items(c.get()), (Texts{"z", "b", "A", "c", "a"}));
  // Appending a list to itself must stop at the original end, so 5 elements become 10. A walk that
  // followed the growing tail would not finish.
  EXPECT_EQ(list2_append_lists(c.get(), c.get()), 1);
  EXPECT_EQ(list2_length(c.get()), 10UL);
  EXPECT_EQ(Items(a.get()), (Texts{"b", "A", "c", "a"}));
  // Sorted: equal elements stand in the reverse order of their addition.
  List sorted(list2_copy_sorted(a.get()));
  EXPECT_EQ(Items(sorted.get()), (Texts{"a", "A", "b", "c"}));
  // The words show which element is which: a holds b=1, A=2, c=3, a=4. The later "a" (4) lands in
  // front of the equal "A" (2).
  EXPECT_EQ(Data(sorted.get()), (std::vector<unsigned long>{4, 2, 1, 3}));
  // "B" goes in front of its equal "b", after "a" and "A", hence position 2. The reversed list
  // below confirms it with "b" before "B".
  EXPECT_EQ(list2_add_sorted(sorted.get(), "B", 0), 2);
  EXPECT_EQ(list2_reverse(sorted.get()), 1);
  EXPECT_EQ(Items(sorted.get()), (Texts{"c", "b", "B", "A", "a"}));
}

TEST(ListHandles, TextListsConvertToListsAndBack) {
  ztest::HeapScope heap;
  struct Case {
    const char* text;
    Texts items;
    const char* back;  // what list2_to_list gives for the items
  };
  // A newline ends an element, and one at the very end opens no further element: "a\n" gives one
  // item, "a\n\n" gives two. The way back is therefore not exact, and "a\n" returns as "a".
  const Case cases[] = {
      {"a\nb", {"a", "b"}, "a\nb"},
      {"a\n\nb", {"a", "", "b"}, "a\n\nb"},
      {"a\n", {"a"}, "a"},
      {"a\n\n", {"a", ""}, "a\n"},
      {"\n", {""}, ""},
      {"\nb", {"", "b"}, "b"},  // a leading empty element leaves no trace in the text
      {"", {}, ""},
      {"one", {"one"}, "one"},
  };
  for (const Case& c : cases) {
    List list(list2_from_list(c.text));
    ASSERT_TRUE(list);
    EXPECT_EQ(Items(list.get()), c.items) << c.text;
    for (unsigned long word : Data(list.get())) EXPECT_EQ(word, 0UL);
    char* text = list2_to_list(list.get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.back);
    // The converted text belongs to the caller and is released with list_free, apart from the
    // list's own handle.
    list_free(text);
  }
  // A null text gives an empty list, not a null handle, so the caller still has something to
  // delete.
  List empty(list2_from_list(nullptr));
  ASSERT_TRUE(empty);
  EXPECT_EQ(list2_empty(empty.get()), 1);
}

TEST(ListHandles, SlotValuePairsStayParallel) {
  ztest::HeapScope heap;
  List slots, values;
  EXPECT_EQ(list2_add_slot_value(slots.get(), values.get(), "Size", "10", 1), 1);
  EXPECT_EQ(list2_add_slot_value(slots.get(), values.get(), "Unit", "mm", 2), 1);
  // "SIZE" matches the slot "Size", so no row is added. The value and its word at position 0
  // change to "12" and 3, and the slot keeps its first spelling.
  EXPECT_EQ(list2_add_slot_value(slots.get(), values.get(), "SIZE", "12", 3), 1);
  EXPECT_EQ(Items(slots.get()), (Texts{"Size", "Unit"}));
  // The data word passed with a pair is stored with the value; the slot's own word stays 0.
  EXPECT_EQ(Data(slots.get()), (std::vector<unsigned long>{0, 0}));
  EXPECT_EQ(Items(values.get()), (Texts{"12", "mm"}));
  EXPECT_EQ(Data(values.get()), (std::vector<unsigned long>{3, 2}));
  // Modifying, unlike adding, does not create a missing slot. It answers 0 and leaves both lists
  // alone.
  EXPECT_EQ(list2_modify_slot_value(slots.get(), values.get(), "Depth", "1", 4), 0);
  EXPECT_EQ(list2_modify_slot_value(slots.get(), values.get(), "unit", "cm", 5), 1);
  unsigned long data = 0;
  EXPECT_STREQ(list2_get_slot_value(slots.get(), values.get(), "UNIT", &data), "cm");
  EXPECT_EQ(data, 5UL);
  data = 6;
  EXPECT_EQ(list2_get_slot_value(slots.get(), values.get(), "Depth", &data), nullptr);
  EXPECT_EQ(data, 6UL);
  EXPECT_EQ(list2_delete_slot(slots.get(), values.get(), "Depth"), 0);
  EXPECT_EQ(list2_delete_slot(slots.get(), values.get(), "size"), 1);
  EXPECT_EQ(Items(slots.get()), (Texts{"Unit"}));
  EXPECT_EQ(Items(values.get()), (Texts{"cm"}));
}

TEST(ListHandles, SlotsWithoutValuesAreAnsweredAsAbsentValues) {
  ztest::HeapScope heap;
  // The slot "b" stands at position 1 while the values end at position 0, so the slot is found but
  // has no partner.
  List slots({"a", "b"}), values({"1"});
  unsigned long data = 8;
  EXPECT_EQ(list2_get_slot_value(slots.get(), values.get(), "b", &data), nullptr);
  EXPECT_EQ(data, 8UL);
  EXPECT_EQ(list2_modify_slot_value(slots.get(), values.get(), "b", "2", 2), 0);
  // "B" matches the existing slot, so the add turns into a replacement, and there is no value at
  // position 1 to replace. It fails rather than lengthening either list.
  EXPECT_EQ(list2_add_slot_value(slots.get(), values.get(), "B", "2", 2), 0);
  EXPECT_EQ(Items(slots.get()), (Texts{"a", "b"}));
  EXPECT_EQ(Items(values.get()), (Texts{"1"}));
  // An answer of 0 does not mean that nothing happened: the slot has been removed although no
  // value was there to go with it.
  EXPECT_EQ(list2_delete_slot(slots.get(), values.get(), "b"), 0);  // slot gone, no value
  EXPECT_EQ(Items(slots.get()), (Texts{"a"}));
  EXPECT_EQ(Items(values.get()), (Texts{"1"}));
}

TEST(ListHandles, DumpWritesTheSlotsWithTheirValues) {
  ztest::HeapScope heap;
  std::string path = ztest::TempPath("dump");
  List slots({"Width", "Height"}), values({"10"}), none;
  struct Case {
    void* slots;
    void* values;
    const char* expected;
  };
  // The rows follow the slots. A slot without a value ends after its colon and space, a value
  // without a slot shows only in the count, and a null handle counts as an empty list.
  const Case cases[] = {
      {slots.get(), values.get(),
       "LIST2 dump\n Length slots=2, values=1\n\n[0] 'Width' : '10'\n[1] 'Height' : \n"},
      {none.get(), values.get(), "LIST2 dump\n Length slots=0, values=1\n\n"},
      {nullptr, nullptr, "LIST2 dump\n Length slots=0, values=0\n\n"},
      {slots.get(), nullptr,
       "LIST2 dump\n Length slots=2, values=0\n\n[0] 'Width' : \n[1] 'Height' : \n"},
  };
  for (const Case& c : cases) {
    // Every case writes to the same path, so each dump has to replace the previous contents for
    // the exact comparison to hold.
    EXPECT_EQ(list2_dump_slots(path.c_str(), c.slots, c.values), 1);
    EXPECT_EQ(ztest::ReadFileBytes(path), ztest::TextFile(c.expected));
  }
  std::remove(path.c_str());
  std::string unopenable = ztest::TempPath("no_such_folder") + "/dump.txt";
  ztest::CaptureOutput output;
  EXPECT_EQ(list2_dump_slots(unopenable.c_str(), slots.get(), values.get()), 0);
  EXPECT_EQ(list2_dump_slots(nullptr, slots.get(), values.get()), 0);
  EXPECT_EQ(output.Stderr(), "");
  EXPECT_EQ(ztest::ReadFileBytes(unopenable), "<missing>");
}

// The slot sort as described: positional quicksort, every slot exchange mirrored at the same
// value positions when both exist. Works on plain vectors of (text, data).
struct Model {
  using Column = std::vector<std::pair<std::string, unsigned long>>;
  // Model is filled by aggregate initialisation in ExpectTheDescribedExchanges, so the order of
  // these fields, slots, values, numeric, ascending, is part of how it is used.
  Column slots, values;
  bool numeric, ascending;

  // A zero result from convert_to_double means success. A text that does not convert counts as
  // 0.0, so it sorts among the zeros and before 9.
  double number(const std::string& text) const {
    double n = 0.0;
    return convert_to_double(text.c_str(), &n) == 0 ? n : 0.0;
  }
  // Numbers in order, NaN after every number and equal to every NaN.
  bool less(const std::string& a, const std::string& b) const {
    // std::string compares its characters as unsigned bytes, so bytes above 0x7F come after the
    // ASCII ones whatever the signedness of char.
    if (!numeric) return Fold(a) < Fold(b);
    const double x = number(a), y = number(b);
    // With x=1 and y=NaN this is true, with the two exchanged it is false, and with two NaNs it is
    // false. A plain x < y would make NaN equal to every number, and the order would no longer be
    // consistent.
    return std::isnan(x) || std::isnan(y) ? !std::isnan(x) && std::isnan(y) : x < y;
  }
  bool equal(const std::string& a, const std::string& b) const {
    // Numeric equality is by value, not spelling: "10" and "1e1" are equal, and so are two NaNs,
    // which == on doubles would deny.
    return numeric ? !less(a, b) && !less(b, a) : Fold(a) == Fold(b);
  }
  bool before(const std::string& a, const std::string& b) const {
    // Descending exchanges the arguments instead of negating the result, so equal keys come before
    // each other in neither direction and the scans in Sort still stop at them.
    return ascending ? less(a, b) : less(b, a);
  }
  // Folds only the ASCII letters, independent of locale. Folding to lower case matters for "_"
  // (0x5F): it comes before "a" (0x61), whereas folding to upper case would put it after "Z"
  // (0x5A).
  static std::string Fold(std::string s) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return s;
  }
  // Sorts the inclusive range lo to hi. For b, A, c the pivot is "A": i stays at 0, j comes down
  // to 1, and the exchange gives A, b, c. Then i=1 and j=0, so only the range 1 to 2 is sorted
  // further.
  void Sort(long lo, long hi) {
    if (hi <= lo) return;
    // The pivot has to be a copy, because the exchanges below can move another element into the
    // middle position.
    const std::string pivot = slots[static_cast<std::size_t>((lo + hi) / 2)].first;
    // The indices are signed because j can end one below lo, which is -1 when lo is 0; an unsigned
    // index would wrap round and keep the loop going.
    long i = lo, j = hi;
    while (i <= j) {
      while (i < hi && before(slots[i].first, pivot)) ++i;
      while (j > lo && before(pivot, slots[j].first)) --j;
      if (i <= j) {
        // Equal keys that meet are not exchanged, although both indices move on. The resulting
        // order among equals is what the comparison with the real sort looks at.
        if (!equal(slots[i].first, slots[j].first)) {
          std::swap(slots[i], slots[j]);
          // The values follow only if both positions exist. With two values, an exchange of slots
          // 1 and 2 leaves the values alone, even though position 1 has one.
          if (static_cast<std::size_t>(i) < values.size() &&
              static_cast<std::size_t>(j) < values.size())
            std::swap(values[i], values[j]);
        }
        // Both indices move even when nothing was exchanged; otherwise two equal keys would hold
        // the loop in place.
        ++i;
        --j;
      }
    }
    if (lo < j) Sort(lo, j);
    if (i < hi) Sort(i, hi);
  }
};

// Joins the texts and data words into the pairs that Model works on, so that comparing two columns
// also checks that each word stayed with its text.
Model::Column Column(void* list) {
  Model::Column column;
  Texts texts = Items(list);
  std::vector<unsigned long> words = Data(list);
  for (std::size_t k = 0; k < texts.size(); ++k) column.emplace_back(texts[k], words[k]);
  return column;
}

int SortSlots(void* slots, void* values, bool numeric, int ascending) {
  return numeric ? list2_sort_slots_numeric(slots, values, ascending)
                 : list2_sort_slots_text(slots, values, ascending);
}

TEST(ListHandles, SlotSortsOrderBothListsTogether) {
  ztest::HeapScope heap;
  struct Case {
    bool numeric;
    int ascending;
    Texts slots, values, sorted_slots, sorted_values;
  };
  // In the last row the first exchange moves both lists, giving _x, b, A with 2, 1. The second
  // exchanges slots 1 and 2, where there is no value 2, so the values stay 2, 1. The direction 7
  // sorts ascending just as 1 does.
  const Case cases[] = {
      {false, 1, {"b", "A", "c"}, {"2", "1", "3"}, {"A", "b", "c"}, {"1", "2", "3"}},
      {false, 0, {"b", "A", "c"}, {"2", "1", "3"}, {"c", "b", "A"}, {"3", "2", "1"}},
      {true, 1, {"10", "9", "x"}, {"p", "q", "r"}, {"x", "9", "10"}, {"r", "q", "p"}},
      {true, 7, {"2.5", " -1 ", "1e1"}, {"a", "b", "c"}, {" -1 ", "2.5", "1e1"}, {"b", "a", "c"}},
      {false, 1, {"b", "_x", "A"}, {"1", "2"}, {"_x", "A", "b"}, {"2", "1"}},
  };
  for (const Case& c : cases) {
    List slots(c.slots), values(c.values);
    EXPECT_EQ(SortSlots(slots.get(), values.get(), c.numeric, c.ascending), 1);
    EXPECT_EQ(Items(slots.get()), c.sorted_slots);
    EXPECT_EQ(Items(values.get()), c.sorted_values);
  }
}

TEST(ListHandles, SlotSortsRefuseShortListsAndLeaveAListSortedAgainstItselfAlone) {
  ztest::HeapScope heap;
  for (bool numeric : {false, true}) {
    List one({"b"}), values({"1", "2"}), none;
    // Fewer than two slots is answered with 0, however many values there are.
    EXPECT_EQ(SortSlots(one.get(), values.get(), numeric, 1), 0);
    EXPECT_EQ(SortSlots(none.get(), values.get(), numeric, 1), 0);
    EXPECT_EQ(Items(values.get()), (Texts{"1", "2"}));
    List both({"c", "a", "b"});
    // With one list in both roles, mirroring an exchange would undo it at once. The call answers 1
    // and the list keeps its unsorted order.
    EXPECT_EQ(SortSlots(both.get(), both.get(), numeric, 1), 1);
    EXPECT_EQ(Items(both.get()), (Texts{"c", "a", "b"}));
  }
}

// Sorts 120 random lists of slots drawn from `pool`, in both modes and both directions, and
// expects exactly the lists the model gives. Many equal keys, so the order among equals shows
// every exchange the sort made; values shorter, as long as and longer than the slots; data
// words travel with their elements.
void ExpectTheDescribedExchanges(const std::vector<const char*>& pool) {
  // The seed is fixed and the generator is used directly with %, since the standard fixes the
  // output of std::mt19937 but not that of its distributions. A failing round number can thus be
  // repeated on any platform.
  std::mt19937 random(20261222);
  for (int round = 0; round < 120; ++round) {
    // Between 2 and 41 slots: the sort answers 0 for fewer than two, while every round here
    // requires 1.
    std::size_t n = 2 + random() % 40;
    std::size_t m = (round % 3 == 0) ? n / 2 : (round % 3 == 1 ? n : n + 3);
    Texts slot_texts, value_texts;
    for (std::size_t k = 0; k < n; ++k) slot_texts.push_back(pool[random() % pool.size()]);
    for (std::size_t k = 0; k < m; ++k) value_texts.push_back("v" + std::to_string(k));
    bool numeric = round % 2 == 0;
    // The mode changes every round, the direction every second round and the value length repeats
    // every three. Together they go through all 12 combinations in 12 rounds, ten times over.
    int ascending = (round / 2) % 2;
    List slots(slot_texts, 100), values(value_texts, 200);
    // The model's columns are read from the real lists before these are sorted, so both sorts
    // start from the same pairs.
    Model model{Column(slots.get()), Column(values.get()), numeric, ascending != 0};
    model.Sort(0, static_cast<long>(n) - 1);
    ASSERT_EQ(SortSlots(slots.get(), values.get(), numeric, ascending), 1);
    EXPECT_EQ(Column(slots.get()), model.slots) << "round " << round;
    EXPECT_EQ(Column(values.get()), model.values) << "round " << round;
  }
}

TEST(ListHandles, SlotSortsGiveExactlyTheDescribedExchanges) {
  ztest::HeapScope heap;
  ExpectTheDescribedExchanges(
      {"a", "A", "b", "B", "_", "10", "9", "x", "1e1", " 3 ", "-2", "", "nan", "c"});
  // Texts alike in their first eight bytes but for letter case, differing after them, ending
  // at the eighth byte or just after it, and bytes above 0x7F.
  ExpectTheDescribedExchanges({"abcdefgh", "ABCDEFGH", "abcdefghi", "abcdefghI", "abcdefgh_",
                               "abcdefg", "ABCDEFGHZ", "abcdefgh\xe9", "abcdefg\xe9",
                               "abcdefghijklmnop", "abcdefghijklmnoP", "abcdefghijklmno",
                               "Abcdefgh1", "abcdefgh"});
}

TEST(ListHandles, SlotSortsOfLongSortedAndReversedListsFinish) {
  ztest::HeapScope heap;
  Texts ascending, descending;
  // All the keys have six digits, 100000 to 119999, so text order and number order agree and the
  // same list can serve both sorts.
  for (int k = 0; k < 20000; ++k) ascending.push_back(std::to_string(100000 + k));
  descending.assign(ascending.rbegin(), ascending.rend());
  List slots(descending), values(ascending);
  EXPECT_EQ(list2_sort_slots_numeric(slots.get(), values.get(), 1), 1);
  EXPECT_EQ(Items(slots.get()), ascending);
  // The values started in the opposite order to the slots, so turning the slots round must turn
  // the values round too.
  EXPECT_EQ(Items(values.get()), descending);
  EXPECT_EQ(list2_sort_slots_text(slots.get(), values.get(), 0), 1);
  EXPECT_EQ(Items(slots.get()), descending);
}

TEST(ListHandles, ThreeColumnsReplaceTheThirdOfTheFirstMatchingRow) {
  ztest::HeapScope heap;
  struct Case {
    const char* first;
    const char* second;
    int result;
    Texts third;
  };
  // Both columns must match in the same row, ignoring case. "a" and "y" meet only in row 2. "a"
  // and "z" both occur, but in different rows, so nothing is replaced.
  const Case cases[] = {
      {"a", "x", 1, {"new", "2", "3", "4"}}, {"B", "Y", 1, {"1", "new", "3", "4"}},
      {"a", "y", 1, {"1", "2", "new", "4"}}, {"c", "z", 1, {"1", "2", "3", "new"}},
      {"a", "z", 0, {"1", "2", "3", "4"}},   {"q", "x", 0, {"1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    List first({"a", "b", "a", "c"}), second({"x", "y", "y", "z"}), third({"1", "2", "3", "4"}, 1);
    EXPECT_EQ(
        list3_add_slot_value(first.get(), second.get(), third.get(), c.first, c.second, "new", 9),
        c.result);
    EXPECT_EQ(Items(third.get()), c.third) << c.first << c.second;
    if (c.result) {
      EXPECT_EQ(list2_get_data(third.get(), "new"), 9UL);
    }
  }
  {  // several matching rows: the first of them
    List first({"q", "a", "A"}), second({"x", "x", "X"}), third({"1", "2", "3"});
    EXPECT_EQ(list3_add_slot_value(first.get(), second.get(), third.get(), "a", "x", "new", 9), 1);
    EXPECT_EQ(Items(third.get()), (Texts{"1", "new", "3"}));
  }
  // Row 0 matches, but the third column is longer than the other two, and that alone makes the
  // call fail.
  List first({"a"}), second({"x"}), third({"1", "2"});
  EXPECT_EQ(list3_add_slot_value(first.get(), second.get(), third.get(), "a", "x", "new", 9), 0);
  EXPECT_EQ(Items(third.get()), (Texts{"1", "2"}));
}

// Heap exhaustion: each run builds its lists under the armed heap (a run whose set-up is
// refused ends there), applies one operation and checks that it either completed or left
// everything as it was.
TEST(ListHandles, HeapExhaustionAnswersFailureAndLeavesListsAsTheyWere) {
  const Texts abc = {"a", "b", "c"};
  ztest::SweepAllocationFailures([&](unsigned long) {
    // list2_from_list answers either a whole list or null, so a refused set-up can be seen. The
    // constructor taking Texts ignores its append results and could leave a shorter list
    // unnoticed.
    List list(list2_from_list("a\nb\nc"));
    if (list) {
      EXPECT_EQ(Items(list.get()), abc);
    }
  });
  ztest::SweepAllocationFailures([&](unsigned long) {
    List list(list2_from_list("a\nb\nc"));
    if (!list) return;
    char* text = list2_to_list(list.get());
    if (text != nullptr) {
      EXPECT_STREQ(text, "a\nb\nc");
    }
    // Reached with a null text too when the conversion was refused, so list_free has to accept
    // null.
    list_free(text);
    unsigned long data = 0;
    char* first = list2_pop_first(list.get(), &data);
    // A failed pop must leave the first element in the list; removing it and answering null would
    // lose it.
    EXPECT_EQ(Items(list.get()), first ? (Texts{"b", "c"}) : abc);
    list_free(first);
  });
  using Step = int (*)(void*);
  struct Case {
    const char* name;
    Step step;
    Texts after;
  };
  // Each step reduces its function's own answer to 1 or 0: list2_append gives a handle, and
  // list2_add_sorted gives a position, where 0 is a success and only a negative answer is a
  // failure.
  const Case cases[] = {
      {"append", [](void* l) { return list2_append_to_end(l, "x", 0); }, {"a", "b", "c", "x"}},
      {"front",
       [](void* l) { return list2_append(l, "x", 0) != nullptr ? 1 : 0; },
       {"x", "a", "b", "c"}},
      {"at", [](void* l) { return list2_add_item(l, "x", 1, 0); }, {"a", "x", "b", "c"}},
      {"after", [](void* l) { return list2_add_item_c(l, "x", "a", 0); }, {"a", "x", "b", "c"}},
      {"sorted",
       [](void* l) { return list2_add_sorted(l, "bb", 0) >= 0 ? 1 : 0; },
       {"a", "b", "bb", "c"}},
      {"replace",
       [](void* l) { return list2_replace_data_location(l, 1, "x", 0); },
       {"a", "x", "c"}},
      {"self", [](void* l) { return list2_append_lists(l, l); }, {"a", "b", "c", "a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Texts healthy = ztest::SweepOperation<List>(
        [](List& list) {
          for (const char* text : {"a", "b", "c"}) list2_append_to_end(list.get(), text, 0);
        },
        [&](List& list) { return c.step(list.get()); },
        [](List& list) { return Items(list.get()); },
        [](List&) {},  // the snapshot is all a handle shows
        ztest::Unchanged());
    // The sweep hands back the contents from the run in which the operation went through; they
    // must be what the step should produce.
    EXPECT_EQ(healthy, c.after);
  }
}

TEST(ListHandles, HeapExhaustionWhileCopyingAnswersNullOrAWholeCopy) {
  const Texts abc = {"c", "a", "b"};
  ztest::SweepAllocationFailures([&](unsigned long) {
    List list(list2_from_list("c\na\nb"));
    if (!list) return;
    List copy(list2_copy(list.get()));
    if (copy) {
      EXPECT_EQ(Items(copy.get()), abc);
    }
    List sorted(list2_copy_sorted(list.get()));
    if (sorted) {
      EXPECT_EQ(Items(sorted.get()), (Texts{"a", "b", "c"}));
    }
    List into(list2_from_list("x\ny"));
    if (!into) return;
    int copied = list2_copy_s(list.get(), into.get());
    // A refused copy must keep "x" and "y", so the old contents may be given up only once the new
    // ones are complete.
    EXPECT_EQ(Items(into.get()), copied ? abc : (Texts{"x", "y"}));
    int appended = list2_append_lists(into.get(), list.get());
    // The two calls succeed or fail separately: 6 elements when both work, 3 with only the copy, 5
    // with only the append, 2 with neither.
    EXPECT_EQ(list2_length(into.get()), (copied ? 3UL : 2UL) + (appended ? 3UL : 0UL));
    EXPECT_EQ(Items(list.get()), abc);
  });
}

TEST(ListHandles, HeapExhaustionInPairsSortsAndThreeColumns) {
  ztest::SweepAllocationFailures([](unsigned long) {
    List slots(list2_from_list("b\nA\nc")), values(list2_from_list("2\n1\n3"));
    if (!slots || !values) return;
    int added = list2_add_slot_value(slots.get(), values.get(), "d", "4", 4);
    // A new pair needs an element in each list. If the second is refused the first must not
    // remain, so both lengths are 4 or both are 3.
    EXPECT_EQ(list2_length(slots.get()), added ? 4UL : 3UL);
    EXPECT_EQ(list2_length(values.get()), added ? 4UL : 3UL);
    int sorted = list2_sort_slots_text(slots.get(), values.get(), 1);
    Texts slot_order = sorted ? Texts{"A", "b", "c"} : Texts{"b", "A", "c"};
    Texts value_order = sorted ? Texts{"1", "2", "3"} : Texts{"2", "1", "3"};
    if (added) {
      // "d" is last whether the sort ran or not: it was added at the end and is also the greatest
      // key.
      slot_order.push_back("d");
      value_order.push_back("4");
    }
    EXPECT_EQ(Items(slots.get()), slot_order);
    EXPECT_EQ(Items(values.get()), value_order);
    // The slot list serves as both columns, so "c" and "C" match the same row. That row is
    // position 2 in the sorted and in the unsorted order, so the next check needs no cases.
    int replaced = list3_add_slot_value(slots.get(), slots.get(), values.get(), "c", "C", "x", 0);
    EXPECT_EQ(list2_get_item_location(values.get(), "x"), replaced ? 2 : -1);
    EXPECT_EQ(list2_length(values.get()), added ? 4UL : 3UL);
  });
}

}  // namespace

namespace {

// Each handle and text of the slot functions is checked on its own: with any one of them
// missing the call answers its failure and no list changes.
TEST(ListHandles, EachMissingArgumentOfTheSlotFunctionsIsRefusedOnItsOwn) {
  ztest::HeapScope heap;
  List slots({"a", "b"}), values({"1", "2"}), third({"x", "y"});
  unsigned long data = 5;
  // The handles, then the slot, the second column's text (three columns only) and the value.
  using Call = std::function<long(void*, void*, void*, const char*, const char*, const char*)>;
  struct Case {
    const char* name;
    bool three_columns;
    Call call;
  };
  // Reading and deleting take no value, so their wrappers answer 0 themselves when it is missing.
  // This lets one loop expect the same result from all four functions.
  const Case cases[] = {
      {"modify", false,
       [](void* s, void* v, void*, const char* slot, const char*, const char* value) {
         return list2_modify_slot_value(s, v, slot, value, 9);
       }},
      {"get", false,
       [&data](void* s, void* v, void*, const char* slot, const char*, const char* value) {
         return value == nullptr ? 0L : list2_get_slot_value(s, v, slot, &data) != nullptr;
       }},
      {"delete", false,
       [](void* s, void* v, void*, const char* slot, const char*, const char* value) {
         return value == nullptr ? 0L : list2_delete_slot(s, v, slot);
       }},
      {"three columns", true,
       [](void* s, void* v, void* t, const char* slot, const char* second, const char* value) {
         return list3_add_slot_value(s, v, t, slot, second, value, 9);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int missing = 0; missing < 6; ++missing) {
      // Numbers 0 to 2 stand for the handles and 3 to 5 for the texts. The third list (2) and the
      // second column's text (4) matter only to the three-column call.
      if (!c.three_columns && (missing == 2 || missing == 4)) continue;  // not an argument
      void* handles[3] = {slots.get(), values.get(), third.get()};
      // "a" and "1" stand together in row 0, so the missing argument is the only reason for a
      // refusal. The successful call at the end of the loop confirms it.
      const char* texts[3] = {"a", "1", "new"};
      if (missing < 3)
        handles[missing] = nullptr;
      else
        texts[missing - 3] = nullptr;
      EXPECT_EQ(c.call(handles[0], handles[1], handles[2], texts[0], texts[1], texts[2]), 0)
          << missing;
      EXPECT_EQ(Items(slots.get()), (Texts{"a", "b"}));
      EXPECT_EQ(Items(values.get()), (Texts{"1", "2"}));
      EXPECT_EQ(Items(third.get()), (Texts{"x", "y"}));
      EXPECT_EQ(data, 5UL);
    }
    // With every argument present the same call succeeds (on lists built afresh).
    List s({"a", "b"}), v({"1", "2"}), t({"x", "y"});
    EXPECT_EQ(c.call(s.get(), v.get(), t.get(), "a", "1", "new"), 1);
    // The successful read has stored the value's word, 0, in data; the marker is restored for the
    // next case.
    data = 5;
  }
}

TEST(ListHandles, ThreeColumnsOfDifferentLengthsAreRefused) {
  ztest::HeapScope heap;
  const Texts longer{"a", "b", "c"}, shorter{"a", "b"};
  for (int longest = 0; longest < 3; ++longest) {
    // Each list is the longer one in turn. All three begin with "a", so row 0 would match and only
    // the unequal lengths explain the refusal.
    List first(longest == 0 ? longer : shorter), second(longest == 1 ? longer : shorter),
        third(longest == 2 ? longer : shorter);
    EXPECT_EQ(list3_add_slot_value(first.get(), second.get(), third.get(), "a", "a", "new", 1), 0)
        << longest;
    EXPECT_EQ(Items(third.get()), longest == 2 ? longer : shorter);
  }
}

TEST(ListHandles, ReadsWithoutADataWordAnswerTheTextAlone) {
  ztest::HeapScope heap;
  List list({"a", "b"}, 7);
  EXPECT_STREQ(list2_get_item(list.get(), 1, nullptr), "b");
  char* first = list2_pop_first(list.get(), nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "a");
  list_free(first);
  EXPECT_EQ(Items(list.get()), (Texts{"b"}));
  EXPECT_EQ(Data(list.get()), (std::vector<unsigned long>{8}));
}

}  // namespace

namespace {

// Slots with values "v<k>": after a sort, every value must still stand beside its slot.
struct Paired {
  Texts slots, values;
  explicit Paired(const Texts& texts) : slots(texts) {
    // The number in each value is the original position of its slot, which lets KeptTogether trace
    // a pair back after any reordering.
    for (std::size_t k = 0; k < texts.size(); ++k) values.push_back("v" + std::to_string(k));
  }
  // Whether the lists hold the same pairs as this, in any order.
  ::testing::AssertionResult KeptTogether(void* slot_list, void* value_list) const {
    const Texts sorted_slots = Items(slot_list), sorted_values = Items(value_list);
    if (sorted_slots.size() != slots.size() || sorted_values.size() != values.size())
      return ::testing::AssertionFailure() << "lengths changed";
    for (std::size_t k = 0; k < sorted_slots.size(); ++k) {
      // Drops the "v" and reads the number. A value of another form would make std::stoul throw,
      // so the lists passed in may hold only values made by this struct.
      const std::size_t original = std::stoul(sorted_values[k].substr(1));
      if (slots[original] != sorted_slots[k])
        return ::testing::AssertionFailure() << "position " << k << " holds " << sorted_slots[k]
                                             << " beside the value of " << slots[original];
    }
    return ::testing::AssertionSuccess();
  }
};

double NumberOf(const std::string& text) {
  double n = 0.0;
  return convert_to_double(text.c_str(), &n) == 0 ? n : 0.0;
}

// The numbers of the slots, ascending, and the NaNs after them all; descending: the reverse.
::testing::AssertionResult InNumericOrder(const Texts& slots, int ascending) {
  for (std::size_t k = 1; k < slots.size(); ++k) {
    double a = NumberOf(slots[k - 1]), b = NumberOf(slots[k]);
    if (!ascending) std::swap(a, b);
    const bool fine = std::isnan(b) || (!std::isnan(a) && a <= b);
    if (!fine)
      return ::testing::AssertionFailure()
             << "'" << slots[k - 1] << "' before '" << slots[k] << "' at " << k;
  }
  return ::testing::AssertionSuccess();
}

TEST(ListHandles, NumericSlotSortPutsNaNAfterEveryNumberAndInfinitiesInTheirPlace) {
  ztest::HeapScope heap;
  // If the conversion fails on "nan", NumberOf gives 0.0 and the expected orders below would not
  // apply.
  if (!std::isnan(NumberOf("nan"))) GTEST_SKIP() << "the host's conversion reads no NaN";
  struct Case {
    Texts slots;
    int ascending;
    Texts expected;  // "*" where any NaN slot may stand
  };
  const Case cases[] = {
      {{"19", "42", "73", "nan", " nan", "22", "29", "69", "93"},
       1,
       {"19", "22", "29", "42", "69", "73", "93", "*", "*"}},
      {{"19", "42", "73", "nan", " nan", "22", "29", "69", "93"},
       0,
       {"*", "*", "93", "73", "69", "42", "29", "22", "19"}},
      {{"inf", "nan", "-inf", "1e308", "-1e308", "0"},
       1,
       {"-inf", "-1e308", "0", "1e308", "inf", "*"}},
  };
  for (const Case& c : cases) {
    Paired pairs(c.slots);
    List slots(pairs.slots), values(pairs.values);
    EXPECT_EQ(list2_sort_slots_numeric(slots.get(), values.get(), c.ascending), 1);
    const Texts sorted = Items(slots.get());
    // The lengths must agree before the loop, which uses positions of the sorted list to index the
    // expected one.
    ASSERT_EQ(sorted.size(), c.expected.size());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      if (c.expected[k] == "*")
        EXPECT_TRUE(std::isnan(NumberOf(sorted[k]))) << sorted[k] << " at " << k;
      else
        EXPECT_EQ(sorted[k], c.expected[k]) << "at " << k;
    }
    EXPECT_TRUE(pairs.KeptTogether(slots.get(), values.get()));
  }
  // Random lists, a quarter of their slots NaN in one spelling or another, with equal
  // numbers and failed conversions (0.0) among the rest.
  const char* nans[] = {"nan", " nan", "-nan", "NAN"};
  std::mt19937 random(19);
  for (int round = 0; round < 300; ++round) {
    Texts texts(2 + random() % 60);
    for (std::string& text : texts) {
      // Of the 16 picks, 0 to 3 choose a NaN spelling, 4 the text "x", and the other eleven a
      // number from -20 to 20.
      const unsigned pick = random() % 16;
      // The cast to int comes before the subtraction; in the generator's unsigned type, 0 - 20
      // would wrap to a huge number.
      text = pick < 4 ? nans[pick] : pick < 5 ? "x" : std::to_string(int(random() % 41) - 20);
    }
    Paired pairs(texts);
    List slots(pairs.slots), values(pairs.values);
    const int ascending = round % 2;
    EXPECT_EQ(list2_sort_slots_numeric(slots.get(), values.get(), ascending), 1);
    EXPECT_TRUE(InNumericOrder(Items(slots.get()), ascending)) << "round " << round;
    EXPECT_TRUE(pairs.KeptTogether(slots.get(), values.get())) << "round " << round;
  }
}

TEST(ListHandles, SlotSortsOfKeysBuiltAgainstThePivotSortAndKeepThePairs) {
  ztest::HeapScope heap;
  const std::size_t n = 30000;
  // The ranks are computed once and used for all four runs. They must be a permutation of 0 to n -
  // 1, since the check after the sort expects each key at its own position.
  const std::vector<std::size_t> rank = ztest::RanksAgainstTheMiddlePivot(n);
  for (bool numeric : {true, false}) {
    for (int ascending : {1, 0}) {
      SCOPED_TRACE(std::string(numeric ? "numeric" : "text") + (ascending ? " up" : " down"));
      Texts texts, expected;
      for (std::size_t k = 0; k < n; ++k) {
        // Descending meets the mirrored keys; the text keys are of one width, so that their
        // text order is their number order.
        const std::size_t key = ascending ? rank[k] : n - 1 - rank[k];
        texts.push_back(numeric ? std::to_string(key) : std::to_string(100000 + key));
      }
      Paired pairs(texts);
      Texts values = pairs.values;
      values.push_back("beyond");  // a value without a slot stays where it is, last
      List slots(pairs.slots), value_list(values);
      ASSERT_EQ(SortSlots(slots.get(), value_list.get(), numeric, ascending), 1);
      const Texts sorted = Items(slots.get());
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t key = ascending ? k : n - 1 - k;
        ASSERT_EQ(sorted[k], std::to_string(numeric ? key : 100000 + key)) << "at " << k;
      }
      Texts sorted_values = Items(value_list.get());
      EXPECT_EQ(sorted_values.back(), "beyond");
      sorted_values.pop_back();
      // KeptTogether requires equal lengths and values of the form "v<k>", so the extra "beyond"
      // is taken off before the pairs are compared.
      List trimmed(sorted_values);
      EXPECT_TRUE(pairs.KeptTogether(slots.get(), trimmed.get()));
    }
  }
}

}  // namespace
