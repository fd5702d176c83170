// The widths: no text the library builds or measures is longer than 2^31 - 1 bytes. The
// checked arithmetic behind the measures, the measures at and past the limit (cheap on every
// target: a long delimiter repeated stands for a long text), and the texts themselves just
// under and just over the limit where the machine has the room (tests named Huge*: each
// needs a 64-bit target and several GiB of free memory, and skips itself otherwise).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "text_limits.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"
#include "ztest.h"

namespace {

constexpr std::size_t kLongest = 0x7FFFFFFF;  // 2^31 - 1
constexpr std::size_t kGiB = std::size_t{1} << 30;
const unsigned long kNoSize = static_cast<unsigned long>(-1);

// ---------------------------------------------------------------------------------------
// The checked arithmetic

TEST(TextLimits, TheLongestTextFitsAnIntAndItsBlockFitsTheSizeWord) {
  EXPECT_EQ(zl::kMaxTextLength, kLongest);
  EXPECT_EQ(zl::kMaxTextSize, kLongest + 1);
  EXPECT_EQ(zl::kMaxBlockSize, 0xFFFFFFFFull);
}

TEST(TextLimits, CheckedAddStopsAtTheLimitAndLeavesTheSumAlone) {
  struct Case {
    std::size_t sum, n, limit;
    bool fits;
  };
  const std::size_t all = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {0, kLongest, kLongest, true},
      {kLongest - 1, 1, kLongest, true},
      {kLongest, 0, kLongest, true},
      {kLongest, 1, kLongest, false},
      {1, kLongest, kLongest, false},
      {0, kLongest + 1, kLongest, false},
      {kLongest + 5, 0, kLongest, false},
      {all, 1, all, false},
      {all - 1, 1, all, true},
      {1, all, all, false},
      {kLongest, 1, kLongest + 1, true},
      {3, 4, 6, false},
  };
  for (const Case& c : cases) {
    std::size_t sum = c.sum;
    EXPECT_EQ(zl::checked_add(sum, c.n, c.limit), c.fits) << c.sum << " + " << c.n;
    EXPECT_EQ(sum, c.fits ? c.sum + c.n : c.sum);
  }
  std::size_t sum = kLongest - 2;
  EXPECT_TRUE(zl::checked_add(sum, 2));  // the default limit is the longest text
  EXPECT_FALSE(zl::checked_add(sum, 1));
}

TEST(TextLimits, CheckedMultiplyStopsAtTheLimitWithoutWrapping) {
  struct Case {
    std::size_t a, b;
    bool fits;
  };
  const std::size_t all = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {0, all, true},       {all, 0, true},       {1, kLongest, true},     {kLongest, 1, true},
      {2, kLongest, false}, {64, 1 << 25, false}, {63, 1 << 25, true},     {65536, 32768, false},
      {65536, 32767, true}, {all, 2, false},      {all / 2 + 1, 2, false},
  };
  for (const Case& c : cases) {
    std::size_t product = 7;
    EXPECT_EQ(zl::checked_multiply(c.a, c.b, product), c.fits) << c.a << " * " << c.b;
    EXPECT_EQ(product, c.fits ? c.a * c.b : 7u);
  }
}

TEST(TextLimits, TextLengthStaysTooLongOnceItPassesTheLimit) {
  zl::TextLength length;
  length.Add(kLongest - 1);
  length.Add(1);
  EXPECT_TRUE(length.Fits());
  EXPECT_EQ(length.Length(), kLongest);
  length.Add(1);
  EXPECT_FALSE(length.Fits());
  length.Add(0);
  EXPECT_FALSE(length.Fits());
  zl::TextLength wrapping;
  wrapping.Add(static_cast<std::size_t>(-1));  // would wrap a plain sum back to small
  wrapping.Add(2);
  EXPECT_FALSE(wrapping.Fits());
}

TEST(TextLimits, CountedLengthKeepsALengthPastTheLimitPastIt) {
  EXPECT_EQ(zl::counted_length(0), 0ul);
  EXPECT_EQ(zl::counted_length(kLongest), static_cast<unsigned long>(kLongest));
  EXPECT_GT(zl::counted_length(kLongest + 1), static_cast<unsigned long>(kLongest));
  // 2^32 + 3 would be 3 in a 32-bit unsigned long.
  EXPECT_GT(zl::counted_length(static_cast<std::size_t>(-1)), static_cast<unsigned long>(kLongest));
}

