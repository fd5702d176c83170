// zfuzz.h - what the fuzz targets share: an input reader, the check that ends a run with a
// finding, the heap helpers (one injected allocation failure, the live-block count), the step
// tables with the one rule for what a refused allocation may leave, and the container check.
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

class CzoStrListPair;
namespace ztest {
struct PairModel;
}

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

// Whether the container holds the model: both lists position by position (texts and data
// words), nothing past their ends, and every slot text found by name as the model's index says;
// the index matches exact bytes, so another spelling of a slot is found only when it is a slot.
bool SamePairs(CzoStrListPair& c, const ztest::PairModel& m);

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

// The answer of an operation that answers nothing, and of a step that checks its own reads.
constexpr long kNoAnswer = -2;

// Whether `answer` may stand for a refusal: 0, -1 (where 0 is an answer of success, such as a
// position) or no answer.
inline bool AnswersRefusal(long answer) {
  return answer == 0 || answer == -1 || answer == kNoAnswer;
}

// The states a step may leave when the one allocation failure hits it and it answers a
// refusal: the state before the step, unless the step says otherwise. Also adds a state its
// contract allows (a list without the entry it could not add); Only replaces them all (an
// assignment that releases the old text first leaves the string unset).
template <class State>
class Refused {
 public:
  explicit Refused(const State& before) : states_{before} {}

  void Also(const State& state) { states_.push_back(state); }
  void Only(const State& state) { states_.assign(1, state); }
  const std::vector<State>& states() const { return states_; }

 private:
  std::vector<State> states_;
};

// Ends a step whose rules moved `model` to the state after it and said the answer `expected`.
// The object (`same(state)`: whether it is in `state`) must be there with that answer; or, when
// the failure hit the step, answering a refusal in one of the states `refused` allows, which
// `model` then takes (`refused` is read only then).
template <class State, class Same>
void Settle(const FailureWatch& step, long answer, long expected, State& model,
            const Refused<State>& refused, Same same) {
  if (step.Hit() && !(answer == expected && same(model))) {
    for (const State& state : refused.states())
      if (AnswersRefusal(answer) && same(state)) {
        model = state;
        return;
      }
    ZF_CHECK(!"a refused allocation left a state the step does not allow");
  }
  ZF_CHECK(answer == expected);
  ZF_CHECK(same(model));
}

// What the arguments of every step hold: the model, which the step's rules move to the state
// after it; the states a refusal may leave; the failure, and the watch from the step's start.
template <class State>
struct StepBase {
  StepBase(State& model, const OneFailure& oneFailure)
      : m(model), refused(model), failure(oneFailure), step(oneFailure) {}

  State& m;
  Refused<State> refused;
  const OneFailure& failure;
  const FailureWatch step;
};

// A row of a step table: the operation on the library's object, answering its answer, then the
// rules on the model (null: none), answering what the object must.
template <class Args>
struct StepRow {
  const char* name;
  long (*object)(Args&);
  long (*model)(Args&);
};

// The rules of a step that empties the object: the model emptied, no answer.
template <class Args>
long ModelEmptied(Args& a) {
  a.m = {};
  return kNoAnswer;
}

// Runs the row `pick` picks (modulo the table's size, so the table's order is the language of
// the corpora) on `a` and settles it with `same`.
template <class Args, std::size_t N, class Same>
void RunStep(const StepRow<Args> (&table)[N], unsigned pick, Args& a, Same same) {
  const StepRow<Args>& row = table[pick % N];
  const StepName named(row.name);
  const long answer = row.object(a);
  const long expected = row.model != nullptr ? row.model(a) : kNoAnswer;
  Settle(a.step, answer, expected, a.m, a.refused, same);
}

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
