/// @file
/// strlistpair.h - CzoStrListPair, the slot/value container.
#ifndef ZOLISTA_STRLISTPAIR_H
#define ZOLISTA_STRLISTPAIR_H

#include <cstdint>

#include "zolista/dllmemory.h"
#include "zolista/overloads.h"
#include "zolista/strlist.h"
#include "zolista/zolista_export.h"
#include "zolista/zostring.h"

namespace zolista::ranges_detail {
struct Access;  // zolista/ranges.h: reads what a range walks
}  // namespace zolista::ranges_detail

/// The slot/value container: named values in the order they came, found by the exact text of
/// their name, with a text form (the text blob).
///
/// @par What it holds
/// An ordered sequence of slot/value pairs kept in two parallel string lists (the slot at
/// position i belongs with the value at position i), an index from the exact slot text to its
/// pair, and the two delimiters of the text blob: rows separated by the row delimiter, slot
/// and value by the column delimiter (both unset until set). A slot text may stand at several
/// positions (Append, AddTextBlob, lists handed in); a lookup then finds the pair written last,
/// or the one at the highest position after a sort or copy.
///
/// @par Letter case
/// Lookups by name (GetValue, IsMember, SetValue, DeleteSlot) match bytes exactly: Size and
/// size are two slots. The lists' own comparisons ignore case and are used only by
/// operator==, FindSlots, SortByValue and the membership test of AddTextBlobWithWorkaround.
///
/// @par Data words
/// The word given to SetValue or Append goes on the value; the slot gets 0 (slots carry other
/// words only when whole lists are handed in). GetValue reports the value's word,
/// GetSlotAt/GetDataAt the slot's. The blob has no data words: both readers store 0.
///
/// @par Ownership
/// The container owns both lists and through them every slot and value string, both
/// delimiters and the index. A text handed out by a lookup is the container's own, valid until
/// its pair is removed or its value replaced. It is const and stays read-only: the slot index
/// is keyed by each slot text as it was entered, so a slot rewritten through a cast would leave
/// the index naming a text the list no longer holds.
///
/// @par Costs
/// n pairs. A lookup by name (GetValue in all three forms, IsMember, SetValue's test) is one
/// hash-table search, O(1) expected, whatever the order of the lookups: no list is walked.
/// SetValue of a new slot, Append and DeleteSlot: O(1) amortized (plus a walk of up to d nodes
/// when lists d items apart in length were handed in); DeleteSlots of k names O(k). The index
/// doubles before it is three quarters full and halves once deletions leave it below an
/// eighth, so no size has a cost cliff and at least n/8 changes pass between two resizings.
/// The blob writer and the slot joins are linear in the text, every append timed through the
/// host; AddTextBlob is linear in the text plus O(1) amortized a pair. Sort is linear where
/// the slots' first eight bytes tell them apart: those bytes, packed into one word, are radix
/// sorted a byte at a time beside each pair's index entry (two arrays of n words and pointers),
/// and only slots sharing all eight are compared further, O(k log k) for k such slots. The
/// other three sorts are O(n log n): each key is read once into an array beside its pair's
/// nodes (a text's first eight bytes packed into one word, which settles most comparisons)
/// and the array is sorted. Every sort then links both lists anew in one pass; no sort copies
/// a string. A copy is linear: the index is copied as one block. The row reader's "present
/// ignoring case" test is O(log n) a row.
///
/// @par Memory
/// A pair takes two heap blocks: each node of the two lists holds its text in its own block,
/// a slot node also its text's hash and its position (8 bytes). The index is one block of two
/// pointers a cell (16 bytes, 8 on 32-bit targets), at most 3/4 of its cells in use (at least
/// 3/8 while it grows, 1/8 after deletions). While it runs, a sort holds one working block:
/// 32 bytes a pair for Sort and SortByValue (24 and 20 on 32-bit targets), 24 (16) for the
/// numeric sorts. The guide's Costs page gives measured figures.
///
/// @par Positional reads after a lookup
/// A lookup by name that finds a value leaves the value list positioned at it, so reading the
/// neighbouring values by position afterwards is one step each; after a DeleteSlot of any pair
/// but the last this holds again only from the next sort or copy (GetValue says exactly).
///
/// @par Failure
/// No exception leaves the container and nothing is reported. Every operation either
/// completes or answers 0 (null) with the container consistent: both lists of equal length
/// (unless unequal lists were handed in), every index entry naming a position whose slot has
/// exactly its text, one entry per distinct slot text; a pair is never left half-added. Where
/// a bulk operation cannot be undone, its entry says what state it leaves.
///
/// @par Threads
/// One thread at a time: even reads write the lists' last-access positions.
///
/// @par Notes
///  - Readers with an unset delimiter answer 0 and change nothing; GetTextBlobLen with an
///    unset delimiter answers the all-ones value.
///  - An empty delimiter splits nothing in AddTextBlobWithWorkaround (an empty row delimiter
///    makes the whole text one row, an empty column delimiter the whole row the slot). In
///    AddTextBlob an empty delimiter is found at the start of every search, so the reading
///    stops early (and never loops).
///  - A sort of a container whose lists differ in length is refused with 0 before anything
///    changes.
///  - Buffer sizes below 1 write nothing and answer 0.
///  - Setting a delimiter from its own or the other delimiter's current text works, a swap
///    through SetDelimiters included (the texts are copied first).
///  - Not copyable by the language's member-wise copy: the copy constructor and operator= are
///    the library's own deep copies; they copy const containers too, so containers go into
///    standard containers.
///
/// @par Const containers and positions
/// Every read (GetLength, the positional reads, the lookups, the blob and slot writers,
/// operator==, the delimiters) also answers through a const container: inline forwards to
/// the members below, which change only the lists' mutable last-access caches. The positional
/// reads take an index of any integer type, so
/// `for (unsigned long i = 0; i < pairs.GetLength(); ++i) pairs.GetSlotAt(i)` needs no cast;
/// a negative index, or one beyond an unsigned long, answers as an index past the end. The
/// members that take whole lists only to read them (the constructor, AddSlots, DeleteSlots,
/// UnLoadAllSlots) take const lists as well.
class ZOLISTA_EXPORT CzoStrListPair {
 public:
  /// Empty lists, unset delimiters, empty index.
  CzoStrListPair();
  /// Deep copy: made empty, then filled as operator= fills it.
  CzoStrListPair(CzoStrListPair& other);
  /// The same copy of a const container (an inline forward).
  CzoStrListPair(const CzoStrListPair& other)
      : CzoStrListPair(const_cast<CzoStrListPair&>(other)) {}
  /// Copies every item of both lists (repeats included) with its data word, then enters each
  /// slot text with its position, a repeated text ending with its highest. Unequal lengths
  /// are taken as they are. Heap exhaustion leaves the container empty.
  CzoStrListPair(CStrList& slots, CStrList& values);
  /// The same from const lists (an inline forward; the lists are only read).
  CzoStrListPair(const CStrList& slots, const CStrList& values)
      : CzoStrListPair(const_cast<CStrList&>(slots), const_cast<CStrList&>(values)) {}
  /// Releases the index, the column delimiter, the row delimiter, the values and the slots.
  virtual ~CzoStrListPair();

