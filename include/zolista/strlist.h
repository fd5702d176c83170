/// @file
/// strlist.h - the string lists: CStrList, the list of owned strings, and
/// CSortedIntegerStrList, the string list kept in the numeric order of its strings.
#ifndef ZOLISTA_STRLIST_H
#define ZOLISTA_STRLIST_H

#include <cstdint>

#include "zolista/dllist.h"
#include "zolista/dllmemory.h"
#include "zolista/overloads.h"
#include "zolista/zolista_export.h"

class CzoString;

/// The list of owned strings: the most used container of the library.
///
/// @par What it holds
/// A CDLList whose items are zero-terminated byte strings that the list owns, each with a data
/// word; optionally a quick-lookup set of their keys. Items compare ignoring the case of A to
/// Z (folded to lower case, so '_' sorts before every letter); splitting at delimiters matches
/// bytes exactly.
///
/// @par Ownership
/// Every insertion path reaches the virtual Insert, which copies the caller's text into a
/// block of strlen + 1 bytes on the library heap (CopyItem); every removal releases the block
/// through DeleteItem. Strings handed out (GetTextAt, Inspect, a node's Item(), ToString) stay
/// the list's own and are valid until their item leaves the list.
///
/// Those strings are read-only while they are in the list, although GetTextAt answers a char*
/// (its historical signature). The quick-lookup set and the number index of
/// CSortedIntegerStrList are keyed by each text as it was inserted, and a sorted list keeps
/// its order by it: a text rewritten in place leaves its old key behind (IsMember answers 1
/// for a text no item holds, even after RemoveAll) and its item in the wrong place, and each
/// block holds exactly strlen + 1 bytes, so a longer text writes past it. To change an item,
/// replace it (SetAt, or Remove and a new insertion).
///
/// @par Quick lookup
/// While m_bQuickLookup is set, the quick-lookup set holds every item's key (its text, compared
/// ignoring case) with the number of items of that key; a key leaves the set when the last item
/// of that key leaves the list, and switching quick lookup on enters the items already present.
/// IsMember(const char*) therefore answers alike with and without the set. The set is a hash
/// table private to the library (its own copy of each key, folded to lower case); a derived
/// list asks it through LookupCount and LookupKeys.
///
/// @par Costs
/// As CDLList; IsMember(const char*) is O(1) expected with quick lookup (a hash over the
/// text's bytes, a probe of the table, one compare with the key), an O(n) walk without it, and
/// each insertion and removal costs one set operation more while it is on. The text-list
/// splits and joins are linear in the text.
///
/// @par Memory
/// A block of strlen + 1 bytes for each item. With quick lookup on, the set adds, for each
/// distinct key, one block of its length + 1 bytes plus two words, and a table of two words a
/// cell: it doubles when it would pass 3/4 full and halves when removals leave it under 1/8
/// full, so it holds 2.7 to 5.3 words a key while it grows. Its last key's removal, and
/// switching quick lookup off, release it.
///
/// @par Failure
/// Nothing throws and nothing is reported. An insertion whose string block, set entry or node
/// cannot be had adds nothing and leaks nothing (the list does not grow; callers can tell by
/// GetLength). Operations made of many insertions (copying, assignment, AddTextList, TrimRight)
/// stop at the first that fails; what they leave is said at each. A null item is refused by
/// every insertion path (nothing added, nothing reported), and compares below every string, so
/// searches for it find nothing.
///
/// @par Threads
/// One thread at a time: reading operations write the last-access cache.
///
/// @par Read-only texts and const lists
/// Every member that takes a text as `void*` or `char*` only reads it (the list copies what
/// it keeps), and has an inline overload for `const char*` texts (string literals), CzoString
/// and the like (see zolista/overloads.h); a `char*`, a `void*` or a null pointer still
/// reaches the member it always did. The reads (GetLength, GetTextAt, the searches, the
/// joins, operator==) also answer through a const list: inline forwards that change only the
/// mutable last-access cache. GetTextAt takes an index of any integer type, so
/// `for (unsigned long i = 0; i < list.GetLength(); ++i) list.GetTextAt(i)` needs no cast.
///
/// @par Notes
/// Copy constructor and copy assignment are offered (deep copies), from const lists too, so
/// the lists go into standard containers.
class ZOLISTA_EXPORT CStrList : public CDLList {
 public:
  /// Empty list, quick lookup off.
  CStrList();
  /// Empty list, quick lookup as given.
  CStrList(bool quickLookup);
  /// Deep copy: quick lookup as in `other`, then each item of `other` in order appended with
  /// its data word through Append. If the heap runs out, the copy holds the items copied so far
  /// (a prefix of `other`); Copy() tells the caller by answering null.
  CStrList(CStrList& other);
  /// The same copy of a const list (an inline forward).
  CStrList(const CStrList& other) : CStrList(const_cast<CStrList&>(other)) {}
  /// RemoveAll (every item through DeleteItem), then the set goes.
  ~CStrList() override;
  /// Nothing when `other` is this list. Otherwise RemoveAll, then each item of `other` appended
  /// with its data word through the virtual Append; the flag of this list is kept. If the heap
  /// runs out, this list holds the items appended so far (a prefix of `other`).
  const CStrList& operator=(CStrList& other);
  /// The same assignment from a const list (an inline forward).
  CStrList& operator=(const CStrList& other) {
    operator=(const_cast<CStrList&>(other));
    return *this;
  }

