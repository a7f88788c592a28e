// Drawing lines and sectors into a level, and splitting a line: each drawing
// of a table on a small level with the records it must give, worked out by
// hand; the limits and broken records that refuse a drawing; undo and redo
// of every operation; the invariants of the level after each; and drawings
// on Freedoom's levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "level/edit.h"
#include "level/level.h"
#include "level/shapes.h"
#include "level/textures.h"
#include "level/undo.h"
#include "support/invariants.h"
#include "support/level_arrays.h"
#include "support/level_files.h"
#include "support/records.h"

namespace {

using fixture::Sect;
using fixture::Side;

// The four arrays a drawing works on.
struct Records {
  std::vector<Vertex> vertexes;
  std::vector<LineDef> lines;
  std::vector<SideDef> sides;
  std::vector<Sector> sectors;
};

void Install(const Records& r) {
  fixture::ClearLevel();
  fixture::SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, r.vertexes);
  fixture::SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs, r.lines);
  fixture::SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, r.sides);
  fixture::SetArray(TheLevel.Sectors, TheLevel.NumSectors, r.sectors);
  ForgetUndoSteps();
}

template <class T>
std::vector<T> ArrayOf(const T* records, int16_t count) {
  return count > 0 ? std::vector<T>(records, records + count) : std::vector<T>();
}

Records Current() {
  return {ArrayOf(TheLevel.Vertexes, TheLevel.NumVertexes),
          ArrayOf(TheLevel.LineDefs, TheLevel.NumLineDefs),
          ArrayOf(TheLevel.SideDefs, TheLevel.NumSideDefs),
          ArrayOf(TheLevel.Sectors, TheLevel.NumSectors)};
}

LineDef Line(int start, int end, int flags, int front, int back, int tag = 0) {
  return {int16_t(start), int16_t(end),   int16_t(flags), 0,
          int16_t(tag),   int16_t(front), int16_t(back)};
}

// Checks every array against the expected records, one record at a time.
void ExpectRecords(const Records& want) {
  const Records got = Current();
  EXPECT_EQ(got.vertexes, want.vertexes);
  EXPECT_EQ(got.lines, want.lines);
  EXPECT_EQ(got.sides, want.sides);
  EXPECT_EQ(got.sectors, want.sectors);
}

bool operator==(const Records& a, const Records& b) {
  return a.vertexes == b.vertexes && a.lines == b.lines && a.sides == b.sides &&
         a.sectors == b.sectors;
}

DrawPoint Free(int x, int y) { return {{x, y}, -1, -1}; }
DrawPoint OnVertex(int vertex, int x, int y) { return {{x, y}, vertex, -1}; }
DrawPoint OnLine(int line, int x, int y) { return {{x, y}, -1, line}; }

const Sector RoomSector = Sect(0, 128, "FLAT1", "FLAT2", 160, 9, 5);
const Sector NewSector = Sect(0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0);

// An empty level.
Records Empty() { return {}; }

// A room of 512 by 512 with its corner at (0, 0), drawn clockwise so that
// each line's front faces the inside; its sector has a special and a tag.
Records Room(Sector sector = RoomSector) {
  Records r;
  r.vertexes = {{0, 0}, {0, 512}, {512, 512}, {512, 0}};
  r.lines = {Line(0, 1, 1, 0, -1), Line(1, 2, 1, 1, -1), Line(2, 3, 1, 2, -1),
             Line(3, 0, 1, 3, -1)};
  for (int i = 0; i < 4; i++) r.sides.push_back(Side(0, 0, "-", "-", "BROWN1", 0));
  r.sectors = {sector};
  return r;
}

// A drawing, what it must give, and the records after it (given whole, or
// changed from the level before).
struct DrawCase {
  const char* name;
  std::function<Records()> level;
  std::vector<DrawPoint> points;
  DrawOutcome outcome;
  std::function<Records(Records)> expected;  // from the records before
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

Records Unchanged(Records r) { return r; }

// The square (0, 0)-(128, 128) in the void: four new vertexes numbered by
// position, a new sector, one-sided lines whose fronts face it.
Records SquareInTheVoid(Records) {
  Records r;
  r.vertexes = {{0, 0}, {0, 128}, {128, 0}, {128, 128}};
  r.lines = {Line(0, 1, 1, 0, -1), Line(1, 3, 1, 1, -1), Line(2, 0, 1, 2, -1),
             Line(3, 2, 1, 3, -1)};
  for (int i = 0; i < 4; i++) r.sides.push_back(Side(0, 0, "-", "-", "STARTAN3", 0));
  r.sectors = {NewSector};
  return r;
}

// The square (128, 128)-(256, 256) inside the room: a new sector with the
// room's properties, two-sided lines from their lesser end.
Records SquareInTheRoom(Records r) {
  r.vertexes.insert(r.vertexes.end(), {{128, 128}, {128, 256}, {256, 128}, {256, 256}});
  r.sectors.push_back(RoomSector);
  r.lines.insert(r.lines.end(), {Line(4, 5, 4, 4, 5), Line(4, 6, 4, 6, 7), Line(5, 7, 4, 8, 9),
                                 Line(6, 7, 4, 10, 11)});
  for (int front : {1, 0, 1, 0}) {
    r.sides.push_back(Side(0, 0, "-", "-", "-", front));
    r.sides.push_back(Side(0, 0, "-", "-", "-", 1 - front));
  }
  return r;
}

// A line across the room at y = 256: both walls split there, the half
// above becomes a new sector copying the room's, tag and special included.
Records LineAcrossTheRoom(Records r) {
  r.vertexes.insert(r.vertexes.end(), {{0, 256}, {512, 256}});
  r.sectors.push_back(RoomSector);
  r.lines[0].end = 4;
  r.lines[2].end = 5;
  r.lines.push_back(Line(4, 1, 1, 4, -1));
  r.lines.push_back(Line(5, 3, 1, 5, -1));
  r.lines.push_back(Line(4, 5, 4, 6, 7));
  r.sides[1].sector = 1;
  r.sides[2].sector = 1;
  r.sides.push_back(Side(256, 0, "-", "-", "BROWN1", 1));
  r.sides.push_back(Side(256, 0, "-", "-", "BROWN1", 0));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 0));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 1));
  return r;
}

