// libfuzzer_main.cpp - the libFuzzer entry of one target, named by ZFUZZ_ENTRY.
#include <cstddef>
#include <cstdint>

#include "zfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ZFUZZ_ENTRY(data, size);
}
