// Picking the object under the pointer, inserting and deleting things.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/headless.h"
#include "support/level_arrays.h"
#include "support/reset.h"

namespace {

using fixture::ClearLevel;
using fixture::SetArray;

SideDef Side(int sector) {
  SideDef s{};
  s.sector = static_cast<int16_t>(sector);
  return s;
}

// A small level at scale 1 with the view at the origin, so that the pointer
// at pixel (319 + x, 239 - y) is the map point (x, y).
//
//   v3 (0,100) ---L2--- v2 (100,100)
//                          |
//                          L1
//                          |
//   v0 (0,0) ----L0---> v1 (100,0) ----L3---> v4 (200,0)
class PickTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    SetArray(TheLevel.Vertexes, TheLevel.NumVertexes,
             {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {200, 0}});
    // start, end, flags1, flags2, tag, sidedef1, sidedef2
    SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs,
             {{0, 1, 1, 0, 0, 0, -1},
              {1, 2, 0, 0, 0, 1, 2},
              {2, 3, 0, 0, 0, 3, -1},
              {1, 4, 0, 0, 0, 4, -1}});
    SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs,
             {Side(0), Side(1), Side(2), Side(0), Side(2)});
    SetArray(TheLevel.Sectors, TheLevel.NumSectors, std::vector<Sector>(3));
    // start, end, angle, linedef, flip, flags
    SetArray(TheLevel.Segs, TheLevel.NumSegs, {{1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 0}});
    // xpos, ypos, angle, type, when
    SetArray(TheLevel.Things, TheLevel.NumThings,
             {{300, 300, 0, 3001, 7}, {305, 302, 90, 1, 7}, {-50, -50, 0, 2, 7}});
    OrigX = 0;
    OrigY = 0;
    Scale = 1;
    CurObject = -1;
    LastObject = -1;
    RedrawMap = 0;
    DragObject = 0;
    MadeChanges = 0;
    DefType = 3004;
    DefAngle = 270;
    DefWhen = 7;
  }
  void TearDown() override { ClearLevel(); }

  static void PointAt(int x, int y) {
    PointerX = 319 + x;
    PointerY = 239 - y;
  }
};

