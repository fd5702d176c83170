// report.h - the library's two diagnostic reports.
//
// A precondition test checks an argument the caller must supply correctly; a check test
// checks the library's own state after an allocation. When the tested expression is false,
// one line goes to the host's report handler (by default std::cerr):
//   "Precondition violated: <expression>, file <file>, line <line>\n"
//   "Check failed: <expression>, file <file>, line <line>\n"
// and the operation goes on. Each test site passes its own fixed expression text, file text
// and line number: they are part of the message hosts see, so they are spelled out at each
// site rather than derived from where the code stands.
#ifndef ZOLISTA_SRC_REPORT_H
#define ZOLISTA_SRC_REPORT_H

namespace zl {

// File texts of the two report families.
extern const char kFileDllist[];  // "SOURCE\DLLIST": the doubly linked list
extern const char kFileBstree[];  // "SOURCE\BStree": the binary search tree

enum class Report { kPrecondition, kCheck };

// Formats the line of `kind` (512-byte local buffer) and hands it to the report handler.
void report(Report kind, const char* expression, const char* file, int line);

// Answers `ok`; writes the precondition report when it is false.
inline bool require(bool ok, const char* expression, const char* file, int line) {
  if (!ok) report(Report::kPrecondition, expression, file, line);
  return ok;
}

// Answers `ok`; writes the check report when it is false.
inline bool check(bool ok, const char* expression, const char* file, int line) {
  if (!ok) report(Report::kCheck, expression, file, line);
  return ok;
}

}  // namespace zl

#endif  // ZOLISTA_SRC_REPORT_H
