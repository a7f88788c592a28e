// Test support: small levels that several tests edit and save.
#pragma once

#include "support/wad_fixture.h"

namespace fixture {

// A room with a square sector inside it, one corner of the square in the
// middle of the level, where the editor's pointer starts.
inline Wad RoomWithASquare() {
  Wad w;
  // Records refer to one another by position, so inserting or reordering one means renumbering the
  // lines' vertexes and sides and the sides' sectors. The outer lines have -1 for no back side;
  // the inner ones carry flag 4, two-sided, which must go with a second side. Sector 1's floor is
  // 32 units above sector 0's, and the player's start stands outside the square. The empty lists
  // are the segs, subsectors, nodes, reject table and blockmap.
  w.AddLevel("E1M1", fixture::Things({{-256, -256, 0, 1, 7}}),
             fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1},
                                {1, 2, 1, 0, 0, 1, -1},
                                {2, 3, 1, 0, 0, 2, -1},
                                {3, 0, 1, 0, 0, 3, -1},
                                {4, 5, 4, 0, 0, 4, 5},
                                {5, 6, 4, 0, 0, 6, 7},
                                {6, 7, 4, 0, 0, 8, 9},
                                {7, 4, 4, 0, 0, 10, 11}}),
             fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "-", 1},
                                {0, 0, "-", "-", "-", 0},
                                {0, 0, "-", "-", "-", 1},
                                {0, 0, "-", "-", "-", 0},
                                {0, 0, "-", "-", "-", 1},
                                {0, 0, "-", "-", "-", 0},
                                {0, 0, "-", "-", "-", 1},
                                {0, 0, "-", "-", "-", 0}}),
             fixture::Vertexes({{-512, -512},
                                {-512, 512},
                                {512, 512},
                                {512, -512},
                                {0, 0},
                                {0, 256},
                                {256, 256},
                                {256, 0}}),
             {}, {}, {},
             fixture::Sectors(
                 {{0, 128, "FLAT1", "FLAT1", 160, 0, 0}, {32, 128, "FLAT1", "FLAT1", 160, 0, 0}}),
             {}, {});
  return w;
}

}  // namespace fixture
