// CzoString: the block and its growth, timed appends, the string operations, heap exhaustion,
// and the linear appender measured against plain appends.
#include "zolista/zostring.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "hostutil.h"
#include "zostring_appender.h"
#include "ztest.h"

namespace {

// Exposes the protected storage operations.
struct Probe : CzoString {
  using CzoString::appendString;
  using CzoString::CzoString;
  using CzoString::setString;
};

// Steps back from the text to the front of its block and copies the four bytes out with memcpy,
// which needs no aligned address and breaks no aliasing rule. An unset string has no block and
// answers 0, a value no held block gives: the smallest one tested, for "", has a size word of 5.
std::uint32_t SizeWord(const CzoString& s) {
  const char* text = s.Text();
  std::uint32_t size = 0;
  if (text) std::memcpy(&size, text - offsetof(CzoString::Block, text), sizeof size);
  return size;
}

// The text, or "<unset>" for an unset string, so that the two empty forms compare apart.
std::string Shown(const CzoString& s) { return s.Text() ? std::string(s.Text()) : "<unset>"; }

// Counts since the last hostutil_reset, so a test that compares it must reset, or take a
// difference, after its set-up.
unsigned long AppendTimers() { return hostutil_timer_count("String", "appendString"); }

// The heap scope is a member, so it is built before SetUp and destroyed after TearDown. By then
// the test body has returned and its local strings are gone.
class ZoString : public ::testing::Test {
 protected:
  void SetUp() override { hostutil_reset(); }
  void TearDown() override { hostutil_reset(); }
  ztest::HeapScope heap_;
};

TEST_F(ZoString, UnsetAndEmptyAreTwoFormsThatOnlyEqualityAndTextTellApart) {
  CzoString unset, from_null(nullptr), empty("");
  EXPECT_EQ(unset.Text(), nullptr);
  EXPECT_EQ(from_null.Text(), nullptr);
  ASSERT_NE(empty.Text(), nullptr);
  EXPECT_EQ(*empty.Text(), '\0');
  // Both forms must give the same answer to each of these queries. A caller that has to tell them
  // apart needs Text or operator==.
  for (CzoString* s : {&unset, &empty}) {
    EXPECT_EQ(s->GetLength(), 0);
    EXPECT_EQ(s->IsEmpty(), 1);
    EXPECT_EQ(s->IsBlank(), 1);
    EXPECT_EQ(s->IsNumeric(), 1);
    EXPECT_EQ(s->Compare("a", 0), -2);
    EXPECT_EQ(s->Find('a'), -1);
  }
  EXPECT_EQ(unset == from_null, 1);
  EXPECT_EQ(unset == empty, 0);
  EXPECT_EQ(empty == unset, 0);
  const CzoString abc("abc");
  EXPECT_EQ(abc.GetLength(), 3);
  EXPECT_EQ(abc.IsEmpty(), 0);
  EXPECT_EQ(static_cast<const char*>(abc), abc.Text());
  EXPECT_EQ(static_cast<const char*>(unset), nullptr);
  // Setting null succeeds with 1, so the result tells whether the operation worked, not whether
  // the string now holds text.
  Probe reset("abc");
  EXPECT_EQ(reset.setString(nullptr), 1);
  EXPECT_EQ(reset.Text(), nullptr);

  CzoString appended;
  appended += "";  // an append of the empty text sets the string
  ASSERT_NE(appended.Text(), nullptr);
  EXPECT_EQ(*appended.Text(), '\0');
  EXPECT_EQ(appended == unset, 0);
  EXPECT_EQ(appended == empty, 1);

  CzoString s("abc");
  s = static_cast<const char*>(nullptr);
  EXPECT_EQ(s.Text(), nullptr);
  // The string is refilled before each route to unset (null pointer, unset string, Empty), so each
  // one starts from a held block.
  s = "abc";
  s = unset;
  EXPECT_EQ(s.Text(), nullptr);
  s = "abc";
  s.Empty();
  EXPECT_EQ(s.Text(), nullptr);
}

// The size word counts itself: it is the text capacity plus 4. A block made for n characters has
// capacity 2n + 1, hence a size word of 2n + 5.
TEST_F(ZoString, BlockIsASizeWordBeforeTheTextAndGrowsByDoubling) {
  CzoString s("abc");
  EXPECT_EQ(SizeWord(s), 11u);  // 2 * 3 + 5: capacity 7
  s += "defgh";                 // 9 > 7: capacity doubles to 14, size word 14 + 5
  EXPECT_EQ(SizeWord(s), 19u);
  const char* before = s.Text();
  // The size word of 19 leaves 15 bytes for text, so these 14 characters and their terminator fill
  // the block to its last byte. An off-by-one in the fit check would show here as a changed
  // address.
  s += "ijklmn";  // 3 + 5 + 6 + 1 == 15 fits in place
  EXPECT_EQ(s.Text(), before);
  EXPECT_EQ(SizeWord(s), 19u);
  EXPECT_STREQ(s.Text(), "abcdefghijklmn");

  CzoString empty("");  // a held empty block is replaced: 2n + 1 capacity, size word + 5
  const std::uint32_t empty_size = SizeWord(empty);
  EXPECT_EQ(empty_size, 5u);
  // The size word becomes 14, from the length of the appended text and not from doubling the old
  // capacity of 1.
  empty += "abcd";
  EXPECT_EQ(SizeWord(empty), 2u * 4 + 1 + 5);
  EXPECT_STREQ(empty.Text(), "abcd");
  // A fresh "" has size word 5, while the result here is 6. That one byte is what shows that the
  // block was replaced and not reused.
  for (const char* start : {static_cast<const char*>(nullptr), ""}) {
    CzoString none(start);  // even the empty text, fitting in place, gets a new block
    none += "";
    EXPECT_EQ(SizeWord(none), 2u * 0 + 1 + 5);
  }
}

// With capacity at least doubling, the starting 3 bytes reach 3 * 2^12 = 12288 after 12
// reallocations. The final 7336 characters and their terminator fit in that, so the limit of 14
// leaves a little room.
TEST_F(ZoString, RepeatedAppendsReallocateOnlyWhenFullAndAtLeastDoubleTheCapacity) {
  CzoString s("x");
  int reallocations = 0;
  for (int i = 0; i < 2000; ++i) {
    const char* item = (i % 3 == 0) ? "abcdefg" : "yz";
    // Has to be worked out before the append, as the append changes both the length and, perhaps,
    // the block it is compared with.
    const std::size_t needed = std::strlen(s.Text()) + std::strlen(item) + 1;
    const std::uint32_t old_capacity = SizeWord(s) - 4;
    const char* old_text = s.Text();
    s += item;
    ASSERT_GE(SizeWord(s) - 4, std::strlen(s.Text()) + 1);
    if (needed <= old_capacity) {
      ASSERT_EQ(s.Text(), old_text) << "an append that fits must stay in place";
    } else {
      // Together with the branch above, this checks both directions: no reallocation while there
      // is room, and no growth by less than double when there is none.
      ASSERT_GE(SizeWord(s) - 4, 2 * old_capacity);
      ++reallocations;
    }
  }
  EXPECT_LE(reallocations, 14);  // about log2 of the final length of ~8000
}

// The pairs count calls that reach appendString, not changes to the text. A null given to += is
// turned away before that call and costs nothing, while a null given to appendString itself is
// timed although it adds nothing.
TEST_F(ZoString, EveryAppendMakesOneTimingPairAndNothingElseDoes) {
  struct Case {
    const char* what;
    // Takes a Probe so that a step can call the protected appendString and setString. The lambdas
    // capture nothing, which lets them convert to this plain function pointer.
    void (*step)(Probe& s);
    unsigned long pairs;
  };
  const Case cases[] = {
      {"+= text", [](Probe& s) { s += "de"; }, 1},
      {"+= char* text",
       [](Probe& s) {
         // An array of plain char selects the char* overload; a literal would select the const
         // char* one.
         char t[] = "de";
         s += t;
       },
       1},
      {"+= null const char*", [](Probe& s) { s += static_cast<const char*>(nullptr); }, 0},
      {"+= unset string", [](Probe& s) { s += CzoString(); }, 1},
      {"+= itself", [](Probe& s) { s += s; }, 0},
      {"appendString(null)", [](Probe& s) { s.appendString(nullptr); }, 1},
      {"SetAt past the end", [](Probe& s) { s.SetAt(50, 'x'); }, 1},
      {"SetAt inside", [](Probe& s) { s.SetAt(1, 'x'); }, 0},
      {"operator+", [](Probe& s) { CzoString t = s + "x"; }, 1},
      {"operator+ null", [](Probe& s) { CzoString t = s + static_cast<const char*>(nullptr); }, 1},
      {"setString and copies",
       [](Probe& s) {
         s.setString("q");
         CzoString t(s);
         t = s;
       },
       0},
      {"TrimTrailingZeroes",
       [](Probe& s) {
         // The assignment makes no pair. The one expected comes from trimming, which appends the
         // shortened fraction to the part up to the period.
         s = "1.50";
         s.TrimTrailingZeroes();
       },
       1},
      {"TrimTrailingZeroes without a period",
       [](Probe& s) {
         s = "150";
         s.TrimTrailingZeroes();
       },
       0},
  };
  for (const Case& c : cases) {
    // Each case gets a new "abc", and the counters are cleared after it is built, so only the step
    // itself is measured.
    Probe s("abc");
    hostutil_reset();
    c.step(s);
    EXPECT_EQ(AppendTimers(), c.pairs) << c.what;
    // The total equals the appendString count, so the step started no timer under another name,
    // and the line below shows that each one started was also stopped.
    EXPECT_EQ(hostutil_timer_calls(), c.pairs) << c.what;
    EXPECT_EQ(hostutil_timer_off_calls(), c.pairs) << c.what;
  }
}

TEST_F(ZoString, AssigningOrAppendingItsOwnTextIsSafe) {
  CzoString s("abc");  // capacity 7: "abcabc" fits in place
  s += s.Text();
  EXPECT_STREQ(s.Text(), "abcabc");
  s += s.Text();  // 13 > 7: a new block, copied from the old one before it goes
  EXPECT_STREQ(s.Text(), "abcabcabcabc");
  // The source points into the string's own block: offset 9 of the twelve characters is the last
  // "abc". Assignment must copy it before the old block is released.
  s = s.Text() + 9;
  EXPECT_STREQ(s.Text(), "abc");
  s = s.Text();
  EXPECT_STREQ(s.Text(), "abc");
  s = s;
  EXPECT_STREQ(s.Text(), "abc");
  // Appending the object to itself does nothing, unlike appending its Text(), which doubled it
  // above. operator+ below does double it, because the append goes to a separate copy.
  s += s;
  EXPECT_STREQ(s.Text(), "abc");
  CzoString twice = s + s;
  EXPECT_STREQ(twice.Text(), "abcabc");
  EXPECT_STREQ(s.Text(), "abc");
  CzoString empty("");
  // A held empty block is replaced even for an empty append, so here the source text sits in the
  // very block that is about to go.
  empty += empty.Text();
  EXPECT_STREQ(empty.Text(), "");
}

TEST_F(ZoString, CopiesOwnTheirBlocksSizedFromTheText) {
  CzoString a("hello");
  a += " world, grown";
  CzoString b(a);
  EXPECT_NE(b.Text(), a.Text());
  EXPECT_STREQ(b.Text(), a.Text());
  // The copy is sized from the 18 characters, 2 * 18 + 5 = 41, whatever size the source block has
  // grown to.
  EXPECT_EQ(SizeWord(b), 2u * std::strlen(a.Text()) + 5);
  CzoString c("x");
  c = a;
  EXPECT_NE(c.Text(), a.Text());
  EXPECT_STREQ(c.Text(), a.Text());
  // Writing through the source afterwards shows that the copy shares no storage with it.
  a.SetAt(0, 'J');
  EXPECT_STREQ(b.Text(), "hello world, grown");
  CzoString d(CzoString{});
  EXPECT_EQ(d.Text(), nullptr);
}

// Index 3 is the terminator and reads as zero like the rest. The negative and the huge index must
// be turned away by a range check before any memory is touched.
TEST_F(ZoString, GetAtAnswersZeroOutsideTheText) {
  const CzoString s("abc"), unset;
  const struct {
    int index;
    char expected;
  } cases[] = {{0, 'a'}, {2, 'c'}, {3, '\0'}, {4, '\0'}, {-1, '\0'}, {1 << 30, '\0'}};
  for (const auto& c : cases) {
    EXPECT_EQ(s.GetAt(c.index), c.expected) << c.index;
    EXPECT_EQ(s[c.index], c.expected) << c.index;
    EXPECT_EQ(unset.GetAt(c.index), '\0') << c.index;
  }
}

TEST_F(ZoString, CopyToBufferNeverWritesPastTheGivenSize) {
  const CzoString ten("0123456789"), unset;
  char buffer[16];
  // The filler makes a stray write visible: any byte past the given size must still be '#'.
  std::memset(buffer, '#', sizeof buffer);
  // The size includes the terminator, so 4 leaves room for three characters. Truncation still
  // counts as success.
  EXPECT_EQ(ten.CopyToBuffer(buffer, 4), 1);
  EXPECT_STREQ(buffer, "012");
  EXPECT_EQ(buffer[4], '#');
  EXPECT_EQ(ten.CopyToBuffer(nullptr, 4), 0);

  std::memset(buffer, '#', sizeof buffer);
  // With size 0 there is no room even for the terminator, so nothing is written and the answer is
  // 0. Size 1 is enough for an empty text.
  EXPECT_EQ(ten.CopyToBuffer(buffer, 0), 0);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(ten.CopyToBuffer(buffer, 1), 1);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], '#');
  EXPECT_EQ(ten.CopyToBuffer(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "0123456789");

  std::memset(buffer, '#', sizeof buffer);
  // An unset string copies out as an empty text and answers 1, so a caller cannot tell it from ""
  // this way.
  EXPECT_EQ(unset.CopyToBuffer(buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], '#');
}

