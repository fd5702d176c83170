/// @file
/// dllist.h - the doubly linked list: its node, CListNode, and the abstract list, CDLList.
#ifndef ZOLISTA_DLLIST_H
#define ZOLISTA_DLLIST_H

#include "zolista/dllmemory.h"
#include "zolista/overloads.h"
#include "zolista/zolista_export.h"

class CDLList;
namespace zl {
class ListRing;  // the library's internal ring surgery
}

/// A list node: one untyped item pointer, one data word, and the two links of the ring it
/// stands in.
///
/// @par Ownership
/// A node never releases its item: releasing items is the business of the list that owns the
/// node. Nodes come from the library heap (CDLLMemory). A node pointer a caller holds stays
/// valid until its node is removed from its list (Remove, RemoveAll, SetAt of its index);
/// Reverse and SwapNodes move nodes without invalidating them.
class ZOLISTA_EXPORT CListNode : public CDLLMemory {
 public:
  /// All four fields cleared, then item and data set; the links stay null until a list
  /// links the node.
  CListNode(void* item = nullptr, unsigned long data = 0);
  /// Copies all four fields, links included.
  CListNode(const CListNode& other);
  ~CListNode();
  /// Copies all four fields, links included.
  CListNode& operator=(const CListNode& other);

  /// The item pointer, as stored.
  void* Item();
  /// The data word.
  unsigned long Data();
  /// The next node of the ring (raw link; the sentinel included), or null while unlinked.
  CListNode* Next();
  /// The previous node of the ring (raw link; the sentinel included), or null while unlinked.
  CListNode* Prev();
  /// Overwrites the item pointer; the old item is not released.
  void SetItem(void* item);
  /// Overwrites the data word.
  void SetData(unsigned long data);
  /// Overwrites the next link only; the other node is not touched.
  void SetNext(CListNode* next);
  /// Overwrites the prev link only; the other node is not touched.
  void SetPrev(CListNode* prev);

  /// Exchanges next and prev (the list's Reverse applies it to every node of its ring).
  void Reverse();

  /// @name Reads through a const node
  /// Item(), Data(), Next() and Prev() of a const node (inline forwards).
  ///@{
  /// Item through a const node (an inline forward).
  void* Item() const { return const_cast<CListNode*>(this)->Item(); }
  /// Data through a const node (an inline forward).
  unsigned long Data() const { return const_cast<CListNode*>(this)->Data(); }
  /// Next through a const node (an inline forward).
  CListNode* Next() const { return const_cast<CListNode*>(this)->Next(); }
  /// Prev through a const node (an inline forward).
  CListNode* Prev() const { return const_cast<CListNode*>(this)->Prev(); }
  ///@}

 protected:
  /// Clears all four fields.
  void Init();
  /// Exchanges the places of this node and `other` in their ring, neighbours or not; items
  /// and data words stay with their nodes. Answers 0 without change when `other` is null or
  /// is this node, else 1. Constant time.
  int swapNode(CListNode* other);

  /// The item.
  void* m_item;
  /// The data word.
  unsigned long m_data;
  /// Link to the next node of the ring.
  CListNode* m_next;
  /// Link to the previous node of the ring.
  CListNode* m_prev;

  friend class CDLList;
  friend class zl::ListRing;
};

