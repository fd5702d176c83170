/* hostutil.h - the host application's utility services, as the container library uses them.
 *
 * This is a stand-in: a host application supplies its own module with these four functions
 * (TimerOn, TimerOff, GetNumberDecimal, convert_to_double). The hostutil_ functions are
 * controls for tests and for the example program; a real host need not have them.
 *
 * Threads. The library calls these four functions on whichever thread uses one of its
 * objects, so a host that uses the library from several threads calls them from several
 * threads at once, each thread on its own objects. A host's own module must then allow:
 * - TimerOn and TimerOff from any threads at once, every call counted, every token unique
 *   among the timers running and accepted by the TimerOff that stops it. The library stops
 *   each of its timers on the thread that started it, after one string append, and runs at
 *   most one at a time on a thread, so tokens kept per thread serve it as well;
 * - GetNumberDecimal and convert_to_double from any threads at once, the decimal character
 *   read whole (a host that changes it while other threads read numbers gets the one or the
 *   other);
 * - nothing else: the library keeps no state in the module and asks nothing of it at load.
 *
 * This stand-in does all of that without a lock, each thread counting apart from the others,
 * so threads do not slow each other down. Its counts and per-(group, name) counts are exact
 * whatever the threads, and keep the counts of threads that have ended. hostutil_reset is
 * the exception: call it while no other thread is in the stand-in.
 */
#ifndef HOSTUTIL_H
#define HOSTUTIL_H

#include "hostutil_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts a timer for (group, name) and returns its token; never 0. The stand-in knows a
 * (group, name) by the text pointers it was last given first, so the texts behind pointers
 * handed in must not change while the program runs (the library passes constant texts).
 * A TimerOn/TimerOff pair reads a coarse monotonic clock twice (for one pair in eight of a
 * thread), compares two pointers and makes one compare-and-swap: about 10-15 ns, on each of
 * any number of threads. The totals are right over many intervals, not for each short one. */
HOSTUTIL_EXPORT unsigned int TimerOn(const char* group, const char* name);

/* Stops the timer of `token` and adds its elapsed time to its (group, name). Answers 1, or 0
 * for a token that is not running (0, one stopped already, one from before hostutil_reset).
 * Up to 255 running timers are told apart; a timer started while that many run is counted
 * but not timed, and its token is accepted by every TimerOff. Two TimerOff calls at once
 * for one token (a host's fault) may both answer 1. */
HOSTUTIL_EXPORT int TimerOff(unsigned int token);

/* The host's decimal character: '.' unless set otherwise. */
HOSTUTIL_EXPORT char GetNumberDecimal(void);

/* Answers 0 and stores the number when the whole of `text` (white space allowed before and
 * after) is a decimal number; answers 1 and leaves `number` unwritten otherwise, also for a
 * null text or a null `number`. */
HOSTUTIL_EXPORT int convert_to_double(const char* text, double* number);

/* Controls. */
HOSTUTIL_EXPORT void hostutil_set_number_decimal(char decimal);
HOSTUTIL_EXPORT unsigned long hostutil_timer_calls(void);     /* TimerOn calls so far */
HOSTUTIL_EXPORT unsigned long hostutil_timer_off_calls(void); /* TimerOff calls so far */
HOSTUTIL_EXPORT unsigned long hostutil_decimal_calls(void);   /* GetNumberDecimal calls */
/* Total elapsed seconds and TimerOn calls recorded for (group, name); 0 when unknown. */
HOSTUTIL_EXPORT double hostutil_timer_seconds(const char* group, const char* name);
HOSTUTIL_EXPORT unsigned long hostutil_timer_count(const char* group, const char* name);
/* Forgets all timers and counts and restores the decimal character '.'. Not to be called
 * while another thread is in the stand-in. */
HOSTUTIL_EXPORT void hostutil_reset(void);

#ifdef __cplusplus
}
#endif

#endif /* HOSTUTIL_H */
