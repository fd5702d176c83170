// zostring_appender.h - appends a sequence of texts to one CzoString in linear time.
//
// CzoString stores no length, so each appendString counts the current text afresh and
// joining n items that way costs O(n^2). A StringAppender counts the target's length once,
// when it is made, and then keeps it itself: each Append costs O(length of the item) plus
// the occasional doubling of the block. Every Append goes through the same growth step as
// appendString, so a sequence of Appends gives the same text, the same size word and block
// growth, the same TimerOn("String", "appendString") / TimerOff pair per call (also for a
// null text) and the same failure behaviour as the same sequence of appendString calls.
//
// The target must outlive the appender and must not be changed by other means while the
// appender is in use. Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_ZOSTRING_APPENDER_H
#define ZOLISTA_SRC_ZOSTRING_APPENDER_H

#include <cstring>

#include "text_limits.h"
#include "zolista/zostring.h"

namespace zl {

class StringAppender {
 public:
  // Counts the target's current length (O(length)).
  explicit StringAppender(CzoString& target)
      : target_(target), length_(static_cast<unsigned long>(target.GetLength())) {}
  StringAppender(const StringAppender&) = delete;
  StringAppender& operator=(const StringAppender&) = delete;

  // What target.appendString(text) does: 1 on success (a null text appends nothing), 0 with
  // the target unchanged when its block cannot be grown.
  int Append(const char* text) {
    return target_.appendCounted(&length_, text, text ? counted_length(std::strlen(text)) : 0);
  }

  // The target's length as tracked.
  unsigned long Length() const { return length_; }

 private:
  CzoString& target_;
  unsigned long length_;
};

}  // namespace zl

#endif  // ZOLISTA_SRC_ZOSTRING_APPENDER_H