TEST_F(ZoString, IsBlankAcceptsOnlySpaces) {
  EXPECT_EQ(CzoString("   ").IsBlank(), 1);
  EXPECT_EQ(CzoString("   ").IsEmpty(), 0);
  // A tab makes the text non-blank here, although the trimming functions treat it as white space.
  EXPECT_EQ(CzoString(" \t ").IsBlank(), 0);
  EXPECT_EQ(CzoString(" a ").IsBlank(), 0);
}

// Only the host's current decimal character is limited to one occurrence. "1.2.3" therefore fails
// when that is '.', but passes with ',' or ';'. A leading exponent letter, a space or another
// foreign character fails in the scan, before the host is asked; a second exponent, as in "1e5e",
// fails only afterwards.
TEST_F(ZoString, IsNumericFollowsTheHostDecimalCharacter) {
  // `asks`: whether the host is asked for its decimal character (only after a passed scan).
  const struct {
    const char* text;
    char decimal;
    int expected, asks;
  } cases[] = {
      {"1,234.5", '.', 1, 1}, {"1.2.3", '.', 0, 1}, {"1.2.3", ',', 1, 1}, {"1,2,3", ',', 0, 1},
      {"1,2,3", '.', 1, 1},   {"1.2.3", ';', 1, 1}, {"E5", '.', 0, 0},    {"e5", '.', 0, 0},
      {"5E", '.', 1, 1},      {"1e5e", '.', 0, 1},  {"1e5", '.', 1, 1},   {"1 5", '.', 0, 0},
      {"15 ", '.', 0, 0},     {"-", '.', 1, 1},     {"+-+", '.', 1, 1},   {"12a", '.', 0, 0},
      {"1\t", '.', 0, 0},     {"\xB9", '.', 0, 0},  {"", ',', 1, 1},      {"-1.5E+10", ',', 1, 1},
  };
  for (const auto& c : cases) {
    hostutil_set_number_decimal(c.decimal);
    CzoString s(c.text);
    // The calls accumulate over the cases, so each case compares a difference.
    const unsigned long before = hostutil_decimal_calls();
    EXPECT_EQ(s.IsNumeric(), c.expected) << c.text << " with decimal " << c.decimal;
    EXPECT_EQ(hostutil_decimal_calls() - before, static_cast<unsigned long>(c.asks)) << c.text;
  }
  const unsigned long before = hostutil_decimal_calls();
  EXPECT_EQ(CzoString().IsNumeric(), 1);  // an unset string passes the scan too
  EXPECT_EQ(hostutil_decimal_calls() - before, 1u);
}

