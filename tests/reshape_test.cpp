// Reshaping the level's lines and sectors: flips, merges of vertexes, the
// deletes that join what they leave, and the removal of unused records with
// every reference renumbered. Each case gives the exact records expected,
// checks the level's invariants, and takes the one undo step back and
// forwards again byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "level/edit.h"
#include "level/level.h"
#include "level/linegrid.h"
#include "level/records.h"
#include "level/shapes.h"
#include "level/undo.h"
#include "support/invariants.h"
#include "support/level_arrays.h"
#include "support/level_files.h"
#include "support/records.h"
#include "support/reset.h"

namespace {

using fixture::Sect;
using fixture::Side;

// Every array an operation may touch, as plain records.
struct Records {
  std::vector<Thing> things;
  std::vector<LineDef> lines;
  std::vector<SideDef> sides;
  std::vector<Vertex> vertexes;
  std::vector<Seg> segs;
  std::vector<Sector> sectors;
  bool operator==(const Records&) const = default;
};

void PrintTo(const Records& r, std::ostream* os) {
  *os << "\n  things " << testing::PrintToString(r.things) << "\n  lines "
      << testing::PrintToString(r.lines) << "\n  sides " << testing::PrintToString(r.sides)
      << "\n  vertexes " << testing::PrintToString(r.vertexes) << "\n  segs "
      << testing::PrintToString(r.segs) << "\n  sectors " << testing::PrintToString(r.sectors);
}

template <class T>
std::vector<T> Array(const T* records, int16_t count) {
  return count > 0 ? std::vector<T>(records, records + count) : std::vector<T>();
}

Records LevelNow() {
  return {Array(TheLevel.Things, TheLevel.NumThings),
          Array(TheLevel.LineDefs, TheLevel.NumLineDefs),
          Array(TheLevel.SideDefs, TheLevel.NumSideDefs),
          Array(TheLevel.Vertexes, TheLevel.NumVertexes),
          Array(TheLevel.Segs, TheLevel.NumSegs),
          Array(TheLevel.Sectors, TheLevel.NumSectors)};
}

void LoadRecords(const Records& r) {
  fixture::ResetProgramState();
  fixture::SetArray(TheLevel.Things, TheLevel.NumThings, r.things);
  fixture::SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs, r.lines);
  fixture::SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, r.sides);
  fixture::SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, r.vertexes);
  fixture::SetArray(TheLevel.Segs, TheLevel.NumSegs, r.segs);
  fixture::SetArray(TheLevel.Sectors, TheLevel.NumSectors, r.sectors);
  ForgetUndoSteps();
  MarkLevelGeometrySaved();
  MadeChanges = 0;
}

LineDef Line(int start, int end, int flags, int front, int back, int tag = 0) {
  return {int16_t(start), int16_t(end),   int16_t(flags), 0,
          int16_t(tag),   int16_t(front), int16_t(back)};
}
Seg SegOf(int start, int end, int line) {
  return {int16_t(start), int16_t(end), 0, int16_t(line), 0, 0};
}

// Two square rooms side by side, sharing the wall L2 at x 128 (front: the
// left room, sector 0). v6 lies on L5 and only the segments name it, as a
// node builder's split point.
//
//   v1 ---L1--- v2 ---L4--- v4
//   |            |           |
//   L0  sector 0 L2 sector 1 L5 (v6 half-way)
//   |            |           |
//   v0 ---L3--- v3 ---L6--- v5
Records TwoRooms() {
  Records r;
  r.things = {{64, 64, 0, 1, 7}, {192, 64, 90, 3004, 7}};
  r.vertexes = {{0, 0}, {0, 128}, {128, 128}, {128, 0}, {256, 128}, {256, 0}, {256, 64}};
  r.lines = {Line(0, 1, 1, 0, -1), Line(1, 2, 1, 1, -1), Line(2, 3, 4, 2, 3, 7),
             Line(3, 0, 1, 4, -1), Line(2, 4, 1, 5, -1), Line(4, 5, 1, 6, -1),
             Line(5, 3, 1, 7, -1)};
  r.sides = {Side(0, 0, "-", "-", "STARTAN3", 0),    Side(1, 0, "-", "-", "STARTAN3", 0),
             Side(2, 0, "UPPER2", "LOWER2", "-", 0), Side(3, 0, "-", "LOWER3", "-", 1),
             Side(4, 0, "-", "-", "STARTAN3", 0),    Side(5, 0, "-", "-", "BROWN1", 1),
             Side(6, 0, "-", "-", "BROWN1", 1),      Side(7, 0, "-", "-", "BROWN1", 1)};
  r.sectors = {Sect(0, 128, "F0", "C0", 160, 0, 0), Sect(16, 128, "F1", "C1", 144, 0, 3)};
  r.segs = {SegOf(2, 3, 2), SegOf(4, 6, 5), SegOf(6, 5, 5)};
  return r;
}

