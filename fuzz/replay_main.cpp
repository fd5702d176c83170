// replay_main.cpp - runs every file of the given corpus folders (or the given files) through
// one target, named by ZFUZZ_ENTRY, without libFuzzer: the corpora as regression tests. A
// finding aborts with the failed check and the file's name; otherwise prints the count and
// answers 0. An empty or missing corpus is an error, so a test never passes by reading
// nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zfuzz.h"

namespace {

std::vector<std::string> InputsOf(const char* argument) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code error;
  if (fs::is_directory(argument, error)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(argument, error))
      if (entry.is_regular_file(error)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
  } else if (fs::is_regular_file(argument, error)) {
    files.push_back(argument);
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::string& file : InputsOf(argv[i])) {
      std::ifstream stream(file, std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)),
                                    std::istreambuf_iterator<char>());
      zfuzz::g_current_input = file.c_str();
      ZFUZZ_ENTRY(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++count;
    }
  }
  zfuzz::g_current_input = nullptr;
  if (count == 0) {
    std::fprintf(stderr, "replay: no input found\n");
    return 1;
  }
  std::printf("replay: %lu inputs, no finding\n", static_cast<unsigned long>(count));
  return 0;
}
