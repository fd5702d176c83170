/* hostutil.c - the stand-in for the host utility library. */
#include "hostutil.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
static double now_seconds(void) {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart / (double)frequency.QuadPart;
}
#else
#include <time.h>
static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}
#endif

/* Timers are grouped by (group, name); the library uses one or two such pairs, so a short
 * table searched in order is enough. Pairs beyond the table are counted but not timed. */
enum { MAX_PAIRS = 32, MAX_RUNNING = 64, NAME_SIZE = 64 };

struct pair_stats {
  char group[NAME_SIZE];
  char name[NAME_SIZE];
  unsigned long count;
  double seconds;
};

struct running_timer {
  unsigned int token; /* 0 while the slot is free */
  int pair;           /* index into pairs, or -1 */
  double start;
};

static struct pair_stats pairs[MAX_PAIRS];
static int pair_count;
static struct running_timer running[MAX_RUNNING];
static unsigned int next_token = 1;
static unsigned long on_calls;
static unsigned long off_calls;
static char number_decimal = '.';
static unsigned long decimal_calls;

static int find_pair(const char* group, const char* name, int create) {
  int i;
  if (!group) group = "";
  if (!name) name = "";
  for (i = 0; i < pair_count; ++i)
    if (strcmp(pairs[i].group, group) == 0 && strcmp(pairs[i].name, name) == 0) return i;
  if (!create || pair_count == MAX_PAIRS) return -1;
  strncpy(pairs[pair_count].group, group, NAME_SIZE - 1);
  strncpy(pairs[pair_count].name, name, NAME_SIZE - 1);
  return pair_count++;
}

unsigned int TimerOn(const char* group, const char* name) {
  unsigned int token = next_token++;
  struct running_timer* slot = &running[token % MAX_RUNNING];
  if (next_token == 0) next_token = 1;
  ++on_calls;
  slot->token = token;
  slot->pair = find_pair(group, name, 1);
  if (slot->pair >= 0) ++pairs[slot->pair].count;
  slot->start = now_seconds();
  return token;
}

int TimerOff(unsigned int token) {
  struct running_timer* slot = &running[token % MAX_RUNNING];
  ++off_calls;
  if (token == 0 || slot->token != token) return 0;
  if (slot->pair >= 0) pairs[slot->pair].seconds += now_seconds() - slot->start;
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
  return i < 0 ? 0.0 : pairs[i].seconds;
}

unsigned long hostutil_timer_count(const char* group, const char* name) {
  int i = find_pair(group, name, 0);
  return i < 0 ? 0 : pairs[i].count;
}

void hostutil_reset(void) {
  memset(pairs, 0, sizeof pairs);
  memset(running, 0, sizeof running);
  pair_count = 0;
  next_token = 1;
  on_calls = 0;
  off_calls = 0;
  number_decimal = '.';
  decimal_calls = 0;
}