  /// Copies both lists (strings and data words), the index, then both delimiters (an unset
  /// delimiter of `other` arrives as the empty text). Self-assignment changes nothing. Heap
  /// exhaustion while copying the pairs leaves this container empty; the delimiters are
  /// copied all the same.
  const CzoStrListPair& operator=(CzoStrListPair& other);
  /// The same assignment from a const container (an inline forward).
  CzoStrListPair& operator=(const CzoStrListPair& other) {
    operator=(const_cast<CzoStrListPair&>(other));
    return *this;
  }
  /// 1 when the slot lists and then the value lists are equal ignoring case (CStrList's ==);
  /// data words, delimiters and indexes are not compared.
  int operator==(CzoStrListPair& other);

  /// The row delimiter's text, null while unset.
  const char* RowDelimiter();
  /// The column delimiter's text, null while unset.
  const char* ColumnDelimiter();
  /// Copies `text` (null stands for the empty text). Heap exhaustion while copying leaves the
  /// delimiter as it was, or unset when the final assignment itself fails.
  void SetRowDelimiter(const char* text);
  /// Copies `text` into the column delimiter, as SetRowDelimiter does for the row delimiter.
  void SetColumnDelimiter(const char* text);
  /// SetColumnDelimiter(column), then SetRowDelimiter(row). Either text may be one of this
  /// container's delimiters: `row` is copied before the column delimiter changes, so a swap
  /// (SetDelimiters(RowDelimiter(), ColumnDelimiter())) works.
  void SetDelimiters(const char* column, const char* row);

