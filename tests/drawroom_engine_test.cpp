// A room drawn on Freedoom's real levels in a whole editing run, as a user
// draws it: the grid on, D at the first corner, a click at each further
// corner, the drawing ended by closing it, Q to save. One side of the room
// runs along part of an existing room's wall, so that part becomes a
// two-sided line between the two rooms. The saved patch is checked record
// by record, against the level's invariants and the tests' own BSP check,
// and dsda-doom plays a demo that walks the player from the start into the
// new room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "level/check.h"
#include "level/level.h"
#include "level/linegrid.h"
#include "level/shapes.h"
#include "level/textures.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/bsp_check.h"
#include "support/engine.h"
#include "support/invariants.h"
#include "support/level_files.h"
#include "support/wad_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

constexpr uint16_t KeyG = 0x2247, KeyD = 0x2044, KeyQ = 0x1071;
const char* const kDsdaDoom = "/usr/games/dsda-doom";

// One room to draw on one level.
struct RoomCase {
  const char* label;
  const char* iwad;
  int game, level;  // as EditLevel takes them (0 for a DOOM II map)
  const char* marker;
  int gridPresses;  // G presses from off: 3 for 32, 4 for 64
  // The corners, clicked in this order after D at the first; the drawing
  // ends when the last click closes it.
  std::vector<MapPoint> corners;
  // What the level as shipped holds.
  MapPoint start;
  int startSector;
  int wallLine;               // the existing wall that one side of the room runs along
  MapPoint wallA, wallB;      // its start and end vertexes
  MapPoint sharedA, sharedB;  // the stretch of it the room shares
  // The walk: the tic repeated for 4 seconds, and where the player ends up
  // (against the room's far wall, the player's radius of 16 off it).
  fixture::DemoTic move;
  MapPoint end;
  // The check's line after the save: the shipped level's own problems, and
  // a warning for each of its old split points that the rebuilt segments
  // no longer use (as the test works out below).
  const char* check;
};

const RoomCase kRooms[] = {
    // E1M1: west of the start room, on the 64 grid, drawn round back to
    // its first corner; walking backwards takes the player west into it.
    {"E1M1",
     FREEDOOM_WAD,
     1,
     1,
     "E1M1",
     4,
     {{-448, 256}, {-192, 256}, {-192, 384}, {-448, 384}, {-448, 256}},
     {-160, 304},
     91,
     543,
     {-192, 64},
     {-192, 512},
     {-192, 256},
     {-192, 384},
     {-25, 0, 0, 0},
     {-448 + 16, 304},
     "Check: 0 errors, 124 warnings (CHECK 1 1 lists them).\n"},
    // MAP01: south of the start room, on the 32 grid, three sides drawn
    // from the room's corner vertex; the third ends on the wall and so
    // closes the area. Strafing right while facing east takes the player
    // south into it.
    {"MAP01",
     FREEDOOM2_WAD,
     0,
     1,
     "MAP01",
     3,
     {{-224, -256}, {-224, -416}, {-96, -416}, {-96, -256}},
     {-192, -160},
     0,
     3,
     {-32, -256},
     {-224, -256},
     {-224, -256},
     {-96, -256},
     {0, 24, 0, 0},
     {-192, -416 + 16},
     "Check: 12 errors, 170 warnings (CHECK 1 lists them).\n"},
};
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.label; }

// The index of the level marker `name` in a WAD file.
size_t MarkerOf(const fixture::ReadWad& wad, const std::string& name) {
  for (size_t i = 0; i < wad.entries.size(); i++)
    if (wad.entries[i].name == name) return i;
  throw std::runtime_error("no level " + name);
}

struct SavedSector {
  int floor, ceiling, light, special, tag;
  std::string floorFlat, ceilingFlat;
};
std::string Name8(const Bytes& b, size_t at) {
  std::string s(reinterpret_cast<const char*>(b.data() + at), 8);
  return s.substr(0, s.find('\0'));
}
SavedSector SectorRecord(const Bytes& sectors, int n) {
  const size_t at = size_t(n) * 26;
  return {fixture::Get16(sectors, at),      fixture::Get16(sectors, at + 2),
          fixture::Get16(sectors, at + 20), fixture::Get16(sectors, at + 22),
          fixture::Get16(sectors, at + 24), Name8(sectors, at + 4),
          Name8(sectors, at + 12)};
}