  /// A copy of the string on the library heap (strlen + 1 bytes); with quick lookup on, its key
  /// is counted in the set. Null, with nothing kept, for a null item and when the block or the
  /// set entry cannot be had.
  void* CopyItem(const void* item) override;
  /// With quick lookup on, the count of the string's key falls by one (the key goes at 0);
  /// then the block is released.
  void DeleteItem(void* item) override;
  /// Byte order after folding A to Z to lower case: negative, 0 or positive; a null item
  /// before every string.
  int CompareItem(const void* a, const void* b) override;
  /// CopyItem(item), then the base linking before `before`; when the linking fails the copy is
  /// released through DeleteItem and nothing is added. Constant (plus one set operation).
  void Insert(CListNode* before, void* item, unsigned long data) override;

  using CDLList::Append;
  using CDLList::IsMember;
  /// The base Append(text, data), which leads to Insert above.
  virtual void Append(const char* text, unsigned long data);
  /// 0 for a null or empty text. Quick lookup on: whether the set holds the key, O(1) expected;
  /// off: the base walk with CompareItem, O(n). Both answer alike.
  virtual int IsMember(const char* text);
  /// -1 when atof(a) comes before atof(b), else 1 (never 0). Numbers compare as numbers,
  /// the infinities included; a NaN ("nan" reads as one) comes after every number, so
  /// AddSortedAsNumber puts it behind them, before any NaN already there.
  virtual int CompareItemAsNumber(const void* a, const void* b);
  /// A new list (copy constructor) owned by the caller; null when the list object or any of
  /// its strings cannot be allocated (nothing then leaks).
  virtual CStrList* Copy();

