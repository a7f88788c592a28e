// The loaded level: its records, loading and forgetting them; and the editor
// state with the names of the object types.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "levelrecords.h"
#include "varnel.h"

MDirPtr Level = nullptr;
TPtr Things = nullptr;
LDPtr LineDefs = nullptr;
SDPtr SideDefs = nullptr;
VPtr Vertexes = nullptr;
SEPtr Segs = nullptr;
SSPtr SSectors = nullptr;
SPtr Sectors = nullptr;
int16_t NumThings = 0, NumLineDefs = 0, NumSideDefs = 0, NumVertexes = 0, NumSegs = 0,
        NumSSectors = 0, NumSectors = 0;
int16_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
LevelGeometry SavedGeometry = {0, 0, 0, 0, nullptr, nullptr, nullptr, false};
RebuiltDerived RebuiltEntries = {false, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}};

int OrigX, OrigY;
int Scale;
int PointerX, PointerY;
int MoveSpeed = 20;
ObjectType EditMode = OBJ_THINGS;
int CurObject = -1;
int LastObject = -1;
int DragObject = 0;
int RedrawMap = 0;
int SaveChanges = 0;
int MadeChanges = 0;
int DefType = 3004, DefAngle = 270, DefWhen = 7;

namespace {

// A level array can be indexed by signed 16-bit numbers only.
constexpr long MaxRecords = 32767;

// The entry of `name` that belongs to the level at `Level`: the first one
// after the marker and before the next level's marker. A later level's entry
// of the same name is never taken for this level's.
MDirPtr FindLevelEntry(const char* name) {
  for (MDirPtr node = Level->next; node && !IsLevelMarker(node->dir.name); node = node->next)
    if (std::strncmp(node->dir.name, name, 8) == 0) return node;
  return nullptr;
}

// The seven entries held in memory, in the order in which they are loaded.
struct LoadedEntry {
  const char* name;
  size_t recordSize;
};
constexpr LoadedEntry LoadedEntries[] = {
    {"THINGS", sizeof(Thing)},    {"LINEDEFS", sizeof(LineDef)}, {"SIDEDEFS", sizeof(SideDef)},
    {"VERTEXES", sizeof(Vertex)}, {"SEGS", sizeof(Seg)},         {"SSECTORS", sizeof(SSector)},
    {"SECTORS", sizeof(Sector)},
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

// Levels of the other formats carry entries that a DOOM level lacks: Hexen's
// BEHAVIOR after the ten, the UDMF text map's TEXTMAP in place of THINGS.
// Their records have other sizes, so such a level is refused, never misread.
void RefuseOtherFormats(const char* levelname) {
  MDirPtr node = Level->next;
  for (int n = 1; n <= 11 && node && !IsLevelMarker(node->dir.name); n++, node = node->next)
    for (const char* entry : {"BEHAVIOR", "TEXTMAP"})
      if (std::strncmp(node->dir.name, entry, 8) == 0)
        ProgError("level %s is not in DOOM format (it has a %s entry)", levelname, entry);
}

void ReleaseGeometry() {
  SavedGeometry.numVertexes = SavedGeometry.numLineDefs = 0;
  SavedGeometry.stale = false;
  SavedGeometry.numSideDefs = SavedGeometry.numSectors = 0;
  FreeMemory(SavedGeometry.vertexes);
  SavedGeometry.vertexes = nullptr;
  FreeMemory(SavedGeometry.lines);
  SavedGeometry.lines = nullptr;
  FreeMemory(SavedGeometry.sideSectors);
  SavedGeometry.sideSectors = nullptr;
}

size_t Records(int16_t count) { return count > 0 ? static_cast<size_t>(count) : 0; }

void ReleaseHeld(HeldEntry& e) {
  FreeMemory(e.bytes);
  e.bytes = nullptr;
  e.size = 0;
}

void ReleaseRebuiltEntries() {
  RebuiltEntries.held = false;
  ReleaseHeld(RebuiltEntries.nodes);
  ReleaseHeld(RebuiltEntries.reject);
  ReleaseHeld(RebuiltEntries.blockmap);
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
  Hold(RebuiltEntries.nodes, nodes, nodesSize);
  Hold(RebuiltEntries.reject, reject, rejectSize);
  Hold(RebuiltEntries.blockmap, blockmap, blockmapSize);
  RebuiltEntries.held = true;
}

void MarkLevelGeometrySaved() {
  ReleaseGeometry();
  // Each block is in place as soon as it is taken, so that a failing
  // allocation leaves ForgetLevelData to release the others.
  const size_t vertexes = Records(NumVertexes), lines = Records(NumLineDefs),
               sides = Records(NumSideDefs);
  SavedGeometry.vertexes = static_cast<Vertex*>(GetMemory(vertexes * sizeof(Vertex)));
  SavedGeometry.lines = static_cast<GeometryLine*>(GetMemory(lines * sizeof(GeometryLine)));
  SavedGeometry.sideSectors = static_cast<int16_t*>(GetMemory(sides * sizeof(int16_t)));
  if (vertexes > 0) std::memcpy(SavedGeometry.vertexes, Vertexes, vertexes * sizeof(Vertex));
  for (size_t n = 0; n < lines; n++)
    SavedGeometry.lines[n] = {LineDefs[n].start, LineDefs[n].end, LineDefs[n].sidedef1,
                              LineDefs[n].sidedef2};
  for (size_t n = 0; n < sides; n++) SavedGeometry.sideSectors[n] = SideDefs[n].sector;
  SavedGeometry.numVertexes = NumVertexes;
  SavedGeometry.numLineDefs = NumLineDefs;
  SavedGeometry.numSideDefs = NumSideDefs;
  SavedGeometry.numSectors = NumSectors;
  SavedGeometry.stale = false;
}

bool LevelGeometryChanged() {
  const LevelGeometry& g = SavedGeometry;
  if (g.stale) return true;
  if (g.numVertexes != NumVertexes || g.numLineDefs != NumLineDefs ||
      g.numSideDefs != NumSideDefs || g.numSectors != NumSectors)
    return true;
  for (size_t n = 0; n < Records(NumVertexes); n++)
    if (g.vertexes[n].x != Vertexes[n].x || g.vertexes[n].y != Vertexes[n].y) return true;
  for (size_t n = 0; n < Records(NumLineDefs); n++) {
    const GeometryLine& l = g.lines[n];
    const LineDef& now = LineDefs[n];
    if (l.start != now.start || l.end != now.end || l.sidedef1 != now.sidedef1 ||
        l.sidedef2 != now.sidedef2)
      return true;
  }
  for (size_t n = 0; n < Records(NumSideDefs); n++)
    if (g.sideSectors[n] != SideDefs[n].sector) return true;
  return false;
}

void ReadLevelData(int16_t game, int16_t level) {
  // A fatal error releases whatever part of the level was loaded.
  AtFatalError(ForgetLevelData);
  // ExMy for an episode's level; MAPnn, two digits, for a DOOM II map.
  char name[12];
  if (game == 0)
    std::snprintf(name, sizeof name, "MAP%02d", level);
  else
    std::snprintf(name, sizeof name, "E%cM%c", '0' + game, '0' + level);
  std::printf("Reading data for level %s.\n", name);
  Level = FindMasterDir(MasterDir, name);
  if (!Level) ProgError("level data not found");
  RefuseOtherFormats(name);

  // Every entry is found and its size checked before anything is read, so
  // that a level that cannot be loaded whole is refused before any work.
  MDirPtr nodes[7];
  for (int i = 0; i < 7; i++) {
    const LoadedEntry& e = LoadedEntries[i];
    MDirPtr node = FindLevelEntry(e.name);
    if (!node) ProgError("level %s has no %s entry", name, e.name);
    if (node->dir.size < 0) ProgError("error reading from \"%s\"", node->wadfile->filename);
    long records = static_cast<long>(node->dir.size / static_cast<int32_t>(e.recordSize));
    if (records > MaxRecords)
      ProgError("too many %s in level %s (%ld records; the most is %ld)", e.name, name, records,
                MaxRecords);
    nodes[i] = node;
  }

  LoadArray(nodes[0], Things, NumThings);
  LoadArray(nodes[1], LineDefs, NumLineDefs);
  LoadArray(nodes[2], SideDefs, NumSideDefs);
  LoadArray(nodes[3], Vertexes, NumVertexes);
  LoadArray(nodes[4], Segs, NumSegs);
  LoadArray(nodes[5], SSectors, NumSSectors);
  LoadArray(nodes[6], Sectors, NumSectors);

  // The bounds start from where they stand (0 with no level loaded), so
  // they always take in the map point (0, 0).
  for (int16_t n = 0; n < NumVertexes; n++) {
    const Vertex& v = Vertexes[n];
    if (v.x < MinX) MinX = v.x;
    if (v.x > MaxX) MaxX = v.x;
    if (v.y < MinY) MinY = v.y;
    if (v.y > MaxY) MaxY = v.y;
  }
  MarkLevelGeometrySaved();
  // Lines without a single segment or sub-sector cannot be played: the
  // first save builds the derived data.
  SavedGeometry.stale = NumLineDefs > 0 && (NumSegs == 0 || NumSSectors == 0);
}

void ForgetLevelData() {
  // Each pointer is emptied as its block is released, so that this may run
  // again at any time (the fatal error calls it whether a level is loaded
  // or not).
  ForgetUndoSteps();  // the history belongs to the level
  Level = nullptr;
  NumThings = 0;
  FreeMemory(Things);
  Things = nullptr;
  NumLineDefs = 0;
  FreeMemory(LineDefs);
  LineDefs = nullptr;
  NumSideDefs = 0;
  FreeMemory(SideDefs);
  SideDefs = nullptr;
  NumVertexes = 0;
  FreeMemory(Vertexes);
  Vertexes = nullptr;
  MaxX = MaxY = MinX = MinY = 0;
  NumSegs = 0;
  FreeMemory(Segs);
  Segs = nullptr;
  NumSSectors = 0;
  FreeMemory(SSectors);
  SSectors = nullptr;
  NumSectors = 0;
  FreeMemory(Sectors);
  Sectors = nullptr;
  ReleaseGeometry();
  ReleaseRebuiltEntries();
  // The names of textures and flats belong to the editing run.
  ForgetTextureNames();
}

const char* GetEditObjectType() {
  switch (EditMode) {
    case OBJ_THINGS:
      return "Things";
    case OBJ_LINEDEFS:
      return "LineDefs";
    case OBJ_SIDEDEFS:
      return "SideDefs";
    case OBJ_VERTEXES:
      return "Vertexes";
    case OBJ_SEGS:
      return "Segments";
    case OBJ_SECTORS:
      return "Sectors";
    case OBJ_SSECTORS:
      return "Sub-sectors";
    case OBJ_NODES:
      return "Nodes";
    case OBJ_REJECT:
      return "Reject data";
    case OBJ_BLOCKMAP:
      return "Blockmap";
    default:
      return "< Bug! >";
  }
}
