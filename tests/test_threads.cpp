// test_threads.cpp - threads at once, each on its own objects of every class family and its
// own handles, while the report handler changes under them; through the host utility
// stand-in, whose counts must come out exact. Built into every test preset; the ThreadSanitizer
// preset runs this program alone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "hostutil.h"
#include "zolista/bstree.h"
#include "zolista/idlist.h"
#include "zolista/pairlist.h"
#include "zolista/ranges.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"
#include "ztest.h"

namespace {

constexpr int kThreads = 6;
constexpr int kItems = 60;

// A text of the seed's own, so that two threads never hold equal data.
std::string Key(int seed, const char* kind, int i) {
  return kind + std::to_string(seed) + "-" + std::to_string(i);
}

void CollectSlot(const void* record, void* arg) {
  CPairNode* pair = static_cast<CPairNode*>(const_cast<void*>(record));
  *static_cast<std::string*>(arg) += static_cast<const char*>(pair->Info());
}

void CopyId(const void* id, void* context) {
  CIdList* into = static_cast<CIdList*>(context);
  // The identifier travels in the pointer; the copy goes to the list after the source's end.
  into->Append(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(id)) + 1000000, 0);
}

int NoMatch(const void*, void*) { return 0; }

// What one run of Work did: a digest of every answer, and the reports it raised.
struct Outcome {
  std::string digest;
  int reports = 0;
};

// One thread's work: every class family and both kinds of handle, on objects of its own,
// with a few broken preconditions. The same seed always gives the same outcome.
Outcome Work(int seed) {
  Outcome out;
  std::string& d = out.digest;
  auto note = [&d](long n) { d += std::to_string(n) + ","; };
  auto text = [&d](const char* t) {
    d += t ? t : "<null>";
    d += ",";
  };

  CStrList strings(true);
  for (int i = 0; i < kItems; ++i) strings.Append(Key(seed, "s", (i * 7) % kItems).c_str(), i);
  for (int i = 0; i < kItems; i += 3)
    note(strings.Delete(const_cast<char*>(Key(seed, "s", i).c_str())));
  for (int i = 0; i < kItems; ++i) note(strings.IsMember(Key(seed, "s", i).c_str()));
  CzoString joined;
  note(strings.GetTextList(joined, ","));
  text(joined.Text());
  strings.Inspect(nullptr);  // a precondition report
  strings.Remove(nullptr);   // and another
  out.reports += 2;

  CSortedIntegerStrList numbers;
  for (int i = 0; i < kItems; ++i) numbers.Append(std::to_string((i * 37 + seed) % 101).c_str(), 0);
  note(numbers.GetTextList(joined, " "));
  text(joined.Text());
  note(numbers.IsMember("50"));

  CStrPairList pairs;
  for (int i = 0; i < kItems; ++i)
    pairs.Append(const_cast<char*>(Key(seed, "i", i).c_str()),
                 const_cast<char*>(Key(seed, "v", kItems - i).c_str()), i);
  text(static_cast<const char*>(pairs.GetValue(const_cast<char*>(Key(seed, "i", 17).c_str()))));
  note(static_cast<long>(pairs.GetLength()));

  CIdList ids, copied;
  for (int i = 0; i < kItems; ++i) ids.Append(static_cast<unsigned long>((i * 13 + seed) % 97), i);
  for (unsigned long index = 0; index < 10; ++index) note(ids.RemoveAt(index));
  ids.forEach(CopyId, &copied);
  note(static_cast<long>(copied.GetLength()));
  unsigned long id = 0, data = 0;
  note(copied.GetAt(5, &id, &data) != nullptr);
  note(static_cast<long>(id));

  CBSTStrPair tree;
  for (int i = 0; i < kItems; ++i)
    tree.Add(const_cast<char*>(Key(seed, "t", (i * 11) % kItems).c_str()),
             const_cast<char*>(Key(seed, "v", i).c_str()), i);
  for (int i = 0; i < kItems; i += 4)
    note(tree.Delete(const_cast<char*>(Key(seed, "t", i).c_str())));
  text(tree.GetValue(const_cast<char*>(Key(seed, "t", 13).c_str()), &data));
  note(static_cast<long>(tree.Nodes()));
  tree.LeftInorder(nullptr, nullptr);  // a precondition report
  note(tree.firstThat(NoMatch, nullptr) != nullptr);
  out.reports += 1;

  CzoString number("12.5");
  note(number.IsNumeric());
  number += "x";
  note(number.IsNumeric());

  CzoStrListPair container;
  container.SetDelimiters("=", "\n");
  std::string blob;
  for (int i = 0; i < kItems; ++i)
    blob += Key(seed, "k", i) + "=" + std::to_string((i * 29 + seed) % 89) + "\n";
  note(container.AddTextBlob(blob.c_str()));
  note(container.SetValue(Key(seed, "k", 5).c_str(), "7", 3));
  note(container.DeleteSlot(Key(seed, "k", 6).c_str()));
  note(container.SortByValueAsNumber());
  CzoString written;
  note(container.GetTextBlob(written));
  text(written.Text());

  // The ranges over the same objects.
  std::string ranged;
  for (zolista::TextEntry e : zolista::texts(strings)) ranged += e.text;
  for (zolista::InfoValue e : zolista::pairs(pairs)) ranged += e.value;
  for (zolista::IdEntry e : zolista::ids(copied)) ranged += std::to_string(e.id);
  for (zolista::SlotValue e : zolista::pairs(tree)) ranged += e.slot;
  for (zolista::SlotValue e : zolista::pairs(container)) ranged += e.value;
  text(ranged.c_str());

  void* slots = list2_create();
  void* values = list2_create();
  auto slot = [seed](int i) { return std::to_string((i * 31 + seed) % 83) + ".5"; };
  for (int i = 0; i < kItems; ++i)
    list2_add_slot_value(slots, values, slot(i).c_str(), Key(seed, "h", i).c_str(), i);
  note(list2_sort_slots_numeric(slots, values, 1));  // through convert_to_double
  char* all = list2_to_list(values);
  text(all);
  list_free(all);
  text(list2_get_slot_value(slots, values, slot(9).c_str(), &data));
  list2_delete(values);
  list2_delete(slots);

  void* handle = slottree_create();
  for (int i = 0; i < kItems; ++i)
    slottree_add_value(handle, Key(seed, "r", (i * 17) % kItems).c_str(), "v", i);
  note(slottree_delete_slot(handle, Key(seed, "r", 3).c_str()));
  std::string walked;
  note(slottree_for_each(handle, CollectSlot, &walked));
  text(walked.c_str());
  slottree_delete(handle);

  char list[2048] = "";
  for (int i = 0; i < 20; ++i) list_append(list, Key(seed, "e", i % 7).c_str());
  note(list_append_without_duplicates(list, Key(seed, "e", 3).c_str()));
  char element[64];
  list_pop_first(list, element);
  text(element);
  text(list);
  return out;
}

