/// @file
/// bstree.h - the binary search tree: its node, CTreeNode, the abstract tree, CBSTree, and the
/// string slot tree, CBSTStrPair.
#ifndef ZOLISTA_BSTREE_H
#define ZOLISTA_BSTREE_H

#include "zolista/dllmemory.h"
#include "zolista/overloads.h"
#include "zolista/zolista_export.h"

/// A tree node: item, data word, parent, left and right links.
///
/// @par Ownership
/// A plain record: it neither releases its item nor touches the nodes it links to. The tree
/// that holds it owns it.
class ZOLISTA_EXPORT CTreeNode {
 public:
  /// All five fields cleared, then item and data set.
  CTreeNode(void* item = nullptr, unsigned long data = 0);
  /// Copies all five fields, links included.
  CTreeNode(const CTreeNode& other);
  ~CTreeNode();
  /// Copies all five fields, links included.
  CTreeNode& operator=(const CTreeNode& other);

  /// The item pointer, as stored.
  void* Item();
  /// Overwrites the item pointer; the old item is not released.
  void SetItem(void* item);
  /// The caller's data word.
  unsigned long Data();
  /// Overwrites the data word.
  void SetData(unsigned long data);
  /// The parent node; null for the root.
  CTreeNode* Parent();
  /// Overwrites the parent link only; the other node is not touched.
  void SetParent(CTreeNode* parent);
  /// The left child (smaller keys), or null.
  CTreeNode* Left();
  /// Overwrites the left link only; the other node is not touched.
  void SetLeft(CTreeNode* left);
  /// The right child (greater keys), or null.
  CTreeNode* Right();
  /// Overwrites the right link only; the other node is not touched.
  void SetRight(CTreeNode* right);

  /// @name Reads through a const node
  /// Item(), Data(), Parent(), Left() and Right() of a const node (inline forwards).
  ///@{
  /// Item through a const node (an inline forward).
  void* Item() const { return const_cast<CTreeNode*>(this)->Item(); }
  /// Data through a const node (an inline forward).
  unsigned long Data() const { return const_cast<CTreeNode*>(this)->Data(); }
  /// Parent through a const node (an inline forward).
  CTreeNode* Parent() const { return const_cast<CTreeNode*>(this)->Parent(); }
  /// Left through a const node (an inline forward).
  CTreeNode* Left() const { return const_cast<CTreeNode*>(this)->Left(); }
  /// Right through a const node (an inline forward).
  CTreeNode* Right() const { return const_cast<CTreeNode*>(this)->Right(); }
  ///@}

 protected:
  /// Clears all five fields.
  void Init();

  /// The item.
  void* m_item;
  /// The caller's data word.
  unsigned long m_data;
  /// Parent link, null for the root.
  CTreeNode* m_parent;
  /// Left child link.
  CTreeNode* m_left;
  /// Right child link.
  CTreeNode* m_right;

  friend class CBSTree;
};

