// test_guide.cpp - the user's guide's claims, read from the guide itself: every row of the
// blob readers' table in docs/guide/blob.md is run against the container, so the page cannot
// drift from what the readers do (test_guide_html.cpp reads the same table from the HTML);
// and the Concepts page's rule for out-parameters, checked lookup by lookup.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "blob_table.h"
#include "gtest/gtest.h"
#include "zolista/bstree.h"
#include "zolista/idlist.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zolista.h"
#include "ztest.h"

namespace {

TEST(GuideBlobTable, EveryRowIsWhatTheReaderDoes) {
  std::ifstream page(ZTEST_DOCS_DIR "/guide/blob.md", std::ios::binary);
  ASSERT_TRUE(page) << "cannot open " ZTEST_DOCS_DIR "/guide/blob.md";
  std::string problem;
  const std::vector<ztest::BlobRow> rows = ztest::BlobRowsFromMarkdown(page, problem);
  ASSERT_TRUE(problem.empty()) << problem;
  for (const ztest::BlobRow& row : rows) ztest::ExpectReaderDoes(row);
}

// Concepts: a lookup that fails leaves its out-parameter as it was, except for the lookups the
// page names, which write 0. Each failing lookup here starts from a word it must not invent.
TEST(GuideOutParameters, AFailedLookupLeavesThemSaveTheNamedExceptions) {
  constexpr unsigned long kBefore = 0xC0FFEE;
  char absent[] = "absent";
  struct Lookup {
    const char* name;
    std::function<void(unsigned long&)> fail;
    unsigned long after;
  };
  const Lookup lookups[] = {
      {"CDLList::GetData",
       [](unsigned long& out) {
         CStrList l;
         l.Append("a", 1);
         l.GetData(const_cast<char*>("b"), out);
       },
       kBefore},
      {"CDLList::GetIndex",
       [](unsigned long& out) {
         CStrList l;
         l.Append("a", 1);
         l.GetIndex(const_cast<char*>("b"), out);
       },
       kBefore},
      {"CStrList::GetTextAt",
       [](unsigned long& out) {
         CStrList l;
         l.Append("a", 1);
         l.GetTextAt(1, &out);
       },
       kBefore},
      {"CBSTStrPair::GetValue",
       [&](unsigned long& out) {
         CBSTStrPair t;
         t.GetValue(absent, &out);
       },
       kBefore},
      {"CBSTStrPair::GetData",
       [&](unsigned long& out) {
         CBSTStrPair t;
         t.GetData(absent, out);
       },
       kBefore},
      {"CzoStrListPair::GetSlotAt",
       [](unsigned long& out) {
         CzoStrListPair p;
         p.SetValue("a", "1", 1);
         p.GetSlotAt(1, &out);
       },
       kBefore},
      {"CzoStrListPair::GetValue",
       [](unsigned long& out) {
         CzoStrListPair p;
         p.SetValue("a", "1", 1);
         p.GetValue("b", &out);
       },
       kBefore},
      {"CzoStrListPair::GetValue(CzoString)",
       [](unsigned long& out) {
         CzoStrListPair p;
         CzoString v;
         p.GetValue("b", v, &out);
       },
       kBefore},
      {"CzoStrListPair::GetValue(buffer)",
       [](unsigned long& out) {
         CzoStrListPair p;
         char b[4];
         p.GetValue("b", b, 4, &out);
       },
       kBefore},
      {"list2_get_item",
       [](unsigned long& out) {
         void* l = list2_create();
         list2_get_item(l, 0, &out);
         list2_delete(l);
       },
       kBefore},
      {"list2_pop_first",
       [](unsigned long& out) {
         void* l = list2_create();
         list2_pop_first(l, &out);
         list2_delete(l);
       },
       kBefore},
      {"list2_get_slot_value",
       [](unsigned long& out) {
         void* s = list2_create();
         void* v = list2_create();
         list2_get_slot_value(s, v, "a", &out);
         list2_delete(v);
         list2_delete(s);
       },
       kBefore},
      {"slottree_get_data",
       [](unsigned long& out) {
         void* t = slottree_create();
         slottree_get_data(t, "a", &out);
         slottree_delete(t);
       },
       kBefore},
      {"slottree_get_value",
       [](unsigned long& out) {
         void* t = slottree_create();
         slottree_get_value(t, "a", &out);
         slottree_delete(t);
       },
       kBefore},
      // The exceptions the page names.
      {"CIdList::GetData",
       [](unsigned long& out) {
         CIdList l;
         l.AddSorted(1, 1);
         l.GetData(2, out);
       },
       0},
      {"CIdList::GetIndex",
       [](unsigned long& out) {
         CIdList l;
         l.AddSorted(1, 1);
         l.GetIndex(2, out);
       },
       0},
      {"CIdList::GetAt",
       [](unsigned long& out) {
         CIdList l;
         l.AddSorted(1, 1);
         l.GetAt(1, nullptr, &out);
       },
       0},
  };
  for (const Lookup& lookup : lookups) {
    ztest::HeapScope heap;
    unsigned long out = kBefore;
    lookup.fail(out);
    EXPECT_EQ(out, lookup.after) << lookup.name;
  }
}

}  // namespace