  /// The length of the slot list.
  unsigned long GetLength();
  /// The slot text at `index` (null when none, negative included); stores the slot's data
  /// word in *data when given and found. Positional access (nearest end or cache).
  const char* GetSlotAt(int index, unsigned long* data = nullptr);
  /// The value text at `index`, or null.
  const char* GetValueAt(int index);
  /// The slot's data word at `index`, 0 when none.
  unsigned long GetDataAt(int index);
  /// @name Positions of any integer type
  /// GetSlotAt, GetValueAt and GetDataAt at an index of an integer type other than int, as
  /// the lengths' unsigned long: inline forwards to the slot and value lists' positional
  /// reads (see "Const containers and positions" in the class description).
  ///@{
  /// GetSlotAt at an index of another integer type (an inline forward).
  template <class Index, zolista::IfOtherIndex<Index> = 0>
  const char* GetSlotAt(Index index, unsigned long* data = nullptr) {
    return m_slots.GetTextAt(index, data);
  }
  /// GetValueAt at an index of another integer type (an inline forward).
  template <class Index, zolista::IfOtherIndex<Index> = 0>
  const char* GetValueAt(Index index) {
    return m_values.GetTextAt(index);
  }
  /// GetDataAt at an index of another integer type (an inline forward).
  template <class Index, zolista::IfOtherIndex<Index> = 0>
  unsigned long GetDataAt(Index index) {
    unsigned long data = 0;
    m_slots.GetTextAt(index, &data);
    return data;
  }
  ///@}

  /// The value of the exact slot text, or null (null/empty slot, absent). When found, stores
  /// the value's data word in *data (0 when the value list has no item there). One index
  /// search.
  ///
  /// The value list's last-access cache afterwards (all three forms): when a value was found,
  /// its node and position, as a positional read of it would leave them, whenever the
  /// container knows its positions without a walk. It knows them always except from a
  /// DeleteSlot of any pair but the last one until the next sort, copy made of it or into it,
  /// UnLoadAllSlots with `replace` or RemoveAll (or until its index is empty); meanwhile a
  /// lookup leaves the cache as it was. A lookup that finds no value, and IsMember, leave both
  /// caches as they were, and no lookup touches the slot list's cache; SetValue and
  /// DeleteSlot empty them, as every change of a list does.
  const char* GetValue(const char* slot, unsigned long* data);
  /// As above into `value`; 1 when found (an empty value too), else 0 with nothing written.
  /// 0 also when `value` cannot be assigned (heap exhausted); `value` is then unset.
  int GetValue(const char* slot, CzoString& value, unsigned long* data);
  /// As above into `buffer` of `size` bytes: at most size - 1 bytes and a zero; answers 1 also
  /// when cut short. 0 with nothing written for a null/empty slot, a null buffer, size < 1 or
  /// an absent slot.
  int GetValue(const char* slot, char* buffer, int size, unsigned long* data);
  /// 1 when the index holds the exact text of `slot`, else 0 (null too).
  int IsMember(const char* slot);

