// report_sites.h - every report the library can write, each raised through public operations,
// with the exact line it writes. Shared by the report tests and the report host program.
#ifndef ZOLISTA_TESTS_REPORT_SITES_H
#define ZOLISTA_TESTS_REPORT_SITES_H

#include <cstdio>
#include <string>
#include <vector>

#include "zolista/bstree.h"
#include "zolista/dllist.h"
#include "zolista/heap_hooks.h"

namespace report_sites {

// A list that neither copies nor releases its items: each insertion takes exactly one
// allocation, its node.
class PlainList : public CDLList {
 public:
  ~PlainList() override { RemoveAll(); }
  void DeleteItem(void*) override {}
  void* CopyItem(const void* item) override { return const_cast<void*>(item); }
  int CompareItem(const void* a, const void* b) override { return a == b ? 0 : a < b ? -1 : 1; }
};

// A tree of pointer keys that owns nothing: each placement takes exactly one allocation.
class PlainTree : public CBSTree {
 public:
  PlainTree() = default;
  PlainTree(void* item, unsigned long data) : CBSTree(item, data) {}
  ~PlainTree() { DeleteAll(); }
  void* CopyItem(void* item) override { return item; }
  void DeleteItem(void*) override {}
  int CompareKey(const void* a, const void* b) const override {
    return a == b ? 0 : a < b ? -1 : 1;
  }
};

inline std::string Line(const char* kind, const char* expression, const char* file, int line) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s: %s, file %s, line %d\n", kind, expression, file, line);
  return buffer;
}
inline std::string Precondition(const char* expression, const char* file, int line) {
  return Line("Precondition violated", expression, file, line);
}
inline std::string Check(const char* expression, const char* file, int line) {
  return Line("Check failed", expression, file, line);
}

const char kDllist[] = "SOURCE\\DLLIST";
const char kBstree[] = "SOURCE\\BStree";

// Runs `body` with the next library allocation refused.
template <class Body>
void WithFirstAllocationRefused(Body body) {
  zolista_heap_fail(1, 0);
  body();
  zolista_heap_fail(0, 0);
}

inline void Touch(const void*, void*) {}

// One report site: the operation that raises its report once, and the line.
struct Site {
  const char* name;
  void (*raise)();
  std::string line;
};

inline std::vector<Site> AllSites() {
  static int item = 1, other = 2;
  return {
      {"list without its sentinel", [] { WithFirstAllocationRefused([] { PlainList list; }); },
       Check("m_phead != 0", kDllist, 17)},
      {"list Remove(null)", [] { PlainList().Remove(nullptr); },
       Precondition("node != 0 && node != m_phead", kDllist, 427)},
      {"list Remove(sentinel)",
       [] {
         PlainList list;
         list.Append(&item, 0);
         list.Remove(list.GetLast());
       },
       Precondition("node != 0 && node != m_phead", kDllist, 427)},
      {"list Insert(null, ...)", [] { PlainList().Insert(nullptr, &item, 0); },
       Precondition("before != 0", kDllist, 405)},
      {"list node not allocated",
       [] {
         PlainList list;
         WithFirstAllocationRefused([&] { list.Append(&item, 0); });
       },
       Check("newNode != 0", kDllist, 406)},
      {"list Inspect(null)", [] { PlainList().Inspect(nullptr); },
       Precondition("node != 0", kDllist, 84)},
      {"list forThis(null, node)",
       [] {
         PlainList list;
         list.Append(&item, 0);
         list.forThis(nullptr, list.GetFirst());
       },
       Precondition("iterFunc != 0", kDllist, 598)},
      {"list forThis(action, null)", [] { PlainList().forThis(Touch, nullptr); },
       Precondition("node!= 0", kDllist, 599)},
      {"list firstThat(null)", [] { PlainList().firstThat(nullptr, nullptr); },
       Precondition("match != 0", kDllist, 551)},
      {"list lastThat(null)", [] { PlainList().lastThat(nullptr, nullptr); },
       Precondition("match != 0", kDllist, 579)},
      {"tree node not allocated by Place",
       [] {
         PlainTree tree;
         tree.Place(&item, 0);
         WithFirstAllocationRefused([&] { tree.Place(&other, 0); });
       },
       Check("pNewnode != 0", kBstree, 145)},
      {"tree node not allocated by the constructor",
       [] { WithFirstAllocationRefused([] { PlainTree tree(&item, 0); }); },
       Check("pNewnode != 0", kBstree, 145)},
      {"tree LeftInorder(null)", [] { PlainTree().LeftInorder(nullptr, nullptr); },
       Precondition("action != 0", kBstree, 110)},
      {"tree RightInorder(null)", [] { PlainTree().RightInorder(nullptr, nullptr); },
       Precondition("action != 0", kBstree, 116)},
      {"tree firstThat(null)", [] { PlainTree().firstThat(nullptr, nullptr); },
       Precondition("match != 0", kBstree, 127)},
      {"tree lastThat(null)", [] { PlainTree().lastThat(nullptr, nullptr); },
       Precondition("match != 0", kBstree, 133)},
  };
}

}  // namespace report_sites

#endif  // ZOLISTA_TESTS_REPORT_SITES_H
