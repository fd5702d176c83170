// bstree.cpp - the tree node, the abstract binary search tree and the string slot tree.
#include "zolista/bstree.h"

#include "ascii.h"
#include "check.h"
#include "heap.h"
#include "report.h"
#include "zolista/pairlist.h"

// ---------------------------------------------------------------------------------------
// CTreeNode

CTreeNode::CTreeNode(void* item, unsigned long data) {
  Init();
  m_item = item;
  m_data = data;
}

CTreeNode::CTreeNode(const CTreeNode& other) = default;
CTreeNode::~CTreeNode() = default;
CTreeNode& CTreeNode::operator=(const CTreeNode& other) = default;

void* CTreeNode::Item() { return m_item; }
void CTreeNode::SetItem(void* item) { m_item = item; }
unsigned long CTreeNode::Data() { return m_data; }
void CTreeNode::SetData(unsigned long data) { m_data = data; }
CTreeNode* CTreeNode::Parent() { return m_parent; }
void CTreeNode::SetParent(CTreeNode* parent) { m_parent = parent; }
CTreeNode* CTreeNode::Left() { return m_left; }
void CTreeNode::SetLeft(CTreeNode* left) { m_left = left; }
CTreeNode* CTreeNode::Right() { return m_right; }
void CTreeNode::SetRight(CTreeNode* right) { m_right = right; }

void CTreeNode::Init() {
  m_item = nullptr;
  m_data = 0;
  m_parent = nullptr;
  m_left = nullptr;
  m_right = nullptr;
}

// ---------------------------------------------------------------------------------------
// Walking by parent links. `up` walks in ascending key order, otherwise descending: the
// near child is the one whose keys come first in the walk.