TEST_F(ZoString, CompareAnswersMinusTwoForMissingTextAndASignOtherwise) {
  const CzoString abc("abc"), empty(""), unset, under("a_c");
  EXPECT_EQ(empty.Compare("abc", 0), -2);
  EXPECT_EQ(unset.Compare("", 1), -2);
  EXPECT_EQ(abc.Compare(nullptr, 0), -2);
  EXPECT_EQ(abc.Compare(abc.Text(), 0), 0);
  EXPECT_EQ(abc.Compare("abc", 0), 0);
  EXPECT_EQ(abc.Compare("ABC", 1), 0);
  EXPECT_EQ(abc.Compare("ABC", -7), 0);  // any non-zero flag ignores case
  EXPECT_GT(abc.Compare("ABC", 0), 0);
  EXPECT_LT(abc.Compare("abd", 0), 0);
  EXPECT_GT(abc.Compare("ab", 0), 0);
  // An empty argument is real text and sorts first, giving 1. An empty receiver counts as missing
  // and gives -2, so swapping the operands does not just change the sign.
  EXPECT_EQ(abc.Compare("", 0), 1);
  // '_' (0x5F) lies between 'Z' (0x5A) and 'a' (0x61). Folding to lower case puts it before 'b',
  // while the exact comparison puts it after 'B'.
  EXPECT_LT(under.Compare("aBc", 1), 0);  // '_' folds below the letters
  EXPECT_GT(under.Compare("aBc", 0), 0);  // but sorts above upper case when exact
  // The two letters differ by -2, the very value that means missing text. The result has to be
  // reduced to a sign to keep the two apart.
  EXPECT_EQ(CzoString("a").Compare("c", 0), -1);
}