struct PickCase {
  const char* name;
  int mode;
  int x, y;  // the pointer's map position
  int expected;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickCases : public PickTest, public testing::WithParamInterface<PickCase> {};

TEST_P(PickCases, FirstObjectInTheBox) {
  const PickCase& c = GetParam();
  EditMode = static_cast<ObjectType>(c.mode);
  PointAt(c.x, c.y);
  GetCurObject();
  EXPECT_EQ(CurObject, c.expected);
  EXPECT_EQ(LastObject, c.expected);  // was -1; copied only on a hit
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PickCases,
    testing::Values(
        // Both things within 10 units: the lower index wins, however close the other is.
        PickCase{"TwoThingsLowerIndexWins", OBJ_THINGS, 304, 302, 0},
        PickCase{"OnlySecondThingInBox", OBJ_THINGS, 311, 300, 1},
        PickCase{"BoxBoundsIncluded", OBJ_THINGS, 310, 310, 0},
        PickCase{"JustOutsideTheBox", OBJ_THINGS, -50, -61, -1},
        PickCase{"NegativeCoordinates", OBJ_THINGS, -41, -59, 2},
        PickCase{"EmptySpace", OBJ_THINGS, 150, 150, -1},
        // Line definitions are found at their start vertex only.
        PickCase{"LineAtStartVertex", OBJ_LINEDEFS, 3, -4, 0},
        PickCase{"FirstLineStartingHere", OBJ_LINEDEFS, 100, 0, 1},
        PickCase{"LineMiddleNotPicked", OBJ_LINEDEFS, 50, 0, -1},
        PickCase{"LineEndOnlyNotPicked", OBJ_LINEDEFS, 0, 100, -1},
        // Sides: the first side of the first line starting near the pointer.
        PickCase{"SideIsFirstSide", OBJ_SIDEDEFS, 100, 0, 1},
        PickCase{"SideAtOtherLine", OBJ_SIDEDEFS, 100, 100, 3},
        PickCase{"SideNothingAtLineEnd", OBJ_SIDEDEFS, 200, 0, -1},
        // Sectors: the sector of that first side.
        PickCase{"SectorThroughFirstSide", OBJ_SECTORS, 100, 0, 1},
        PickCase{"SectorOfOtherLine", OBJ_SECTORS, 100, 100, 0},
        PickCase{"VertexNear", OBJ_VERTEXES, 98, 3, 1},
        PickCase{"VertexAtLineEndOnly", OBJ_VERTEXES, 205, -10, 4},
        PickCase{"SegAtStartVertex", OBJ_SEGS, 0, 0, 1},
        PickCase{"SegOtherStart", OBJ_SEGS, 100, 0, 0},
        PickCase{"SegEndOnlyNotPicked", OBJ_SEGS, 200, 0, -1}, PickCase{"NoModeZero", 0, 0, 0, -1},
        PickCase{"NoModeSeven", 7, 0, 0, -1}),
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

struct RedrawCase {
  const char* name;
  int oldCur, oldLast;
  int x, y;
  int cur, last, redraw;
};
void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }

class RedrawCases : public PickTest, public testing::WithParamInterface<RedrawCase> {};

TEST_P(RedrawCases, RepaintOnlyOnChange) {
  const RedrawCase& c = GetParam();
  EditMode = OBJ_THINGS;
  CurObject = c.oldCur;
  LastObject = c.oldLast;
  PointAt(c.x, c.y);
  GetCurObject();
  EXPECT_EQ(CurObject, c.cur);
  EXPECT_EQ(LastObject, c.last);
  EXPECT_EQ(RedrawMap, c.redraw);
}

INSTANTIATE_TEST_SUITE_P(
    Picking, RedrawCases,
    testing::Values(RedrawCase{"SameObjectAgain", 0, 0, 300, 300, 0, 0, 0},
                    RedrawCase{"OtherObject", 1, 1, 300, 300, 0, 0, 1},
                    RedrawCase{"ObjectToNothingKeepsLast", 2, 2, 150, 150, -1, 2, 1},
                    RedrawCase{"NothingToNothing", -1, 1, 150, 150, -1, 1, 0},
                    RedrawCase{"NothingToObject", -1, 1, -50, -50, 2, 2, 1}),
    [](const testing::TestParamInfo<RedrawCase>& info) { return std::string(info.param.name); });

TEST_F(PickTest, BoxIsTenMapUnitsAtEveryScale) {
  EditMode = OBJ_THINGS;
  Scale = 10;
  // Pixel (349, 209) is the map point (300, 300) at scale 10.
  PointerX = 349;
  PointerY = 209;
  GetCurObject();
  EXPECT_EQ(CurObject, 0);
  // One pixel further right is 10 units further: thing 0 is on the bound.
  PointerX = 350;
  GetCurObject();
  EXPECT_EQ(CurObject, 0);
  // Two pixels are 20 units: the box does not grow with the scale.
  PointerX = 351;
  GetCurObject();
  EXPECT_EQ(CurObject, -1);
}

TEST_F(PickTest, PointerPositionWrapsModulo65536) {
  EditMode = OBJ_THINGS;
  // (639 - 319) * 10 + 32760 = 35960, which is -29576 in 16 bits.
  OrigX = 32760;
  OrigY = 0;
  Scale = 10;
  PointerX = 639;
  PointerY = 239;
  TheLevel.Things[2].xpos = -29576;
  TheLevel.Things[2].ypos = 0;
  GetCurObject();
  EXPECT_EQ(CurObject, 2);
  InsertObject(OBJ_THINGS);
  ASSERT_EQ(TheLevel.NumThings, 4);
  EXPECT_EQ(TheLevel.Things[3].xpos, -29576);
  EXPECT_EQ(TheLevel.Things[3].ypos, 0);
}

TEST_F(PickTest, BoxDoesNotWrapAtTheEdgeOfTheMap) {
  EditMode = OBJ_THINGS;
  TheLevel.Things[0].xpos = 32767;
  TheLevel.Things[0].ypos = -32768;
  OrigX = 32762;
  OrigY = -32763;
  PointAt(0, 0);
  GetCurObject();
  EXPECT_EQ(CurObject, 0);
}

// Records naming a vertex, side or sector outside its array are skipped, and
// the next good record is found.
TEST_F(PickTest, BadReferencesAreSkipped) {
  ClearLevel();
  SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, {{0, 0}, {100, 0}});
  SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs,
           {{7, 1, 0, 0, 0, 0, -1},    // start vertex beyond the array
            {-3, 1, 0, 0, 0, 0, -1},   // negative start vertex
            {0, 1, 0, 0, 0, 9, -1},    // first side beyond the array
            {0, 1, 0, 0, 0, -1, 0},    // no first side
            {0, 1, 0, 0, 0, 1, -1},    // side whose sector is beyond the array
            {0, 1, 0, 0, 0, 2, -1}});  // good
  SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, {Side(0), Side(5), Side(0)});
  SetArray(TheLevel.Sectors, TheLevel.NumSectors, std::vector<Sector>(1));
  SetArray(TheLevel.Segs, TheLevel.NumSegs, {{9, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}});
  PointAt(0, 0);

  EditMode = OBJ_LINEDEFS;
  GetCurObject();
  EXPECT_EQ(CurObject, 2);  // side numbers do not matter in this mode
  EditMode = OBJ_SIDEDEFS;
  GetCurObject();
  EXPECT_EQ(CurObject, 1);  // a side is found even if its sector is bad
  EditMode = OBJ_SECTORS;
  GetCurObject();
  EXPECT_EQ(CurObject, 0);  // through line 5, the first with a good side and sector
  EditMode = OBJ_SEGS;
  GetCurObject();
  EXPECT_EQ(CurObject, 1);
}

