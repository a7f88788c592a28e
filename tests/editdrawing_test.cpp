// The editor's grid, drawing and reshaping keys, driven through the headless
// editor: G and the top bar, the grid's points, snapping of inserts and
// drags, merge by drop, X, F and Backspace in each mode, and the D flow with
// the drawing operations replaced, so that the points the editor passes are
// seen.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/records.h"
#include "level/shapes.h"
#include "level/undo.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/invariants.h"
#include "support/level_arrays.h"
#include "support/records.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/screen.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"

namespace {

using fixture::At;
using fixture::Frame;
using fixture::SetArray;
using fixture::Side;
using fixture::Snapshot;
using fixture::TextDiff;

constexpr uint16_t KeyQ = 0x1071;
constexpr uint16_t KeyPlus = 0x0D2B;
constexpr uint16_t KeyG = 0x2247, KeyLowerG = 0x2267;
constexpr uint16_t KeyD = 0x2044, KeyLowerD = 0x2064;
constexpr uint16_t KeyX = 0x2D58, KeyLowerX = 0x2D78;
constexpr uint16_t KeyF = 0x2146, KeyLowerF = 0x2166;

// The bounds are -1000 to 1000, so at the start the pixel (319 + x / 10,
// 239 - y / 10) is the map point (x, y).
int PixX(int mapX) { return 319 + mapX / 10; }
// Map y grows upwards and screen y downwards, hence the subtraction. Both divisions drop the
// remainder towards zero, so a position that is no multiple of 10 lands on a neighbour's pixel: x
// -203 and x -200 both give pixel 299.
int PixY(int mapY) { return 239 - mapY / 10; }
// Takes map positions, and holds only while the view is at its start place and scale. After a zoom
// the same call points elsewhere on the map.
void Mouse(int x, int y, int buttons = 0) { headless::PushMouse(PixX(x), PixY(y), buttons); }
// With times 0 nothing is queued, which the tables use for a grid that stays off.
void Key(uint16_t key, int times = 1) {
  for (int n = 0; n < times; n++) headless::PushKey(key);
}
void Tabs(int n) { Key(KeyTab, n); }  // 1 LineDefs, 3 Vertexes, 5 Sectors

// A copy of the level by value, so that states before and after a run can be compared record by
// record with the defaulted ==.
struct Records {
  std::vector<Thing> things;
  std::vector<LineDef> lines;
  std::vector<SideDef> sides;
  std::vector<Vertex> vertexes;
  std::vector<Sector> sectors;
  bool operator==(const Records&) const = default;
};
// A count of 0 gives an empty vector without touching the pointer.
template <class T>
std::vector<T> Array(const T* records, int16_t count) {
  return count > 0 ? std::vector<T>(records, records + count) : std::vector<T>();
}
Records LevelNow() {
  return {
      Array(TheLevel.Things, TheLevel.NumThings), Array(TheLevel.LineDefs, TheLevel.NumLineDefs),
      Array(TheLevel.SideDefs, TheLevel.NumSideDefs),
      Array(TheLevel.Vertexes, TheLevel.NumVertexes), Array(TheLevel.Sectors, TheLevel.NumSectors)};
}

// What the replaced drawing operations were given.
struct Calls {
  std::vector<std::vector<DrawPoint>> drawn;  // DrawShape's points, call by call
  std::vector<Frame> frames;                  // the screen at each DrawShape
  // Counts the questions asked of FakeClosesArea, whatever its answer.
  int closesAsked = 0;
  size_t closesAt = 0;  // DrawingClosesArea says true for this many points; 0: never
  DrawOutcome outcome = DrawOutcome::Drawn;
  std::vector<std::pair<int, MapPoint>> splits;
  // What FakeSplit returns. The editor beeps on the default of -1, as on a refused split; the
  // split test sets 7 to have it accepted.
  int splitGives = -1;
  bool splitMakesAFarVertex = false;
};
Calls TheCalls;

bool FakeClosesArea(std::span<const DrawPoint> points) {
  TheCalls.closesAsked++;
  return TheCalls.closesAt != 0 && points.size() == TheCalls.closesAt;
}
// The span is only a view of the caller's points, so they are copied here to outlast the call. The
// frame is taken at the same moment and shows the screen as it was when the drawing ended.
DrawOutcome FakeDraw(std::span<const DrawPoint> points) {
  TheCalls.drawn.emplace_back(points.begin(), points.end());
  TheCalls.frames.push_back(Snapshot());
  return TheCalls.outcome;
}
// Notes the line and point, and on request adds a vertex far outside the bounds of -1000 to 1000,
// to show whether the editor widens them after a split.
int FakeSplit(int line, MapPoint at) {
  TheCalls.splits.push_back({line, at});
  if (TheCalls.splitMakesAFarVertex) AddRecord(Vertex{5000, -3000});
  return TheCalls.splitGives;
}

// Order counts: the same points in another order are a different shape.
bool SamePoints(const std::vector<DrawPoint>& a, const std::vector<DrawPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t n = 0; n < a.size(); n++)
    if (!(a[n].at == b[n].at) || a[n].vertex != b[n].vertex || a[n].line != b[n].line) return false;
  return true;
}
std::string Describe(const std::vector<DrawPoint>& points) {
  std::string s;
  for (const DrawPoint& p : points)
    s += "{(" + std::to_string(p.at.x) + ", " + std::to_string(p.at.y) + ") v" +
         std::to_string(p.vertex) + " l" + std::to_string(p.line) + "} ";
  return s;
}

