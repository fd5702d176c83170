/// @file
/// zostring.h - CzoString, the library's own string class.
#ifndef ZOLISTA_ZOSTRING_H
#define ZOLISTA_ZOSTRING_H

#include <cstddef>
#include <cstdint>

#include "zolista/dllmemory.h"
#include "zolista/zolista_export.h"

namespace zl {
class StringAppender;
}

/// The library's own string class: one owned heap block whose size word sits before the
/// text, with an unset state apart from the empty text.
///
/// @par What it holds
/// One pointer, m_pText, to the text of a heap block that it owns alone. The block
/// (CzoString::Block) is a 32-bit size word, the block's total size in bytes, then the
/// characters, their NUL and spare bytes; m_pText points 4 bytes into it. The capacity is the
/// size word - 4, terminator included. Two empty forms: unset (m_pText null: made from a null
/// text, or after Empty) and empty (a block holding ""). IsEmpty, GetLength, Compare, the
/// finds and the extractions treat both alike; operator== and Text do not.
///
/// @par Ownership
/// Copying or assigning always makes a new block, and texts handed in are copied, never kept.
/// Objects made with new come from the library heap (CDLLMemory).
///
/// @par Costs
/// The length is never stored: operations that need it count it (strlen), so they cost
/// O(length). A string set from a text of length n gets size word 2n + 5. An append to a
/// string of length 0 makes a new block of capacity 2n + 2 (also when an empty block is held);
/// an append that fits the capacity is done in place; otherwise the capacity is doubled until
/// it fits, so building a text by appends reallocates a logarithmic number of times. A size
/// word these rules would take past 2^32 - 1 is held at 2^32 - 1, which still fits the longest
/// text. Every append made through appendString (+=, SetAt at or past the end, operator+) is
/// bracketed by one TimerOn("String", "appendString") / TimerOff pair of the host utility
/// library, also when the append fails; operator+= with a null const char* makes no pair.
///
/// @par Failure
/// Nothing is reported and nothing throws. When a block cannot be had, setString leaves the
/// string unset and answers 0, an append leaves the string as it was, and Mid, Left, Right and
/// operator+ answer an unset string. The longest text a string holds is 2^31 - 1 bytes, so
/// that GetLength and every position fit an int: a longer text fails as a block the heap
/// refuses, so an assignment of one leaves the string unset (the sign a caller of operator=
/// can test) and an append that would make one leaves the string as it was. No operation reads
/// or writes outside its block or a caller's buffer; assigning or appending a pointer into the
/// string's own text is safe.
///
/// @par Threads
/// One thread at a time per string.
///
/// @par Notes
/// Copy constructor and copy assignment are offered (deep copies). No virtual functions.
class ZOLISTA_EXPORT CzoString : public CDLLMemory {
 public:
  /// The heap block behind m_pText, taken with malloc and released with free on its start.
  struct Block {
    std::uint32_t size;  ///< total size of the block in bytes, this word included
    char text[1];        ///< the characters, their NUL, then spare bytes up to `size`
  };

  /// setString(text): a null text (the default) makes an unset string.
  CzoString(const char* text = nullptr);
  /// setString(other.Text()): a copy of its own, capacity 2 * length + 1.
  CzoString(const CzoString& other);
  /// Releases the block, if any.
  ~CzoString();

  /// The text pointer itself; null for an unset string. Valid until the string changes.
  const char* Text() const;
  /// Text(): the text pointer itself, null for an unset string.
  operator const char*() const;
  /// 0 for unset or empty; else strlen. O(length), as are all operations that need it.
  int GetLength() const;
  /// The byte at index; index == length gives the NUL (0); index < 0, index > length and
  /// every index of an unset string give 0.
  char GetAt(int index) const;
  /// GetAt(index): read only, 0 outside the text.
  char operator[](int index) const;
  /// 1 for unset or empty.
  int IsEmpty() const;
  /// 1 if IsEmpty or every character is a space (0x20); any other white space gives 0.
  int IsBlank() const;
  /// Null buffer or size 0: writes nothing, answers 0. Else writes min(length, size - 1)
  /// bytes and a NUL (just a NUL for an unset string) and answers 1.
  int CopyToBuffer(char* buffer, unsigned int size) const;
  /// 1 if every character is a digit, '+', '-', ',', '.' or E/e (not at index 0), with at
  /// most one exponent and at most one of the host's decimal character (GetNumberDecimal,
  /// asked only when the characters pass). No digit is needed: "" and "-" are numeric.
  int IsNumeric();
  /// IsNumeric of a const string (an inline forward: the test writes nothing).
  int IsNumeric() const { return const_cast<CzoString*>(this)->IsNumeric(); }