// A room drawn in the void against the room's east wall, from y = 128 to
// y = 384: the wall splits at both ends of the shared part, which becomes
// two-sided (upper and lower textures from the wall's, as the heights
// differ) and the new room's other walls one-sided.
const Sector HighRoom = Sect(32, 160, "FLAT1", "FLAT2", 160, 0, 0);
Records RoomAgainstTheWall(Records r) {
  r.vertexes.insert(r.vertexes.end(), {{512, 128}, {512, 384}, {768, 128}, {768, 384}});
  r.sectors.push_back(NewSector);
  r.lines[2].end = 5;
  r.lines.push_back(Line(5, 4, 4, 4, 6));
  r.lines.push_back(Line(4, 3, 1, 5, -1));
  r.lines.push_back(Line(5, 7, 1, 7, -1));
  r.lines.push_back(Line(6, 4, 1, 8, -1));
  r.lines.push_back(Line(7, 6, 1, 9, -1));
  r.sides.push_back(Side(128, 0, "BROWN1", "BROWN1", "-", 0));
  r.sides.push_back(Side(384, 0, "-", "-", "BROWN1", 0));
  r.sides.push_back(Side(0, 0, "BROWN1", "BROWN1", "-", 1));
  for (int i = 0; i < 3; i++) r.sides.push_back(Side(0, 0, "-", "-", "STARTAN3", 1));
  return r;
}

// A triangle from the room's corner vertex to the middle of its south wall
// and back: the wall splits, the triangle becomes a sector of its own.
Records TriangleOnTheWall(Records r) {
  r.vertexes.insert(r.vertexes.end(), {{128, 128}, {256, 0}});
  r.sectors.push_back(RoomSector);
  r.lines[3].end = 5;
  r.lines.push_back(Line(5, 0, 1, 4, -1));
  r.lines.push_back(Line(0, 4, 4, 5, 6));
  r.lines.push_back(Line(4, 5, 4, 7, 8));
  r.sides.push_back(Side(256, 0, "-", "-", "BROWN1", 1));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 1));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 0));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 1));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 0));
  return r;
}

// The room against the wall, drawn across the east wall instead: the slanted
// south edge crosses it at (512, 101.4), rounded to (512, 101); the part in
// the room copies its sector, the part outside is a new one, and the wall
// between them becomes two-sided.
Records SquareAcrossTheWall(Records r) {
  r.vertexes.insert(r.vertexes.end(),
                    {{400, 100}, {400, 300}, {512, 101}, {512, 300}, {640, 103}, {640, 300}});
  r.sectors.push_back(RoomSector);
  r.sectors.push_back(NewSector);
  r.lines[2].end = 7;
  r.lines.push_back(Line(7, 6, 4, 4, 6));
  r.lines.push_back(Line(6, 3, 1, 5, -1));
  r.lines.push_back(Line(4, 5, 4, 7, 8));
  r.lines.push_back(Line(4, 6, 4, 9, 10));
  r.lines.push_back(Line(5, 7, 4, 11, 12));
  r.lines.push_back(Line(7, 9, 1, 13, -1));
  r.lines.push_back(Line(8, 6, 1, 14, -1));
  r.lines.push_back(Line(9, 8, 1, 15, -1));
  r.sides.push_back(Side(212, 0, "-", "-", "-", 1));
  r.sides.push_back(Side(411, 0, "-", "-", "BROWN1", 0));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 2));
  for (int front : {1, 0, 1}) {
    r.sides.push_back(Side(0, 0, "-", "-", "-", front));
    r.sides.push_back(Side(0, 0, "-", "-", "-", 1 - front));
  }
  for (int i = 0; i < 3; i++) r.sides.push_back(Side(0, 0, "-", "-", "STARTAN3", 2));
  return r;
}

// The line across the room, its west end off the west wall by 4 units: the
// wall bends through it (its second half's offset by the first half's
// length, 256.03 rounded).
Records LineAcrossTheRoomBendingTheWall(Records r) {
  r = LineAcrossTheRoom(r);
  r.vertexes[4].x = 4;
  return r;
}

// A line from (100, 100) to (200, 300) inside the room, touching nothing:
// two sides in the room's sector.
Records LineInsideTheRoom(Records r) {
  r.vertexes.insert(r.vertexes.end(), {{100, 100}, {200, 300}});
  r.lines.push_back(Line(4, 5, 4, 4, 5));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 0));
  r.sides.push_back(Side(0, 0, "-", "-", "-", 0));
  return r;
}

