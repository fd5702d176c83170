// version.cpp - the version of the built library module.
#include "zolista/version.h"
#include "zolista/zolista.h"

extern "C" const char* zolista_version(void) { return ZOLISTA_VERSION_STRING; }