// A square room with a Y of two-sided lines inside it, all of sector 0,
// meeting at v4.
Records RoomWithY() {
  Records r;
  r.things = {{32, 32, 0, 1, 7}};
  r.vertexes = {{0, 0},     {0, 256},  {256, 256}, {256, 0},
                {128, 128}, {64, 192}, {192, 192}, {128, 48}};
  r.lines = {Line(0, 1, 1, 0, -1), Line(1, 2, 1, 1, -1), Line(2, 3, 1, 2, -1), Line(3, 0, 1, 3, -1),
             Line(4, 5, 4, 4, 5),  Line(4, 6, 4, 6, 7),  Line(4, 7, 4, 8, 9)};
  for (int n = 0; n < 4; n++) r.sides.push_back(Side(n, 0, "-", "-", "STARTAN3", 0));
  for (int n = 4; n < 10; n++) r.sides.push_back(Side(n, 0, "-", "-", "-", 0));
  r.sectors = {Sect(0, 128, "F0", "C0", 160, 0, 0)};
  return r;
}

// A square room (sector 0) and a triangle (sector 1) beside it, apart but
// for the corner v3 they share. Merging v4 onto v2 makes the triangle's wall
// L4 the same line as the room's wall L2.
//
//   v1 ---L1--- v2  v4
//   |            |  | \ L5
//   L0  sector 0 L2 L4  v5
//   |            | /  / L6
//   v0 ---L3--- v3 --
Records RoomsApart() {
  Records r;
  r.vertexes = {{0, 0}, {0, 128}, {128, 128}, {128, 0}, {144, 128}, {256, 64}};
  r.lines = {Line(0, 1, 1, 0, -1), Line(1, 2, 1, 1, -1), Line(2, 3, 1, 2, -1), Line(3, 0, 1, 3, -1),
             Line(3, 4, 1, 4, -1), Line(4, 5, 1, 5, -1), Line(5, 3, 1, 6, -1)};
  for (int n = 0; n < 4; n++) r.sides.push_back(Side(n, 0, "-", "-", "STARTAN3", 0));
  for (int n = 4; n < 7; n++) r.sides.push_back(Side(n, 0, "-", "-", "BROWN1", 1));
  r.sectors = {Sect(0, 128, "F0", "C0", 160, 0, 0), Sect(8, 96, "F1", "C1", 128, 0, 0)};
  return r;
}

// TwoRooms with an unused vertex, side and sector in front of the others:
// every reference is one higher.
Records TwoRoomsWithUnusedInFront() {
  Records r = TwoRooms();
  r.vertexes.insert(r.vertexes.begin(), Vertex{999, 999});
  r.sides.insert(r.sides.begin(), Side(99, 0, "-", "-", "UNUSED", 1));
  r.sectors.insert(r.sectors.begin(), Sect(0, 0, "UNUSED", "UNUSED", 0, 0, 0));
  for (LineDef& ld : r.lines) {
    ld.start++, ld.end++, ld.sidedef1++;
    if (ld.sidedef2 >= 0) ld.sidedef2++;
  }
  for (SideDef& sd : r.sides) sd.sector++;
  for (Seg& sg : r.segs) sg.start++, sg.end++;
  return r;
}

struct ReshapeCase {
  const char* name;
  Records (*level)();
  std::function<void(Records&)> breakIt;  // damage done to the level first; nullptr: none
  std::function<bool()> op;
  bool done;
  // The records expected after it, made from the level's; nullptr: unchanged.
  std::function<void(Records&)> expect;
  // The operation leaves a sector's lines open by design (a wall of it
  // deleted): that sector alone may break the closing invariant.
  bool opensASector = false;
};
void PrintTo(const ReshapeCase& c, std::ostream* os) { *os << c.name; }

