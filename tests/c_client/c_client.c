/* A host written in C99: it includes the plain-function header, links the library and calls
 * the plain functions, checking every answer. Exits non-zero on the first mismatch. */
#include <stdio.h>
#include <string.h>

#include "zolista/zolista.h"

/* Drives the library from C through text buffers, list handles and slot tree handles, and compares
   its answers with literals. Checks go through EXPECT, which adds a mismatch to one shared counter
   and lets the run go on; main turns that counter into the exit status. The three routines share
   no other state. Within a routine the checks build on what the calls above them left behind, so
   moving or dropping a call changes later expected values. */
static int failures = 0;

static void expect(int ok, const char* what, int line) {
  if (!ok) {
    fprintf(stderr, "c_client: line %d: %s\n", line, what);
    ++failures;
  }
}
/* Being a macro, this captures the source text and line of the check itself; the ?: reduces
   pointer and unsigned long conditions to an int 0 or 1. */
#define EXPECT(cond) expect((cond) ? 1 : 0, #cond, __LINE__)

static void text_lists(void) {
  char list[64] = "";
  char element[64];
  char* copy;
  const char* rest = NULL;

  list_append(list, "alpha");
  list_append(list, "beta");
  EXPECT(strcmp(list, "alpha\nbeta") == 0);
  EXPECT(list_append_without_duplicates(list, "beta") == 0);
  EXPECT(list_append_without_duplicates(list, "gamma") == 1);
  EXPECT(list_length(list) == 3UL);
  EXPECT(list_is(list) == 1);
  EXPECT(list_is("single") == 0);
  EXPECT(list_is_sublist(list, "gamma\nalpha") == 1);
  EXPECT(list_is_sublist(list, "delta") == 0);
  /* The length 4 cuts "beta\nx" down to "beta", so the unlisted x plays no part. */
  EXPECT(list_is_one_sublist(list, "beta\nx", 4) == 1);
  /* "alpha" fills indexes 0 to 4 and the delimiter sits at 5, so the remainder starts at list + 6. */
  EXPECT(list_get_first_element_length(list, &rest, '\n') == 5UL);
  EXPECT(rest == list + 6);

  EXPECT(list_get_first(list, element) == 1 && strcmp(element, "alpha") == 0);
  copy = list_copy(list);
  EXPECT(copy != NULL && strcmp(copy, list) == 0);

  list_pop_last(list, element);
  EXPECT(strcmp(element, "gamma") == 0 && strcmp(list, "alpha\nbeta") == 0);
  list_pop_first(list, element);
  EXPECT(strcmp(element, "alpha") == 0 && strcmp(list, "beta") == 0);

  /* Four bytes cannot hold "beta": refused, the list stays as it was. */
  list_pop_first_s(list, element, 4);
  EXPECT(element[0] == '\0' && strcmp(list, "beta") == 0);
  /* Five bytes are the exact fit for "beta" and its terminator; popping the only element leaves an
     empty text. */
  list_pop_last_s(list, element, 5);
  EXPECT(strcmp(element, "beta") == 0 && list[0] == '\0');

  strcpy(list, "k=v;x=y");
  list_pop_first_delimited(list, ';', element);
  EXPECT(strcmp(element, "k=v") == 0 && strcmp(list, "x=y") == 0);
  list_pop_last_delimited(list, '=', element);
  EXPECT(strcmp(element, "y") == 0 && strcmp(list, "x") == 0);
  strcpy(list, "1, 2");
  list_pop_first_delimited_s(list, ',', element, sizeof element);
  EXPECT(strcmp(element, "1") == 0 && strcmp(list, " 2") == 0);
  /* No ',' is left in " 2", so the whole text counts as the last element and the list ends up
     empty. */
  list_pop_last_delimited_s(list, ',', element, sizeof element);
  EXPECT(strcmp(element, " 2") == 0 && list[0] == '\0');
  strcpy(list, "a, b");
  EXPECT(list_pop_first_delimited_by_str(list, ", ", element) == 1);
  EXPECT(strcmp(element, "a") == 0 && strcmp(list, "b") == 0);

  list_free(copy);
}

