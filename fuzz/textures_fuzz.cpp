// Fuzzes reading the names of wall textures and flats from a main WAD
// (TEXTURE1, TEXTURE2, the flat markers) and drawing the preview of each
// texture (through PNAMES and the patch pictures) and flat, whatever the
// counts, offsets and sizes in those entries say. The input is the main WAD,
// optionally followed by patch WADs, separated by "\n#PATCH#\n".
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = harness::Dir();
  harness::RunOne([&] { fuzzdrv::RunTextures(data, size, dir); });
  return 0;
}
