// A C++ host: reads named values from a text, looks one up, and checks the module's version
// against the headers'. With an argument, also checks that the host utility library's decimal
// character (the argument) decides which texts CzoString::IsNumeric accepts.
#include <cstdio>
#include <cstring>

#include "zolista/strlistpair.h"
#include "zolista/version.h"
#include "zolista/zolista.h"
#include "zolista/zostring.h"

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "cpp_host: FAILED: %s\n", what);
    ++failures;
  }
}

// "1,2,3" has two commas, "1.2.3" two periods: only the decimal character may not repeat.
void CheckDecimal(char decimal) {
  CzoString commas("1,2,3");
  CzoString periods("1.2.3");
  const int commas_numeric = commas.IsNumeric();
  const int periods_numeric = periods.IsNumeric();
  std::printf("decimal '%c': IsNumeric(\"1,2,3\") = %d, IsNumeric(\"1.2.3\") = %d\n", decimal,
              commas_numeric, periods_numeric);
  Expect(commas_numeric == (decimal == ',' ? 0 : 1), "IsNumeric(\"1,2,3\")");
  Expect(periods_numeric == (decimal == '.' ? 0 : 1), "IsNumeric(\"1.2.3\")");
}

}  // namespace

int main(int argc, char** argv) {
  CzoStrListPair pairs;
  pairs.SetDelimiters("=", "\n");
  Expect(pairs.AddTextBlob("Width=10\nUnit=mm") != 0, "AddTextBlob");
  unsigned long data = 1;
  const char* unit = pairs.GetValue("Unit", &data);
  std::printf("Unit = %s, version %s (headers %s)\n", unit ? unit : "(null)", zolista_version(),
              ZOLISTA_VERSION_STRING);
  Expect(unit != nullptr && std::strcmp(unit, "mm") == 0, "GetValue(\"Unit\") is \"mm\"");
  Expect(std::strcmp(zolista_version(), ZOLISTA_VERSION_STRING) == 0, "module version");
  if (argc > 1) CheckDecimal(argv[1][0]);
  return failures == 0 ? 0 : 1;
}
