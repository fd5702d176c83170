// A host built with another standard library, or another configuration of it, than the
// library's: it uses the classes whose headers no longer refuse it, and checks their answers.
#include <cstdio>
#include <cstring>

#include "zolista/bstree.h"
#include "zolista/dllist.h"
#include "zolista/idlist.h"
#include "zolista/pairlist.h"
#include "zolista/ranges.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zostring.h"

static int failures = 0;
// A failed check is printed and counted but does not stop the run, so one run shows every check
// that fails; main turns the count into the exit status.
static void expect(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

int main() {
  CStrList quick(true);
  quick.Append("Alpha", 1);
  quick.Append("beta", 2);
  expect(quick.IsMember("ALPHA") == 1 && quick.IsMember("gamma") == 0, "CStrList quick lookup");
  CStrList* copy = quick.Copy();
  // The null test comes first because the later operands dereference the copy, which the caller
  // must delete.
  expect(copy != nullptr && *copy == quick && copy->IsMember("BETA") == 1, "CStrList copy");
  delete copy;

  CSortedIntegerStrList sorted;
  for (const char* t : {"10", "9", "100", "-1"}) sorted.Append(t, 0);
  // Items sort by number, with the negative one last: 9, 10, 100, -1. "010" counts as a member
  // because it equals 10 as a number, though no such text was added.
  expect(std::strcmp(sorted.GetTextAt(0, nullptr), "9") == 0 &&
             std::strcmp(sorted.GetTextAt(3, nullptr), "-1") == 0 && sorted.IsMember("010") == 1,
         "CSortedIntegerStrList order");

  CIdList ids;
  ids.Append(5, 50);
  ids.Append(3, 30);
  // The largest 32-bit value must sort as unsigned, after 3 and 5, hence position 2 in the copy
  // below.
  ids.Append(4294967295UL, 1);
  unsigned long id = 0, data = 0;
  expect(ids.GetAt(0, &id, &data) != nullptr && id == 3 && data == 30 && ids.GetLength() == 3,
         "CIdList order");
  CIdList other(ids);
  expect(other.IsMember(5) == 1 && other.FindPos(4294967295UL) == 2, "CIdList copy");

  CzoString text("abc");
  text += "def";
  expect(std::strcmp(text.Text(), "abcdef") == 0, "CzoString");

  CBSTStrPair tree;
  char slot[] = "slot", value[] = "value";
  tree.Add(slot, value, 7);
  const char* found = tree.GetValue(slot, &data);
  expect(found != nullptr && std::strcmp(found, "value") == 0 && data == 7, "CBSTStrPair");

  CStrPairList pairs;
  pairs.Append(slot, value, 0);
  expect(pairs.GetLength() == 1, "CStrPairList");

  CzoStrListPair container;
  container.SetValue("slot", "value", 3);
  const char* got = container.GetValue("slot", &data);
  // data still holds 7 from the tree lookup, so 3 shows that this call wrote it.
  expect(got != nullptr && std::strcmp(got, "value") == 0 && data == 3, "CzoStrListPair");
  unsigned long walked = 0;
  // Each comparison adds 0 or 1: ids 3 and 5 count, 4294967295 adds nothing, giving 2.
  for (auto entry : zolista::ids(ids)) walked += entry.id == 3 || entry.id == 5;
  expect(walked == 2, "zolista::ids");
  std::printf("%s\n", failures == 0 ? "ok" : "failed");
  return failures == 0 ? 0 : 1;
}
