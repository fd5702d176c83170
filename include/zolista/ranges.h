/// @file
/// ranges.h - range-for over the library's containers (C++17), header-only.
///
/// @code
///   for (CListNode& node : zolista::nodes(list))             any CDLList, front to back
///   for (auto [text, data] : zolista::texts(strings))         a CStrList: texts, data words
///   for (auto [info, value] : zolista::pairs(pairList))       a CStrPairList: info/value pairs
///   for (auto [id, data] : zolista::ids(idList))              a CIdList: ascending identifiers
///   for (auto [slot, value] : zolista::pairs(tree))           a CBSTStrPair: ascending slots
///   for (auto [slot, value] : zolista::pairs(container))      a CzoStrListPair: pair order
/// @endcode
///
/// Each function answers a range (begin(), end(), empty()) over the container as it stands
/// while it is walked; nothing is copied. The iterators are forward iterators, so the
/// standard algorithms take them (std::find_if, std::count_if, std::distance, ...). They
/// follow the containers' own links: a step of a list range is one node link, a step of the
/// identifier list one step of its map, a step of the tree its in-order successor by parent
/// and child links (constant on average over a walk), so a walk over n items costs O(n). No
/// walk moves a list's last-access position: ranges and positional reads can be mixed freely.
///
/// What a step yields. Node ranges yield the node itself (CListNode&). The other ranges yield
/// a small value (TextEntry, IdEntry, InfoValue, SlotValue) that structured bindings take
/// apart; its texts are the container's own strings, valid as long as the item stays, exactly
/// as a positional read's answer is. A pair list node without a record yields two nulls; a
/// container whose value list is shorter than its slot list yields a null value for the
/// slots beyond it, as GetValueAt answers null there.
///
/// Empty containers, and a list whose sentinel could not be allocated, give an empty range.
///
/// What invalidates an iterator. An iterator stands on one node (for the container, on the
/// nodes of one slot and its value), and it dies with that node:
///  - lists (nodes, texts, pairs of a CStrPairList): removing the node it stands on (Remove,
///    Delete, RemoveAll, SetAt or TrimRight replacing that item, assignment, destruction).
///    Insertions anywhere keep it valid; Reverse and SwapNodes keep it valid but change what
///    follows it. To remove the current node while walking, step past it first.
///  - CIdList: removing its entry (Remove, RemoveAt, SetAt replacing it, RemoveAll,
///    assignment). Appending identifiers keeps it valid.
///  - CBSTStrPair: any removal from the tree (Delete, DeleteNode, DeleteAll, assignment),
///    since removing one slot can move another slot's record. Adding a slot keeps iterators
///    valid; replacing a slot's value releases the old texts a step has yielded.
///  - CzoStrListPair: anything but reading and appending pairs (Append, SetValue of a new
///    slot, the blob readers) invalidates every iterator of the container.
/// The end iterator of a range is never invalidated. One thread at a time, as for the
/// containers themselves.
///
/// Everything here is inline and built into the host, and exports nothing of its own; the
/// identifier list's walk steps through CIdList's entry map by one private function of the
/// class, since the map is the library's own.
#ifndef ZOLISTA_RANGES_H
#define ZOLISTA_RANGES_H

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "zolista/bstree.h"
#include "zolista/dllist.h"
#include "zolista/idlist.h"
#include "zolista/pairlist.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"

namespace zolista {

/// A text of a string list with its data word.
struct TextEntry {
  const char* text;    ///< the list's own copy, valid while its item stays in the list
  unsigned long data;  ///< the item's data word
};

/// An identifier of an identifier list with its data word.
struct IdEntry {
  unsigned long id;    ///< the identifier (its 32 bits)
  unsigned long data;  ///< the identifier's data word
};

/// A pair of a string pair list.
struct InfoValue {
  const char* info;   ///< the record's info text (null for a node without a record)
  const char* value;  ///< the record's value text (null for a node without a record)
};

/// A slot and its value (null when it has none).
struct SlotValue {
  const char* slot;   ///< the slot text, the container's or the tree's own copy
  const char* value;  ///< its value, or null
};

/// A pair of iterators for range-for.
template <class Iterator>
class Range {
 public:
  /// The range from `first` up to, not including, `last`.
  Range(Iterator first, Iterator last) : first_(first), last_(last) {}
  /// The first position.
  Iterator begin() const { return first_; }
  /// The position past the last.
  Iterator end() const { return last_; }
  /// Whether the range yields nothing. Constant.
  bool empty() const { return first_ == last_; }

