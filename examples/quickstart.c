/* quickstart.c - a first C program: the same lists behind handles, through the plain
 * functions of zolista.h. */
#include <stdio.h>

#include "zolista/zolista.h"

int main(void) {
  void* slots = list2_create(); /* two string lists: slots and their values */
  void* values = list2_create();
  unsigned long data = 0;
  const char* width;

  if (slots == NULL || values == NULL) return 1;
  list2_add_slot_value(slots, values, "Width", "10", 7);
  list2_add_slot_value(slots, values, "Unit", "mm", 0);

  /* Lookups through the handles ignore letter case. */
  width = list2_get_slot_value(slots, values, "WIDTH", &data);
  printf("Width is %s (data word %lu)\n", width != NULL ? width : "(absent)", data);
  printf("%lu slots\n", list2_length(slots));

  list2_delete(values);
  list2_delete(slots);
  return 0;
}