  /// Removes the first item equal to `text` ignoring case through the virtual Remove; 1, or 0
  /// when `text` is null or no item is equal. Linear.
  int Delete(char* text);
  /// Delete for a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, char*> = 0>
  int Delete(Text text) {
    return Delete(zolista::ReadOnly(text));
  }
  /// Inserts `item` through the virtual Insert before the first item whose number is not
  /// smaller (CompareItemAsNumber), or at the end; a null item is refused. Linear.
  void AddSortedAsNumber(void* item, unsigned long data);
  /// The string at `index` (positional access through the cache), or null; stores the data
  /// word in *data when both exist. A negative index answers null. The string is the list's
  /// own and read-only (see Ownership in the class description).
  char* GetTextAt(int index, unsigned long* data = nullptr);
  /// GetTextAt at an index of any other integer type (an inline forward to GetAt): a
  /// negative index, or one beyond an unsigned long, answers null.
  template <class Index, zolista::IfOtherIndex<Index> = 0>
  char* GetTextAt(Index index, unsigned long* data = nullptr) {
    CListNode* node = GetAt(zolista::Position(index));
    if (node == nullptr) return nullptr;
    if (data != nullptr) *data = node->Data();
    return static_cast<char*>(node->Item());
  }
  /// 1 when both lists hold the same number of items and their joins with "\n" are equal
  /// ignoring case; data words and flags are not compared. Compares the joins as it walks both
  /// lists, so it needs no memory and cannot fail. Linear.
  int operator==(CStrList& other);
  /// Whether quick lookup is on.
  bool QuickLookup();
  /// Off: the set is emptied. On (from off): the set is filled with the items present, so
  /// IsMember keeps its answers; if the set cannot be built the flag stays off. Linear.
  void QuickLookup(bool on);
  /// The item itself, as a string: the list's own, read-only.
  static char* ToString(const void* item);

  /// Split `text` at every `delimiter` (exact bytes, left to right, no overlap) and append the
  /// pieces, each with data word 0, through the virtual Append(const char*, unsigned long):
  /// the pieces between delimiters, empty ones included, except an empty piece after the last
  /// delimiter. 1; 0 with nothing added for a null or empty text and for a delimiter that
  /// cannot delimit (the zero character; a null or empty delimiter string). When the heap runs
  /// out, 0: the pieces appended before the one that failed stay.
  int AddTextList(const char* text, char delimiter);
  /// AddTextList at a delimiter string of one or more bytes (null or empty: 0, nothing added).
  int AddTextList(const char* text, const char* delimiter);
  /// The sum over the items of (length + delimiter length), plus 1: a size that always holds
  /// the join. 1 for an empty list; (unsigned long)-1 for a null delimiter, and when the sum
  /// would pass 2^31 - 1, the longest text the library makes (the size would then not fit an
  /// int, nor on some targets an unsigned long).
  unsigned long GetTextListLen(const char* delimiter);
  /// Writes the join (delimiter between neighbouring items) into `buffer` of `size` bytes,
  /// never more than `size` bytes. 1 when size >= GetTextListLen(delimiter): the whole join and
  /// its zero. Otherwise 0: the first size - 1 bytes of the join (zero-padded when the join is
  /// shorter) and a zero in buffer[size - 1]. 0, nothing written, for a null buffer, size 0, a
  /// null delimiter or a join too long for GetTextListLen to measure. Allocates nothing.
  /// Linear.
  int GetTextList(char* buffer, unsigned long size, const char* delimiter);
  /// Sets `text` to "" and appends, for each item, the delimiter when `text` is not empty at
  /// that moment and then the item: every append is timed as CzoString's appends are. Linear
  /// in the length of the join. 1; 0 for a null delimiter (text ""), 0 with `text` unchanged
  /// when the join would be longer than a CzoString holds (2^31 - 1 bytes), and 0 with
  /// `text` left unset when the heap runs out.
  int GetTextList(CzoString& text, const char* delimiter);
  /// Index of the first non-empty item equal to `text` ignoring case, or -1 (also for a null
  /// or empty text). Linear through the cache.
  long GetTextIndex(const char* text);
  /// Removes trailing white space (isspace) from every item, keeping places and data words: an
  /// item that changes, or is empty, is replaced as SetAt replaces it (a new node through the
  /// virtual Insert before the old one, then the old one through the virtual Remove); the others
  /// keep their nodes. Visits each node present at the call once, front to back, from a
  /// snapshot of one pointer per node: linear although each replacement empties the
  /// last-access cache, and exact wherever a derived Insert places the replacement. When the
  /// heap runs out it stops there (before the first item when the snapshot cannot be had); the
  /// items not reached keep their text.
  void TrimRight();
  /// Does nothing.
  void DisplayList(char* title);
  /// DisplayList for a read-only title (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, char*> = 0>
  void DisplayList(Text title) {
    DisplayList(zolista::ReadOnly(title));
  }

