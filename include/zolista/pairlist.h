/// @file
/// pairlist.h - the info/value record CPairNode, the abstract pair list CPairList and the
/// string pair list CStrPairList.
#ifndef ZOLISTA_PAIRLIST_H
#define ZOLISTA_PAIRLIST_H

#include "zolista/dllist.h"
#include "zolista/dllmemory.h"
#include "zolista/overloads.h"
#include "zolista/zolista_export.h"

class CStrList;

/// The info/value record: two untyped pointers, info (the key) and value.
///
/// @par Ownership
/// A CPairNode never copies or releases what its pointers point to: the container that owns
/// the record does, through its hooks. Records come from the library heap (CDLLMemory). The
/// record is also the item of the string slot tree.
class ZOLISTA_EXPORT CPairNode : public CDLLMemory {
 public:
  /// A record holding info and value as given (nothing is copied).
  CPairNode(void* info = nullptr, void* value = nullptr);
  /// Copies both pointers; nothing is duplicated.
  CPairNode(const CPairNode& other);
  ~CPairNode();
  /// Copies both pointers; nothing is duplicated.
  CPairNode& operator=(const CPairNode& other);

  /// The info pointer (the key).
  void* Info();
  /// The value pointer.
  void* Value();
  /// Overwrite a field; the old pointer is not released.
  void SetInfo(void* info);
  /// Overwrites the value; the old pointer is not released.
  void SetValue(void* value);

  /// @name Reads through a const record
  /// Info() and Value() of a const record (inline forwards).
  ///@{
  /// Info through a const record (an inline forward).
  void* Info() const { return const_cast<CPairNode*>(this)->Info(); }
  /// Value through a const record (an inline forward).
  void* Value() const { return const_cast<CPairNode*>(this)->Value(); }
  ///@}

 protected:
  /// Sets both fields to null.
  void Init();

  /// The info (the key).
  void* m_pInfo;
  /// The value.
  void* m_pValue;
};

/// The abstract pair list: a CDLList whose every item is a CPairNode record.
///
/// @par What it holds
/// Each list node keeps its own data word beside the record. Everything inherited that
/// compares items (Find, FindPos, GetIndex, GetData, SetData, IsMember, AddSorted) compares
/// infos alone, so a probe record needs only its info set; values are compared only by
/// FindValue and GetInfo.
///
/// @par Ownership
/// The list owns every record it holds and, through seven hooks of the derived class
/// (CompareInfo, CompareInfoAsNumber, CompareValue, DeleteInfo, DeleteValue, CopyInfo,
/// CopyValue), the info and value in it. The item-level operations inherited from CDLList
/// (Insert(before, item, data), Append(item, data), AddSorted, InsertAt, SetAt) place the
/// caller's heap record itself, without copying; the list owns it from then on.
///
/// @par Costs
/// Insert, Append and Prepend are constant; FindValue, GetValue, GetInfo and the inherited
/// searches are linear; splicing costs as in CDLList plus one CopyItem per item.
///
/// @par Threads
/// One thread at a time, as for every list.
///
/// @par Notes
/// - Not copyable member-wise: the copy constructor and assignment are deleted (a copy of
///   the header would leave two lists owning one chain of records).
/// - Splicing (AppendList, AppendSortList) never shares records: the target receives copies
///   made with its own CopyItem. A source that is not a pair list is refused (nothing is
///   appended), since its items are not records. A list spliced into itself walks a
///   snapshot of the pairs present at the call; when the snapshot cannot be allocated,
///   nothing is appended. A copy or link that fails stops the splice: the pairs appended
///   before it stay, the failed copy is released.
/// - A copy hook that answers null for a non-null original has failed: CopyItem then
///   releases what it copied and answers null. A null original copies to null.
/// - When the new record (or its list node) cannot be allocated, Insert adds nothing, leaves
///   the list as it was and does not take info and value: they stay the caller's.
/// - A node without a record (a null item placed by the caller) is passed over by
///   FindValue; DeleteItem and CopyItem do nothing with it, and Info/Value read it as null.
/// - A derived class empties the list in its own destructor, while its hooks are in force.
///   Should one fail to, ~CPairList does not reach the gone hooks: it releases the remaining
///   nodes and records only (their infos and values are then not released).
///
class ZOLISTA_EXPORT CPairList : public CDLList {
 public:
  CPairList();
  /// Refused: a member-wise copy would share the records.
  CPairList(const CPairList& other) = delete;
  CPairList& operator=(const CPairList& other) = delete;
  /// Derived destructors have emptied the list; any node left is released without its
  /// info and value (the derived hooks are gone).
  ~CPairList() override;

