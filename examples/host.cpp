// host.cpp - a small host application that loads the container library and uses it the way
// a real host does: through the exported classes and through the plain C functions.
#include <cstdio>

#include "hostutil.h"
#include "zolista/idlist.h"
#include "zolista/strlist.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"

namespace {

void Heading(const char* title) { std::printf("\n%s\n", title); }

void ShowStringLists() {
  Heading("String lists (CStrList): owned copies, compared ignoring case");
  CStrList colours(true);  // with the quick-lookup set
  colours.AddTextList("Red,green,,Blue", ',');
  std::printf("  %lu items from \"Red,green,,Blue\"; \"RED\" is a member: %s\n",
              colours.GetLength(), colours.IsMember("RED") ? "yes" : "no");
  CzoString joined;
  colours.GetTextList(joined, " | ");
  std::printf("  joined again: \"%s\"\n", joined.Text());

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
  char list[64] = "";
  list_append(list, "red");
  list_append(list, "green");
  list_append_without_duplicates(list, "red");  // already there: not added
  list_append(list, "blue");
  std::printf("  %lu elements; is \"blue\\nred\" a sublist? %s\n", list_length(list),
              list_is_sublist(list, "blue\nred") ? "yes" : "no");
  char element[64];
  while (list_length(list) > 0) {
    list_pop_first(list, element);
    std::printf("  popped \"%s\"\n", element);
  }
}

}  // namespace

int main() {
  std::printf("zolista example host\n");
  std::printf("====================\n");
  ShowStringLists();
  ShowIdentifiers();
  ShowString();
  ShowTextList();
  return 0;
}
