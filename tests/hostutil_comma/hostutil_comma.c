/* hostutil_comma.c - a host utility library of a host whose decimal character is ','.
 * Written apart from the stand-in: timers are counted but not timed, and numbers are read
 * with ',' as their decimal character. */
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#define HOST_API __declspec(dllexport)
#else
#define HOST_API __attribute__((visibility("default")))
#endif

static unsigned int timers;

HOST_API unsigned int TimerOn(const char* group, const char* name) {
  (void)group;
  (void)name;
  return ++timers == 0 ? ++timers : timers;
}

HOST_API int TimerOff(unsigned int token) { return token != 0 && token <= timers; }

HOST_API char GetNumberDecimal(void) { return ','; }

HOST_API int convert_to_double(const char* text, double* number) {
  char copy[64];
  char* comma;
  char* end;
  double value;
  if (!text || !number || strlen(text) >= sizeof copy) return 1;
  strcpy(copy, text);
  if ((comma = strchr(copy, ',')) != NULL) *comma = '.';
  value = strtod(copy, &end);
  if (end == copy || *end != '\0') return 1;
  *number = value;
  return 0;
}
