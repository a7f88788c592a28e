// The loaded level: its records, counts and bounds, the snapshot of its
// geometry that decides a node rebuild, and the derived entries rebuilt
// during the edit; loading it, saving it and forgetting it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "level/records.h"
#include "wad/masterdir.h"

// The geometry of the level as loaded (or as last saved in place): what the
// level's derived data (SEGS, SSECTORS, NODES, BLOCKMAP, REJECT) depends on.
struct GeometryLine {
  int16_t start, end;          // vertex indices
  int16_t sidedef1, sidedef2;  // side definition indices
};
struct LevelGeometry {
  int16_t numVertexes, numLineDefs, numSideDefs, numSectors;
  Vertex* vertexes;      // numVertexes positions
  GeometryLine* lines;   // numLineDefs records
  int16_t* sideSectors;  // numSideDefs sector numbers
  // The level's derived data does not fit its lines whatever the snapshot
  // says: it was loaded with no segments or no sub-sectors (a recovery copy
  // of moved geometry is saved so). Every save rebuilds it until one does.
  bool stale;
};

// NODES, REJECT and BLOCKMAP as the node builder rebuilt them at the last
// save with a rebuild during this edit (the patch is laid over the master
// directory only when the edit ends): a later save, and the recovery copy,
// write these instead of the entries the master directory finds. `held` is
// false until then.
struct HeldEntry {
  uint8_t* bytes;
  int32_t size;
};
struct RebuiltDerived {
  bool held;
  HeldEntry nodes, reject, blockmap;
};

// Everything of the level being edited, in one place. ReadLevelData fills
// it; ForgetLevelData releases every block and puts it back as it is with no
// level loaded. The arrays are changed through the level-edit layer.
struct LoadedLevel {
  MDirPtr Level;  // the level's marker in the master directory; nullptr: none loaded
  TPtr Things;
  LDPtr LineDefs;
  SDPtr SideDefs;
  VPtr Vertexes;
  SEPtr Segs;
  SSPtr SSectors;
  SPtr Sectors;
  int16_t NumThings, NumLineDefs, NumSideDefs, NumVertexes, NumSegs, NumSSectors, NumSectors;
  // The bounds of the vertexes, always taking in the map point (0, 0).
  int16_t MinX, MaxX, MinY, MaxY;
  // Taken by ReadLevelData and at each save that rebuilt the nodes.
  LevelGeometry SavedGeometry;
  RebuiltDerived RebuiltEntries;
  // Changes made through the level-edit layer since the level was loaded,
  // in all and of the geometry (level/edit.h).
  unsigned Edits, GeometryEdits;
};
extern LoadedLevel TheLevel;

// A level is named by its episode `game` and map `level` (ExMy), or, with
// `game` 0, by its map number alone (MAPnn, DOOM II).
void ReadLevelData(int16_t game, int16_t level);
// NEW: an empty level in the same slot, with no records at all, whether the
// master directory holds that level or not. It is saved as a loaded level
// is: its marker is the slot's name, and its derived entries are empty until
// the node builder makes them from the lines drawn. Its bounds are the
// editor's scrolling limits, EmptyLevelReach around the map point (0, 0).
void StartEmptyLevel(int16_t game, int16_t level);
inline constexpr int16_t EmptyLevelReach = 4096;
// Loads the level as ReadLevelData does, quietly and without a fatal error:
// false, with nothing loaded and the one-line reason in `reason` (the text
// ReadLevelData's fatal error would give), when it cannot be loaded whole.
bool TryReadLevelData(int16_t game, int16_t level, std::string& reason);
void ForgetLevelData();
void SaveLevelData(const char* outfile);
// Writes the level as SaveLevelData does (the three unloaded entries copied
// from the master directory's files, nothing rebuilt), quietly and without a
// fatal error: false when it could not be written. The recovery copy.
bool WriteLevelCopy(const char* outfile);

void HoldRebuiltEntries(const uint8_t* nodes, size_t nodesSize, const uint8_t* reject,
                        size_t rejectSize, const uint8_t* blockmap, size_t blockmapSize);

// True when the level in memory differs from the snapshot in a vertex
// position, a line's vertexes or side definitions, a side definition's
// sector, or the number of vertexes, lines, side definitions or sectors.
bool LevelGeometryChanged();
// Takes a new snapshot of the level in memory.
void MarkLevelGeometrySaved();
// Widens the bounds (MinX ... MaxY) to take in every vertex; they never shrink.
void WidenLevelBounds();
