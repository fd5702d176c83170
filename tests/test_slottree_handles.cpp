// Slot trees behind handles: entries, lookups, walks, copies, the dump file, null handles and
// heap exhaustion.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "text_file.h"
#include "zolista/bstree.h"
#include "zolista/pairlist.h"
#include "zolista/zolista.h"
#include "ztest.h"

namespace {

// Holds copies of the texts, so a snapshot stays valid after the tree changes or is deleted. Data
// words are not part of it; tests that care about them look them up separately.
struct Entry {
  std::string slot;
  std::string value;  // "<null>" for an entry without value
  bool operator==(const Entry& other) const { return slot == other.slot && value == other.value; }
};

// The callback for slottree_for_each: arg must point to a vector of Entry. A null value becomes
// "<null>", which keeps it apart from an empty text. The slot text must not be null, since a
// string is built from it directly.
void Collect(const void* record, void* arg) {
  CPairNode* pair = static_cast<CPairNode*>(const_cast<void*>(record));
  const char* value = static_cast<const char*>(pair->Value());
  static_cast<std::vector<Entry>*>(arg)->push_back(
      {static_cast<const char*>(pair->Info()), value ? value : "<null>"});
}

// Takes the entries in the order of the walk, so comparing two results compares order as well as
// content.
std::vector<Entry> Entries(void* tree) {
  std::vector<Entry> entries;
  EXPECT_EQ(slottree_for_each(tree, Collect, &entries), 1);
  return entries;
}

// A tree handle that is deleted at the end of the scope.
class Tree {
 public:
  Tree() : handle_(slottree_create()) {}
  // Takes over an existing handle, such as the result of slottree_copy. It may be null, because
  // the destructor then calls slottree_delete with null, which is accepted.
  explicit Tree(void* handle) : handle_(handle) {}
  ~Tree() { slottree_delete(handle_); }
  // Two objects holding one handle would delete the same tree twice, so copying is ruled out.
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  void* get() const { return handle_; }