// Two rooms side by side, sharing the two-sided line L2 on x = 0.
//
//   v1 (-400, 400) -L1- v2 (0, 400) -L4- v4 (400, 400)
//   L0   sector 0       L2  sector 1     L5
//   v0 (-400,-400) -L3- v3 (0,-400) -L6- v5 (400,-400)
//
// Thing t0 stands at (-200, 200).
class DrawingTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    SetArray(TheLevel.Things, TheLevel.NumThings, {{-200, 200, 0, 3001, 7}});
    SetArray(TheLevel.Vertexes, TheLevel.NumVertexes,
             {{-400, -400}, {-400, 400}, {0, 400}, {0, -400}, {400, 400}, {400, -400}});
    SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs,
             {{0, 1, 1, 0, 0, 0, -1},
              {1, 2, 1, 0, 0, 1, -1},
              {2, 3, 4, 0, 0, 2, 3},
              {3, 0, 1, 0, 0, 4, -1},
              {2, 4, 1, 0, 0, 5, -1},
              {4, 5, 1, 0, 0, 6, -1},
              {5, 3, 1, 0, 0, 7, -1}});
    // Each side's x offset is its own number, so a side can still be told after a deletion has
    // renumbered the array. Sides 2 and 3 belong to the two-sided L2 and have no middle texture;
    // sides 3, 5, 6 and 7 face sector 1, the others sector 0.
    std::vector<SideDef> sides;
    for (int n = 0; n < 8; n++)
      sides.push_back(Side(n, 0, "-", "-", n == 2 || n == 3 ? "-" : "STARTAN3", n == 3 || n > 4));
    SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, sides);
    SetArray(TheLevel.Sectors, TheLevel.NumSectors, std::vector<Sector>(2));
    // Wider than the rooms and even about the origin: the view then starts at (0, 0), as PixX and
    // PixY assume, and there is empty map to point at outside the rooms.
    TheLevel.MinX = TheLevel.MinY = -1000;
    TheLevel.MaxX = TheLevel.MaxY = 1000;
    MoveSpeed = 20;
    CurObject = LastObject = -1;
    TheCalls = Calls();
    EditorDrawing = {FakeClosesArea, FakeDraw, FakeSplit};
    // Taken once the arrays are complete, as the state an undo has to bring back.
    original_ = LevelNow();
    // If the rooms themselves broke an invariant, the check after each run would blame the editor
    // for it.
    ASSERT_TRUE(fixture::BrokenLevelInvariants().empty());
  }
  void TearDown() override {
    // EditorDrawing outlives the fixture, so the real operations are put back here.
    EditorDrawing = {DrawingClosesArea, DrawShape, SplitLineDef};
    TermGfx();
    fixture::ClearLevel();
  }
  // Runs the editor on the script queued so far, then checks the level's
  // invariants unless the script breaks them on purpose.
  void Run(bool invariants = true) {
    // The script has to be queued before this and to end with a key that leaves the loop. The
    // graphics are closed before returning, yet the tests can still take a Snapshot of the last
    // frame afterwards.
    InitGfx();
    CheckMouseDriver();
    EditorLoop();
    TermGfx();
    // Input left over means that a key ended the editor too early, and the checks after it would
    // judge half a script.
    EXPECT_TRUE(headless::QueueEmpty()) << "the loop ended before the script did";
    if (invariants) {
      EXPECT_TRUE(fixture::BrokenLevelInvariants().empty())
          << testing::PrintToString(fixture::BrokenLevelInvariants());
    }
  }
  Records original_;
};

// ---- The grid ----

struct GridCase {
  int presses;
  bool lower;
  int step;
};

// The step doubles from 8 to 256 and then goes back to off, so the seventh press gives 0 and the
// eighth 8 again. Upper and lower case take turns in the table to cover both keys.
TEST_F(DrawingTest, GCyclesTheGridAndTheTopBarShowsIt) {
  const GridCase cases[] = {{0, false, 0},  {1, false, 8}, {2, true, 16},
                            {3, false, 32}, {4, true, 64}, {5, false, 128},
                            {6, true, 256}, {7, false, 0}, {8, true, 8}};
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.presses);
    SetUp();
    GridStep = 128;  // left from an earlier run: every run starts with the grid off
    Mouse(-203, 190);
    Key(c.lower ? KeyLowerG : KeyG, c.presses);
    Mouse(-200, 190);  // a pass for the bar to show the last press
    Key(KeyQ);
    Run();
    EXPECT_EQ(GridStep, c.step);
    EXPECT_EQ(headless::BeepCount(), 0);
    const Frame shot = Snapshot();
    // No level node is set in this fixture, so the head ends after "on " with no map name.
    std::string bar = "Editing Things on ";
    if (c.step) {
      // SnapToGrid uses the step the run has left in GridStep. For one press, (-200, 190) becomes
      // (-200, 192), since 190 / 8 = 23.75 rounds to 24.
      const MapPoint at = SnapToGrid({-200, 190});
      bar += "  Grid " + std::to_string(c.step) + " (" + std::to_string(at.x) + ", " +
             std::to_string(at.y) + ")";
    }
    // The padding makes the comparison cover the empty part of the bar as well. Characters are 8
    // pixels wide, so 58 of them from x 5 end at 469, short of the help text at 499.
    bar.resize(58, ' ');  // up to the help text: nothing else there
    EXPECT_EQ(TextDiff(shot, 5, 3, bar, 15, 7), 0) << bar;
    EXPECT_EQ(TextDiff(shot, 499, 3, "Press F1 for Help", 15, 7), 0);
  }
}

