// Test support: a small level made from nothing that a DOOM engine can play
// to its end, as plain data. Room A holds the player 1 start facing east; a
// door (a sector whose ceiling is at its floor, its two faces carrying the
// door special 1) joins it to room B, whose east wall holds the exit switch
// (special 11). Every point is on a 32-unit grid; the player walks along
// y = 128, the middle of both rooms and of the door.
//
//   y
//  256 +-----------A-----------+ +------------B-----------+
//      |                       | |                        |
//  192 |                       +-+                        + 160
//      |  start ->            door                  switch|
//   64 |                       +-+                        + 96
//      |                       | |                        |
//    0 +-----------------------+ +------------------------+
//      0                     256 288                     544  x
//
// Also the demo that plays it: forward to the door, use, wait for it to
// open, forward through it across room B to the switch, use.
#pragma once

#include <cstdint>
#include <vector>

#include "support/engine.h"

namespace doorlevel {

struct Point {
  int x, y;
};

// A side of a line: the sector it faces and its three textures ("-" for
// none).
struct Side {
  int sector;
  const char* upper;
  const char* lower;
  const char* middle;
};

// A line from point `start` to point `end`; its front side is on the right
// going from start to end. `back.sector` is -1 for a line with one side.
struct Line {
  int start, end;
  int flags;
  int special;
  Side front, back;
};

struct SectorPlan {
  int floor, ceiling;
  const char* floorFlat;
  const char* ceilingFlat;
  int light;
};

// The line flags used: blocks everything, two-sided, lower texture unpegged.
constexpr int Impassable = 0x01, TwoSided = 0x04, LowerUnpegged = 0x10;
// The line specials: a door opened by use that closes again (DR), and the
// exit switch (S1).
constexpr int DoorSpecial = 1, ExitSpecial = 11;

enum SectorName { RoomA, Door, RoomB };

constexpr Side NoSide = {-1, "-", "-", "-"};

inline const std::vector<Point> Points = {
    {0, 0},    {0, 256}, {256, 256}, {256, 192}, {256, 64},  {256, 0},  {288, 192},
    {288, 64}, {288, 0}, {288, 256}, {544, 256}, {544, 160}, {544, 96}, {544, 0},
};

inline const std::vector<SectorPlan> Sectors = {
    {0, 128, "FLOOR4_8", "CEIL3_5", 192},  // room A
    {0, 0, "FLAT1", "CEIL3_5", 192},       // the door, shut: its ceiling at its floor
    {0, 128, "FLOOR4_8", "CEIL3_5", 192},  // room B
};

inline Side Wall(int sector, const char* texture = "STARTAN3") {
  return {sector, "-", "-", texture};
}
// A face of the door, seen from the room `sector`: the door's texture above,
// where the door's ceiling is lower than the room's.
inline Side DoorFace(int sector) { return {sector, "BIGDOOR2", "-", "-"}; }
inline Side DoorInside() { return {Door, "-", "-", "-"}; }

// Each room's walls go round it clockwise (x east, y north), so that the
// front sides face into it. The door's faces have their front in the room
// they are opened from, and the door sector behind.
inline const std::vector<Line> Lines = {
    // Room A.
    {0, 1, Impassable, 0, Wall(RoomA), NoSide},
    {1, 2, Impassable, 0, Wall(RoomA), NoSide},
    {2, 3, Impassable, 0, Wall(RoomA), NoSide},
    {3, 4, TwoSided, DoorSpecial, DoorFace(RoomA), DoorInside()},
    {4, 5, Impassable, 0, Wall(RoomA), NoSide},
    {5, 0, Impassable, 0, Wall(RoomA), NoSide},
    // The door's tracks.
    {3, 6, Impassable | LowerUnpegged, 0, Wall(Door, "DOORTRAK"), NoSide},
    {7, 4, Impassable | LowerUnpegged, 0, Wall(Door, "DOORTRAK"), NoSide},
    {7, 6, TwoSided, DoorSpecial, DoorFace(RoomB), DoorInside()},
    // Room B, the switch in the middle of its east wall.
    {8, 7, Impassable, 0, Wall(RoomB), NoSide},
    {6, 9, Impassable, 0, Wall(RoomB), NoSide},
    {9, 10, Impassable, 0, Wall(RoomB), NoSide},
    {10, 11, Impassable, 0, Wall(RoomB), NoSide},
    {11, 12, Impassable, ExitSpecial, Wall(RoomB, "SW1EXIT"), NoSide},
    {12, 13, Impassable, 0, Wall(RoomB), NoSide},
    {13, 8, Impassable, 0, Wall(RoomB), NoSide},
};

// The player 1 start in room A, facing east along y = 128.
constexpr Point Start = {64, 128};
constexpr int StartAngle = 0;
constexpr int PlayerStart = 1;

// Where the player stands at the door and at the switch: the player's
// radius (16) short of the door's west face and of the east wall.
constexpr int AtTheDoorX = 256 - 16, AtTheSwitchX = 544 - 16;

// The demo's tics, 35 a second: forward (25, walking) for two seconds, which
// brings the player to the shut door; one tic of use (button 0x02, pressed
// once: a second press would shut the opening door again); two seconds
// while the door rises; forward for three seconds through the door and
// across room B to the switch; one tic of use; then two seconds standing,
// which the intermission takes.
constexpr int ForwardToTheDoor = 70, WaitForTheDoor = 70, ForwardToTheSwitch = 105,
              StandAtTheEnd = 70;
constexpr int8_t Walk = 25, Use = 0x02;

inline std::vector<fixture::DemoTic> DemoTics() {
  std::vector<fixture::DemoTic> tics;
  auto add = [&tics](int count, fixture::DemoTic tic) {
    for (int i = 0; i < count; i++) tics.push_back(tic);
  };
  add(ForwardToTheDoor, {Walk, 0, 0, 0});
  add(1, {0, 0, 0, Use});
  add(WaitForTheDoor, {0, 0, 0, 0});
  add(ForwardToTheSwitch, {Walk, 0, 0, 0});
  add(1, {0, 0, 0, Use});
  add(StandAtTheEnd, {0, 0, 0, 0});
  return tics;
}

// The demo of the level in slot E<episode>M<map> (MAP<map> in DOOM II, whose
// demos give episode 1), on skill 3 without monsters.
inline fixture::Bytes Demo(int episode, int map) {
  return fixture::Demo(2, episode, map, DemoTics());
}

}  // namespace doorlevel