/// The abstract binary search tree of untyped items, unique keys, never rebalanced.
///
/// @par What it holds
/// Each item sits in a CTreeNode with the caller's data word and links to its parent and both
/// children. The tree knows nothing of its items: a derived class copies, releases and
/// compares them and finds their keys through four virtual hooks (CopyItem, DeleteItem,
/// CompareKey, keyOf). Keys are unique; the tree is never rebalanced, so its shape follows the
/// order of insertion (ascending input gives a chain). AddOptimized rebuilds a shape of
/// minimal height from a range of another tree's ranks.
///
/// @par Ownership
/// The tree owns its node records (library heap) and, through DeleteItem, every item placed in
/// it. Place takes over the item it is given; AddOptimized copies through CopyItem. Items can
/// only be released through the derived class's DeleteItem, which no longer exists while the
/// base destructor runs, so every derived class empties the tree with DeleteAll in its own
/// destructor; the base destructor releases a root record left behind (not its item, not the
/// other nodes).
///
/// @par Costs
/// Place, Search and DeleteNode cost the depth: O(log n) for keys in random order, O(n) for
/// a chain. Rank access walks from the nearer end.
///
/// @par Walks
/// Every walk (the in-order walks, firstThat, lastThat, GetRank, DeleteAll and the copy)
/// follows the parent links instead of recursing, so a chain of any length is walked in
/// constant stack space. The action or match of a walk must not change the tree it walks: no
/// Place, Add, Replace, Delete, DeleteNode or DeleteAll on it, not even of the item it is
/// given. A removal moves an item into another node and releases that node's record, so the
/// walk's next step would read a released record or skip or repeat items.
///
/// @par Failure
/// Reports (file "SOURCE\BStree"): a null action or match function writes the precondition
/// report, then nothing is visited and firstThat/lastThat answer null. A node record that
/// cannot be allocated writes the check report from newNode, which answers null.
///
/// @par Threads
/// Even reading by rank writes the tree's rank fields, so a tree is used by one thread at a
/// time.
///
/// @par Notes
/// Copy construction and copy assignment are deleted: a field-by-field copy would make two
/// trees share and both release one set of nodes, and an abstract tree cannot copy its items.
/// CBSTStrPair offers a deep copy. The destructor is not virtual (the layout of the virtual
/// table is fixed: CopyItem, DeleteItem, CompareKey, keyOf) and is protected: a tree is
/// destroyed through its most derived type, never deleted through a CBSTree pointer.
class ZOLISTA_EXPORT CBSTree : public CDLLMemory {
 public:
  /// Called by the walks with each item and the caller's argument.
  typedef void (*Action)(const void* item, void* arg);
  /// Asked by firstThat/lastThat: non-zero accepts the item.
  typedef int (*Match)(const void* item, void* arg);

  /// An empty tree.
  CBSTree();
  /// A tree whose root holds item and data (count 1); the item is taken over, not copied.
  /// When the node cannot be made the tree stays empty and the item stays with the caller:
  /// the derived DeleteItem cannot be reached while a base constructor runs.
  CBSTree(void* item, unsigned long data);
  CBSTree(const CBSTree&) = delete;
  CBSTree& operator=(const CBSTree&) = delete;

  /// A new, separately owned copy of item, or null when none can be made.
  virtual void* CopyItem(void* item) = 0;
  /// Releases an item.
  virtual void DeleteItem(void* item) = 0;
  /// Negative, zero or positive as key a sorts before, equal to, or after key b.
  virtual int CompareKey(const void* a, const void* b) const = 0;
  /// The key of an item; here the item itself.
  virtual const void* keyOf(const void* item) const;

  /// 1 when the tree has no root.
  int IsEmpty() const;
  /// The number of items. Constant.
  unsigned long Nodes() const;
  /// The root node, or null when the tree is empty.
  CTreeNode* Root() const;
  /// @name A node's links and item
  /// For a node of this tree; n must not be null.
  ///@{

  /// n's parent, or null for the root.
  CTreeNode* Parent(CTreeNode* n) const;
  /// n's left child, or null.
  CTreeNode* LeftChild(CTreeNode* n) const;
  /// n's right child, or null.
  CTreeNode* RightChild(CTreeNode* n) const;
  /// 1 when n has a parent (is not the root), else 0.
  int HasParent(CTreeNode* n) const;
  /// 1 when n has a left child, else 0.
  int HasLeftChild(CTreeNode* n) const;
  /// 1 when n has a right child, else 0.
  int HasRightChild(CTreeNode* n) const;
  /// n's item.
  void* InspectLabel(CTreeNode* n) const;
  ///@}

