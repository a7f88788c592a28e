// Fuzzes loading the levels of a main WAD and saving each as a patch WAD,
// which is then laid over the master directory and loaded again. The input
// is the main WAD, optionally followed by patch WADs, separated by
// "\n#PATCH#\n".
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = harness::Dir();
  harness::RunOne([&] { fuzzdrv::RunLevels(data, size, dir); });
  fuzzdrv::CheckLevelsAftermath(dir);
  return 0;
}