// Step 0 leaves a point alone. Near the end of the 16-bit range the nearest grid point may not
// fit, and the last one that does is taken: 32767 would round to 32768 with step 256, so it gives
// 127 * 256 = 32512, while -32768 is itself a grid point.
TEST(GridSnap, NearestPointWithinTheMapRange) {
  struct Case {
    int step;
    MapPoint in, out;
  } cases[] = {
      {0, {-203, 197}, {-203, 197}},
      {8, {-203, 197}, {-200, 200}},
      {16, {-200, 190}, {-192, 192}},
      {32, {16, -16}, {32, 0}},  // halves go up
      {256, {32767, -32768}, {32512, -32768}},
      {256, {-32700, 32700}, {-32768, 32512}},
      {64, {-33, 31}, {-64, 0}},
  };
  for (const Case& c : cases) {
    GridStep = c.step;
    const MapPoint got = SnapToGrid(c.in);
    EXPECT_EQ(got.x, c.out.x) << c.step << " " << c.in.x;
    EXPECT_EQ(got.y, c.out.y) << c.step << " " << c.in.y;
  }
  // The step is a global that SnapToGrid reads, so it is switched off again for the tests that
  // follow.
  GridStep = 0;
}

TEST_F(DrawingTest, GridPointsAreDrawnWhereTheyAreFourPixelsApart) {
  // At scale 10, a spacing of 64 is 6.4 pixels and one of 32 is 3.2.
  for (int step : {0, 32, 64, 128}) {
    SCOPED_TRACE(step);
    SetUp();
    Mouse(-600, -600);
    // The number of presses that reaches each step: three for 32, four for 64, five for 128.
    Key(KeyG, step == 0 ? 0 : step == 32 ? 3 : step == 64 ? 4 : 5);
    // One more move gives the editor a pass that draws with the step chosen by the last press.
    Mouse(-610, -600);
    Key(KeyQ);
    Run();
    const Frame shot = Snapshot();
    // (-256, -256) is a point of each grid; (-250, -256) is of none.
    const int x = MapToScreenX(-256), y = MapToScreenY(-256);
    EXPECT_EQ(At(shot, x, y), step >= 64 ? 8 : 0);
    // One pixel further right, because -250 and -256 are less than a pixel apart at this scale and
    // could share one.
    EXPECT_EQ(At(shot, MapToScreenX(-250) + 1, y), 0);
    // The frame of the thing box has the same dark grey in it, so the count stops above the box.
    // It catches grid points anywhere else, not just at the one position tested above.
    int grey = 0;
    for (int py = 13; py < 430; py++)  // between the top bar and the thing box
      for (int px = 0; px < ScreenWidth; px++) grey += At(shot, px, py) == 8;
    if (step >= 64) {
      EXPECT_GT(grey, 100);
    } else {
      EXPECT_EQ(grey, 0);
    }
  }
}

// ---- Snapping of inserts and drags, merge by drop ----

TEST_F(DrawingTest, AThingInsertedSnapsToTheGrid) {
  // With step 64, -130 goes to -128 and -250 to -256, each the nearest multiple.
  for (int presses : {0, 4}) {  // off, 64
    SetUp();
    Mouse(-130, -250);
    Key(KeyG, presses);
    Key(KeyIns);
    Key(KeyQ);
    Run();
    // Stops here if nothing was inserted, as the next lines read the second thing.
    ASSERT_EQ(TheLevel.NumThings, 2);
    EXPECT_EQ(TheLevel.Things[1].xpos, presses ? -128 : -130);
    EXPECT_EQ(TheLevel.Things[1].ypos, presses ? -256 : -250);
  }
}

// The button goes down exactly on t0, moves twice while held and is let go. With step 16, -110 /
// 16 = -6.875 gives -112 and 130 / 16 = 8.125 gives 128.
TEST_F(DrawingTest, ADraggedThingSnapsToTheGrid) {
  for (int presses : {0, 2}) {  // off, 16
    SetUp();
    Key(KeyG, presses);
    Mouse(-200, 200, 1);
    Mouse(-150, 160, 1);
    Mouse(-110, 130, 1);
    Mouse(-110, 130, 0);
    Key(KeyQ);
    Run();
    EXPECT_EQ(TheLevel.Things[0].xpos, presses ? -112 : -110);
    EXPECT_EQ(TheLevel.Things[0].ypos, presses ? 128 : 130);
  }
}

TEST_F(DrawingTest, AVertexDroppedOnAnotherMergesWithTheGridOn) {
  for (bool grid : {false, true}) {
    // Filled by the pass without undo and compared in the pass that undoes and redoes, so the
    // order 0, 1, 2 of the inner loop matters.
    Records dropped;
    for (int undo : {0, 1, 2}) {  // 2: undone and redone
      SCOPED_TRACE(std::to_string(grid) + std::to_string(undo));
      SetUp();
      Tabs(3);
      if (grid) Key(KeyG);
      Mouse(400, 400, 1);  // v4
      Mouse(200, 400, 1);
      Mouse(0, 400, 1);  // onto v2
      Mouse(0, 400, 0);
      if (undo) Key(KeyCtrlZ);
      if (undo == 2) Key(KeyCtrlY);
      Key(KeyQ);
      Run(grid || undo == 1);  // with the grid off, two vertexes are left in one place
      EXPECT_EQ(headless::BeepCount(), 0);
      if (undo == 0) dropped = LevelNow();
      if (undo == 1) {
        // Undo has to bring back the whole level, with the merged vertex, the removed line and its
        // side, and not only move v4 back.
        EXPECT_EQ(LevelNow(), original_);
        continue;
      }
      if (undo == 2) {
        EXPECT_EQ(LevelNow(), dropped) << "redone";
      }
      if (!grid) {
        // As before: v4 lies on v2, nothing merged.
        EXPECT_EQ(TheLevel.NumVertexes, 6);
        EXPECT_EQ(TheLevel.Vertexes[4], (Vertex{0, 400}));
        continue;
      }
      // L4 between them goes; L5 runs from v2 now.
      EXPECT_EQ(TheLevel.NumVertexes, 5);
      ASSERT_EQ(TheLevel.NumLineDefs, 6);
      EXPECT_EQ(TheLevel.LineDefs[4], (LineDef{2, 4, 1, 0, 0, 5, -1}));
      EXPECT_EQ(TheLevel.NumSideDefs, 7);
      // The drag and the merge it ends in count as one change.
      EXPECT_EQ(MadeChanges, 1);
    }
  }
}