  using CDLList::AddSorted;
  using CDLList::Find;
  using CDLList::FindPos;
  using CDLList::GetData;
  using CDLList::GetIndex;
  using CDLList::InsertAt;
  using CDLList::Prepend;
  using CDLList::SetAt;
  using CDLList::SetData;
  /// @name Items given as read-only texts
  /// Prepend, InsertAt, SetAt, AddSorted, AddSortedAsNumber, Find, FindPos, GetIndex,
  /// GetData and SetData of CDLList and of this class with a `const char*` text: inline
  /// forwards to the `void*` members (which copy, or only compare, the text).
  ///@{
  /// Prepend with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  void Prepend(Text text, unsigned long data) {
    Prepend(zolista::ReadOnly(text), data);
  }
  /// InsertAt with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  int InsertAt(unsigned long index, Text text, unsigned long data) {
    return InsertAt(index, zolista::ReadOnly(text), data);
  }
  /// SetAt with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  int SetAt(unsigned long index, Text text, unsigned long data) {
    return SetAt(index, zolista::ReadOnly(text), data);
  }
  /// AddSorted with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  long AddSorted(Text text, unsigned long data) {
    return AddSorted(zolista::ReadOnly(text), data);
  }
  /// AddSortedAsNumber with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  void AddSortedAsNumber(Text text, unsigned long data) {
    AddSortedAsNumber(zolista::ReadOnly(text), data);
  }
  /// Find with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  CListNode* Find(Text text) {
    return Find(zolista::ReadOnly(text));
  }
  /// FindPos with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  long FindPos(Text text) {
    return FindPos(zolista::ReadOnly(text));
  }
  /// GetIndex with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  int GetIndex(Text text, unsigned long& index) {
    return GetIndex(zolista::ReadOnly(text), index);
  }
  /// GetData with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  int GetData(Text text, unsigned long& data) {
    return GetData(zolista::ReadOnly(text), data);
  }
  /// SetData with the item as a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  int SetData(Text text, const unsigned long& data) {
    return SetData(zolista::ReadOnly(text), data);
  }
  ///@}

  /// @name Reads through a const list
  /// GetTextAt, IsMember, GetTextIndex, GetTextListLen, GetTextList, operator==,
  /// QuickLookup and the text searches of a const list: inline forwards to the members above
  /// (they change only the mutable last-access cache).
  ///@{
  /// GetTextAt through a const list (an inline forward).
  template <class Index, zolista::IfIndex<Index> = 0>
  char* GetTextAt(Index index, unsigned long* data = nullptr) const {
    return const_cast<CStrList*>(this)->GetTextAt(index, data);
  }
  /// IsMember through a const list (an inline forward).
  int IsMember(const char* text) const { return const_cast<CStrList*>(this)->IsMember(text); }
  /// GetTextIndex through a const list (an inline forward).
  long GetTextIndex(const char* text) const {
    return const_cast<CStrList*>(this)->GetTextIndex(text);
  }
  /// GetTextListLen through a const list (an inline forward).
  unsigned long GetTextListLen(const char* delimiter) const {
    return const_cast<CStrList*>(this)->GetTextListLen(delimiter);
  }
  /// GetTextList through a const list (an inline forward).
  int GetTextList(char* buffer, unsigned long size, const char* delimiter) const {
    return const_cast<CStrList*>(this)->GetTextList(buffer, size, delimiter);
  }
  /// GetTextList through a const list (an inline forward).
  int GetTextList(CzoString& text, const char* delimiter) const {
    return const_cast<CStrList*>(this)->GetTextList(text, delimiter);
  }
  /// operator== through a const list (an inline forward).
  int operator==(const CStrList& other) const {
    return const_cast<CStrList*>(this)->operator==(const_cast<CStrList&>(other));
  }
  /// QuickLookup through a const list (an inline forward).
  bool QuickLookup() const { return const_cast<CStrList*>(this)->QuickLookup(); }
  /// Find through a const list (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  CListNode* Find(Text text) const {
    return const_cast<CStrList*>(this)->Find(zolista::ReadOnly(text));
  }
  /// FindPos through a const list (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  long FindPos(Text text) const {
    return const_cast<CStrList*>(this)->FindPos(zolista::ReadOnly(text));
  }
  /// GetIndex through a const list (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  int GetIndex(Text text, unsigned long& index) const {
    return const_cast<CStrList*>(this)->GetIndex(zolista::ReadOnly(text), index);
  }
  /// GetData through a const list (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  int GetData(Text text, unsigned long& data) const {
    return const_cast<CStrList*>(this)->GetData(zolista::ReadOnly(text), data);
  }
  ///@}

 protected:
  /// CopyItem(item) linked before `before`; answers the new node, or null when nothing was
  /// added (the copy released). The insertion step of Insert, for derived lists.
  CListNode* InsertCopy(CListNode* before, const void* item, unsigned long data);
  /// `copy` (made by a copy constructor from `source`) when it holds all of `source`;
  /// otherwise it is destroyed and the answer is null. The last step of every Copy().
  static CStrList* completeCopy(CStrList* copy, CStrList& source);

  /// The number of items of the key of `text` (compared ignoring case) that the quick-lookup
  /// set counts: 0 when it holds none, and always 0 while quick lookup is off. O(1) expected.
  unsigned long LookupCount(const char* text) const;
  /// The number of distinct keys in the quick-lookup set (0 while quick lookup is off).
  unsigned long LookupKeys() const;

  /// Whether quick lookup is on.
  bool m_bQuickLookup;

 private:
  friend class CzoStrListPair;
  // In the padding behind m_bQuickLookup (no offset moves): 0 for a list whose every string
  // is a block of its own; otherwise its nodes are made by the library with their texts in
  // the node's own block, after m_textsInNode - 1 32-bit words (the container's own lists).
  unsigned char m_textsInNode = 0;

 protected:
  /// The quick-lookup set, private to the library: ask it through LookupCount and LookupKeys.
  zolista::IndexRoom m_lookupSet;

 private:
  // Appends each item of `other` with its data word through the virtual Append.
  void appendAll(CStrList& other);
  // Adds one to the count of the key of `text`; false (set unchanged) when it cannot.
  bool countKey(const char* text);
  // Enters every item in the set; false, with the set emptied, when it cannot.
  bool fillLookupSet();
  // Appends `text` with `data` through the virtual Append; false when the list did not grow.
  bool appendPiece(const char* text, unsigned long data);
  // The splitting of both AddTextList forms; `delimiter` has `length` bytes.
  int addTextList(const char* text, const char* delimiter, unsigned long length);
};