/// The abstract doubly linked list: a ring of CListNode records closed by a sentinel, with a
/// last-access cache that makes index loops cheap.
///
/// @par What it holds
/// A ring of nodes closed by a sentinel node (m_phead: null item, data 0). An empty list is
/// the sentinel alone, linked to itself both ways. Indexes count from 0; "node" arguments are
/// nodes of this list (their membership is not tested).
///
/// @par Ownership
/// The list owns its nodes; whether it owns its items is settled by the derived class through
/// three hooks: DeleteItem (called by Remove for every item that leaves), CopyItem (never
/// called by the core; an owning derived Insert calls it) and CompareItem (searches and sorted
/// insertion always pass the node's item first and the caller's probe second). The sentinel
/// never reaches a hook. ~CDLList releases only the sentinel: a derived class empties the list
/// with RemoveAll in its own destructor, while its hooks can still be reached. Operations
/// marked "through the virtual X" call the derived override, so an owning list copies on
/// every insertion path.
///
/// @par Costs
/// Insert, Remove, Append, Prepend, IsEmpty, GetLength and SwapNodes are constant; RemoveAll,
/// Reverse, the searches and AddSorted are linear; GetAt walks from the nearest of the front,
/// the back and the last-access cache, never more than half the list, so a loop over
/// increasing or decreasing indexes costs one node step per index.
///
/// @par The last-access cache
/// m_plastNode and m_lastIndex hold the node and index of the last GetAt or successful
/// search, or (null, 0). Every change of the ring (Insert, Remove, Reverse, SwapNodes) empties
/// it, so a cached node is always the item node at its index. It is used only when the node is
/// not null, the index is not 0 and the index is below the length.
///
/// @par Failure
/// A broken argument writes the precondition report and a failed node allocation the check
/// report (file "SOURCE\DLLIST"); the operation then changes nothing. A list whose sentinel
/// could not be allocated reports it once, at construction, and acts as the empty list it is;
/// the first insertion (Append, Prepend, AddSorted and the paths through them) makes the
/// sentinel, so a heap that has recovered leaves no trace. Only when the sentinel cannot be
/// made at that moment either does the insertion fail, with no report, answering what a
/// failed insertion answers. Nothing throws.
///
/// @par Reads through a const list
/// GetLength, GetAt, the walks (GetFirst, GetNext, GetLast, GetPrev) and the searches (Find,
/// FindPos, GetIndex, GetData, IsMember) have const overloads, inline forwards to the members
/// above: the state a read changes is the last-access cache, which is mutable. The searches
/// reach CompareItem and IsMember through a const list, so an override of those hooks must
/// change no state of the list but what is mutable (the library's own hooks change none).
///
/// @par Threads
/// Even reading operations write the last-access cache: one thread at a time per list.
///
/// @par Notes
/// Copying: CDLList refuses the member-wise copy (it would make two lists share one ring and
/// release it twice), so its copy constructor and assignment are deleted. Derived lists that
/// can be copied define their own deep copy.
///
/// For derived lists: every insertion path (Append, Prepend, InsertAt, SetAt, AddSorted,
/// AppendList, AppendSortList) reaches the virtual Insert. An override that copies the item
/// first links the copy with the protected LinkBefore, which answers 1 when it linked a node
/// and 0 when it linked nothing (null `before`, failed allocation), so the override can
/// release its copy; an override that calls CDLList::Insert can compare GetLength() before
/// and after instead. InsertAt, SetAt and AddSorted use that length test themselves: an
/// Insert override that succeeds must leave the list one item longer.
class ZOLISTA_EXPORT CDLList : public CDLLMemory {
 public:
  /// Empty list: allocates the sentinel; the check report "m_phead != 0" when it fails (the
  /// list then makes it at its first insertion).
  CDLList();
  /// Refused: a member-wise copy would share the ring.
  CDLList(const CDLList& other) = delete;
  CDLList& operator=(const CDLList& other) = delete;
  /// Releases the sentinel only; item nodes still linked are neither destroyed nor passed to
  /// DeleteItem (derived destructors call RemoveAll first).
  virtual ~CDLList();

  /// @name Item hooks of the derived class.
  ///@{

  /// Releases an item leaving the list; called by Remove after unlinking, before the node
  /// is destroyed, with whatever item the node holds (null included).
  virtual void DeleteItem(void* item) = 0;
  /// Answers the copy of an item the list is to own; called only by derived code.
  virtual void* CopyItem(const void* item) = 0;
  /// Negative, 0 or positive as a sorts before, equal to or after b.
  virtual int CompareItem(const void* a, const void* b) = 0;
  ///@}

  /// Unlinks an item node, passes its item to DeleteItem, destroys it and empties the cache.
  /// A null node or the sentinel: precondition report "node != 0 && node != m_phead", and
  /// nothing changes. Constant.
  virtual void Remove(CListNode* node);
  /// Links a new node (item stored as given, data) just before `before` (an item node or the
  /// sentinel, which appends) and empties the cache. Constant. Wraps LinkBefore: a null
  /// `before` gives the precondition report "before != 0", a failed allocation the check
  /// report "newNode != 0"; either way nothing is linked and the length is unchanged.
  virtual void Insert(CListNode* before, void* item, unsigned long data);
  /// Insert(Last(), item, data) through the virtual Insert: puts the item at the end.
  virtual void Append(void* item, unsigned long data);
  /// Reverses the order of the items by relinking; empties the cache. Linear.
  virtual void Reverse();
  /// Appends each item of `other`, first to last, with its data word, through the virtual
  /// Append; with `unique` nonzero an item for which the virtual IsMember answers 1 at that
  /// moment is skipped. Appending a list to itself walks a snapshot of the items present at
  /// the call (with `unique` set it therefore adds nothing); if the snapshot cannot be
  /// allocated, nothing is appended. O(len(other)), times len(this) with `unique`.
  virtual void AppendList(CDLList& other, int unique);
  /// AddSorted of each item of `other`, first to last, through the virtual AddSorted. Into
  /// itself: walks a snapshot of the items present at the call, as AppendList does.
  /// O(len(other) * len(this)).
  virtual void AppendSortList(CDLList& other);
  /// Inserts the item, through the virtual Insert, before the first item from the front that
  /// is not less than it (so before equal items) and answers its index; -1 when nothing was
  /// inserted (the list did not grow, or it has no sentinel and cannot make one). Linear.
  virtual long AddSorted(void* item, unsigned long data);
  /// The item node at `index`, or null when index >= length (cache unchanged). Walks from the
  /// nearest of front, back and a usable cache (ties go to the end, front before back) and
  /// caches the node found. At most length/2 steps.
  virtual CListNode* GetAt(unsigned long index);
  /// 1 when Find finds an equal item, else 0.
  virtual int IsMember(void* item);