  /// Replaces the value (and value data word) of the exact slot, or appends the pair when the
  /// slot is new (slot word 0). Null `value` stands for the empty text. 0 for a null/empty
  /// slot, or on heap exhaustion (nothing changed). A slot present whose position has no
  /// value (unequal lists) answers 1 and changes nothing.
  int SetValue(const char* slot, const char* value, unsigned long data);
  /// Appends the pair whether or not the slot is present; the index entry moves to the new
  /// pair. 0 for a null/empty slot, or on heap exhaustion (nothing changed).
  int Append(const char* slot, const char* value, unsigned long data);
  /// Removes the pair that the index names for the exact slot text; the pairs behind it move
  /// up one position. 0 when absent or when the value list has no node there. O(1) amortized.
  int DeleteSlot(const char* slot);
  /// Empties both lists and the index; the delimiters stay.
  void RemoveAll();

  /// Writes the blob (slot, column delimiter, value; row delimiter between pairs) into
  /// `text`. An unset delimiter contributes nothing. Linear in the blob's size, one timed
  /// append per piece. 1, or 0 when the heap is exhausted (`text` then holds the pieces
  /// written so far, or is unset when it could not even be emptied); 0 with `text` unchanged
  /// when the blob would be longer than a CzoString holds (2^31 - 1 bytes).
  int GetTextBlob(CzoString& text);
  /// The blob into `buffer` (at most size - 1 bytes and a zero): 1, also when cut short; 0
  /// with nothing written for a null buffer, size 0, a blob too long for GetTextBlob or heap
  /// exhaustion.
  int GetTextBlob(char* buffer, unsigned long size);
  /// A buffer size that holds the blob: slot join length with the column delimiter + value
  /// join length with the row delimiter + 1 (each join counting one delimiter per item, plus
  /// 1). All-ones while either delimiter is unset, and when the size would pass 2^31, the
  /// size of the longest text the library makes.
  unsigned long GetTextBlobLen();
  /// Cuts a private copy of `text`: per pair the column delimiter is searched first (to the
  /// end of the text), then the row delimiter behind it; every pair is appended as Append
  /// appends it, with data word 0. 1 when the whole text was read; 0 for a null/empty text,
  /// an unset delimiter, or when reading stops at an empty slot or an exhausted heap (pairs
  /// appended before stay). Linear in the text.
  int AddTextBlob(const char* text);
  /// Row by row through SetValue: empty rows and rows whose slot is empty or spaces only are
  /// skipped; the value is the second field (a facet slot's value: the remaining fields
  /// rejoined); an empty or blank value appends the slot with the empty value only when no
  /// slot equal ignoring case is present. 1 for any non-empty text; 0 for a null/empty text,
  /// an unset delimiter or an exhausted heap (rows set before stay).
  int AddTextBlobWithWorkaround(const char* text);

