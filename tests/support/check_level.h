// Test support for the level check: a small level that checks clean, held as
// plain records so that a test breaks one thing and writes the level into a
// main WAD with the textures and flats it names.
//
//   (0,128) v1 ---- v2 (128,128) ---- v3 (256,128)
//      |              |                  |
//      |  sector 0    | line 6           |  sector 1
//      |  player 1    | (two-sided)      |  imp
//      |              |                  |
//   (0,0)   v0 ---- v5 (128,0) ------ v4 (256,0)
//
// Lines 0 to 5 are the walls (0 west, 1 and 3 north, 2 and 5 south, 4 east),
// each with its side of the same number; line 6 runs from v2 down to v5 with
// side 6 in sector 0 in front and side 7 in sector 1 behind. One node splits
// the rooms along line 6, one sub-sector each.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "support/texture_fixture.h"
#include "support/wad_fixture.h"

namespace fixture {

struct CheckedLevel {
  std::vector<std::array<int, 5>> things;    // x, y, angle, type, flags
  std::vector<std::array<int, 2>> vertexes;  // x, y
  std::vector<std::array<int, 7>> lines;     // start, end, flags, special, tag, front, back
  std::vector<SideDefRec> sides;
  std::vector<std::array<int, 6>> segs;      // start, end, angle, line, side, offset
  std::vector<std::array<int, 2>> ssectors;  // segments, first
  Bytes nodes;
  std::vector<SectorRec> sectors;
  Bytes blockmap;
};

// A node of NODES: the partition line, two empty boxes, the two children
// (the right side's first; 0x8000 and a number for a sub-sector).
inline Bytes NodeRecord(int x, int y, int dx, int dy, int right, int left) {
  Bytes b;
  for (int v : {x, y, dx, dy}) Put16(b, v);
  for (int i = 0; i < 8; i++) Put16(b, 0);
  Put16(b, right);
  Put16(b, left);
  return b;
}

inline CheckedLevel TwoRooms() {
  CheckedLevel l;
  l.things = {{64, 64, 0, 1, 7}, {192, 64, 180, 3001, 7}};
  l.vertexes = {{0, 0}, {0, 128}, {128, 128}, {256, 128}, {256, 0}, {128, 0}};
  l.lines = {{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {5, 0, 1, 0, 0, 2, -1},
             {2, 3, 1, 0, 0, 3, -1}, {3, 4, 1, 0, 0, 4, -1}, {4, 5, 1, 0, 0, 5, -1},
             {2, 5, 4, 0, 0, 6, 7}};
  for (int s : {0, 0, 0, 1, 1, 1}) l.sides.push_back({0, 0, "-", "-", "WALL", s});
  l.sides.push_back({0, 0, "-", "-", "-", 0});
  l.sides.push_back({0, 0, "-", "-", "-", 1});
  l.segs = {{0, 1, 16384, 0, 0, 0}, {2, 3, 0, 3, 0, 0}};
  l.ssectors = {{1, 0}, {1, 1}};
  l.nodes = NodeRecord(128, 128, 0, -128, 0x8000, 0x8001);
  l.sectors = {{0, 128, "FLOOR", "CEIL", 160, 0, 0}, {0, 128, "FLOOR", "CEIL", 160, 0, 0}};
  return l;
}

// The level's ten entries after its marker `name`.
inline void AddCheckLevel(Wad& w, const CheckedLevel& l, const std::string& name = "E1M1") {
  Bytes things, vertexes, lines, segs, ssectors;
  for (auto& t : l.things)
    for (int v : t) Put16(things, v);
  for (auto& v : l.vertexes)
    for (int c : v) Put16(vertexes, c);
  for (auto& ld : l.lines)
    for (int v : ld) Put16(lines, v);
  for (auto& s : l.segs)
    for (int v : s) Put16(segs, v);
  for (auto& s : l.ssectors)
    for (int v : s) Put16(ssectors, v);
  const Bytes sides = SideDefs(l.sides), sectors = Sectors(l.sectors);
  w.AddLevel(name, things, lines, sides, vertexes, segs, ssectors, l.nodes, sectors, {},
             l.blockmap);
}

// The textures and flats the check knows: WALL and WALL2, and the flats
// FLOOR, FLOOR2, CEIL, CEIL2 and F_SKY1.
inline void AddCheckTextures(Wad& w) {
  w.Add("TEXTURE1", TextureLump({{"WALL", 64, 64, {{0, 0, 0}}}, {"WALL2", 64, 64, {{0, 0, 0}}}}));
  w.Add("PNAMES", PatchNames({"PATCHA"}));
  w.Add("F_START");
  for (const char* flat : {"FLOOR", "FLOOR2", "CEIL", "CEIL2", "F_SKY1"})
    w.Add(flat, Bytes(4096, 1));
  w.Add("F_END");
}

// A DOOM main WAD of the level as E1M1, with the textures and flats.
inline Wad CheckWad(const CheckedLevel& l) {
  Wad w;
  AddCheckLevel(w, l);
  AddCheckTextures(w);
  return w;
}

}  // namespace fixture
