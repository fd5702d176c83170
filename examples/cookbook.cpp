// cookbook.cpp - short tasks a host does with the library, one function each. The guide's
// Cookbook page shows each part between its [name] markers.
#include <cstdio>
#include <string>

#include "zolista/bstree.h"
#include "zolista/idlist.h"
#include "zolista/ranges.h"
#include "zolista/strlistpair.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"

namespace {

const char kSettingsFile[] =
    "# window\n"
    "Width=640\n"
    "Height=480\n"
    "\n"
    "Title=Main window\n";

void LoadSettings(CzoStrListPair& settings) {
  //! [load]
  settings.SetDelimiters("=", "\n");
  // A hand-written file: the row-by-row reader skips the blank line; the comment line becomes
  // a slot with an empty value, so drop it after reading.
  settings.AddTextBlobWithWorkaround(kSettingsFile);
  settings.DeleteSlot("# window");
  //! [load]
  std::printf("load: %lu settings\n", settings.GetLength());
}

void LookUp(CzoStrListPair& settings) {
  //! [lookup]
  unsigned long data = 0;
  const char* title = settings.GetValue("Title", &data);  // null when absent
  CzoString width;                                        // a copy of one's own
  int found = settings.GetValue("Width", width, &data);
  char height[16];  // into a buffer, cut to fit
  settings.GetValue("Height", height, sizeof height, &data);
  int absent = settings.IsMember("title");  // slot names match exactly: 0
  //! [lookup]
  std::printf("lookup: %s, %s (%d), %s, title %d\n", title, width.Text(), found, height, absent);
}

void ChangeAndWriteBack(CzoStrListPair& settings) {
  //! [write]
  settings.SetValue("Width", "800", 0);  // present: replaced in place
  settings.SetValue("Depth", "24", 0);   // new: appended at the end
  settings.DeleteSlot("Height");
  CzoString blob;
  settings.GetTextBlob(blob);  // Width=800, Title=..., Depth=24 on three rows
  //! [write]
  std::printf("write:\n%s\n", blob.Text());
}

void SortByValue() {
  //! [sort]
  CzoStrListPair sizes;
  sizes.SetDelimiters("=", "\n");
  sizes.AddTextBlob("small=10\nlarge=100\nmedium=50");
  sizes.SortByValueAsNumber();  // by the number each value spells: 10, 50, 100
  CzoString names;
  sizes.GetSlots(names, ",");
  //! [sort]
  std::printf("sort: %s\n", names.Text());
}

void Iterate(CzoStrListPair& settings) {
  std::printf("iterate:");
  //! [iterate]
  for (auto [slot, value] : zolista::pairs(settings)) std::printf(" %s=%s", slot, value);
  //! [iterate]
  std::printf("\n");
}

void CopyTree() {
  //! [tree]
  CBSTStrPair colours;
  colours.Add("red", "#f00", 1);
  colours.Add("Blue", "#00f", 2);
  CBSTStrPair copy(colours);  // a deep copy: its own strings, balanced
  colours.Delete("red");
  std::string walk;
  for (auto [slot, value] : zolista::pairs(copy))  // ascending slots, case ignored
    walk += std::string(slot) + "=" + value + " ";
  //! [tree]
  std::printf("tree: %s(%lu left in the original)\n", walk.c_str(), colours.Nodes());
}

void KeepIds() {
  //! [ids]
  CIdList open;
  open.AddSorted(42, 0x1000);  // identifier 42 with its data word
  open.AddSorted(7, 0x2000);
  open.AddSorted(42, 0x3000);  // present: only its data word changes
  unsigned long data = 0;
  open.GetData(42, data);
  //! [ids]
  std::printf("ids: 42 -> %#lx; in order:", data);
  for (auto [id, word] : zolista::ids(open)) std::printf(" %lu (%#lx)", id, word);
  std::printf("\n");
}

//! [report]
// A host without a console collects report lines for its own log window.
void CollectReport(const char* line, void* context) {
  static_cast<std::string*>(context)->append(line);
}
//! [report]

void ReportToTheHost() {
  std::string log;
  //! [report-install]
  zolista_report_handler previous = zolista_set_report_handler(CollectReport, &log);
  CStrList list;
  list.Inspect(nullptr);  // a broken precondition: one line to the handler
  zolista_set_report_handler(previous, nullptr);
  //! [report-install]
  std::printf("report: %s", log.c_str());
}

}  // namespace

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
