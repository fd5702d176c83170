// report_sites.h - every report the library can write, each raised through public operations,
// with the exact line it writes. Shared by the report tests and the report host program.
#ifndef ZOLISTA_TESTS_REPORT_SITES_H
#define ZOLISTA_TESTS_REPORT_SITES_H

#include <cstdio>
#include <string>
#include <vector>

#include "report.h"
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

// The line a report site writes, read from the library's own table of sites.
inline std::string Line(const zl::ReportSite& site) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s: %s, file %s, line %d\n",
                site.kind == zl::Report::kPrecondition ? "Precondition violated" : "Check failed",
                site.expression, site.file, site.line);
  return buffer;
}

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
       Line(zl::site::kListSentinel)},
      {"list Remove(null)", [] { PlainList().Remove(nullptr); }, Line(zl::site::kRemoveItemNode)},
      {"list Remove(sentinel)",
       [] {
         PlainList list;
         list.Append(&item, 0);
         list.Remove(list.GetLast());
       },
       Line(zl::site::kRemoveItemNode)},
      {"list Insert(null, ...)", [] { PlainList().Insert(nullptr, &item, 0); },
       Line(zl::site::kLinkBefore)},
      {"list node not allocated",
       [] {
         PlainList list;
         WithFirstAllocationRefused([&] { list.Append(&item, 0); });
       },
       Line(zl::site::kLinkNode)},
      {"list Inspect(null)", [] { PlainList().Inspect(nullptr); }, Line(zl::site::kInspectNode)},
      {"list forThis(null, node)",
       [] {
         PlainList list;
         list.Append(&item, 0);
         list.forThis(nullptr, list.GetFirst());
       },
       Line(zl::site::kForThisFunction)},
      {"list forThis(action, null)", [] { PlainList().forThis(Touch, nullptr); },
       Line(zl::site::kForThisNode)},
      {"list firstThat(null)", [] { PlainList().firstThat(nullptr, nullptr); },
       Line(zl::site::kListFirstThat)},
      {"list lastThat(null)", [] { PlainList().lastThat(nullptr, nullptr); },
       Line(zl::site::kListLastThat)},
      {"tree node not allocated by Place",
       [] {
         PlainTree tree;
         tree.Place(&item, 0);
         WithFirstAllocationRefused([&] { tree.Place(&other, 0); });
       },
       Line(zl::site::kTreeNode)},
      {"tree node not allocated by the constructor",
       [] { WithFirstAllocationRefused([] { PlainTree tree(&item, 0); }); },
       Line(zl::site::kTreeNode)},
      {"tree LeftInorder(null)", [] { PlainTree().LeftInorder(nullptr, nullptr); },
       Line(zl::site::kLeftInorder)},
      {"tree RightInorder(null)", [] { PlainTree().RightInorder(nullptr, nullptr); },
       Line(zl::site::kRightInorder)},
      {"tree firstThat(null)", [] { PlainTree().firstThat(nullptr, nullptr); },
       Line(zl::site::kTreeFirstThat)},
      {"tree lastThat(null)", [] { PlainTree().lastThat(nullptr, nullptr); },
       Line(zl::site::kTreeLastThat)},
  };
}

}  // namespace report_sites

#endif  // ZOLISTA_TESTS_REPORT_SITES_H