// ---------------------------------------------------------------------------------------
// The measures at the limit, on every target: a delimiter of 32 MiB between n items makes a
// join of about n * 32 MiB without any text that long.

const std::size_t kLongDelimiter = std::size_t{1} << 25;

// Appends `count` empty items.
void AppendEmpty(CStrList& list, int count) {
  for (int i = 0; i < count; ++i) list.Append("", 0);
}

TEST(TextLimits, TextListLenAnswersSizesUpTo2To31AndAllOnesPastThem) {
  ztest::HeapScope scope;
  const std::string delimiter(kLongDelimiter, ';');
  CStrList list;
  AppendEmpty(list, 63);
  const unsigned long base = list.GetTextListLen(delimiter.c_str());
  ASSERT_EQ(base, 63 * kLongDelimiter + 1);
  const std::string item(zl::kMaxTextSize - base, 'x');
  list.Append(item.c_str(), 0);
  EXPECT_EQ(list.GetTextListLen(delimiter.c_str()), kNoSize);  // one delimiter more counted
  list.RemoveAll();
  AppendEmpty(list, 62);
  list.Append(item.c_str(), 0);
  EXPECT_EQ(list.GetTextListLen(delimiter.c_str()), static_cast<unsigned long>(zl::kMaxTextSize));
  list.Append("", 0);
  EXPECT_EQ(list.GetTextListLen(delimiter.c_str()), kNoSize);

  // A buffer join that cannot be measured writes nothing.
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(list.GetTextList(buffer, sizeof buffer, delimiter.c_str()), 0);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '#'));
}

TEST(TextLimits, JoinPastTheLongestTextIsRefusedBeforeAnythingIsMade) {
  ztest::HeapScope scope;
  const std::string delimiter(kLongDelimiter, ';');
  CStrList list;
  list.Append("x", 0);
  AppendEmpty(list, 64);  // 1 + 64 * 2^25 bytes
  CzoString text("keep");
  const unsigned long allocations = zolista_heap_allocations();
  EXPECT_EQ(list.GetTextList(text, delimiter.c_str()), 0);
  EXPECT_EQ(zolista_heap_allocations(), allocations);
  EXPECT_STREQ(text.Text(), "keep");
  CzoStrListPair pair;
  pair.SetDelimiters(delimiter.c_str(), ";");
  EXPECT_EQ(pair.UnLoadAllSlots(list, list, 1), 1);
  EXPECT_EQ(pair.GetSlots(text, delimiter.c_str()), 0);
  EXPECT_STREQ(text.Text(), "keep");
}

TEST(TextLimits, BlobPastTheLongestTextIsRefusedAndItsLengthAllOnes) {
  ztest::HeapScope scope;
  const std::string column(kLongDelimiter, '=');
  CzoStrListPair pair;
  pair.SetDelimiters(column.c_str(), ";");
  char slot[8];
  for (int i = 0; i < 63; ++i) {
    std::snprintf(slot, sizeof slot, "s%02d", i);
    ASSERT_EQ(pair.SetValue(slot, "", 0), 1);
  }
  const unsigned long base = pair.GetTextBlobLen();
  ASSERT_LT(base, zl::kMaxTextSize);
  const std::string value(zl::kMaxTextSize - base, 'v');
  ASSERT_EQ(pair.SetValue("s00", value.c_str(), 0), 1);
  EXPECT_EQ(pair.GetTextBlobLen(), static_cast<unsigned long>(zl::kMaxTextSize));
  ASSERT_EQ(pair.SetValue("s00", (value + "v").c_str(), 0), 1);
  EXPECT_EQ(pair.GetTextBlobLen(), kNoSize);

  ASSERT_EQ(pair.SetValue("s63", "", 0), 1);  // 64 column delimiters: past 2^31 - 1
  CzoString text("keep");
  const unsigned long allocations = zolista_heap_allocations();
  EXPECT_EQ(pair.GetTextBlob(text), 0);
  EXPECT_EQ(zolista_heap_allocations(), allocations);
  EXPECT_STREQ(text.Text(), "keep");
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(pair.GetTextBlob(buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '#'));
}

