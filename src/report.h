// report.h - the library's two diagnostic reports.
//
// A precondition test checks an argument the caller must supply correctly; a check test
// checks the library's own state after an allocation. When the tested expression is false,
// one line goes to the host's report handler (by default std::cerr):
//   "Precondition violated: <expression>, file <file>, line <line>\n"
//   "Check failed: <expression>, file <file>, line <line>\n"
// and the operation goes on. The (expression text, file text, line) of every site are part of
// the message hosts see, so each site is named once, in the table below, with the texts and
// line it has always had, rather than derived from where the code stands.
#ifndef ZOLISTA_SRC_REPORT_H
#define ZOLISTA_SRC_REPORT_H

namespace zl {

// File texts of the two report families.
inline constexpr char kFileDllist[] = "SOURCE\\DLLIST";  // the doubly linked list
inline constexpr char kFileBstree[] = "SOURCE\\BStree";  // the binary search tree

enum class Report { kPrecondition, kCheck };

// One place in the library that reports: the kind of report, the expression text, the file
// text and the line of the message.
struct ReportSite {
  Report kind;
  const char* expression;
  const char* file;
  int line;
};

// The report sites, each named for the operation that reports and what it tests. The tests
// read this table too.
namespace site {
constexpr ReportSite kListSentinel = {Report::kCheck, "m_phead != 0", kFileDllist, 17};
constexpr ReportSite kRemoveItemNode = {Report::kPrecondition, "node != 0 && node != m_phead",
                                        kFileDllist, 427};
constexpr ReportSite kLinkBefore = {Report::kPrecondition, "before != 0", kFileDllist, 405};
constexpr ReportSite kLinkNode = {Report::kCheck, "newNode != 0", kFileDllist, 406};
constexpr ReportSite kInspectNode = {Report::kPrecondition, "node != 0", kFileDllist, 84};
constexpr ReportSite kForThisFunction = {Report::kPrecondition, "iterFunc != 0", kFileDllist, 598};
// "node!= 0", without the blank before "!=": the text hosts have always seen at this site.
constexpr ReportSite kForThisNode = {Report::kPrecondition, "node!= 0", kFileDllist, 599};
constexpr ReportSite kListFirstThat = {Report::kPrecondition, "match != 0", kFileDllist, 551};
constexpr ReportSite kListLastThat = {Report::kPrecondition, "match != 0", kFileDllist, 579};
constexpr ReportSite kTreeNode = {Report::kCheck, "pNewnode != 0", kFileBstree, 145};
constexpr ReportSite kLeftInorder = {Report::kPrecondition, "action != 0", kFileBstree, 110};
constexpr ReportSite kRightInorder = {Report::kPrecondition, "action != 0", kFileBstree, 116};
constexpr ReportSite kTreeFirstThat = {Report::kPrecondition, "match != 0", kFileBstree, 127};
constexpr ReportSite kTreeLastThat = {Report::kPrecondition, "match != 0", kFileBstree, 133};

// Every site above, once.
constexpr const ReportSite* kAll[] = {
    &kListSentinel,    &kRemoveItemNode, &kLinkBefore,    &kLinkNode,     &kInspectNode,
    &kForThisFunction, &kForThisNode,    &kListFirstThat, &kListLastThat, &kTreeNode,
    &kLeftInorder,     &kRightInorder,   &kTreeFirstThat, &kTreeLastThat,
};
}  // namespace site

// Formats the line of `kind` (512-byte local buffer) and hands it to the report handler.
void report(Report kind, const char* expression, const char* file, int line);

// Answers `ok`; writes the report of `site` when it is false.
inline bool holds(bool ok, const ReportSite& site) {
  if (!ok) report(site.kind, site.expression, site.file, site.line);
  return ok;
}

}  // namespace zl

#endif  // ZOLISTA_SRC_REPORT_H