TEST_F(ZoString, FindAndReverseFindLocateFirstAndLastOccurrences) {
  const CzoString s("abcabc"), empty(""), unset;
  // An empty pattern is not found at all, unlike with strstr, which would match it at 0.
  const struct {
    const char* text;
    int first, last;
  } texts[] = {{"bc", 1, 4}, {"abcabc", 0, 0},    {"x", -1, -1}, {"", -1, -1},
               {"c", 2, 5},  {"abcabcd", -1, -1}, {"ca", 2, 2}};
  for (const auto& t : texts) {
    EXPECT_EQ(s.Find(t.text), t.first) << t.text;
    EXPECT_EQ(s.ReverseFind(t.text), t.last) << t.text;
    EXPECT_EQ(empty.Find(t.text), -1);
    EXPECT_EQ(unset.ReverseFind(t.text), -1);
  }
  EXPECT_EQ(s.Find(nullptr), -1);
  EXPECT_EQ(s.ReverseFind(nullptr), -1);
  // Searching for '\0' in a text finds the terminator, at the index equal to the length. A held
  // empty string answers -1 even for that.
  const struct {
    char c;
    int first, last;
  } chars[] = {{'a', 0, 3}, {'c', 2, 5}, {'z', -1, -1}, {'\0', 6, 6}};
  for (const auto& c : chars) {
    EXPECT_EQ(s.Find(c.c), c.first) << c.c;
    EXPECT_EQ(s.ReverseFind(c.c), c.last) << c.c;
    EXPECT_EQ(unset.Find(c.c), -1);
    EXPECT_EQ(empty.ReverseFind(c.c), -1);
  }
}

