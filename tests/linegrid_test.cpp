// The exact segment tests and the grid of lines: what they say of small
// cases worked out by hand, and, on Freedoom's levels, that the grid's
// searches miss no line and its ray finds the sector a search over every
// line finds.
#include "level/linegrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "support/bsp_check.h"
#include "support/level_files.h"

namespace {

struct MeetCase {
  const char* name;
  MapPoint a, b, c, d;
  SegmentMeet meet;
};

const MeetCase kMeetCases[] = {
    {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, SegmentMeet::Cross},
    {"apart", {0, 0}, {10, 0}, {0, 5}, {10, 5}, SegmentMeet::Apart},
    {"would cross if longer", {0, 0}, {4, 4}, {0, 10}, {10, 0}, SegmentMeet::Apart},
    {"shared end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, SegmentMeet::AtEnds},
    {"shared end, one line", {0, 0}, {10, 0}, {10, 0}, {20, 0}, SegmentMeet::AtEnds},
    {"end inside the other", {0, 0}, {10, 0}, {5, 0}, {5, 7}, SegmentMeet::Touch},
    {"end inside, other way", {5, -3}, {5, 0}, {0, 0}, {10, 0}, SegmentMeet::Touch},
    {"collinear apart", {0, 0}, {10, 0}, {11, 0}, {20, 0}, SegmentMeet::Apart},
    {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {20, 0}, SegmentMeet::Overlap},
    {"one inside the other", {0, 0}, {0, 10}, {0, 8}, {0, 2}, SegmentMeet::Overlap},
    {"same segment reversed", {3, 4}, {9, 1}, {9, 1}, {3, 4}, SegmentMeet::Overlap},
    {"far coordinates",
     {-32768, -32768},
     {32767, 32767},
     {-32768, 32767},
     {32767, -32768},
     SegmentMeet::Cross},
};

TEST(SegmentTest, TellsHowTwoSegmentsMeet) {
  for (const MeetCase& t : kMeetCases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(HowSegmentsMeet(t.a, t.b, t.c, t.d), t.meet);
    // Neither the order of the two segments nor of their ends matters.
    EXPECT_EQ(HowSegmentsMeet(t.c, t.d, t.a, t.b), t.meet);
    EXPECT_EQ(HowSegmentsMeet(t.b, t.a, t.d, t.c), t.meet);
  }
}

TEST(SegmentTest, RoundsTheCrossingToTheNearestUnit) {
  struct Case {
    MapPoint a, b, c, d, at;
  };
  const Case cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}},
      {{0, 0}, {3, 0}, {1, -1}, {2, 1}, {2, 0}},      // 1.5 rounds away from zero
      {{0, 0}, {-3, 0}, {-1, -1}, {-2, 1}, {-2, 0}},  // -1.5 too
      {{0, 0}, {7, 1}, {1, 0}, {1, 5}, {1, 0}},       // y = 1/7
      {{-32768, -32768}, {32767, 32767}, {-32768, 32767}, {32767, -32768}, {0, 0}},
  };
  for (const Case& t : cases) {
    const MapPoint at = CrossingPoint(t.a, t.b, t.c, t.d);
    EXPECT_EQ(at.x, t.at.x);
    EXPECT_EQ(at.y, t.at.y);
  }
}

class LineGridTest : public fixture::LevelFilesTest {};

// The grid's candidates hold every line a search over all lines finds, on
// the lines of real levels and with lines added after the build.
TEST_F(LineGridTest, MissesNoLineNearABoxOrASegment) {
  OpenMain(FREEDOOM_WAD);
  Load(1, 1);
  const LevelView level = ViewOfLoadedLevel();
  ASSERT_GT(level.numLineDefs, 100);
  LineGrid grid;
  BuildLineGrid(grid, level);
  std::mt19937 random(7);
  auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<int32_t> found;
  int met = 0;
  for (int round = 0; round < 400; round++) {
    const MapPoint a{coord(TheLevel.MinX - 300, TheLevel.MaxX + 300),
                     coord(TheLevel.MinY - 300, TheLevel.MaxY + 300)};
    const MapPoint b{a.x + coord(-700, 700), a.y + coord(-700, 700)};
    if (a == b) continue;
    LinesNearSegment(grid, a, b, found);
    ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
    std::set<int32_t> near(found.begin(), found.end());
    ASSERT_EQ(near.size(), found.size());
    LinesNearBox(grid, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                 std::max(a.y, b.y), found);
    std::set<int32_t> inBox(found.begin(), found.end());
    for (int line = 0; line < level.numLineDefs; line++) {
      const LineDef& ld = level.lineDefs[line];
      const MapPoint p{level.vertexes[ld.start].x, level.vertexes[ld.start].y};
      const MapPoint q{level.vertexes[ld.end].x, level.vertexes[ld.end].y};
      if (p == q || HowSegmentsMeet(a, b, p, q) == SegmentMeet::Apart) continue;
      met++;
      EXPECT_TRUE(near.count(line)) << "line " << line << " round " << round;
      EXPECT_TRUE(inBox.count(line)) << "line " << line << " round " << round;
    }
  }
  EXPECT_GT(met, 400);  // the segments did meet lines

  // A line added far outside the extent is found there.
  const MapPoint far1{TheLevel.MaxX + 5000, TheLevel.MaxY + 5000}, far2{far1.x + 64, far1.y};
  AddLineToGrid(grid, level.numLineDefs, far1, far2);
  LinesNearSegment(grid, {far1.x + 10, far1.y - 10}, {far1.x + 10, far1.y + 10}, found);
  EXPECT_NE(std::find(found.begin(), found.end(), level.numLineDefs), found.end());
}

