/* hostutil.c - the stand-in for the host utility library.
 *
 * Safe from any number of threads without a lock: every shared field is a C11 atomic. The
 * counts are atomic additions, so they are exact; a running timer holds a slot of a fixed
 * table, claimed by compare-and-swap, and its token names the slot, so no two running timers
 * share one and TimerOff finds its own in one step. Pairs are made under a small spin lock
 * (a few times per program); after that they are only read. */
#if !defined(_WIN32) && !defined(_POSIX_C_SOURCE)
#define _POSIX_C_SOURCE 200112L /* clock_gettime under a strict -std=c11 */
#endif
#include "hostutil.h"

#include <ctype.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>

/* The clock a running timer reads: a coarse monotonic clock in nanoseconds, read in a few
 * nanoseconds (the vDSO's coarse clock, a millisecond tick count on Windows). One short
 * interval counts 0 or one clock step; over many intervals the steps fall in proportion to
 * the time spent inside them, so a pair's total is the time spent in its intervals, within
 * about one clock step per interval that is long against the step, and on average for many
 * short ones.
 *
 * Reading even that clock costs about as much as the appends it times, so a pair reads it for
 * one interval in TIME_SAMPLE (the first, then every TIME_SAMPLE-th) and counts that
 * interval TIME_SAMPLE times: the counts stay exact and a pair's total time is an estimate
 * from its sampled intervals, as a sampling profiler's is. */
#ifdef _WIN32
#include <windows.h>
static unsigned long long now_ticks(void) { return (unsigned long long)GetTickCount() * 1000000u; }
#else
#include <time.h>
#ifdef CLOCK_MONOTONIC_COARSE
#define HOSTUTIL_CLOCK CLOCK_MONOTONIC_COARSE
#else
#define HOSTUTIL_CLOCK CLOCK_MONOTONIC
#endif
static unsigned long long now_ticks(void) {
  struct timespec t;
  clock_gettime(HOSTUTIL_CLOCK, &t);
  return (unsigned long long)t.tv_sec * 1000000000u + (unsigned long long)t.tv_nsec;
}
#endif

/* Timers are grouped by (group, name); the library uses one or two such pairs, so a short
 * table searched in order is enough. Pairs beyond the table are counted but not timed.
 *
 * A token is (serial << SLOT_BITS) | slot, never 0: the slot of the running-timer table it
 * holds and a serial that tells it from the earlier tokens of that slot. SPARE_SLOT is never
 * held; a timer started while every other slot is held gets a token of it, which TimerOff
 * accepts every time: such a timer is counted but not timed. */
enum { MAX_PAIRS = 32, NAME_SIZE = 64, TIME_SAMPLE = 8 };
enum { SLOT_BITS = 10, MAX_RUNNING = 1 << SLOT_BITS, SPARE_SLOT = MAX_RUNNING - 1 };
#define SERIAL_LIMIT (0xFFFFFFFFu >> SLOT_BITS) /* serials run 1..SERIAL_LIMIT, then again */

struct pair_stats {
  char group[NAME_SIZE]; /* written once, before the pair is published */
  char name[NAME_SIZE];
  /* Texts this pair was asked for by, compared before the texts themselves. Any pointer
   * stored here points at this pair's texts, so a match is right whichever thread stored it. */
  _Atomic(const char*) group_seen;
  _Atomic(const char*) name_seen;
  atomic_ulong count;
  atomic_ullong ticks; /* nanoseconds */
};

struct running_timer {
  atomic_uint token; /* 0 while the slot is free */
  atomic_int pair;   /* index into pairs, or -1 */
  atomic_int sampled;
  atomic_ullong start;
};

static struct pair_stats pairs[MAX_PAIRS];
static atomic_int pair_count; /* pairs published; each one complete before it counts */
static atomic_flag pair_lock = ATOMIC_FLAG_INIT; /* held while a pair is made */
static struct running_timer running[MAX_RUNNING];
static atomic_uint next_serial;
static atomic_ulong on_calls;
static atomic_ulong off_calls;
static atomic_char number_decimal = '.';
static atomic_ulong decimal_calls;
static atomic_int last_pair = -1; /* the pair TimerOn found last, or -1 */

