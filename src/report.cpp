// report.cpp - formats the precondition and check reports and hands each line to the host's
// report handler, or to the standard error stream when none is installed.
#include "report.h"

#include "check.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "zolista/zolista.h"

namespace {

// The installed handler and its context; a null function is the default (std::cerr).
struct HandlerSetting {
  zolista_report_handler function;
  void* context;
};

std::mutex setting_lock;
HandlerSetting setting = {nullptr, nullptr};

// Set while a handler runs on this thread: a report it raises goes to std::cerr.
thread_local bool handler_running = false;

HandlerSetting current_setting() {
  std::lock_guard<std::mutex> hold(setting_lock);
  return setting;
}

HandlerSetting replace_setting(HandlerSetting next) {
  std::lock_guard<std::mutex> hold(setting_lock);
  HandlerSetting previous = setting;
  setting = next;
  return previous;
}

void deliver(const char* line) {
  HandlerSetting handler = current_setting();
  if (handler.function == nullptr || handler_running) {
    std::cerr << line;
    return;
  }
  handler_running = true;
  handler.function(line, handler.context);
  handler_running = false;
}

}  // namespace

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
  deliver(buffer);
}

void claim_broken(const char* text, const char* file, int line) noexcept {
  std::fprintf(stderr, "claim broken: %s, file %s, line %d\n", text, file, line);
  std::abort();
}

}  // namespace zl

zolista_report_handler zolista_set_report_handler(zolista_report_handler handler, void* context) {
  return replace_setting({handler, handler ? context : nullptr}).function;
}

zolista_report_handler zolista_get_report_handler(void** context) {
  HandlerSetting now = current_setting();
  if (context) *context = now.context;
  return now.function;
}
