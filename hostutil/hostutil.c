/* hostutil.c - the stand-in for the host utility library. */
#include "hostutil.h"

#include <ctype.h>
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
 * table searched in order is enough. Pairs beyond the table are counted but not timed. */
enum { MAX_PAIRS = 32, MAX_RUNNING = 64, NAME_SIZE = 64, TIME_SAMPLE = 8 };

struct pair_stats {
  char group[NAME_SIZE];
  char name[NAME_SIZE];
  const char* group_seen; /* the texts this pair was last asked for by, compared first */
  const char* name_seen;
  unsigned long count;
  unsigned long long ticks; /* nanoseconds */
};

struct running_timer {
  unsigned int token; /* 0 while the slot is free */
  int pair;           /* index into pairs, or -1 */
  int sampled;        /* whether this interval is timed */
  unsigned long long start;
};

static struct pair_stats pairs[MAX_PAIRS];
static int pair_count;
static struct running_timer running[MAX_RUNNING];
static unsigned int next_token = 1;
static unsigned long on_calls;
static unsigned long off_calls;
static char number_decimal = '.';
static unsigned long decimal_calls;
static int last_pair = -1; /* the pair TimerOn found last, or -1 */
/* The pair of (group, name), found by the text pointers it was last asked for by and then by
 * the texts; made when `create` is set and the table has room. -1 when there is none. */
static int find_pair(const char* group, const char* name, int create) {
  int i;
  if (!group) group = "";
  if (!name) name = "";
  for (i = 0; i < pair_count; ++i)
    if (pairs[i].group_seen == group && pairs[i].name_seen == name) return i;
  for (i = 0; i < pair_count; ++i)
    if (strcmp(pairs[i].group, group) == 0 && strcmp(pairs[i].name, name) == 0) break;
  if (i == pair_count) {
    if (!create || pair_count == MAX_PAIRS) return -1;
    strncpy(pairs[i].group, group, NAME_SIZE - 1);
    strncpy(pairs[i].name, name, NAME_SIZE - 1);
    ++pair_count;
  }
  pairs[i].group_seen = group;
  pairs[i].name_seen = name;
  return i;
}

unsigned int TimerOn(const char* group, const char* name) {
  unsigned int token = next_token++;
  struct running_timer* slot = &running[token % MAX_RUNNING];
  if (next_token == 0) next_token = 1;
  ++on_calls;
  slot->token = token;
  /* The pair asked for last, by its pointers, before any search. */
  if (last_pair < 0 || pairs[last_pair].group_seen != group || pairs[last_pair].name_seen != name)
    last_pair = find_pair(group, name, 1);
  slot->pair = last_pair;
  slot->sampled = 0;
  if (slot->pair >= 0) slot->sampled = pairs[slot->pair].count++ % TIME_SAMPLE == 0;
  if (slot->sampled) slot->start = now_ticks();
  return token;
}

int TimerOff(unsigned int token) {
  struct running_timer* slot = &running[token % MAX_RUNNING];
  ++off_calls;
  if (token == 0 || slot->token != token) return 0;
  if (slot->sampled) pairs[slot->pair].ticks += (now_ticks() - slot->start) * TIME_SAMPLE;
  slot->token = 0;
  return 1;
}

char GetNumberDecimal(void) {
  ++decimal_calls;
  return number_decimal;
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

void hostutil_set_number_decimal(char decimal) { number_decimal = decimal; }

unsigned long hostutil_timer_calls(void) { return on_calls; }

unsigned long hostutil_timer_off_calls(void) { return off_calls; }

unsigned long hostutil_decimal_calls(void) { return decimal_calls; }

double hostutil_timer_seconds(const char* group, const char* name) {
  int i = find_pair(group, name, 0);
  return i < 0 ? 0.0 : (double)pairs[i].ticks * 1e-9;
}

unsigned long hostutil_timer_count(const char* group, const char* name) {
  int i = find_pair(group, name, 0);
  return i < 0 ? 0 : pairs[i].count;
}

void hostutil_reset(void) {
  memset(pairs, 0, sizeof pairs);
  memset(running, 0, sizeof running);
  pair_count = 0;
  last_pair = -1;
  next_token = 1;
  on_calls = 0;
  off_calls = 0;
  number_decimal = '.';
  decimal_calls = 0;
}
