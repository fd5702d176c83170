// A host written the way ordinary C++ is written: string literals for texts, const objects
// read and copied, the classes in standard containers, literal data words, loops with the
// lengths' own type. It is compiled with the strictest common warnings as errors, so a header
// that warns, or a call that needs a cast, fails the build; what it prints is compared with
// strict_host.expected.

// CIdList and CBSTStrPair have virtual operations and, for the layout of their virtual
// tables, no virtual destructor: clang warns wherever a standard container destroys one
// (-Wdelete-non-abstract-non-virtual-dtor, raised inside the container's own header, so it
// must be silenced before that header), g++ does not. A container's element is always of the
// exact type, so the destruction is sound.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdelete-non-abstract-non-virtual-dtor"
#endif

#include <cstdio>
#include <utility>
#include <vector>

#include "zolista/bstree.h"
#include "zolista/dllist.h"
#include "zolista/idlist.h"
#include "zolista/pairlist.h"
#include "zolista/ranges.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"

namespace {

const char* shown(const char* text) { return text != nullptr ? text : "(null)"; }

template <class T>
std::vector<T> Container(const T& first) {
  return std::vector<T>{first, first};
}

// Every read of a const string list, and its positions in the lengths' type.
void show_list(const char* name, const CStrList& list) {
  std::printf("%s (%lu):", name, list.GetLength());
  for (unsigned long i = 0; i < list.GetLength(); ++i) {
    unsigned long data = 0;
    const char* text = list.GetTextAt(i, &data);
    std::printf(" %s/%lu", text, data);
  }
  std::printf("\n");
}

void string_lists() {
  CStrList list;
  list.Append("red", 1);
  list.Prepend("green", 2);
  list.InsertAt(1, "blue", 3);
  list.SetData("red", 10);
  const CStrList& view = list;
  show_list("list", view);
  unsigned long data = 0, index = 0;
  const int found = view.GetIndex("blue", index);
  const int hasData = view.GetData("red", data);
  std::printf("member blue %d, pos red %ld, index %d/%lu, data %d/%lu, text index %ld\n",
              view.IsMember("BLUE"), view.FindPos("red"), found, index, hasData, data,
              view.GetTextIndex("green"));
  CzoString joined;
  view.GetTextList(joined, ",");
  char buffer[32];
  view.GetTextList(buffer, sizeof buffer, ";");
  std::printf("joined %s | %s (%lu bytes)\n", joined.Text(), buffer, view.GetTextListLen(";"));

  const CStrList copy(view);  // a const list copied
  CStrList assigned;
  assigned = copy;
  const int equal = copy == assigned;
  const int deleted = assigned.Delete("red");
  std::printf("copies equal %d, delete red %d, now equal %d\n", equal, deleted, copy == assigned);

  std::vector<CStrList> lists(2, copy);  // lists in a standard container
  lists.push_back(assigned);
  lists[0].Append("extra", 0);
  for (const CStrList& each : lists) show_list("vector", each);

  CSortedIntegerStrList numbers;
  numbers.Append("30", 0);
  numbers.AddSortedAsNumber("4", 0);
  numbers.Append("200", 0);
  const CSortedIntegerStrList sortedCopy(numbers);
  std::vector<CSortedIntegerStrList> sorted{sortedCopy};
  show_list("sorted", sorted.front());
  for (const auto& [text, word] : zolista::texts(numbers)) std::printf("[%s %lu]", text, word);
  std::printf("\n");
}

void pair_lists() {
  CStrPairList pairs;
  pairs.Append("width", "10", 1);
  pairs.Prepend("unit", "mm", 2);
  const CStrPairList copy(pairs);
  std::vector<CStrPairList> all{copy, pairs};
  std::printf("pairs %lu, width -> %s, mm <- %s\n", all.back().GetLength(),
              static_cast<const char*>(all.back().GetValue("WIDTH")),
              static_cast<const char*>(all.front().GetInfo("mm")));
  for (auto [info, value] : zolista::pairs(pairs)) std::printf("<%s=%s>", info, value);
  std::printf("\n");
  CStrList infos, values;
  infos.Append("a", 0);
  values.Append("1", 0);
  const CStrList& constInfos = infos;
  const CStrList& constValues = values;
  const CStrPairList zipped(constInfos, constValues);
  const CListNode* first = zipped.GetFirst();
  const CPairNode* record = static_cast<const CPairNode*>(first->Item());
  std::printf("zipped %s=%s data %lu\n", static_cast<const char*>(record->Info()),
              static_cast<const char*>(record->Value()), first->Data());
}

void id_lists() {
  CIdList ids;
  ids.Append(7, 70);
  ids.Append(3, 30);
  ids.SetData(7, 0x10);  // a literal data word
  const CIdList copy(ids);
  const std::vector<CIdList> all = Container<CIdList>(copy);
  const CIdList& view = all.front();
  for (unsigned long i = 0; i < view.GetLength(); ++i) {
    unsigned long id = 0, data = 0;
    view.GetAt(i, &id, &data);
    std::printf("id %lu data %lu; ", id, data);
  }
  unsigned long data = 0, index = 0;
  const int hasData = view.GetData(3, data);
  const int found = view.GetIndex(7, index);
  std::printf("member %d, pos %ld, data %d/%lu, index %d/%lu\n", view.IsMember(7), view.FindPos(7),
              hasData, data, found, index);
}

void trees() {
  CBSTStrPair tree("red", "#f00", 1);
  tree.Add("green", "#0f0", 2);
  tree.Add("blue", "#00f", 3);
  tree.Replace("red", "#ff0000", 4);
  tree.Delete("green");
  const CBSTStrPair copy(tree);
  const std::vector<CBSTStrPair> all = Container<CBSTStrPair>(copy);
  const CBSTStrPair& view = all.front();
  unsigned long redData = 0, blueData = 0;
  const char* red = view.GetValue("RED", &redData);
  const int hasBlue = view.GetData("blue", blueData);
  const CPairNode* lowest = static_cast<const CPairNode*>(view.GetRank(1)->Item());
  std::printf("tree %lu: red %s data %lu, blue data %d/%lu, rank 1 %s\n", view.Nodes(), red,
              redData, hasBlue, blueData, static_cast<const char*>(lowest->Info()));
  for (auto [slot, value] : zolista::pairs(view)) std::printf("{%s %s}", slot, value);
  std::printf("\n");
}

void container() {
  CzoStrListPair pairs;
  pairs.SetDelimiters("=", "\n");
  pairs.AddTextBlob("Width=10\nUnit=mm");
  pairs.SetValue("Height", "25", 7);
  const CzoStrListPair copy(pairs);  // a const container copied
  CzoStrListPair assigned;
  assigned = copy;
  std::vector<CzoStrListPair> all{copy, assigned};
  all.emplace_back(pairs);
  const CzoStrListPair& view = all.back();
  for (unsigned long i = 0; i < view.GetLength(); ++i)
    std::printf("%s=%s/%lu ", view.GetSlotAt(i), view.GetValueAt(i), view.GetDataAt(i));
  for (std::size_t i = 0; i < 1; ++i) std::printf("first %s ", view.GetSlotAt(i));
  for (long i = 2; i >= 0; --i) std::printf("%s ", pairs.GetSlotAt(i));
  std::printf("none %s\n", shown(view.GetSlotAt(-1)));
  unsigned long data = 0;
  CzoString blob;
  view.GetTextBlob(blob);
  const char* height = view.GetValue("Height", &data);
  std::printf("Height %s/%lu, member %d, equal %d, blob %lu bytes:\n%s\n", height, data,
              view.IsMember("Unit"), view == copy, view.GetTextBlobLen(), blob.Text());
  CStrList slots, values;
  view.LoadAllSlots(slots, values);
  const CStrList& constSlots = slots;
  const CStrList& constValues = values;
  const CzoStrListPair fromLists(constSlots, constValues);
  CzoString names;
  fromLists.GetSlots(names, ",");
  std::printf("from lists: %s\n", names.Text());
}

void strings() {
  const CzoString number("12.50");
  CzoString copy = number;
  copy += "0";
  copy.TrimTrailingZeroes();
  std::vector<CzoString> texts{number, copy};
  std::printf("numeric %d, %s -> %s, length %d\n", number.IsNumeric(), texts[0].Text(),
              texts[1].Text(), texts[1].GetLength());
}

// Each kind of argument a caller passes reaches one member, on every data model: every
// integer type as a position, and null pointer constants and writable texts where the
// classes also take read-only ones (those keep reaching the char* and void* members).
void argument_kinds() {
  CzoStrListPair pairs;
  pairs.Append("a", "1", 0);
  pairs.Append("b", "2", 0);
  CStrList& list = *new CStrList;
  list.Append("x", 4);
  const int i = 1;
  const long l = 1;
  const unsigned u = 1;
  const unsigned long ul = 1;
  const std::size_t z = 1;
  const long long ll = 1;
  const unsigned long long ull = 1;
  const short sh = 1;
  std::printf("positions: %s %s %s %s %s %s %s %s %s %s %s %s %s\n", pairs.GetSlotAt(1),
              pairs.GetSlotAt(1L), pairs.GetSlotAt(1U), pairs.GetSlotAt(1UL), pairs.GetSlotAt(i),
              pairs.GetValueAt(l), pairs.GetValueAt(u), pairs.GetValueAt(ul), pairs.GetValueAt(z),
              pairs.GetSlotAt(ll), pairs.GetSlotAt(ull), pairs.GetSlotAt(sh),
              pairs.GetSlotAt(sizeof(int) / sizeof(int)));
  std::printf("past the end: %s %s %s %s %lu, in a list: %s %s\n", shown(pairs.GetSlotAt(-1L)),
              shown(pairs.GetSlotAt(-1LL)), shown(pairs.GetSlotAt(ull << 40)),
              shown(pairs.GetValueAt(2U)), pairs.GetDataAt(5UL), list.GetTextAt(0L),
              shown(list.GetTextAt(z)));
  char writable[] = "x";
  char* none = nullptr;
  std::printf("null and writable texts: %d %d %d %d %ld %ld\n", list.Delete(nullptr),
              list.Delete(0), list.Delete(none), list.IsMember(writable), list.FindPos(writable),
              list.FindPos(static_cast<void*>(writable)));
  CBSTStrPair tree;
  unsigned long data = 0;
  std::printf("tree: %d %d %d %s\n", tree.Add(nullptr, writable, 1), tree.Add(writable, "v", 2),
              tree.Delete(nullptr), shown(tree.GetValue(nullptr, &data)));
  delete &list;
}

void c_interface() {
  void* slots = list2_create();
  void* values = list2_create();
  list2_add_slot_value(slots, values, "Width", "10", 1);
  list2_add_slot_value(slots, values, "Unit", "mm", 2);
  unsigned long unitData = 0, treeData = 0;
  const char* unit = list2_get_slot_value(slots, values, "UNIT", &unitData);
  void* tree = slottree_create();
  slottree_add_value(tree, "a", "1", 5);
  const char* a = slottree_get_value(tree, "A", &treeData);
  char* text = list2_to_list(slots);
  char first[16];
  list_get_first(text, first);
  std::printf("C: unit %s/%lu, %lu slots; tree a %s/%lu; text list %lu elements, first %s\n", unit,
              unitData, list2_length(slots), a, treeData, list_length(text), first);
  list_free(text);
  slottree_delete(tree);
  list2_delete(values);
  list2_delete(slots);
}

}  // namespace

int main() {
  string_lists();
  pair_lists();
  id_lists();
  trees();
  container();
  strings();
  argument_kinds();
  c_interface();
  return 0;
}
