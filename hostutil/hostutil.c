/* hostutil.c - the stand-in for the host utility library.
 *
 * Safe from any number of threads without a lock, and about as cheap on one thread as a
 * stand-in that ignores threads: every shared field is a C11 atomic, and almost every access
 * is a plain load or store of one. Each thread counts into a tally of its own, which only it
 * writes until it ends (threads beyond the TALLIES - 1 running at once share the last tally,
 * with atomic additions), so the counts are exact and a reading control sums the tallies. A running
 * timer holds a slot of a fixed table, claimed by one compare-and-swap from the thread's own slot
 * on, and its token names the slot and the slot's serial, so no two running timers share a
 * token and TimerOff finds its own in one step. Pairs are made under a small spin lock (a few
 * times per program); after that they are only read. */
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
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600 /* FlsAlloc */
#endif
#include <windows.h>
static unsigned long long now_ticks(void) { return (unsigned long long)GetTickCount() * 1000000u; }
#else
#include <pthread.h>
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
 * holds and the slot's serial that tells it from the slot's earlier tokens. SPARE_SLOT is
 * never held; a timer started while every other slot is held gets a token of it, which
 * TimerOff accepts every time: such a timer is counted but not timed. */
enum { MAX_PAIRS = 32, NAME_SIZE = 64, TIME_SAMPLE = 8, TALLIES = 64, LINE = 64 };
enum { SLOT_BITS = 8, MAX_RUNNING = 1 << SLOT_BITS, SPARE_SLOT = MAX_RUNNING - 1 };
enum { SHARED_TALLY = TALLIES - 1 };
#define SERIAL_LIMIT (0xFFFFFFFFu >> SLOT_BITS) /* serials run 1..SERIAL_LIMIT, then again */

struct pair_stats {
  char group[NAME_SIZE]; /* written once, before the pair is published */
  char name[NAME_SIZE];
  /* Texts this pair was asked for by, compared before the texts themselves. Any pointer
   * stored here points at this pair's texts, so a match is right whichever thread stored it. */
  _Atomic(const char*) group_seen;
  _Atomic(const char*) name_seen;
};

/* A slot of the running-timer table, on a cache line of its own. The fields after the token
 * are written by the thread whose compare-and-swap took the slot, before it hands out the
 * token, and read by the TimerOff of that token. */
struct running_timer {
  _Alignas(LINE) atomic_uint token; /* 0 while the slot is free */
  atomic_uint serial;               /* of the slot's last token */
  atomic_int pair;                  /* index into pairs, or -1 */
  atomic_int sampled;
  atomic_ullong start;
};

/* The counts of the threads whose tally it is, on cache lines of their own. */
enum { ON_CALLS, OFF_CALLS, DECIMAL_CALLS, KINDS_OF_CALLS };
struct tally {
  _Alignas(LINE) atomic_int taken; /* 1 while a thread has it as its own */
  atomic_ulong calls[KINDS_OF_CALLS];
  atomic_ulong count[MAX_PAIRS];
  atomic_ullong ticks[MAX_PAIRS]; /* nanoseconds */
};

/* The calling thread's tally: its own, or the shared one. The initial-exec model makes the
 * thread-local a plain offset from the thread pointer on ELF. */
#if defined(__GNUC__) && defined(__ELF__)
#define HOSTUTIL_TLS _Thread_local __attribute__((tls_model("initial-exec")))
#else
#define HOSTUTIL_TLS _Thread_local
#endif
static HOSTUTIL_TLS struct tally* own_tally;

static struct pair_stats pairs[MAX_PAIRS];
static atomic_int pair_count; /* pairs published; each one complete before it counts */
static atomic_flag pair_lock = ATOMIC_FLAG_INIT; /* held while a pair is made */
static struct running_timer running[MAX_RUNNING];
static struct tally tallies[TALLIES];
static atomic_char number_decimal = '.';
static atomic_int last_pair = -1; /* the pair TimerOn found last, or -1 */

/* A thread's own tally goes back when the thread ends, counts and all, through a thread-exit
 * callback (a pthread key's destructor; a fiber-local slot's callback on Windows), so a
 * program that starts and ends many threads keeps finding free tallies. */