  /// Inserts item under its key, or, when the key is present, releases the old item through
  /// DeleteItem and stores item and data in that node (count unchanged). Takes over item;
  /// when its node cannot be made, item is released through DeleteItem and the tree is left
  /// as it was. Placing the very item a node already holds only sets its data word. Costs
  /// the depth.
  void Place(void* item, unsigned long data);
  /// The node whose key compares equal to key (compared as given, not through keyOf), or
  /// null. Costs the depth.
  CTreeNode* Search(const void* key) const;
  /// Removes n's item (null: nothing). With one child, n takes that child's item, data and
  /// links and the child's record is released; with two, n takes its in-order successor's
  /// item and data and the successor's record is released; a leaf is unlinked, then its
  /// item and record are released.
  /// A node pointer that named the removed item may afterwards hold another item, and one
  /// that named the moved record is invalid. Costs the depth.
  void DeleteNode(CTreeNode* n);
  /// Releases every item (post-order) and node; root null, count 0 (the rank fields are
  /// kept). Linear.
  void DeleteAll();
  /// The node of the k-th smallest key, from 1; null when k is 0 or above Nodes(). Walks
  /// from the nearer end, so costs the distance of k from that end; sets the rank fields.
  CTreeNode* GetRank(unsigned long k);
  /// GetRank of a const tree (an inline forward): the rank fields it sets are mutable.
  CTreeNode* GetRank(unsigned long k) const { return const_cast<CBSTree*>(this)->GetRank(k); }
  /// Copies the items of ranks first..last of source (first 0 means 1, last 0 means
  /// source.Nodes()) through CopyItem and places each, the middle of every range of ranks
  /// before its halves and the upper half before the lower, so a whole tree copied into an
  /// empty one has minimal height. Into a non-empty tree the items merge through Place.
  /// A last beyond source.Nodes() is clamped to it; a first above last copies nothing.
  /// A rank whose copy or node cannot be made is left out. Source's nodes are gathered in
  /// key order once, so the copy costs O(n log n) with n the size of the target (when that
  /// gathering cannot be allocated, each rank is found by walking, as GetRank does, without
  /// touching source's rank fields).
  void AddOptimized(CBSTree& source, unsigned long first, unsigned long last);

  /// action(item, arg) for every item in ascending key order. The action must not add or
  /// remove items of this tree (see Walks in the class description).
  void LeftInorder(Action action, void* arg);
  /// action(item, arg) for every item in descending key order; the action as in LeftInorder.
  void RightInorder(Action action, void* arg);
  /// LeftInorder(action, arg).
  void forEach(Action action, void* arg);
  /// The first node in ascending key order whose item match accepts (non-zero), or null.
  /// match must not add or remove items of this tree (see Walks in the class description).
  CTreeNode* firstThat(Match match, void* arg) const;
  /// The first node in descending key order whose item match accepts, or null; match as in
  /// firstThat.
  CTreeNode* lastThat(Match match, void* arg) const;

 protected:
  /// Releases the root record if one is left (not its item: see Ownership above).
  ~CBSTree();

  /// Count, root and rank fields set to zero (links nothing; used by the constructors).
  void Init();
  /// Raises the item count by n (links nothing).
  void IncrementCount(unsigned int n);
  /// Lowers the item count by n (unlinks nothing).
  void DecrementCount(unsigned int n);
  /// Place, answering 1 when item was stored and 0 when its node could not be made (item then
  /// released through DeleteItem).
  int placeItem(void* item, unsigned long data);

  /// The number of items.
  unsigned long m_nodes;
  /// The root, or null.
  CTreeNode* m_pRoot;
  /// The rank counted by the last GetRank walk.
  mutable unsigned long m_rankCounter;
  /// The rank asked of the last GetRank.
  mutable unsigned long m_rankTarget;

 private:
  // A new node holding item and data under parent (not yet linked to it), or null after the
  // check report when none can be allocated.
  CTreeNode* newNode(CTreeNode* parent, void* item, unsigned long data);
  // Releases the subtree under n (items post-order, then records), unlinks it from its
  // parent (or empties the root) and lowers the count by its size. Iterative.
  void deleteAll(CTreeNode* n);
  // The walks of the subtree under n, in constant stack space.
  void leftInorder(CTreeNode* n, Action action, void* arg);
  void rightInorder(CTreeNode* n, Action action, void* arg);
  CTreeNode* firstThat(CTreeNode* n, Match match, void* arg) const;
  CTreeNode* lastThat(CTreeNode* n, Match match, void* arg) const;
};

