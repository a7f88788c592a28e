// Saving the loaded level as a patch WAD of one level: the marker and its ten
// entries, the seven loaded ones written from memory and the other three
// copied from the WAD files in which the master directory finds them. When
// the level's geometry changed, the node builder then rebuilds the derived
// entries in the written file (level/nodebuild.h).
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/error.h"
#include "level/level.h"
#include "level/nodebuild.h"
#include "level/records.h"
#include "level/undo.h"
#include "wad/masterdir.h"
#include "wad/output.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

namespace {

// The marker and the ten entries of a level.
constexpr int LevelEntries = 11;

// Writes `count` records in their file layout.
template <class T>
void WriteRecords(FILE* file, const T* records, int16_t count, uint8_t* buffer) {
  size_t total = count > 0 ? static_cast<size_t>(count) : 0;
  if constexpr (std::endian::native == std::endian::little) {
    (void)buffer;
    WriteBytes(file, records, static_cast<int32_t>(total * sizeof(T)));
  } else {
    // Whole records at a time through the buffer, their integers swapped.
    const size_t perChunk = static_cast<size_t>(CopyChunk) / sizeof(T);
    for (size_t n = 0; n < total;) {
      size_t k = total - n < perChunk ? total - n : perChunk;
      std::memcpy(buffer, records + n, k * sizeof(T));
      levelrecords::SwapFileOrder<T>(buffer, k);
      WriteBytes(file, buffer, static_cast<int32_t>(k * sizeof(T)));
      n += k;
    }
  }
}

int32_t RecordBytes(int16_t count, size_t recordSize) {
  return count > 0 ? static_cast<int32_t>(count) * static_cast<int32_t>(recordSize) : 0;
}

// The rebuilt entry held in memory for position 7 (NODES), 9 (REJECT) or 10
// (BLOCKMAP) of a level, or nullptr when that entry comes from the master
// directory.
const HeldEntry* HeldAt(int n) {
  if (!TheLevel.RebuiltEntries.held) return nullptr;
  return n == 7   ? &TheLevel.RebuiltEntries.nodes
         : n == 9 ? &TheLevel.RebuiltEntries.reject
                  : &TheLevel.RebuiltEntries.blockmap;
}

int32_t DerivedSize(MDirPtr node, int n) {
  const HeldEntry* held = HeldAt(n);
  return held ? held->size : node->dir.size;
}

}  // namespace

