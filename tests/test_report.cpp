// The report handler: where the report lines go, with and without a handler installed.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "report_host/report_sites.h"
#include "zolista/strlist.h"
#include "zolista/zolista.h"
#include "ztest.h"

namespace {

using report_sites::AllSites;
using report_sites::Site;

// The lines a handler received, guarded for handlers called on several threads.
struct Received {
  // Record alone takes this lock. The tests read and clear the vectors without it, so they do so
  // with no reporting thread running, for instance after a join.
  std::mutex lock;
  std::vector<std::string> lines;
  std::vector<void*> contexts;
  std::vector<std::thread::id> threads;
};

Received received;  // the handlers' store; each test starts it empty

// Copies the text into a string, so nothing depends on the line's lifetime, and adds one entry to
// each of the three vectors under one lock. Entries of one call therefore stay together when
// threads report at once.
void Record(const char* line, void* context) {
  std::lock_guard<std::mutex> hold(received.lock);
  received.lines.push_back(line);
  received.contexts.push_back(context);
  received.threads.push_back(std::this_thread::get_id());
}

// Stores just what Record stores but has an address of its own, so the tests can tell which of the
// two handlers is installed.
void RecordToo(const char* line, void* context) { Record(line, context); }

// A context address the library must hand back without ever reading through it.
void* const kOpaque = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x10));

class ReportHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    received.lines.clear();
    received.contexts.clear();
    received.threads.clear();
  }
  // Puts the default back even after a failed assertion ends a test early, so no handler or
  // context address carries over to the next test.
  void TearDown() override { zolista_set_report_handler(nullptr, nullptr); }
};

TEST_F(ReportHandler, EveryReportReachesTheHandlerOnceAndNothingReachesTheErrorStream) {
  zolista_set_report_handler(Record, kOpaque);
  for (const Site& site : AllSites()) {
    SCOPED_TRACE(site.name);
    // Empties the lines but not the contexts: the lines are compared site by site, the contexts of
    // the whole loop after it.
    received.lines.clear();
    ztest::CaptureOutput capture;
    site.raise();
    EXPECT_EQ(capture.Stderr(), "");
    EXPECT_EQ(capture.Stdout(), "");
    EXPECT_EQ(received.lines, std::vector<std::string>{site.line});
  }
  for (void* context : received.contexts) EXPECT_EQ(context, kOpaque);
}

TEST_F(ReportHandler, TheDefaultAndTheRestoredDefaultWriteEachLineToTheErrorStream) {
  // The order matters: the first pass needs a handler that nobody has set, and the second goes
  // back to the default from an installed one.
  for (bool restored : {false, true}) {
    SCOPED_TRACE(restored ? "restored" : "default");
    if (restored) {
      zolista_set_report_handler(Record, nullptr);
      EXPECT_EQ(zolista_set_report_handler(nullptr, kOpaque), Record);
    }
    for (const Site& site : AllSites()) {
      SCOPED_TRACE(site.name);
      ztest::CaptureOutput capture;
      site.raise();
      EXPECT_EQ(capture.Stderr(), site.line);
    }
  }
  // Record was installed for a moment in the second pass, but no report was raised while it was.
  EXPECT_TRUE(received.lines.empty());
}

TEST_F(ReportHandler, SettingAnswersThePreviousHandlerAndANullHandlerDropsTheContext) {
  // Starts at a non-null address so that the null written by the getter shows.
  void* context = &received;
  EXPECT_EQ(zolista_get_report_handler(&context), nullptr);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(zolista_set_report_handler(Record, &received), nullptr);
  EXPECT_EQ(zolista_set_report_handler(RecordToo, kOpaque), Record);
  EXPECT_EQ(zolista_get_report_handler(&context), RecordToo);
  EXPECT_EQ(context, kOpaque);
  EXPECT_EQ(zolista_get_report_handler(nullptr), RecordToo);
  EXPECT_EQ(zolista_set_report_handler(nullptr, kOpaque), RecordToo);
  context = &received;
  EXPECT_EQ(zolista_get_report_handler(&context), nullptr);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(zolista_set_report_handler(nullptr, nullptr), nullptr);
}

