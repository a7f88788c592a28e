// The master directory: every entry of the main WAD, with each patch laid
// over it (wad/merge.h), and what the main WAD holds.
#pragma once

#include <cstdint>

#include "wad/wadfile.h"

struct MasterDirectory;
using MDirPtr = MasterDirectory*;
struct MasterDirectory {
  MDirPtr next;
  WadPtr wadfile;  // borrowed from WadFileList
  Directory dir;   // copy of the entry in that file's directory
  // Whether the node was taken from the blocks that hold the nodes patches
  // add (NewPatchNode) rather than allocated alone, as the main WAD's are.
  bool pooled;
};

extern MDirPtr MasterDir;

// The nodes a patch adds to the master directory are taken from blocks of
// many, so that laying a large patch over it costs one allocation for each
// block instead of one for each node. NewPatchNode gives a node with only
// `pooled` set. A node taken out of the master directory is handed to
// FreeMasterNode: a pooled one is kept for the next NewPatchNode, any other is
// released. CloseWadFiles releases the blocks with the rest.
MDirPtr NewPatchNode();
void FreeMasterNode(MDirPtr node);

void OpenWadFiles(int number, char* list[]);
// A main WAD named without a folder that is not in the current folder is
// looked for as DOOM engines look for IWADs: in the folder DOOMWADDIR names,
// each folder of DOOMWADPATH (separated by colons), then
// /usr/local/share/games/doom, /usr/share/games/doom and
// ~/.local/share/games/doom. The loading line names the file found; one found
// nowhere is opened as named (and fails as a missing file does).
void OpenMainWad(const char* filename);
// The file OpenMainWad opens for `name`: `name` itself, or the first file of
// that name in the folders searched. Valid until CloseWadFiles.
const char* FindMainWadFile(const char* name);
// `newLevels`: a level the master directory lacks is added at its end (a
// level NEW made in a slot the main WAD does not fill) instead of refused.
void OpenPatchWad(const char* filename, bool newLevels = false);
void CloseWadFiles();
MDirPtr FindMasterDir(MDirPtr from, const char* name);

// What the main WAD holds, decided when it is opened. A main WAD whose levels
// are named MAP01 … MAP32 (and which holds no ExMy level) is a DOOM II main
// WAD: its levels are named by one map number, its patches are MAPnn levels,
// and the thing catalogue knows DOOM II's types. Otherwise its levels are
// DOOM's ExMy, episodes 1 to 3, and 4 when it holds E4 levels.
extern bool MapLevels;
extern int16_t NumEpisodes;

// A level marker's name: ExMy (episode and map digits) or MAPnn (two digits).
bool IsLevelMarker(const char name[8]);
// The map number of a DOOM II level marker's name, MAP01 … MAP32; 0 for any
// other name.
int MapNumber(const char name[8]);