const ReshapeCase ReshapeCases[] = {
    {"FlipTwoSidedLine", TwoRooms, nullptr, [] { return FlipLineDef(2); }, true,
     [](Records& r) { r.lines[2] = Line(3, 2, 4, 3, 2, 7); }},
    {"FlipOneSidedLineRefused", TwoRooms, nullptr, [] { return FlipLineDef(0); }, false, nullptr},
    {"DeleteLineJoinsTheTwoSectors", TwoRooms, nullptr, [] { return DeleteLineDefJoining(2); },
     true,
     [](Records& r) {
       // Sides 2 and 3 go; sector 1's sides are sector 0's; sector 1 goes.
       r.lines = {Line(0, 1, 1, 0, -1), Line(1, 2, 1, 1, -1), Line(3, 0, 1, 2, -1),
                  Line(2, 4, 1, 3, -1), Line(4, 5, 1, 4, -1), Line(5, 3, 1, 5, -1)};
       r.sides = {r.sides[0], r.sides[1], r.sides[4], r.sides[5], r.sides[6], r.sides[7]};
       for (int n = 3; n < 6; n++) r.sides[size_t(n)].sector = 0;
       r.sectors = {r.sectors[0]};
       r.segs = {SegOf(2, 3, -1), SegOf(4, 6, 4), SegOf(6, 5, 4)};
     }},
    {"DeleteOneSidedLine", TwoRooms, nullptr, [] { return DeleteLineDefJoining(0); }, true,
     [](Records& r) {
       r.lines = {Line(1, 2, 1, 0, -1), Line(2, 3, 4, 1, 2, 7), Line(3, 0, 1, 3, -1),
                  Line(2, 4, 1, 4, -1), Line(4, 5, 1, 5, -1),   Line(5, 3, 1, 6, -1)};
       r.sides.erase(r.sides.begin());
       r.segs = {SegOf(2, 3, 1), SegOf(4, 6, 4), SegOf(6, 5, 4)};
     },
     true},
    {"DeleteVertexJoinsItsTwoLines", TwoRooms, nullptr, [] { return DeleteVertexJoining(0); }, true,
     [](Records& r) {
       // L0 runs from v3 to v1 now; L3 and its side go; v0 goes.
       r.vertexes.erase(r.vertexes.begin());
       r.lines = {Line(2, 0, 1, 0, -1), Line(0, 1, 1, 1, -1), Line(1, 2, 4, 2, 3, 7),
                  Line(1, 3, 1, 4, -1), Line(3, 4, 1, 5, -1), Line(4, 2, 1, 6, -1)};
       r.sides.erase(r.sides.begin() + 4);
       r.segs = {SegOf(1, 2, 2), SegOf(3, 5, 4), SegOf(5, 4, 4)};
     }},
    {"DeleteVertexOfThreeLines", RoomWithY, nullptr, [] { return DeleteVertexJoining(4); }, true,
     [](Records& r) {
       r.lines.resize(4);
       r.sides.resize(4);
       r.vertexes.resize(4);  // v5, v6 and v7 are left unused
     }},
    {"DeleteVertexJoinThatWouldDoubleALineRefused", RoomsApart, nullptr,
     [] { return DeleteVertexJoining(4); }, false, nullptr},
    {"DeleteSectorInTheVoid", RoomWithY, nullptr, [] { return DeleteSectorJoining(0); }, true,
     [](Records& r) { r.lines.clear(), r.sides.clear(), r.vertexes.clear(), r.sectors.clear(); }},
    {"DeleteSectorBehindASharedLine", TwoRooms, nullptr, [] { return DeleteSectorJoining(1); },
     true,
     [](Records& r) {
       // L2 is a wall of sector 0, showing its upper texture.
       r.lines = {Line(0, 1, 1, 0, -1), Line(1, 2, 1, 1, -1), Line(2, 3, 1, 2, -1, 7),
                  Line(3, 0, 1, 3, -1)};
       r.sides = {r.sides[0], r.sides[1], Side(2, 0, "UPPER2", "LOWER2", "UPPER2", 0), r.sides[4]};
       r.vertexes.resize(4);
       r.sectors = {r.sectors[0]};
       r.segs = {SegOf(2, 3, 2), SegOf(-1, -1, -1), SegOf(-1, -1, -1)};
     }},
    {"DeleteSectorInFrontOfASharedLine", TwoRooms, nullptr, [] { return DeleteSectorJoining(0); },
     true,
     [](Records& r) {
       // L2 turns round to face sector 1 and shows its lower texture.
       r.vertexes = {r.vertexes[2], r.vertexes[3], r.vertexes[4], r.vertexes[5], r.vertexes[6]};
       r.lines = {Line(1, 0, 1, 0, -1, 7), Line(0, 2, 1, 1, -1), Line(2, 3, 1, 2, -1),
                  Line(3, 1, 1, 3, -1)};
       r.sides = {Side(3, 0, "-", "LOWER3", "LOWER3", 0), r.sides[5], r.sides[6], r.sides[7]};
       for (SideDef& sd : r.sides) sd.sector = 0;
       r.sectors = {r.sectors[1]};
       r.segs = {SegOf(0, 1, 0), SegOf(2, 4, 2), SegOf(4, 3, 2)};
     }},
    {"MergeDropsTheLineBetween", TwoRooms, nullptr, [] { return MergeVertexes(4, 2); }, true,
     [](Records& r) {
       r.vertexes.erase(r.vertexes.begin() + 4);
       r.lines = {r.lines[0], r.lines[1],           r.lines[2],
                  r.lines[3], Line(2, 4, 1, 5, -1), Line(4, 3, 1, 6, -1)};
       r.sides.erase(r.sides.begin() + 5);
       r.segs = {SegOf(2, 3, 2), SegOf(2, 5, 4), SegOf(5, 4, 4)};
     }},
    {"MergeMakesTwoWallsOneLine", RoomsApart, nullptr, [] { return MergeVertexes(4, 2); }, true,
     [](Records& r) {
       // L4 is L2 now: L2 is two-sided, the triangle's side at its back.
       r.vertexes.erase(r.vertexes.begin() + 4);
       r.lines = {r.lines[0], r.lines[1],           Line(2, 3, 4, 2, 4),
                  r.lines[3], Line(2, 4, 1, 5, -1), Line(4, 3, 1, 6, -1)};
       r.sides[2] = Side(2, 0, "STARTAN3", "STARTAN3", "-", 0);
       r.sides[4] = Side(4, 0, "BROWN1", "BROWN1", "-", 1);
     }},
    {"MergeThatWouldCrossALineRefused", TwoRooms, nullptr, [] { return MergeVertexes(0, 5); },
     false, nullptr},
    {"RemoveUnusedRenumbersEveryReference", TwoRoomsWithUnusedInFront, nullptr,
     [] {
       RemoveUnusedRecords();
       return true;
     },
     true, [](Records& r) { r = TwoRooms(); }},
    // Refusals: bad numbers, and broken records the operation would use.
    {"BadNumbersRefused", TwoRooms, nullptr,
     [] {
       return FlipLineDef(-1) || FlipLineDef(7) || DeleteLineDefJoining(7) ||
              DeleteVertexJoining(-1) || DeleteVertexJoining(7) || DeleteSectorJoining(2) ||
              MergeVertexes(4, 4) || MergeVertexes(4, 7) || MergeVertexes(-1, 2);
     },
     false, nullptr},
    {"FlipOfABackSideOutOfRangeRefused", TwoRooms, [](Records& r) { r.lines[2].sidedef2 = 50; },
     [] { return FlipLineDef(2); }, false, nullptr},
    {"JoinThroughASectorOutOfRangeRefused", TwoRooms, [](Records& r) { r.sides[3].sector = 9; },
     [] { return DeleteLineDefJoining(2); }, false, nullptr},
    {"DeleteVertexWithALineOfAMissingVertexRefused", TwoRooms,
     [](Records& r) { r.lines[0].start = 77; }, [] { return DeleteVertexJoining(1); }, false,
     nullptr},
    {"DeleteSectorWithAMissingSideRefused", TwoRooms, [](Records& r) { r.lines[4].sidedef2 = 40; },
     [] { return DeleteSectorJoining(1); }, false, nullptr},
    {"MergeWithAMissingSideRefused", TwoRooms, [](Records& r) { r.lines[5].sidedef1 = 60; },
     [] { return MergeVertexes(4, 2); }, false, nullptr},
};

