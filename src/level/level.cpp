// The loaded level: its records, loading and forgetting them, the geometry
// snapshot and the derived entries held after a rebuild.
#include "level/level.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "core/error.h"
#include "core/memory.h"
#include "level/records.h"
#include "level/textures.h"
#include "level/undo.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/merge.h"
#include "wad/wadfile.h"

LoadedLevel TheLevel = {};

namespace {

// A level array can be indexed by signed 16-bit numbers only.
constexpr long MaxRecords = 32767;

// The entry of `name` that belongs to the level at `Level`: the first one
// after the marker and before the next level's marker. A later level's entry
// of the same name is never taken for this level's.
MDirPtr FindLevelEntry(const char* name) {
  for (MDirPtr node = TheLevel.Level->next; node && !IsLevelMarker(node->dir.name);
       node = node->next)
    if (std::strncmp(node->dir.name, name, 8) == 0) return node;
  return nullptr;
}

// The seven entries held in memory, in the order in which they are loaded.
struct LoadedEntry {
  const char* name;
  size_t recordSize;
};
constexpr LoadedEntry LoadedEntries[] = {
    {LevelEntryNames[EntryThings], sizeof(Thing)},
    {LevelEntryNames[EntryLineDefs], sizeof(LineDef)},
    {LevelEntryNames[EntrySideDefs], sizeof(SideDef)},
    {LevelEntryNames[EntryVertexes], sizeof(Vertex)},
    {LevelEntryNames[EntrySegs], sizeof(Seg)},
    {LevelEntryNames[EntrySSectors], sizeof(SSector)},
    {LevelEntryNames[EntrySectors], sizeof(Sector)},
};

// Reads the entry of `node` into a new array of whole records; bytes after
// the last whole record are ignored.
template <class T>
void LoadArray(MDirPtr node, T*& array, int16_t& count) {
  int16_t records = static_cast<int16_t>(node->dir.size / static_cast<int32_t>(sizeof(T)));
  size_t bytes = static_cast<size_t>(records) * sizeof(T);
  // The array is in place before the read, so that a failing read leaves it
  // to ForgetLevelData to release.
  array = static_cast<T*>(GetMemory(bytes));
  count = records;
  BasicWadSeek(node->wadfile, node->dir.start);
  BasicWadRead(node->wadfile, array, static_cast<int32_t>(bytes));
  levelrecords::SwapFileOrder<T>(array, static_cast<size_t>(count));
}

void ReleaseGeometry() {
  TheLevel.SavedGeometry.numVertexes = TheLevel.SavedGeometry.numLineDefs = 0;
  TheLevel.SavedGeometry.stale = false;
  TheLevel.SavedGeometry.numSideDefs = TheLevel.SavedGeometry.numSectors = 0;
  FreeMemory(TheLevel.SavedGeometry.vertexes);
  TheLevel.SavedGeometry.vertexes = nullptr;
  FreeMemory(TheLevel.SavedGeometry.lines);
  TheLevel.SavedGeometry.lines = nullptr;
  FreeMemory(TheLevel.SavedGeometry.sideSectors);
  TheLevel.SavedGeometry.sideSectors = nullptr;
}

size_t Records(int16_t count) { return count > 0 ? static_cast<size_t>(count) : 0; }

void ReleaseHeld(HeldEntry& e) {
  FreeMemory(e.bytes);
  e.bytes = nullptr;
  e.size = 0;
}

void ReleaseRebuiltEntries() {
  TheLevel.RebuiltEntries.held = false;
  ReleaseHeld(TheLevel.RebuiltEntries.nodes);
  ReleaseHeld(TheLevel.RebuiltEntries.reject);
  ReleaseHeld(TheLevel.RebuiltEntries.blockmap);
}

void Hold(HeldEntry& e, const uint8_t* bytes, size_t size) {
  e.bytes = static_cast<uint8_t*>(GetMemory(size));
  if (size > 0) std::memcpy(e.bytes, bytes, size);
  e.size = static_cast<int32_t>(size);
}

}  // namespace