TEST_F(PickTest, InsertAppendsTheDefaultThingAtThePointer) {
  DefType = 3001;
  DefAngle = 90;
  DefWhen = 3;
  PointAt(300, 300);  // right on thing 0
  CurObject = 5;
  LastObject = 6;
  InsertObject(OBJ_THINGS);
  ASSERT_EQ(TheLevel.NumThings, 4);
  EXPECT_EQ(TheLevel.Things[3].xpos, 300);
  EXPECT_EQ(TheLevel.Things[3].ypos, 300);
  EXPECT_EQ(TheLevel.Things[3].type, 3001);
  EXPECT_EQ(TheLevel.Things[3].angle, 90);
  EXPECT_EQ(TheLevel.Things[3].when, 3);
  EXPECT_EQ(TheLevel.Things[0].xpos, 300);
  EXPECT_EQ(TheLevel.Things[2].type, 2);
  // The editor loop keeps these; insertion does not touch them.
  EXPECT_EQ(CurObject, 5);
  EXPECT_EQ(LastObject, 6);
  EXPECT_EQ(RedrawMap, 0);
  EXPECT_EQ(DragObject, 0);
  // The level-edit layer marks the level changed with the new record.
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(headless::BeepCount(), 0);
  // The older thing under the new one is still the one picked.
  EditMode = OBJ_THINGS;
  GetCurObject();
  EXPECT_EQ(CurObject, 0);
}

TEST_F(PickTest, OnlyThingsAreInsertedOrDeleted) {
  const int types[] = {OBJ_LINEDEFS, OBJ_SIDEDEFS, OBJ_VERTEXES, OBJ_SEGS, OBJ_SECTORS, 0, -1};
  const std::vector<Thing> before(TheLevel.Things, TheLevel.Things + TheLevel.NumThings);
  int beeps = 0;
  for (int type : types) {
    SCOPED_TRACE(type);
    InsertObject(static_cast<ObjectType>(type));
    EXPECT_EQ(headless::BeepCount(), ++beeps);
    DeleteObject(static_cast<ObjectType>(type), 0);
    EXPECT_EQ(headless::BeepCount(), ++beeps);
    ASSERT_EQ(TheLevel.NumThings, 3);
    EXPECT_EQ(memcmp(TheLevel.Things, before.data(), before.size() * sizeof(Thing)), 0);
  }
  EXPECT_EQ(TheLevel.NumVertexes, 5);
  EXPECT_EQ(TheLevel.NumLineDefs, 4);
}

