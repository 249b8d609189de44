// One fuzz target a file. Built with libFuzzer (tools/fuzz), PW_FUZZ_TARGET is the fuzzer's
// entry point; in the test build every target is linked into one replay program that feeds
// it the files of its corpus (fuzz/corpus/NAME), so that ./test reruns every corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pw::fuzz {

using TargetFunction = int (*)(const uint8_t* data, size_t size);

// Makes a target known to the replay program under `name`.
bool RegisterTarget(const char* name, TargetFunction function);

}  // namespace pw::fuzz

#ifdef PW_LIBFUZZER
#define PW_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
#define PW_FUZZ_TARGET(name)                                      \
  static int FuzzTarget_##name(const uint8_t* data, size_t size); \
  [[maybe_unused]] static const bool kRegistered_##name =         \
      ::pw::fuzz::RegisterTarget(#name, FuzzTarget_##name);       \
  static int FuzzTarget_##name(const uint8_t* data, size_t size)
#endif
