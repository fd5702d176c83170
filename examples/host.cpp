// host.cpp - a small host application that loads the container library and uses it the way
// a real host does: through the exported classes and through the plain C functions.
#include <cstdio>

#include "hostutil.h"
#include "zolista/idlist.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"

namespace {

void Heading(const char* title) { std::printf("\n%s\n", title); }

// The typical request: a host reads named values from a text, looks one up, writes them back.
void ShowTypicalRequest() {
  Heading("Slot/value container (CzoStrListPair): the typical request");
  CzoStrListPair pairs;
  // Both delimiters are set before the text is read, because they decide how it splits: the line
  // feed separates the two rows, and '=' parts Unit from mm.
  pairs.SetRowDelimiter("\n");
  pairs.SetColumnDelimiter("=");
  int read = pairs.AddTextBlob("Width=10\nUnit=mm");
  std::printf("  read \"Width=10\\nUnit=mm\": answer %d, %lu pairs\n", read, pairs.GetLength());

  // Starts at 99, a number no pair here carries, so the printed line shows whether the lookup
  // wrote the data word.
  unsigned long data = 99;
  const char* unit = pairs.GetValue("Unit", &data);
  std::printf("  GetValue(\"Unit\") = \"%s\", data word %lu\n", unit, data);
  std::printf("  GetValue(\"unit\") = %s (slot names match exactly)\n",
              pairs.GetValue("unit", &data) ? "found" : "null");

  pairs.SetValue("Height", "25", 7);
  pairs.SetValue("Width", "12", 3);
  pairs.Sort();
  // Clears the counts just before the blob is written, so the figure printed at the end leaves out
  // the appends made while reading and changing the pairs.
  hostutil_reset();
  CzoString blob;
  pairs.GetTextBlob(blob);
  std::printf("  after SetValue and Sort, the blob is:\n");
  // Walks the blob in place, one row per pass; a null or empty text prints nothing. For
  // "Unit=mm\nWidth=12", end stops at index 7, seven characters are printed and line moves on to
  // index 8.
  for (const char* line = blob.Text(); line && *line;) {
    const char* end = line;
    while (*end && *end != '\n') ++end;
    // A row is not null-terminated, so its length goes in as the precision, which printf requires
    // to be an int.
    std::printf("    %.*s\n", static_cast<int>(end - line), line);
    // Steps over a line feed but stays on the terminator, which ends the loop without reading past
    // the text.
    line = *end ? end + 1 : end;
  }
  std::printf("  (%lu appends, each timed by the host)\n",
              hostutil_timer_count("String", "appendString"));
}

void ShowStringLists() {
  Heading("String lists (CStrList): owned copies, compared ignoring case");
  CStrList colours(true);  // with the quick-lookup set
  colours.AddTextList("Red,green,,Blue", ',');
  std::printf("  %lu items from \"Red,green,,Blue\"; \"RED\" is a member: %s\n",
              colours.GetLength(), colours.IsMember("RED") ? "yes" : "no");
  CzoString joined;
  colours.GetTextList(joined, " | ");
  std::printf("  joined again: \"%s\"\n", joined.Text());

  // No sort call is needed: the list itself keeps 9 ahead of 10 and 100, where a comparison as
  // text would put it last.
  CSortedIntegerStrList numbers;
  numbers.AddTextList("10\n9\n100\n0", '\n');
  numbers.GetTextList(joined, " < ");
  std::printf("  kept in numeric order: %s\n", joined.Text());
}

void ShowIdentifiers() {
  Heading("Identifiers (CIdList): unique, ascending, each with a data word");
  CIdList ids;
  ids.Append(4711, 1);
  ids.Append(42, 2);
  ids.Append(4294967295UL, 3);
  ids.Append(42, 20);  // present: only its data word changes
  unsigned long id = 0, data = 0;
  // GetAt's answer ends the loop once i passes the last entry, so no length is asked for.
  for (unsigned long i = 0; ids.GetAt(i, &id, &data); ++i)
    std::printf("  [%lu] id %lu, data %lu\n", i, id, data);
}

void ShowString() {
  Heading("Strings (CzoString): every append is timed by the host");
  hostutil_reset();
  CzoString text("Width");
  text += "=";
  text += "10";
  std::printf("  text \"%s\", length %d, numeric %s\n", text.Text(), text.GetLength(),
              text.IsNumeric() ? "yes" : "no");
  CzoString number("2.500");
  number.TrimTrailingZeroes();
  std::printf("  2.500 with trailing zeroes trimmed: \"%s\"\n", number.Text());
  std::printf("  the host timed %lu appends\n", hostutil_timer_count("String", "appendString"));
}

void ShowTextList() {
  Heading("Text lists (list_ functions): elements separated by line feeds");
  // Must start as an empty, terminated string. The list functions are given no buffer size, so the
  // caller provides the room: the three names and two line feeds take 14 characters plus the
  // terminator.
  char list[64] = "";
  list_append(list, "red");
  list_append(list, "green");
  list_append_without_duplicates(list, "red");  // already there: not added
  list_append(list, "blue");
  std::printf("  %lu elements; is \"blue\\nred\" a sublist? %s\n", list_length(list),
              list_is_sublist(list, "blue\nred") ? "yes" : "no");
  // As large as the list buffer, so even a list of one long element fits.
  char element[64];
  // Each pop shortens the list, which is what ends the loop; the list is used up afterwards.
  while (list_length(list) > 0) {
    list_pop_first(list, element);
    std::printf("  popped \"%s\"\n", element);
  }
}

void ShowHandles() {
  Heading("Handles (list2_ functions): parallel slot and value lists");
  void* slots = list2_create();
  void* values = list2_create();
  list2_add_slot_value(slots, values, "Width", "10", 1);
  list2_add_slot_value(slots, values, "height", "20", 2);
  list2_add_slot_value(slots, values, "Depth", "5", 3);
  list2_add_slot_value(slots, values, "WIDTH", "12", 4);  // the same slot, ignoring case
  // Takes both handles because a value is tied to its slot only by position; reordering one list
  // alone would mismatch the pairs read below.
  list2_sort_slots_text(slots, values, 1);
  unsigned long data = 0;
  for (unsigned long i = 0; i < list2_length(slots); ++i) {
    const char* slot = list2_get_item(slots, i, &data);
    // Overwrites the data word fetched with the slot, so the one printed comes from the values
    // list.
    const char* value = list2_get_item(values, i, &data);
    std::printf("  %-6s = %-3s (data %lu)\n", slot, value, data);
  }
  char* text = list2_to_list(slots);
  std::printf("  the slots as one text list: %lu elements\n", list_length(text));
  list_free(text);
  list2_delete(values);
  list2_delete(slots);

  Heading("Handles (slottree_ functions): a tree of unique slots");
  void* tree = slottree_create();
  slottree_add_value(tree, "Colour", "red", 7);
  slottree_add_value(tree, "COLOUR", "blue", 8);  // replaces value, data and spelling
  slottree_add_value(tree, "_hidden", "x", 0);    // '_' sorts before the letters
  slottree_for_each(
      tree,
      [](const void* record, void*) {
        // The record is read as an array of two string pointers, slot then value; the value is
        // checked for null before printing.
        const char* const* pair = static_cast<const char* const*>(record);
        std::printf("  %s = %s\n", pair[0], pair[1] ? pair[1] : "(none)");
      },
      nullptr);
  std::printf("  %lu slots\n", slottree_length(tree));
  slottree_delete(tree);
}

}  // namespace

int main() {
  std::printf("zolista example host\n");
  std::printf("====================\n");
  ShowTypicalRequest();
  ShowStringLists();
  ShowIdentifiers();
  ShowString();
  ShowTextList();
  ShowHandles();
  return 0;
}