 private:
  Iterator first_, last_;
};

namespace ranges_detail {

// The operator-> of an iterator that yields values.
template <class T>
struct Arrow {
  T value;
  const T* operator->() const { return &value; }
};

// The forward-iterator members every iterator below shares. Derived supplies read() (what a
// step yields), advance() (one step) and at() (what the position is compared by).
template <class Derived, class Reference>
class IteratorBase {
 public:
  using iterator_category = std::forward_iterator_tag;
  using reference = Reference;
  using value_type = std::remove_cv_t<std::remove_reference_t<Reference>>;
  using difference_type = std::ptrdiff_t;
  using pointer =
      std::conditional_t<std::is_reference_v<Reference>, value_type*, Arrow<value_type>>;

  reference operator*() const { return self().read(); }
  pointer operator->() const {
    if constexpr (std::is_reference_v<Reference>)
      return &self().read();
    else
      return {self().read()};
  }
  Derived& operator++() {
    static_cast<Derived&>(*this).advance();
    return static_cast<Derived&>(*this);
  }
  Derived operator++(int) {
    Derived before = self();
    ++*this;
    return before;
  }
  friend bool operator==(const Derived& a, const Derived& b) { return a.at() == b.at(); }
  friend bool operator!=(const Derived& a, const Derived& b) { return !(a == b); }

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

inline const char* text_of(CListNode* node) { return static_cast<const char*>(node->Item()); }

// The item nodes of a CDLList, front to back; Read makes what a step yields from a node.
template <class Read>
class ListIterator
    : public IteratorBase<ListIterator<Read>, decltype(Read::get(std::declval<CListNode&>()))> {
 public:
  ListIterator() = default;
  ListIterator(CDLList* list, CListNode* node) : list_(list), node_(node) {}

  decltype(Read::get(std::declval<CListNode&>())) read() const { return Read::get(*node_); }
  void advance() { node_ = list_->GetNext(node_); }
  CListNode* at() const { return node_; }

 private:
  CDLList* list_ = nullptr;
  CListNode* node_ = nullptr;  // null at the end
};

struct ReadNode {
  static CListNode& get(CListNode& node) { return node; }
};
struct ReadText {
  static TextEntry get(CListNode& node) { return {text_of(&node), node.Data()}; }
};
struct ReadInfoValue {
  static InfoValue get(CListNode& node) {
    CPairNode* pair = static_cast<CPairNode*>(node.Item());
    if (pair == nullptr) return {nullptr, nullptr};
    return {static_cast<const char*>(pair->Info()), static_cast<const char*>(pair->Value())};
  }
};

template <class Read>
Range<ListIterator<Read>> list_range(CDLList& list) {
  return {ListIterator<Read>(&list, list.GetFirst()), ListIterator<Read>(&list, nullptr)};
}

// What the ranges read of the containers' private parts, in one place (a friend of
// CIdList and CzoStrListPair). Read only.
struct Access {
  static CListNode* walkEntries(const CIdList& list, const void*& at) {
    return list.walkEntries(at);
  }
  static const CStrList& slots(const CzoStrListPair& container) { return container.m_slots; }
  static const CStrList& values(const CzoStrListPair& container) { return container.m_values; }
};

// The entries of a CIdList in ascending order, one step of its map at a time.
class IdIterator : public IteratorBase<IdIterator, IdEntry> {
 public:
  IdIterator() = default;
  // The first entry of `list` (null: the end).
  explicit IdIterator(const CIdList* list)
      : list_(list), node_(list ? Access::walkEntries(*list, at_) : nullptr) {}

  IdEntry read() const { return {list_->Inspect(node_), node_->Data()}; }
  void advance() { node_ = Access::walkEntries(*list_, at_); }
  CListNode* at() const { return node_; }

