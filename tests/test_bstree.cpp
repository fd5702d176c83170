// The binary search tree (through a test-derived tree of integer keys) and the string slot
// tree.
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zolista/bstree.h"
#include "zolista/pairlist.h"
#include "ztest.h"

namespace {

// ---------------------------------------------------------------------------------------
// A tree of integer keys. An item is the pointer value key * 16 + tag, so two items of one
// key can be told apart; keyOf drops the tag and Search takes the bare key as a pointer.

void* It(unsigned long key, unsigned long tag = 1) {
  // The tag must stay below 16 or it spills into the key: It(2, 9) is 41, and 41 / 16 gives 2
  // again. The default tag of 1 keeps even It(0) from being a null pointer.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(key * 16 + tag));
}
unsigned long KeyOf(const void* item) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(item) / 16);
}
// Key(0) is a null pointer, so a search for it also tries a null key.
const void* Key(unsigned long key) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(key));
}

// Items are plain numbers dressed as pointers and own no memory, so copying one can hand back the
// same pointer, and the blocks a HeapScope counts for this tree are not items. The three logs let
// a test check which items the base class copied or released, in what order, and in what state the
// tree was at that moment.
class IntTree final : public CBSTree {
 public:
  IntTree() = default;
  IntTree(void* item, unsigned long data) : CBSTree(item, data) {}
  // The tree has to be emptied here. Once the base destructor runs, the logs are gone and a
  // virtual call no longer reaches the DeleteItem of this class.
  ~IntTree() { DeleteAll(); }

  void* CopyItem(void* item) override {
    if (log) copied.push_back(KeyOf(item));
    return item;
  }
  void DeleteItem(void* item) override {
    // Without the log there is no search either. On a chain of 100000 nodes a search from the root
    // for every released item would cost billions of steps.
    if (!log) return;
    deleted.push_back(item);
    // This searches the tree in the middle of its own change, so the tree must be fit to search
    // whenever it releases an item. The key alone is not enough: after a replacement the node may
    // hold another item of the same key, which the comparison of the pointers tells apart.
    CTreeNode* holder = Search(keyOf(item));
    stillHeld.push_back(holder && holder->Item() == item);
  }
  // Compares instead of subtracting, because the difference of two unsigned values wraps and may
  // not fit an int.
  int CompareKey(const void* a, const void* b) const override {
    std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a);
    std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const void* keyOf(const void* item) const override { return Key(KeyOf(item)); }

  unsigned long RankTarget() const { return m_rankTarget; }

  bool log = true;
  std::vector<unsigned long> copied;  // keys, in the order CopyItem was called
  std::vector<void*> deleted;         // items, in the order DeleteItem was called
  std::vector<bool> stillHeld;        // whether the tree still reached each one meanwhile
};

// The data word follows from the key, 100 times it, so a test can tell whether a data word stayed
// with its item when nodes were changed or copied. Keys go into whatever the tree already holds.
IntTree* Build(IntTree& tree, const std::vector<unsigned long>& keys) {
  for (unsigned long k : keys) tree.Place(It(k), k * 100);
  return &tree;
}

// "(left key right)" with empty subtrees left out: the shape of a small tree.
std::string Shape(CTreeNode* n) {
  if (n == nullptr) return "";
  return "(" + Shape(n->Left()) + std::to_string(KeyOf(n->Item())) + Shape(n->Right()) + ")";
}

// Order of keys, parent links and node count, checked without recursion; also the height.
::testing::AssertionResult Valid(IntTree& tree, unsigned long* height = nullptr) {
  std::vector<std::pair<CTreeNode*, unsigned long>> stack;
  std::vector<unsigned long> keys;
  unsigned long deepest = 0;
  if (tree.Root() && tree.Root()->Parent())
    return ::testing::AssertionFailure() << "root has a parent";
  CTreeNode* n = tree.Root();
  unsigned long depth = 1;
  // An in-order walk with its own stack, so that it also works on the long chain and on a small
  // thread stack. For the keys 4, 2, 6 it pushes 4 at depth 1 and 2 at depth 2, then takes 2, 4
  // and 6, and the height is 2.
  while (n || !stack.empty()) {
    for (; n; n = n->Left(), ++depth) {
      for (CTreeNode* c : {n->Left(), n->Right()})
        if (c && c->Parent() != n)
          return ::testing::AssertionFailure() << "wrong parent below " << KeyOf(n->Item());
      stack.push_back({n, depth});
    }
    n = stack.back().first;
    // The descent to the left has counted one level past the last node, so the depth is taken back
    // from the stack together with the node.
    depth = stack.back().second;
    stack.pop_back();
    deepest = std::max(deepest, depth);
    keys.push_back(KeyOf(n->Item()));
    n = n->Right();
    ++depth;
  }
  // Equal neighbours fail as well, since a key may be in the tree once at most.
  for (size_t i = 1; i < keys.size(); ++i)
    if (keys[i - 1] >= keys[i])
      return ::testing::AssertionFailure() << "keys out of order at " << keys[i];
  if (keys.size() != tree.Nodes())
    return ::testing::AssertionFailure() << keys.size() << " nodes, count " << tree.Nodes();
  // Written only when all checks pass; an empty tree has height 0.
  if (height) *height = deepest;
  return ::testing::AssertionSuccess();
}

void CollectKey(const void* item, void* arg) {
  static_cast<std::vector<unsigned long>*>(arg)->push_back(KeyOf(item));
}
int AcceptAll(const void*, void*) { return 1; }
int AcceptNone(const void*, void*) { return 0; }
// arg points at the bound. On an ascending walk the first match is the smallest key not below it;
// on a descending walk the first match is the largest key of the tree, if that one qualifies.
int KeyAtLeast(const void* item, void* arg) {
  return KeyOf(item) >= *static_cast<unsigned long*>(arg);
}

// Counts the binary digits of n, because a tree of height h holds at most 2^h - 1 nodes: 7 nodes
// fit in height 3, 8 need height 4, and none need 0.
unsigned long MinimalHeight(unsigned long n) {
  unsigned long h = 0;
  while (n) n >>= 1, ++h;
  return h;
}

