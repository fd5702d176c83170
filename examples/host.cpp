// host.cpp - a small host application that loads the container library and uses it the way
// a real host does. It grows with the library.
#include <cstdio>

#include "zolista/dllmemory.h"

namespace {

struct Record : CDLLMemory {
  int id = 0;
};

}  // namespace

int main() {
  std::printf("zolista example host\n");
  std::printf("====================\n\n");
  Record* record = new Record;
  std::printf("A library object made with new on the library heap: %s\n",
              record ? "allocated" : "heap exhausted (null, no exception)");
  delete record;
  return 0;
}