  /// DeleteInfo(info), then DeleteValue(value), then the record; nothing for a null item.
  void DeleteItem(void* item) override;
  /// CopyInfo(info), then CopyValue(value), then a new record holding the copies; null when
  /// any step fails (the copies made are released) or for a null item.
  void* CopyItem(const void* item) override;
  /// CompareInfo(info of a, info of b).
  int CompareItem(const void* a, const void* b) override;
  /// Appends, through the virtual Append, a CopyItem copy of each pair of `other` (a pair
  /// list; any other list is refused) with its data word, first to last; with `unique`
  /// nonzero a pair whose info IsMember finds at that moment is skipped. `other` is not
  /// changed. Into itself: walks a snapshot.
  void AppendList(CDLList& other, int unique) override;
  /// AddSorted, through the virtual AddSorted, of a CopyItem copy of each pair of `other`
  /// (a pair list), first to last. Into itself: walks a snapshot.
  void AppendSortList(CDLList& other) override;
  /// CompareInfoAsNumber(info of a, info of b). The library never calls it.
  virtual int CompareItemAsNumber(const void* a, const void* b);

  using CDLList::Insert;
  /// A new record holding info and value themselves (not copied), linked with `data` just
  /// before `before`; the list owns info and value from then on. Nothing changes and the
  /// list takes nothing when the record or node cannot be allocated. Constant.
  virtual void Insert(CListNode* before, void* info, void* value, unsigned long data);

  /// @name Hooks of the derived class
  /// The hooks of the derived class. The compares answer negative, 0 or positive as a sorts
  /// before, equal to or after b.
  ///@{

  /// Orders two infos: the order of every inherited search and of sorted insertion.
  virtual int CompareInfo(void* a, void* b) = 0;
  /// Orders two infos as numbers (CompareItemAsNumber).
  virtual int CompareInfoAsNumber(void* a, void* b) = 0;
  /// Orders two values (FindValue and GetInfo look for 0).
  virtual int CompareValue(void* a, void* b) = 0;
  /// Releases an info the list owns (DeleteItem).
  virtual void DeleteInfo(void* info) = 0;
  /// Releases a value the list owns (DeleteItem).
  virtual void DeleteValue(void* value) = 0;
  /// A copy of an info for the list to own (CopyItem); null for a non-null info is failure.
  virtual void* CopyInfo(void* info) = 0;
  /// A copy of a value for the list to own (CopyItem); null for a non-null value is failure.
  virtual void* CopyValue(void* value) = 0;
  ///@}

  using CDLList::Append;
  using CDLList::Prepend;
  /// The virtual four-argument Insert before the sentinel: the pair goes last.
  void Append(void* info, void* value, unsigned long data);
  /// The virtual four-argument Insert before the first node: the pair goes first.
  void Prepend(void* info, void* value, unsigned long data);

  /// The first node from the front whose value equals `value` under CompareValue(record's
  /// value, value); null when none. Leaves the last-access cache alone. Linear.
  CListNode* FindValue(void* value);
  /// The value of the first pair whose info equals `info` (a Find, which caches the node
  /// found); null when none. Linear.
  void* GetValue(void* info);
  /// The info of the node FindValue finds; null when none. Linear.
  void* GetInfo(void* value);