void HoldRebuiltEntries(const uint8_t* nodes, size_t nodesSize, const uint8_t* reject,
                        size_t rejectSize, const uint8_t* blockmap, size_t blockmapSize) {
  ReleaseRebuiltEntries();
  Hold(TheLevel.RebuiltEntries.nodes, nodes, nodesSize);
  Hold(TheLevel.RebuiltEntries.reject, reject, rejectSize);
  Hold(TheLevel.RebuiltEntries.blockmap, blockmap, blockmapSize);
  TheLevel.RebuiltEntries.held = true;
}

void WidenLevelBounds() {
  for (int16_t n = 0; n < TheLevel.NumVertexes; n++) {
    const Vertex& v = TheLevel.Vertexes[n];
    if (v.x < TheLevel.MinX) TheLevel.MinX = v.x;
    if (v.x > TheLevel.MaxX) TheLevel.MaxX = v.x;
    if (v.y < TheLevel.MinY) TheLevel.MinY = v.y;
    if (v.y > TheLevel.MaxY) TheLevel.MaxY = v.y;
  }
}

void MarkLevelGeometrySaved() {
  ReleaseGeometry();
  // Each block is in place as soon as it is taken, so that a failing
  // allocation leaves ForgetLevelData to release the others.
  const size_t vertexes = Records(TheLevel.NumVertexes), lines = Records(TheLevel.NumLineDefs),
               sides = Records(TheLevel.NumSideDefs);
  TheLevel.SavedGeometry.vertexes = static_cast<Vertex*>(GetMemory(vertexes * sizeof(Vertex)));
  TheLevel.SavedGeometry.lines =
      static_cast<GeometryLine*>(GetMemory(lines * sizeof(GeometryLine)));
  TheLevel.SavedGeometry.sideSectors = static_cast<int16_t*>(GetMemory(sides * sizeof(int16_t)));
  if (vertexes > 0)
    std::memcpy(TheLevel.SavedGeometry.vertexes, TheLevel.Vertexes, vertexes * sizeof(Vertex));
  for (size_t n = 0; n < lines; n++)
    TheLevel.SavedGeometry.lines[n] = {TheLevel.LineDefs[n].start, TheLevel.LineDefs[n].end,
                                       TheLevel.LineDefs[n].sidedef1,
                                       TheLevel.LineDefs[n].sidedef2};
  for (size_t n = 0; n < sides; n++)
    TheLevel.SavedGeometry.sideSectors[n] = TheLevel.SideDefs[n].sector;
  TheLevel.SavedGeometry.numVertexes = TheLevel.NumVertexes;
  TheLevel.SavedGeometry.numLineDefs = TheLevel.NumLineDefs;
  TheLevel.SavedGeometry.numSideDefs = TheLevel.NumSideDefs;
  TheLevel.SavedGeometry.numSectors = TheLevel.NumSectors;
  TheLevel.SavedGeometry.stale = false;
}

bool LevelGeometryChanged() {
  const LevelGeometry& g = TheLevel.SavedGeometry;
  if (g.stale) return true;
  if (g.numVertexes != TheLevel.NumVertexes || g.numLineDefs != TheLevel.NumLineDefs ||
      g.numSideDefs != TheLevel.NumSideDefs || g.numSectors != TheLevel.NumSectors)
    return true;
  for (size_t n = 0; n < Records(TheLevel.NumVertexes); n++)
    if (g.vertexes[n].x != TheLevel.Vertexes[n].x || g.vertexes[n].y != TheLevel.Vertexes[n].y)
      return true;
  for (size_t n = 0; n < Records(TheLevel.NumLineDefs); n++) {
    const GeometryLine& l = g.lines[n];
    const LineDef& now = TheLevel.LineDefs[n];
    if (l.start != now.start || l.end != now.end || l.sidedef1 != now.sidedef1 ||
        l.sidedef2 != now.sidedef2)
      return true;
  }
  for (size_t n = 0; n < Records(TheLevel.NumSideDefs); n++)
    if (g.sideSectors[n] != TheLevel.SideDefs[n].sector) return true;
  return false;
}