static int same_text(const struct pair_stats* p, const char* group, const char* name) {
  return strncmp(p->group, group, NAME_SIZE - 1) == 0 && strncmp(p->name, name, NAME_SIZE - 1) == 0;
}

static int remember(int i, const char* group, const char* name) {
  atomic_store_explicit(&pairs[i].group_seen, group, memory_order_relaxed);
  atomic_store_explicit(&pairs[i].name_seen, name, memory_order_relaxed);
  return i;
}

static int pair_by_pointers(int i, const char* group, const char* name) {
  return atomic_load_explicit(&pairs[i].group_seen, memory_order_relaxed) == group &&
         atomic_load_explicit(&pairs[i].name_seen, memory_order_relaxed) == name;
}

/* The published pair named by these texts, from pair `from` on; -1 when there is none. */
static int search_pairs(int from, int count, const char* group, const char* name) {
  int i;
  for (i = from; i < count; ++i)
    if (pair_by_pointers(i, group, name)) return i;
  for (i = from; i < count; ++i)
    if (same_text(&pairs[i], group, name)) return remember(i, group, name);
  return -1;
}

/* A new pair, or the one another thread made meanwhile; -1 when the table is full. */
static int make_pair(const char* group, const char* name) {
  int count, i;
  while (atomic_flag_test_and_set_explicit(&pair_lock, memory_order_acquire)) {
  }
  count = atomic_load_explicit(&pair_count, memory_order_relaxed);
  i = search_pairs(0, count, group, name);
  if (i < 0 && count < MAX_PAIRS) {
    i = count;
    strncpy(pairs[i].group, group, NAME_SIZE - 1);
    strncpy(pairs[i].name, name, NAME_SIZE - 1);
    remember(i, group, name);
    atomic_store_explicit(&pair_count, count + 1, memory_order_release);
  }
  atomic_flag_clear_explicit(&pair_lock, memory_order_release);
  return i;
}

/* The pair of (group, name), found by the text pointers it was asked for by and then by the
 * texts; made when `create` is set and the table has room. -1 when there is none. */
static int find_pair(const char* group, const char* name, int create) {
  int i;
  if (!group) group = "";
  if (!name) name = "";
  i = search_pairs(0, atomic_load_explicit(&pair_count, memory_order_acquire), group, name);
  return i < 0 && create ? make_pair(group, name) : i;
}

/* Claims a free slot of the running-timer table for a new token and answers the token. */
static unsigned int claim_slot(void) {
  unsigned int serial =
      atomic_fetch_add_explicit(&next_serial, 1, memory_order_relaxed) % SERIAL_LIMIT + 1;
  unsigned int slot, tries;
  for (slot = serial % SPARE_SLOT, tries = 0; tries < SPARE_SLOT; ++tries) {
    unsigned int free_token = 0, token = serial << SLOT_BITS | slot;
    if (atomic_compare_exchange_strong_explicit(&running[slot].token, &free_token, token,
                                                memory_order_acquire, memory_order_relaxed))
      return token;
    slot = slot + 1 == SPARE_SLOT ? 0 : slot + 1;
  }
  return serial << SLOT_BITS | SPARE_SLOT;
}

unsigned int TimerOn(const char* group, const char* name) {
  unsigned int token = claim_slot();
  struct running_timer* slot = &running[token & (MAX_RUNNING - 1)];
  int pair = atomic_load_explicit(&last_pair, memory_order_relaxed);
  int sampled = 0;
  atomic_fetch_add_explicit(&on_calls, 1, memory_order_relaxed);
  /* The pair asked for last, by its pointers, before any search. */
  if (pair < 0 || !pair_by_pointers(pair, group, name)) {
    pair = find_pair(group, name, 1);
    atomic_store_explicit(&last_pair, pair, memory_order_relaxed);
  }
  if (pair >= 0)
    sampled =
        atomic_fetch_add_explicit(&pairs[pair].count, 1, memory_order_relaxed) % TIME_SAMPLE == 0;
  if (slot == &running[SPARE_SLOT]) return token;
  atomic_store_explicit(&slot->pair, pair, memory_order_relaxed);
  atomic_store_explicit(&slot->sampled, sampled, memory_order_relaxed);
  if (sampled) atomic_store_explicit(&slot->start, now_ticks(), memory_order_relaxed);
  return token;
}