void SaveLevelData(const char* outfile) {
  std::printf("Saving data to \"%s\"...\n", outfile);
  if (!TheLevel.Level) ProgError("no level loaded");

  const WadName levelName(TheLevel.Level->dir.name);

  // The marker and the ten nodes after it, by position: all of them are
  // needed, so a short master directory is refused before anything is made.
  MDirPtr nodes[LevelEntries];
  nodes[0] = TheLevel.Level;
  for (int n = 1; n < LevelEntries; n++) {
    nodes[n] = nodes[n - 1]->next;
    if (!nodes[n])
      ProgError("level %s has fewer than ten entries after it in the master directory",
                levelName.c_str());
  }

  // The copies are read from the open WAD files while the patch is written:
  // the patch must be none of them, under whatever name it is given.
  if (FindOpenWadFile(outfile))
    ProgError("File \"%s\" is opened and cannot be overwritten", outfile);

  // The entries in file order: their names and sizes. Positions 7, 9 and 10
  // are copied with the name of the node that stands there.
  struct Planned {
    const char* name;  // 8 bytes, NUL-padded
    int32_t size;
  };
  const Planned entries[LevelEntries] = {
      {TheLevel.Level->dir.name, 0},
      {"THINGS\0\0", RecordBytes(TheLevel.NumThings, sizeof(Thing))},
      {"LINEDEFS", RecordBytes(TheLevel.NumLineDefs, sizeof(LineDef))},
      {"SIDEDEFS", RecordBytes(TheLevel.NumSideDefs, sizeof(SideDef))},
      {"VERTEXES", RecordBytes(TheLevel.NumVertexes, sizeof(Vertex))},
      {"SEGS\0\0\0\0", RecordBytes(TheLevel.NumSegs, sizeof(Seg))},
      {"SSECTORS", RecordBytes(TheLevel.NumSSectors, sizeof(SSector))},
      {nodes[7]->dir.name, DerivedSize(nodes[7], 7)},
      {"SECTORS\0", RecordBytes(TheLevel.NumSectors, sizeof(Sector))},
      {nodes[9]->dir.name, DerivedSize(nodes[9], 9)},
      {nodes[10]->dir.name, DerivedSize(nodes[10], 10)},
  };
  // Offsets in a WAD file are signed 32-bit numbers.
  for (int n : {7, 9, 10})
    if (nodes[n]->dir.size < 0) ProgError("error reading from \"%s\"", nodes[n]->wadfile->filename);
  int64_t total = 12;
  for (const Planned& e : entries) total += e.size;
  if (total > INT32_MAX) ProgError("level %s is too large for a WAD file", levelName.c_str());

  FILE* file = CreateOutputFile(outfile, false);
  if (!file) ProgError("Unable to open file \"%s\"", outfile);

  // The directory offset is a placeholder until the data is complete.
  WriteWadHeader(file, "PWAD", LevelEntries, LevelEntries);

  CopyBuffer copy;
  WriteRecords(file, TheLevel.Things, TheLevel.NumThings, copy.bytes);
  WriteRecords(file, TheLevel.LineDefs, TheLevel.NumLineDefs, copy.bytes);
  WriteRecords(file, TheLevel.SideDefs, TheLevel.NumSideDefs, copy.bytes);
  WriteRecords(file, TheLevel.Vertexes, TheLevel.NumVertexes, copy.bytes);
  WriteRecords(file, TheLevel.Segs, TheLevel.NumSegs, copy.bytes);
  WriteRecords(file, TheLevel.SSectors, TheLevel.NumSSectors, copy.bytes);
  // NODES, REJECT and BLOCKMAP: as rebuilt at an earlier save of this edit,
  // which go with the segments and sub-sectors in memory, or else as the
  // master directory has them.
  auto derived = [&](int n) {
    if (const HeldEntry* held = HeldAt(n))
      WriteBytes(file, held->bytes, held->size);
    else
      CopyEntry(file, nodes[n], copy.bytes);
  };
  derived(7);
  WriteRecords(file, TheLevel.Sectors, TheLevel.NumSectors, copy.bytes);
  derived(9);
  derived(10);
  int32_t dirstart = static_cast<int32_t>(total);

  // The directory: each entry starts where the one before it ended, the
  // marker and THINGS both at 12.
  uint8_t directory[16 * LevelEntries];
  int32_t offset = 12;
  for (int n = 0; n < LevelEntries; n++) {
    PutDirectoryEntry(directory + 16 * n, offset, entries[n].size, entries[n].name);
    offset += entries[n].size;
  }
  WriteBytes(file, directory, sizeof directory);

  WriteDirectoryStart(file, dirstart);
  // What the level's derived data depends on has changed: it is rebuilt in
  // the written file before the file is put in place. Otherwise the file
  // keeps exactly the bytes written above.
  if (LevelGeometryChanged() && RebuildLevelNodes(file, outfile, levelName.c_str())) {
    // The segments in memory are new: the undo history's changes of the
    // old ones no longer apply (undoing a vertex drag after this moves the
    // vertex back; the next save rebuilds). The vertexes keep their numbers,
    // the split points following them, so their changes still apply. The
    // derived data now fits the geometry: a save that changes no more than
    // things or properties copies it as it is.
    ForgetUndoRecords(RecordType::Seg);
    MarkLevelGeometrySaved();
  }
  CommitOutputFile(file);
}

namespace {

// Appends `size` bytes to a growing block; false when memory runs out.
struct ByteBlock {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  ByteBlock() = default;
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;
  ~ByteBlock() { std::free(bytes); }
};

// Reads a copied entry straight from its WAD file's stream, so that a
// failure is a false result and never a fatal error.
bool ReadEntryInto(MDirPtr node, uint8_t* into) {
  FILE* f = node->wadfile ? node->wadfile->fileinfo : nullptr;
  if (!f || node->dir.size < 0) return false;
  if (node->dir.size == 0) return true;
  if (std::fseek(f, node->dir.start, SEEK_SET) != 0) return false;
  return std::fread(into, 1, static_cast<size_t>(node->dir.size), f) ==
         static_cast<size_t>(node->dir.size);
}

template <class T>
uint8_t* PutRecords(uint8_t* at, const T* records, int16_t count) {
  const size_t bytes = count > 0 ? static_cast<size_t>(count) * sizeof(T) : 0;
  if (bytes) std::memcpy(at, records, bytes);
  levelrecords::SwapFileOrder<T>(at, bytes / sizeof(T));
  return at + bytes;
}

}  // namespace

