// Writing WAD files: the writer that the patch save, the recovery copy, the
// node builder's rewrite and BUILD put their files together with, the bytes
// it writes, and BUILD, a new main WAD of the master directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "wad/masterdir.h"

// Writes `size` bytes; a failure is a fatal error.
void WriteBytes(FILE* file, const void* addr, int32_t size);

// Entry data is copied from a WAD file in chunks of at most CopyChunk bytes
// through one buffer, so that an entry of any size passes through it.
inline constexpr int32_t CopyChunk = 32768;
inline constexpr size_t CopyBufferSize = 32770;

// A WAD file being written: the 12-byte header, the data of each entry right
// after the one before, and the directory, which the writer keeps until
// FinishWad writes it after the data and puts its offset in the header.
//
// A writer into a file writes as it goes, and any failure is a fatal error.
// A writer into memory puts the whole file together in a block of its own,
// for the caller to write in one go, and raises no fatal error: whatever
// fails (memory, the read of a copied entry, a file larger than WAD offsets
// reach) makes FinishWad give false. The recovery copy is written so.
struct WadWriter {
  FILE* file = nullptr;          // the file written; nullptr: into memory
  uint8_t* bytes = nullptr;      // into memory: the file so far
  size_t room = 0;               // the size of that block
  size_t size = 0;               // the file's length so far (all of it once finished)
  uint8_t* directory = nullptr;  // 16 bytes an entry
  size_t directoryRoom = 0;
  int32_t entries = 0;
  bool failed = false;        // into memory: something could not be written
  uint8_t* buffer = nullptr;  // a copy into a file passes through it (CopyBufferSize bytes)
  WadWriter() = default;
  WadWriter(const WadWriter&) = delete;
  WadWriter& operator=(const WadWriter&) = delete;
  ~WadWriter();
};

// Starts a file of `type` ("IWAD" or "PWAD") at the start of `file`, which
// the writer is positioned at.
void StartWad(WadWriter& w, FILE* file, const char* type);
void StartWadInMemory(WadWriter& w, const char* type);
// Adds an entry named `name` (8 bytes, copied as they stand) holding `size`
// bytes from `bytes`. Its directory entry starts where its data does, an
// empty one where the next entry's data will.
void AddWadEntry(WadWriter& w, const char* name, const void* bytes, int32_t size);
// Adds `size` more bytes to the data of the entry added last.
void AppendWadData(WadWriter& w, const void* bytes, int32_t size);
// Adds the entry of `node` under its name, its data copied from the WAD file
// the node is in. With `keepZeroStart`, an empty entry whose start is 0
// keeps start 0 (as BUILD copies the master directory).
void CopyWadEntry(WadWriter& w, MDirPtr node, bool keepZeroStart = false);
// Writes the directory after the data and its offset and length into the
// header; `beforeEntry`, when given, is called with each directory entry's
// number before it is written into a file. Into memory, the file is then
// `size` bytes at `bytes`; false when it could not be put together.
bool FinishWad(WadWriter& w, void (*beforeEntry)(int32_t index) = nullptr);

// BUILD: writes a new main WAD holding every entry of the master directory.
void BuildNewMainWad(const char* filename);
// BUILD <file> PWAD: writes a patch WAD holding what the patches laid over
// the master directory: the levels that come from a patch, in the master
// directory's order, every other entry a patch added or replaced, and the
// flats, sprites and patches the namespaces got from patches, each between
// the namespace's doubled markers (FF_START ... FF_END, SS_, PP_). False,
// with nothing written, when no entry comes from a patch.
bool BuildNewPatchWad(const char* filename);
