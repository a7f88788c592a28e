// Writing WAD data: what BUILD and the patch save share when they put a WAD
// file together. A 32-bit integer in the file's byte order, the header's
// directory offset written over its placeholder once the data is complete,
// and the copy of an entry's data from the WAD file it is in, through one
// buffer in chunks, so that an entry of any size needs no more memory than
// that buffer. The byte order itself (GetLE32, PutLE32) is inline in
// varnel.h, for the readers as well. The output file (a temporary file
// renamed into place when complete) is made and committed by
// CreateOutputFile and CommitOutputFile in wads.cpp.
#include <cstdint>
#include <cstdio>

#include "varnel.h"

void WriteLE32(FILE* file, int32_t v) {
  uint8_t bytes[4];
  PutLE32(bytes, v);
  WriteBytes(file, bytes, 4);
}

void WriteDirectoryStart(FILE* file, int32_t dirstart) {
  if (std::fseek(file, 8, SEEK_SET) != 0) ProgError("error writing to file");
  WriteLE32(file, dirstart);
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