 protected:
  /// The info or value of an item (a CPairNode pointer); null for a null item.
  static void* Info(const void* item);
  /// The value of an item (a CPairNode pointer); null for a null item.
  static void* Value(const void* item);
  /// What the four-argument Insert does, for derived overrides: answers 1 when the pair was
  /// linked and 0 when nothing changed (record or node not allocated, null `before`), so an
  /// override that made copies releases them on 0.
  int LinkPair(CListNode* before, void* info, void* value, unsigned long data);

 private:
  // Appends a CopyItem copy of `node`'s pair, sorted or last; 1 when the list grew.
  int placeCopy(CListNode* node, bool sorted);
  // Unlinks and releases every node and record without calling a hook.
  void releaseRecords();
};

/// The pair list of owned, zero-terminated strings.
///
/// @par Ownership
/// Every info and value is the list's own heap copy (length + 1 bytes), made on every Insert
/// and released with its pair. Strings handed out (GetValue, GetInfo, ToInfoString,
/// ToValueString) are the list's own, valid while their pair stays, and read-only while it
/// stays: the searches and sorted insertion order the pairs by the infos as they are, so an
/// info rewritten in place puts its pair out of order and out of reach of Find under its new
/// text, and a block holds exactly its string, so a longer text runs past it.
///
/// @par Comparisons
/// Infos and values compare ignoring the case of A to Z (the underscore and the other
/// characters between 'Z' and 'a' sort before every letter).
///
/// @par Failure
/// Insert releases the copies it made when any allocation fails and adds nothing. The
/// constructors are all or nothing: when a pair cannot be copied the new list is left empty.
/// Copy then answers null. Assignment builds the copies first and leaves the target unchanged
/// when any of them fails.
///
/// @par Notes
/// - Null strings are carried through as null: copying null gives null, releasing null does
///   nothing, and null compares equal to null and before any string (a null info reads as 0
///   to CompareInfoAsNumber). The zipping constructor makes pairs with a null value when the
///   values run out; FindValue and GetInfo of a null probe find such a pair.
/// - CompareInfoAsNumber answers -1 when the first info is the smaller number (atof), 1
///   otherwise, equal numbers included, as the string list's numeric comparison does; a NaN
///   counts as greater than every number, infinities included, and as equal to a NaN.
/// - Copying is deep: the copy constructor and Copy append copies of every pair in order
///   with its data word; assignment replaces the pairs by copies of the other list's in
///   order (assigning a list to itself leaves it unchanged). Const lists are copied too.
/// - Every member that takes an info or value text as `void*` only reads it, and has an
///   inline overload for `const char*` texts (see zolista/overloads.h): Append, Prepend,
///   GetValue, GetInfo and FindValue.
class ZOLISTA_EXPORT CStrPairList : public CPairList {
 public:
  CStrPairList();
  /// Deep copy: copies of every pair of `other`, in order, with its data word. Left empty
  /// when a copy fails.
  CStrPairList(CStrPairList& other);
  /// The same copy of a const list (an inline forward).
  CStrPairList(const CStrPairList& other) : CStrPairList(const_cast<CStrPairList&>(other)) {}
  /// Zips by position: for each string of `infos`, a pair of that string and the string at
  /// the same position of `values` (null once `values` runs out), with the data word of the
  /// `infos` node. Values left over are ignored. Left empty when a copy fails.
  CStrPairList(CStrList& infos, CStrList& values);
  /// The same zip of const lists (an inline forward; the lists are only read).
  CStrPairList(const CStrList& infos, const CStrList& values)
      : CStrPairList(const_cast<CStrList&>(infos), const_cast<CStrList&>(values)) {}
  /// Empties the list while the string hooks are in force.
  ~CStrPairList() override;
  /// Replaces the pairs by copies of those of `other`; unchanged when `other` is this list
  /// or a copy fails. Linear.
  CStrPairList& operator=(const CStrPairList& other);