// ---- X, F and Backspace ----

struct KeyCase {
  const char* name;
  // Queues the pointer moves and keys without the closing Q. The test runs it twice, the second
  // time with an undo after it, so it must not keep state of its own.
  std::function<void()> script;
  int beeps;
  // The level expected, from the one before; nullptr: unchanged.
  std::function<void(Records&)> expect;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The editor starts in Things mode, so a script without Tabs tests the key there. Positions are
// chosen from the room plan above DrawingTest.
const KeyCase KeyCases[] = {
    {"FlipsTheNearestLine",
     [] {
       // A flip swaps the vertexes and the sides together: {2, 3} with sides 2 and 3 becomes {3,
       // 2} with sides 3 and 2. Turning only the vertexes would make each side face the wrong
       // room.
       Tabs(1);
       Mouse(0, 100);
       Key(KeyF);
     },
     0, [](Records& r) { r.lines[2] = {3, 2, 4, 0, 0, 3, 2}; }},
    {"FlipsWithLowerCaseToo",
     [] {
       Tabs(1);
       Mouse(0, -300);
       Key(KeyLowerF);
     },
     0, [](Records& r) { r.lines[2] = {3, 2, 4, 0, 0, 3, 2}; }},
    {"FlipOfAOneSidedLineBeeps",
     [] {
       Tabs(1);
       Mouse(-400, 0);
       Key(KeyF);
     },
     1, nullptr},
    {"FlipOverNothingBeeps",
     [] {
       // The middle of the left room, 200 map units or 20 pixels from its nearest walls, so no
       // line is picked.
       Tabs(1);
       Mouse(-200, 0);
       Key(KeyF);
     },
     1, nullptr},
    {"FlipInThingsModeBeeps",
     [] {
       // The pointer lies right on L2, so the beep comes from the mode and not from a missing
       // line.
       Mouse(0, 100);
       Key(KeyF);
     },
     1, nullptr},
    {"BackspaceDeletesAVertexJoiningItsLines",
     [] {
       Tabs(3);
       Mouse(-400, -400);
       Key(KeyBackspace);
     },
     0,
     [](Records& r) {
       // The other vertexes move down by one. L3 and L0 met in v0, and one line from v3 to v1
       // takes their place, now numbered {2, 0}.
       r.vertexes.erase(r.vertexes.begin());
       r.lines = {{2, 0, 1, 0, 0, 0, -1}, {0, 1, 1, 0, 0, 1, -1}, {1, 2, 4, 0, 0, 2, 3},
                  {1, 3, 1, 0, 0, 4, -1}, {3, 4, 1, 0, 0, 5, -1}, {4, 2, 1, 0, 0, 6, -1}};
       // The joined line keeps side 0 of L0, and side 4, which was L3's, goes. The sides after it
       // move down, as the line records above show.
       r.sides.erase(r.sides.begin() + 4);
     }},
    {"BackspaceDeletesALineJoiningItsSectors",
     [] {
       Tabs(1);
       Mouse(0, 200);
       Key(KeyBackspace);
     },
     0,
     [](Records& r) {
       // L2 goes with its sides 2 and 3, so old side 4 becomes 2, 5 becomes 3 and so on.
       r.lines = {{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}, {3, 0, 1, 0, 0, 2, -1},
                  {2, 4, 1, 0, 0, 3, -1}, {4, 5, 1, 0, 0, 4, -1}, {5, 3, 1, 0, 0, 5, -1}};
       r.sides = {r.sides[0], r.sides[1], r.sides[4], r.sides[5], r.sides[6], r.sides[7]};
       // The two rooms are one now: the sides that faced sector 1 face sector 0, and a single
       // sector is left.
       for (SideDef& sd : r.sides) sd.sector = 0;
       r.sectors.resize(1);
     }},
    {"BackspaceDeletesTheSectorThePointerIsIn",
     [] {
       Tabs(5);
       Mouse(200, -100);
       Key(KeyBackspace);
     },
     0,
     [](Records& r) {
       // L4, L5 and L6 bounded only the deleted room and go. L2 stays as the wall of the other
       // room: it loses its second side and its flags change from 4, two-sided, to 1, impassable.
       r.lines = {r.lines[0], r.lines[1], {2, 3, 1, 0, 0, 2, -1}, {3, 0, 1, 0, 0, 3, -1}};
       // The side left on L2 had no middle texture and needs one as a solid wall. Its x offset of
       // 2 shows that it is the old side and not a new one.
       r.sides = {r.sides[0], r.sides[1], Side(2, 0, "-", "-", "STARTAN3", 0), r.sides[4]};
       // v4 and v5 were used only by the lines removed, so they go too.
       r.vertexes.resize(4);
       r.sectors.resize(1);
     }},
    {"BackspaceOutsideTheLevelBeeps",
     [] {
       Tabs(5);
       Mouse(700, 0);
       Key(KeyBackspace);
     },
     1, nullptr},
    {"BackspaceInThingsModeBeeps",
     [] {
       // The pointer is on t0, yet the thing has to stay: in this mode Backspace deletes nothing.
       Mouse(-200, 200);
       Key(KeyBackspace);
     },
     1, nullptr},
    {"SplitWithNoLineNearBeeps",
     [] {
       Tabs(1);
       Mouse(-200, 0);
       Key(KeyX);
     },
     1, nullptr},
};

class DrawingKeyTest : public DrawingTest, public testing::WithParamInterface<KeyCase> {};

// Runs each script twice from a fresh level: once to see its change, once with Ctrl-Z after it to
// see that a single undo takes back the whole change, renumbering included.
TEST_P(DrawingKeyTest, ChangesTheLevelAsOneUndoStep) {
  const KeyCase& c = GetParam();
  c.script();
  Key(KeyQ);
  Run();
  Records expected = original_;
  if (c.expect) c.expect(expected);
  EXPECT_EQ(LevelNow(), expected);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
  // A key that only beeped must not mark the level as changed.
  EXPECT_EQ(MadeChanges, c.expect ? 1 : 0);
  // A refused key leaves no step to undo, so the second run is for the changing keys alone.
  if (!c.expect) return;
  SetUp();
  c.script();
  Key(KeyCtrlZ);
  Key(KeyQ);
  Run();
  EXPECT_EQ(LevelNow(), original_) << "undone";
  EXPECT_EQ(MadeChanges, 0);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Keys, DrawingKeyTest, testing::ValuesIn(KeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(DrawingTest, XSplitsTheNearestLineAtThePointerOnTheGrid) {
  TheCalls.splitGives = 7;
  TheCalls.splitMakesAFarVertex = true;
  Tabs(1);
  Key(KeyG, 3);  // 32
  Mouse(0, 110);
  Key(KeyX);
  Mouse(-400, -230);
  Key(KeyLowerX);
  Key(KeyQ);
  Run(false);  // the stand-in split leaves a vertex of no line
  ASSERT_EQ(TheCalls.splits.size(), 2u);
  EXPECT_EQ(TheCalls.splits[0].first, 2);
  // The pointer's y of 110 is 3.4 steps of 32, so 3 * 32 = 96.
  EXPECT_EQ(TheCalls.splits[0].second, (MapPoint{0, 96}));
  EXPECT_EQ(TheCalls.splits[1].first, 0);
  // The editor passes the snapped pointer, not the nearest point on the line: -400 / 32 = -12.5
  // goes up to -12, giving x -384, which is off L0.
  EXPECT_EQ(TheCalls.splits[1].second, (MapPoint{-384, -224}));
  EXPECT_EQ(headless::BeepCount(), 0);
  // The vertexes the split made are in reach of the scrolling.
  EXPECT_EQ(TheLevel.MaxX, 5000);
  EXPECT_EQ(TheLevel.MinY, -3000);
  // The bounds only grow to take in new vertexes. They do not shrink to fit the level, whose
  // leftmost vertex is at -400.
  EXPECT_EQ(TheLevel.MinX, -1000);
  // Each split is a step of its own.
  EXPECT_EQ(UndoStepsHeld(), 2u);
}

TEST_F(DrawingTest, ARefusedSplitBeeps) {
  Tabs(1);
  Mouse(0, 110);
  Key(KeyX);
  Key(KeyQ);
  Run();
  ASSERT_EQ(TheCalls.splits.size(), 1u);
  // With the grid off the pointer's position is passed as it is.
  EXPECT_EQ(TheCalls.splits[0].second, (MapPoint{0, 110}));
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(TheLevel.MaxX, 1000);
}

// ---- Drawing ----

DrawPoint Free(int x, int y) { return {{x, y}, -1, -1}; }
// A point on a vertex names no line, even where lines end in that vertex, as L0 and L3 do in v0.
DrawPoint OnVertex(int v, int x, int y) { return {{x, y}, v, -1}; }
DrawPoint OnLine(int l, int x, int y) { return {{x, y}, -1, l}; }

struct FlowCase {
  const char* name;
  std::function<void()> script;  // ends with the editor able to leave on Q
  // One list for each expected DrawShape call; empty when the drawing has to end without one.
  std::vector<std::vector<DrawPoint>> drawn;
  int beeps;
  size_t closesAt = 0;
  DrawOutcome outcome = DrawOutcome::Drawn;
};
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

const FlowCase FlowCases[] = {
    {"PointsByButtonAndInsEndedByEnter",
     [] {
       // D itself sets the first point at the pointer, so this script gives three points with two
       // presses after it.
       Mouse(-200, -200);
       Key(KeyD);
       Mouse(-100, -200);
       Key(KeyIns);
       Mouse(-100, -100, 1);
       Mouse(-100, -100, 0);
       Key(KeyEnter);
     },
     {{Free(-200, -200), Free(-100, -200), Free(-100, -100)}},
     0},
    {"EndedByTheRightButton",
     [] {
       Mouse(-200, -200);
       Key(KeyLowerD);
       Mouse(-100, -200, 1);
       Mouse(-100, -200, 0);
       // The right button only ends the drawing: its position (-50, -50) is not among the points.
       Mouse(-50, -50, 2);
       Mouse(-50, -50, 0);
     },
     {{Free(-200, -200), Free(-100, -200)}},
     0},
    {"PointsTakeVertexesAndLinesNearThePointer",
     [] {
       Mouse(-400, -400);
       Key(KeyD);  // v0
       Mouse(-400, 0);
       Key(KeyIns);  // on L0
       Mouse(-390, 100);
       Key(KeyIns);  // L0 is 10 away: the nearest point on it
       Mouse(-380, 200);
       Key(KeyIns);  // 20 away: free
       Key(KeyEnter);
     },
     {{OnVertex(0, -400, -400), OnLine(0, -400, 0), OnLine(0, -400, 100), Free(-380, 200)}},
     0},
    {"PointsSnapToTheGrid",
     [] {
       // A point near a line is first put on the line and then moved along it to the grid: (-390,
       // -100) becomes (-400, -100) and then (-400, -96). A vertex in reach is taken as it is,
       // before any line.
       Key(KeyG, 2);  // 16
       Mouse(-390, -100);
       Key(KeyD);  // 10 from L0: on it at (-400, -100), snapped
       Mouse(-200, -110);
       Key(KeyIns);  // free, snapped
       Mouse(-10, 370);
       Key(KeyIns);  // 10 from L2: on it at (0, 370), snapped
       Mouse(10, 390);
       Key(KeyIns);  // v2 is in the picking box
       Mouse(-400, -400);
       Key(KeyIns);  // v0
       Key(KeyEnter);
     },
     {{OnLine(0, -400, -96), Free(-192, -112), OnLine(2, 0, 368), OnVertex(2, 0, 400),
       OnVertex(0, -400, -400)}},
     0},
    {"AGridPointOnALineIsOnIt",
     [] {
       Key(KeyG, 4);  // 64
       // Picking finds no line at this distance, so the snapped point is tested as well: -30 snaps
       // to 0 and -200 to -192, which puts it on L2.
       Mouse(-30, -200);
       Key(KeyD);  // L2 is 30 away, but (0, -192) lies on it
       Mouse(-200, -200);
       Key(KeyIns);
       Key(KeyEnter);
     },
     {{OnLine(2, 0, -192), Free(-192, -192)}},
     0},
    {"BackspaceTakesTheLastPointBack",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       Mouse(-100, -200);
       Key(KeyIns);
       Mouse(-100, -100);
       Key(KeyIns);
       Key(KeyBackspace);
       Key(KeyEnter);
     },
     {{Free(-200, -200), Free(-100, -200)}},
     0},
    {"BackspaceOnTheFirstPointEndsTheDrawing",
     [] {
       // With its only point gone there is no drawing left, so the Q that follows leaves the
       // editor without a beep.
       Mouse(-200, -200);
       Key(KeyD);
       Key(KeyBackspace);
     },
     {},
     0},
    {"EscThrowsTheDrawingAwayAndStays",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       Mouse(-100, -200);
       Key(KeyIns);
       Key(KeyEsc);
     },
     {},
     0},
    {"QWhileDrawingBeepsAndStays",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       Mouse(-100, -200);
       Key(KeyIns);
       // This Q is refused with a beep, and the drawing goes on to Enter. The test adds another Q,
       // which then leaves.
       Key(KeyQ);
       Key(KeyEnter);
     },
     {{Free(-200, -200), Free(-100, -200)}},
     1},
    {"KeysThatWouldChangeTheLevelOrModeBeep",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       // Eight keys from here to F, one beep each. The drawing has to survive them with its first
       // point in place.
       Key(KeyTab);
       Key(KeyShiftTab);
       Key(KeyDel);
       Key(KeyCtrlZ);
       Key(KeyCtrlY);
       Key(KeyLowerD);
       Key(KeyX);
       Key(KeyF);
       Key(KeyPlus);  // zoom works: scale 9, and the pointer is elsewhere on the map
       // This is pixel (309, 259), 10 left of the centre and 20 below it. At scale 9 that is (-90,
       // -180) on the map. The first point keeps its map position through the zoom.
       Mouse(-100, -200);
       Key(KeyIns);
       Key(KeyEnter);
     },
     {{Free(-200, -200), Free(-90, -180)}},
     8},
    {"ALoopOnTheFirstPointEndsIt",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       Mouse(-100, -200);
       Key(KeyIns);
       Mouse(-100, -100);
       Key(KeyIns);
       // Coming back to the first point ends the drawing without Enter. That point is passed again
       // at the end of the list, which is how the loop shows as closed.
       Mouse(-200, -200);
       Key(KeyIns);
     },
     {{Free(-200, -200), Free(-100, -200), Free(-100, -100), Free(-200, -200)}},
     0},
    {"AnAreaClosedEndsIt",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       Mouse(-100, -200);
       Key(KeyIns);
       Mouse(-100, -100);
       Key(KeyIns);
     },
     {{Free(-200, -200), Free(-100, -200), Free(-100, -100)}},
     0,
     3},
    {"ASecondPressInPlaceAddsNothing",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       // The pointer is still on the first point. The press must neither add it twice nor count as
       // closing a loop.
       Key(KeyIns);
       Mouse(-100, -200);
       Key(KeyIns);
       Key(KeyIns);
       Key(KeyEnter);
     },
     {{Free(-200, -200), Free(-100, -200)}},
     0},
    {"ALonePointBeepsOnEnter",
     [] {
       // One point makes no line, so DrawShape is not called and Enter beeps.
       Mouse(-200, -200);
       Key(KeyD);
       Key(KeyEnter);
     },
     {},
     1},
    {"ARefusedShapeBeeps",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       Mouse(-100, -200);
       Key(KeyIns);
       Key(KeyEnter);
     },
     {{Free(-200, -200), Free(-100, -200)}},
     1,
     0,
     DrawOutcome::Refused},
    {"AShapeThatClosedNothingBeeps",
     [] {
       Mouse(-200, -200);
       Key(KeyD);
       Mouse(-100, -200);
       Key(KeyIns);
       Key(KeyEnter);
     },
     {{Free(-200, -200), Free(-100, -200)}},
     1,
     0,
     DrawOutcome::ClosedNothing},
};