const DrawCase kDrawCases[] = {
    {"square in the void, clockwise",
     Empty,
     {Free(0, 0), Free(0, 128), Free(128, 128), Free(128, 0), Free(0, 0)},
     DrawOutcome::Drawn,
     SquareInTheVoid},
    {"square in the void, anticlockwise",
     Empty,
     {Free(0, 0), Free(128, 0), Free(128, 128), Free(0, 128), Free(0, 0)},
     DrawOutcome::Drawn,
     SquareInTheVoid},
    {"square in the void, from another corner",
     Empty,
     {Free(128, 128), Free(0, 128), Free(0, 0), Free(128, 0), Free(128, 128)},
     DrawOutcome::Drawn,
     SquareInTheVoid},
    {"square inside a room, clockwise",
     [] { return Room(); },
     {Free(128, 128), Free(128, 256), Free(256, 256), Free(256, 128), Free(128, 128)},
     DrawOutcome::Drawn,
     SquareInTheRoom},
    {"square inside a room, anticlockwise",
     [] { return Room(); },
     {Free(256, 256), Free(128, 256), Free(128, 128), Free(256, 128), Free(256, 256)},
     DrawOutcome::Drawn,
     SquareInTheRoom},
    {"line across a room, from wall to wall",
     [] { return Room(); },
     {OnLine(0, 0, 256), OnLine(2, 512, 256)},
     DrawOutcome::Drawn,
     LineAcrossTheRoom},
    {"line across a room, the other way, points found on the walls",
     [] { return Room(); },
     {Free(512, 256), Free(0, 256)},
     DrawOutcome::Drawn,
     LineAcrossTheRoom},
    {"square across a wall, the crossing rounded",
     [] { return Room(); },
     {Free(400, 100), Free(640, 103), Free(640, 300), Free(400, 300), Free(400, 100)},
     DrawOutcome::Drawn,
     SquareAcrossTheWall},
    {"square across a wall, anticlockwise",
     [] { return Room(); },
     {Free(640, 300), Free(640, 103), Free(400, 100), Free(400, 300), Free(640, 300)},
     DrawOutcome::Drawn,
     SquareAcrossTheWall},
    {"line across a room, its end bending a wall",
     [] { return Room(); },
     {OnLine(0, 4, 256), OnLine(2, 512, 256)},
     DrawOutcome::Drawn,
     LineAcrossTheRoomBendingTheWall},
    {"room against a wall",
     [] { return Room(HighRoom); },
     {Free(512, 128), Free(768, 128), Free(768, 384), Free(512, 384), Free(512, 128)},
     DrawOutcome::Drawn,
     RoomAgainstTheWall},
    {"room against a wall, drawn the other way from the wall's end",
     [] { return Room(HighRoom); },
     {OnLine(2, 512, 384), Free(768, 384), Free(768, 128), OnLine(2, 512, 128)},
     DrawOutcome::Drawn,
     RoomAgainstTheWall},
    {"triangle from a vertex to the middle of a wall",
     [] { return Room(); },
     {OnVertex(0, 0, 0), OnLine(3, 256, 0), Free(128, 128), OnVertex(0, 0, 0)},
     DrawOutcome::Drawn,
     TriangleOnTheWall},
    {"line inside a room closing nothing",
     [] { return Room(); },
     {Free(100, 100), Free(200, 300)},
     DrawOutcome::Drawn,
     LineInsideTheRoom},
    {"line in the void",
     Empty,
     {Free(0, 0), Free(100, 50), Free(30, 200)},
     DrawOutcome::ClosedNothing,
     Unchanged},
    {"line from a room's wall out into the void",
     [] { return Room(); },
     {OnLine(2, 512, 256), Free(700, 256), Free(700, 400)},
     DrawOutcome::ClosedNothing,
     Unchanged},
    {"line in the void along a room's wall",
     [] { return Room(); },
     {Free(512, 100), Free(512, 300)},
     DrawOutcome::ClosedNothing,
     Unchanged},
    {"a single point", [] { return Room(); }, {Free(10, 10)}, DrawOutcome::Refused, Unchanged},
    {"a point outside the map",
     [] { return Room(); },
     {Free(100, 100), Free(40000, 100), Free(100, 300), Free(100, 100)},
     DrawOutcome::Refused,
     Unchanged},
    {"a vertex out of range",
     [] { return Room(); },
     {OnVertex(9, 0, 0), Free(100, 100), Free(0, 100)},
     DrawOutcome::Refused,
     Unchanged},
    {"a line out of range",
     [] { return Room(); },
     {OnLine(7, 0, 256), Free(512, 256)},
     DrawOutcome::Refused,
     Unchanged},
    {"a wall to split with a side out of range",
     [] {
       Records r = Room();
       r.lines[2].sidedef1 = 40;
       return r;
     },
     {Free(0, 256), Free(512, 256)},
     DrawOutcome::Refused,
     Unchanged},
    {"a wall to split whose side's sector is out of range",
     [] {
       Records r = Room();
       r.sides[2].sector = 3;
       return r;
     },
     {Free(0, 256), Free(512, 256)},
     DrawOutcome::Refused,
     Unchanged},
};

class DrawTable : public testing::TestWithParam<DrawCase> {
 protected:
  void TearDown() override { fixture::ClearLevel(); }
};

TEST_P(DrawTable, GivesTheRecordsAndUndoesThem) {
  const DrawCase& c = GetParam();
  Install(c.level());
  ASSERT_TRUE(fixture::BrokenLevelInvariants().empty() || c.outcome == DrawOutcome::Refused);
  const Records before = Current();
  const bool closes = DrawingClosesArea(c.points);
  EXPECT_TRUE(Current() == before) << "asking changes nothing";
  EXPECT_EQ(DrawShape(c.points), c.outcome);
  ExpectRecords(c.expected(before));
  if (c.outcome != DrawOutcome::Drawn) {
    EXPECT_FALSE(UndoLastStep()) << "no undo step for a drawing that changed nothing";
    // (A refused drawing may still close an area: it is refused when drawn.)
    if (c.outcome == DrawOutcome::ClosedNothing) {
      EXPECT_FALSE(closes);
    }
    return;
  }
  const std::vector<std::string> broken = fixture::BrokenLevelInvariants();
  EXPECT_TRUE(broken.empty()) << broken.front();
  // A drawing that made a sector closed an area.
  EXPECT_EQ(closes, Current().sectors.size() > before.sectors.size());
  const Records after = Current();
  ASSERT_TRUE(UndoLastStep());
  EXPECT_TRUE(Current() == before) << "undo gives back every record";
  EXPECT_FALSE(UndoLastStep()) << "the drawing was one step";
  ASSERT_TRUE(RedoNextStep());
  EXPECT_TRUE(Current() == after) << "redo draws it again";
}

