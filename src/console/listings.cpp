// Listings of the master directory and of a WAD file's directory, and the
// hexadecimal dump of entries: paged on the console, or written whole to a
// file.
#include "console/listings.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

// What the user answered at a listing's pause.
enum class ListingAnswer { Continue, SkipEntry, Abort };

// One line of a listing on the console: after the screen is full, wait for a
// key. Q or q ends the listing; where `skip` offers it (the dump, entry by
// entry), S or s skips the rest of this entry.
ListingAnswer ListingPause(FILE* file, int& lines, bool skip = false, bool paged = true) {
  if (file != stdout || !paged) return ListingAnswer::Continue;
  if (lines++ <= 21) return ListingAnswer::Continue;
  lines = 0;
  const char* prompt = skip ? "[Q to abort, S to skip this entry, any other key to continue]"
                            : "[Q to abort, any other key to continue]";
  std::printf("%s", prompt);
  std::fflush(stdout);
  int key = ConsoleReadKey();
  // The prompt is wiped with as many spaces.
  std::printf("\r%*s\r", static_cast<int>(std::strlen(prompt)), "");
  if (key == 'Q' || key == 'q') return ListingAnswer::Abort;
  if (skip && (key == 'S' || key == 's')) return ListingAnswer::SkipEntry;
  return ListingAnswer::Continue;
}

}  // namespace

void ListMasterDirectory(FILE* file) {
  std::fprintf(file, "The Master Directory\n");
  std::fprintf(file, "====================\n\n");
  std::fprintf(file, "NAME____  FILE________________  SIZE__  START____\n");
  int lines = 3;
  for (MDirPtr node = MasterDir; node; node = node->next) {
    WadName name(node->dir.name);
    std::fprintf(file, "%-8s  %-20s  %6ld  x%08lx\n", name.c_str(), node->wadfile->filename,
                 static_cast<long>(node->dir.size),
                 static_cast<unsigned long>(static_cast<uint32_t>(node->dir.start)));
    if (ListingPause(file, lines) == ListingAnswer::Abort) return;
  }
}

void ListFileDirectory(FILE* file, WadPtr wad) {
  std::fprintf(file, "WAD File Directory\n");
  std::fprintf(file, "==================\n\n");
  std::fprintf(file, "Wad File: %s\n\n", wad->filename);
  std::fprintf(file, "NAME____  SIZE__  START____  END______\n");
  int lines = 5;
  for (int32_t i = 0; i < wad->dirsize; i++) {
    const Directory& d = wad->directory[i];
    WadName name(d.name);
    // The offset of the entry's last byte, in 32 bits: an empty entry at
    // offset 0 ends at xffffffff.
    uint32_t end = static_cast<uint32_t>(int64_t(d.start) + int64_t(d.size) - 1);
    std::fprintf(file, "%-8s  %6ld  x%08lx  x%08lx\n", name.c_str(), static_cast<long>(d.size),
                 static_cast<unsigned long>(static_cast<uint32_t>(d.start)),
                 static_cast<unsigned long>(end));
    if (ListingPause(file, lines) == ListingAnswer::Abort) return;
  }
}

void DumpDirectoryEntry(FILE* file, const char* entryname) {
  bool found = false;
  int lines = 5;
  for (MDirPtr node = MasterDir; node; node = node->next) {
    if (strncasecmp(node->dir.name, entryname, 8) != 0) continue;
    found = true;
    WadName name(node->dir.name);
    std::fprintf(file, "Contents of entry %s (size = 0x%08lx):\n", name.c_str(),
                 static_cast<unsigned long>(static_cast<uint32_t>(node->dir.size)));
    BasicWadSeek(node->wadfile, node->dir.start);
    for (int32_t n = 0; n < node->dir.size;) {
      for (int col = 0; col < 16 && n < node->dir.size; col++, n++) {
        unsigned char byte;
        BasicWadRead(node->wadfile, &byte, 1);
        std::fprintf(file, " %02X", byte);
      }
      std::fprintf(file, "\n");
      ListingAnswer answer = ListingPause(file, lines, true);
      if (answer == ListingAnswer::SkipEntry) break;
      if (answer == ListingAnswer::Abort) return;
    }
  }
  if (!found) std::printf("[Entry not in master directory]\n");
}

void ListProblems(FILE* file, const char* level, const std::vector<Problem>& problems, bool paged) {
  std::fprintf(file, "Level %s:\n", level);
  int lines = 1;
  for (const Problem& p : problems) {
    std::fprintf(file, "%s\n", ProblemLine(p).c_str());
    if (ListingPause(file, lines, false, paged) == ListingAnswer::Abort) return;
  }
  std::fprintf(file, "%s.\n", ProblemCountsText(CountProblems(problems)).c_str());
}
