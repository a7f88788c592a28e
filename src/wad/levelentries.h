// The eleven entries of a DOOM level: its marker (the level's name, E1M1 or
// MAP01) and the ten entries after it, in the order a main WAD and a saved
// patch hold them. Their positions by name, their names, and finding the
// master directory's nodes of a level from its marker.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "wad/masterdir.h"

enum LevelEntry {
  EntryMarker,
  EntryThings,
  EntryLineDefs,
  EntrySideDefs,
  EntryVertexes,
  EntrySegs,
  EntrySSectors,
  EntryNodes,
  EntrySectors,
  EntryReject,
  EntryBlockmap,
  LevelEntries  // how many a level has
};

// The names as a directory stores them: 8 bytes, NUL-padded. The marker's
// name is the level's own; it has none here.
inline constexpr char LevelEntryNames[LevelEntries][9] = {
    "",         "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
    "SSECTORS", "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP",
};

// Fills `nodes` with the marker and the ten nodes that follow it in the
// master directory, by position (whatever their names). False when the
// master directory ends before the eleventh.
inline bool FindLevelEntries(MDirPtr marker, MDirPtr nodes[LevelEntries]) {
  MDirPtr node = marker;
  for (int n = 0; n < LevelEntries; n++, node = node->next) {
    if (!node) return false;
    nodes[n] = node;
  }
  return true;
}

// Whether a save of `level` (its marker's name) may replace the open WAD file
// `wad`: a patch holding just that level, its marker and ten entries, as EDIT
// saves it. Any other open WAD file (the main WAD, a patch of another level
// or of more) is never overwritten.
inline bool HoldsJustLevel(WadPtr wad, const char level[8]) {
  return wad && wad != WadFileList && std::memcmp(wad->type, "PWAD", 4) == 0 &&
         wad->dirsize == LevelEntries && std::strncmp(wad->directory[0].name, level, 8) == 0;
}

// The marker's name of a level named by its episode `game` and map `level`
// (ExMy), or, with `game` 0, by its map number alone (MAPnn, two digits).
struct LevelName {
  char text[16];  // room for any two 16-bit numbers
  LevelName(int16_t game, int16_t level) {
    if (game == 0)
      std::snprintf(text, sizeof text, "MAP%02d", level);
    else
      std::snprintf(text, sizeof text, "E%dM%d", game, level);
  }
  const char* c_str() const { return text; }
};