/// A CStrList kept in ascending order of the number each string spells.
///
/// @par What it holds
/// Owned strings in the order of what a 32-bit atol reads from each (leading white space, a
/// sign, digits; no number reads as 0), taken as an unsigned 32-bit value, so negative numbers
/// follow every non-negative one. Strings of one number stand together in the order they were
/// added. Ownership, failure and threads as for CStrList.
///
/// @par Costs
/// The number index maps each number present to the first node of that number in the chain and
/// the count of strings of that number. Every insertion path (Append, Prepend, InsertAt, SetAt,
/// AddSorted, AppendList, AppendSortList, AddTextList) ends in AddSortedAsNumber, which finds
/// the place by one index search, O(log d) for d distinct numbers: before the first node of the
/// next greater number, or at the end. The position a caller names is ignored. Removal and
/// IsMember(const char*) are O(log d). The index owns nothing; it names only nodes of this list.
/// It is an ordered tree private to the library (the order gives the next greater number),
/// kept in the bytes of the member m_index.
///
/// @par Memory
/// As CStrList, plus one tree entry (four words, the number, the node's pointer and the count)
/// for each distinct number.
///
/// @par Notes
/// Reverse and SwapNodes keep their CDLList effect: they relink the chain out of numeric order.
/// The list stays memory-safe and exact afterwards: the index still names, for each number, a
/// node of that number in this list (never the sentinel, never a removed node) and its count;
/// IsMember answers whether a string of that number remains; a later string is placed before
/// the node recorded for the next greater number (or at the end), which need not be its numeric
/// place until the reordered strings are gone. Removing the recorded node of a number that has
/// more strings then walks the ring for another one (O(1) while the chain is in order).
class ZOLISTA_EXPORT CSortedIntegerStrList : public CStrList {
 public:
  /// Empty list, quick lookup off, empty index.
  CSortedIntegerStrList();
  /// CStrList's copy of `other` (same order, own copies, same data words and flag), then an
  /// index over the copy's nodes. If the heap runs out, the copy is left empty.
  CSortedIntegerStrList(CSortedIntegerStrList& other);
  /// The same copy of a const list (an inline forward).
  CSortedIntegerStrList(const CSortedIntegerStrList& other)
      : CSortedIntegerStrList(const_cast<CSortedIntegerStrList&>(other)) {}
  /// The index is discarded, then CStrList's destructor releases the strings.
  ~CSortedIntegerStrList() override;
  /// CStrList's assignment: this list emptied, then each string of `other` added through
  /// AddSortedAsNumber.
  CSortedIntegerStrList& operator=(CSortedIntegerStrList& other);
  /// The same assignment from a const list (an inline forward).
  CSortedIntegerStrList& operator=(const CSortedIntegerStrList& other) {
    return operator=(const_cast<CSortedIntegerStrList&>(other));
  }

