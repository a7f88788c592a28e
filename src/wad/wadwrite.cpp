// Writing WAD data: what BUILD and the patch save share when they put a WAD
// file together. Bytes and 32-bit integers in the file's byte order, the
// header and its directory offset written over the placeholder once the data
// is complete, the 16 bytes of a directory entry, and the copy of an entry's
// data from the WAD file it is in, through one buffer in chunks, so that an
// entry of any size needs no more memory than that buffer. The output file
// (a temporary file renamed into place when complete) is made and committed
// by CreateOutputFile and CommitOutputFile (wad/output.h).
#include "wad/wadwrite.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

void WriteBytes(FILE* file, const void* addr, int32_t size) {
  if (size < 0) ProgError("error writing to file");
  if (size == 0) return;
  if (std::fwrite(addr, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
    ProgError("error writing to file");
}

void WriteLE32(FILE* file, int32_t v) {
  uint8_t bytes[4];
  PutLE32(bytes, v);
  WriteBytes(file, bytes, 4);
}

void PutWadHeader(uint8_t* at, const char* type, int32_t entries, int32_t dirstart) {
  std::memcpy(at, type, 4);
  PutLE32(at + 4, entries);
  PutLE32(at + 8, dirstart);
}

void WriteWadHeader(FILE* file, const char* type, int32_t entries, int32_t dirstart) {
  uint8_t header[12];
  PutWadHeader(header, type, entries, dirstart);
  WriteBytes(file, header, 12);
}

void WriteDirectoryStart(FILE* file, int32_t dirstart) {
  if (std::fseek(file, 8, SEEK_SET) != 0) ProgError("error writing to file");
  WriteLE32(file, dirstart);
}

void PutDirectoryEntry(uint8_t* at, int32_t start, int32_t size, const char* name) {
  PutLE32(at, start);
  PutLE32(at + 4, size);
  std::memcpy(at + 8, name, 8);
}

void CopyEntry(FILE* file, MDirPtr node, uint8_t* buffer) {
  BasicWadSeek(node->wadfile, node->dir.start);
  int32_t left = node->dir.size;
  while (left > CopyChunk) {
    BasicWadRead(node->wadfile, buffer, CopyChunk);
    WriteBytes(file, buffer, CopyChunk);
    left -= CopyChunk;
  }
  BasicWadRead(node->wadfile, buffer, left);
  WriteBytes(file, buffer, left);
}