// The report handlers switched under the working threads (with the default, std::cerr,
// between them): each counts its lines.
std::atomic<long> g_lines_a{0};
std::atomic<long> g_lines_b{0};
void CountLine(const char* line, void* context) {
  EXPECT_EQ(std::strncmp(line, "Precondition violated: ", 23), 0) << line;
  static_cast<std::atomic<long>*>(context)->fetch_add(1);
}

// Timers of the threads' own, next to the library's: the stand-in must count each exactly.
constexpr int kOwnTimers = 3000;
const char* const kOwnNames[kThreads] = {"t0", "t1", "t2", "t3", "t4", "t5"};

// Stops and starts the thread's own timers, nested three deep, and answers how many
// TimerOff calls refused a token TimerOn had just given.
int OwnTimers(int thread) {
  int refused = 0;
  for (int i = 0; i < kOwnTimers; ++i) {
    unsigned int outer = TimerOn("threads", kOwnNames[thread]);
    unsigned int shared = TimerOn("threads", "shared");
    unsigned int inner = TimerOn("threads", kOwnNames[thread]);
    refused += TimerOff(inner) != 1;
    refused += TimerOff(shared) != 1;
    refused += TimerOff(outer) != 1;
  }
  return refused;
}

class Threads : public ::testing::Test {
 protected:
  void SetUp() override { hostutil_reset(); }
  void TearDown() override {
    zolista_set_report_handler(nullptr, nullptr);
    hostutil_reset();
  }
};