  /// Self-assignment does nothing; an unset source makes this unset.
  const CzoString& operator=(const CzoString& other);
  /// setString(text): a null text makes this unset.
  const CzoString& operator=(const char* text);
  /// setString(text): a null text makes this unset.
  const CzoString& operator=(char* text);
  /// Adding a string to itself leaves it unchanged; else appendString(other.Text()).
  CzoString& operator+=(const CzoString& other);
  /// Null text: nothing, no timing pair; else appendString(text).
  CzoString& operator+=(const char* text);
  /// Null text: nothing, no timing pair; else appendString(text).
  CzoString& operator+=(char* text);
  /// A fresh copy of this text with other's text (or text) appended through appendString
  /// (one timing pair, also for a null text, which gives a copy of this). s + s doubles the
  /// text. Unset when a block cannot be had or when this and the argument are both unset.
  CzoString operator+(const CzoString& other);
  /// A fresh copy of this text with `text` appended (one timing pair; null gives a copy).
  CzoString operator+(const char* text);
  /// A fresh copy of this text with `text` appended (one timing pair; null gives a copy).
  CzoString operator+(char* text);
  /// 1 if both are unset or both are this object; 0 if exactly one is unset; else 1 when the
  /// texts are byte-equal.
  int operator==(const CzoString& other) const;

  /// -2 if text is null or this is empty; 0 if text is this string's own text pointer; else
  /// the sign of strcmp, or with ignoreCase non-zero of the comparison after folding A to Z
  /// to lower case (so '_' sorts before the letters).
  int Compare(const char* text, int ignoreCase) const;
  /// Index of the first occurrence of c; -1 if absent or if this is empty. The NUL
  /// character is found where strchr finds it: at the terminator, so a non-empty string
  /// answers its length.
  int Find(char c) const;
  /// Index of the first occurrence of `text`; -1 if absent, if this is empty, or if `text`
  /// is null or empty.
  int Find(const char* text) const;
  /// Index of the last occurrence of c; -1 if absent or if this is empty. The NUL character
  /// gives the length.
  int ReverseFind(char c) const;
  /// Index of the last occurrence of `text`; -1 if absent, if this is empty, or if `text` is
  /// null or empty.
  int ReverseFind(const char* text) const;

  /// Releases the block: the string becomes unset.
  void Empty();
  /// In place, ASCII letters only; nothing on an unset string.
  void MakeUpper();
  /// Lower case in place, ASCII letters only; nothing on an unset string.
  void MakeLower();
  /// Reverses the bytes in place; nothing on an unset string.
  void MakeReverse();
  /// 0 <= index < length: overwrites that byte (a NUL shortens the string). index >= length:
  /// appends the one character c, whatever the index. index < 0: nothing.
  void SetAt(int index, char c);
  /// @name Trimming
  /// White space is what isspace accepts in the default locale. Trimming never releases or
  /// shrinks the block: a string of white space becomes empty, not unset.
  ///@{

  /// Removes the white space at the start, in place.
  void TrimLeft();
  /// Removes the white space at the end, in place.
  void TrimRight();
  /// TrimLeft, then TrimRight.
  void Trim();
  ///@}
  /// A numeric text loses the run of zeros at the end of the fraction behind its last '.'
  /// (the period whatever the host's decimal character): 1.500 -> 1.5, 2.000 -> 2., 100 and
  /// 1.50 followed by a space unchanged. A text with an exponent behind its last period
  /// (1.0E10) is left unchanged, so the exponent keeps its digits. The result gets a block
  /// made as setString of the part up to the period, then appendString of the kept fraction
  /// (one timing pair); when a block cannot be had the string stays as it was.
  void TrimTrailingZeroes();

  /// New strings; this one is unchanged. Negative start or count count as 0; ranges are
  /// clipped to the text. An empty source gives an unset string; a count of 0 (or a start at
  /// or past the end) an empty, set one. Unset when the result's block cannot be had.
  CzoString Mid(int start, int count) const;
  /// Mid(start, GetLength() - start).
  CzoString Mid(int start) const;
  /// The first count bytes (count clipped to 0..length), as a new string.
  CzoString Left(int count) const;
  /// The last count bytes (count clipped to 0..length), as a new string.
  CzoString Right(int count) const;

 protected:
  /// Replaces the text with a copy of `text` in a block of 2 * strlen(text) + 5 bytes; a null
  /// text makes the string unset. Answers 1, or 0 (string unset) when no block can be had or
  /// the text is longer than 2^31 - 1 bytes.
  int setString(const char* text);
  /// Appends `text` as told above, with its timing pair. Answers 1, or 0 (string unchanged)
  /// when a block cannot be had or the text would grow past 2^31 - 1 bytes; a null text
  /// changes nothing and answers 1.
  int appendString(const char* text);

 private:
  // Replaces the text with the `count` bytes at `text` (which may lie in this string's own
  // block), in a block of 2 * count + 5 bytes. Answers 1, or 0 leaving the string unset (no
  // block, or count past the longest text).
  int setRange(const char* text, unsigned long count);
  // The one growth step behind every append: appends the `count` bytes at `text` (null:
  // nothing) to this string, whose current length the caller gives in `*length`, and adds
  // count to it on success. Makes the timing pair. Answers 1, or 0 leaving all unchanged.
  int appendCounted(unsigned long* length, const char* text, unsigned long count);

  char* m_pText;

  friend class zl::StringAppender;
};

static_assert(offsetof(CzoString::Block, text) == 4, "the text starts 4 bytes into the block");

#endif  // ZOLISTA_ZOSTRING_H