  /// @name Reads through a const container
  /// The reads of a const container: inline forwards to the members of the same names (see
  /// "Const containers and positions" in the class description).
  ///@{
  /// GetLength through a const container (an inline forward).
  unsigned long GetLength() const { return self().GetLength(); }
  /// GetSlotAt through a const container (an inline forward).
  template <class Index, zolista::IfIndex<Index> = 0>
  const char* GetSlotAt(Index index, unsigned long* data = nullptr) const {
    return self().GetSlotAt(index, data);
  }
  /// GetValueAt through a const container (an inline forward).
  template <class Index, zolista::IfIndex<Index> = 0>
  const char* GetValueAt(Index index) const {
    return self().GetValueAt(index);
  }
  /// GetDataAt through a const container (an inline forward).
  template <class Index, zolista::IfIndex<Index> = 0>
  unsigned long GetDataAt(Index index) const {
    return self().GetDataAt(index);
  }
  /// RowDelimiter through a const container (an inline forward).
  const char* RowDelimiter() const { return self().RowDelimiter(); }
  /// ColumnDelimiter through a const container (an inline forward).
  const char* ColumnDelimiter() const { return self().ColumnDelimiter(); }
  /// GetValue through a const container (an inline forward).
  const char* GetValue(const char* slot, unsigned long* data) const {
    return self().GetValue(slot, data);
  }
  /// GetValue through a const container (an inline forward).
  int GetValue(const char* slot, CzoString& value, unsigned long* data) const {
    return self().GetValue(slot, value, data);
  }
  /// GetValue through a const container (an inline forward).
  int GetValue(const char* slot, char* buffer, int size, unsigned long* data) const {
    return self().GetValue(slot, buffer, size, data);
  }
  /// IsMember through a const container (an inline forward).
  int IsMember(const char* slot) const { return self().IsMember(slot); }
  /// GetTextBlob through a const container (an inline forward).
  int GetTextBlob(CzoString& text) const { return self().GetTextBlob(text); }
  /// GetTextBlob through a const container (an inline forward).
  int GetTextBlob(char* buffer, unsigned long size) const {
    return self().GetTextBlob(buffer, size);
  }
  /// GetTextBlobLen through a const container (an inline forward).
  unsigned long GetTextBlobLen() const { return self().GetTextBlobLen(); }
  /// IsFacetSlot through a const container (an inline forward).
  int IsFacetSlot(const char* slot) const { return self().IsFacetSlot(slot); }
  /// GetSlots through a const container (an inline forward).
  int GetSlots(CzoString& text, const char* delimiter) const {
    return self().GetSlots(text, delimiter);
  }
  /// GetSlots through a const container (an inline forward).
  int GetSlots(char* buffer, int size, const char* delimiter) const {
    return self().GetSlots(buffer, size, delimiter);
  }
  /// GetSlots through a const container (an inline forward).
  int GetSlots(CStrList& slots) const { return self().GetSlots(slots); }
  /// FindSlots through a const container (an inline forward).
  int FindSlots(const char* value, CStrList& slots) const { return self().FindSlots(value, slots); }
  /// LoadAllSlots through a const container (an inline forward).
  int LoadAllSlots(CStrList& slots, CStrList& values) const {
    return self().LoadAllSlots(slots, values);
  }
  /// operator== through a const container (an inline forward).
  int operator==(const CzoStrListPair& other) const {
    return self().operator==(const_cast<CzoStrListPair&>(other));
  }
  ///@}

  /// @name Sorts
  /// Each sort answers 1 with the index rebuilt for the new positions; 0 when refused or on
  /// heap exhaustion, with nothing changed. Each is O(n log n) and takes one working array of
  /// n entries. The numeric sorts read numbers as atol does, never as
  /// floating point: "nan", "inf" and the like spell no number and count as 0, so no NaN or
  /// infinity reaches their order, whatever the host's own conversion reads.
  ///@{

  /// By slot text, bytes compared as unsigned values (as strcmp does). 0 without change when
  /// the index has fewer entries than there are slots (a text at several positions, or a
  /// repeat whose indexed pair was deleted), or the lists differ in length. Data words
  /// become 0.
  int Sort();
  /// By the number each slot spells (atol, as an unsigned 32-bit value; negative numbers after
  /// every non-negative one); equal numbers keep their order. Data words become 0.
  int SortAsNumber();
  /// By value ignoring case; equal values come out in the reverse of their present order.
  /// Values keep their data words; slot words become 0.
  int SortByValue();
  /// By the number each value spells; equal numbers keep their order. Values keep their data
  /// words; slot words become 0.
  int SortByValueAsNumber();
  ///@}

  /// 1 when `slot` begins with "__$$_SLOT_" and ends with "_FACET__" (at least 18 bytes, case
  /// sensitive), else 0. Reads no field.
  int IsFacetSlot(const char* slot);