namespace {

// Why the level at TheLevel.Level (named `name`, nullptr for none found)
// cannot be loaded whole, as one line; empty when it can. Every entry is
// found and its size checked before anything is read, so that a level that
// cannot be loaded whole is refused before any work. `nodes` gets the seven
// loaded entries.
std::string LevelRefusal(const char* name, MDirPtr nodes[]) {
  if (!TheLevel.Level) return "level data not found";
  // Levels of the other formats carry entries that a DOOM level lacks:
  // Hexen's BEHAVIOR after the ten, the UDMF text map's TEXTMAP in place of
  // THINGS. Their records have other sizes, so such a level is refused,
  // never misread.
  char line[160];
  if (const char* entry = OtherLevelFormat(TheLevel.Level)) {
    std::snprintf(line, sizeof line, "level %s is not in DOOM format (it has a %s entry)", name,
                  entry);
    return line;
  }
  for (size_t i = 0; i < std::size(LoadedEntries); i++) {
    const LoadedEntry& e = LoadedEntries[i];
    MDirPtr node = FindLevelEntry(e.name);
    if (!node) {
      std::snprintf(line, sizeof line, "level %s has no %s entry", name, e.name);
      return line;
    }
    if (node->dir.size < 0) {
      std::snprintf(line, sizeof line, "error reading from \"%s\"", node->wadfile->filename);
      return line;
    }
    long records = static_cast<long>(node->dir.size / static_cast<int32_t>(e.recordSize));
    if (records > MaxRecords) {
      std::snprintf(line, sizeof line, "too many %s in level %s (%ld records; the most is %ld)",
                    e.name, name, records, MaxRecords);
      return line;
    }
    nodes[i] = node;
  }
  return {};
}

// The bounds start from where they stand (0 with no level loaded), so
// they always take in the map point (0, 0); then the geometry snapshot.
void FinishLoading() {
  WidenLevelBounds();
  MarkLevelGeometrySaved();
  // Lines without a single segment or sub-sector cannot be played: the
  // first save builds the derived data.
  TheLevel.SavedGeometry.stale =
      TheLevel.NumLineDefs > 0 && (TheLevel.NumSegs == 0 || TheLevel.NumSSectors == 0);
}

// Reads the entry of `node` into a new array of whole records, as LoadArray
// does, without a fatal error: false when the bytes cannot be read (the
// array is then in place for ForgetLevelData to release).
template <class T>
bool TryLoadArray(MDirPtr node, T*& array, int16_t& count) {
  int16_t records = static_cast<int16_t>(node->dir.size / static_cast<int32_t>(sizeof(T)));
  size_t bytes = static_cast<size_t>(records) * sizeof(T);
  array = static_cast<T*>(GetMemory(bytes));
  count = records;
  if (!TryWadRead(node->wadfile, node->dir.start, array, static_cast<int32_t>(bytes))) {
    count = 0;
    return false;
  }
  levelrecords::SwapFileOrder<T>(array, static_cast<size_t>(count));
  return true;
}

}  // namespace

void ReadLevelData(int16_t game, int16_t level) {
  // A fatal error releases whatever part of the level was loaded.
  AtFatalError(ForgetLevelData);
  const LevelName levelName(game, level);
  const char* name = levelName.c_str();
  std::printf("Reading data for level %s.\n", name);
  TheLevel.Level = FindMasterDir(MasterDir, name);
  MDirPtr nodes[std::size(LoadedEntries)];
  const std::string refusal = LevelRefusal(name, nodes);
  if (!refusal.empty()) ProgError("%s", refusal.c_str());

  LoadArray(nodes[0], TheLevel.Things, TheLevel.NumThings);
  LoadArray(nodes[1], TheLevel.LineDefs, TheLevel.NumLineDefs);
  LoadArray(nodes[2], TheLevel.SideDefs, TheLevel.NumSideDefs);
  LoadArray(nodes[3], TheLevel.Vertexes, TheLevel.NumVertexes);
  LoadArray(nodes[4], TheLevel.Segs, TheLevel.NumSegs);
  LoadArray(nodes[5], TheLevel.SSectors, TheLevel.NumSSectors);
  LoadArray(nodes[6], TheLevel.Sectors, TheLevel.NumSectors);
  FinishLoading();
}