MapPoint VertexOf(const fixture::BspLevel& l, int v) { return {l.vx[size_t(v)], l.vy[size_t(v)]}; }

class DrawRoomTest : public fixture::LevelFilesTest, public testing::WithParamInterface<RoomCase> {
 protected:
  void SetUp() override {
    LevelFilesTest::SetUp();
    unsetenv("VARNEL_NODEBUILDER");
    UseMouse = 0;
  }
  void TearDown() override {
    TermGfx();
    LevelFilesTest::TearDown();
  }
  // The pixel at which the editor, as it opens on the loaded level (Scale
  // 10, the middle of the level's extent at the screen's centre), shows
  // the map point: the nearest one, at most 5 units off, which the grid's
  // snap and the pick of lines and vertexes take back to the point.
  void PixelOf(MapPoint p, int& x, int& y) const {
    const double ox = (TheLevel.MinX + TheLevel.MaxX) / 2, oy = (TheLevel.MinY + TheLevel.MaxY) / 2;
    x = ScreenCentreX + int(std::lround((p.x - ox) / 10.0));
    y = ScreenCentreY - int(std::lround((p.y - oy) / 10.0));
  }
  // Plays the demo at full speed in dsda-doom over the patch; the player's
  // positions, tic by tic.
  std::vector<fixture::GhostPosition> PlayInDsda(const char* iwad, const std::string& patch,
                                                 const std::string& demo) {
    const fs::path ghost = dir / "walk.gst";
    auto run = fixture::RunEngine(kDsdaDoom,
                                  {"-iwad", iwad, "-file", patch, "-fastdemo", demo, "-nodraw",
                                   "-nosound", "-export_ghost", ghost.string()},
                                  dir / "home");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.output;
    if (!fs::exists(ghost)) return {};
    return fixture::ReadGhost(ghost);
  }
};