/// The string slot tree: unique slot names with their values, in ascending order of the name.
///
/// @par What it holds
/// Slot/value pairs of NUL-terminated strings, each item a CPairNode whose info is the slot
/// name and whose value is the value text (or null), with a data word. Slots are unique and
/// compared without regard to ASCII case.
///
/// @par Ownership
/// The tree owns private copies of both strings (library heap); GetValue hands out the tree's
/// own copy: read-only, and valid until the slot is replaced or deleted or the tree is
/// emptied.
///
/// @par Costs
/// As CBSTree: Add, GetValue and Delete cost the depth. The copy constructor and copy
/// assignment make deep copies of minimal height in O(n log n).
///
/// @par Failure
/// An Add whose copies or node cannot be made answers 0 and changes nothing; a copy that
/// cannot be completed leaves the new tree empty (the assignment leaves the target unchanged).
///
/// @par Threads
/// One thread at a time, as for CBSTree.
///
/// @par Read-only texts and const trees
/// Every member that takes a slot or value text as `char*` only reads it, and has an inline
/// overload for `const char*` texts (string literals), CzoString and the like (see
/// zolista/overloads.h); a `char*` or a null pointer still reaches the `char*` member. The
/// lookups (GetValue, GetData) also answer through a const tree. A derived Add receives the
/// texts as `char*` and must only read them.
///
/// @par Notes
/// An object is destroyed through this type: the destructor is not virtual (see CBSTree), so
/// a tree is never deleted through a pointer to a class derived from it. (The compilers'
/// warning on that, -Wnon-virtual-dtor, is silenced for this class and CIdList in the
/// headers: the table of virtual operations is fixed.)
/// clang also warns where a standard container destroys one
/// (-Wdelete-non-abstract-non-virtual-dtor, raised inside the container's header, which this
/// header cannot silence, unless it is included as a system header, as CMake includes an
/// imported target's): an element is always of the exact type, so that destruction is sound,
/// and a host silences the warning before it includes the container's header.
#if defined(__GNUC__)  // g++ and clang: see Notes above
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
class ZOLISTA_EXPORT CBSTStrPair : public CBSTree {
 public:
  CBSTStrPair();
  /// Every entry of other with its data word, in a shape of minimal height. When a copy
  /// cannot be completed for want of memory, the new tree is empty.
  CBSTStrPair(CBSTStrPair& other);
  /// The same copy of a const tree (an inline forward).
  CBSTStrPair(const CBSTStrPair& other) : CBSTStrPair(const_cast<CBSTStrPair&>(other)) {}
  /// An empty tree, then Add(slot, value, data).
  CBSTStrPair(char* slot, char* value, unsigned long data);
  /// The same for read-only texts (an inline forward).
  template <class Slot, class Value, zolista::IfReadOnlyTexts<Slot, Value, char*> = 0>
  CBSTStrPair(Slot slot, Value value, unsigned long data)
      : CBSTStrPair(zolista::ReadOnly(slot), zolista::ReadOnly(value), data) {}
  /// DeleteAll, then the base destructor.
  ~CBSTStrPair();
  /// Replaces this tree's entries by a deep copy of other's, as the copy constructor makes
  /// it. The copy is built first: when it cannot be completed this tree is left unchanged.
  /// Self-assignment changes nothing.
  CBSTStrPair& operator=(const CBSTStrPair& other);

  /// A new record of copies of item's info and value; null when any part cannot be made
  /// (nothing is leaked).
  void* CopyItem(void* item) override;
  /// Null: nothing; else releases both strings, then the record.
  void DeleteItem(void* item) override;
  /// Slot names compared case-insensitively (A to Z folded to a to z). A null name sorts
  /// before every other and equals only null, so a null slot finds nothing.
  int CompareKey(const void* a, const void* b) const override;
  /// The record's info (the slot name); null for a null item.
  const void* keyOf(const void* item) const override;
  /// Copies value, then slot, and places the record: a new slot is inserted; an existing one
  /// (any case) gets the new name spelling, value and data word. Answers 1, or 0 and changes
  /// nothing when slot is null or a copy or node cannot be made (nothing is leaked).
  virtual int Add(char* slot, char* value, unsigned long data);
  /// Add for read-only texts (an inline forward through the virtual Add).
  template <class Slot, class Value, zolista::IfReadOnlyTexts<Slot, Value, char*> = 0>
  int Add(Slot slot, Value value, unsigned long data) {
    return Add(zolista::ReadOnly(slot), zolista::ReadOnly(value), data);
  }

