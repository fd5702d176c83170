// cookbook.cpp - short tasks a host does with the library, one function each. The guide's
// Cookbook page shows each part between its [name] markers, and what it prints from the same
// markers in cookbook.expected.
//! [headers]
#include <cstdio>
#include <string>

#include "zolista/bstree.h"       // CBSTStrPair
#include "zolista/idlist.h"       // CIdList
#include "zolista/ranges.h"       // zolista::pairs, zolista::ids
#include "zolista/strlist.h"      // CStrList
#include "zolista/strlistpair.h"  // CzoStrListPair
#include "zolista/zolista.h"      // the report handler functions
#include "zolista/zostring.h"     // CzoString
//! [headers]

namespace {

//! [load]
// The text of a hand-written settings file, as the host read it.
const char kSettingsFile[] =
    "# window\n"
    "Width=640\n"
    "Height=480\n"
    "\n"
    "Title=Main window\n";

void LoadSettings(CzoStrListPair& settings) {
  settings.SetDelimiters("=", "\n");
  // A hand-written file: the row-by-row reader skips the blank line; the comment line becomes
  // a slot with an empty value, so drop it after reading.
  settings.AddTextBlobWithWorkaround(kSettingsFile);
  settings.DeleteSlot("# window");
  std::printf("load: %lu settings\n", settings.GetLength());
}
//! [load]

//! [lookup]
void LookUp(CzoStrListPair& settings) {
  unsigned long data = 0;
  const char* title = settings.GetValue("Title", &data);  // null when absent
  CzoString width;                                        // a copy of one's own
  int found = settings.GetValue("Width", width, &data);
  char height[16];  // into a buffer, cut to fit
  settings.GetValue("Height", height, sizeof height, &data);
  int absent = settings.IsMember("title");  // slot names match exactly: 0
  std::printf("lookup: %s, %s (%d), %s, title %d\n", title, width.Text(), found, height, absent);
}
//! [lookup]

//! [write]
void ChangeAndWriteBack(CzoStrListPair& settings) {
  settings.SetValue("Width", "800", 0);  // present: replaced in place
  settings.SetValue("Depth", "24", 0);   // new: appended at the end
  settings.DeleteSlot("Height");
  CzoString blob;
  settings.GetTextBlob(blob);  // Width=800, Title=..., Depth=24 on three rows
  std::printf("write:\n%s\n", blob.Text());
}
//! [write]

//! [sort]
void SortByValue() {
  CzoStrListPair sizes;
  sizes.SetDelimiters("=", "\n");
  sizes.AddTextBlob("small=10\nlarge=100\nmedium=50");
  sizes.SortByValueAsNumber();  // by the number each value spells: 10, 50, 100
  CzoString names;
  sizes.GetSlots(names, ",");
  std::printf("sort: %s\n", names.Text());
}
//! [sort]

//! [iterate]
void Iterate(CzoStrListPair& settings) {
  std::printf("iterate:");
  for (auto [slot, value] : zolista::pairs(settings)) std::printf(" %s=%s", slot, value);
  std::printf("\n");
}
//! [iterate]

//! [tree]
void CopyTree() {
  CBSTStrPair colours;
  colours.Add("red", "#f00", 1);
  colours.Add("Blue", "#00f", 2);
  CBSTStrPair copy(colours);  // a deep copy: its own strings, balanced
  colours.Delete("red");
  std::string walk;
  for (auto [slot, value] : zolista::pairs(copy))  // ascending slots, case ignored
    walk += std::string(slot) + "=" + value + " ";
  std::printf("tree: %s(%lu left in the original)\n", walk.c_str(), colours.Nodes());
}
//! [tree]

//! [ids]
void KeepIds() {
  CIdList open;
  open.AddSorted(42, 0x1000);  // identifier 42 with its data word
  open.AddSorted(7, 0x2000);
  open.AddSorted(42, 0x3000);  // present: only its data word changes
  unsigned long data = 0;
  open.GetData(42, data);
  std::printf("ids: 42 -> %#lx; in order:", data);
  for (auto [id, word] : zolista::ids(open)) std::printf(" %lu (%#lx)", id, word);
  std::printf("\n");
}
//! [ids]

//! [report]
// A host without a console collects report lines for its own log window.
void CollectReport(const char* line, void* context) {
  static_cast<std::string*>(context)->append(line);
}

void ReportToTheHost() {
  std::string log;
  // Whatever handler was in force (another part of the host may have set one) is saved with
  // its context, and both are put back afterwards.
  void* previous_context = nullptr;
  zolista_report_handler previous = zolista_get_report_handler(&previous_context);
  zolista_set_report_handler(CollectReport, &log);
  CStrList list;
  list.Inspect(nullptr);  // a broken precondition: one line to the handler
  zolista_set_report_handler(previous, previous_context);
  void* context = nullptr;
  const bool restored =
      zolista_get_report_handler(&context) == previous && context == previous_context;
  std::printf("report: %s", log.c_str());
  std::printf("report: previous handler and context back: %s\n", restored ? "yes" : "no");
}
//! [report]

}  // namespace

//! [main]
int main() {
  CzoStrListPair settings;
  LoadSettings(settings);
  LookUp(settings);
  ChangeAndWriteBack(settings);
  SortByValue();
  Iterate(settings);
  CopyTree();
  KeepIds();
  ReportToTheHost();
  return 0;
}
//! [main]
