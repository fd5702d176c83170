/// @file
/// idlist.h - CIdList, an ordered set of unique 32-bit identifiers, each with a data word,
/// behind an interface shaped like that of the doubly linked list.
#ifndef ZOLISTA_IDLIST_H
#define ZOLISTA_IDLIST_H

#include <cstdint>

#include "zolista/dllist.h"
#include "zolista/dllmemory.h"
#include "zolista/zolista_export.h"

namespace zolista::ranges_detail {
struct Access;  // zolista/ranges.h: reads what a range walks
}  // namespace zolista::ranges_detail

/// An ordered set of unique 32-bit identifiers, each with a data word, behind an interface
/// shaped like that of the doubly linked list.
///
/// @par What it holds
/// An ordered map from identifier to a CListNode on the library heap, private to the
/// library (a balanced tree kept in the bytes of the member m_map, its entries on the
/// library heap). The
/// node's item holds the identifier itself (the 32-bit value stored in the pointer), its data
/// word the entry's data word; its links stay null. Identifiers are unique and always in
/// ascending unsigned order (4294967295 sorts last). The index of an entry is its rank in
/// that order, counted from 0.
///
/// @par Width
/// Identifiers are 32 bits on every target. Where an identifier is passed as an
/// `unsigned long` (64 bits on linux-x64), only its low 32 bits are used, so 0x100000005 and 5
/// name the same entry. Data words keep the full width of `unsigned long`.
///
/// @par Ownership
/// The list owns every node. A node pointer handed out by GetAt, Find, GetFirst or
/// GetNext may be read (Item, Data, Inspect) until its entry is removed; the list never moves
/// an entry to another node.
///
/// @par Last-access position
/// An iterator and its index (all ones when there is none) remember
/// where the last positional access ended. GetAt, SetAt and RemoveAt walk forward from it,
/// or from the first entry when the wanted index lies behind it, so a rising run of GetAt
/// calls, or GetFirst followed by GetNext calls, costs one step per call. Every operation
/// that adds or removes an entry leaves no last-access position: a GetNext walk restarts with
/// GetFirst or GetAt after an addition.
///
/// @par Costs
/// Append, Find, IsMember, GetData, SetData and Remove are logarithmic. GetAt, SetAt
/// and RemoveAt cost the distance walked from the last-access position (or from the first
/// entry). GetIndex and FindPos walk from the first entry: linear in the index found.
///
/// @par Memory
/// Two blocks an identifier: its tree entry (four words and the identifier with the node's
/// pointer) and its CListNode.
///
/// @par Failure
/// Nothing throws out of the list. When the heap cannot supply a node or a map
/// entry, Append enters nothing and leaves the list as it was. The operations that go on
/// after such a failure say below what they leave.
///
/// @par Threads
/// One thread at a time: positional reads write the last-access position.
///
/// @par Notes
/// Copying: the copy constructor and the assignment make deep copies with nodes of their own.
/// The class has virtual operations but no virtual destructor (hosts rely on the layout of
/// its table of virtual operations): do not delete a derived list through a CIdList pointer.
/// (The compilers' warning on that, -Wnon-virtual-dtor, is silenced for this class here.)
/// clang also warns where a standard container destroys one
/// (-Wdelete-non-abstract-non-virtual-dtor, raised inside the container's header, which this
/// header cannot silence, unless it is included as a system header, as CMake includes an
/// imported target's): an element is always of the exact type, so that destruction is sound,
/// and a host silences the warning before it includes the container's header.
///
/// Reads through a const list: GetLength, GetAt, GetFirst, GetNext, Find, GetData, GetIndex,
/// FindPos and IsMember have const overloads, inline forwards to the members below; the
/// last-access position they move is mutable. SetData also takes its data word by value.
#if defined(__GNUC__)  // g++ and clang: see Notes above
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
class ZOLISTA_EXPORT CIdList : public CDLLMemory {
 public:
  /// Called by forEach with the identifier (stored in the pointer) and the caller's context.
  typedef void (*Action)(const void* id, void* context);

