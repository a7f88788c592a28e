// Drawing lines and sectors into a level, and splitting a line: each drawing
// of a table on a small level with the records it must give, worked out by
// hand; the limits and broken records that refuse a drawing; undo and redo
// of every operation; the invariants of the level after each; and drawings
// on Freedoom's levels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "level/edit.h"
#include "level/level.h"
#include "level/shapes.h"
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
    if (c.outcome == DrawOutcome::ClosedNothing) EXPECT_FALSE(closes);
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

}  // namespace
