/* A C host with functions of its own that have the names of three of the library's plain
 * functions, as an application's own text helpers might. The library's answers must not
 * change: its calls to list_copy, list_free and list_length stay inside the library. */
#include <stdio.h>
#include <string.h>

#include "zolista/zolista.h"

static int own_calls = 0;

/* The host's own functions answer what the library's never would. */
char* list_copy(const char* list) {
  (void)list;
  ++own_calls;
  return NULL;
}
void list_free(char* list) {
  (void)list;
  ++own_calls;
}
unsigned long list_length(const char* list) {
  (void)list;
  ++own_calls;
  return 99;
}

int main(void) {
  unsigned long data = 1;
  void* list = list2_from_list("a\nb\nc");
  const char* second = list ? list2_get_item(list, 1, &data) : NULL;
  char* text = list ? list2_to_list(list) : NULL;
  int ok = list != NULL && list2_length(list) == 3 && second != NULL && strcmp(second, "b") == 0 &&
           data == 0 && text != NULL && strcmp(text, "a\nb\nc") == 0 && own_calls == 0;
  printf(
      "list2_from_list(\"a\\nb\\nc\"): %lu elements, to_list \"%s\", host's own functions called"
      " %d times\n",
      list ? list2_length(list) : 0, text ? text : "(null)", own_calls);
  /* The text stays: the host's list_free is its own, not the library's. */
  list2_delete(list);
  if (!ok) fprintf(stderr, "own_names_host: FAILED: the library's answers changed\n");
  return ok ? 0 : 1;
}
