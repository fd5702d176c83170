// ztest.h - shared test support: heap accounting, allocation-failure sweeps, report capture.
#ifndef ZOLISTA_TESTS_ZTEST_H
#define ZOLISTA_TESTS_ZTEST_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "report.h"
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

// What SweepOperation expects of a run that answered otherwise than the healthy run: the
// state before the operation (Unchanged), any state the consistency check accepts (AnyState),
// or a callable of the test's own, given the snapshots before and after.
struct Unchanged {
  template <class Snapshot>
  void operator()(const Snapshot& before, const Snapshot& after) const {
    EXPECT_EQ(after, before) << "a refused operation changed the object";
  }
};
struct AnyState {
  template <class Snapshot>
  void operator()(const Snapshot&, const Snapshot&) const {}
};

// Sweeps one operation through every allocation it makes. `Subject` is default-constructed
// and prepared by `setup(subject)` on a healthy heap; `op(subject)` is the operation (its
// answer, or void); `snap(subject)` answers a comparable snapshot of the state; and
// `consistent(subject)` checks the invariants. First one healthy run gives the expected
// answer and snapshot. Then, once refusing only the nth allocation of `op` and once refusing
// it and every later one, for n = 1, 2, ... until `op` runs without a refusal: each run
// either ends as the healthy run did, or it had a refusal, answers `failure_answer` (a void
// operation counts as answering it) and leaves a state that `on_failure(before, after)`
// accepts. `consistent` checks the subject after every run; the library's check reports
// are captured; a leak in any run fails the test. Answers the snapshot of the healthy run.
template <class Subject, class Setup, class Op, class Snap, class Consistent, class OnFailure>
auto SweepOperation(Setup setup, Op op, Snap snap, Consistent consistent, OnFailure on_failure,
                    int failure_answer = 0);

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
// The line of a report site of the library's table (src/report.h).
std::string Line(const zl::ReportSite& site);
constexpr const char* kDllist = zl::kFileDllist;  // "SOURCE\DLLIST"
constexpr const char* kBstree = zl::kFileBstree;  // "SOURCE\BStree"

// A path for a scratch file of this test, in the test temporary folder.
std::string TempPath(const std::string& name);

// The whole content of a file read in binary mode, or "<missing>".
std::string ReadFileBytes(const std::string& path);

template <class Subject, class Setup, class Op, class Snap, class Consistent, class OnFailure>
auto SweepOperation(Setup setup, Op op, Snap snap, Consistent consistent, OnFailure on_failure,
                    int failure_answer) {
  auto answer_of = [&](Subject& subject) -> long {
    if constexpr (std::is_void_v<decltype(op(subject))>) {
      op(subject);
      return failure_answer;
    } else {
      return static_cast<long>(op(subject));
    }
  };
  long expected_answer;
  decltype(snap(std::declval<Subject&>())) expected;
  {
    HeapScope scope;
    Subject subject;
    setup(subject);
    expected_answer = answer_of(subject);
    expected = snap(subject);
    consistent(subject);
  }
  for (bool sticky : {false, true}) {
    for (unsigned long nth = 1;; ++nth) {
      bool refused;
      {
        HeapScope scope;
        Subject subject;
        setup(subject);
        const auto before = snap(subject);
        long answer;
        {
          CaptureOutput quiet;
          FailAllocation fail(nth, sticky);
          answer = answer_of(subject);
          refused = fail.Failures() > 0;
        }
        SCOPED_TRACE("allocation " + std::to_string(nth) + (sticky ? " and on" : ""));
        const auto after = snap(subject);
        if (answer != expected_answer || !(after == expected)) {
          EXPECT_TRUE(refused) << "differs from the healthy run although nothing was refused";
          EXPECT_EQ(answer, failure_answer);
          on_failure(before, after);
        }
        consistent(subject);
      }
      if (!refused || ::testing::Test::HasFatalFailure()) break;
    }
  }
  return expected;
}

}  // namespace ztest

#endif  // ZOLISTA_TESTS_ZTEST_H