bool OpenSector(const std::string& broken) {
  return broken.find(" do not close") != std::string::npos;
}
// "sector N" as a broken invariant names it; empty when it names none.
std::string SectorNamed(const std::string& broken) {
  const size_t at = broken.find("sector ");
  if (at == std::string::npos) return "";
  size_t end = at + 7;
  while (end < broken.size() && std::isdigit(static_cast<unsigned char>(broken[end]))) end++;
  return broken.substr(at, end - at);
}

class ReshapeTest : public testing::TestWithParam<ReshapeCase> {
 protected:
  void TearDown() override { fixture::ClearLevel(); }
};

TEST_P(ReshapeTest, GivesTheRecordsAndOneUndoStep) {
  const ReshapeCase& c = GetParam();
  Records before = c.level();
  if (c.breakIt) c.breakIt(before);
  LoadRecords(before);
  const std::vector<std::string> brokenBefore = fixture::BrokenLevelInvariants();
  Records expected = before;
  if (c.expect) c.expect(expected);

  EXPECT_EQ(c.op(), c.done);
  EXPECT_EQ(LevelNow(), expected);
  std::vector<std::string> brokenAfter = fixture::BrokenLevelInvariants();
  if (c.opensASector) {
    // The deleted wall's sector is open now, and nothing else is broken.
    const auto open = std::remove_if(brokenAfter.begin(), brokenAfter.end(), OpenSector);
    EXPECT_EQ(brokenAfter.end() - open, 1) << testing::PrintToString(brokenAfter);
    brokenAfter.erase(open, brokenAfter.end());
  }
  EXPECT_EQ(brokenAfter, brokenBefore);
  if (!c.breakIt) {
    EXPECT_TRUE(brokenBefore.empty()) << testing::PrintToString(brokenBefore);
  }
  if (!c.done || !c.expect) {
    EXPECT_EQ(UndoStepsHeld(), 0u) << "a refusal changes nothing";
    EXPECT_EQ(MadeChanges, 0);
    return;
  }
  EXPECT_EQ(UndoStepsHeld(), 1u);
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_TRUE(LevelGeometryChanged()) << "the save rebuilds the nodes";
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(LevelNow(), before) << "undone";
  EXPECT_FALSE(LevelGeometryChanged());
  ASSERT_TRUE(RedoNextStep());
  EXPECT_EQ(LevelNow(), expected) << "redone";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReshapeTest, testing::ValuesIn(ReshapeCases),
                         [](const testing::TestParamInfo<ReshapeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ReshapeSteps, AnOperationAddsToTheStepThatIsOpen) {
  LoadRecords(TwoRooms());
  const Records before = LevelNow();
  BeginUndoStep();
  Thing moved = TheLevel.Things[0];
  moved.xpos = 100;
  ChangeRecord(0, moved);
  ASSERT_TRUE(FlipLineDef(2));
  ASSERT_TRUE(DeleteSectorJoining(1));
  EXPECT_TRUE(UndoStepOpen()) << "the operations leave the caller's step open";
  EXPECT_TRUE(EndUndoStep());
  EXPECT_EQ(UndoStepsHeld(), 1u);
  EXPECT_EQ(TheLevel.Things[0].xpos, 100);
  EXPECT_EQ(TheLevel.NumSectors, 1);
  EXPECT_TRUE(fixture::BrokenLevelInvariants().empty());
  ASSERT_TRUE(UndoLastStep());
  EXPECT_EQ(LevelNow(), before);
  fixture::ClearLevel();
}

TEST(ReshapeSteps, NothingUnusedIsNoStep) {
  LoadRecords(TwoRooms());
  RemoveUnusedRecords();
  EXPECT_EQ(LevelNow(), TwoRooms());
  EXPECT_EQ(UndoStepsHeld(), 0u);
  EXPECT_EQ(MadeChanges, 0);
  fixture::ClearLevel();
}

// Freedoom's levels: operations on lines, vertexes and sectors all over
// them keep the invariants that held, give one step each, and undo to the
// level as loaded byte for byte; the save then rebuilds the nodes.
struct FreedoomLevel {
  const char* wad;
  int game, level;
  const char* name;
};
void PrintTo(const FreedoomLevel& l, std::ostream* os) { *os << l.name; }

class FreedoomReshapeTest : public fixture::LevelFilesTest,
                            public testing::WithParamInterface<FreedoomLevel> {};

TEST_P(FreedoomReshapeTest, OperationsAllOverTheLevelUndoByteForByte) {
  const FreedoomLevel& level = GetParam();
  OpenMain(level.wad);
  Load(level.game, level.level);
  ASSERT_GT(TheLevel.NumLineDefs, 100);
  MarkLevelGeometrySaved();
  const Records loaded = LevelNow();
  const std::vector<std::string> broken = fixture::BrokenLevelInvariants();
  int done = 0, refused = 0;
  // `opens`: a delete that may leave the sectors of the lines it took away
  // open (a wall deleted, a vertex taken away with its lines).
  auto check = [&](const std::string& what, bool ok, bool opens = false) {
    SCOPED_TRACE(what);
    if (!ok) {
      refused++;
      EXPECT_EQ(LevelNow(), loaded) << "refused, yet changed";
      return;
    }
    done++;
    const Records changed = LevelNow();
    EXPECT_NE(changed, loaded);
    EXPECT_EQ(UndoStepsHeld(), 1u);
    // Whatever held before still holds: nothing broken is added.
    // A sector left open may fail what is judged by its lines as well.
    const std::vector<std::string> now = fixture::BrokenLevelInvariants();
    std::set<std::string> openSectors;
    for (const std::string& b : now)
      if (opens && OpenSector(b)) openSectors.insert(SectorNamed(b));
    for (const std::string& b : now) {
      if (openSectors.count(SectorNamed(b))) continue;
      EXPECT_NE(std::find(broken.begin(), broken.end(), b), broken.end()) << b;
    }
    ASSERT_TRUE(UndoLastStep());
    EXPECT_EQ(LevelNow(), loaded);
    ASSERT_TRUE(RedoNextStep());
    EXPECT_EQ(LevelNow(), changed);
    ASSERT_TRUE(UndoLastStep());
    ForgetUndoSteps();
  };
  const int lines = TheLevel.NumLineDefs, vertexes = TheLevel.NumVertexes;
  for (int l = 0; l < lines; l += 97) {
    check("flip " + std::to_string(l), FlipLineDef(l));
    check("delete line " + std::to_string(l), DeleteLineDefJoining(l), true);
    // The line's start merged onto its end: the line goes.
    const LineDef ld = TheLevel.LineDefs[l];
    check("merge along " + std::to_string(l), MergeVertexes(ld.start, ld.end));
  }
  for (int v = 0; v < vertexes; v += 89)
    check("delete vertex " + std::to_string(v), DeleteVertexJoining(v), true);
  for (int s = 0; s < TheLevel.NumSectors; s += 13)
    check("delete sector " + std::to_string(s), DeleteSectorJoining(s));
  EXPECT_GT(done, 30);
  EXPECT_GT(refused, 0) << "one-sided lines are not flipped";

  // One change kept: the save builds the nodes again.
  ASSERT_TRUE(DeleteSectorJoining(TheLevel.NumSectors - 1));
  const std::string said = Save(Path("patch.wad"));
  EXPECT_NE(said.find(std::string("Building nodes for level ") + level.name), std::string::npos)
      << said;
  EXPECT_FALSE(LevelGeometryChanged());
}

INSTANTIATE_TEST_SUITE_P(Freedoom, FreedoomReshapeTest,
                         testing::Values(FreedoomLevel{FREEDOOM_WAD, 1, 1, "E1M1"},
                                         FreedoomLevel{FREEDOOM_WAD, 2, 4, "E2M4"},
                                         FreedoomLevel{FREEDOOM2_WAD, 0, 1, "MAP01"}),
                         [](const testing::TestParamInfo<FreedoomLevel>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