// The ray through the grid finds the sector the tests' search over every
// line finds, at points all over several levels (and outside them).
TEST_F(LineGridTest, FindsTheSectorOfAPointAsASearchOverEveryLine) {
  struct Id {
    const char* wad;
    int game, level;
  };
  for (const Id& id : {Id{FREEDOOM_WAD, 1, 1}, Id{FREEDOOM_WAD, 2, 5}, Id{FREEDOOM2_WAD, 0, 1},
                       Id{FREEDOOM2_WAD, 0, 29}}) {
    ForgetLevelData();
    OpenMain(id.wad);
    Load(id.game, id.level);
    const LevelView level = ViewOfLoadedLevel();
    fixture::BspLevel lines;
    for (int i = 0; i < level.numVertexes; i++) {
      lines.vx.push_back(level.vertexes[i].x);
      lines.vy.push_back(level.vertexes[i].y);
    }
    for (int i = 0; i < level.numLineDefs; i++) {
      const LineDef& ld = level.lineDefs[i];
      lines.lines.push_back({ld.start, ld.end, {ld.sidedef1, ld.sidedef2}});
    }
    for (int i = 0; i < level.numSideDefs; i++)
      lines.sideSector.push_back(level.sideDefs[i].sector);
    LineGrid grid;
    BuildLineGrid(grid, level);
    int inside = 0, points = 0;
    for (double y = TheLevel.MinY - 100.5; y < TheLevel.MaxY + 100; y += 37)
      for (double x = TheLevel.MinX - 100.5; x < TheLevel.MaxX + 100; x += 41) {
        const int want = fixture::LineSector(lines, x, y);
        ASSERT_EQ(SectorAtPoint(grid, level, x, y), want) << "at " << x << ", " << y;
        points++;
        inside += want >= 0;
      }
    EXPECT_GT(inside, points / 10);
  }
}

// The lines across a row are those a search over every line finds, each
// once (a line listed again by AddLineToGrid too), in order along the row;
// the first of them to a point's right is the line the ray from the point
// meets first.
TEST_F(LineGridTest, ListsTheLinesAcrossARowAsASearchOverEveryLine) {
  OpenMain(FREEDOOM2_WAD);
  Load(0, 12);
  const LevelView level = ViewOfLoadedLevel();
  LineGrid grid;
  BuildLineGrid(grid, level);
  for (int line : {5, 500, 5000}) {
    const LineDef& ld = level.lineDefs[line];
    AddLineToGrid(grid, line, {level.vertexes[ld.start].x, level.vertexes[ld.start].y},
                  {level.vertexes[ld.end].x, level.vertexes[ld.end].y});
  }
  std::vector<RowCrossing> across;
  int rows = 0, hits = 0;
  for (double y = TheLevel.MinY - 20.5; y < TheLevel.MaxY + 20; y += 53) {
    LinesAcrossRow(grid, level, y, across);
    std::vector<std::pair<double, int>> want;
    for (int line = 0; line < level.numLineDefs; line++) {
      const Vertex a = level.vertexes[level.lineDefs[line].start];
      const Vertex b = level.vertexes[level.lineDefs[line].end];
      if ((a.y > y) == (b.y > y)) continue;
      want.push_back({a.x + (y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y), line});
    }
    std::sort(want.begin(), want.end());
    ASSERT_EQ(across.size(), want.size()) << "row " << y;
    for (size_t i = 0; i < want.size(); i++) {
      EXPECT_EQ(across[i].x, want[i].first);
      EXPECT_EQ(across[i].line, want[i].second);
    }
    rows += !want.empty();
    for (double x = TheLevel.MinX - 30.5; x < TheLevel.MaxX + 30; x += 47) {
      auto next = std::upper_bound(want.begin(), want.end(), std::make_pair(x, INT32_MAX));
      const RayHit hit = FirstLineToTheRight(grid, level, x, y);
      if (next == want.end()) {
        EXPECT_EQ(hit.line, -1);
        continue;
      }
      if (next + 1 != want.end() && next[1].first == next->first) continue;  // a tie
      EXPECT_EQ(hit.line, next->second) << "at " << x << ", " << y;
      hits++;
    }
  }
  EXPECT_GT(rows, 50);
  EXPECT_GT(hits, 1000);
}

}  // namespace