  /// Joins the slot names into `text` (set to the empty text first; the delimiter goes before
  /// a name only while `text` is not empty). 0 for a null delimiter, or on heap exhaustion with
  /// `text` left unset; else 1. Every append timed; linear in the join.
  int GetSlots(CzoString& text, const char* delimiter);
  /// The join into `buffer` (at most size - 1 bytes and a zero). 0 with nothing written for a
  /// null buffer or delimiter, size < 1 or heap exhaustion; else 1, also when cut short.
  int GetSlots(char* buffer, int size, const char* delimiter);
  /// `slots` receives a copy of every slot with its data word (its own flag kept). 1, or 0
  /// when the heap ran out (`slots` then holds a prefix).
  int GetSlots(CStrList& slots);
  /// Appends to `slots` (not emptied first) every slot whose value equals `value` ignoring
  /// case. 1 when at least one was appended; 0 for a null value, none found, or heap
  /// exhaustion (names appended before stay).
  int FindSlots(const char* value, CStrList& slots);
  /// SetValue(item, "", 0) for every item that is not empty or spaces only. The answer of the
  /// last SetValue made; 0 when every item was skipped; stops with 0 on heap exhaustion.
  int AddSlots(CStrList& slots);
  /// AddSlots of a const list (an inline forward; the list is only read).
  int AddSlots(const CStrList& slots) { return AddSlots(const_cast<CStrList&>(slots)); }
  /// Deletes the slots named in a line-feed separated text; 0 for a null/empty text or heap
  /// exhaustion (nothing deleted), else the answer of the last DeleteSlot.
  int DeleteSlots(const char* text);
  /// DeleteSlot of each item in order; the answer of the last one, 0 for an empty list.
  int DeleteSlots(CStrList& slots);
  /// DeleteSlots of a const list (an inline forward; the list is only read).
  int DeleteSlots(const CStrList& slots) { return DeleteSlots(const_cast<CStrList&>(slots)); }
  /// `slots` and `values` receive copies of both lists (their own flags kept). 1, or 0 when the
  /// heap ran out (the given lists then hold prefixes). The container is not changed.
  int LoadAllSlots(CStrList& slots, CStrList& values);
  /// Takes the given lists into the container (they are not changed). `replace` non-zero: the
  /// lists replace the pairs (data words included) and the index is rebuilt; heap exhaustion
  /// leaves the container empty with answer 0. `replace` 0: SetValue(slot i, value i or "", 0)
  /// for each slot in order (an empty slot item is passed over, as SetValue refuses it); stops
  /// with 0 on heap exhaustion (pairs set before stay).
  int UnLoadAllSlots(CStrList& slots, CStrList& values, int replace);
  /// UnLoadAllSlots of const lists (an inline forward; the lists are only read).
  int UnLoadAllSlots(const CStrList& slots, const CStrList& values, int replace) {
    return UnLoadAllSlots(const_cast<CStrList&>(slots), const_cast<CStrList&>(values), replace);
  }
  /// 0 when either pointer is null, else the reference form.
  int UnLoadAllSlots(CStrList* slots, CStrList* values, int replace);

 private:
  // The container itself, for the const reads: they change only the lists' mutable caches.
  CzoStrListPair& self() const { return const_cast<CzoStrListPair&>(*this); }
  // zolista/ranges.h walks the two lists in pair order.
  friend struct zolista::ranges_detail::Access;
  // Appends the pair (slot word 0, value word `data`) and points the slot's entry at it;
  // rolls everything back and answers 0 when the heap runs out.
  int appendPair(const char* slot, const char* value, unsigned long data);
  // Empties the index, then enters every slot text with its pair (highest position wins).
  // Answers 0 with the index unchanged when the heap runs out.
  int rebuildIndex();
  // Shared body of the three sorts with a key list.
  int sortByKeys(bool byValue, bool asNumber);
  // Empties both lists and the index.
  void clearPairs();

  CStrList m_slots;
  CStrList m_values;
  CzoString m_rowDelimiter;
  CzoString m_columnDelimiter;
  // The slot index: a hash table on the library heap (src/slot_index.h), null while empty.
  zolista::IndexRoom m_slotIndex;
};

#endif  // ZOLISTA_STRLISTPAIR_H