class DrawingFlowTest : public DrawingTest, public testing::WithParamInterface<FlowCase> {};

TEST_P(DrawingFlowTest, PassesThePointsAndLeavesOnQAfterwards) {
  const FlowCase& c = GetParam();
  // Set here because SetUp has just cleared TheCalls, and Run is what reads it.
  TheCalls.closesAt = c.closesAt;
  TheCalls.outcome = c.outcome;
  c.script();
  Key(KeyQ);
  Run();
  // Has to hold before the loop below, which uses the same index for both lists.
  ASSERT_EQ(TheCalls.drawn.size(), c.drawn.size());
  for (size_t n = 0; n < c.drawn.size(); n++)
    EXPECT_TRUE(SamePoints(TheCalls.drawn[n], c.drawn[n]))
        << "got " << Describe(TheCalls.drawn[n]) << "\nwanted " << Describe(c.drawn[n]);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
  EXPECT_FALSE(DrawingUnderWay());
  EXPECT_EQ(EditMode, OBJ_THINGS);
  EXPECT_EQ(SaveChanges, 1) << "Q left the editor";
  EXPECT_EQ(LevelNow(), original_) << "the replaced DrawShape changes nothing";
  if (c.closesAt) {
    // Asked at least once before the area is closed and once when it is, so the editor asks while
    // points are being added and not only at the end.
    EXPECT_GE(TheCalls.closesAsked, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Flow, DrawingFlowTest, testing::ValuesIn(FlowCases),
                         [](const testing::TestParamInfo<FlowCase>& info) {
                           return std::string(info.param.name);
                         });

// The length shown is that of the band from the last point to the pointer, not of the whole
// drawing. With the grid on it is measured to the snapped point, so 88 by 80 gives 119 where 90 by
// 80 gave 120.
TEST_F(DrawingTest, TheTopBarShowsTheLengthAndTheBandFollowsThePointer) {
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid);
    SetUp();
    if (grid) Key(KeyG);  // 8
    Mouse(-200, -200);
    Key(KeyD);
    Mouse(-120, -200);
    Key(KeyIns);
    // Gives the band an older place that the next pass has to erase.
    Mouse(-120, -40);
    Mouse(-30, -120);  // 120.4 from (-120, -200); on the grid, (-32, -120): 118.9
    Key(KeyEnter);
    Key(KeyQ);
    Run();
    ASSERT_EQ(TheCalls.frames.size(), 1u);
    // The screen as FakeDraw saw it on Enter, while the drawing was still shown.
    const Frame& shot = TheCalls.frames[0];
    std::string expected = std::string("Editing Things on ") + "  Drawing " +
                           (grid ? "119  Grid 8 (-32, -120)" : "120");
    expected.resize(58, ' ');
    EXPECT_EQ(TextDiff(shot, 5, 3, expected, 15, 7), 0) << expected;
    // The line drawn so far, and the band from its end to the pointer, both
    // light cyan: the band's middle, and nothing left where the pointer was
    // a pass before.
    EXPECT_EQ(At(shot, PixX(-160), PixY(-200)), 11);
    // The band slopes, so its exact pixel at the middle depends on rounding. One light cyan pixel
    // in the 3 by 3 square round it is enough.
    const int bx = (PixX(-120) + PixX(-30)) / 2, by = (PixY(-200) + PixY(-120)) / 2;
    int cyan = 0;
    for (int y = by - 1; y <= by + 1; y++)
      for (int x = bx - 1; x <= bx + 1; x++) cyan += At(shot, x, y) == 11;
    EXPECT_GT(cyan, 0);
    int stale = 0;  // the band up to (-120, -40) was erased
    // These rows, 244 to 250, lie above the new band, which runs from row 259 up to 251, so light
    // cyan here could only come from the old one.
    for (int y = PixY(-50); y <= PixY(-110); y++) stale += At(shot, PixX(-120), y) == 11;
    EXPECT_EQ(stale, 0);
  }
}

}  // namespace