// Every thread works as it would alone: the same answers as a run on one thread, every
// report delivered once to whichever handler was set, every timer and allocation counted.
TEST_F(Threads, EachOnItsOwnObjectsAsIfAlone) {
  ztest::HeapScope scope;
  // The runs alone, one seed after the other, give what each thread must give.
  std::vector<Outcome> alone(kThreads);
  unsigned long appends_alone = 0, allocations_alone = 0, decimals_alone = 0;
  zolista_set_report_handler(CountLine, &g_lines_a);
  for (int t = 0; t < kThreads; ++t) {
    const unsigned long appends = hostutil_timer_count("String", "appendString");
    const unsigned long allocations = zolista_heap_allocations();
    const unsigned long decimals = hostutil_decimal_calls();
    alone[t] = Work(t);
    appends_alone += hostutil_timer_count("String", "appendString") - appends;
    allocations_alone += zolista_heap_allocations() - allocations;
    decimals_alone += hostutil_decimal_calls() - decimals;
  }
  ASSERT_GT(appends_alone, 0u);
  ASSERT_GT(decimals_alone, 0u);
  g_lines_a = 0;
  hostutil_reset();

  const unsigned long allocations_before = zolista_heap_allocations();
  std::atomic<int> running{kThreads};
  std::atomic<bool> go{false};
  std::vector<Outcome> together(kThreads);
  std::vector<int> refused(kThreads, -1);
  std::vector<std::thread> threads;
  ztest::CaptureOutput output;
  // Each round starts only after the handler has changed hands twice more, so the changes
  // fall among the threads' reports however the threads are scheduled.
  std::atomic<long> switches{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &together, &refused, &running, &go, &switches] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < 3; ++round) {
        while (switches.load() < 2 * round) std::this_thread::yield();
        Outcome o = Work(t);
        if (round > 0 && o.digest != together[t].digest) together[t].digest = "<changed>";
        if (round == 0) together[t].digest = o.digest;
        together[t].reports += o.reports;
      }
      refused[t] = OwnTimers(t);
      running.fetch_sub(1);
    });
  // The handler changes hands while the threads report: A, the default, B, the default...
  go = true;
  while (running.load() > 0) {
    const long n = switches.load();
    if (n % 2)
      zolista_set_report_handler(nullptr, nullptr);
    else
      zolista_set_report_handler(CountLine, n % 4 ? &g_lines_b : &g_lines_a);
    switches.store(n + 1);
    std::this_thread::yield();
  }
  for (std::thread& t : threads) t.join();
  const std::string written = output.Stderr();
  long on_stderr = 0;
  for (std::size_t at = written.find("Precondition violated: "); at != std::string::npos;
       at = written.find("Precondition violated: ", at + 1))
    ++on_stderr;

  long reports = 0;
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ(together[t].digest, alone[t].digest);
    EXPECT_EQ(refused[t], 0);
    reports += together[t].reports;
    EXPECT_EQ(hostutil_timer_count("threads", kOwnNames[t]), 2u * kOwnTimers);
  }
  EXPECT_EQ(g_lines_a + g_lines_b + on_stderr, reports) << "every report goes one way, once";
  EXPECT_EQ(hostutil_timer_count("String", "appendString"), 3 * appends_alone);
  EXPECT_EQ(hostutil_timer_count("threads", "shared"),
            static_cast<unsigned long>(kThreads) * kOwnTimers);
  EXPECT_EQ(hostutil_timer_calls(), hostutil_timer_off_calls());
  EXPECT_EQ(hostutil_timer_calls(), 3 * appends_alone + 3ul * kThreads * kOwnTimers);
  EXPECT_EQ(hostutil_decimal_calls(), 3 * decimals_alone);
  EXPECT_EQ(zolista_heap_allocations() - allocations_before, 3 * allocations_alone);
}

// The stand-in's tokens, on one thread: only a running token is accepted, once; more timers
// than its table tells apart are still counted and accepted.
TEST_F(Threads, StandInTokens) {
  const unsigned int token = TimerOn("g", "n");
  EXPECT_NE(token, 0u);
  EXPECT_EQ(TimerOff(0), 0);
  EXPECT_EQ(TimerOff(token + 1), 0) << "never given";
  EXPECT_EQ(TimerOff(token), 1);
  EXPECT_EQ(TimerOff(token), 0) << "stopped already";
  const unsigned int before_reset = TimerOn("g", "n");
  hostutil_reset();
  EXPECT_EQ(TimerOff(before_reset), 0);

  std::vector<unsigned int> tokens;
  for (int i = 0; i < 1500; ++i) tokens.push_back(TimerOn("g", i % 2 ? "odd" : "even"));
  int accepted = 0;
  for (unsigned int t : tokens) accepted += TimerOff(t);
  EXPECT_EQ(accepted, 1500);
  EXPECT_EQ(hostutil_timer_count("g", "odd"), 750u);
  EXPECT_EQ(hostutil_timer_count("g", "even"), 750u);
  const unsigned int after = TimerOn("g", "odd");
  EXPECT_EQ(TimerOff(after), 1);
  EXPECT_EQ(TimerOff(after), 0) << "the table is free again after the crowd";
}

