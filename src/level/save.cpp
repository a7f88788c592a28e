// Saving the loaded level as a patch WAD of one level: the marker and its ten
// entries, the seven loaded ones written from memory and the other three
// copied from the WAD files in which the master directory finds them. When
// the level's geometry changed, the node builder then rebuilds the derived
// entries in the written file (level/nodebuild.h).
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/error.h"
#include "level/level.h"
#include "level/nodebuild.h"
#include "level/records.h"
#include "level/undo.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/output.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

namespace {

int32_t RecordBytes(int16_t count, size_t recordSize) {
  return count > 0 ? static_cast<int32_t>(count) * static_cast<int32_t>(recordSize) : 0;
}

// The rebuilt entry held in memory for NODES, REJECT or BLOCKMAP, or nullptr
// when that entry comes from the master directory.
const HeldEntry* HeldAt(int n) {
  if (!TheLevel.RebuiltEntries.held) return nullptr;
  return n == EntryNodes    ? &TheLevel.RebuiltEntries.nodes
         : n == EntryReject ? &TheLevel.RebuiltEntries.reject
                            : &TheLevel.RebuiltEntries.blockmap;
}

// One entry of the saved level and where its data comes from: records in
// memory (put in file order as they are written), bytes held in memory, or
// the entry the master directory finds, copied from its WAD file.
struct LevelPart {
  const char* name;  // 8 bytes, NUL-padded
  int32_t size;
  const void* data;                          // in memory; nullptr for a copy
  size_t recordSize;                         // records of this size; 0 for plain bytes
  void (*toFileOrder)(void*, size_t count);  // for records
  MDirPtr copy;                              // the entry copied, when `data` is nullptr
};

LevelPart Empty(const char* name) { return {name, 0, nullptr, 0, nullptr, nullptr}; }

// NODES, REJECT or BLOCKMAP, named as the node that stands at its place:
// as rebuilt at an earlier save of this edit, which goes with the segments
// and sub-sectors in memory, or else as the master directory has it.
LevelPart Derived(const MDirPtr nodes[LevelEntries], LevelEntry n) {
  if (const HeldEntry* held = HeldAt(n))
    return {nodes[n]->dir.name, held->size, held->bytes, 0, nullptr, nullptr};
  // An empty level's entries are in no file: they hold nothing.
  if (!nodes[n]->wadfile) return Empty(nodes[n]->dir.name);
  return {nodes[n]->dir.name, nodes[n]->dir.size, nullptr, 0, nullptr, nodes[n]};
}

template <class T>
LevelPart Records(LevelEntry n, const T* records, int16_t count) {
  LevelPart part = Empty(LevelEntryNames[n]);
  part.size = RecordBytes(count, sizeof(T));
  part.data = records;
  part.recordSize = sizeof(T);
  part.toFileOrder = levelrecords::SwapFileOrder<T>;
  return part;
}

// The entries of the level in file order, the seven loaded ones from memory
// and NODES, REJECT and BLOCKMAP as Derived finds them. Without `derived`
// the five entries derived from the geometry are left empty.
void PlanLevel(LevelPart parts[LevelEntries], const MDirPtr nodes[LevelEntries], bool derived) {
  const LoadedLevel& l = TheLevel;
  parts[EntryMarker] = Empty(nodes[EntryMarker]->dir.name);
  parts[EntryThings] = Records(EntryThings, l.Things, l.NumThings);
  parts[EntryLineDefs] = Records(EntryLineDefs, l.LineDefs, l.NumLineDefs);
  parts[EntrySideDefs] = Records(EntrySideDefs, l.SideDefs, l.NumSideDefs);
  parts[EntryVertexes] = Records(EntryVertexes, l.Vertexes, l.NumVertexes);
  parts[EntrySegs] =
      derived ? Records(EntrySegs, l.Segs, l.NumSegs) : Empty(LevelEntryNames[EntrySegs]);
  parts[EntrySSectors] = derived ? Records(EntrySSectors, l.SSectors, l.NumSSectors)
                                 : Empty(LevelEntryNames[EntrySSectors]);
  parts[EntryNodes] = derived ? Derived(nodes, EntryNodes) : Empty(nodes[EntryNodes]->dir.name);
  parts[EntrySectors] = Records(EntrySectors, l.Sectors, l.NumSectors);
  parts[EntryReject] = derived ? Derived(nodes, EntryReject) : Empty(nodes[EntryReject]->dir.name);
  parts[EntryBlockmap] =
      derived ? Derived(nodes, EntryBlockmap) : Empty(nodes[EntryBlockmap]->dir.name);
}

void AddPart(WadWriter& wad, const LevelPart& part) {
  if (part.copy) {
    CopyWadEntry(wad, part.copy);
  } else if (std::endian::native == std::endian::little || part.recordSize == 0) {
    AddWadEntry(wad, part.name, part.data, part.size);
  } else {
    // Whole records at a time through a buffer, their integers swapped.
    AddWadEntry(wad, part.name, nullptr, 0);
    uint8_t buffer[4096];
    const size_t perChunk = sizeof buffer / part.recordSize;
    const size_t total = static_cast<size_t>(part.size) / part.recordSize;
    const auto* records = static_cast<const uint8_t*>(part.data);
    for (size_t n = 0; n < total;) {
      size_t k = total - n < perChunk ? total - n : perChunk;
      std::memcpy(buffer, records + n * part.recordSize, k * part.recordSize);
      part.toFileOrder(buffer, k);
      AppendWadData(wad, buffer, static_cast<int32_t>(k * part.recordSize));
      n += k;
    }
  }
}

}  // namespace