int TimerOff(unsigned int token) {
  struct running_timer* slot = &running[token & (MAX_RUNNING - 1)];
  unsigned int held = token;
  int pair, sampled;
  unsigned long long start;
  atomic_fetch_add_explicit(&off_calls, 1, memory_order_relaxed);
  if (token == 0) return 0;
  if (slot == &running[SPARE_SLOT]) return 1;
  if (atomic_load_explicit(&slot->token, memory_order_acquire) != token) return 0;
  pair = atomic_load_explicit(&slot->pair, memory_order_relaxed);
  sampled = atomic_load_explicit(&slot->sampled, memory_order_relaxed);
  start = atomic_load_explicit(&slot->start, memory_order_relaxed);
  /* Frees the slot only if it is still this token's: of two TimerOff calls for one token,
   * only one counts. */
  if (!atomic_compare_exchange_strong_explicit(&slot->token, &held, 0, memory_order_release,
                                               memory_order_relaxed))
    return 0;
  if (sampled && pair >= 0)
    atomic_fetch_add_explicit(&pairs[pair].ticks, (now_ticks() - start) * TIME_SAMPLE,
                              memory_order_relaxed);
  return 1;
}

char GetNumberDecimal(void) {
  atomic_fetch_add_explicit(&decimal_calls, 1, memory_order_relaxed);
  return atomic_load_explicit(&number_decimal, memory_order_relaxed);
}

int convert_to_double(const char* text, double* number) {
  char* end;
  double value;
  if (!text || !number) return 1;
  while (isspace((unsigned char)*text)) ++text;
  if (*text == '\0') return 1;
  value = strtod(text, &end);
  if (end == text) return 1;
  while (isspace((unsigned char)*end)) ++end;
  if (*end != '\0') return 1;
  *number = value;
  return 0;
}

void hostutil_set_number_decimal(char decimal) {
  atomic_store_explicit(&number_decimal, decimal, memory_order_relaxed);
}

unsigned long hostutil_timer_calls(void) { return atomic_load(&on_calls); }

unsigned long hostutil_timer_off_calls(void) { return atomic_load(&off_calls); }

unsigned long hostutil_decimal_calls(void) { return atomic_load(&decimal_calls); }

double hostutil_timer_seconds(const char* group, const char* name) {
  int i = find_pair(group, name, 0);
  return i < 0 ? 0.0 : (double)atomic_load(&pairs[i].ticks) * 1e-9;
}

unsigned long hostutil_timer_count(const char* group, const char* name) {
  int i = find_pair(group, name, 0);
  return i < 0 ? 0 : atomic_load(&pairs[i].count);
}

void hostutil_reset(void) {
  int i;
  for (i = 0; i < MAX_PAIRS; ++i) {
    memset(pairs[i].group, 0, NAME_SIZE);
    memset(pairs[i].name, 0, NAME_SIZE);
    atomic_store(&pairs[i].group_seen, NULL);
    atomic_store(&pairs[i].name_seen, NULL);
    atomic_store(&pairs[i].count, 0);
    atomic_store(&pairs[i].ticks, 0);
  }
  for (i = 0; i < MAX_RUNNING; ++i) atomic_store(&running[i].token, 0);
  atomic_store(&pair_count, 0);
  atomic_store(&last_pair, -1);
  atomic_store(&next_serial, 0);
  atomic_store(&on_calls, 0);
  atomic_store(&off_calls, 0);
  atomic_store(&number_decimal, '.');
  atomic_store(&decimal_calls, 0);
}