  CIdList();
  /// Appends every entry of `other` in ascending order. On heap exhaustion the copy holds
  /// every entry of `other` that could be entered.
  CIdList(const CIdList& other);
  /// RemoveAll, then Append (through the virtual table) of every entry of `other` in
  /// ascending order; no last-access position. Assigning a list to itself changes nothing.
  /// On heap exhaustion this list holds the entries of `other` that could be entered.
  CIdList& operator=(const CIdList& other);
  /// RemoveAll. Not virtual.
  ~CIdList();

  /// Releases the entry whose identifier `node` holds, if present; nothing for a null node
  /// or an absent identifier. Clears the last-access position when it removes. Logarithmic.
  virtual void Remove(CListNode* node);
  /// Append(id, data) through the virtual table; `before` is ignored.
  virtual void Insert(CListNode* before, unsigned long id, unsigned long data);
  /// Present id: overwrites its data word. Absent id: enters a new node at its place by
  /// identifier, or nothing when the heap is exhausted. Either way clears the last-access
  /// position. Logarithmic.
  virtual void Append(unsigned long id, unsigned long data);
  /// For each entry of `other` in ascending order: with `flag` non-zero and the identifier
  /// already here, overwrites this list's data word directly (no Append, last-access position
  /// untouched); otherwise Append through the virtual table, every entry reaching it even when
  /// an earlier one could not be entered for want of heap. `other` may be this list (only
  /// data words change).
  virtual void AppendList(CIdList& other, int flag);
  /// AppendList(other, 0) through the virtual table.
  virtual void AppendSortList(CIdList& other);
  /// Append through the virtual table, then answers the number of entries (not the index of
  /// the entry); -1 when the identifier is absent afterwards: the heap could not supply it,
  /// or an override of Append did not enter it.
  virtual long AddSorted(unsigned long id, unsigned long data);
  /// Below the length: moves the last-access position to `index`, stores the identifier and
  /// data word through the non-null pointers and answers the node. Otherwise stores 0 through
  /// the non-null pointers and answers null.
  virtual CListNode* GetAt(unsigned long index, unsigned long* id, unsigned long* data);
  /// 0 when `index` is not below the length. Otherwise moves the last-access position there,
  /// releases that entry, clears the position and answers 1.
  virtual int RemoveAt(unsigned long index);
  /// 1 if `id` is present, else 0. Logarithmic; last-access position untouched.
  virtual int IsMember(unsigned long id);

  /// index == length: Append (virtual), 1. index > length: 0. Otherwise moves the last-access
  /// position to `index`; if that entry holds `id`, overwrites its data word and the position
  /// stays; else `id` is entered (virtual Append, at its own place by identifier, or only its
  /// data word changed when present elsewhere), the entry at `index` is released and the
  /// position cleared. Answers 1, or 0 with the list as it was when `id` is absent after the
  /// Append (for want of heap, or an override that did not enter it): the new entry is made
  /// before the old one is released, so a failure loses nothing.
  int SetAt(unsigned long index, unsigned long id, unsigned long data);
  /// Releases every node and empties the map; no last-access position. Linear.
  void RemoveAll();

  /// Sets the last-access position to index 0 and answers the first node, or null when the
  /// list is empty.
  CListNode* GetFirst();
  /// `node` is ignored. With no last-access position, or one at the end: null, no change.
  /// Otherwise advances the position by one and answers that node, or null at the end.
  CListNode* GetNext(CListNode* node);

  /// The node of `id`, or null. Logarithmic; last-access position untouched (as for every
  /// lookup below).
  CListNode* Find(unsigned long id);
  /// 1 and the data word in `data` when `id` is present; else 0 and `data` set to 0.
  int GetData(unsigned long id, unsigned long& data);
  /// 1 after overwriting the data word of `id` with `data`; 0 when absent (no change).
  int SetData(unsigned long id, unsigned long& data);
  /// SetData for a data word given by value (a literal, a const): an inline forward.
  int SetData(unsigned long id, const unsigned long& data) {
    return SetData(id, const_cast<unsigned long&>(data));
  }
  /// Walks from the first entry: 1 and the index of `id` in `index`, or 0 and `index` set
  /// to 0. Linear in the index found.
  int GetIndex(unsigned long id, unsigned long& index);
  /// The index of `id` found by the same walk, or -1.
  long FindPos(unsigned long id);