bool TryReadLevelData(int16_t game, int16_t level, std::string& reason) {
  AtFatalError(ForgetLevelData);
  const LevelName levelName(game, level);
  const char* name = levelName.c_str();
  TheLevel.Level = FindMasterDir(MasterDir, name);
  MDirPtr nodes[std::size(LoadedEntries)];
  reason = LevelRefusal(name, nodes);
  if (reason.empty()) {
    // The first entry not read whole names the file that failed.
    int failed = -1;
    auto load = [&](int i, auto*& array, int16_t& count) {
      if (failed < 0 && !TryLoadArray(nodes[i], array, count)) failed = i;
    };
    load(0, TheLevel.Things, TheLevel.NumThings);
    load(1, TheLevel.LineDefs, TheLevel.NumLineDefs);
    load(2, TheLevel.SideDefs, TheLevel.NumSideDefs);
    load(3, TheLevel.Vertexes, TheLevel.NumVertexes);
    load(4, TheLevel.Segs, TheLevel.NumSegs);
    load(5, TheLevel.SSectors, TheLevel.NumSSectors);
    load(6, TheLevel.Sectors, TheLevel.NumSectors);
    if (failed >= 0)
      reason = std::string("error reading from \"") + nodes[failed]->wadfile->filename + "\"";
  }
  if (!reason.empty()) {
    ForgetLevelData();
    return false;
  }
  FinishLoading();
  return true;
}

namespace {
// The marker and the ten entries of an empty level, each of no bytes and in
// no file: what SaveLevelData and the recovery copy find after the marker of
// a level started by StartEmptyLevel, in place of the master directory's.
MasterDirectory EmptyLevelNodes[LevelEntries];
}  // namespace

void StartEmptyLevel(int16_t game, int16_t level) {
  AtFatalError(ForgetLevelData);
  const LevelName levelName(game, level);
  std::printf("Starting an empty level %s.\n", levelName.c_str());
  for (int n = 0; n < LevelEntries; n++) {
    MasterDirectory& node = EmptyLevelNodes[n];
    node = MasterDirectory{};
    node.next = n + 1 < LevelEntries ? &EmptyLevelNodes[n + 1] : nullptr;
    const char* name = n == EntryMarker ? levelName.c_str() : LevelEntryNames[n];
    std::memcpy(node.dir.name, name, std::min(std::strlen(name), sizeof node.dir.name));
  }
  TheLevel.Level = &EmptyLevelNodes[EntryMarker];
  TheLevel.MinX = TheLevel.MinY = -EmptyLevelReach;
  TheLevel.MaxX = TheLevel.MaxY = EmptyLevelReach;
  // Nothing drawn yet: the first save with lines builds the nodes.
  MarkLevelGeometrySaved();
}

void ForgetLevelData() {
  // The fatal error calls this whether a level is loaded or not, so it may
  // run at any time: the blocks are released (which never fails) and the
  // whole record is then emptied at once.
  ForgetUndoSteps();  // the history belongs to the level
  FreeMemory(TheLevel.Things);
  FreeMemory(TheLevel.LineDefs);
  FreeMemory(TheLevel.SideDefs);
  FreeMemory(TheLevel.Vertexes);
  FreeMemory(TheLevel.Segs);
  FreeMemory(TheLevel.SSectors);
  FreeMemory(TheLevel.Sectors);
  ReleaseGeometry();
  ReleaseRebuiltEntries();
  TheLevel = LoadedLevel{};
  // The names of textures and flats belong to the editing run.
  ForgetTextureNames();
}
