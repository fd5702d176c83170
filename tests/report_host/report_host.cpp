// A host without a console: on Windows it is built for the GUI subsystem, so a report written
// to std::cerr would be lost. It installs a report handler, raises every report the library
// can write and checks that each one arrived through the handler, whole and once. The exit
// status is the verdict (0: every report received); a summary goes to standard output for
// the runs that have one.
#include <cstdio>
#include <string>
#include <vector>

#include "report_sites.h"
#include "zolista/zolista.h"

namespace {

struct Received {
  std::vector<std::string> lines;
};

void Receive(const char* line, void* context) {
  static_cast<Received*>(context)->lines.push_back(line);
}

}  // namespace

int main() {
  Received received;
  zolista_set_report_handler(Receive, &received);
  int failures = 0;
  const std::vector<report_sites::Site> sites = report_sites::AllSites();
  for (const report_sites::Site& site : sites) {
    received.lines.clear();
    site.raise();
    if (received.lines.size() != 1 || received.lines[0] != site.line) {
      ++failures;
      std::printf("%s: %zu lines received, expected \"%s\"\n", site.name, received.lines.size(),
                  site.line.c_str());
    }
  }
  zolista_set_report_handler(nullptr, nullptr);
  std::printf("%zu reports raised, %d not received through the handler\n", sites.size(), failures);
  return failures == 0 ? 0 : 1;
}