void SaveLevelData(const char* outfile) {
  std::printf("Saving data to \"%s\"...\n", outfile);
  if (!TheLevel.Level) ProgError("no level loaded");

  const WadName levelName(TheLevel.Level->dir.name);

  // The marker and the ten nodes after it, by position: all of them are
  // needed, so a short master directory is refused before anything is made.
  MDirPtr nodes[LevelEntries];
  if (!FindLevelEntries(TheLevel.Level, nodes))
    ProgError("level %s has fewer than ten entries after it in the master directory",
              levelName.c_str());

  // The copies are read from the open WAD files while the patch is written:
  // the patch must be none of them, under whatever name it is given, but for
  // a patch of just this level, which is read to the end through its open
  // stream while its replacement is written beside it.
  const WadPtr open = FindOpenWadFile(outfile);
  if (open && !HoldsJustLevel(open, TheLevel.Level->dir.name))
    ProgError("File \"%s\" is opened and cannot be overwritten", outfile);

  LevelPart parts[LevelEntries];
  PlanLevel(parts, nodes, true);
  // Offsets in a WAD file are signed 32-bit numbers.
  for (LevelEntry n : {EntryNodes, EntryReject, EntryBlockmap})
    if (nodes[n]->dir.size < 0) ProgError("error reading from \"%s\"", nodes[n]->wadfile->filename);
  int64_t total = 12;
  for (const LevelPart& part : parts) total += part.size;
  if (total > INT32_MAX) ProgError("level %s is too large for a WAD file", levelName.c_str());

  FILE* file = CreateOutputFile(outfile, false);
  if (!file) ProgError("Unable to open file \"%s\"", outfile);
  WadWriter wad;
  StartWad(wad, file, "PWAD");
  for (const LevelPart& part : parts) AddPart(wad, part);
  FinishWad(wad);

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

bool WriteLevelCopy(const char* outfile) {
  if (!TheLevel.Level) return false;
  MDirPtr nodes[LevelEntries];
  if (!FindLevelEntries(TheLevel.Level, nodes)) return false;
  if (FindOpenWadFile(outfile)) return false;

  // Derived data that no longer fits the geometry (it moved since the last
  // save) is left out, all five entries empty: a level loaded so has no
  // sub-sectors, and its first save builds them (ReadLevelData). Otherwise
  // the copy has what a save would write.
  LevelPart parts[LevelEntries];
  PlanLevel(parts, nodes, !LevelGeometryChanged());
  for (const LevelPart& part : parts)
    if (part.size < 0) return false;

  // The whole file is put together in memory and written in one go.
  WadWriter wad;
  StartWadInMemory(wad, "PWAD");
  for (const LevelPart& part : parts) AddPart(wad, part);
  if (!FinishWad(wad)) return false;

  FILE* file = CreateOutputFile(outfile, false);
  if (!file) return false;
  const bool written = std::fwrite(wad.bytes, 1, wad.size, file) == wad.size;
  if (!written) {
    DiscardOutputFile(file);
    return false;
  }
  return TryCommitOutputFile(file);
}
