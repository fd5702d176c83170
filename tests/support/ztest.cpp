// ztest.cpp - shared test support.
#include "ztest.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace ztest {

// Ties the library's heap counters and failure switch, and GoogleTest's stream capture, to C++
// scopes, and builds the report texts and scratch files that tests compare. A HeapScope keeps the
// live block count from its construction and judges the difference, so blocks taken earlier do not
// count. The failure switch is one setting shared by all scopes: the destructors of HeapScope and
// FailAllocation both clear it, so an inner scope that ends also disarms an outer one.
HeapScope::HeapScope() : live_at_start_(zolista_heap_live_blocks()) {}

HeapScope::~HeapScope() {
  zolista_heap_fail(0, 0);
  EXPECT_EQ(Live(), 0) << "library heap blocks leaked in this scope";
}

long HeapScope::Live() const { return zolista_heap_live_blocks() - live_at_start_; }

FailAllocation::FailAllocation(unsigned long nth, bool sticky) {
  zolista_heap_fail(nth, sticky ? 1 : 0);
}

FailAllocation::~FailAllocation() { zolista_heap_fail(0, 0); }

unsigned long FailAllocation::Failures() const { return zolista_heap_failures(); }

CaptureOutput::CaptureOutput() {
  // Text still buffered from before would otherwise be written out during the capture and be taken
  // for the library's.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
}

CaptureOutput::~CaptureOutput() { Finish(); }

// Ends both captures at once, whichever answer is asked for first; the flags make later calls, the
// destructor's included, keep the stored texts. GoogleTest allows one capture of a stream at a
// time, so these objects cannot be nested.
void CaptureOutput::Finish() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  if (stderr_open_) {
    err_ = ::testing::internal::GetCapturedStderr();
    stderr_open_ = false;
  }
  if (stdout_open_) {
    out_ = ::testing::internal::GetCapturedStdout();
    stdout_open_ = false;
  }
}

std::string CaptureOutput::Stderr() {
  Finish();
  return err_;
}

std::string CaptureOutput::Stdout() {
  Finish();
  return out_;
}

std::string Precondition(const char* expression, const char* file, int line) {
  return std::string("Precondition violated: ") + expression + ", file " + file + ", line " +
         std::to_string(line) + "\n";
}

std::string Check(const char* expression, const char* file, int line) {
  return std::string("Check failed: ") + expression + ", file " + file + ", line " +
         std::to_string(line) + "\n";
}

std::string Line(const zl::ReportSite& site) {
  return site.kind == zl::Report::kPrecondition
             ? Precondition(site.expression, site.file, site.line)
             : Check(site.expression, site.file, site.line);
}

std::string TempPath(const std::string& name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // There is no current test outside a running one, hence the fixed prefix.
  std::string prefix = info ? std::string(info->test_suite_name()) + "." + info->name() : "z";
  // Parameterised tests have slashes in their names, which would read as folders: "A/B.c/0"
  // becomes "A_B.c_0".
  for (char& c : prefix)
    if (c == '/') c = '_';
  return ::testing::TempDir() + "zolista_" + prefix + "_" + name;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  // An empty file sets the fail bit of content, but the text is still "", so it differs from a
  // missing file.
  content << in.rdbuf();
  return content.str();
}

}  // namespace ztest