  /// Add when slot is present; 0 and nothing added when it is absent or null.
  int Replace(char* slot, char* value, unsigned long data);
  /// Replace for read-only texts (an inline forward).
  template <class Slot, class Value, zolista::IfReadOnlyTexts<Slot, Value, char*> = 0>
  int Replace(Slot slot, Value value, unsigned long data) {
    return Replace(zolista::ReadOnly(slot), zolista::ReadOnly(value), data);
  }
  /// Removes slot's entry: 1, or 0 when absent or null.
  int Delete(char* slot);
  /// Delete for a read-only text (an inline forward).
  template <class Slot, zolista::IfReadOnlyText<Slot, char*> = 0>
  int Delete(Slot slot) {
    return Delete(zolista::ReadOnly(slot));
  }
  /// The stored value of slot (null when it has none) and, when data is not null, its data
  /// word there; null and data untouched when slot is absent or null. The value is the
  /// tree's own copy, read-only while the entry stays: its block holds exactly the text, and
  /// it is released with the entry. Slot texts, which the records the walks hand out also
  /// point to, order the tree and must never be written.
  char* GetValue(char* slot, unsigned long* data);
  /// 1 and slot's data word in data; 0 and data untouched when slot is absent or null.
  int GetData(char* slot, unsigned long& data);
  /// A new copy of text on the library heap; null for null or when the heap is exhausted.
  char* CopyInfo(char* text);
  /// A new copy of text on the library heap; null for null or when the heap is exhausted.
  char* CopyValue(char* text);

  /// @name Read-only texts and const trees
  /// GetValue, GetData, CopyInfo and CopyValue for read-only texts, and GetValue and GetData
  /// through a const tree: inline forwards to the members above (a lookup writes nothing).
  ///@{
  /// GetValue for a read-only text (an inline forward).
  template <class Slot, zolista::IfReadOnlyText<Slot, char*> = 0>
  char* GetValue(Slot slot, unsigned long* data) {
    return GetValue(zolista::ReadOnly(slot), data);
  }
  /// GetData for a read-only text (an inline forward).
  template <class Slot, zolista::IfReadOnlyText<Slot, char*> = 0>
  int GetData(Slot slot, unsigned long& data) {
    return GetData(zolista::ReadOnly(slot), data);
  }
  /// CopyInfo for a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, char*> = 0>
  char* CopyInfo(Text text) {
    return CopyInfo(zolista::ReadOnly(text));
  }
  /// CopyValue for a read-only text (an inline forward).
  template <class Text, zolista::IfReadOnlyText<Text, char*> = 0>
  char* CopyValue(Text text) {
    return CopyValue(zolista::ReadOnly(text));
  }
  /// GetValue through a const tree (an inline forward).
  char* GetValue(char* slot, unsigned long* data) const {
    return const_cast<CBSTStrPair*>(this)->GetValue(slot, data);
  }
  /// GetData through a const tree (an inline forward).
  int GetData(char* slot, unsigned long& data) const {
    return const_cast<CBSTStrPair*>(this)->GetData(slot, data);
  }
  /// GetValue for a read-only text, through a const tree (an inline forward).
  template <class Slot, zolista::IfReadOnlyText<Slot, char*> = 0>
  char* GetValue(Slot slot, unsigned long* data) const {
    return const_cast<CBSTStrPair*>(this)->GetValue(zolista::ReadOnly(slot), data);
  }
  /// GetData for a read-only text, through a const tree (an inline forward).
  template <class Slot, zolista::IfReadOnlyText<Slot, char*> = 0>
  int GetData(Slot slot, unsigned long& data) const {
    return const_cast<CBSTStrPair*>(this)->GetData(zolista::ReadOnly(slot), data);
  }
  ///@}
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#endif  // ZOLISTA_BSTREE_H