 private:
  const CIdList* list_ = nullptr;
  const void* at_ = nullptr;   // the list's position of node_
  CListNode* node_ = nullptr;  // null at the end
};

// The nodes of a CBSTStrPair in ascending slot order, by in-order successor.
class TreeIterator : public IteratorBase<TreeIterator, SlotValue> {
 public:
  TreeIterator() = default;
  // The leftmost node under `root` (null: the end).
  explicit TreeIterator(CTreeNode* root) : node_(root) {
    while (node_ != nullptr && node_->Left() != nullptr) node_ = node_->Left();
  }

  SlotValue read() const {
    CPairNode* pair = static_cast<CPairNode*>(node_->Item());
    if (pair == nullptr) return {nullptr, nullptr};
    return {static_cast<const char*>(pair->Info()), static_cast<const char*>(pair->Value())};
  }
  void advance() {
    if (node_->Right() != nullptr) {
      *this = TreeIterator(node_->Right());
      return;
    }
    CTreeNode* child = node_;
    node_ = node_->Parent();
    while (node_ != nullptr && node_->Right() == child) {
      child = node_;
      node_ = node_->Parent();
    }
  }
  CTreeNode* at() const { return node_; }

 private:
  CTreeNode* node_ = nullptr;  // null at the end
};

// The pairs of a CzoStrListPair: the slot list's nodes with the value list's nodes beside.
class ContainerIterator : public IteratorBase<ContainerIterator, SlotValue> {
 public:
  ContainerIterator() = default;
  ContainerIterator(CDLList* slots, CDLList* values, bool atEnd)
      : slots_(slots),
        values_(values),
        slot_(atEnd ? nullptr : slots->GetFirst()),
        value_(atEnd ? nullptr : values->GetFirst()) {}

  SlotValue read() const { return {text_of(slot_), value_ ? text_of(value_) : nullptr}; }
  void advance() {
    slot_ = slots_->GetNext(slot_);
    if (value_ != nullptr) value_ = values_->GetNext(value_);
  }
  CListNode* at() const { return slot_; }

 private:
  CDLList* slots_ = nullptr;
  CDLList* values_ = nullptr;
  CListNode* slot_ = nullptr;   // null at the end
  CListNode* value_ = nullptr;  // null once the values have run out
};

// GetFirst and GetNext only read the ring; they are not declared const.
inline CDLList* readable(const CStrList& list) { return const_cast<CStrList*>(&list); }

}  // namespace ranges_detail

/// The item nodes of any list, front to back.
inline Range<ranges_detail::ListIterator<ranges_detail::ReadNode>> nodes(CDLList& list) {
  return ranges_detail::list_range<ranges_detail::ReadNode>(list);
}

/// The texts of a string list with their data words, front to back.
inline Range<ranges_detail::ListIterator<ranges_detail::ReadText>> texts(CStrList& list) {
  return ranges_detail::list_range<ranges_detail::ReadText>(list);
}

/// The info/value pairs of a string pair list, front to back.
inline Range<ranges_detail::ListIterator<ranges_detail::ReadInfoValue>> pairs(CStrPairList& list) {
  return ranges_detail::list_range<ranges_detail::ReadInfoValue>(list);
}

/// The identifiers of an identifier list with their data words, ascending.
inline Range<ranges_detail::IdIterator> ids(const CIdList& list) {
  return {ranges_detail::IdIterator(&list), ranges_detail::IdIterator()};
}

/// The slots of a slot tree with their values, in ascending slot order.
inline Range<ranges_detail::TreeIterator> pairs(const CBSTStrPair& tree) {
  return {ranges_detail::TreeIterator(tree.Root()), ranges_detail::TreeIterator()};
}

/// The slot/value pairs of a container in pair order (slot i with value i).
inline Range<ranges_detail::ContainerIterator> pairs(const CzoStrListPair& container) {
  CDLList* slots = ranges_detail::readable(ranges_detail::Access::slots(container));
  CDLList* values = ranges_detail::readable(ranges_detail::Access::values(container));
  return {ranges_detail::ContainerIterator(slots, values, false),
          ranges_detail::ContainerIterator(slots, values, true)};
}

/// A range over a temporary would outlive it.
void ids(const CIdList&&) = delete;
void pairs(const CBSTStrPair&&) = delete;
void pairs(const CzoStrListPair&&) = delete;

}  // namespace zolista

#endif  // ZOLISTA_RANGES_H