TEST_F(ZoString, CaseAndReverseWorkInPlaceOnAsciiOnly) {
  CzoString s("aZ_9\xE9q");
  const char* block = s.Text();
  s.MakeUpper();
  EXPECT_STREQ(s.Text(), "AZ_9\xE9Q");
  s.MakeLower();
  EXPECT_STREQ(s.Text(), "az_9\xE9q");
  s.MakeReverse();
  // The literal is split because a hex escape takes in every hex digit after it, and the following
  // '9' would become part of it.
  EXPECT_STREQ(s.Text(),
               "q\xE9"
               "9_za");
  EXPECT_EQ(s.Text(), block);
  CzoString unset;
  unset.MakeUpper();
  unset.MakeLower();
  unset.MakeReverse();
  EXPECT_EQ(unset.Text(), nullptr);
}

// An index past the end appends one character directly after the text, with no padding for the
// gap. A negative index is ignored.
TEST_F(ZoString, SetAtOverwritesInsideAndAppendsAtOrPastTheEnd) {
  const struct {
    const char* start;
    int index;
    char c;
    const char* expected;
  } cases[] = {
      {"abc", 0, 'x', "xbc"},        {"abc", 2, 'x', "abx"}, {"abc", 3, 'x', "abcx"},
      {"abc", 100, 'x', "abcx"},     {"abc", 1, '\0', "a"},  {"abc", -1, 'x', "abc"},
      {nullptr, 0, 'x', "x"},        {nullptr, 7, 'x', "x"}, {"", 0, 'y', "y"},
      {nullptr, -3, 'x', "<unset>"}, {nullptr, 0, '\0', ""},
  };
  for (const auto& c : cases) {
    CzoString s(c.start);
    s.SetAt(c.index, c.c);
    EXPECT_EQ(Shown(s), c.expected) << (c.start ? c.start : "(null)") << " at " << c.index;
    // Writing '\0' inside the text cuts it there: "abc" at 1 becomes "a", and the length must
    // follow.
    EXPECT_EQ(s.GetLength(), s.Text() ? static_cast<int>(std::strlen(s.Text())) : 0);
  }
}