 private:
  void* handle_;
};

// Numbers the data words from 1 in the order given, so the third pair carries 3. A failed
// assertion leaves this function only, not the test that called it.
void Fill(void* tree, const std::vector<std::pair<const char*, const char*>>& pairs) {
  unsigned long data = 1;
  for (const auto& p : pairs) ASSERT_EQ(slottree_add_value(tree, p.first, p.second, data++), 1);
}

TEST(SlotTreeHandles, NullHandlesSlotsAndActionsAnswerTheirFixedResultsSilently) {
  // Declared before the tree, so it is destroyed after it and the tree's memory is already
  // released when the scope ends.
  ztest::HeapScope heap;
  Tree tree;
  ASSERT_NE(tree.get(), nullptr);
  Fill(tree.get(), {{"Width", "10"}});
  // A marker value: the refused lookups below must leave it at 77.
  unsigned long data = 77;
  std::string path = ztest::TempPath("never");
  // Clears away a file from an earlier run, so that finding it missing at the end proves the
  // refused dumps created none.
  std::remove(path.c_str());
  ztest::CaptureOutput output;
  slottree_delete(nullptr);
  EXPECT_EQ(slottree_copy(nullptr), nullptr);
  EXPECT_EQ(slottree_add_value(nullptr, "a", "b", 1), 0);
  EXPECT_EQ(slottree_add_value(tree.get(), nullptr, "b", 1), 0);
  EXPECT_EQ(slottree_modify_value(nullptr, "Width", "b", 1), 0);
  EXPECT_EQ(slottree_modify_value(tree.get(), nullptr, "b", 1), 0);
  EXPECT_EQ(slottree_delete_slot(nullptr, "Width"), 0);
  EXPECT_EQ(slottree_delete_slot(tree.get(), nullptr), 0);
  EXPECT_EQ(slottree_empty(nullptr), 0);
  EXPECT_EQ(slottree_length(nullptr), 0UL);
  EXPECT_EQ(slottree_member(nullptr), 0);
  EXPECT_EQ(slottree_get_data(nullptr, "Width", &data), 0);
  EXPECT_EQ(slottree_get_data(tree.get(), nullptr, &data), 0);
  EXPECT_EQ(slottree_get_value(nullptr, "Width", &data), nullptr);
  EXPECT_EQ(slottree_get_value(tree.get(), nullptr, &data), nullptr);
  EXPECT_EQ(slottree_for_each(nullptr, Collect, nullptr), 0);
  EXPECT_EQ(slottree_for_each(tree.get(), nullptr, nullptr), 0);
  EXPECT_EQ(slottree_dump_slots(path.c_str(), nullptr), 0);
  EXPECT_EQ(slottree_dump_slots(nullptr, tree.get()), 0);
  EXPECT_EQ(output.Stderr(), "");
  EXPECT_EQ(output.Stdout(), "");
  EXPECT_EQ(data, 77UL);
  EXPECT_EQ(ztest::ReadFileBytes(path), "<missing>");
  // The refused calls that were given a real tree must have left its one entry as it was.
  EXPECT_EQ(Entries(tree.get()), (std::vector<Entry>{{"Width", "10"}}));
}

TEST(SlotTreeHandles, AddingAnExistingSlotInAnotherCaseReplacesNameValueAndData) {
  ztest::HeapScope heap;
  Tree tree;
  EXPECT_EQ(slottree_add_value(tree.get(), "Colour", "red", 1), 1);
  EXPECT_EQ(slottree_add_value(tree.get(), "COLOUR", "blue", 2), 1);
  EXPECT_EQ(slottree_length(tree.get()), 1UL);
  unsigned long data = 0;
  EXPECT_STREQ(slottree_get_value(tree.get(), "colour", &data), "blue");
  EXPECT_EQ(data, 2UL);
  // The stored name takes the spelling of the latest call; the length of 1 shows that no second
  // entry was made.
  EXPECT_EQ(Entries(tree.get()), (std::vector<Entry>{{"COLOUR", "blue"}}));
}

TEST(SlotTreeHandles, ModifyChangesOnlyExistingSlots) {
  ztest::HeapScope heap;
  Tree tree;
  Fill(tree.get(), {{"Width", "10"}});
  // A slot that is not there is refused with 0 and is not added, unlike with slottree_add_value.
  EXPECT_EQ(slottree_modify_value(tree.get(), "Height", "20", 5), 0);
  EXPECT_EQ(slottree_length(tree.get()), 1UL);
  EXPECT_EQ(slottree_get_value(tree.get(), "Height", nullptr), nullptr);
  EXPECT_EQ(slottree_modify_value(tree.get(), "WIDTH", "12", 9), 1);
  unsigned long data = 0;
  EXPECT_EQ(slottree_get_data(tree.get(), "width", &data), 1);
  EXPECT_EQ(data, 9UL);
  EXPECT_STREQ(slottree_get_value(tree.get(), "Width", nullptr), "12");
  // Modifying also takes over the caller's spelling, so "Width" is now stored as "WIDTH".
  EXPECT_EQ(Entries(tree.get()), (std::vector<Entry>{{"WIDTH", "12"}}));
}

TEST(SlotTreeHandles, LookupsOfPresentAbsentAndValuelessSlots) {
  ztest::HeapScope heap;
  Tree tree;
  EXPECT_EQ(slottree_add_value(tree.get(), "Empty", nullptr, 42), 1);
  Fill(tree.get(), {{"Unit", "mm"}});
  unsigned long data = 0;
  // Null is the answer both for a slot without value and for a missing slot. The data word tells
  // them apart: it becomes 42 here, while the lookups of "Absent" leave it at 7.
  EXPECT_EQ(slottree_get_value(tree.get(), "empty", &data), nullptr);
  EXPECT_EQ(data, 42UL);
  // Reset so that slottree_get_data has to write the 42 itself.
  data = 0;
  EXPECT_EQ(slottree_get_data(tree.get(), "EMPTY", &data), 1);
  EXPECT_EQ(data, 42UL);
  data = 7;
  EXPECT_EQ(slottree_get_value(tree.get(), "Absent", &data), nullptr);
  EXPECT_EQ(slottree_get_data(tree.get(), "Absent", &data), 0);
  EXPECT_EQ(data, 7UL);
  // The tree's own text: the same pointer on every lookup.
  const char* unit = slottree_get_value(tree.get(), "unit", nullptr);
  EXPECT_STREQ(unit, "mm");
  // Compares pointers, not texts: a lookup that made a copy would fail here.
  EXPECT_EQ(slottree_get_value(tree.get(), "UNIT", nullptr), unit);
}

TEST(SlotTreeHandles, DeleteEmptyAndMemberFollowTheEntries) {
  ztest::HeapScope heap;
  Tree tree;
  EXPECT_EQ(slottree_empty(tree.get()), 1);
  // On a real tree this answers as slottree_empty does, 1 without entries and 0 with them.
  EXPECT_EQ(slottree_member(tree.get()), 1);
  Fill(tree.get(), {{"a", "1"}, {"b", "2"}});
  EXPECT_EQ(slottree_empty(tree.get()), 0);
  EXPECT_EQ(slottree_member(tree.get()), 0);
  EXPECT_EQ(slottree_delete_slot(tree.get(), "A"), 1);
  // The slot went with the call before, whose "A" matched "a", so a second deletion finds nothing
  // and answers 0.
  EXPECT_EQ(slottree_delete_slot(tree.get(), "a"), 0);
  EXPECT_EQ(slottree_length(tree.get()), 1UL);
  EXPECT_EQ(slottree_delete_slot(tree.get(), "b"), 1);
  EXPECT_EQ(slottree_empty(tree.get()), 1);
  // The null argument is acceptable only because the tree is empty: Collect would write through it
  // at the first entry.
  EXPECT_EQ(slottree_for_each(tree.get(), Collect, nullptr), 1);  // visits nothing
}

TEST(SlotTreeHandles, ForEachWalksSlotsInCaseInsensitiveOrder) {
  ztest::HeapScope heap;
  Tree tree;
  // Added out of order and in mixed case. "_under" comes first because letters compare as lower
  // case, and the underscore (0x5F) lies below "a" (0x61) but above "A" (0x41). "b" precedes
  // "beta" as its prefix.
  Fill(tree.get(), {{"beta", "2"}, {"Alpha", "1"}, {"_under", "0"}, {"GAMMA", "3"}, {"b", "x"}});
  std::vector<Entry> expected = {
      {"_under", "0"}, {"Alpha", "1"}, {"b", "x"}, {"beta", "2"}, {"GAMMA", "3"}};
  EXPECT_EQ(Entries(tree.get()), expected);
}

TEST(SlotTreeHandles, CopyIsIndependentOfItsSource) {
  ztest::HeapScope heap;
  Tree source;
  Fill(source.get(), {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", nullptr}, {"e", "5"}});
  Tree copy(slottree_copy(source.get()));
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(Entries(copy.get()), Entries(source.get()));
  unsigned long data = 0;
  // Entry comparison does not cover data words, so one is checked directly: "d" was added fourth
  // and carries 4, and its null value must not lose it.
  EXPECT_EQ(slottree_get_data(copy.get(), "d", &data), 1);
  EXPECT_EQ(data, 4UL);
  EXPECT_EQ(slottree_delete_slot(copy.get(), "c"), 1);
  // Replacing in the copy must not reach the source, which still answers "1" with data 1 below.
  EXPECT_EQ(slottree_add_value(copy.get(), "a", "changed", 9), 1);
  EXPECT_EQ(slottree_length(source.get()), 5UL);
  EXPECT_STREQ(slottree_get_value(source.get(), "c", nullptr), "3");
  EXPECT_STREQ(slottree_get_value(source.get(), "a", &data), "1");
  EXPECT_EQ(data, 1UL);
}

// Counts the nodes on the longest way down, 0 for no node. It recurses once per level, so a chain
// costs as many nested calls as it has nodes.
unsigned long Height(CTreeNode* n) {
  return n ? 1 + std::max(Height(n->Left()), Height(n->Right())) : 0;
}

TEST(SlotTreeHandles, CopyOfAChainHasMinimalHeight) {
  ztest::HeapScope heap;
  Tree source;
  Fill(source.get(), {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}});
  Tree copy(slottree_copy(source.get()));
  ASSERT_NE(copy.get(), nullptr);
  // Slots added in rising order each become the right child of the one before, so six of them give
  // height 6. Two levels hold at most 3 nodes and three levels 7, so the least height for six is
  // 3. The handle is cast straight to the class to reach its root.
  EXPECT_EQ(Height(static_cast<CBSTStrPair*>(source.get())->Root()), 6UL);
  EXPECT_EQ(Height(static_cast<CBSTStrPair*>(copy.get())->Root()), 3UL);
}

TEST(SlotTreeHandles, DumpWritesEntriesInSlotOrderWithoutFinalLineFeed) {
  ztest::HeapScope heap;
  struct Case {
    std::vector<std::pair<const char*, const char*>> pairs;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "\tSlot Tree Dump\tLength= 0"},
      {{{"Width", "10"}, {"Height", "20"}},
       "\tSlot Tree Dump\tLength= 2\n Slot: Height\tValue: 20\n Slot: Width\tValue: 10"},
      {{{"b", nullptr}, {"A", ""}}, "\tSlot Tree Dump\tLength= 2\n Slot: A\tValue: \n Slot: b"},
  };
  std::string path = ztest::TempPath("dump");
  // The cases share one path, so each dump must replace the file of the one before. The third text
  // is shorter than the second and would show leftovers. An empty value still writes its "Value:"
  // part, a null value leaves it out.
  for (const Case& c : cases) {
    Tree tree;
    Fill(tree.get(), c.pairs);
    EXPECT_EQ(slottree_dump_slots(path.c_str(), tree.get()), 1);
    EXPECT_EQ(ztest::ReadFileBytes(path), ztest::TextFile(c.expected));
  }
  // A record without a slot text (placed through the class) writes nothing.
  Tree tree;
  Fill(tree.get(), {{"a", "1"}});
  CBSTStrPair* slots = static_cast<CBSTStrPair*>(tree.get());
  // The value is copied by the tree's own CopyValue, to match how the tree releases it. The record
  // counts in the length of 2 but gives no line. Entries must not be used on this tree, since
  // Collect needs a slot text.
  slots->Place(new CPairNode(nullptr, slots->CopyValue(const_cast<char*>("v"))), 2);
  ASSERT_EQ(slottree_length(tree.get()), 2UL);
  EXPECT_EQ(slottree_dump_slots(path.c_str(), tree.get()), 1);
  EXPECT_EQ(ztest::ReadFileBytes(path),
            ztest::TextFile("\tSlot Tree Dump\tLength= 2\n Slot: a\tValue: 1"));
  std::remove(path.c_str());
}

TEST(SlotTreeHandles, DumpToAnUnopenablePathAnswersZeroAndWritesNothing) {
  ztest::HeapScope heap;
  Tree tree;
  Fill(tree.get(), {{"a", "1"}});
  // The folder does not exist, so the file in it cannot be opened for writing.
  std::string path = ztest::TempPath("no_such_folder") + "/dump.txt";
  ztest::CaptureOutput output;
  EXPECT_EQ(slottree_dump_slots(path.c_str(), tree.get()), 0);
  EXPECT_EQ(output.Stderr(), "");
  EXPECT_EQ(ztest::ReadFileBytes(path), "<missing>");
}

TEST(SlotTreeHandles, HeapExhaustionAnswersFailureAndLeavesTheTreeAsItWas) {
  // Creating: null or a usable empty tree.
  ztest::SweepAllocationFailures([](unsigned long) {
    Tree tree;
    if (tree.get() != nullptr) {
      EXPECT_EQ(slottree_length(tree.get()), 0UL);
    }
  });
  // Adding a new slot and replacing an existing one.
  for (const char* slot : {"new", "A"}) {
    ztest::SweepAllocationFailures([&](unsigned long) {
      // The set-up runs under the same armed heap; a run whose set-up is refused ends there.
      Tree tree;
      if (tree.get() == nullptr || !slottree_add_value(tree.get(), "a", "1", 1) ||
          !slottree_add_value(tree.get(), "z", "26", 26))
        return;
      int added = slottree_add_value(tree.get(), slot, "v", 8);
      unsigned long data = 0;
      const char* value = slottree_get_value(tree.get(), slot, &data);
      // After success both slots answer "v" with 8. After a refusal "new" is absent and "A" still
      // has "1" with 1, so a failed replacement must not have touched the old entry.
      if (added) {
        EXPECT_STREQ(value, "v");
        EXPECT_EQ(data, 8UL);
      } else if (slot[0] == 'n') {
        EXPECT_EQ(value, nullptr);
      } else {
        EXPECT_STREQ(value, "1");
        EXPECT_EQ(data, 1UL);
      }
      // Only a successful "new" makes a third entry; a replacement leaves two whether it succeeded
      // or not.
      EXPECT_EQ(slottree_length(tree.get()), slot[0] == 'n' && added ? 3UL : 2UL);
    });
  }
}

TEST(SlotTreeHandles, HeapExhaustionWhileCopyingAnswersNullOrAWholeCopy) {
  // Built before the sweep, so the source is complete in each run and the copying is what meets
  // the failures.
  Tree source;
  Fill(source.get(), {{"a", "1"}, {"b", "2"}, {"c", nullptr}, {"d", "4"}});
  std::vector<Entry> entries = Entries(source.get());
  ztest::SweepAllocationFailures([&](unsigned long) {
    Tree copy(slottree_copy(source.get()));
    // A copy that is not null must be whole: a partly filled tree is not an accepted answer.
    if (copy.get() != nullptr) {
      EXPECT_EQ(Entries(copy.get()), entries);
    }
    EXPECT_EQ(Entries(source.get()), entries);
  });
}

}  // namespace

namespace {

TEST(SlotTreeHandles, DataLookupWithoutAPlaceForTheWordAnswersPresence) {
  ztest::HeapScope heap;
  Tree tree;
  ASSERT_EQ(slottree_add_value(tree.get(), "Width", "10", 4), 1);
  // Null is accepted for the place of the data word, so a caller can ask for presence alone: 1 if
  // the slot is there, 0 if not.
  EXPECT_EQ(slottree_get_data(tree.get(), "width", nullptr), 1);
  EXPECT_EQ(slottree_get_data(tree.get(), "height", nullptr), 0);
}

}  // namespace