  /// Prepend: Insert(First(), item, data) through the virtual Insert. Constant.
  void Prepend(void* item, unsigned long data);
  /// Remove(First()) through the virtual Remove until the list is empty: items leave first to
  /// last, each through DeleteItem. Linear.
  void RemoveAll();

  /// 1 when the list holds no item node.
  int IsEmpty() const;
  /// The number of item nodes. Constant.
  unsigned long GetLength();
  /// The node's item; a null node gives the precondition report "node != 0" and answers null.
  const void* Inspect(CListNode* node) const;
  /// The first item node, or null when the list is empty.
  CListNode* GetFirst();
  /// The item node after `node`, or null at the end (or for a null node).
  CListNode* GetNext(CListNode* node);
  /// Null when the list is empty; otherwise the SENTINEL, not the last item node: the last
  /// item node is GetLast()->Prev().
  CListNode* GetLast();
  /// The item node before `node`, or null at the front (or for a null node). For the
  /// sentinel of a non-empty list, the last item node.
  CListNode* GetPrev(CListNode* node);

  /// Puts a new item before the item now at `index` through the virtual Insert, so it takes
  /// that index; 1 when the list grew, 0 (nothing inserted) when there is no item at `index`
  /// or the insertion failed.
  int InsertAt(unsigned long index, void* item, unsigned long data);
  /// Replaces the item and data at `index`: a new node through the virtual Insert before the
  /// old one, then the old one through the virtual Remove (DeleteItem of the old item; a held
  /// pointer to the old node dies). 1 on success; 0 with no change when there is no item at
  /// `index` or the insertion failed (the old item is then kept).
  int SetAt(unsigned long index, void* item, unsigned long data);
  /// The searches walk from the front, compare CompareItem(node's item, item), stop at the
  /// first equal node and cache it; a miss leaves the cache and out-parameters alone. Linear.
  CListNode* Find(void* item);
  /// Index of the first equal item, or -1.
  long FindPos(void* item);
  /// Stores the index of the first equal item in `index` and answers 1, else answers 0.
  int GetIndex(void* item, unsigned long& index);
  /// Stores the data word of the first equal item in `data` and answers 1, else answers 0.
  int GetData(void* item, unsigned long& data);
  /// Writes `data` (only read) into the data word of the first equal item; 1, else 0.
  int SetData(void* item, unsigned long& data);
  /// SetData for a data word given by value (a literal, a const): an inline forward.
  int SetData(void* item, const unsigned long& data) {
    return SetData(item, const_cast<unsigned long&>(data));
  }

  /// @name Reads through a const list
  /// GetLength, GetAt, GetFirst, GetNext, GetLast, GetPrev, Find, FindPos, GetIndex, GetData
  /// and IsMember of a const list: inline forwards (see the class description).
  ///@{
  /// GetLength through a const list (an inline forward).
  unsigned long GetLength() const { return mutableList().GetLength(); }
  /// GetAt through a const list (an inline forward).
  CListNode* GetAt(unsigned long index) const { return mutableList().GetAt(index); }
  /// GetFirst through a const list (an inline forward).
  CListNode* GetFirst() const { return mutableList().GetFirst(); }
  /// GetNext through a const list (an inline forward).
  CListNode* GetNext(CListNode* node) const { return mutableList().GetNext(node); }
  /// GetLast through a const list (an inline forward).
  CListNode* GetLast() const { return mutableList().GetLast(); }
  /// GetPrev through a const list (an inline forward).
  CListNode* GetPrev(CListNode* node) const { return mutableList().GetPrev(node); }
  /// Find through a const list (an inline forward).
  CListNode* Find(void* item) const { return mutableList().Find(item); }
  /// FindPos through a const list (an inline forward).
  long FindPos(void* item) const { return mutableList().FindPos(item); }
  /// GetIndex through a const list (an inline forward).
  int GetIndex(void* item, unsigned long& index) const {
    return mutableList().GetIndex(item, index);
  }
  /// GetData through a const list (an inline forward).
  int GetData(void* item, unsigned long& data) const { return mutableList().GetData(item, data); }
  /// IsMember through a const list (an inline forward).
  int IsMember(void* item) const { return mutableList().IsMember(item); }
  ///@}