INSTANTIATE_TEST_SUITE_P(Drawings, DrawTable, testing::ValuesIn(kDrawCases),
                         [](const testing::TestParamInfo<DrawCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; p++)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Draws and checks that the level's invariants hold and that undo and redo
// give back the records before and after byte for byte.
class LevelDrawTest : public testing::Test {
 protected:
  void TearDown() override { fixture::ClearLevel(); }
  void Draw(std::vector<DrawPoint> points, DrawOutcome outcome = DrawOutcome::Drawn) {
    const Records before = Current();
    ASSERT_EQ(DrawShape(points), outcome);
    const std::vector<std::string> broken = fixture::BrokenLevelInvariants();
    EXPECT_TRUE(broken.empty()) << broken.front();
    if (outcome != DrawOutcome::Drawn) {
      EXPECT_TRUE(Current() == before);
      return;
    }
    const Records after = Current();
    ASSERT_TRUE(UndoLastStep());
    EXPECT_TRUE(Current() == before);
    ASSERT_TRUE(RedoNextStep());
    EXPECT_TRUE(Current() == after);
  }
  // The lines that join the vertexes at a and b, either way.
  static std::vector<int> LinesBetween(MapPoint a, MapPoint b) {
    std::vector<int> found;
    for (int i = 0; i < TheLevel.NumLineDefs; i++) {
      const LineDef& ld = TheLevel.LineDefs[i];
      const MapPoint p{TheLevel.Vertexes[ld.start].x, TheLevel.Vertexes[ld.start].y};
      const MapPoint q{TheLevel.Vertexes[ld.end].x, TheLevel.Vertexes[ld.end].y};
      if ((p == a && q == b) || (p == b && q == a)) found.push_back(i);
    }
    return found;
  }
  static int VertexAt(MapPoint p) {
    for (int v = 0; v < TheLevel.NumVertexes; v++)
      if (TheLevel.Vertexes[v].x == p.x && TheLevel.Vertexes[v].y == p.y) return v;
    return -1;
  }
};

// A crossing whose rounded point lies one unit from the wall's end vertex
// uses that vertex: the slanted edge bends through it.
TEST_F(LevelDrawTest, RoundedCrossingNextToAVertexUsesIt) {
  Install(Room());
  // (480, 1)-(576, 2) crosses x = 512 at y = 1.33, rounded to (512, 1).
  Draw({Free(480, 1), Free(576, 2), Free(576, 64), Free(480, 64), Free(480, 1)});
  EXPECT_EQ(VertexAt({512, 1}), -1);
  EXPECT_EQ(TheLevel.NumVertexes, 4 + 5);
  EXPECT_EQ(LinesBetween({480, 1}, {512, 0}).size(), 1u);
  EXPECT_EQ(LinesBetween({512, 0}, {576, 2}).size(), 1u);
  // The wall runs from its start to (512, 64), then on to its own end.
  EXPECT_EQ(LinesBetween({512, 64}, {512, 0}).size(), 1u);
  ASSERT_EQ(TheLevel.NumSectors, 3);
  EXPECT_EQ(TheLevel.Sectors[1], RoomSector);
  EXPECT_EQ(TheLevel.Sectors[2], NewSector);
}

// A drawing that crosses itself: two triangles, two sectors, the crossing a
// vertex of four lines.
TEST_F(LevelDrawTest, DrawingThatCrossesItself) {
  Install(Empty());
  Draw({Free(0, 0), Free(128, 128), Free(128, 0), Free(0, 128), Free(0, 0)});
  EXPECT_EQ(TheLevel.NumVertexes, 5);
  EXPECT_EQ(TheLevel.NumLineDefs, 6);
  EXPECT_EQ(TheLevel.NumSectors, 2);
  const int middle = VertexAt({64, 64});
  ASSERT_GE(middle, 0);
  int ends = 0;
  for (int i = 0; i < TheLevel.NumLineDefs; i++) {
    ends += TheLevel.LineDefs[i].start == middle || TheLevel.LineDefs[i].end == middle;
    EXPECT_EQ(TheLevel.LineDefs[i].flags1, 1) << "line " << i;
    EXPECT_EQ(TheLevel.LineDefs[i].sidedef2, -1) << "line " << i;
  }
  EXPECT_EQ(ends, 4);
}

// A line across a room, with a pillar in the smaller part: the part gets a
// new sector, and the pillar's walls face it.
TEST_F(LevelDrawTest, PillarInTheSplitOffPartFacesItsNewSector) {
  Records r = Room();
  r.vertexes.insert(r.vertexes.end(), {{128, 384}, {256, 384}, {256, 448}, {128, 448}});
  // The pillar's lines run anticlockwise, their fronts facing the room.
  r.lines.insert(r.lines.end(), {Line(4, 5, 1, 4, -1), Line(5, 6, 1, 5, -1), Line(6, 7, 1, 6, -1),
                                 Line(7, 4, 1, 7, -1)});
  for (int i = 0; i < 4; i++) r.sides.push_back(Side(0, 0, "-", "-", "PILLAR", 0));
  Install(r);
  ASSERT_TRUE(fixture::BrokenLevelInvariants().empty());
  Draw({OnLine(0, 0, 320), OnLine(2, 512, 320)});
  ASSERT_EQ(TheLevel.NumSectors, 2);
  for (int side = 4; side < 8; side++)
    EXPECT_EQ(TheLevel.SideDefs[side].sector, 1) << "pillar side " << side;
  EXPECT_EQ(TheLevel.SideDefs[0].sector, 0);  // the west wall's lower part
}

// A hole in the level (the inside of a pillar) with a room drawn against
// one of its walls: the room becomes a sector, the rest of the hole stays
// void.
TEST_F(LevelDrawTest, RoomDrawnInAHoleOfTheLevel) {
  Records r = Room();
  r.vertexes.insert(r.vertexes.end(), {{128, 128}, {384, 128}, {384, 384}, {128, 384}});
  r.lines.insert(r.lines.end(), {Line(4, 5, 1, 4, -1), Line(5, 6, 1, 5, -1), Line(6, 7, 1, 6, -1),
                                 Line(7, 4, 1, 7, -1)});
  for (int i = 0; i < 4; i++) r.sides.push_back(Side(0, 0, "-", "-", "PILLAR", 0));
  Install(r);
  ASSERT_TRUE(fixture::BrokenLevelInvariants().empty());
  // Against the pillar's south wall, from the inside.
  Draw({Free(160, 128), Free(160, 192), Free(224, 192), Free(224, 128)});
  ASSERT_EQ(TheLevel.NumSectors, 2);
  EXPECT_EQ(TheLevel.Sectors[1], NewSector);
  for (int line : {5, 6, 7}) EXPECT_EQ(TheLevel.LineDefs[line].sidedef2, -1) << "line " << line;
  const std::vector<int> shared = LinesBetween({160, 128}, {224, 128});
  ASSERT_EQ(shared.size(), 1u);
  const LineDef& ld = TheLevel.LineDefs[shared[0]];
  ASSERT_GE(ld.sidedef2, 0);
  EXPECT_EQ(TheLevel.SideDefs[ld.sidedef1].sector, 0);
  EXPECT_EQ(TheLevel.SideDefs[ld.sidedef2].sector, 1);
}

// A square drawn round a whole room: a new sector round it, and the room's
// walls become two-sided with the new sector behind them.
TEST_F(LevelDrawTest, SquareRoundARoomMakesItsWallsTwoSided) {
  Install(Room());
  Draw({Free(-64, -64), Free(-64, 576), Free(576, 576), Free(576, -64), Free(-64, -64)});
  ASSERT_EQ(TheLevel.NumSectors, 2);
  EXPECT_EQ(TheLevel.Sectors[1], NewSector);
  for (int line = 0; line < 4; line++) {
    const LineDef& ld = TheLevel.LineDefs[line];
    EXPECT_EQ(ld.flags1, 4) << "line " << line;
    ASSERT_GE(ld.sidedef2, 0) << "line " << line;
    EXPECT_EQ(TheLevel.SideDefs[ld.sidedef2], Side(0, 0, "-", "-", "-", 1));
    EXPECT_EQ(TheLevel.SideDefs[ld.sidedef1], Side(0, 0, "-", "-", "-", 0));
  }
}

// After a sector's floor is raised, a drawing that changes the sectors on
// either side of its lines gives lower textures exactly where the floors
// now differ.
TEST_F(LevelDrawTest, LowerTexturesWhereFloorsDiffer) {
  Install(Room());
  Draw({Free(128, 128), Free(128, 256), Free(256, 256), Free(256, 128), Free(128, 128)});
  Sector raised = TheLevel.Sectors[1];
  raised.floorh = 32;
  ForgetUndoSteps();
  ASSERT_TRUE(ChangeRecord(1, raised));
  // A line across the room and the square: both split in two.
  Draw({OnLine(0, 0, 192), OnLine(2, 512, 192)});
  ASSERT_EQ(TheLevel.NumSectors, 4);
  EXPECT_EQ(TheLevel.Sectors[2], RoomSector);
  EXPECT_EQ(TheLevel.Sectors[3], raised);
  int differing = 0;
  for (int i = 0; i < TheLevel.NumLineDefs; i++) {
    const LineDef& ld = TheLevel.LineDefs[i];
    if (ld.sidedef2 < 0) continue;
    const SideDef &front = TheLevel.SideDefs[ld.sidedef1], &back = TheLevel.SideDefs[ld.sidedef2];
    const bool differ =
        TheLevel.Sectors[front.sector].floorh != TheLevel.Sectors[back.sector].floorh;
    differing += differ;
    for (const SideDef* side : {&front, &back}) {
      EXPECT_EQ(fixture::NameOf(side->tex2), differ ? "STARTAN3" : "-") << "line " << i;
      EXPECT_EQ(fixture::NameOf(side->tex1), "-") << "line " << i;
    }
  }
  EXPECT_EQ(differing, 6);  // the square's sides, the east and west ones in two
}

// The texture and flats of new walls and sectors come from the master
// directory's lists: the first of a list when it lacks the name.
TEST(DrawTextureTest, NamesMissingFromTheListsGiveTheFirstOfEach) {
  struct Case {
    std::vector<std::string> walls, flats;
    const char *wall, *floor, *ceiling;
  };
  const Case cases[] = {
      {{"-", "AASHITTY", "STARTAN3"}, {"CEIL3_5", "FLOOR4_8"}, "STARTAN3", "FLOOR4_8", "CEIL3_5"},
      {{"-", "BRICK1", "WOOD"}, {"FLAT5", "FLOOR4_8"}, "BRICK1", "FLOOR4_8", "FLAT5"},
      {{}, {}, "STARTAN3", "FLOOR4_8", "CEIL3_5"},  // no lists: the names as they are
  };
  for (const Case& c : cases) {
    fixture::ClearLevel();
    std::vector<PicName> walls, flats;
    for (const std::string& n : c.walls) {
      PicName p{};
      std::memcpy(p.name, n.data(), n.size());
      walls.push_back(p);
    }
    for (const std::string& n : c.flats) {
      PicName p{};
      std::memcpy(p.name, n.data(), n.size());
      flats.push_back(p);
    }
    WallTextures = walls.empty() ? nullptr : walls.data();
    NumWallTextures = int(walls.size());
    Flats = flats.empty() ? nullptr : flats.data();
    NumFlats = int(flats.size());
    const DrawOutcome drawn =
        DrawShape(std::vector<DrawPoint>{Free(0, 0), Free(0, 64), Free(64, 64), Free(0, 0)});
    WallTextures = Flats = nullptr;
    NumWallTextures = NumFlats = 0;
    ASSERT_EQ(drawn, DrawOutcome::Drawn);
    ASSERT_EQ(TheLevel.NumSectors, 1);
    EXPECT_EQ(fixture::NameOf(TheLevel.Sectors[0].floort), c.floor);
    EXPECT_EQ(fixture::NameOf(TheLevel.Sectors[0].ceilt), c.ceiling);
    EXPECT_EQ(fixture::NameOf(TheLevel.SideDefs[0].tex3), c.wall);
  }
  fixture::ClearLevel();
}

// A drawing that would take a record count past 32767 is refused; one that
// needs no new record of the full array is not.
TEST_F(LevelDrawTest, RefusedPastTheRecordLimits) {
  struct Case {
    const char* name;
    int vertexes, lines;  // records added to the room's, out of the way
    std::vector<DrawPoint> points;
    DrawOutcome outcome;
  };
  const std::vector<Case> cases = {
      {"a square needs four vertexes, three left",
       32764 - 4,
       0,
       {Free(600, 0), Free(700, 0), Free(700, 100), Free(600, 100), Free(600, 0)},
       DrawOutcome::Refused},
      {"a square with four left",
       32763 - 4,
       0,
       {Free(600, 0), Free(700, 0), Free(700, 100), Free(600, 100), Free(600, 0)},
       DrawOutcome::Drawn},
      {"a diagonal between corners needs no vertex",
       32767 - 4,
       0,
       {OnVertex(0, 0, 0), OnVertex(2, 512, 512)},
       DrawOutcome::Drawn},
      {"a diagonal needs one line, none left",
       32767 - 4,
       32767 - 4,
       {OnVertex(0, 0, 0), OnVertex(2, 512, 512)},
       DrawOutcome::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records r = Room();
    for (int i = 0; i < c.vertexes; i++)
      r.vertexes.push_back({int16_t(-30000 + i % 100 * 3), int16_t(-30000 + i / 100 * 3)});
    for (int i = 0; i < c.lines; i++) r.lines.push_back(Line(4, 5, 1, 0, -1));
    Install(r);
    const Records before = Current();
    EXPECT_EQ(DrawShape(c.points), c.outcome);
    if (c.outcome == DrawOutcome::Refused)
      EXPECT_TRUE(Current() == before);
    else
      EXPECT_FALSE(Current() == before);
  }
}

// Whether a drawing closes an area, asked point by point; asking changes
// nothing.
TEST(DrawingClosesAreaTest, TellsWhenTheDrawingIsComplete) {
  struct Case {
    const char* name;
    std::vector<DrawPoint> points;
    bool closes;
  };
  const Case cases[] = {
      {"from wall to wall of one room",
       {OnLine(0, 0, 100), Free(100, 100), OnLine(3, 100, 0)},
       true},
      {"from a wall into the room", {OnLine(0, 0, 100), Free(100, 100)}, false},
      {"back on its first point", {Free(600, 0), Free(700, 0), Free(700, 100), Free(600, 0)}, true},
      {"not yet back", {Free(600, 0), Free(700, 0), Free(700, 100)}, false},
      {"across a wall and back",
       {Free(400, 100), Free(600, 100), Free(600, 200), Free(400, 200)},
       true},
      {"across a wall once", {Free(400, 100), Free(600, 100)}, false},
      {"from one room to the other", {OnLine(2, 512, 256), OnLine(4, 1000, 256)}, false},
      {"along a wall", {Free(0, 100), Free(0, 300)}, false},
      {"from vertex to vertex of a room", {OnVertex(0, 0, 0), OnVertex(2, 512, 512)}, true},
  };
  Records r = Room();
  // A second room, 1000 to 1512 east.
  for (const Vertex& v : Room().vertexes) r.vertexes.push_back({int16_t(v.x + 1000), v.y});
  for (LineDef ld : Room().lines) {
    ld.start = int16_t(ld.start + 4), ld.end = int16_t(ld.end + 4);
    ld.sidedef1 = int16_t(ld.sidedef1 + 4);
    r.lines.push_back(ld);
  }
  for (const SideDef& sd : Room().sides) r.sides.push_back(sd);
  Install(r);
  ASSERT_TRUE(fixture::BrokenLevelInvariants().empty());
  const Records before = Current();
  for (const Case& c : cases) {
    EXPECT_EQ(DrawingClosesArea(c.points), c.closes) << c.name;
    EXPECT_TRUE(Current() == before) << c.name;
  }
  fixture::ClearLevel();
}

// ---- SplitLineDef ----

// The room with the line across it, its sides with offsets, and a vertex
// of its own above the line.
Records RoomWithALineAcross() {
  Records r = LineAcrossTheRoom(Room());
  r.lines[6].flags2 = 3;
  r.lines[6].tag = 7;
  r.lines[6].flags1 = 4 | 16;
  r.sides[6] = Side(10, 5, "UP1", "LOW1", "MID1", 0);
  r.sides[7] = Side(20, 6, "UP2", "LOW2", "MID2", 1);
  r.vertexes.push_back({256, 300});
  return r;
}

struct SplitCase {
  const char* name;
  std::function<Records()> level;
  int line;
  MapPoint at;
  int made;                                  // -1: refused
  std::function<Records(Records)> expected;  // from the records before
};

const SplitCase kSplitCases[] = {
    {"one-sided wall",
     [] { return Room(); },
     0,
     {0, 128},
     4,
     [](Records r) {
       r.vertexes.push_back({0, 128});
       r.lines[0].end = 4;
       r.lines.push_back(Line(4, 1, 1, 4, -1));
       r.sides.push_back(Side(128, 0, "-", "-", "BROWN1", 0));
       return r;
     }},
    {"two-sided line: front offset on, back offset back",
     RoomWithALineAcross,
     6,
     {200, 256},
     7,
     [](Records r) {
       r.vertexes.push_back({200, 256});
       LineDef second = r.lines[6];
       second.start = 7;
       second.sidedef1 = 8;
       second.sidedef2 = 9;
       r.lines[6].end = 7;
       r.lines.push_back(second);
       r.sides.push_back(Side(210, 5, "UP1", "LOW1", "MID1", 0));
       r.sides.push_back(Side(20, 6, "UP2", "LOW2", "MID2", 1));
       r.sides[7].xoff = 20 + 312;
       return r;
     }},
    {"bending through a point off the line, lengths rounded",
     RoomWithALineAcross,
     6,
     {100, 300},
     7,
     [](Records r) {
       r.vertexes.push_back({100, 300});
       LineDef second = r.lines[6];
       second.start = 7;
       second.sidedef1 = 8;
       second.sidedef2 = 9;
       r.lines[6].end = 7;
       r.lines.push_back(second);
       r.sides.push_back(Side(10 + 109, 5, "UP1", "LOW1", "MID1", 0));  // 109.25
       r.sides.push_back(Side(20, 6, "UP2", "LOW2", "MID2", 1));
       r.sides[7].xoff = 20 + 414;  // 414.34
       return r;
     }},
    {"at a vertex already there",
     RoomWithALineAcross,
     6,
     {256, 300},
     7,
     [](Records r) {
       LineDef second = r.lines[6];
       second.start = 6;
       second.sidedef1 = 8;
       second.sidedef2 = 9;
       r.lines[6].end = 6;
       r.lines.push_back(second);
       r.sides.push_back(Side(10 + 260, 5, "UP1", "LOW1", "MID1", 0));  // 259.75
       r.sides.push_back(Side(20, 6, "UP2", "LOW2", "MID2", 1));
       r.sides[7].xoff = 20 + 260;  // 259.75
       return r;
     }},
    {"at its start", [] { return Room(); }, 0, {0, 0}, -1, Unchanged},
    {"at its end", [] { return Room(); }, 0, {0, 512}, -1, Unchanged},
    {"no such line", [] { return Room(); }, 4, {0, 128}, -1, Unchanged},
    {"a negative line", [] { return Room(); }, -1, {0, 128}, -1, Unchanged},
    {"outside the map", [] { return Room(); }, 0, {0, 40000}, -1, Unchanged},
    {"bending across another line", [] { return Room(); }, 0, {600, 256}, -1, Unchanged},
    {"a vertex out of range",
     [] {
       Records r = Room();
       r.lines[0].end = 9;
       return r;
     },
     0,
     {0, 128},
     -1,
     Unchanged},
    {"a side out of range",
     [] {
       Records r = Room();
       r.lines[0].sidedef1 = 9;
       return r;
     },
     0,
     {0, 128},
     -1,
     Unchanged},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTable : public testing::TestWithParam<SplitCase> {
 protected:
  void TearDown() override { fixture::ClearLevel(); }
};

TEST_P(SplitTable, SplitsOrRefuses) {
  const SplitCase& c = GetParam();
  Install(c.level());
  const bool wasSound = fixture::BrokenLevelInvariants().empty();
  const Records before = Current();
  EXPECT_EQ(SplitLineDef(c.line, c.at), c.made);
  ExpectRecords(c.expected(before));
  if (c.made < 0) {
    EXPECT_FALSE(UndoLastStep());
    return;
  }
  if (wasSound) {
    const std::vector<std::string> broken = fixture::BrokenLevelInvariants();
    EXPECT_TRUE(broken.empty()) << broken.front();
  }
  const Records after = Current();
  ASSERT_TRUE(UndoLastStep());
  EXPECT_TRUE(Current() == before);
  EXPECT_FALSE(UndoLastStep());
  ASSERT_TRUE(RedoNextStep());
  EXPECT_TRUE(Current() == after);
}

INSTANTIATE_TEST_SUITE_P(Splits, SplitTable, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; p++)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// An operation inside an undo step already open adds to it.
TEST_F(LevelDrawTest, AddsToAnUndoStepAlreadyOpen) {
  Install(Room());
  const Records before = Current();
  BeginUndoStep();
  ASSERT_EQ(SplitLineDef(0, {0, 128}), 4);
  ASSERT_EQ(DrawShape(std::vector<DrawPoint>{OnVertex(4, 0, 128), OnLine(2, 512, 128)}),
            DrawOutcome::Drawn);
  EXPECT_TRUE(UndoStepOpen());
  ASSERT_TRUE(EndUndoStep());
  ASSERT_TRUE(UndoLastStep());
  EXPECT_TRUE(Current() == before);
  EXPECT_FALSE(UndoLastStep());
}

// ---- Freedoom ----

// On a real level: a room drawn out from an existing room's wall into the
// void, one of its sides along part of that wall. The shared part becomes
// two-sided between the two rooms, and the level's invariants hold wherever
// they held before.
class FreedoomDrawTest : public fixture::LevelFilesTest {
 protected:
  void DrawRoomAgainstAWall(const char* wad, int game, int level) {
    OpenMain(wad);
    Load(game, level);
    const LevelView view = ViewOfLoadedLevel();
    LineGrid grid;
    BuildLineGrid(grid, view);
    auto at = [&](int v) { return MapPoint{view.vertexes[v].x, view.vertexes[v].y}; };
    // The first one-sided wall along an axis, 192 units long or more, with
    // nothing but the void behind it for the new room.
    int wall = -1;
    MapPoint corner[4];
    std::vector<int32_t> near;
    for (int i = 0; i < view.numLineDefs && wall < 0; i++) {
      const LineDef& ld = view.lineDefs[i];
      if (ld.sidedef2 >= 0 || ld.sidedef1 < 0) continue;
      const MapPoint a = at(ld.start), b = at(ld.end);
      if (a.x != b.x && a.y != b.y) continue;
      const int length = std::abs(b.x - a.x) + std::abs(b.y - a.y);
      if (length < 192) continue;
      const MapPoint d{(b.x - a.x) / length, (b.y - a.y) / length};
      const MapPoint out{-d.y, d.x};  // the left: behind the front
      corner[0] = {a.x + 32 * d.x, a.y + 32 * d.y};
      corner[1] = {corner[0].x + 96 * out.x, corner[0].y + 96 * out.y};
      corner[3] = {a.x + 160 * d.x, a.y + 160 * d.y};
      corner[2] = {corner[3].x + 96 * out.x, corner[3].y + 96 * out.y};
      int32_t minX = corner[0].x, maxX = minX, minY = corner[0].y, maxY = minY;
      for (const MapPoint& p : corner) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
      LinesNearBox(grid, minX - 16, minY - 16, maxX + 16, maxY + 16, near);
      bool clear = true;
      for (int32_t j : near) {
        if (j == i) continue;
        const MapPoint c = at(view.lineDefs[j].start), e = at(view.lineDefs[j].end);
        for (int k = 0; k < 4 && clear; k++) {
          const MapPoint p = corner[k], q = corner[(k + 1) % 4];
          // A wide box round each side of the new room must hold no other line.
          if (DistanceToSegment(c.x, c.y, p, q) < 16 || DistanceToSegment(e.x, e.y, p, q) < 16 ||
              HowSegmentsMeet(p, q, c, e) != SegmentMeet::Apart)
            clear = false;
        }
        if (std::max(c.x, e.x) >= minX && std::min(c.x, e.x) <= maxX &&
            std::max(c.y, e.y) >= minY && std::min(c.y, e.y) <= maxY)
          clear = false;
      }
      const double cx = (corner[0].x + corner[2].x) / 2.0 + 0.25;
      const double cy = (corner[0].y + corner[2].y) / 2.0 + 0.25;
      if (clear && SectorAtPoint(grid, view, cx, cy) == -1) wall = i;
    }
    ASSERT_GE(wall, 0) << "no wall to draw against";
    const int roomSector = view.sideDefs[view.lineDefs[wall].sidedef1].sector;
    const std::vector<std::string> brokenBefore = fixture::BrokenLevelInvariants();
    const Records before = Current();
    const std::vector<DrawPoint> points{
        OnLine(wall, corner[0].x, corner[0].y), Free(corner[1].x, corner[1].y),
        Free(corner[2].x, corner[2].y), OnLine(wall, corner[3].x, corner[3].y),
        OnLine(wall, corner[0].x, corner[0].y)};
    EXPECT_TRUE(DrawingClosesArea(points));
    ASSERT_EQ(DrawShape(points), DrawOutcome::Drawn);
    ASSERT_EQ(TheLevel.NumSectors, before.sectors.size() + 1);
    const int newSector = TheLevel.NumSectors - 1;
    EXPECT_EQ(TheLevel.Sectors[newSector], NewSector);
    // The shared part: one line, two-sided between the rooms.
    int shared = -1;
    auto atNow = [](int v) { return MapPoint{TheLevel.Vertexes[v].x, TheLevel.Vertexes[v].y}; };
    for (int i = 0; i < TheLevel.NumLineDefs; i++) {
      const LineDef& ld = TheLevel.LineDefs[i];
      const MapPoint p = atNow(ld.start), q = atNow(ld.end);
      if ((p == corner[0] && q == corner[3]) || (p == corner[3] && q == corner[0])) shared = i;
    }
    ASSERT_GE(shared, 0);
    const LineDef& ld = TheLevel.LineDefs[shared];
    EXPECT_EQ(ld.flags1 & 5, 4);
    ASSERT_GE(ld.sidedef2, 0);
    EXPECT_EQ(TheLevel.SideDefs[ld.sidedef1].sector, roomSector);
    EXPECT_EQ(TheLevel.SideDefs[ld.sidedef2].sector, newSector);
    EXPECT_EQ(fixture::NameOf(TheLevel.SideDefs[ld.sidedef1].tex3), "-");
    // The invariants: nothing broken that was not broken before.
    const std::vector<std::string> brokenAfter = fixture::BrokenLevelInvariants();
    for (const std::string& b : brokenAfter)
      EXPECT_NE(std::find(brokenBefore.begin(), brokenBefore.end(), b), brokenBefore.end()) << b;
    ASSERT_TRUE(UndoLastStep());
    EXPECT_TRUE(Current() == before);
  }
};

TEST_F(FreedoomDrawTest, RoomAgainstAWallOfE1M1) { DrawRoomAgainstAWall(FREEDOOM_WAD, 1, 1); }
TEST_F(FreedoomDrawTest, RoomAgainstAWallOfMap01) { DrawRoomAgainstAWall(FREEDOOM2_WAD, 0, 1); }

// ---- Many drawings ----

// Random drawings, one after the other on the same level: free points,
// points on existing vertexes and on the middle of existing lines, open and
// closed, across whatever is there. After each, the invariants that held
// before still hold, and every few drawings undo gives back the level as it
// was before the drawing, byte for byte.
void DrawAtRandom(unsigned seed, int drawings, int32_t minX, int32_t minY, int32_t maxX,
                  int32_t maxY) {
  std::mt19937 random(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const std::vector<std::string> brokenAtStart = fixture::BrokenLevelInvariants();
  int drawn = 0, closedNothing = 0;
  for (int n = 0; n < drawings; n++) {
    std::vector<DrawPoint> points;
    const int count = pick(2, 5);
    const int cx = pick(minX, maxX), cy = pick(minY, maxY), size = pick(8, 600);
    for (int i = 0; i < count; i++) {
      const int kind = pick(0, 9);
      if (kind == 0 && TheLevel.NumVertexes > 0) {
        const int v = pick(0, TheLevel.NumVertexes - 1);
        points.push_back(OnVertex(v, TheLevel.Vertexes[v].x, TheLevel.Vertexes[v].y));
      } else if (kind == 1 && TheLevel.NumLineDefs > 0) {
        const int l = pick(0, TheLevel.NumLineDefs - 1);
        const Vertex &a = TheLevel.Vertexes[TheLevel.LineDefs[l].start],
                     &b = TheLevel.Vertexes[TheLevel.LineDefs[l].end];
        points.push_back(OnLine(l, (a.x + b.x) / 2, (a.y + b.y) / 2));
      } else {
        points.push_back(Free(cx + pick(-size, size), cy + pick(-size, size)));
      }
    }
    if (pick(0, 2) > 0) points.push_back(points.front());
    std::string text;
    for (const DrawPoint& p : points)
      text += " (" + std::to_string(p.at.x) + "," + std::to_string(p.at.y) + " v" +
              std::to_string(p.vertex) + " l" + std::to_string(p.line) + ")";
    SCOPED_TRACE("drawing " + std::to_string(n) + ":" + text);
    const Records before = Current();
    const bool closes = DrawingClosesArea(points);
    const DrawOutcome outcome = DrawShape(points);
    drawn += outcome == DrawOutcome::Drawn;
    closedNothing += outcome == DrawOutcome::ClosedNothing;
    // Only a drawing that closes an area makes a sector; one that closes
    // nothing new closes no area.
    if (!closes) {
      ASSERT_EQ(TheLevel.NumSectors, int(before.sectors.size()));
    }
    if (outcome == DrawOutcome::ClosedNothing) {
      ASSERT_FALSE(closes);
    }
    if (outcome != DrawOutcome::Drawn) {
      ASSERT_TRUE(Current() == before);
      continue;
    }
    const std::vector<std::string> broken = fixture::BrokenLevelInvariants();
    for (const std::string& b : broken)
      ASSERT_NE(std::find(brokenAtStart.begin(), brokenAtStart.end(), b), brokenAtStart.end()) << b;
    if (n % 8 == 0) {
      const Records after = Current();
      ASSERT_TRUE(UndoLastStep());
      ASSERT_TRUE(Current() == before);
      ASSERT_TRUE(RedoNextStep());
      ASSERT_TRUE(Current() == after);
    }
  }
  // The drawings did draw, and some closed nothing.
  EXPECT_GT(drawn, drawings / 3);
  EXPECT_GT(closedNothing, 0);
}

TEST_F(LevelDrawTest, RandomDrawingsKeepTheInvariants) {
  Install(Room());
  DrawAtRandom(11, 300, -200, -200, 700, 700);
}

TEST_F(FreedoomDrawTest, RandomDrawingsOnE1M1KeepTheInvariants) {
  OpenMain(FREEDOOM_WAD);
  Load(1, 1);
  DrawAtRandom(5, 150, TheLevel.MinX, TheLevel.MinY, TheLevel.MaxX, TheLevel.MaxY);
}

}  // namespace