// A handler that keeps the lines in a string list of the library, and reads it back.
void KeepInList(const char* line, void* context) {
  CStrList& kept = *static_cast<CStrList*>(context);
  // The data word is the length before the append, which is the index the line will get: the first
  // line carries 0, the second 1.
  kept.Append(line, kept.GetLength());
  unsigned long data = 0;
  EXPECT_STREQ(kept.GetTextAt(static_cast<int>(kept.GetLength()) - 1, &data), line);
  EXPECT_EQ(data, kept.GetLength() - 1);
}

TEST_F(ReportHandler, AHandlerMayCallTheLibrary) {
  ztest::HeapScope scope;
  {
    CStrList kept;
    zolista_set_report_handler(KeepInList, &kept);
    ztest::CaptureOutput capture;
    std::vector<std::string> expected;
    for (const Site& site : AllSites()) {
      site.raise();
      expected.push_back(site.line);
    }
    EXPECT_EQ(capture.Stderr(), "");
    ASSERT_EQ(kept.GetLength(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(kept.GetTextAt(static_cast<int>(i), nullptr), expected[i]);
    // The context is the address of kept, so the handler must go before the block ends and
    // destroys the list.
    zolista_set_report_handler(nullptr, nullptr);
  }
}

// A handler that breaks a precondition itself: its report cannot come back to it.
void ReportAgain(const char* line, void* context) {
  // Recording comes first, so the outer line is stored before the inner report is raised. If that
  // report came back here, the calls would nest without end.
  Record(line, context);
  report_sites::PlainList().Inspect(nullptr);
}

TEST_F(ReportHandler, AReportRaisedInsideTheHandlerGoesToTheErrorStream) {
  zolista_set_report_handler(ReportAgain, nullptr);
  const Site site = AllSites()[1];
  const std::string inner = report_sites::Line(zl::site::kInspectNode);
  for (int round = 0; round < 2; ++round) {  // the second round: the guard was lifted
    ztest::CaptureOutput capture;
    site.raise();
    EXPECT_EQ(capture.Stderr(), inner);
  }
  EXPECT_EQ(received.lines, (std::vector<std::string>{site.line, site.line}));
}

TEST_F(ReportHandler, ReportsArriveOnTheThreadThatRaisedThem) {
  zolista_set_report_handler(Record, nullptr);
  std::thread::id worker;
  std::thread thread([&] {
    worker = std::this_thread::get_id();
    report_sites::PlainList().Inspect(nullptr);
  });
  // The join makes the worker's writes visible here, so worker and the stored entries can be read
  // without the lock.
  thread.join();
  ASSERT_EQ(received.threads.size(), 1u);
  EXPECT_EQ(received.threads[0], worker);
  EXPECT_NE(worker, std::this_thread::get_id());
}

TEST_F(ReportHandler, ConcurrentReportsEachArriveWholeWhileTheHandlerIsSwitched) {
  const int kThreads = 4, kReports = 500;
  const std::string line = report_sites::Line(zl::site::kInspectNode);
  zolista_set_report_handler(Record, nullptr);
  // Counts the threads still reporting. The main thread switches handlers until it reaches 0, so
  // switches and reports overlap.
  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      report_sites::PlainList list;
      for (int i = 0; i < kReports; ++i) list.Inspect(nullptr);
      --running;
    });
  for (bool other = true; running > 0; other = !other)
    zolista_set_report_handler(other ? RecordToo : Record, other ? kOpaque : nullptr);
  for (std::thread& thread : threads) thread.join();
  // 4 threads with 500 reports give 2000 lines: a report lost or delivered twice during a switch
  // changes the count.
  EXPECT_EQ(received.lines.size(), static_cast<std::size_t>(kThreads * kReports));
  for (const std::string& got : received.lines) ASSERT_EQ(got, line);
}

}  // namespace
