// WAD files as they are on disk: the directory entry, names of 8 bytes, the
// byte order, and the record of an open WAD file with its reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

struct Directory {
  int32_t start;  // file offset of the entry's data
  int32_t size;   // length of the entry's data in bytes
  char name[8];   // NUL-padded; an 8-character name has no terminator
};
static_assert(sizeof(Directory) == 16);
using DirPtr = Directory*;

// A name field of WAD data (an entry's, a texture's or a flat's name: 8
// bytes, NUL-padded, an 8-character name without a terminator) as text: its
// characters up to the first NUL, always terminated.
struct WadName {
  char text[9];
  explicit WadName(const char (&name)[8]) {
    std::memcpy(text, name, 8);
    text[8] = '\0';
  }
  const char* c_str() const { return text; }
};

// Integers in WAD files are little-endian whatever the host is.
inline int32_t GetLE32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                              (uint32_t(p[3]) << 24));
}
inline void PutLE32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

struct WadFileInfo;
using WadPtr = WadFileInfo*;
struct WadFileInfo {
  WadPtr next;           // next record of WadFileList
  const char* filename;  // borrowed: the name the file was opened under
  FILE* fileinfo;        // opened "rb"; owned
  char type[4];          // "IWAD" or "PWAD", not terminated
  int32_t dirsize;       // number of directory entries
  int32_t dirstart;      // file offset of the directory
  DirPtr directory;      // dirsize entries in file order; owned
};

// The open WAD files: the main WAD first, then the patches in the order
// they were opened.
extern WadPtr WadFileList;

WadPtr BasicWadOpen(const char* filename);
void BasicWadRead(WadPtr wadfile, void* addr, int32_t size);
void BasicWadSeek(WadPtr wadfile, int32_t offset);
// Reads `size` bytes at `offset` of the file; false, never a fatal error,
// when they cannot be read (for data from files that may be damaged).
bool TryWadRead(WadPtr wadfile, int32_t offset, void* addr, int32_t size);
// How FindOpenWadFile tells that `name` names an open WAD file.
enum class WadFileMatch {
  // The same file: same device and inode, whatever the name (another
  // spelling, a link). The overwrite guard asks this: a name that differs
  // only in case is another file on a file system that tells cases apart.
  SameFile,
  // Also the name it was opened under in any case: LIST naming an open file.
  NameOrSameFile,
};
// The first open WAD file that `name` names; nullptr when there is none.
WadPtr FindOpenWadFile(const char* name, WadFileMatch match = WadFileMatch::SameFile);