bool WriteLevelCopy(const char* outfile) {
  if (!TheLevel.Level) return false;
  MDirPtr nodes[LevelEntries];
  nodes[0] = TheLevel.Level;
  for (int n = 1; n < LevelEntries; n++) {
    nodes[n] = nodes[n - 1]->next;
    if (!nodes[n]) return false;
  }
  if (FindOpenWadFile(outfile)) return false;

  // Derived data that no longer fits the geometry (it moved since the last
  // save) is left out, all five entries empty: a level loaded so has no
  // sub-sectors, and its first save builds them (ReadLevelData). Otherwise
  // the copy has what a save would write.
  const bool derived = !LevelGeometryChanged();
  const int32_t sizes[LevelEntries] = {
      0,
      RecordBytes(TheLevel.NumThings, sizeof(Thing)),
      RecordBytes(TheLevel.NumLineDefs, sizeof(LineDef)),
      RecordBytes(TheLevel.NumSideDefs, sizeof(SideDef)),
      RecordBytes(TheLevel.NumVertexes, sizeof(Vertex)),
      derived ? RecordBytes(TheLevel.NumSegs, sizeof(Seg)) : 0,
      derived ? RecordBytes(TheLevel.NumSSectors, sizeof(SSector)) : 0,
      derived ? DerivedSize(nodes[7], 7) : 0,
      RecordBytes(TheLevel.NumSectors, sizeof(Sector)),
      derived ? DerivedSize(nodes[9], 9) : 0,
      derived ? DerivedSize(nodes[10], 10) : 0,
  };
  const char* names[LevelEntries] = {
      TheLevel.Level->dir.name, "THINGS\0\0", "LINEDEFS",         "SIDEDEFS",  "VERTEXES",
      "SEGS\0\0\0\0",           "SSECTORS",   nodes[7]->dir.name, "SECTORS\0", nodes[9]->dir.name,
      nodes[10]->dir.name,
  };
  int64_t total = 12;
  for (int32_t size : sizes) {
    if (size < 0) return false;
    total += size;
  }
  if (total + 16 * LevelEntries > INT32_MAX) return false;

  // The whole file is put together in memory and written in one go.
  ByteBlock block;
  block.size = static_cast<size_t>(total) + 16 * LevelEntries;
  block.bytes = static_cast<uint8_t*>(std::malloc(block.size));
  if (!block.bytes) return false;
  uint8_t* at = block.bytes;
  PutWadHeader(at, "PWAD", LevelEntries, static_cast<int32_t>(total));
  at += 12;
  at = PutRecords(at, TheLevel.Things, TheLevel.NumThings);
  at = PutRecords(at, TheLevel.LineDefs, TheLevel.NumLineDefs);
  at = PutRecords(at, TheLevel.SideDefs, TheLevel.NumSideDefs);
  at = PutRecords(at, TheLevel.Vertexes, TheLevel.NumVertexes);
  // NODES, REJECT or BLOCKMAP: held after a rebuild, or read from the WAD
  // file the master directory finds it in.
  auto putDerived = [&](int n) {
    if (sizes[n] == 0) return true;
    const HeldEntry* held = HeldAt(n);
    if (held)
      std::memcpy(at, held->bytes, static_cast<size_t>(held->size));
    else if (!ReadEntryInto(nodes[n], at))
      return false;
    at += sizes[n];
    return true;
  };
  if (derived) {
    at = PutRecords(at, TheLevel.Segs, TheLevel.NumSegs);
    at = PutRecords(at, TheLevel.SSectors, TheLevel.NumSSectors);
  }
  if (!putDerived(7)) return false;
  at = PutRecords(at, TheLevel.Sectors, TheLevel.NumSectors);
  if (!putDerived(9) || !putDerived(10)) return false;
  int32_t offset = 12;
  for (int n = 0; n < LevelEntries; n++) {
    PutDirectoryEntry(at, offset, sizes[n], names[n]);
    at += 16;
    offset += sizes[n];
  }

  FILE* file = CreateOutputFile(outfile, false);
  if (!file) return false;
  const bool written = std::fwrite(block.bytes, 1, block.size, file) == block.size;
  if (!written) {
    DiscardOutputFile(file);
    return false;
  }
  return TryCommitOutputFile(file);
}
