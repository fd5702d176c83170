// report.cpp - writes the precondition and check reports to the standard error stream.
#include "report.h"

#include <cstdio>
#include <iostream>

namespace zl {

void report(Report kind, const char* expression, const char* file, int line) {
  char buffer[512];
  // Every report is far shorter than the buffer; snprintf keeps a long one inside it.
  if (kind == Report::kPrecondition)
    std::snprintf(buffer, sizeof buffer, "Precondition violated: %s, file %s, line %d\n",
                  expression, file, line);
  else
    std::snprintf(buffer, sizeof buffer, "Check failed: %s, file %s, line %d\n", expression, file,
                  line);
  std::cerr << buffer;
}

}  // namespace zl
