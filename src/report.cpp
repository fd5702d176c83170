// report.cpp - formats the precondition and check reports and hands each line to the host's
// report handler, or to the standard error stream when none is installed.
#include "report.h"

#include "check.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#ifndef _WIN32
#include <pthread.h>
#endif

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

#ifndef _WIN32
// A fork() copies the lock as it stands: taken by another thread, it would stay taken in
// the child for good. So the lock is held across every fork, by the forking thread, and
// let go on both sides afterwards. The handlers are installed by the first use of the lock
// (once, in a way a fork cannot interrupt for the child), so none is installed at load.
void hold_for_fork() { setting_lock.lock(); }
void release_after_fork() { setting_lock.unlock(); }
pthread_once_t fork_handlers = PTHREAD_ONCE_INIT;
void install_fork_handlers() {
  pthread_atfork(hold_for_fork, release_after_fork, release_after_fork);
}
#endif

std::mutex& the_lock() {
#ifndef _WIN32
  pthread_once(&fork_handlers, install_fork_handlers);
#endif
  return setting_lock;
}

HandlerSetting current_setting() {
  std::lock_guard<std::mutex> hold(the_lock());
  return setting;
}

HandlerSetting replace_setting(HandlerSetting next) {
  std::lock_guard<std::mutex> hold(the_lock());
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
