// Writing WAD files: what BUILD, the patch save, the recovery copy and the
// node builder's rewrite share when they put a WAD file together. The header
// is written first with its directory offset and length left as
// placeholders, the entries' data follows, and the directory, kept in memory
// while the data is written, is written after it; then the header gets its
// two numbers. An entry copied from a WAD file passes through one buffer in
// chunks, so that an entry of any size needs no more memory than that
// buffer. The output file (a temporary file renamed into place when
// complete) is made and committed by CreateOutputFile and CommitOutputFile
// (wad/output.h).
#include "wad/wadwrite.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "core/memory.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

void WriteBytes(FILE* file, const void* addr, int32_t size) {
  if (size < 0) ProgError("error writing to file");
  if (size == 0) return;
  if (std::fwrite(addr, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
    ProgError("error writing to file");
}

namespace {

// A failure of the writer: a fatal error when writing into a file; into
// memory, noted for FinishWad. Gives false.
bool Fail(WadWriter& w) {
  if (w.file) ProgError("error writing to file");
  w.failed = true;
  return false;
}

// Makes `block` hold at least `need` bytes, doubling it as it grows.
bool Grow(WadWriter& w, uint8_t*& block, size_t& room, size_t need) {
  if (need <= room) return true;
  size_t more = room < 4096 ? 4096 : room;
  while (more < need) more *= 2;
  void* grown = std::realloc(block, more);
  if (!grown) {
    if (w.file) ProgError("out of memory (cannot reallocate %zu bytes)", more);
    return Fail(w);
  }
  block = static_cast<uint8_t*>(grown);
  room = more;
  return true;
}

// Room for `size` more bytes of data at the end of the file so far; WAD
// offsets are signed 32-bit numbers, so no data may end beyond INT32_MAX.
bool RoomFor(WadWriter& w, int32_t size) {
  if (w.failed) return false;
  if (size < 0 || static_cast<int64_t>(w.size) + size > INT32_MAX) return Fail(w);
  return w.file || Grow(w, w.bytes, w.room, w.size + static_cast<size_t>(size));
}

void PutHeader(uint8_t* at, const char* type, int32_t entries, int32_t dirstart) {
  std::memcpy(at, type, 4);
  PutLE32(at + 4, entries);
  PutLE32(at + 8, dirstart);
}

// Copies the data of `node` from its WAD file to `file` through `buffer`
// (CopyBufferSize bytes).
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

// Whether the data of `node` lies within its open file: a copy into memory
// makes room only for data that is there, never for a size the directory
// claims.
bool DataInFile(MDirPtr node) {
  if (!node->wadfile || !node->wadfile->fileinfo || node->dir.start < 0) return false;
  struct stat st;
  if (fstat(fileno(node->wadfile->fileinfo), &st) != 0) return false;
  return static_cast<int64_t>(node->dir.start) + node->dir.size <= static_cast<int64_t>(st.st_size);
}

// A directory entry for the data about to be added, starting at `start`.
void AddDirectoryEntry(WadWriter& w, const char* name, int32_t start) {
  const size_t at = 16 * static_cast<size_t>(w.entries);
  if (w.failed || !Grow(w, w.directory, w.directoryRoom, at + 16)) return;
  PutLE32(w.directory + at, start);
  PutLE32(w.directory + at + 4, 0);
  std::memcpy(w.directory + at + 8, name, 8);
  w.entries++;
}

}  // namespace

WadWriter::~WadWriter() {
  std::free(bytes);
  std::free(directory);
  FreeMemory(buffer);
}

void StartWad(WadWriter& w, FILE* file, const char* type) {
  w.file = file;
  uint8_t header[12];
  PutHeader(header, type, 0, 0);
  WriteBytes(file, header, 12);
  w.size = 12;
}

void StartWadInMemory(WadWriter& w, const char* type) {
  w.file = nullptr;
  if (!Grow(w, w.bytes, w.room, 12)) return;
  PutHeader(w.bytes, type, 0, 0);
  w.size = 12;
}

void AppendWadData(WadWriter& w, const void* bytes, int32_t size) {
  if (w.entries == 0) Fail(w);  // data of no entry
  if (!RoomFor(w, size) || size == 0) return;
  if (w.file)
    WriteBytes(w.file, bytes, size);
  else
    std::memcpy(w.bytes + w.size, bytes, static_cast<size_t>(size));
  w.size += static_cast<size_t>(size);
  const size_t at = 16 * static_cast<size_t>(w.entries - 1) + 4;
  PutLE32(w.directory + at, GetLE32(w.directory + at) + size);
}

void AddWadEntry(WadWriter& w, const char* name, const void* bytes, int32_t size) {
  AddDirectoryEntry(w, name, static_cast<int32_t>(w.size));
  AppendWadData(w, bytes, size);
}

void CopyWadEntry(WadWriter& w, MDirPtr node, bool keepZeroStart) {
  const int32_t size = node->dir.size;
  const bool zero = keepZeroStart && node->dir.start == 0 && size == 0;
  AddDirectoryEntry(w, node->dir.name, zero ? 0 : static_cast<int32_t>(w.size));
  if (!w.file && size > 0 && !DataInFile(node)) {
    Fail(w);
    return;
  }
  if (!RoomFor(w, size)) return;
  if (w.file) {
    if (!w.buffer) w.buffer = static_cast<uint8_t*>(GetMemory(CopyBufferSize));
    CopyEntry(w.file, node, w.buffer);
  } else if (size > 0 && !TryWadRead(node->wadfile, node->dir.start, w.bytes + w.size, size)) {
    Fail(w);
    return;
  }
  w.size += static_cast<size_t>(size);
  PutLE32(w.directory + 16 * static_cast<size_t>(w.entries - 1) + 4, size);
}

bool FinishWad(WadWriter& w, void (*beforeEntry)(int32_t index)) {
  if (w.failed) return false;
  const int32_t dirstart = static_cast<int32_t>(w.size);
  const size_t dirbytes = 16 * static_cast<size_t>(w.entries);
  if (w.file) {
    for (int32_t n = 0; n < w.entries; n++) {
      if (beforeEntry) beforeEntry(n);
      WriteBytes(w.file, w.directory + 16 * static_cast<size_t>(n), 16);
    }
    w.size += dirbytes;
    uint8_t numbers[8];
    PutLE32(numbers, w.entries);
    PutLE32(numbers + 4, dirstart);
    if (std::fseek(w.file, 4, SEEK_SET) != 0) ProgError("error writing to file");
    WriteBytes(w.file, numbers, 8);
    return true;
  }
  // A file in memory is written whole: all of it within what WAD offsets
  // reach.
  if (static_cast<int64_t>(w.size + dirbytes) > INT32_MAX) return Fail(w);
  if (!Grow(w, w.bytes, w.room, w.size + dirbytes)) return false;
  if (dirbytes > 0) std::memcpy(w.bytes + w.size, w.directory, dirbytes);
  w.size += dirbytes;
  PutLE32(w.bytes + 4, w.entries);
  PutLE32(w.bytes + 8, dirstart);
  return true;
}