  /// The identifier held by `node`; 0 for a null node.
  unsigned long Inspect(CListNode* node) const;
  /// 1 when there are no entries, else 0.
  int IsEmpty() const;
  /// The number of entries. Constant time.
  unsigned long GetLength();
  /// Nothing for a null action; otherwise action(identifier, context) for every entry in
  /// ascending order, the identifier passed as the pointer value itself. The walk steps past
  /// an entry before the action runs, so the action may remove the entry it is given (through
  /// context, say); it must not add or remove any other entry of this list, since the entry
  /// stepped to may be that one.
  void forEach(Action action, CIdList* context) const;

  /// @name Reads through a const list
  /// GetLength, GetAt, GetFirst, GetNext, Find, GetData, GetIndex, FindPos and IsMember of a
  /// const list: inline forwards (see Notes in the class description).
  ///@{
  /// GetLength through a const list (an inline forward).
  unsigned long GetLength() const { return const_cast<CIdList*>(this)->GetLength(); }
  /// GetAt through a const list (an inline forward).
  CListNode* GetAt(unsigned long index, unsigned long* id, unsigned long* data) const {
    return const_cast<CIdList*>(this)->GetAt(index, id, data);
  }
  /// GetFirst through a const list (an inline forward).
  CListNode* GetFirst() const { return const_cast<CIdList*>(this)->GetFirst(); }
  /// GetNext through a const list (an inline forward).
  CListNode* GetNext(CListNode* node) const { return const_cast<CIdList*>(this)->GetNext(node); }
  /// Find through a const list (an inline forward).
  CListNode* Find(unsigned long id) const { return const_cast<CIdList*>(this)->Find(id); }
  /// GetData through a const list (an inline forward).
  int GetData(unsigned long id, unsigned long& data) const {
    return const_cast<CIdList*>(this)->GetData(id, data);
  }
  /// GetIndex through a const list (an inline forward).
  int GetIndex(unsigned long id, unsigned long& index) const {
    return const_cast<CIdList*>(this)->GetIndex(id, index);
  }
  /// FindPos through a const list (an inline forward).
  long FindPos(unsigned long id) const { return const_cast<CIdList*>(this)->FindPos(id); }
  /// IsMember through a const list (an inline forward).
  int IsMember(unsigned long id) const { return const_cast<CIdList*>(this)->IsMember(id); }
  ///@}

 private:
  // zolista/ranges.h walks the entries through walkEntries: a walk of its own that leaves
  // the last-access position alone.
  friend struct zolista::ranges_detail::Access;

  static constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

  // One step of a walk over the entries in ascending order: with `at` null, the first entry,
  // else the entry after the one `at` stands on (which must still be there). Answers its node
  // and sets `at` to it, or null at the end. Constant on average over a walk.
  CListNode* walkEntries(const void*& at) const;

  // Moves the last-access position to `index` (below the length): from where it stands, or
  // from the first entry when there is none, it is at the end, or `index` lies behind it.
  void seek(unsigned long index);
  // No last-access position: iterator at the map's end, index all ones.
  void forget();
  // Append through the virtual table; 1 when `id` is present afterwards, else 0.
  int appendChecked(unsigned long id, unsigned long data);
  // Append (virtual) of every entry of `other` in ascending order.
  void appendAll(const CIdList& other);

  // The entry map, private to the library.
  zolista::IndexRoom m_map;
  // Where the last positional access ended: a position in the entry map.
  mutable void* m_lastIter;
  mutable std::uint32_t m_lastIndex;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#endif  // ZOLISTA_IDLIST_H