static void string_lists(void) {
  void* list = list2_create();
  void* slots = list2_create();
  void* values = list2_create();
  void* copy;
  char* text;
  unsigned long data = 0;

  EXPECT(list != NULL && list2_empty(list) == 1);
  EXPECT(list2_append_to_end(list, "b", 2UL) == 1);
  EXPECT(list2_append(list, "a", 1UL) == list);
  EXPECT(list2_add_item(list, "c", 5, 3UL) == 1);
  /* Goes in behind "A", matched ignoring case, which gives a, ab, b, c with positions counted from
     0. */
  EXPECT(list2_add_item_c(list, "ab", "A", 4UL) == 1);
  EXPECT(list2_length(list) == 4UL && list2_member(list, "AB") == 1);
  EXPECT(list2_get_item_location(list, "B") == 2L && list2_get_data(list, "c") == 3UL);
  EXPECT(strcmp(list2_get_item(list, 1UL, &data), "ab") == 0 && data == 4UL);
  EXPECT(list2_add_sorted(list, "aa", 0UL) == 1L);
  text = list2_to_list(list);
  EXPECT(text != NULL && strcmp(text, "a\naa\nab\nb\nc") == 0);
  copy = list2_from_list(text);
  list_free(text);
  EXPECT(list2_length(copy) == 5UL && list2_delete_item(copy, "AA") == 1);
  /* The source comes first: list takes over the four elements of copy. The data of "a" then reads
     0, not the 1 it was added with, because copy was built from plain text. */
  EXPECT(list2_copy_s(copy, list) == 1 && list2_length(list) == 4UL);
  text = list2_pop_first(list, &data);
  EXPECT(text != NULL && strcmp(text, "a") == 0 && data == 0UL);
  list_free(text);
  list2_delete(copy);

  EXPECT(list2_add_slot_value(slots, values, "Width", "10", 1UL) == 1);
  EXPECT(list2_add_slot_value(slots, values, "Height", "20", 2UL) == 1);
  EXPECT(list2_modify_slot_value(slots, values, "WIDTH", "12", 3UL) == 1);
  EXPECT(list2_sort_slots_text(slots, values, 1) == 1);
  EXPECT(strcmp(list2_get_item(values, 0UL, &data), "20") == 0 && data == 2UL);
  EXPECT(strcmp(list2_get_slot_value(slots, values, "width", &data), "12") == 0);
  EXPECT(list3_add_slot_value(slots, slots, values, "height", "HEIGHT", "21", 5UL) == 1);
  /* Passing values as the key list sorts by value, here 21 before 12, and the slots move along; 0
     asks for descending order. */
  EXPECT(list2_sort_slots_numeric(values, slots, 0) == 1);
  EXPECT(strcmp(list2_get_item(slots, 0UL, &data), "Height") == 0);
  EXPECT(list2_delete_slot(slots, values, "Height") == 1 && list2_length(values) == 1UL);
  EXPECT(list2_get_item(NULL, 0UL, &data) == NULL && list2_get_item_location(NULL, "a") == 0L);
  list2_delete(values);
  list2_delete(slots);
  list2_delete(list);
}

/* Walks the entries of the tree built in slot_trees(): each record is read as C reads it,
 * two consecutive pointers, the slot text and then the value text. */
struct walk {
  int visited;
  int matched;
};

static void count_entry(const void* record, void* arg) {
  static const char* const slots[] = {"Height", "WIDTH"};
  static const char* const values[] = {"20", "12"};
  const void* const* pair = (const void* const*)record;
  struct walk* walk = (struct walk*)arg;
  /* The bound is tested first so that a surplus entry never indexes past the two expected pairs;
     it is still counted and then fails the check on visited. */
  if (walk->visited < 2 && strcmp((const char*)pair[0], slots[walk->visited]) == 0 &&
      strcmp((const char*)pair[1], values[walk->visited]) == 0)
    ++walk->matched;
  ++walk->visited;
}

static void slot_trees(void) {
  void* tree = slottree_create();
  void* copy;
  unsigned long data = 0;
  struct walk walk = {0, 0};

  EXPECT(tree != NULL);
  EXPECT(slottree_empty(tree) == 1 && slottree_member(tree) == 1);
  EXPECT(slottree_add_value(tree, "Width", "10", 1UL) == 1);
  EXPECT(slottree_add_value(tree, "Height", "20", 2UL) == 1);
  /* The key matches "Width" ignoring case, so the entry is replaced, spelling included: the length
     stays 2 and count_entry expects "WIDTH" with "12". */
  EXPECT(slottree_add_value(tree, "WIDTH", "12", 3UL) == 1);
  EXPECT(slottree_length(tree) == 2UL && slottree_empty(tree) == 0);
  EXPECT(slottree_modify_value(tree, "Depth", "5", 4UL) == 0);
  EXPECT(slottree_get_data(tree, "width", &data) == 1 && data == 3UL);
  EXPECT(strcmp(slottree_get_value(tree, "height", &data), "20") == 0 && data == 2UL);
  EXPECT(slottree_for_each(tree, count_entry, &walk) == 1 && walk.visited == 2);
  EXPECT(walk.matched == 2);
  copy = slottree_copy(tree);
  /* Deleting from the copy must leave the source at two entries, which shows that the trees are
     separate. */
  EXPECT(copy != NULL && slottree_delete_slot(copy, "Height") == 1);
  EXPECT(slottree_length(copy) == 1UL && slottree_length(tree) == 2UL);
  EXPECT(slottree_get_value(NULL, "Width", &data) == NULL);
  slottree_delete(copy);
  slottree_delete(tree);
}

int main(void) {
  text_lists();
  string_lists();
  slot_trees();
  if (failures != 0) {
    fprintf(stderr, "c_client: %d mismatches\n", failures);
    return 1;
  }
  printf("c_client: all checks passed\n");
  return 0;
}
