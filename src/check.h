// check.h - claims about branches no input can take, and the one way to try an allocation
// of a standard container.
//
// A defensive branch that no input can reach keeps its test in a host's build (a caller may
// break a precondition no test thought of) but states its claim in code: test builds (those
// with the heap hooks) stop at once with the claim's text when it is ever wrong, and the
// coverage build compiles the branch away, so coverage counts only branches a host can meet.
//
//   if (ZL_NEVER(node == nullptr)) return 0;   // claimed never true
//   if (ZL_ALWAYS(list.HasSentinel())) ...     // claimed never false
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_CHECK_H
#define ZOLISTA_SRC_CHECK_H

#include <new>

namespace zl {

// Writes "claim broken: TEXT, file FILE, line N" to the standard error stream and aborts.
[[noreturn]] void claim_broken(const char* text, const char* file, int line) noexcept;

}  // namespace zl

#if defined(ZOLISTA_COVERAGE)
#define ZL_NEVER(x) false
#define ZL_ALWAYS(x) true
#elif ZOLISTA_HEAP_HOOKS
#define ZL_NEVER(x) ((x) ? (zl::claim_broken("never " #x, __FILE__, __LINE__), true) : false)
#define ZL_ALWAYS(x) ((x) ? true : (zl::claim_broken("always " #x, __FILE__, __LINE__), false))
#else
#define ZL_NEVER(x) static_cast<bool>(x)
#define ZL_ALWAYS(x) static_cast<bool>(x)
#endif

namespace zl {

// Runs `work`, which may make a standard container allocate through the library heap, and
// answers false when the heap refused (std::bad_alloc), true otherwise. The caller answers
// its own failure answer; whatever `work` had done before the refusal is the caller's to
// undo, and the standard containers undo their own part.
template <class Work>
bool heap_try(Work&& work) noexcept {
  try {
    work();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// heap_try for work whose failure costs only speed (a faster index left unbuilt, a copy
// left uncompacted): the caller carries on without it, and nothing is answered as failed.
template <class Work>
void heap_try_benign(Work&& work) noexcept {
  static_cast<void>(heap_try(static_cast<Work&&>(work)));
}

}  // namespace zl

#endif  // ZOLISTA_SRC_CHECK_H
