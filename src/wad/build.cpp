// BUILD: a new main WAD holding every entry of the master directory.
#include <climits>
#include <cstdint>
#include <cstdio>

#include "core/error.h"
#include "wad/masterdir.h"
#include "wad/output.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

void BuildNewMainWad(const char* filename) {
  std::printf("Building a new Main Wad file \"%s\" (size approx 10000K)\n", filename);
  FILE* file = CreateOutputFile(filename, false);
  if (!file) ProgError("unable to open file \"%s\"", filename);

  WriteWadHeader(file, "IWAD", WadFileList ? WadFileList->dirsize : 0, 12);

  CopyBuffer copy;
  // Offsets in a WAD file are signed 32-bit: a total beyond that cannot be
  // written as a valid file.
  int64_t total = 12;
  for (MDirPtr node = MasterDir; node; node = node->next) {
    total += node->dir.size;
    if (total > INT32_MAX) ProgError("error writing to file");
    CopyEntry(file, node, copy.bytes);
    std::printf("Size: %dK\r", static_cast<int>(total / 1024));
  }
  int32_t dirstart = static_cast<int32_t>(total);

  int32_t offset = 12;
  int index = 0;
  for (MDirPtr node = MasterDir; node; node = node->next, index++) {
    if (index % 100 == 0) std::printf("Outputting directory %04d...\r", index);
    uint8_t entry[16];
    // Every entry with data is named by its offset in the new file. Only an
    // empty entry at start 0 keeps its 0: for one with data, 0 would name
    // the new file's header instead of the bytes copied for it.
    PutDirectoryEntry(entry, node->dir.start == 0 && node->dir.size == 0 ? 0 : offset,
                      node->dir.size, node->dir.name);
    WriteBytes(file, entry, 16);
    offset += node->dir.size;
  }

  WriteDirectoryStart(file, dirstart);
  std::printf("                            \r");
  CommitOutputFile(file);
}
