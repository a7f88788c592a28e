// Laying a patch WAD of any shape over the master directory: its levels in
// their slots, its flats, sprites and patches into their namespaces, and
// every other entry over the entry of its name. What the levels and
// namespaces of the master directory are, for BUILD of a patch WAD and for
// EDIT, which refuses a level in another format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wad/masterdir.h"
#include "wad/wadfile.h"

// The namespaces whose members a patch merges by name.
enum class Namespace : uint8_t { None, FlatSpace, SpriteSpace, PatchSpace };

// Whether `name` starts or ends a namespace: F_START or FF_START ... F_END
// or FF_END for flats, S_ / SS_ for sprites, P_ / PP_ for patches.
bool NamespaceMarker(const char name[8], Namespace& space, bool& start);

// Whether the master directory's `node` begins a level: a level marker's
// name (ExMy, MAPnn), or any name with THINGS or TEXTMAP after it.
bool StartsMasterLevel(MDirPtr node);
// The number of master directory nodes of the level that begins at
// `marker`: the marker and the ten after it by position (fewer where the
// master directory ends before them), and Hexen's BEHAVIOR and SCRIPTS
// after them; for a text map, the marker to ENDMAP.
int MasterLevelLength(MDirPtr marker);
// "BEHAVIOR" or "TEXTMAP" for a level of another format (Hexen's, or a
// text map) that begins at `marker`; nullptr for a DOOM level.
const char* OtherLevelFormat(MDirPtr marker);

// Merges the open patch `wad` into the master directory. Everything it
// holds is checked, and each level found in the master directory, before
// the master directory changes; a patch that cannot be merged is a fatal
// error. With `newLevels`, a level not in the master directory is added at
// its end instead.
void MergePatchWad(WadPtr wad, bool newLevels = false);

// What an open patch holds, for WADS: its levels' names in file order, and
// the number of its entries that belong to no level. `oneLevel`: the patch
// is one level of eleven entries and nothing else, as EDIT saves them.
struct PatchContents {
  std::vector<std::string> levels;
  int32_t others = 0;
  bool oneLevel = false;
};
PatchContents ReadPatchContents(WadPtr wad);
