// ztest.h - shared test support: heap accounting, allocation-failure sweeps, report capture.
#ifndef ZOLISTA_TESTS_ZTEST_H
#define ZOLISTA_TESTS_ZTEST_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "zolista/heap_hooks.h"

namespace ztest {

// Declared first in a test body: at the end of its scope, expects every block the library
// took from its heap since construction to have been given back, and disarms any injected
// failure.
class HeapScope {
 public:
  HeapScope();
  ~HeapScope();
  HeapScope(const HeapScope&) = delete;
  HeapScope& operator=(const HeapScope&) = delete;

  // Blocks taken and not given back since construction.
  long Live() const;

 private:
  long live_at_start_;
};

// Makes the nth library allocation from now fail (and, when `sticky`, every one after it)
// for as long as it is in scope.
class FailAllocation {
 public:
  explicit FailAllocation(unsigned long nth, bool sticky = false);
  ~FailAllocation();
  FailAllocation(const FailAllocation&) = delete;
  FailAllocation& operator=(const FailAllocation&) = delete;

  // Allocations refused so far.
  unsigned long Failures() const;
};

// Constructs `object` with the first library allocation of the construction refused (for a
// list: its sentinel).
template <class T, class... Args>
void EmplaceRefusingFirst(std::optional<T>& object, Args&&... args) {
  FailAllocation fail(1);
  object.emplace(std::forward<Args>(args)...);
}

// Runs `body(nth)` for nth = 1, 2, ... with the heap armed to refuse its nth allocation
// from the start of the run (and every later one when `sticky`), until a run in which no
// allocation was refused. Each run sits in its own HeapScope, so a leak in any run fails the
// test. `body` builds what it needs, applies the operation and checks the object afterwards.
// Answers the number of runs.
template <class Body>
int SweepAllocationFailures(Body body, bool sticky = false) {
  for (unsigned long nth = 1;; ++nth) {
    bool refused;
    {
      HeapScope scope;
      FailAllocation fail(nth, sticky);
      body(nth);
      refused = fail.Failures() > 0;
    }
    if (!refused || ::testing::Test::HasFatalFailure()) return static_cast<int>(nth);
  }
}

// Captures what the library writes to the standard error and standard output streams
// while it is in scope (at file-descriptor level, so the DLL's streams are caught too).
class CaptureOutput {
 public:
  CaptureOutput();
  ~CaptureOutput();
  CaptureOutput(const CaptureOutput&) = delete;
  CaptureOutput& operator=(const CaptureOutput&) = delete;

  // Stops capturing and answers what was written; call each once.
  std::string Stderr();
  std::string Stdout();

 private:
  bool stderr_open_ = true;
  bool stdout_open_ = true;
  std::string err_, out_;
  void Finish();
};

// The report lines, exactly as the library writes them.
std::string Precondition(const char* expression, const char* file, int line);
std::string Check(const char* expression, const char* file, int line);
extern const char kDllist[];  // "SOURCE\DLLIST"
extern const char kBstree[];  // "SOURCE\BStree"

// A path for a scratch file of this test, in the test temporary folder.
std::string TempPath(const std::string& name);

// The whole content of a file read in binary mode, or "<missing>".
std::string ReadFileBytes(const std::string& path);

}  // namespace ztest

#endif  // ZOLISTA_TESTS_ZTEST_H
