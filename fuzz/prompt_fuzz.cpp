// Fuzzes the command prompt: the input is standard input, over a small main
// WAD in a work folder of its own. EDIT leaves the editor at once (Esc).
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = harness::Dir();
  harness::RunOne([&] { fuzzdrv::RunPrompt(data, size, dir); });
  fuzzdrv::CheckPromptAftermath(data, size, dir);
  return 0;
}
