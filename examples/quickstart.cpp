// quickstart.cpp - a first C++ program: read settings from a text, look one up, change them
// and write them back.
#include <cstdio>

#include "zolista/strlistpair.h"
#include "zolista/zostring.h"

int main() {
  CzoStrListPair settings;            // slot/value pairs, looked up by exact slot text
  settings.SetDelimiters("=", "\n");  // column delimiter, row delimiter

  settings.AddTextBlobWithWorkaround("Width=10\nUnit=mm\n");

  unsigned long data = 0;
  const char* unit = settings.GetValue("Unit", &data);  // the container's own copy
  std::printf("Unit is %s\n", unit != nullptr ? unit : "(absent)");

  settings.SetValue("Width", "12", 0);   // a present slot gets the new value
  settings.SetValue("Height", "25", 0);  // a new slot is appended

  CzoString blob;
  settings.GetTextBlob(blob);
  std::printf("%s\n", blob.Text());
  return 0;
}