TEST_F(ZoString, TrimmingRemovesWhiteSpaceButKeepsTheBlock) {
  const struct {
    const char* text;
    const char* left;
    const char* right;
    const char* both;
  } cases[] = {
      {"  ab c \t", "ab c \t", "  ab c", "ab c"},
      {"\n\v\f\rx\r\n", "x\r\n", "\n\v\f\rx", "x"},
      {"   ", "", "", ""},
      {"abc", "abc", "abc", "abc"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    CzoString left(c.text), right(c.text), both(c.text);
    // Taken before the trim, to show afterwards that the text was shortened inside its block, even
    // where white space was removed from the front.
    const char* block = both.Text();
    left.TrimLeft();
    right.TrimRight();
    both.Trim();
    EXPECT_EQ(Shown(left), c.left) << '"' << c.text << '"';
    EXPECT_EQ(Shown(right), c.right) << '"' << c.text << '"';
    EXPECT_EQ(Shown(both), c.both) << '"' << c.text << '"';
    EXPECT_EQ(both.Text(), block);
  }
  CzoString unset;
  unset.Trim();
  EXPECT_EQ(unset.Text(), nullptr);
}

// The cut depends on the period, not on the host's decimal character: "1,500" stays whole with
// ','. The text must also be numeric, so "1.2.30" is trimmed with ',' and left alone with '.'. An
// exponent after the period protects its zeroes, as in "1.0E10", while one before it does not.
TEST_F(ZoString, TrimTrailingZeroesShortensOnlyTheFraction) {
  const struct {
    const char* text;
    char decimal;
    const char* expected;
  } cases[] = {
      {"1.500", '.', "1.5"},     {"2.000", '.', "2."},      {"100", '.', "100"},
      {"0.10", '.', "0.1"},      {"10.0100", '.', "10.01"}, {"1.50 ", '.', "1.50 "},
      {"1.0E10", '.', "1.0E10"}, {"1.50e0", '.', "1.50e0"}, {"1E5.00", '.', "1E5."},
      {"1,500", ',', "1,500"},   {"1.2.30", ',', "1.2.3"},  {"1.2.30", '.', "1.2.30"},
      {"abc.00", '.', "abc.00"}, {"-.0", '.', "-."},        {"", '.', ""},
      {nullptr, '.', "<unset>"},
  };
  for (const auto& c : cases) {
    hostutil_set_number_decimal(c.decimal);
    CzoString s(c.text);
    s.TrimTrailingZeroes();
    EXPECT_EQ(Shown(s), c.expected) << (c.text ? c.text : "(null)");
  }
  CzoString rebuilt("12.3400");  // rebuilt as the part up to the period, then the fraction
  rebuilt.TrimTrailingZeroes();
  // The part up to the period, "12.", has 3 characters and gets capacity 7. The fraction "34" then
  // fits in place, so the size word stays 11.
  EXPECT_EQ(SizeWord(rebuilt), 2u * 3 + 5);
}

// A negative start moves to 0 without shortening the count, so Mid(-3, 2) is "ab". A count of
// INT_MAX must not be added to the start unchecked, as the sum would overflow. Past the end of a
// text the result is "", but anything taken from an empty or unset string is unset.
TEST_F(ZoString, ExtractionsClipToTheTextAndTellUnsetFromEmpty) {
  const CzoString s("abcdef");
  const struct {
    const char* what;
    CzoString result;
    const char* expected;
  } cases[] = {
      {"Mid(2, 100)", s.Mid(2, 100), "cdef"},
      {"Mid(10, 2)", s.Mid(10, 2), ""},
      {"Mid(1, 2)", s.Mid(1, 2), "bc"},
      {"Mid(-3, 2)", s.Mid(-3, 2), "ab"},
      {"Mid(2, -1)", s.Mid(2, -1), ""},
      {"Mid(6, 1)", s.Mid(6, 1), ""},
      {"Mid(3)", s.Mid(3), "def"},
      {"Mid(6)", s.Mid(6), ""},
      {"Mid(99)", s.Mid(99), ""},
      {"Mid(-2)", s.Mid(-2), "abcdef"},
      {"Mid(INT_MIN)", s.Mid(-2147483647 - 1), "abcdef"},
      {"Mid(1, INT_MAX)", s.Mid(1, 2147483647), "bcdef"},
      {"Left(2)", s.Left(2), "ab"},
      {"Left(-1)", s.Left(-1), ""},
      {"Left(100)", s.Left(100), "abcdef"},
      {"Right(2)", s.Right(2), "ef"},
      {"Right(100)", s.Right(100), "abcdef"},
      {"Right(-5)", s.Right(-5), ""},
      {"empty Mid", CzoString("").Mid(0, 1), "<unset>"},
      {"unset Left", CzoString().Left(3), "<unset>"},
      {"empty Right", CzoString("").Right(3), "<unset>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.result), c.expected) << c.what;
  EXPECT_STREQ(s.Text(), "abcdef");
  EXPECT_EQ(SizeWord(s.Mid(1, 3)), 2u * 3 + 5);
}

// Adding an unset string or a null changes nothing, so unset + unset stays unset, while adding a
// held empty string makes the result a held empty one.
TEST_F(ZoString, PlusMakesAFreshCopyAndLeavesItsOperandsAlone) {
  CzoString ab("ab"), cd("cd"), unset, empty("");
  const struct {
    const char* what;
    CzoString result;
    const char* expected;
  } cases[] = {
      {"ab + cd", ab + cd, "abcd"},
      {"ab + \"xyz\"", ab + "xyz", "abxyz"},
      {"ab + ab", ab + ab, "abab"},
      {"ab + null", ab + static_cast<const char*>(nullptr), "ab"},
      {"ab + unset", ab + unset, "ab"},
      {"unset + unset", unset + unset, "<unset>"},
      {"unset + empty", unset + empty, ""},
      {"unset + cd", unset + cd, "cd"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.result), c.expected) << c.what;
  char mutable_text[] = "zz";
  EXPECT_EQ(Shown(ab + mutable_text), "abzz");
  EXPECT_EQ(Shown(ab), "ab");
  EXPECT_EQ(Shown(unset), "<unset>");
  EXPECT_EQ(SizeWord(ab + "cdefghij"), 2u * 10 + 5);  // a fresh copy, not the grown work string
}

TEST_F(ZoString, EqualityComparesTextsAndTellsUnsetApart) {
  const CzoString a("abc"), b("abc"), c("abd"), unset, other_unset, empty("");
  EXPECT_EQ(a == a, 1);
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(a == c, 0);
  EXPECT_EQ(unset == other_unset, 1);
  EXPECT_EQ(unset == a, 0);
  EXPECT_EQ(a == unset, 0);
  EXPECT_EQ(empty == CzoString(""), 1);
}

TEST_F(ZoString, CharPointerOverloadsBehaveAsTheConstOnes) {
  char text[] = "xy";
  CzoString s;
  s = text;
  EXPECT_EQ(Shown(s), "xy");
  s += text;
  EXPECT_EQ(Shown(s), "xyxy");
  char* none = nullptr;
  s += none;
  EXPECT_EQ(Shown(s), "xyxy");
  s = none;
  EXPECT_EQ(Shown(s), "<unset>");
}

// Heap exhaustion: every block allocation of every operation refused in turn.

TEST_F(ZoString, RefusedBlocksLeaveEachOperationConsistent) {
  ztest::SweepAllocationFailures([](unsigned long) {
    Probe s("old");
    const int ok = s.setString("new text");
    // A refused setString loses the old text and leaves the string unset, in contrast to a refused
    // append, which keeps everything.
    EXPECT_EQ(Shown(s), ok ? "new text" : "<unset>");
  });
  ztest::SweepAllocationFailures([](unsigned long) {
    Probe s("abc");
    if (s.Text() == nullptr) return;  // the set-up itself was refused
    const std::uint32_t size = SizeWord(s);
    const char* block = s.Text();
    const int ok = s.appendString("a longer tail that needs a new block");
    if (ok) {
      EXPECT_EQ(Shown(s), "abca longer tail that needs a new block");
    } else {
      EXPECT_EQ(Shown(s), "abc");
      // Same address and size word: the failed append must not have released or resized the block
      // that the string still owns.
      EXPECT_EQ(s.Text(), block);
      EXPECT_EQ(SizeWord(s), size);
    }
  });
  ztest::SweepAllocationFailures([](unsigned long) {
    const CzoString s("abcdef");
    if (s.Text() == nullptr) return;
    // The three extractions run in one pass, so a refusal in one is also checked to leave the
    // others complete.
    const std::string mid = Shown(s.Mid(1, 3)), left = Shown(s.Left(2)), right = Shown(s.Right(2));
    EXPECT_TRUE(mid == "bcd" || mid == "<unset>") << mid;
    EXPECT_TRUE(left == "ab" || left == "<unset>") << left;
    EXPECT_TRUE(right == "ef" || right == "<unset>") << right;
  });
  ztest::SweepAllocationFailures([](unsigned long) {
    CzoString s("abc");
    if (s.Text() == nullptr) return;
    const std::string sum = Shown(s + "defghijk");
    // The sum is whole or unset. A bare "abc" would mean that a failed append was passed off as a
    // result.
    EXPECT_TRUE(sum == "abcdefghijk" || sum == "<unset>") << sum;
    EXPECT_EQ(Shown(s), "abc");
  });
  ztest::SweepAllocationFailures([](unsigned long) {
    CzoString s("3.1400");
    if (s.Text() == nullptr) return;
    s.TrimTrailingZeroes();
    // Trimming rebuilds the text, so a refusal must leave the original and not only the part up to
    // the period.
    EXPECT_TRUE(Shown(s) == "3.14" || Shown(s) == "3.1400") << Shown(s);
  });
  ztest::SweepAllocationFailures([](unsigned long) {
    CzoString s("ab");
    if (s.Text() == nullptr) return;
    s.SetAt(9, 'c');
    // Each SetAt appends on its own, so a failure of one must not undo or block the other. Both,
    // either or neither may be present, in order.
    s.SetAt(9, 'd');
    const std::string shown = Shown(s);
    EXPECT_TRUE(shown == "abcd" || shown == "abc" || shown == "abd" || shown == "ab") << shown;
  });
}

// The appender against plain appends: same texts, size words, timing pairs and results.

struct Outcome {
  std::vector<int> results;
  std::string text;
  std::uint32_t size;
  unsigned long timers;
  // Comparing the size word as well as the text makes the appender follow the same growth steps,
  // not just reach the same string.
  bool operator==(const Outcome& o) const {
    return results == o.results && text == o.text && size == o.size && timers == o.timers;
  }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Outcome.
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "{text " << o.text << ", size " << o.size << ", timers " << o.timers << ", results";
  for (int r : o.results) *os << ' ' << r;
  *os << '}';
}

// Appends `items` to a string made from `start`, by appendString or by one appender.
Outcome Join(const char* start, const std::vector<const char*>& items, bool with_appender) {
  hostutil_reset();
  Probe s(start);
  Outcome out;
  if (with_appender) {
    // Lives only in this branch, so the appender is destroyed before the text, size and timers are
    // read below.
    zl::StringAppender appender(s);
    for (const char* item : items) {
      out.results.push_back(appender.Append(item));
      // Checked after each item, since the string has to be readable while the appender is still
      // at work and after a refused append too.
      EXPECT_EQ(appender.Length(), static_cast<unsigned long>(s.GetLength()));
    }
  } else {
    for (const char* item : items) {
      const std::string before = Shown(s);
      out.results.push_back(s.appendString(item));
      if (!out.results.back()) {
        EXPECT_EQ(Shown(s), before) << "a failed append changed the text";
      }
    }
  }
  out.text = Shown(s);
  out.size = SizeWord(s);
  out.timers = AppendTimers();
  EXPECT_EQ(hostutil_timer_off_calls(), out.timers);
  return out;
}

// At 56 characters it is more than doubling a small block can hold: after the 8 characters of the
// first case it needs 65 bytes.
const char* const kLong = "a long item that forces the block to grow more than once";

const struct JoinCase {
  const char* what;
  const char* start;
  std::vector<const char*> items;
} kJoins[] = {
    {"into unset", nullptr, {"ab", "", "cdefg", "h", kLong, "ij"}},
    {"into empty", "", {"", "x", "", kLong, kLong}},
    {"with nulls", "abc", {nullptr, "de", nullptr, "", "fghijklmnop", nullptr}},
    {"empties into unset", nullptr, {"", "", nullptr}},
    {"nulls only", nullptr, {nullptr, nullptr}},
    {"many small",
     "0",
     {"1", "22", "333", "4444", "55555", "666666", "7777777", "88888888", "999999999", "a", "bb",
      "ccc", "dddd", "eeeee", "ffffff"}},
};

TEST_F(ZoString, AppenderMatchesPlainAppends) {
  for (const JoinCase& c : kJoins) {
    const Outcome plain = Join(c.start, c.items, false);
    const Outcome joined = Join(c.start, c.items, true);
    EXPECT_EQ(joined, plain) << c.what;
    // Each item costs one pair, nulls and empty texts included.
    EXPECT_EQ(plain.timers, c.items.size()) << c.what;
  }
}

TEST_F(ZoString, AppenderMatchesPlainAppendsUnderRefusedBlocks) {
  for (bool sticky : {false, true}) {
    for (const JoinCase& c : kJoins) {
      std::vector<Outcome> plain, joined;
      const int plain_runs = ztest::SweepAllocationFailures(
          [&](unsigned long) { plain.push_back(Join(c.start, c.items, false)); }, sticky);
      const int joined_runs = ztest::SweepAllocationFailures(
          [&](unsigned long) { joined.push_back(Join(c.start, c.items, true)); }, sticky);
      // Equal run counts show that both ways ask for the same number of blocks. Run k of one can
      // then be compared with run k of the other, where the same request was refused.
      EXPECT_EQ(joined_runs, plain_runs) << c.what;
      EXPECT_EQ(joined, plain) << c.what << (sticky ? " (sticky)" : "");
    }
  }
}

}  // namespace