  /// Calls iterFunc(node's item, null) once for `node` (a node of this list, untyped). A
  /// null function ("iterFunc != 0") or null node ("node!= 0") is reported and nothing is
  /// called.
  void forThis(void (*iterFunc)(const void*, void*), void* node) const;
  /// The first item node from the front for which match(item, arg) is nonzero, or null. A
  /// null function gives the precondition report "match != 0" and answers null. Linear.
  /// The walk takes the next link before it calls match, so match may remove the node of the
  /// item it is given, and must then answer 0 (the node it accepts is handed back, so it must
  /// stay). It must not add or remove any other node of this list: the link taken may be that
  /// node's.
  CListNode* firstThat(int (*match)(const void*, void*), void* arg) const;
  /// The same walking from the back: the last matching node, or null. match may do what it
  /// may in firstThat, no more.
  CListNode* lastThat(int (*match)(const void*, void*), void* arg) const;
  /// Exchanges the places of two item nodes (items and data stay with their nodes) and
  /// empties the cache; answers 1. Answers 0 with the cache unchanged when either node is
  /// null or the sentinel, and 0 with the cache emptied when both are the same node.
  /// Constant.
  int SwapNodes(CListNode* a, CListNode* b);

 protected:
  /// Sets m_phead to null, the length to 0 and the cache to (null, 0).
  void Init();
  /// The first item node, or the sentinel when the list is empty (null while there is no
  /// sentinel).
  CListNode* First();
  /// The sentinel: the end marker of every walk from First() along next; null while the list
  /// has none (an empty list whose sentinel could not be allocated yet).
  CListNode* Last();
  /// n's next link, raw: no test for the sentinel.
  CListNode* Next(CListNode* n);
  /// n's prev link, raw: no test for the sentinel.
  CListNode* Prev(CListNode* n);
  /// Raises the length by n (links nothing).
  void LengthIncrement(unsigned long n);
  /// Lowers the length by n (unlinks nothing).
  void LengthDecrement(unsigned long n);
  /// Follows next n times from `node`; null when a null link is met.
  CListNode* GetForward(CListNode* node, unsigned long n);
  /// Follows prev n times from `node`; null when a null link is met.
  CListNode* GetBackward(CListNode* node, unsigned long n);

  /// The linking step that the virtual Insert wraps, for derived Insert overrides: makes the
  /// node, reports as Insert does, links it before `before`, counts it and empties the
  /// cache. Answers 1 when it linked the node and 0 when nothing changed (null `before`,
  /// failed allocation, no sentinel), so an override that copied the item releases its copy
  /// on 0. Constant.
  int LinkBefore(CListNode* before, void* item, unsigned long data);
  /// Makes the sentinel of a list that has none (its allocation failed at construction).
  /// Answers 1 when the list has its sentinel, now or already, and 0 when it still cannot be
  /// allocated (nothing reported). Every insertion path calls it before it asks First() or
  /// Last() for a place; a derived list that inserts at a place of its own choosing does too.
  int makeRing();

  CListNode* m_phead;                 ///< the sentinel
  unsigned long m_length;             ///< item nodes, the sentinel not counted
  mutable CListNode* m_plastNode;     ///< last-access cache: node, or null
  mutable unsigned long m_lastIndex;  ///< last-access cache: that node's index

 private:
  // The list itself, for the const reads: they change only the mutable cache.
  CDLList& mutableList() const { return const_cast<CDLList&>(*this); }
  void SetLastAccess(CListNode* node, unsigned long index);
  CListNode* LastNode();
  unsigned long LastIndex();
  // 1 when the cache entry is usable (node set, index not 0, index < length); otherwise
  // empties the cache and answers 0.
  int IsLastAccess();

  friend class zl::ListRing;
};

#endif  // ZOLISTA_DLLIST_H