TEST_F(PickTest, DeleteMovesTheLaterThingsDownInOrder) {
  ClearLevel();
  std::vector<Thing> five;
  for (int i = 0; i < 5; i++) five.push_back({int16_t(i * 100), int16_t(i), 0, int16_t(i + 1), 7});
  SetArray(TheLevel.Things, TheLevel.NumThings, five);
  DeleteObject(OBJ_THINGS, 1);
  ASSERT_EQ(TheLevel.NumThings, 4);
  const int16_t types[] = {1, 3, 4, 5};
  for (int i = 0; i < 4; i++) EXPECT_EQ(TheLevel.Things[i].type, types[i]) << i;
  EXPECT_EQ(TheLevel.Things[3].xpos, 400);
  DeleteObject(OBJ_THINGS, 3);  // the last one: nothing moves
  ASSERT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(TheLevel.Things[2].type, 4);
  DeleteObject(OBJ_THINGS, 0);
  ASSERT_EQ(TheLevel.NumThings, 2);
  EXPECT_EQ(TheLevel.Things[0].type, 3);
  EXPECT_EQ(TheLevel.Things[1].type, 4);
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST_F(PickTest, DeletingTheLastThingEmptiesTheArrayAndInsertionGrowsIt) {
  ClearLevel();
  SetArray(TheLevel.Things, TheLevel.NumThings, {{1, 2, 0, 3001, 7}});
  DeleteObject(OBJ_THINGS, 0);
  EXPECT_EQ(TheLevel.NumThings, 0);
  EXPECT_EQ(TheLevel.Things, nullptr);
  EditMode = OBJ_THINGS;
  PointAt(1, 2);
  GetCurObject();
  EXPECT_EQ(CurObject, -1);
  InsertObject(OBJ_THINGS);
  ASSERT_EQ(TheLevel.NumThings, 1);
  ASSERT_NE(TheLevel.Things, nullptr);
  EXPECT_EQ(TheLevel.Things[0].xpos, 1);
  EXPECT_EQ(TheLevel.Things[0].type, 3004);
  InsertObject(OBJ_THINGS);
  EXPECT_EQ(TheLevel.NumThings, 2);
}

TEST_F(PickTest, DeleteOfANumberOutsideTheArrayBeeps) {
  for (int objnum : {-1, 3, 100}) {
    SCOPED_TRACE(objnum);
    DeleteObject(OBJ_THINGS, objnum);
    EXPECT_EQ(TheLevel.NumThings, 3);
  }
  EXPECT_EQ(headless::BeepCount(), 3);
  EXPECT_EQ(TheLevel.Things[2].type, 2);
}

// The thing count is signed 16-bit: a full level refuses one more.
TEST_F(PickTest, InsertIntoAFullLevelBeeps) {
  ClearLevel();
  SetArray(TheLevel.Things, TheLevel.NumThings, std::vector<Thing>(32767, Thing{5, 6, 0, 1, 7}));
  PointAt(0, 0);
  InsertObject(OBJ_THINGS);
  EXPECT_EQ(TheLevel.NumThings, 32767);
  EXPECT_EQ(headless::BeepCount(), 1);
  DeleteObject(OBJ_THINGS, 32766);
  EXPECT_EQ(TheLevel.NumThings, 32766);
  InsertObject(OBJ_THINGS);
  ASSERT_EQ(TheLevel.NumThings, 32767);
  EXPECT_EQ(TheLevel.Things[32766].type, 3004);
  EXPECT_EQ(headless::BeepCount(), 1);
}

}  // namespace