// ---------------------------------------------------------------------------------------
// The texts themselves, just under and just over the limit, where there is room.

// Free memory in bytes as the system reports it, or 0 when it cannot tell.
std::size_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::size_t kib = 0;
  while (meminfo >> key) {
    if (key == "MemAvailable:" && meminfo >> kib) return kib * 1024;
    meminfo.ignore(256, '\n');
  }
  return 0;
}

// Empty when a test of `gib` GiB can run here, else why it cannot.
std::string NoRoomFor(std::size_t gib) {
  if (sizeof(void*) < 8) return "needs a 64-bit address space for texts of 2 GiB";
  const std::size_t available = AvailableMemory();
  if (available == 0) return "cannot tell the memory available";
  if (available < (gib + 2) * kGiB)
    return "needs " + std::to_string(gib + 2) + " GiB of free memory, " +
           std::to_string(available / kGiB) + " GiB available";
  return "";
}

#define SKIP_UNLESS_ROOM_FOR(gib)           \
  do {                                      \
    const std::string why = NoRoomFor(gib); \
    if (!why.empty()) GTEST_SKIP() << why;  \
  } while (0)

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;

// A text of `length` bytes `c` and its terminator in a block of `room` bytes (at least
// length + 1), or null when the machine will not give it.
Text MakeText(std::size_t wanted, char c, std::size_t wanted_room = 0) {
  // Read through volatiles: on 32-bit targets, where the Huge tests skip before they get
  // here, the compiler would otherwise reject the sizes it can see.
  volatile std::size_t opaque_length = wanted, opaque_room = wanted_room;
  const std::size_t length = opaque_length, room = opaque_room;
  Text text(static_cast<char*>(std::malloc(room > length ? room : length + 1)));
  if (text) {
    std::memset(text.get(), c, length);
    text.get()[length] = '\0';
  }
  return text;
}

#define MAKE_TEXT(name, ...)         \
  Text name = MakeText(__VA_ARGS__); \
  if (!name) GTEST_SKIP() << "the machine gave no block for " #name

TEST(TextLimits, HugeStringGrowsToTheLongestTextAndNoFurther) {
  SKIP_UNLESS_ROOM_FOR(5);
  CzoString s;
  {
    MAKE_TEXT(a, kGiB, 'a');
    s = a.get();
  }
  {
    MAKE_TEXT(b, kGiB - 1, 'b');
    s += b.get();
  }
  ASSERT_EQ(s.GetLength(), 0x7FFFFFFF);
  EXPECT_EQ(s.GetAt(0x7FFFFFFE), 'b');
  EXPECT_EQ(s.GetAt(0x7FFFFFFF), '\0');
  const char* before = s.Text();
  s += "c";
  s.SetAt(0x7FFFFFFF, 'c');
  EXPECT_EQ(s.Text(), before);
  EXPECT_EQ(s.GetLength(), 0x7FFFFFFF);
  EXPECT_EQ(s.GetAt(0x7FFFFFFE), 'b');
  {
    const CzoString copy(s);  // a block the size word only just holds
    EXPECT_EQ(copy.GetLength(), 0x7FFFFFFF);
    EXPECT_EQ(copy.Find('b'), 0x40000000);
  }
  s.SetAt(0x7FFFFFFE, '\0');
  s.SetAt(0x7FFFFFFE, 'd');  // back to the longest text by an append of one
  EXPECT_EQ(s.GetLength(), 0x7FFFFFFF);
  EXPECT_EQ(s.GetAt(0x7FFFFFFE), 'd');
}

// An assignment past the limit fails as a refused block does: the string is unset, so a
// caller that tests for that (as the container's GetValue does) cannot take an old text for
// the new one.
TEST(TextLimits, HugeAssignmentPastTheLongestTextLeavesTheStringUnset) {
  SKIP_UNLESS_ROOM_FOR(4);
  MAKE_TEXT(past, kLongest + 1, 'x');
  CzoString s("keep");
  s = past.get();
  EXPECT_EQ(s.Text(), nullptr);
  const CzoString fresh(past.get());
  EXPECT_EQ(fresh.Text(), nullptr);
  CzoStrListPair pair;
  ASSERT_EQ(pair.SetValue("slot", past.get(), 7), 1);  // list items have no such limit
  past.reset();
  CzoString value("keep");
  unsigned long data = 0;
  EXPECT_EQ(pair.GetValue("slot", value, &data), 0);
  EXPECT_EQ(value.Text(), nullptr);
  EXPECT_EQ(data, 0u);
}

