// zfuzz.h - what the fuzz targets share: an input reader, the check that ends a run with a
// finding, and the heap helpers (one injected allocation failure, the live-block count).
//
// Each target is a plain function `int zfuzz_<name>(const uint8_t*, size_t)` that answers 0
// and calls Fail on a finding; the same code links into the libFuzzer binary and into the
// replay driver, so nothing here may need a particular compiler.
#ifndef ZOLISTA_FUZZ_ZFUZZ_H
#define ZOLISTA_FUZZ_ZFUZZ_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zolista/heap_hooks.h"

namespace zfuzz {

// Reads the input front to back; every read past the end answers 0 or the empty text, so any
// input is a valid program for a target.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  bool Done() const { return p_ == end_; }
  std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  // 0 .. n - 1 (n from 1 to 65536).
  unsigned Below(unsigned n) {
    unsigned v = n > 256 ? (Byte() | static_cast<unsigned>(Byte()) << 8) : Byte();
    return v % n;
  }
  std::uint32_t Word32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return v;
  }
  // The bytes up to the next zero byte (not included) or the end.
  std::string Piece();
  // A short text from a small alphabet (letters in both cases, digits, signs, a space, a
  // line feed), so that texts meet one another often: up to 7 characters.
  std::string Text();

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// Ends the run with a finding: prints the failed condition (and the replayed file, if any)
// and aborts, which libFuzzer and CTest both report.
[[noreturn]] void Fail(const char* condition, const char* file, int line);

// The name of the input being replayed, printed by Fail; null under libFuzzer.
extern const char* g_current_input;
// The name of the step running, printed by Fail; null outside a named step.
extern const char* g_current_step;

// Names the step running for as long as it lives.
class StepName {
 public:
  explicit StepName(const char* name) : outer_(g_current_step) { g_current_step = name; }
  ~StepName() { g_current_step = outer_; }
  StepName(const StepName&) = delete;
  StepName& operator=(const StepName&) = delete;

 private:
  const char* outer_;
};

#define ZF_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::zfuzz::Fail(#condition, __FILE__, __LINE__))

// Negative, 0 or positive as the texts compare bytewise (unsigned) after the library's case
// folding (ztest::Folded).
int CompareFolded(const std::string& a, const std::string& b);
// Every character a space (the empty text included).
bool IsBlank(const std::string& text);

// One allocation failure at an input-chosen point: Arm(nth) makes the nth library allocation
// from now fail once (0: none). Fired() tells whether it has happened.
class OneFailure {
 public:
  OneFailure() { zolista_heap_fail(0, 0); }
  ~OneFailure() { zolista_heap_fail(0, 0); }
  OneFailure(const OneFailure&) = delete;
  OneFailure& operator=(const OneFailure&) = delete;

  void Arm(unsigned long nth) {
    armed_ = nth != 0;
    zolista_heap_fail(nth, 0);
  }
  bool Fired() const { return armed_ && zolista_heap_failures() > 0; }
  bool Pending() const { return armed_ && zolista_heap_failures() == 0; }

 private:
  bool armed_ = false;
};

// Watches a stretch of a run from its construction: Hit() tells whether the one failure
// fired inside it, the case in which an answer 0 may stand for the refusal.
class FailureWatch {
 public:
  explicit FailureWatch(const OneFailure& failure)
      : failure_(failure), pending_(failure.Pending()) {}
  bool Hit() const { return pending_ && failure_.Fired(); }

 private:
  const OneFailure& failure_;
  bool pending_;
};

// Declared first in a run: at its end every library block taken during the run must have
// been given back.
class LeakCheck {
 public:
  LeakCheck() : start_(zolista_heap_live_blocks()) {}
  ~LeakCheck() { ZF_CHECK(zolista_heap_live_blocks() == start_); }
  LeakCheck(const LeakCheck&) = delete;
  LeakCheck& operator=(const LeakCheck&) = delete;

 private:
  long start_;
};

// A heap block of exactly `size` bytes (the sanitizers see any access past it), filled with
// `fill`. Size 0 gets one byte, which callers check untouched.
class ExactBuffer {
 public:
  explicit ExactBuffer(std::size_t size, char fill = '\x7f');
  ~ExactBuffer();
  ExactBuffer(const ExactBuffer&) = delete;
  ExactBuffer& operator=(const ExactBuffer&) = delete;

  char* get() { return data_; }
  std::size_t size() const { return size_; }
  // The buffer holds `text` and its zero at the front.
  bool Holds(const std::string& text) const;

 private:
  char* data_;
  std::size_t size_;
};

}  // namespace zfuzz

// The targets.
int zfuzz_blob(const std::uint8_t* data, std::size_t size);
int zfuzz_textlist(const std::uint8_t* data, std::size_t size);
int zfuzz_ops(const std::uint8_t* data, std::size_t size);
int zfuzz_zostring(const std::uint8_t* data, std::size_t size);

#endif  // ZOLISTA_FUZZ_ZFUZZ_H
