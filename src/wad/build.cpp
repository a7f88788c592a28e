// BUILD: a new main WAD holding every entry of the master directory.
#include <cstdint>
#include <cstdio>

#include "core/error.h"
#include "wad/masterdir.h"
#include "wad/output.h"
#include "wad/wadwrite.h"

void BuildNewMainWad(const char* filename) {
  std::printf("Building a new Main Wad file \"%s\" (size approx 10000K)\n", filename);
  FILE* file = CreateOutputFile(filename, false);
  if (!file) ProgError("unable to open file \"%s\"", filename);

  WadWriter wad;
  StartWad(wad, file, "IWAD");
  // Every entry with data is named by its offset in the new file. Only an
  // empty entry at start 0 keeps its 0: for one with data, 0 would name the
  // new file's header instead of the bytes copied for it. Offsets in a WAD
  // file are signed 32-bit: a total beyond that cannot be written as a
  // valid file, and the writer refuses it before copying the entry.
  for (MDirPtr node = MasterDir; node; node = node->next) {
    CopyWadEntry(wad, node, true);
    std::printf("Size: %dK\r", static_cast<int>(wad.size / 1024));
  }
  FinishWad(wad, [](int32_t index) {
    if (index % 100 == 0) std::printf("Outputting directory %04d...\r", index);
  });
  std::printf("                            \r");
  CommitOutputFile(file);
}