// The order in which ranks are placed: a stack of ranges, each range's middle first, then
// its upper half, then its lower half.
std::vector<unsigned long> RangeOrder(unsigned long first, unsigned long last) {
  // For 1 to 7 this gives 4, 6, 7, 5, 2, 3, 1. Each middle comes before the rest of its range, so
  // placing the ranks in this order puts it above them and halves the range at each level.
  std::vector<std::pair<unsigned long, unsigned long>> stack{{first, last}};
  std::vector<unsigned long> order;
  while (!stack.empty()) {
    auto [lo, hi] = stack.back();
    stack.pop_back();
    unsigned long mid = (lo + hi) / 2;
    order.push_back(mid);
    // The lower half is pushed first so that the upper half is popped first. The test also keeps
    // mid - 1 from being formed when there is no lower half, where an unsigned 0 would wrap.
    if (lo < mid) stack.push_back({lo, mid - 1});
    if (hi > mid) stack.push_back({mid + 1, hi});
  }
  return order;
}

// Placed in this order the keys give a tree in which every node has only a right child, the worst
// shape for height and recursion.
std::vector<unsigned long> Ascending(unsigned long n) {
  std::vector<unsigned long> keys(n);
  for (unsigned long i = 0; i < n; ++i) keys[i] = i + 1;
  return keys;
}

// ---------------------------------------------------------------------------------------
// The node record

TEST(TreeNode, ConstructsAndAssignsAllFiveFields) {
  CTreeNode a(It(7), 70), b;
  EXPECT_EQ(a.Item(), It(7));
  EXPECT_EQ(a.Data(), 70u);
  EXPECT_EQ(b.Item(), nullptr);
  EXPECT_EQ(b.Data(), 0u);
  for (CTreeNode* n : {&a, &b}) {
    EXPECT_EQ(n->Parent(), nullptr);
    EXPECT_EQ(n->Left(), nullptr);
    EXPECT_EQ(n->Right(), nullptr);
  }
  // Links to the nodes themselves show that copying is shallow: b and c must end with a's pointers
  // as they are, so the right link of both is &a and not their own address.
  a.SetParent(&b);
  a.SetLeft(&b);
  a.SetRight(&a);
  b = a;
  CTreeNode c(a);
  for (CTreeNode* n : {&b, &c}) {
    EXPECT_EQ(n->Item(), It(7));
    EXPECT_EQ(n->Data(), 70u);
    EXPECT_EQ(n->Parent(), &b);
    EXPECT_EQ(n->Left(), &b);
    EXPECT_EQ(n->Right(), &a);
  }
  b.SetItem(It(8));
  b.SetData(80);
  EXPECT_EQ(b.Item(), It(8));
  EXPECT_EQ(b.Data(), 80u);
  EXPECT_EQ(a.Item(), It(7));
}

// ---------------------------------------------------------------------------------------
// Placing and searching

TEST(Tree, PlaceBuildsTheShapeOfTheInsertionOrder) {
  struct Case {
    std::vector<unsigned long> keys;
    const char* shape;
  } cases[] = {
      {{}, ""},
      {{5}, "(5)"},
      {{1, 2, 3}, "(1(2(3)))"},
      {{3, 2, 1}, "(((1)2)3)"},
      {{4, 2, 6, 1, 3, 5, 7}, "(((1)2(3))4((5)6(7)))"},
      {{5, 1, 9, 3, 7, 4}, "((1(3(4)))5((7)9))"},
  };
  for (const Case& c : cases) {
    // Declared before the tree and therefore destroyed after it, so the count is taken when the
    // tree has given back its nodes. The other way round, the live nodes would be reported as
    // leaks.
    ztest::HeapScope scope;
    IntTree tree;
    Build(tree, c.keys);
    EXPECT_EQ(Shape(tree.Root()), c.shape);
    EXPECT_TRUE(Valid(tree));
    EXPECT_EQ(tree.IsEmpty(), c.keys.empty() ? 1 : 0);
    for (unsigned long k : c.keys) {
      CTreeNode* n = tree.Search(Key(k));
      ASSERT_NE(n, nullptr) << k;
      EXPECT_EQ(n->Item(), It(k));
      EXPECT_EQ(n->Data(), k * 100);
    }
    // Neither 8 nor 0 is a key of any case. The search for 8 ends inside or to the right of a
    // tree, the one for 0 at its left edge.
    EXPECT_EQ(tree.Search(Key(8)), nullptr);
    EXPECT_EQ(tree.Search(Key(0)), nullptr);
  }
}

TEST(Tree, PlaceOfAPresentKeyReleasesTheOldItemAndKeepsTheNode) {
  ztest::HeapScope scope;
  IntTree tree;
  Build(tree, {4, 2, 6});
  CTreeNode* node = tree.Search(Key(2));
  // The same key with another tag, so it compares equal to the item in the tree but is a different
  // pointer.
  tree.Place(It(2, 9), 5);
  EXPECT_EQ(tree.Nodes(), 3u);
  EXPECT_EQ(tree.Search(Key(2)), node);
  EXPECT_EQ(node->Item(), It(2, 9));
  EXPECT_EQ(node->Data(), 5u);
  EXPECT_EQ(tree.deleted, std::vector<void*>{It(2)});
  EXPECT_EQ(Shape(tree.Root()), "((2)4(6))");

  tree.Place(It(2, 9), 6);  // the very item it holds: only the data word changes
  // Had the item been released here, the node would go on holding a released item.
  EXPECT_EQ(tree.deleted.size(), 1u);
  EXPECT_EQ(node->Data(), 6u);
}

TEST(Tree, AccessorsReadTheLinksOfANode) {
  ztest::HeapScope scope;
  IntTree tree;
  Build(tree, {4, 2});
  CTreeNode* root = tree.Root();
  CTreeNode* two = tree.Search(Key(2));
  EXPECT_EQ(tree.LeftChild(root), two);
  EXPECT_EQ(tree.RightChild(root), nullptr);
  EXPECT_EQ(tree.Parent(two), root);
  EXPECT_EQ(tree.HasParent(root), 0);
  EXPECT_EQ(tree.HasParent(two), 1);
  EXPECT_EQ(tree.HasLeftChild(root), 1);
  EXPECT_EQ(tree.HasRightChild(root), 0);
  EXPECT_EQ(tree.InspectLabel(two), It(2));
  tree.Place(It(6), 600);
  CTreeNode* six = tree.Search(Key(6));
  EXPECT_EQ(tree.RightChild(root), six);
  EXPECT_EQ(tree.HasRightChild(root), 1);
  EXPECT_EQ(tree.HasLeftChild(six), 0);
  EXPECT_EQ(tree.HasRightChild(six), 0);
  EXPECT_EQ(tree.LeftChild(six), nullptr);
}

