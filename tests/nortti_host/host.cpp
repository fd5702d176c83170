// host.cpp - a host built without type information (-fno-rtti): its own lists, one derived
// from CDLList and an empty subclass of CStrPairList, passed to every call that takes a
// list, with the answers the headers give. Its exit status is the number of failed checks.
#include <cstdio>
#include <cstring>
#include <string>

#include "zolista/dllist.h"
#include "zolista/pairlist.h"
#include "zolista/strlist.h"

#if defined(__GXX_RTTI) || defined(__cpp_rtti)
#error "this host is built with -fno-rtti"
#endif

namespace {

int failures = 0;

void Check(bool ok, const char* what, int line) {
  if (ok) return;
  ++failures;
  std::fprintf(stderr, "host.cpp:%d: %s\n", line, what);
}
#define CHECK(condition) Check((condition), #condition, __LINE__)

// The host's list of texts it does not own.
class HostList : public CDLList {
 public:
  ~HostList() override { RemoveAll(); }
  void DeleteItem(void*) override {}
  void* CopyItem(const void* item) override { return const_cast<void*>(item); }
  int CompareItem(const void* a, const void* b) override {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
  }
};

// A string pair list of the host's, adding nothing.
class HostPairs : public CStrPairList {};

// The texts of a list of texts, "a,b,".
std::string Texts(CDLList& list) {
  std::string texts;
  for (CListNode* n = list.GetFirst(); n != nullptr; n = list.GetNext(n))
    texts += std::string(static_cast<const char*>(n->Item())) + ",";
  return texts;
}

// The pairs of a string pair list, "info=value/data,".
std::string Pairs(CStrPairList& list) {
  std::string pairs;
  for (CListNode* n = list.GetFirst(); n != nullptr; n = list.GetNext(n))
    pairs += std::string(CStrPairList::ToInfoString(n->Item())) + "=" +
             CStrPairList::ToValueString(n->Item()) + "/" + std::to_string(n->Data()) + ",";
  return pairs;
}

char kB[] = "b", kA[] = "a", k10[] = "10", k9[] = "9";

void FillPairs(CStrPairList& list) {
  char info[] = "width", value[] = "10", other[] = "unit", mm[] = "mm";
  list.Append(info, value, 1);
  list.Append(other, mm, 2);
}

// Lists of texts into lists of texts: the items are texts on both sides.
void TextsIntoTexts() {
  HostList host;
  host.Append(kB, 0);
  host.Append(kA, 0);
  CStrList strings;
  strings.AppendList(host, 0);
  CHECK(Texts(strings) == "b,a,");
  strings.AppendSortList(host);
  CHECK(Texts(strings) == "a,b,b,a,");
  HostList more;
  more.AppendList(host, 1);
  CHECK(Texts(more) == "b,a,");
  more.AppendList(host, 1);  // every item already there
  CHECK(Texts(more) == "b,a,");
  more.AppendSortList(host);
  CHECK(Texts(more) == "a,b,b,a,");
  HostList from_strings;
  from_strings.AppendList(strings, 0);
  CHECK(Texts(from_strings) == "a,b,b,a,");
  HostList numbers;
  numbers.Append(k10, 0);
  numbers.Append(k9, 0);
  CSortedIntegerStrList sorted;
  sorted.AppendList(numbers, 0);
  CHECK(Texts(sorted) == "9,10,");
}

// A list that is not a pair list, where a pair list is expected: refused, nothing appended.
void TextsIntoPairs() {
  HostList host;
  host.Append(kB, 0);
  CStrPairList library;
  FillPairs(library);
  HostPairs hosts;
  FillPairs(hosts);
  for (CStrPairList* target : {&library, static_cast<CStrPairList*>(&hosts)}) {
    target->AppendList(host, 0);
    target->AppendList(host, 1);
    target->AppendSortList(host);
    CHECK(Pairs(*target) == "width=10/1,unit=mm/2,");
  }
}

// Pair lists of the host's and of the library into each other: copies of every pair.
void PairsIntoPairs() {
  HostPairs hosts;
  FillPairs(hosts);
  CStrPairList library;
  library.AppendList(hosts, 0);
  CHECK(Pairs(library) == "width=10/1,unit=mm/2,");
  library.AppendList(hosts, 1);  // both infos already there
  CHECK(Pairs(library) == "width=10/1,unit=mm/2,");
  library.AppendSortList(hosts);
  CHECK(Pairs(library) == "unit=mm/2,width=10/1,width=10/1,unit=mm/2,");
  HostPairs more;
  more.AppendList(library, 0);
  CHECK(Pairs(more) == Pairs(library));
  more.AppendSortList(hosts);
  CHECK(Pairs(more) == "unit=mm/2,unit=mm/2,width=10/1,width=10/1,width=10/1,unit=mm/2,");
  hosts.AppendList(hosts, 0);  // into itself: the pairs present at the call
  CHECK(Pairs(hosts) == "width=10/1,unit=mm/2,width=10/1,unit=mm/2,");
}

// Copies of a host's pair list.
void CopiesOfPairs() {
  HostPairs hosts;
  FillPairs(hosts);
  CStrPairList copy(hosts);
  CHECK(Pairs(copy) == "width=10/1,unit=mm/2,");
  CStrPairList assigned;
  assigned = hosts;
  CHECK(Pairs(assigned) == "width=10/1,unit=mm/2,");
  CStrPairList* made = hosts.Copy();
  CHECK(made != nullptr && Pairs(*made) == "width=10/1,unit=mm/2,");
  if (made != nullptr) made->AppendList(hosts, 0);
  CHECK(made != nullptr && Pairs(*made) == "width=10/1,unit=mm/2,width=10/1,unit=mm/2,");
  delete made;
}

}  // namespace

int main() {
  TextsIntoTexts();
  TextsIntoPairs();
  PairsIntoPairs();
  CopiesOfPairs();
  std::printf("%d failed checks\n", failures);
  return failures;
}