TEST_P(DrawRoomTest, ARoomDrawnAgainstAWallSavesPlaysAndJoinsTheRooms) {
  const RoomCase& c = GetParam();
  OpenMain(c.iwad);

  // ---- The level as shipped: the facts the drawing relies on ----
  Load(c.game, c.level);
  const fixture::ReadWad shipped = fixture::ReadWadFile(c.iwad);
  const size_t shippedMarker = MarkerOf(shipped, c.marker);
  const fixture::BspLevel before = fixture::ParseBspLevel(shipped.entries, shippedMarker);
  const Bytes shippedLines = shipped.entries[shippedMarker + 2].data,
              shippedVertexes = shipped.entries[shippedMarker + 4].data,
              shippedSectors = shipped.entries[shippedMarker + 8].data;
  const int oldSectors = TheLevel.NumSectors;
  int starts = 0;
  for (int n = 0; n < TheLevel.NumThings; n++)
    if (TheLevel.Things[n].type == 1) {
      starts++;
      EXPECT_EQ((MapPoint{TheLevel.Things[n].xpos, TheLevel.Things[n].ypos}), c.start);
      EXPECT_EQ(TheLevel.Things[n].angle, 0) << "the start faces east";
    }
  ASSERT_EQ(starts, 1);
  ASSERT_EQ(fixture::LineSector(before, c.start.x + 0.5, c.start.y + 0.5), c.startSector);
  EXPECT_EQ(TheLevel.Sectors[c.startSector].floorh, 0);
  EXPECT_EQ(TheLevel.Sectors[c.startSector].ceilh, 128);
  const LineDef& wall = TheLevel.LineDefs[c.wallLine];
  ASSERT_EQ(VertexOf(before, wall.start), c.wallA);
  ASSERT_EQ(VertexOf(before, wall.end), c.wallB);
  ASSERT_EQ(wall.sidedef2, -1);
  ASSERT_EQ(TheLevel.SideDefs[wall.sidedef1].sector, c.startSector);
  {
    // The room's box is void: no vertex inside or on it but the wall's, no
    // sector at its middle, and of its sides only the shared one meets a
    // line, the wall it runs along.
    std::vector<MapPoint> box(c.corners.begin(), c.corners.begin() + 4);
    int minX = box[0].x, maxX = minX, minY = box[0].y, maxY = minY;
    for (MapPoint p : box) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    for (int v = 0; v < TheLevel.NumVertexes; v++) {
      const Vertex& vx = TheLevel.Vertexes[v];
      if (vx.x >= minX && vx.x <= maxX && vx.y >= minY && vx.y <= maxY) {
        EXPECT_TRUE((MapPoint{vx.x, vx.y}) == c.wallA || (MapPoint{vx.x, vx.y}) == c.wallB)
            << "vertex " << v << " in the room's box";
      }
    }
    const LevelView view = ViewOfLoadedLevel();
    LineGrid grid;
    BuildLineGrid(grid, view);
    EXPECT_EQ(SectorAtPoint(grid, view, (minX + maxX) / 2.0 + 0.5, (minY + maxY) / 2.0 + 0.5), -1);
    std::vector<int32_t> near;
    for (size_t n = 0; n < 4; n++) {
      const MapPoint a = box[n], b = box[(n + 1) % 4];
      const bool shared = (a == c.sharedA && b == c.sharedB) || (a == c.sharedB && b == c.sharedA);
      LinesNearSegment(grid, a, b, near);
      for (int32_t line : near) {
        const MapPoint la = VertexOf(before, TheLevel.LineDefs[line].start),
                       lb = VertexOf(before, TheLevel.LineDefs[line].end);
        const SegmentMeet meet = HowSegmentsMeet(a, b, la, lb);
        if (line == c.wallLine) {
          if (shared)
            EXPECT_EQ(meet, SegmentMeet::Overlap) << n;
          else
            EXPECT_TRUE(meet != SegmentMeet::Cross && meet != SegmentMeet::Overlap) << n;
        } else if (meet != SegmentMeet::Apart) {
          // Only at a corner that is one of the wall's vertexes.
          EXPECT_EQ(meet, SegmentMeet::AtEnds) << "line " << line << " meets side " << n;
          const bool atWallEnd = ((a == c.wallA || a == c.wallB) && (a == la || a == lb)) ||
                                 ((b == c.wallA || b == c.wallB) && (b == la || b == lb));
          EXPECT_TRUE(atWallEnd) << "line " << line << " meets side " << n;
        }
      }
    }
  }
  const std::vector<std::string> brokenBefore = fixture::BrokenLevelInvariants();
  ReadTextureNames();
  const std::vector<Problem> problemsBefore = CheckLevel();
  std::vector<uint8_t> lineVertex(size_t(TheLevel.NumVertexes), 0);
  for (int n = 0; n < TheLevel.NumLineDefs; n++)
    lineVertex[size_t(TheLevel.LineDefs[n].start)] = lineVertex[size_t(TheLevel.LineDefs[n].end)] =
        1;
  std::vector<std::pair<int, int>> pixels;
  for (MapPoint p : c.corners) {
    int x, y;
    PixelOf(p, x, y);
    pixels.push_back({x, y});
  }
  ForgetLevelData();

  // ---- The editing run ----
  headless::PushMouse(pixels[0].first, pixels[0].second, 0);
  for (int n = 0; n < c.gridPresses; n++) headless::PushKey(KeyG);
  headless::PushKey(KeyD);
  for (size_t n = 1; n < pixels.size(); n++) {
    headless::PushMouse(pixels[n].first, pixels[n].second, 0);
    headless::PushMouse(pixels[n].first, pixels[n].second, 1);
    headless::PushMouse(pixels[n].first, pixels[n].second, 0);
  }
  headless::PushKey(KeyQ);
  const char* out = Path("room.wad");
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  EditLevel(int16_t(c.game), int16_t(c.level), out);
  std::fflush(stdout);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(headless::QueueEmpty()) << "the editor left before the script ended";
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_EQ(said, std::string("Reading data for level ") + c.marker + ".\nSaving data to \"" + out +
                      "\"...\nBuilding nodes for level " + c.marker + "...\n" + c.check +
                      "Loading patch WAD file: " + out + "...\n");
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"room.wad"}));

  // ---- The saved records ----
  const fixture::ReadWad patch = fixture::ReadWadFile(out);
  ASSERT_EQ(patch.entries.size(), 11u);
  const fixture::BspLevel after = fixture::ParseBspLevel(patch.entries, 0);
  const Bytes &lines = patch.entries[2].data, &vertexes = patch.entries[4].data,
              &sectors = patch.entries[8].data;
  // One sector more, the old ones as they were; the old vertexes keep
  // their numbers and places.
  ASSERT_EQ(sectors.size(), shippedSectors.size() + 26);
  EXPECT_TRUE(std::equal(shippedSectors.begin(), shippedSectors.end(), sectors.begin()));
  ASSERT_GE(vertexes.size(), shippedVertexes.size());
  EXPECT_TRUE(std::equal(shippedVertexes.begin(), shippedVertexes.end(), vertexes.begin()));
  const int newSector = oldSectors;
  const SavedSector s = SectorRecord(sectors, newSector);
  EXPECT_EQ(s.floor, NewSectorFloor);
  EXPECT_EQ(s.ceiling, NewSectorCeiling);
  EXPECT_EQ(s.light, NewSectorLight);
  EXPECT_EQ(s.floorFlat, NewSectorFloorFlat);
  EXPECT_EQ(s.ceilingFlat, NewSectorCeilingFlat);
  EXPECT_EQ(s.special, 0);
  EXPECT_EQ(s.tag, 0);
  EXPECT_EQ(std::string(NewSectorFloorFlat) + "/" + NewSectorCeilingFlat, "FLOOR4_8/CEIL3_5");
  EXPECT_EQ(NewSectorLight, 160);

  // Every old line but the wall is as it was; the wall keeps its first
  // part, and the new lines come after the old ones.
  const size_t oldLines = shippedLines.size() / 14;
  ASSERT_GT(lines.size() / 14, oldLines);
  for (size_t n = 0; n < oldLines; n++)
    if (int(n) != c.wallLine) {
      EXPECT_TRUE(std::equal(shippedLines.begin() + long(n * 14),
                             shippedLines.begin() + long(n * 14 + 14),
                             lines.begin() + long(n * 14)))
          << "line " << n;
    }
  EXPECT_EQ(after.lines[size_t(c.wallLine)].v1, before.lines[size_t(c.wallLine)].v1);

  // The lines of the new sector: the shared stretch, two-sided between the
  // old room and the new one, and the room's three other sides, one-sided
  // with their fronts in it. The rest of the wall is one-sided as before.
  auto sectorOf = [&](int side) { return side >= 0 ? after.sideSector[size_t(side)] : -1; };
  int sharedLines = 0, ownLines = 0, wallParts = 0;
  for (size_t n = 0; n < after.lines.size(); n++) {
    const fixture::BspLevel::Line& l = after.lines[n];
    const MapPoint a = VertexOf(after, l.v1), b = VertexOf(after, l.v2);
    const int flags = fixture::Get16(lines, n * 14 + 4);
    const int front = sectorOf(l.side[0]), back = sectorOf(l.side[1]);
    const bool onWall = OnSegment(a, c.wallA, c.wallB) && OnSegment(b, c.wallA, c.wallB);
    const bool isShared = (a == c.sharedA && b == c.sharedB) || (a == c.sharedB && b == c.sharedA);
    if (isShared) {
      SCOPED_TRACE("the shared line " + std::to_string(n));
      sharedLines++;
      EXPECT_EQ(std::set<int>({front, back}), std::set<int>({c.startSector, newSector}));
      EXPECT_EQ(flags & 4, 4) << "two-sided";
      EXPECT_EQ(flags & 1, 0) << "passable";
      // The front stays with the old room, as the wall's front was.
      EXPECT_EQ(front, c.startSector);
    } else if (onWall) {
      wallParts++;
      EXPECT_EQ(front, c.startSector) << n;
      EXPECT_EQ(l.side[1], -1) << n;
    } else if (front == newSector || back == newSector) {
      ownLines++;
      EXPECT_EQ(front, newSector) << n;
      EXPECT_EQ(l.side[1], -1) << n;
      EXPECT_GE(n, oldLines) << "a new line";
    }
  }
  EXPECT_EQ(sharedLines, 1);
  EXPECT_EQ(ownLines, 3);
  // The wall's stretches either side of the shared part (none where the
  // room's corner is the wall's end).
  const int ends = (c.sharedA == c.wallA || c.sharedA == c.wallB) +
                   (c.sharedB == c.wallA || c.sharedB == c.wallB);
  EXPECT_EQ(wallParts, 2 - ends);

  // By the saved lines the room's middle is the new sector, and the BSP
  // agrees with the lines everywhere, in the new room too.
  const double midX = (c.corners[0].x + c.corners[2].x) / 2.0 + 0.5,
               midY = (c.corners[0].y + c.corners[2].y) / 2.0 + 0.5;
  EXPECT_EQ(fixture::LineSector(after, midX, midY), newSector);
  EXPECT_EQ(fixture::BspSector(after, midX, midY), newSector);
  auto agreement = fixture::CheckBspAgreesWithLines(after, 40000, 16);
  EXPECT_GT(agreement.points, 10000);
  EXPECT_EQ(agreement.disagree, 0) << agreement.first;

  // The saved level, loaded again over the main WAD, has no problem that
  // the level as shipped did not, but for the shipped level's own split
  // points (vertexes that only its old segments used), which the rebuilt
  // segments no longer use.
  Load(c.game, c.level);
  EXPECT_EQ(TheLevel.Level->wadfile->filename, std::string(out));
  EXPECT_EQ(TheLevel.NumSectors, oldSectors + 1);
  ReadTextureNames();
  auto sameProblem = [](const Problem& a, const Problem& b) {
    return a.check == b.check && a.numObjects == b.numObjects &&
           (a.numObjects < 1 || (a.objects[0].type == b.objects[0].type &&
                                 a.objects[0].number == b.objects[0].number)) &&
           (a.numObjects < 2 ||
            (a.objects[1].type == b.objects[1].type && a.objects[1].number == b.objects[1].number));
  };
  int errors = 0, warnings = 0, oldSplitPoints = 0;
  for (const Problem& p : CheckLevel()) {
    (p.kind == ProblemKind::Error ? errors : warnings)++;
    if (std::any_of(problemsBefore.begin(), problemsBefore.end(),
                    [&](const Problem& b) { return sameProblem(p, b); }))
      continue;
    const int v = p.numObjects > 0 ? p.objects[0].number : -1;
    const bool oldSplitPoint = p.check == ProblemCheck::UnusedVertex && v >= 0 &&
                               size_t(v) < lineVertex.size() && !lineVertex[size_t(v)];
    oldSplitPoints += oldSplitPoint;
    EXPECT_TRUE(oldSplitPoint) << ProblemText(p.check) << " " << v;
  }
  // The console's line counts the same problems.
  EXPECT_EQ(c.check, "Check: " + std::to_string(errors) + " errors, " + std::to_string(warnings) +
                         " warnings (CHECK " + (c.game ? "1 " : "") + std::to_string(c.level) +
                         " lists them).\n");
  EXPECT_GT(oldSplitPoints, 0);
  // The level's invariants, over the vertexes the editor had: the builder's
  // split points after them may lie where an old split point does.
  int editorVertexes = 0;
  for (int n = 0; n < TheLevel.NumLineDefs; n++)
    editorVertexes =
        std::max({editorVertexes, TheLevel.LineDefs[n].start + 1, TheLevel.LineDefs[n].end + 1});
  ASSERT_GT(editorVertexes, int(lineVertex.size()));
  const int16_t allVertexes = TheLevel.NumVertexes;
  TheLevel.NumVertexes = int16_t(editorVertexes);
  for (const std::string& broken : fixture::BrokenLevelInvariants())
    EXPECT_NE(std::find(brokenBefore.begin(), brokenBefore.end(), broken), brokenBefore.end())
        << broken;
  TheLevel.NumVertexes = allVertexes;
  ForgetLevelData();

  // ---- dsda-doom plays it ----
  const char* demo = Path("walk.lmp");
  fixture::Wad::WriteFile(demo, fixture::Demo(2, c.game == 0 ? 1 : c.game, c.level,
                                              std::vector<fixture::DemoTic>(140, c.move)));
  const auto ghost = PlayInDsda(c.iwad, out, demo);
  ASSERT_GE(ghost.size(), 139u);  // a record for every tic after the first
  EXPECT_NEAR(ghost.front().x, c.start.x, 1);
  EXPECT_NEAR(ghost.front().y, c.start.y, 1);
  // The last second inside the new room, by the saved lines, stopped by
  // its far wall.
  for (size_t n = ghost.size() - 35; n < ghost.size(); n++)
    EXPECT_EQ(fixture::LineSector(after, ghost[n].x, ghost[n].y), newSector)
        << "tic " << n << " at (" << ghost[n].x << ", " << ghost[n].y << ")";
  EXPECT_NEAR(ghost.back().x, c.end.x, 1);
  EXPECT_NEAR(ghost.back().y, c.end.y, 1);
}

INSTANTIATE_TEST_SUITE_P(Freedoom, DrawRoomTest, testing::ValuesIn(kRooms),
                         [](const testing::TestParamInfo<RoomCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