#ifdef _WIN32
static DWORD exit_key = FLS_OUT_OF_INDEXES;
static void WINAPI give_back(void* tally) {
  if (tally) atomic_store_explicit(&((struct tally*)tally)->taken, 0, memory_order_release);
}
#else
static pthread_key_t exit_key;
static void give_back(void* tally) {
  own_tally = NULL; /* a later call of this thread takes a tally anew */
  atomic_store_explicit(&((struct tally*)tally)->taken, 0, memory_order_release);
}
#endif
static atomic_int exit_key_state; /* 0 not made, 1 being made, 2 made, 3 none to be had */

static int exit_key_made(void) {
  int state = atomic_load_explicit(&exit_key_state, memory_order_acquire), unmade = 0;
  if (state == 0 && atomic_compare_exchange_strong(&exit_key_state, &unmade, 1)) {
#ifdef _WIN32
    exit_key = FlsAlloc(give_back);
    state = exit_key != FLS_OUT_OF_INDEXES ? 2 : 3;
#else
    state = pthread_key_create(&exit_key, give_back) == 0 ? 2 : 3;
#endif
    atomic_store_explicit(&exit_key_state, state, memory_order_release);
  }
  while (state < 2) state = atomic_load_explicit(&exit_key_state, memory_order_acquire);
  return state == 2;
}

/* When the module is unloaded, its callback must not be left to threads that end later. */
__attribute__((destructor)) static void drop_exit_key(void) {
  int made = 2;
  if (!atomic_compare_exchange_strong(&exit_key_state, &made, 3)) return;
#ifdef _WIN32
  FlsFree(exit_key);
#else
  pthread_key_delete(exit_key);
#endif
}

/* The calling thread's tally: the one it took, else a free one, else the shared one. */
static struct tally* my_tally(void) {
  int i;
  if (own_tally) return own_tally;
  own_tally = &tallies[SHARED_TALLY];
  if (!exit_key_made()) return own_tally;
  for (i = 0; i < SHARED_TALLY; ++i) {
    int free_tally = 0;
    if (atomic_compare_exchange_strong_explicit(&tallies[i].taken, &free_tally, 1,
                                                memory_order_acquire, memory_order_relaxed)) {
      own_tally = &tallies[i];
#ifdef _WIN32
      FlsSetValue(exit_key, own_tally);
#else
      pthread_setspecific(exit_key, own_tally);
#endif
      break;
    }
  }
  return own_tally;
}

/* Adds n to a counter of the calling thread's tally `mine` and answers its former value: a
 * load and a store where the thread is the tally's only writer. */
static unsigned long add(struct tally* mine, atomic_ulong* counter, unsigned long n) {
  unsigned long was;
  if (mine == &tallies[SHARED_TALLY])
    return atomic_fetch_add_explicit(counter, n, memory_order_relaxed);
  was = atomic_load_explicit(counter, memory_order_relaxed);
  atomic_store_explicit(counter, was + n, memory_order_relaxed);
  return was;
}

static void add_ticks(struct tally* mine, atomic_ullong* counter, unsigned long long n) {
  if (mine == &tallies[SHARED_TALLY])
    atomic_fetch_add_explicit(counter, n, memory_order_relaxed);
  else
    atomic_store_explicit(counter, atomic_load_explicit(counter, memory_order_relaxed) + n,
                          memory_order_relaxed);
}

static unsigned long total_calls(int kind) {
  unsigned long total = 0;
  int i;
  for (i = 0; i < TALLIES; ++i) total += atomic_load(&tallies[i].calls[kind]);
  return total;
}

static unsigned long total_count(int pair) {
  unsigned long total = 0;
  int i;
  for (i = 0; i < TALLIES; ++i) total += atomic_load(&tallies[i].count[pair]);
  return total;
}

static unsigned long long total_ticks(int pair) {
  unsigned long long total = 0;
  int i;
  for (i = 0; i < TALLIES; ++i) total += atomic_load(&tallies[i].ticks[pair]);
  return total;
}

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

/* Claims a free slot of the running-timer table, from the thread's own slot on, and answers
 * its new token. Only the thread whose compare-and-swap wins a slot writes its serial. */
static unsigned int claim_slot(struct tally* mine) {
  unsigned int slot = (unsigned int)(mine - tallies), tries, serial;
  for (tries = 0; tries < SPARE_SLOT; ++tries, slot = slot + 1 == SPARE_SLOT ? 0 : slot + 1) {
    unsigned int free_token = 0, token;
    if (atomic_load_explicit(&running[slot].token, memory_order_acquire) != 0) continue;
    serial = atomic_load_explicit(&running[slot].serial, memory_order_relaxed) % SERIAL_LIMIT + 1;
    token = serial << SLOT_BITS | slot;
    if (atomic_compare_exchange_strong_explicit(&running[slot].token, &free_token, token,
                                                memory_order_acquire, memory_order_relaxed)) {
      atomic_store_explicit(&running[slot].serial, serial, memory_order_relaxed);
      return token;
    }
  }
  serial = atomic_fetch_add_explicit(&running[SPARE_SLOT].serial, 1, memory_order_relaxed);
  return (serial % SERIAL_LIMIT + 1) << SLOT_BITS | SPARE_SLOT;
}