TEST(TextLimits, HugeJoinsReachTheLongestTextAndNoFurther) {
  SKIP_UNLESS_ROOM_FOR(4);
  CStrList list;
  {
    MAKE_TEXT(half, kGiB - 1, 'h');
    list.Append(half.get(), 0);
    list.Append(half.get(), 0);
  }
  ASSERT_EQ(list.GetLength(), 2u);
  CzoString text("keep");
  EXPECT_EQ(list.GetTextList(text, ",,"), 0);  // 2^31 bytes
  EXPECT_STREQ(text.Text(), "keep");
  // The size counts a delimiter behind every item: one past the size of the longest text.
  EXPECT_EQ(list.GetTextListLen(","), kNoSize);
  ASSERT_EQ(list.GetTextList(text, ","), 1);
  EXPECT_EQ(text.GetLength(), 0x7FFFFFFF);
  EXPECT_EQ(text.GetAt(0x3FFFFFFF), ',');
  EXPECT_EQ(text.GetAt(0x7FFFFFFE), 'h');
}

TEST(TextLimits, HugeBlobReachesTheLongestTextAndNoFurther) {
  SKIP_UNLESS_ROOM_FOR(5);
  CzoStrListPair pair;
  pair.SetDelimiters("==", ";");
  {
    MAKE_TEXT(slot, kGiB - 1, 'k');
    MAKE_TEXT(value, kGiB - 1, 'v');
    ASSERT_EQ(pair.SetValue(slot.get(), value.get(), 0), 1);
  }
  CzoString text("keep");
  EXPECT_EQ(pair.GetTextBlob(text), 0);  // 2^31 bytes
  EXPECT_STREQ(text.Text(), "keep");
  pair.SetColumnDelimiter("=");
  ASSERT_EQ(pair.GetTextBlob(text), 1);
  EXPECT_EQ(text.GetLength(), 0x7FFFFFFF);
  EXPECT_EQ(text.GetAt(0x3FFFFFFF), '=');
  EXPECT_EQ(text.GetAt(0x7FFFFFFE), 'v');
}

TEST(TextLimits, HugeListTextReachesTheLongestTextAndNoFurther) {
  SKIP_UNLESS_ROOM_FOR(4);
  void* list = list2_create();
  ASSERT_NE(list, nullptr);
  {
    MAKE_TEXT(half, kGiB - 1, 'h');
    ASSERT_EQ(list2_append_to_end(list, half.get(), 0), 1);
    ASSERT_EQ(list2_append_to_end(list, half.get(), 0), 1);
  }
  char* text = list2_to_list(list);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::strlen(text), kLongest);
  EXPECT_EQ(text[kGiB - 1], '\n');
  list_free(text);
  ASSERT_EQ(list2_append_to_end(list, "", 0), 1);  // one line feed more
  EXPECT_EQ(list2_to_list(list), nullptr);
  list2_delete(list);
}

TEST(TextLimits, HugeListAppendReachesTheLongestTextAndNoFurther) {
  SKIP_UNLESS_ROOM_FOR(4);
  MAKE_TEXT(list, kGiB, 'a', zl::kMaxTextSize);
  {
    MAKE_TEXT(element, kGiB - 2, 'b');
    list_append(list.get(), element.get());
  }
  ASSERT_EQ(std::strlen(list.get()), kLongest);
  EXPECT_EQ(list.get()[kGiB], '\n');
  list_append(list.get(), "");  // a line feed more: refused, nothing written
  EXPECT_EQ(list_append_without_duplicates(list.get(), "c"), 0);
  EXPECT_EQ(std::strlen(list.get()), kLongest);
  EXPECT_EQ(list.get()[kLongest - 1], 'b');
}

}  // namespace
