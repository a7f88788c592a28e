// Fuzzes opening a main WAD and laying patch WADs over it, then the
// listings, a dump and BUILD over the master directory. The input is the
// main WAD, optionally followed by patch WADs, separated by "\n#PATCH#\n".
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = harness::Dir();
  bool fatal = harness::RunOne([&] { fuzzdrv::RunOpenWads(data, size, dir); });
  fuzzdrv::CheckOpenWadsAftermath(dir, fatal);
  return 0;
}
