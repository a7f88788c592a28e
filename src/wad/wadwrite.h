// Writing WAD data: bytes, integers in file byte order, the header, directory
// entries, the chunked copy of an entry; and BUILD, a new main WAD of the
// master directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/memory.h"
#include "wad/masterdir.h"

// Writes `size` bytes; a failure is a fatal error.
void WriteBytes(FILE* file, const void* addr, int32_t size);
void WriteLE32(FILE* file, int32_t v);
// The 12-byte header, at `at` or written to `file`: `type` ("IWAD" or
// "PWAD", 4 bytes), the number of directory entries and the directory's
// offset, which may be a placeholder until the data is complete.
void PutWadHeader(uint8_t* at, const char* type, int32_t entries, int32_t dirstart);
void WriteWadHeader(FILE* file, const char* type, int32_t entries, int32_t dirstart);
// Writes the header's directory offset at its place (byte 8) once the data
// is complete, over the placeholder written first.
void WriteDirectoryStart(FILE* file, int32_t dirstart);
// Fills the 16 bytes of a directory entry at `at`: the offset and size of
// its data, and its name (8 bytes, copied as they stand).
void PutDirectoryEntry(uint8_t* at, int32_t start, int32_t size, const char* name);

// Entry data is copied in chunks of at most CopyChunk bytes through one
// buffer, so that an entry of any size passes through it.
inline constexpr int32_t CopyChunk = 32768;
inline constexpr size_t CopyBufferSize = 32770;
// The copy buffer, released however the writing ends.
struct CopyBuffer {
  uint8_t* bytes = static_cast<uint8_t*>(GetMemory(CopyBufferSize));
  CopyBuffer() = default;
  CopyBuffer(const CopyBuffer&) = delete;
  CopyBuffer& operator=(const CopyBuffer&) = delete;
  ~CopyBuffer() { FreeMemory(bytes); }
};
// Copies the data of `node` from its WAD file to `file` through `buffer`
// (CopyBufferSize bytes).
void CopyEntry(FILE* file, MDirPtr node, uint8_t* buffer);

// BUILD: writes a new main WAD holding every entry of the master directory.
void BuildNewMainWad(const char* filename);