  /// Inserts a copy of `string` with `data` at its numeric place: after the strings of its
  /// number, before the first string of a greater number. Adds nothing for a null string or
  /// when the heap runs out. O(log d).
  void AddSortedAsNumber(void* string, unsigned long data);
  /// AddSortedAsNumber for a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, void*> = 0>
  void AddSortedAsNumber(Text string, unsigned long data) {
    AddSortedAsNumber(zolista::ReadOnly(string), data);
  }
  using CStrList::Append;
  using CStrList::IsMember;
  /// AddSortedAsNumber(string, data).
  void Append(const char* string, unsigned long data) override;
  /// `before` is ignored: AddSortedAsNumber(item, data).
  void Insert(CListNode* before, void* item, unsigned long data) override;
  /// Counts the node out of the index, then CDLList's Remove (the string released). A null
  /// node or the sentinel gets the base precondition report and changes nothing.
  void Remove(CListNode* node) override;
  /// 1 when a string of the number of `string` is in the list (compares numbers: with "12"
  /// present, "012", "+12" and "12abc" are members); 0 for a null string. O(log d).
  int IsMember(const char* string) override;
  /// A new list (copy constructor) owned by the caller; null when it or any of its strings or
  /// index entries cannot be allocated.
  CSortedIntegerStrList* Copy() override;

 private:
  // Enters every node of the chain in the index; false, with the index emptied, when it
  // cannot.
  bool buildIndex();
  // Another node of `number` than `node`, walking the ring forward from `node`; null if none.
  CListNode* otherNodeOf(CListNode* node, std::uint32_t number);

  // The number index: an ordered map from each number present to its first node and count,
  // private to the library.
  zolista::IndexRoom m_index;
};

#endif  // ZOLISTA_STRLIST_H