// Threads that end give their tallies back to later threads: every count of every thread,
// ended or not, stays in the totals, also while more threads run at once than the stand-in
// has tallies (64), so that some share one.
TEST_F(Threads, StandInCountsOutliveTheirThreads) {
  constexpr int kAtOnce[] = {12, 12, 80, 12, 12, 80, 12, 12};
  constexpr int kEach = 5000;
  std::atomic<int> refused{0};
  unsigned long all = 0;
  for (int at_once : kAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> started{0};
    all += static_cast<unsigned long>(at_once) * kEach;
    for (int t = 0; t < at_once; ++t)
      threads.emplace_back([&refused, &started, at_once] {
        for (int i = 0; i < kEach; ++i) {
          refused += TimerOff(TimerOn("churn", "pairs")) != 1;
          GetNumberDecimal();
          // After its first pair the thread holds a tally; all of them go on together.
          for (started += i == 0; started.load() < at_once;) std::this_thread::yield();
        }
      });
    for (std::thread& t : threads) t.join();
  }
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(hostutil_timer_count("churn", "pairs"), all);
  EXPECT_EQ(hostutil_timer_calls(), all);
  EXPECT_EQ(hostutil_timer_off_calls(), all);
  EXPECT_EQ(hostutil_decimal_calls(), all);
}

}  // namespace

namespace {
#ifndef _WIN32
// Counts the lines delivered to it, without a lock or a GoogleTest macro (a child of a fork
// calls it too).
void CountQuietly(const char*, void* context) {
  static_cast<std::atomic<long>*>(context)->fetch_add(1);
}

// What a child of a fork does at once: sets a handler, reports through it, appends and dumps.
// Its exit status says which step failed; an alarm ends a child that hangs.
[[noreturn]] void ChildWork(const std::string& path) {
  alarm(5);
  std::atomic<long> lines{0};
  zolista_set_report_handler(CountQuietly, &lines);
  CStrList strings;
  strings.Inspect(nullptr);
  if (lines.load() != 1) _exit(2);
  void* list = list2_create();
  list2_append_to_end(list, "appended in the child", 0);
  if (list2_length(list) != 1) _exit(3);
  if (list2_dump_slots(path.c_str(), list, list) != 1) _exit(4);
  list2_delete(list);
  unlink(path.c_str());
  _exit(0);
}
#endif
}  // namespace

// fork() while other threads report and switch the report handler: whatever they were doing
// at that moment, every child reports, appends and dumps at once.
TEST(Fork, EveryChildReportsAppendsAndDumpsWhateverTheOtherThreadsWereDoing) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no fork()";
#else
  constexpr int kForks = 2000, kAtOnce = 8, kReporters = 3;
  const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : ::testing::TempDir();
  std::atomic<bool> stop{false};
  std::atomic<long> lines_a{0}, lines_b{0};
  std::vector<std::thread> reporters;
  for (int t = 0; t < kReporters; ++t)
    reporters.emplace_back([t, &stop, &lines_a, &lines_b] {
      CStrList strings;
      for (long n = 0; !stop.load(); ++n) {
        if (n % 3 == t) zolista_set_report_handler(CountQuietly, n % 2 ? &lines_a : &lines_b);
        strings.Inspect(nullptr);
      }
    });
  std::vector<int> failures;
  int running = 0;
  const auto reap = [&] {
    int status = 0;
    if (wait(&status) < 0) return;
    --running;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failures.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  };
  for (int k = 0; k < kForks; ++k) {
    if (running == kAtOnce) reap();
    const std::string path =
        folder + "zolista-fork-" + std::to_string(getpid()) + "-" + std::to_string(k) + ".txt";
    const pid_t child = fork();
    if (child == 0) ChildWork(path);
    ASSERT_GT(child, 0);
    ++running;
  }
  while (running > 0) reap();
  stop = true;
  for (std::thread& t : reporters) t.join();
  zolista_set_report_handler(nullptr, nullptr);
  EXPECT_EQ(failures, std::vector<int>{}) << "exit 142 (SIGALRM): a child hung";
  EXPECT_GT(lines_a.load() + lines_b.load(), 0);
#endif
}
