/* A C host: a slot/value pair through the string list handles, looked up ignoring case. */
#include <stdio.h>
#include <string.h>

#include "zolista/zolista.h"

int main(void) {
  void* slots = list2_create();
  void* values = list2_create();
  unsigned long data = 0;
  const char* width;
  int ok;
  list2_add_slot_value(slots, values, "Width", "10", 7);
  width = list2_get_slot_value(slots, values, "WIDTH", &data);
  printf("WIDTH = %s, data %lu, version %s\n", width ? width : "(null)", data, zolista_version());
  ok = width != NULL && strcmp(width, "10") == 0 && data == 7;
  list2_delete(values);
  list2_delete(slots);
  if (!ok) fprintf(stderr, "c_host: FAILED: list2_get_slot_value(\"WIDTH\")\n");
  return ok ? 0 : 1;
}