TEST(Tree, ConstructorWithAnItemMakesTheRoot) {
  ztest::HeapScope scope;
  IntTree tree(It(3), 30);
  EXPECT_EQ(tree.Nodes(), 1u);
  EXPECT_EQ(tree.Root()->Item(), It(3));
  EXPECT_EQ(tree.Root()->Data(), 30u);
  EXPECT_EQ(tree.GetRank(1), tree.Root());
}

// ---------------------------------------------------------------------------------------
// Deleting

TEST(Tree, DeleteNodeByTheChildrenOfTheNode) {
  struct Case {
    const char* what;
    std::vector<unsigned long> keys;
    unsigned long removed;
    const char* shape;
    // The node removed from keeps its place and holds another item; its old item is
    // released while it still holds it. A leaf is unlinked before its item is released.
    bool keepsPlace;
  } cases[] = {
      {"left child only, taking its subtrees", {6, 4, 2, 1, 3}, 4, "(((1)2(3))6)", true},
      {"left child only, a chain", {5, 3, 2, 1}, 3, "(((1)2)5)", true},
      {"right child only, taking its subtrees", {5, 7, 9, 8, 10}, 7, "(5((8)9(10)))", true},
      {"right child only at the root", {5, 7, 6, 9}, 5, "((6)7(9))", true},
      {"leaf on the left", {5, 3, 8}, 3, "(5(8))", false},
      {"leaf on the right", {5, 3, 8}, 8, "((3)5)", false},
      {"both, successor is the right child", {5, 3, 8, 9}, 5, "((3)8(9))", true},
      {"both, successor is a right leaf", {5, 3, 2, 4, 8}, 3, "(((2)4)5(8))", true},
      {"both, successor deeper with a right child", {5, 3, 9, 6, 7}, 5, "((3)6((7)9))", true},
      {"both, successor a deeper leaf", {5, 3, 9, 6}, 5, "((3)6(9))", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ztest::HeapScope scope;
    IntTree tree;
    Build(tree, c.keys);
    // Kept across the deletion on purpose. It may be used afterwards only when the node keeps its
    // place; for a leaf the record itself is gone.
    CTreeNode* n = tree.Search(Key(c.removed));
    tree.DeleteNode(n);
    EXPECT_EQ(Shape(tree.Root()), c.shape);
    EXPECT_TRUE(Valid(tree));
    EXPECT_EQ(tree.Nodes(), c.keys.size() - 1);
    EXPECT_EQ(tree.deleted, std::vector<void*>{It(c.removed)});
    // DeleteItem looked the old item up while it was being released. True means the node still
    // held it then, false that the leaf was already out of the tree.
    EXPECT_EQ(tree.stillHeld, std::vector<bool>{c.keepsPlace});
    EXPECT_EQ(tree.Search(Key(c.removed)), nullptr);
    for (unsigned long k : c.keys)
      if (k != c.removed) {
        // The data word has to move along with its item when a node takes over the item of
        // another.
        EXPECT_EQ(tree.Search(Key(k))->Data(), k * 100) << k;
      }
    // In the case 5, 3, 8, 9 the node that held 5 now holds 8, and a search for 8 must lead to it.
    // A caller's pointer to the node that held 8 before is therefore no longer good, although 8
    // was not the key deleted.
    if (c.keepsPlace) {
      EXPECT_EQ(tree.Search(Key(KeyOf(n->Item()))), n);
    }
  }
}

TEST(Tree, DeleteNodeOfTheOnlyNodeEmptiesTheTreeAndNullDoesNothing) {
  ztest::HeapScope scope;
  IntTree tree;
  Build(tree, {1});
  tree.DeleteNode(nullptr);
  EXPECT_EQ(tree.Nodes(), 1u);
  tree.DeleteNode(tree.Root());
  EXPECT_EQ(tree.IsEmpty(), 1);
  EXPECT_EQ(tree.Nodes(), 0u);
  EXPECT_EQ(tree.Root(), nullptr);
}

TEST(Tree, DeleteAllReleasesItemsInPostOrder) {
  ztest::HeapScope scope;
  IntTree tree;
  Build(tree, {4, 2, 6, 1, 3, 7});
  // Leaves a rank in the tree's stored target, to be seen after the deletion.
  tree.GetRank(5);
  tree.DeleteAll();
  // Both subtrees go before their parent: 1 and 3 before 2, 7 before 6, and the root 4 last.
  EXPECT_EQ(tree.deleted, (std::vector<void*>{It(1), It(3), It(2), It(7), It(6), It(4)}));
  EXPECT_EQ(tree.Root(), nullptr);
  EXPECT_EQ(tree.Nodes(), 0u);
  EXPECT_EQ(tree.RankTarget(), 5u);  // only the root and the count are reset
  // The emptied tree must take new keys as a fresh one does.
  Build(tree, {2});
  EXPECT_TRUE(Valid(tree));
}

// A derived tree that forgets to empty itself: the base destructor releases the root record.
TEST(Tree, BaseDestructorReleasesALeftoverRoot) {
  struct Careless : CBSTree {
    void* CopyItem(void* item) override { return item; }
    void DeleteItem(void*) override {}
    int CompareKey(const void* a, const void* b) const override { return a != b; }
  };
  ztest::HeapScope scope;
  Careless tree;
  // One node is all this tree can hold sensibly: its comparison tells equal from unequal but gives
  // no order. The HeapScope then checks that the node was released without a DeleteAll.
  tree.Place(It(1), 1);
}

// ---------------------------------------------------------------------------------------
// Ranks

TEST(Tree, GetRankAnswersTheKthSmallestKeyFromEitherEnd) {
  for (unsigned long size : {1ul, 2ul, 3ul, 8ul, 11ul}) {
    ztest::HeapScope scope;
    IntTree tree;
    std::vector<unsigned long> keys;
    // 7 has no common factor with any of the sizes, so the remainders run through 0 to size - 1
    // once each in mixed order. For size 8 the keys start 40, 30, 20 and cover 10 to 80.
    for (unsigned long i = 0; i < size; ++i) keys.push_back((i * 7 + 3) % size * 10 + 10);
    Build(tree, keys);
    std::sort(keys.begin(), keys.end());
    for (unsigned long k = 1; k <= size; ++k) {
      CTreeNode* n = tree.GetRank(k);
      ASSERT_NE(n, nullptr) << size << " " << k;
      EXPECT_EQ(KeyOf(n->Item()), keys[k - 1]) << size << " " << k;
      // A rank query writes to the tree: the rank asked for stays stored in it after the call.
      EXPECT_EQ(tree.RankTarget(), k);
    }
    EXPECT_EQ(tree.GetRank(0), nullptr);
    EXPECT_EQ(tree.GetRank(size + 1), nullptr);
  }
  IntTree empty;
  EXPECT_EQ(empty.GetRank(1), nullptr);
}

// ---------------------------------------------------------------------------------------
// Walks

TEST(Tree, WalksVisitInKeyOrder) {
  ztest::HeapScope scope;
  IntTree tree;
  Build(tree, {5, 1, 9, 3, 7, 4, 8});
  std::vector<unsigned long> up, down, each;
  tree.LeftInorder(CollectKey, &up);
  tree.RightInorder(CollectKey, &down);
  tree.forEach(CollectKey, &each);
  EXPECT_EQ(up, (std::vector<unsigned long>{1, 3, 4, 5, 7, 8, 9}));
  EXPECT_EQ(each, up);
  // The descending walk must be the exact reverse of the ascending one, with no key missed or met
  // twice.
  std::reverse(down.begin(), down.end());
  EXPECT_EQ(down, up);

  // 6 is not in the tree, so the first match from below is 7, the next key above it, while the
  // walk from the other end accepts 9 at once.
  unsigned long bound = 6;
  EXPECT_EQ(KeyOf(tree.firstThat(KeyAtLeast, &bound)->Item()), 7u);
  EXPECT_EQ(KeyOf(tree.lastThat(KeyAtLeast, &bound)->Item()), 9u);
  EXPECT_EQ(KeyOf(tree.firstThat(AcceptAll, nullptr)->Item()), 1u);
  EXPECT_EQ(KeyOf(tree.lastThat(AcceptAll, nullptr)->Item()), 9u);
  EXPECT_EQ(tree.firstThat(AcceptNone, nullptr), nullptr);
  EXPECT_EQ(tree.lastThat(AcceptNone, nullptr), nullptr);
  // Above all keys, so a real condition, and not just one that refuses everything, also ends in
  // null.
  bound = 10;
  EXPECT_EQ(tree.firstThat(KeyAtLeast, &bound), nullptr);

  IntTree empty;
  std::vector<unsigned long> none;
  empty.LeftInorder(CollectKey, &none);
  empty.RightInorder(CollectKey, &none);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(empty.firstThat(AcceptAll, nullptr), nullptr);
  EXPECT_EQ(empty.lastThat(AcceptAll, nullptr), nullptr);
}

TEST(Tree, NullActionOrMatchIsReportedAndVisitsNothing) {
  IntTree tree;
  Build(tree, {2, 1, 3});
  struct Case {
    const char* what;
    std::function<void()> call;
    const zl::ReportSite& site;
  } cases[] = {
      {"LeftInorder", [&] { tree.LeftInorder(nullptr, nullptr); }, zl::site::kLeftInorder},
      {"forEach", [&] { tree.forEach(nullptr, nullptr); }, zl::site::kLeftInorder},
      {"RightInorder", [&] { tree.RightInorder(nullptr, nullptr); }, zl::site::kRightInorder},
      {"firstThat", [&] { EXPECT_EQ(tree.firstThat(nullptr, nullptr), nullptr); },
       zl::site::kTreeFirstThat},
      {"lastThat", [&] { EXPECT_EQ(tree.lastThat(nullptr, nullptr), nullptr); },
       zl::site::kTreeLastThat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ztest::CaptureOutput capture;
    c.call();
    // The whole text is compared, so a second report or any other output fails the case. Asking
    // for it ends both captures; the standard output is then read from what was stored. For
    // forEach the expected line is the one of LeftInorder.
    EXPECT_EQ(capture.Stderr(), ztest::Line(c.site));
    EXPECT_EQ(capture.Stdout(), "");
  }
  EXPECT_EQ(tree.Nodes(), 3u);
}

// ---------------------------------------------------------------------------------------
// Copying ranks

TEST(Tree, AddOptimizedOfASevenChainGivesMinimalHeight) {
  ztest::HeapScope scope;
  IntTree source, copy;
  Build(source, Ascending(7));
  // Zero for both bounds asks for all ranks. They arrive as 4, 6, 7, 5, 2, 3, 1, which turns a
  // source of height 7 into the full tree below.
  copy.AddOptimized(source, 0, 0);
  unsigned long height = 0;
  EXPECT_TRUE(Valid(copy, &height));
  EXPECT_EQ(height, 3u);
  EXPECT_EQ(Shape(copy.Root()), "(((1)2(3))4((5)6(7)))");
  for (unsigned long k = 1; k <= 7; ++k) EXPECT_EQ(copy.Search(Key(k))->Data(), k * 100);
}

TEST(Tree, AddOptimizedPlacesRanksInTheOrderOfTheRangeStack) {
  struct Case {
    // A 0 leaves that end open: 4 and 0 on ten nodes copies ranks 4 to 10, and 0 and 6 copies 1 to
    // 6.
    unsigned long size, first, last;  // ranks asked for
    // Both 0 when nothing is to be copied.
    unsigned long from, to;           // ranks copied
  } cases[] = {
      {1, 0, 0, 1, 1},     {2, 0, 0, 1, 2},    {10, 0, 0, 1, 10}, {31, 0, 0, 1, 31},
      {100, 0, 0, 1, 100}, {10, 3, 5, 3, 5},   {10, 4, 0, 4, 10}, {10, 0, 6, 1, 6},
      {10, 7, 7, 7, 7},    {10, 5, 99, 5, 10},  // last beyond the count is clamped
      {10, 6, 5, 0, 0},                         // first above last copies nothing
      {10, 11, 0, 0, 0},   {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << ": " << c.first << ".." << c.last);
    ztest::HeapScope scope;
    IntTree source, copy, model;
    std::vector<unsigned long> keys;  // rank r holds key 3r, in a scrambled shape
    // 37 has no common factor with the sizes used, so each rank turns up once: with 10 nodes, i =
    // 1 gives rank 8 and key 24. With size 0 the loop is not entered and no remainder by zero is
    // taken.
    for (unsigned long i = 0; i < c.size; ++i) keys.push_back(((i * 37) % c.size + 1) * 3);
    Build(source, keys);
    copy.AddOptimized(source, c.first, c.last);

    std::vector<unsigned long> expected;
    // Ranks first, then keys: 3 to 5 gives the ranks 4, 5, 3 and so the keys 12, 15, 9.
    if (c.from) expected = RangeOrder(c.from, c.to);
    for (unsigned long& rank : expected) rank *= 3;
    EXPECT_EQ(copy.copied, expected);
    // The model gets the same keys through Place alone. An equal shape shows that the copy was
    // built by the same sequence of placings and not linked up in some other way.
    Build(model, expected);
    EXPECT_EQ(Shape(copy.Root()), Shape(model.Root()));
    unsigned long height = 0;
    EXPECT_TRUE(Valid(copy, &height));
    EXPECT_EQ(height, MinimalHeight(expected.size()));
    for (unsigned long key : expected) EXPECT_EQ(copy.Search(Key(key))->Data(), key * 100);
    EXPECT_EQ(source.Nodes(), c.size);
    // Both trees now hold the same item pointers, which works because these items own nothing; the
    // source must not have let go of any.
    EXPECT_TRUE(source.deleted.empty());
  }
}

TEST(Tree, AddOptimizedIntoAFilledTreeMergesThroughPlace) {
  ztest::HeapScope scope;
  IntTree source, target;
  Build(source, {1, 2, 3});
  // Key 2 is in both trees with different tags. The copied item must replace this one and release
  // it, while 9 stays, which leaves the keys 1, 2, 3 and 9.
  target.Place(It(2, 5), 7);
  target.Place(It(9, 5), 9);
  target.AddOptimized(source, 0, 0);
  EXPECT_EQ(target.Nodes(), 4u);
  EXPECT_EQ(target.deleted, std::vector<void*>{It(2, 5)});
  EXPECT_EQ(target.Search(Key(2))->Item(), It(2));
  EXPECT_EQ(target.Search(Key(2))->Data(), 200u);
  EXPECT_TRUE(Valid(target));
}

// ---------------------------------------------------------------------------------------
// Heap exhaustion

TEST(Tree, PlaceWithoutANodeReportsReleasesTheItemAndChangesNothing) {
  // Each new key takes one block, its node, so runs 1 to 4 each refuse one placing and run 5 ends
  // the sweep. In run 1 the key 4 is refused and 2 becomes the root instead.
  ztest::SweepAllocationFailures([](unsigned long nth) {
    IntTree tree;
    std::vector<void*> refused;
    std::string reports, expected;
    for (unsigned long k : {4ul, 2ul, 6ul, 5ul}) {
      unsigned long before = tree.Nodes();
      ztest::CaptureOutput capture;
      tree.Place(It(k), k);
      reports += capture.Stderr();
      // All four keys are new, so a count that did not grow marks the placing that was refused.
      if (tree.Nodes() == before) {
        refused.push_back(It(k));
        expected += ztest::Line(zl::site::kTreeNode);
      }
    }
    EXPECT_EQ(refused.size(), nth <= 4 ? 1u : 0u);
    // Place takes over the item even when it fails: a refused item goes through DeleteItem once,
    // and the caller must not release it again.
    EXPECT_EQ(tree.deleted, refused);
    EXPECT_EQ(reports, expected);
    EXPECT_TRUE(Valid(tree));
    for (void* item : refused) EXPECT_EQ(tree.Search(Key(KeyOf(item))), nullptr);
  });
}

TEST(Tree, ConstructorWithoutANodeReportsAndLeavesTheItemWithTheCaller) {
  ztest::SweepAllocationFailures([](unsigned long nth) {
    ztest::CaptureOutput capture;
    IntTree tree(It(3), 30);
    bool refused = nth == 1;
    EXPECT_EQ(capture.Stderr(), refused ? ztest::Line(zl::site::kTreeNode) : "");
    EXPECT_EQ(tree.Nodes(), refused ? 0u : 1u);
    EXPECT_EQ(tree.IsEmpty(), refused ? 1 : 0);
    // Unlike Place, the constructor leaves a refused item to the caller. A virtual call made while
    // the base part is being constructed could not reach the DeleteItem of IntTree anyway.
    EXPECT_TRUE(tree.deleted.empty());
    EXPECT_TRUE(Valid(tree));
  });
}

TEST(Tree, AddOptimizedUnderHeapExhaustionLeavesOutOnlyTheRefusedRanks) {
  // Built before the sweep arms the heap, so the refusals counted there fall on the copy alone.
  IntTree source;
  Build(source, Ascending(20));
  for (bool sticky : {false, true}) {
    ztest::SweepAllocationFailures(
        [&](unsigned long) {
          ztest::CaptureOutput quiet;
          IntTree copy;
          copy.AddOptimized(source, 0, 0);
          EXPECT_TRUE(Valid(copy));
          // Each refused node releases its copy; the others are all there.
          EXPECT_EQ(copy.Nodes() + copy.deleted.size(), 20u);
          for (void* item : copy.deleted) EXPECT_EQ(copy.Search(Key(KeyOf(item))), nullptr);
        },
        sticky);
  }
}

// ---------------------------------------------------------------------------------------
// A chain of 10^5 nodes, made by placing ascending keys, handled in a thread whose stack is
// far smaller than a walk recursing once per level would need.

constexpr unsigned long kChain = 100000;

// Runs the body on a thread with half a megabyte of stack, about 5 bytes for each level of the
// long chain, so recursion once per level would overflow. A fatal assertion in the body leaves
// only the body, and one in this helper leaves only the helper; the calling test goes on in both
// cases.
void RunOnSmallStack(const std::function<void()>& body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // The thread gets the address of the caller's function object. That holds because the join below
  // keeps this call, and so the object, alive until the thread has ended. The const_cast only
  // serves the void* parameter; the thread reads the object as const.
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

class Chain : public ::testing::Test {
 protected:
  // The chain is built once and shared by the tests of the suite, so they must leave its nodes as
  // they are. The test that deletes works on a tree of its own.
  static void SetUpTestSuite() {
    chain_ = new IntTree;
    // Switched off before the first key: the destructor releases 100000 items, and the logging
    // would search the chain for each of them.
    chain_->log = false;
    RunOnSmallStack([] { Build(*chain_, Ascending(kChain)); });
  }
  static void TearDownTestSuite() {
    // Destruction visits every node and so has to manage on the small stack too.
    RunOnSmallStack([] { delete chain_; });
    chain_ = nullptr;
  }
  static IntTree* chain_;
};
IntTree* Chain::chain_ = nullptr;

TEST_F(Chain, IsWalkedSearchedAndRankedWithoutDeepRecursion) {
  RunOnSmallStack([] {
    IntTree& chain = *chain_;
    unsigned long height = 0;
    ASSERT_TRUE(Valid(chain, &height));
    // Confirms that the tree really is one long chain; a shallower one would let a recursive walk
    // pass unnoticed.
    EXPECT_EQ(height, kChain);
    std::vector<unsigned long> up, down;
    chain.LeftInorder(CollectKey, &up);
    chain.RightInorder(CollectKey, &down);
    EXPECT_EQ(up, Ascending(kChain));
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(down, up);
    // Only the last key meets this bound, so firstThat has to go through the whole chain before it
    // finds a match.
    unsigned long bound = kChain;
    EXPECT_EQ(KeyOf(chain.firstThat(KeyAtLeast, &bound)->Item()), kChain);
    EXPECT_EQ(chain.lastThat(AcceptNone, nullptr), nullptr);
    EXPECT_EQ(KeyOf(chain.lastThat(AcceptAll, nullptr)->Item()), kChain);
    EXPECT_EQ(chain.Search(Key(kChain))->Data(), kChain * 100);
    // Both ends, and the two ranks at the middle, where neither end of the chain is much nearer
    // than the other.
    for (unsigned long k : {1ul, kChain / 2 - 1, kChain / 2, kChain})
      EXPECT_EQ(KeyOf(chain.GetRank(k)->Item()), k);
  });
}

TEST_F(Chain, IsCopiedToMinimalHeight) {
  RunOnSmallStack([] {
    IntTree copy;
    copy.log = false;
    copy.AddOptimized(*chain_, 0, 0);
    unsigned long height = 0;
    ASSERT_TRUE(Valid(copy, &height));
    // 100000 lies between 2^16 and 2^17, so the height must drop from 100000 to 17.
    EXPECT_EQ(height, MinimalHeight(kChain));
    EXPECT_EQ(copy.Nodes(), kChain);
  });
}

TEST_F(Chain, IsDeletedFromAndDestroyed) {
  RunOnSmallStack([] {
    // The shared chain is live throughout and is part of the starting count, so only the blocks of
    // the local tree are judged.
    ztest::HeapScope scope;
    IntTree chain;
    chain.log = false;
    // From rank 50000 to the end, 50001 nodes. DeleteAll then empties a wide tree, in contrast to
    // the chain that follows.
    chain.AddOptimized(*chain_, kChain / 2, 0);  // a balanced half ...
    chain.DeleteAll();
    for (unsigned long k = 1; k <= 2000; ++k) chain.Place(It(k), k);  // ... and a chain
    // Three places in a chain: the root and a middle node, which have a right child only, and the
    // leaf at the far end. 2000 nodes less these three leave 1997.
    chain.DeleteNode(chain.Root());
    chain.DeleteNode(chain.Search(Key(2000)));
    chain.DeleteNode(chain.Search(Key(1000)));
    EXPECT_EQ(chain.Nodes(), 1997u);
    EXPECT_TRUE(Valid(chain));
  });
}

// ---------------------------------------------------------------------------------------
// The string slot tree

char* S(const char* text) { return const_cast<char*>(text); }

// "slot=value:data" for every entry in ascending slot order.
std::string Entries(CBSTStrPair& tree) {
  std::string out;
  tree.LeftInorder(
      [](const void* item, void* arg) {
        // An item of this tree is a record of two strings, the slot as its info and the text as
        // its value. The walk hands items out as const, hence the cast before the accessors are
        // called.
        CPairNode* rec = static_cast<CPairNode*>(const_cast<void*>(item));
        std::string& text = *static_cast<std::string*>(arg);
        char* slot = static_cast<char*>(rec->Info());
        char* value = static_cast<char*>(rec->Value());
        // A null value is a legal entry and must not be read as text; it is spelled out so that it
        // differs from an empty one.
        text += std::string(slot) + "=" + (value ? value : "<null>") + ";";
      },
      &out);
  return out;
}

std::string EntriesWithData(CBSTStrPair& tree) {
  std::string out = Entries(tree);
  // Ranks ascend in the order of the entries, so the data words line up with them: a single entry
  // a with value 1 and data 1 reads "a=1;1,".
  for (unsigned long k = 1; k <= tree.Nodes(); ++k)
    out += std::to_string(tree.GetRank(k)->Data()) + ",";
  return out;
}

unsigned long Height(CTreeNode* n) {
  // Recurses once per level, which is fine for the small slot trees here but not for the long
  // chain above.
  return n ? 1 + std::max(Height(n->Left()), Height(n->Right())) : 0;
}

TEST(SlotTree, AddOfAPresentSlotInAnyCaseReplacesNameValueAndData) {
  ztest::HeapScope scope;
  CBSTStrPair tree;
  EXPECT_EQ(tree.Add(S("Colour"), S("red"), 1), 1);
  // Differs in case only, so it hits the entry just made. The count stays at 1 and the newer
  // spelling of the name is kept.
  EXPECT_EQ(tree.Add(S("COLOUR"), S("blue"), 2), 1);
  EXPECT_EQ(tree.Nodes(), 1u);
  unsigned long data = 0;
  EXPECT_STREQ(tree.GetValue(S("colour"), &data), "blue");
  EXPECT_EQ(data, 2u);
  EXPECT_EQ(Entries(tree), "COLOUR=blue;");
}

TEST(SlotTree, SlotsSortCaseInsensitivelyWithTheUnderscoreBeforeLetters) {
  ztest::HeapScope scope;
  CBSTStrPair tree;
  // The order shows folding to lower case: "[" (0x5B) and "_" (0x5F) come before "a" (0x61) but
  // after "Z" (0x5A), so folding to upper case would put them last. For the same reason a_ comes
  // before Alpha, and Alpha before ALPHA2 because it is its prefix.
  for (const char* slot : {"beta", "Alpha", "_x", "ALPHA2", "Z", "[", "a_"})
    tree.Add(S(slot), 0, 0);
  EXPECT_EQ(Entries(tree),
            "[=<null>;_x=<null>;a_=<null>;Alpha=<null>;ALPHA2=<null>;beta=<null>;Z=<null>;");
}

TEST(SlotTree, LookupsReplaceAndDelete) {
  ztest::HeapScope scope;
  CBSTStrPair tree(S("Width"), S("10"), 7);
  tree.Add(S("Unit"), S("mm"), 8);
  tree.Add(S("Empty"), nullptr, 9);
  // A value no entry has, to show that a lookup that finds nothing leaves the caller's variable
  // alone.
  unsigned long data = 42;

  EXPECT_EQ(tree.GetValue(S("absent"), &data), nullptr);
  EXPECT_EQ(tree.GetData(S("absent"), data), 0);
  EXPECT_EQ(data, 42u);
  EXPECT_STREQ(tree.GetValue(S("UNIT"), nullptr), "mm");
  // The slot is there but its value is null, so the answer looks like that for an absent slot.
  // Here the data word, now 9, tells the two apart; the return value of GetData does so too.
  EXPECT_EQ(tree.GetValue(S("empty"), &data), nullptr);
  EXPECT_EQ(data, 9u);
  EXPECT_EQ(tree.GetData(S("width"), data), 1);
  EXPECT_EQ(data, 7u);

  // Replace does not add: an absent slot answers 0 and the count stays as it was.
  EXPECT_EQ(tree.Replace(S("Height"), S("5"), 1), 0);
  EXPECT_EQ(tree.Nodes(), 3u);
  EXPECT_EQ(tree.Replace(S("width"), S("12"), 3), 1);
  EXPECT_STREQ(tree.GetValue(S("Width"), &data), "12");
  EXPECT_EQ(data, 3u);
  EXPECT_EQ(Entries(tree), "Empty=<null>;Unit=mm;width=12;");  // the name as replaced

  EXPECT_EQ(tree.Delete(S("height")), 0);
  EXPECT_EQ(tree.Delete(S("unit")), 1);
  EXPECT_EQ(tree.GetValue(S("Unit"), nullptr), nullptr);
  EXPECT_EQ(tree.Delete(S("Width")), 1);
  EXPECT_EQ(tree.Delete(S("Empty")), 1);
  EXPECT_EQ(tree.IsEmpty(), 1);
  EXPECT_EQ(tree.Nodes(), 0u);
}

TEST(SlotTree, NullSlotsFindNothingAndAddNothing) {
  ztest::HeapScope scope;
  CBSTStrPair tree(S("a"), S("1"), 1);
  // Has to keep its 5 through both lookups with a null slot.
  unsigned long data = 5;
  EXPECT_EQ(tree.Add(nullptr, S("v"), 1), 0);
  EXPECT_EQ(tree.Replace(nullptr, S("v"), 1), 0);
  EXPECT_EQ(tree.Delete(nullptr), 0);
  EXPECT_EQ(tree.GetData(nullptr, data), 0);
  EXPECT_EQ(tree.GetValue(nullptr, &data), nullptr);
  EXPECT_EQ(tree.Search(nullptr), nullptr);
  EXPECT_EQ(data, 5u);
  EXPECT_EQ(tree.Nodes(), 1u);
  EXPECT_EQ(tree.CopyInfo(nullptr), nullptr);
  EXPECT_EQ(tree.CopyValue(nullptr), nullptr);
  // The order includes null: equal to itself and below any text, even the empty one.
  EXPECT_EQ(tree.CompareKey(nullptr, nullptr), 0);
  EXPECT_LT(tree.CompareKey(nullptr, ""), 0);
  EXPECT_GT(tree.CompareKey("", nullptr), 0);
  EXPECT_EQ(tree.keyOf(nullptr), nullptr);
  tree.DeleteItem(nullptr);
  EXPECT_EQ(tree.CopyItem(nullptr), nullptr);
}

// Replace goes through the virtual Add, so a derived tree's Add decides what is stored.
TEST(SlotTree, ReplaceOfAPresentSlotGoesThroughTheVirtualAdd) {
  struct OffsetTree final : CBSTStrPair {
    int Add(char* slot, char* value, unsigned long data) override {
      ++adds;
      return CBSTStrPair::Add(slot, value, data + 1000);
    }
    int adds = 0;
  };
  ztest::HeapScope scope;
  OffsetTree tree;
  tree.Add(S("a"), S("1"), 1);
  // The slot is absent, so the counter stays at 1: Replace answers without calling Add.
  EXPECT_EQ(tree.Replace(S("b"), S("2"), 2), 0);
  EXPECT_EQ(tree.adds, 1);
  EXPECT_EQ(tree.Replace(S("A"), S("3"), 3), 1);
  EXPECT_EQ(tree.adds, 2);
  unsigned long data = 0;
  EXPECT_STREQ(tree.GetValue(S("a"), &data), "3");
  // 3 plus the 1000 that the override adds. A Replace that stored the entry itself would have left
  // 3.
  EXPECT_EQ(data, 1003u);
}

TEST(SlotTree, StoresItsOwnCopies) {
  ztest::HeapScope scope;
  char slot[] = "Name", value[] = "one";
  CBSTStrPair tree;
  tree.Add(slot, value, 1);
  // Overwriting both buffers would rename the slot and change its value if the tree had kept the
  // caller's pointers.
  std::strcpy(slot, "Xxxx");
  std::strcpy(value, "two");
  EXPECT_STREQ(tree.GetValue(S("name"), nullptr), "one");
  char* copy = tree.CopyValue(value);
  EXPECT_NE(copy, value);
  EXPECT_STREQ(copy, "two");
  // The copies belong to the library's heap and go back through it: put into a record, value first
  // and slot second, they are released with that record by DeleteItem. Otherwise the HeapScope
  // would count them as leaked.
  tree.DeleteItem(new CPairNode(copy, tree.CopyInfo(S("x"))));
}

TEST(SlotTree, CopyIsDeepAndOfMinimalHeight) {
  ztest::HeapScope scope;
  CBSTStrPair source;
  char slot[8];
  for (int i = 0; i < 40; ++i) {
    // Two digits with a leading zero make text order equal to number order, so the source grows
    // into a chain of 40. The copy needs only 6 levels, as 40 lies between 32 and 64.
    std::snprintf(slot, sizeof slot, "k%02d", i);
    source.Add(slot, slot, static_cast<unsigned long>(i));
  }
  CBSTStrPair copy(source);
  EXPECT_EQ(EntriesWithData(copy), EntriesWithData(source));
  EXPECT_EQ(Height(copy.Root()), MinimalHeight(40));
  EXPECT_EQ(Height(source.Root()), 40u);
  // Compares the addresses, not the texts: the copy must have a string of its own.
  EXPECT_NE(copy.GetValue(S("k05"), nullptr), source.GetValue(S("k05"), nullptr));
  copy.Delete(S("k05"));
  // A delete and a replacement in the copy, to be followed by a look at the source; shared records
  // or strings would show there.
  copy.Replace(S("k06"), S("changed"), 99);
  EXPECT_STREQ(source.GetValue(S("k05"), nullptr), "k05");
  EXPECT_STREQ(source.GetValue(S("k06"), nullptr), "k06");
  EXPECT_EQ(source.Nodes(), 40u);
}

TEST(SlotTree, AssignmentReplacesByADeepCopy) {
  ztest::HeapScope scope;
  CBSTStrPair source, target(S("old"), S("x"), 1);
  for (const char* s : {"a", "b", "c", "d", "e"}) source.Add(S(s), S(s), 2);
  target = source;
  EXPECT_EQ(EntriesWithData(target), EntriesWithData(source));
  EXPECT_EQ(target.GetValue(S("old"), nullptr), nullptr);
  // Assignment rebuilds in the balanced order as the copy constructor does: the source is a chain
  // of five, and five nodes fit in three levels.
  EXPECT_EQ(Height(target.Root()), 3u);
  target.Delete(S("c"));
  EXPECT_EQ(source.Nodes(), 5u);

  std::string before = EntriesWithData(source);
  CBSTStrPair& same = source;
  // Self-assignment has to keep the entries. An assignment that emptied its target before copying
  // would find nothing left to copy.
  source = same;
  EXPECT_EQ(EntriesWithData(source), before);

  CBSTStrPair empty;
  target = empty;
  EXPECT_EQ(target.IsEmpty(), 1);
}

// The tree has virtual functions and, by its fixed layout, no virtual destructor; it is
// deleted through its own type, which is sound.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#endif
TEST(SlotTree, IsMadeAndDeletedOnTheLibraryHeap) {
  ztest::HeapScope scope;
  CBSTStrPair* tree = new CBSTStrPair(S("a"), S("b"), 3);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->Nodes(), 1u);
  // The entry's blocks are counted while the tree lives; the end of the scope then checks that
  // delete gave all of them back.
  EXPECT_GT(scope.Live(), 0);
  delete tree;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

TEST(SlotTree, AddUnderHeapExhaustionAddsAllOrNothingAndLeaksNothing) {
  // Lives outside the sweep, whose runs each sit in a HeapScope of their own. A run must therefore
  // leave as many blocks as it found, or it is reported as a leak.
  CBSTStrPair tree;
  for (const char* s : {"m", "c", "t"}) tree.Add(S(s), S("v"), 1);
  for (bool sticky : {false, true}) {
    ztest::SweepAllocationFailures(
        [&](unsigned long nth) {
          ztest::CaptureOutput capture;
          int added = tree.Add(S("new"), S("value"), 5);
          std::string reports = capture.Stderr();
          // value copy, slot copy, record, node: only the node reports
          bool nodeRefused = nth == 4;
          // A new entry takes four blocks, so the first four runs refuse one and the fifth
          // succeeds. The result is the same with sticky refusals.
          EXPECT_EQ(added, nth > 4 ? 1 : 0);
          EXPECT_EQ(reports, nodeRefused ? ztest::Line(zl::site::kTreeNode) : "");
          EXPECT_EQ(tree.Nodes(), added ? 4u : 3u);
          if (added) {
            unsigned long data = 0;
            EXPECT_STREQ(tree.GetValue(S("NEW"), &data), "value");
            EXPECT_EQ(data, 5u);
            // Takes the new entry out again, which balances the blocks of this run and gives the
            // next sweep the same three slots.
            tree.Delete(S("new"));
          }
        },
        sticky);
    // Replacing: three new blocks for three old ones, or nothing changes.
    ztest::SweepAllocationFailures(
        [&](unsigned long nth) {
          // Copied into a std::string because a successful Add releases the text in the tree. The
          // new value alternates between v and w, so a change can be told from no change whatever
          // an earlier sweep left.
          std::string before = tree.GetValue(S("m"), nullptr);
          const char* next = before == "v" ? "w" : "v";
          int replaced = tree.Add(S("M"), S(next), 6);
          // The slot has its node already, so only the value, the slot name and the record are
          // allocated.
          EXPECT_EQ(replaced, nth > 3 ? 1 : 0);
          EXPECT_EQ(tree.GetValue(S("m"), nullptr), replaced ? std::string(next) : before);
          EXPECT_EQ(Entries(tree).substr(0, 4), "c=v;");
          EXPECT_EQ(tree.Nodes(), 3u);
        },
        sticky);
  }
}

TEST(SlotTree, CopyUnderHeapExhaustionIsCompleteOrEmpty) {
  CBSTStrPair source;
  for (const char* s : {"a", "b", "c", "d", "e", "f"}) source.Add(S(s), S(s), 1);
  // A null value must survive the copy and not be taken for a refused string.
  source.Add(S("g"), nullptr, 2);
  const std::string all = EntriesWithData(source);
  for (bool sticky : {false, true}) {
    ztest::SweepAllocationFailures(
        [&](unsigned long) {
          ztest::CaptureOutput quiet;
          CBSTStrPair copy(source);
          std::string got = EntriesWithData(copy);
          // Nothing in between is accepted: a single refusal must discard the whole copy, where
          // AddOptimized on the integer tree merely leaves out the refused ranks.
          EXPECT_TRUE(got == all || copy.IsEmpty()) << got;
        },
        sticky);
    ztest::SweepAllocationFailures(
        [&](unsigned long) {
          ztest::CaptureOutput quiet;
          CBSTStrPair target(S("x"), S("y"), 3);
          // Read after the construction, because the first refusals strike the target itself while
          // it is being made, and it may then start without its entry.
          std::string before = EntriesWithData(target);
          target = source;
          std::string got = EntriesWithData(target);
          // A failed assignment must keep the old entries; an emptied or partly filled target
          // fails here.
          EXPECT_TRUE(got == all || got == before) << got;
        },
        sticky);
  }
  // None of the refused copies may have changed what they copied from.
  EXPECT_EQ(EntriesWithData(source), all);
}

}  // namespace