  using CPairList::Insert;
  /// Copies info, then value, then links a pair of the copies before `before`; the caller
  /// keeps its strings. When any allocation fails the copies are released and nothing is
  /// added.
  void Insert(CListNode* before, void* info, void* value, unsigned long data) override;
  /// Case-insensitive order (A to Z folded to lower case); null before any string.
  int CompareInfo(void* a, void* b) override;
  /// -1 when atof(a) < atof(b), else 1; never 0. A NaN counts as greater than every number.
  int CompareInfoAsNumber(void* a, void* b) override;
  /// Case-insensitive order of two values, as CompareInfo orders infos.
  int CompareValue(void* a, void* b) override;
  /// Release the string (nothing for null).
  void DeleteInfo(void* info) override;
  /// Releases the value string (nothing for null).
  void DeleteValue(void* value) override;
  /// A heap copy of the string; null for null or when the heap is exhausted.
  void* CopyInfo(void* info) override;
  /// A heap copy of the value string; null for null or when the heap is exhausted.
  void* CopyValue(void* value) override;

  /// A new list on the library heap made by the copy constructor, owned by the caller (who
  /// deletes it); null when the heap is exhausted.
  virtual CStrPairList* Copy();

  /// The info string of an item of a string pair list, as the list holds it (not copied;
  /// read-only, see Ownership in the class description).
  static char* ToInfoString(const void* item);
  /// The value string of an item of a string pair list, as the list holds it (not copied;
  /// read-only).
  static char* ToValueString(const void* item);

  using CPairList::Append;
  using CPairList::FindValue;
  using CPairList::GetInfo;
  using CPairList::GetValue;
  using CPairList::Prepend;
  /// @name Infos and values given as read-only texts
  /// Append, Prepend, GetValue, GetInfo and FindValue with `const char*` texts: inline
  /// forwards to the `void*` members (which copy, or only compare, the texts).
  ///@{
  /// Append with read-only texts (an inline forward).
  template <class Info, class Value, zolista::IfReadOnlyTexts<Info, Value, void*> = 0>
  void Append(Info info, Value value, unsigned long data) {
    Append(zolista::ReadOnly(info), zolista::ReadOnly(value), data);
  }
  /// Prepend with read-only texts (an inline forward).
  template <class Info, class Value, zolista::IfReadOnlyTexts<Info, Value, void*> = 0>
  void Prepend(Info info, Value value, unsigned long data) {
    Prepend(zolista::ReadOnly(info), zolista::ReadOnly(value), data);
  }
  /// GetValue with read-only texts (an inline forward).
  template <class Info, zolista::IfReadOnlyText<Info, void*> = 0>
  void* GetValue(Info info) {
    return GetValue(zolista::ReadOnly(info));
  }
  /// GetInfo with read-only texts (an inline forward).
  template <class Value, zolista::IfReadOnlyText<Value, void*> = 0>
  void* GetInfo(Value value) {
    return GetInfo(zolista::ReadOnly(value));
  }
  /// FindValue with read-only texts (an inline forward).
  template <class Value, zolista::IfReadOnlyText<Value, void*> = 0>
  CListNode* FindValue(Value value) {
    return FindValue(zolista::ReadOnly(value));
  }
  ///@}

 private:
  // Append through the virtual Insert; 1 when the list grew.
  int appendPair(void* info, void* value, unsigned long data);
  // Appends copies of the pairs of `other`, first to last; 0 at the first that fails.
  int appendCopies(const CStrPairList& other);
  // Appends the zipped pairs of two string lists; 0 at the first that fails.
  int zip(CDLList& infos, CDLList& values);
  // Exchanges this list's ring with that of `other`; both caches are emptied.
  void swapRings(CStrPairList& other);
};

#endif  // ZOLISTA_PAIRLIST_H