unsigned int TimerOn(const char* group, const char* name) {
  struct tally* mine = my_tally();
  unsigned int token = claim_slot(mine);
  struct running_timer* slot = &running[token & (MAX_RUNNING - 1)];
  int pair = atomic_load_explicit(&last_pair, memory_order_relaxed);
  int sampled = 0;
  add(mine, &mine->calls[ON_CALLS], 1);
  /* The pair asked for last, by its pointers, before any search. */
  if (pair < 0 || !pair_by_pointers(pair, group, name)) {
    pair = find_pair(group, name, 1);
    atomic_store_explicit(&last_pair, pair, memory_order_relaxed);
  }
  if (pair >= 0) sampled = add(mine, &mine->count[pair], 1) % TIME_SAMPLE == 0;
  if (slot == &running[SPARE_SLOT]) return token;
  atomic_store_explicit(&slot->pair, pair, memory_order_relaxed);
  atomic_store_explicit(&slot->sampled, sampled, memory_order_relaxed);
  if (sampled) atomic_store_explicit(&slot->start, now_ticks(), memory_order_relaxed);
  return token;
}

/* One TimerOff stops a running token; two at once for one token (a host's fault) may both
 * answer 1. */
int TimerOff(unsigned int token) {
  struct tally* mine = my_tally();
  struct running_timer* slot = &running[token & (MAX_RUNNING - 1)];
  int pair, sampled;
  unsigned long long start;
  add(mine, &mine->calls[OFF_CALLS], 1);
  if (token == 0) return 0;
  if (slot == &running[SPARE_SLOT]) return 1;
  if (atomic_load_explicit(&slot->token, memory_order_acquire) != token) return 0;
  pair = atomic_load_explicit(&slot->pair, memory_order_relaxed);
  sampled = atomic_load_explicit(&slot->sampled, memory_order_relaxed);
  start = atomic_load_explicit(&slot->start, memory_order_relaxed);
  atomic_store_explicit(&slot->token, 0, memory_order_release);
  if (sampled && pair >= 0)
    add_ticks(mine, &mine->ticks[pair], (now_ticks() - start) * TIME_SAMPLE);
  return 1;
}

char GetNumberDecimal(void) {
  struct tally* mine = my_tally();
  add(mine, &mine->calls[DECIMAL_CALLS], 1);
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

unsigned long hostutil_timer_calls(void) { return total_calls(ON_CALLS); }

unsigned long hostutil_timer_off_calls(void) { return total_calls(OFF_CALLS); }

unsigned long hostutil_decimal_calls(void) { return total_calls(DECIMAL_CALLS); }

double hostutil_timer_seconds(const char* group, const char* name) {
  int i = find_pair(group, name, 0);
  return i < 0 ? 0.0 : (double)total_ticks(i) * 1e-9;
}

unsigned long hostutil_timer_count(const char* group, const char* name) {
  int i = find_pair(group, name, 0);
  return i < 0 ? 0 : total_count(i);
}

void hostutil_reset(void) {
  int i, j;
  for (i = 0; i < MAX_PAIRS; ++i) {
    memset(pairs[i].group, 0, NAME_SIZE);
    memset(pairs[i].name, 0, NAME_SIZE);
    atomic_store(&pairs[i].group_seen, NULL);
    atomic_store(&pairs[i].name_seen, NULL);
  }
  for (i = 0; i < MAX_RUNNING; ++i) atomic_store(&running[i].token, 0);
  for (i = 0; i < TALLIES; ++i) {
    for (j = 0; j < KINDS_OF_CALLS; ++j) atomic_store(&tallies[i].calls[j], 0);
    for (j = 0; j < MAX_PAIRS; ++j) {
      atomic_store(&tallies[i].count[j], 0);
      atomic_store(&tallies[i].ticks[j], 0);
    }
  }
  atomic_store(&pair_count, 0);
  atomic_store(&last_pair, -1);
  atomic_store(&number_decimal, '.');
}
