// Fuzzes the command prompt: the input is standard input, over a small main
// WAD in a work folder of its own. EDIT leaves the editor at once (Esc).
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness::QuietStdout();
  headless::Reset();  // the scripted display: a beep is counted, not played
  harness::CheckLeaksBeforeStaticsGo();
  harness::Dir();
  harness::CheckBlockHooks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = harness::Dir();
  harness::RunOne([&] { fuzzdrv::RunPrompt(data, size, dir); });
  fuzzdrv::CheckPromptAftermath(data, size, dir);
  return 0;
}