namespace {

// Far out on the map the grid's position does not fit beside the head and
// the length: it is left out whole, the spacing kept.
TEST_F(DrawingTest, APartOfTheTopBarThatDoesNotFitIsLeftOutWhole) {
  // Sets the view by hand and calls DrawMap directly, without the editor's loop, so that the head,
  // the length and the grid can be made too long together.
  InitGfx();
  EditMode = OBJ_VERTEXES;
  Scale = 20;
  OrigX = OrigY = -32000;
  PointerX = ScreenCentreX;
  PointerY = ScreenCentreY;
  GridStep = 256;
  StartDrawing();
  // -32000 is 125 * 256, so snapping leaves the first point where the pointer is.
  ASSERT_EQ(DrawingPoints()[0].at, (MapPoint{-32000, -32000}));
  PointerX = 639;  // (-25600, -27220) on the map: (-25600, -27136) on the grid
  PointerY = 0;
  DrawMap();
  const long length = std::lround(std::hypot(6400.0, 4864.0));
  // The text has 44 characters. The position, " (-25600, -27136)", would add 17 and make 61, more
  // than the 60 compared here; the blanks after "Grid 256" show that no piece of it was drawn.
  std::string bar = "Editing Vertexes on   Drawing " + std::to_string(length) + "  Grid 256";
  bar.resize(60, ' ');
  EXPECT_EQ(TextDiff(Snapshot(), 5, 3, bar, 15, 7), 0) << bar;
  // Nearer the middle of the map it all fits.
  OrigX = OrigY = 0;
  // Takes the length out of the bar, and leaves no drawing with its first point far outside the
  // new view.
  ThrowAwayDrawing();
  PointerX = ScreenCentreX;
  PointerY = ScreenCentreY;
  DrawMap();
  bar = "Editing Vertexes on   Grid 256 (0, 0)";
  bar.resize(60, ' ');
  EXPECT_EQ(TextDiff(Snapshot(), 5, 3, bar, 15, 7), 0) << bar;
  // No run of the editor follows to reset these globals, so the test does it for the ones after
  // it.
  ResetDrawingAndGrid();
  Scale = 10;
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The two rooms as a main WAD, for whole editing runs.
fixture::Wad TwoRoomsWad() {
  // The same vertexes and lines as in DrawingTest, so the positions used in its scripts pick the
  // same objects here.
  fixture::Wad w;
  w.AddLevel(
      "E1M1", fixture::Things({{-200, 200, 0, 1, 7}}),
      fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1},
                         {1, 2, 1, 0, 0, 1, -1},
                         {2, 3, 4, 0, 0, 2, 3},
                         {3, 0, 1, 0, 0, 4, -1},
                         {2, 4, 1, 0, 0, 5, -1},
                         {4, 5, 1, 0, 0, 6, -1},
                         {5, 3, 1, 0, 0, 7, -1}}),
      fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0},
                         {0, 0, "-", "-", "STARTAN3", 0},
                         {0, 0, "-", "-", "-", 0},
                         {0, 0, "-", "-", "-", 1},
                         {0, 0, "-", "-", "STARTAN3", 0},
                         {0, 0, "-", "-", "STARTAN3", 1},
                         {0, 0, "-", "-", "STARTAN3", 1},
                         {0, 0, "-", "-", "STARTAN3", 1}}),
      fixture::Vertexes({{-400, -400}, {-400, 400}, {0, 400}, {0, -400}, {400, 400}, {400, -400}}),
      fixture::Segs({{0, 1, 0, 0, 0, 0}}), fixture::Bytes{1, 0, 0, 0}, fixture::Bytes{9, 8, 7, 6},
      fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0},
                        {16, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}),
      fixture::Bytes{0xAA}, fixture::Bytes{1, 2, 3, 4});
  return w;
}

class DrawingRunTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir_ = fixture::TempDir("drawingrun");
    main_ = (dir_ / "main.wad").string();
    // Only the name is fixed here. The file comes into being when the editor saves, and the
    // recovery copy takes its name from it.
    patch_ = (dir_ / "new.wad").string();
    TwoRoomsWad().Write(main_);
    // Empties the buffer first, so that output from before does not end up in the capture.
    fflush(stdout);
    testing::internal::CaptureStdout();
    OpenMainWad(main_.c_str());
    testing::internal::GetCapturedStdout();
    MoveSpeed = 20;
  }
  void TearDown() override {
    TermGfx();
    fixture::ClearLevel();
    // The WADs are closed before their folder is removed.
    CloseWadFiles();
    fs::remove_all(dir_);
  }
  // A LINEDEFS or SECTORS entry's record count in a written WAD.
  static size_t Count(const std::string& file, size_t entry, size_t size) {
    // Entries count from the level's marker at 0, so 2 is LINEDEFS, 6 SSECTORS and 8 SECTORS. The
    // size is that of one record in the file: 14, 4 and 26 bytes.
    return fixture::ReadWadFile(file).entries.at(entry).data.size() / size;
  }
  fs::path dir_;
  std::string main_, patch_;
};

// The line between the rooms deleted with Backspace: the recovery copy
// holds the joined level at a stop, and Q saves it with the nodes built.
TEST_F(DrawingRunTest, ADeleteIsInTheRecoveryCopyAndTheSaveBuildsTheNodes) {
  // The block runs in a child process that the signal ends. The queue and the level of this
  // process stay untouched, but the files the child wrote remain to be looked at.
  EXPECT_EXIT(
      {
        Tabs(1);
        Mouse(0, 200);
        Key(KeyBackspace);
        headless::PushSignal(SIGTERM);
        Key(KeyQ);  // never reached
        EditLevel(1, 1, patch_.c_str());
      },
      testing::KilledBySignal(SIGTERM), "");
  // The recovery copy stands beside the patch file, with ".autosave" put before the extension.
  const std::string copy = (dir_ / "new.autosave.wad").string();
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(Count(copy, 2, 14), 6u) << "a line less";
  EXPECT_EQ(Count(copy, 8, 26), 1u) << "one sector";
  // Removed so that the second run starts without it, and the last check can tell that a normal
  // save leaves none behind.
  fs::remove(copy);

  // The same deletion again, now in this process and ended by Q. The rooms lie evenly about the
  // origin, so the start view fits PixX and PixY here too.
  Tabs(1);
  Mouse(0, 200);
  Key(KeyBackspace);
  Key(KeyQ);
  fflush(stdout);
  testing::internal::CaptureStdout();
  EditLevel(1, 1, patch_.c_str());
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(headless::QueueEmpty());
  EXPECT_NE(said.find("Building nodes for level E1M1...\n"), std::string::npos) << said;
  // The build must have succeeded, not just been announced by the line checked above.
  EXPECT_EQ(said.find("[Nodes not rebuilt"), std::string::npos) << said;
  EXPECT_EQ(Count(patch_, 2, 14), 6u);
  EXPECT_EQ(Count(patch_, 8, 26), 1u);
  EXPECT_GT(Count(patch_, 6, 4), 0u) << "sub-sectors built";
  EXPECT_FALSE(fs::exists(copy));
}

}  // namespace