namespace {

CTreeNode* near_child(CTreeNode* n, bool up) { return up ? n->Left() : n->Right(); }
CTreeNode* far_child(CTreeNode* n, bool up) { return up ? n->Right() : n->Left(); }

// The first node of the walk of the subtree under n (n not null).
CTreeNode* extreme(CTreeNode* n, bool up) {
  while (CTreeNode* c = near_child(n, up)) n = c;
  return n;
}

// The node after cur in the walk of the subtree under top, or null after its last.
CTreeNode* next_in(CTreeNode* cur, CTreeNode* top, bool up) {
  if (CTreeNode* f = far_child(cur, up)) return extreme(f, up);
  while (cur != top && cur == far_child(cur->Parent(), up)) cur = cur->Parent();
  return cur == top ? nullptr : cur->Parent();
}

// The first node of the walk under top whose item match accepts, or null.
CTreeNode* find_from(CTreeNode* top, bool up, CBSTree::Match match, void* arg) {
  // firstThat and lastThat refuse a null match first.
  if (top == nullptr || ZL_NEVER(match == nullptr)) return nullptr;
  for (CTreeNode* n = extreme(top, up); n; n = next_in(n, top, up))
    if (match(n->Item(), arg)) return n;
  return nullptr;
}

void walk_from(CTreeNode* top, bool up, CBSTree::Action action, void* arg) {
  // LeftInorder and RightInorder refuse a null action first.
  if (top == nullptr || ZL_NEVER(action == nullptr)) return;
  for (CTreeNode* n = extreme(top, up); n; n = next_in(n, top, up)) action(n->Item(), arg);
}

// Puts `by` in the link through which `parent` holds `child`: the parent's left or right
// link, or the root link when there is no parent. `child` is only compared, never read, so it
// may already be released.
void relink(CTreeNode*& root, CTreeNode* parent, const CTreeNode* child, CTreeNode* by) {
  if (parent == nullptr)
    root = by;
  else if (parent->Left() == child)
    parent->SetLeft(by);
  else
    parent->SetRight(by);
}

// The node of rank k (1..Nodes()) of tree, walked to from the nearer end without touching
// the tree's rank fields.
CTreeNode* rank_by_walk(const CBSTree& tree, unsigned long k) {
  unsigned long count = tree.Nodes();
  bool up = k < count / 2;
  unsigned long steps = up ? k - 1 : count - k;
  CTreeNode* n = extreme(tree.Root(), up);
  while (steps-- > 0) n = next_in(n, tree.Root(), up);
  return n;
}

// The match of GetRank: counts each visited node and accepts the one of the target rank.
struct RankScan {
  unsigned long* counter;
  unsigned long target;
};
int rank_up(const void*, void* arg) {
  RankScan* scan = static_cast<RankScan*>(arg);
  return ++*scan->counter == scan->target;
}
int rank_down(const void*, void* arg) {
  RankScan* scan = static_cast<RankScan*>(arg);
  return --*scan->counter == scan->target;
}

// The nodes of ranks first..last of tree in key order, in a new heap array, or null when
// it cannot be allocated.
CTreeNode** gather_ranks(const CBSTree& tree, unsigned long first, unsigned long last) {
  unsigned long count = last - first + 1;
  CTreeNode** nodes = static_cast<CTreeNode**>(zl::heap_alloc(count * sizeof(CTreeNode*)));
  if (nodes == nullptr) return nullptr;
  CTreeNode* n = extreme(tree.Root(), true);
  for (unsigned long rank = 1; rank < first; ++rank) n = next_in(n, tree.Root(), true);
  for (unsigned long i = 0; i < count; ++i, n = next_in(n, tree.Root(), true)) nodes[i] = n;
  return nodes;
}

// Copies ranks first..last of source into target, the middle of each range of ranks first,
// then its upper half, then its lower half. A range popped pushes two halves of at most
// half its size and the upper half is popped next, so the stack holds at most one pending
// lower half per halving: two entries per bit of the rank type are ample.
void copy_ranks(CBSTree& target, const CBSTree& source, unsigned long first, unsigned long last) {
  if (first == 0) first = 1;
  if (last == 0 || last > source.Nodes()) last = source.Nodes();
  if (first > last) return;
  CTreeNode** nodes = gather_ranks(source, first, last);
  struct Range {
    unsigned long lo, hi;
  } stack[2 * 8 * sizeof(unsigned long) + 2];
  int top = 0;
  stack[top++] = Range{first, last};
  while (top > 0) {
    Range r = stack[--top];
    unsigned long mid = r.lo + (r.hi - r.lo) / 2;
    CTreeNode* node = nodes ? nodes[mid - first] : rank_by_walk(source, mid);
    if (void* copy = target.CopyItem(node->Item())) target.Place(copy, node->Data());
    if (r.lo < mid) stack[top++] = Range{r.lo, mid - 1};
    if (r.hi > mid) stack[top++] = Range{mid + 1, r.hi};
  }
  zl::heap_free(nodes);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CBSTree

CBSTree::CBSTree() { Init(); }

CBSTree::CBSTree(void* item, unsigned long data) {
  Init();
  m_pRoot = newNode(nullptr, item, data);
  if (m_pRoot) IncrementCount(1);
}

CBSTree::~CBSTree() { zl::heap_delete(m_pRoot); }

const void* CBSTree::keyOf(const void* item) const { return item; }

void CBSTree::Init() {
  m_nodes = 0;
  m_pRoot = nullptr;
  m_rankCounter = 0;
  m_rankTarget = 0;
}

void CBSTree::IncrementCount(unsigned int n) { m_nodes += n; }
void CBSTree::DecrementCount(unsigned int n) { m_nodes -= n; }

int CBSTree::IsEmpty() const { return m_pRoot == nullptr; }
unsigned long CBSTree::Nodes() const { return m_nodes; }
CTreeNode* CBSTree::Root() const { return m_pRoot; }
CTreeNode* CBSTree::Parent(CTreeNode* n) const { return n->m_parent; }
CTreeNode* CBSTree::LeftChild(CTreeNode* n) const { return n->m_left; }
CTreeNode* CBSTree::RightChild(CTreeNode* n) const { return n->m_right; }
int CBSTree::HasParent(CTreeNode* n) const { return n->m_parent != nullptr; }
int CBSTree::HasLeftChild(CTreeNode* n) const { return n->m_left != nullptr; }
int CBSTree::HasRightChild(CTreeNode* n) const { return n->m_right != nullptr; }
void* CBSTree::InspectLabel(CTreeNode* n) const { return n->m_item; }

CTreeNode* CBSTree::newNode(CTreeNode* parent, void* item, unsigned long data) {
  CTreeNode* pNewnode = zl::heap_new<CTreeNode>(item, data);
  if (!zl::holds(pNewnode != nullptr, zl::site::kTreeNode)) return nullptr;
  pNewnode->m_parent = parent;
  return pNewnode;
}

void CBSTree::Place(void* item, unsigned long data) { placeItem(item, data); }

int CBSTree::placeItem(void* item, unsigned long data) {
  CTreeNode* parent = nullptr;
  CTreeNode** link = &m_pRoot;
  const void* key = keyOf(item);
  while (CTreeNode* n = *link) {
    int order = CompareKey(key, keyOf(n->m_item));
    if (order == 0) {
      if (n->m_item != item) DeleteItem(n->m_item);
      n->m_item = item;
      n->m_data = data;
      return 1;
    }
    parent = n;
    link = order < 0 ? &n->m_left : &n->m_right;
  }
  CTreeNode* node = newNode(parent, item, data);
  if (node == nullptr) {
    DeleteItem(item);
    return 0;
  }
  *link = node;
  IncrementCount(1);
  return 1;
}

CTreeNode* CBSTree::Search(const void* key) const {
  CTreeNode* n = m_pRoot;
  while (n) {
    int order = CompareKey(key, keyOf(n->m_item));
    if (order == 0) return n;
    n = order < 0 ? n->m_left : n->m_right;
  }
  return nullptr;
}

// The node released is n itself only when it is a leaf; otherwise n stays in place and takes
// over the item of the node that leaves: its only child, or its in-order successor.
void CBSTree::DeleteNode(CTreeNode* n) {
  if (n == nullptr) return;
  CTreeNode* gone;  // the node released
  if (n->m_left != nullptr &&
      n->m_right != nullptr) {  // two children: n takes its successor's item
    gone = extreme(n->m_right, true);
    DeleteItem(n->m_item);
    n->m_item = gone->m_item;
    n->m_data = gone->m_data;
    // The successor has no left child; its right subtree takes its place, which is n's right
    // link when the successor is n's right child, else its parent's left link.
    relink(m_pRoot, gone->m_parent, gone, gone->m_right);
    if (gone->m_right) gone->m_right->m_parent = gone->m_parent;
  } else if (n->m_left != nullptr ||
             n->m_right != nullptr) {  // one child: n takes it over, with its children
    gone = n->m_left ? n->m_left : n->m_right;
    DeleteItem(n->m_item);
    n->m_item = gone->m_item;
    n->m_data = gone->m_data;
    n->m_left = gone->m_left;
    n->m_right = gone->m_right;
    if (n->m_left) n->m_left->m_parent = n;
    if (n->m_right) n->m_right->m_parent = n;
  } else {  // a leaf: unlinked from its parent, then its item released
    gone = n;
    relink(m_pRoot, n->m_parent, n, nullptr);
    DeleteItem(n->m_item);
  }
  zl::heap_delete(gone);
  DecrementCount(1);
}

void CBSTree::DeleteAll() {
  deleteAll(m_pRoot);
  m_pRoot = nullptr;
  m_nodes = 0;
}

void CBSTree::deleteAll(CTreeNode* n) {
  if (n == nullptr) return;
  CTreeNode* top = n;
  // DeleteAll passes the root alone, so its parent is always null.
  relink(m_pRoot, top->m_parent, top, nullptr);
  for (;;) {
    if (n->m_left) {
      n = n->m_left;
    } else if (n->m_right) {
      n = n->m_right;
    } else {  // a leaf: every child has been released
      CTreeNode* p = n->m_parent;
      bool last = n == top;
      DeleteItem(n->m_item);
      zl::heap_delete(n);
      DecrementCount(1);
      if (last) return;
      relink(m_pRoot, p, n, nullptr);  // n is released: only compared
      n = p;
    }
  }
}

CTreeNode* CBSTree::GetRank(unsigned long k) {
  m_rankTarget = k;
  if (k == 0 || k > m_nodes) return nullptr;
  RankScan scan = {&m_rankCounter, m_rankTarget};
  if (k >= m_nodes / 2) {
    m_rankCounter = m_nodes + 1;
    return lastThat(rank_down, &scan);
  }
  m_rankCounter = 0;
  return firstThat(rank_up, &scan);
}

void CBSTree::AddOptimized(CBSTree& source, unsigned long first, unsigned long last) {
  copy_ranks(*this, source, first, last);
}

void CBSTree::LeftInorder(Action action, void* arg) {
  if (!zl::holds(action != nullptr, zl::site::kLeftInorder)) return;
  leftInorder(m_pRoot, action, arg);
}

void CBSTree::RightInorder(Action action, void* arg) {
  if (!zl::holds(action != nullptr, zl::site::kRightInorder)) return;
  rightInorder(m_pRoot, action, arg);
}

void CBSTree::forEach(Action action, void* arg) { LeftInorder(action, arg); }

CTreeNode* CBSTree::firstThat(Match match, void* arg) const {
  if (!zl::holds(match != nullptr, zl::site::kTreeFirstThat)) return nullptr;
  return firstThat(m_pRoot, match, arg);
}

CTreeNode* CBSTree::lastThat(Match match, void* arg) const {
  if (!zl::holds(match != nullptr, zl::site::kTreeLastThat)) return nullptr;
  return lastThat(m_pRoot, match, arg);
}

void CBSTree::leftInorder(CTreeNode* n, Action action, void* arg) {
  walk_from(n, true, action, arg);
}
void CBSTree::rightInorder(CTreeNode* n, Action action, void* arg) {
  walk_from(n, false, action, arg);
}
CTreeNode* CBSTree::firstThat(CTreeNode* n, Match match, void* arg) const {
  return find_from(n, true, match, arg);
}
CTreeNode* CBSTree::lastThat(CTreeNode* n, Match match, void* arg) const {
  return find_from(n, false, match, arg);
}

// ---------------------------------------------------------------------------------------
// CBSTStrPair

namespace {

// The record an item of the slot tree is.
CPairNode* record(const void* item) {
  return const_cast<CPairNode*>(static_cast<const CPairNode*>(item));
}

// Releases a slot or value text; null does nothing.
void release_text(void* text) { zl::heap_free(text); }

// A new record of the two texts, or null, releasing both, when it cannot be made.
CPairNode* new_record(char* info, char* value) {
  CPairNode* rec = new CPairNode(info, value);
  if (rec == nullptr) {
    release_text(info);
    release_text(value);
  }
  return rec;
}

}  // namespace

CBSTStrPair::CBSTStrPair() = default;

CBSTStrPair::CBSTStrPair(CBSTStrPair& other) : CBSTree() {
  AddOptimized(other, 0, 0);
  if (Nodes() != other.Nodes()) DeleteAll();
}

CBSTStrPair::CBSTStrPair(char* slot, char* value, unsigned long data) { Add(slot, value, data); }

CBSTStrPair::~CBSTStrPair() { DeleteAll(); }

CBSTStrPair& CBSTStrPair::operator=(const CBSTStrPair& other) {
  if (this == &other) return *this;
  CBSTStrPair copy;
  copy_ranks(copy, other, 0, 0);
  if (copy.Nodes() != other.Nodes()) return *this;
  DeleteAll();
  m_pRoot = copy.m_pRoot;
  m_nodes = copy.m_nodes;
  copy.Init();
  return *this;
}

void* CBSTStrPair::CopyItem(void* item) {
  if (item == nullptr) return nullptr;
  CPairNode* from = record(item);
  char* info = CopyInfo(static_cast<char*>(from->Info()));
  if (from->Info() && info == nullptr) return nullptr;
  char* value = CopyValue(static_cast<char*>(from->Value()));
  if (from->Value() && value == nullptr) {
    release_text(info);
    return nullptr;
  }
  return new_record(info, value);
}

void CBSTStrPair::DeleteItem(void* item) {
  if (item == nullptr) return;
  CPairNode* rec = record(item);
  release_text(rec->Info());
  release_text(rec->Value());
  delete rec;
}

int CBSTStrPair::CompareKey(const void* a, const void* b) const {
  return zl::stricmp_nullable(static_cast<const char*>(a), static_cast<const char*>(b));
}

const void* CBSTStrPair::keyOf(const void* item) const {
  return item ? record(item)->Info() : nullptr;
}

int CBSTStrPair::Add(char* slot, char* value, unsigned long data) {
  if (slot == nullptr) return 0;
  char* valueCopy = CopyValue(value);
  if (value && valueCopy == nullptr) return 0;
  char* slotCopy = CopyInfo(slot);
  if (slotCopy == nullptr) {
    release_text(valueCopy);
    return 0;
  }
  CPairNode* rec = new_record(slotCopy, valueCopy);
  return rec ? placeItem(rec, data) : 0;
}

int CBSTStrPair::Replace(char* slot, char* value, unsigned long data) {
  if (slot == nullptr || Search(slot) == nullptr) return 0;
  return Add(slot, value, data);
}

int CBSTStrPair::Delete(char* slot) {
  CTreeNode* n = slot ? Search(slot) : nullptr;
  if (n == nullptr) return 0;
  DeleteNode(n);
  return 1;
}

char* CBSTStrPair::GetValue(char* slot, unsigned long* data) {
  CTreeNode* n = slot ? Search(slot) : nullptr;
  if (n == nullptr) return nullptr;
  if (data) *data = n->Data();
  return static_cast<char*>(record(n->Item())->Value());
}

int CBSTStrPair::GetData(char* slot, unsigned long& data) {
  CTreeNode* n = slot ? Search(slot) : nullptr;
  if (n == nullptr) return 0;
  data = n->Data();
  return 1;
}

char* CBSTStrPair::CopyInfo(char* text) { return zl::heap_strdup(text); }
char* CBSTStrPair::CopyValue(char* text) { return zl::heap_strdup(text); }
