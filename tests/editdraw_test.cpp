// The map display, checked pixel by pixel through the headless backend: what
// each mode draws and in which colour, the highlight, the boxes and every
// text in them, rendered again with the same font at the same place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/level_arrays.h"
#include "support/records.h"
#include "support/reset.h"
#include "support/screen.h"
#include "wad/masterdir.h"

namespace {

using fixture::ClearLevel;
using fixture::SetArray;

using fixture::At;
using fixture::Frame;
using fixture::Sect;
using fixture::SetName;
using fixture::Side;
using fixture::Snapshot;
using fixture::TextDiff;

struct Text {
  int x, y;
  std::string text;
};
struct Pixel {
  int x, y;
  int colour;
};

// Screen pixels of the fixture below, at scale 1 with the view at the origin:
// map (x, y) is pixel (319 + x, 239 - y).
constexpr Pixel L0Mid{169, 239, 0}, L1Mid{219, 189, 0}, L2Mid{169, 139, 0}, L3Mid{369, 339, 0},
    L4Mid{319, 39, 0};
constexpr Pixel L3Barb{387, 323, 0};    // upper barb of the arrow head at v5
constexpr Pixel V4Cross{324, 334, 0};   // on the vertex cross at v4
constexpr Pixel V4Square{299, 339, 0};  // left edge of the selection square at v4
constexpr Pixel T0Plus{474, 139, 0};    // on the thing mark of thing 0
constexpr Pixel T0Square{449, 139, 0};  // left edge of the selection square of thing 0
constexpr Pixel T1Plus{469, 194, 0};    // on the thing mark of thing 1
constexpr Pixel G0Mid{369, 339, 0}, G1Mid{169, 239, 0};

Pixel P(Pixel p, int colour) { return {p.x, p.y, colour}; }

//   v3 (-200,100) <--L2-- v2 (-100,100)     t0 (150,100)
//                           ^
//                           L1
//   v0 (-200,0) ---L0---> v1 (-100,0)       t1 (150,45)
//
//                 v4 (0,-100) ---L3---> v5 (100,-100)
// and L4, a long line at y = 200 whose ends lie far outside the screen.
void BuildLevel() {
  SetArray(TheLevel.Vertexes, TheLevel.NumVertexes,
           {{-200, 0},
            {-100, 0},
            {-100, 100},
            {-200, 100},
            {0, -100},
            {100, -100},
            {-30000, 200},
            {30000, 200}});
  // start, end, flags1, flags2, tag, sidedef1, sidedef2
  SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs,
           {{0, 1, 1, 0, 0, 0, -1},
            {1, 2, 0, 0, 0, 1, 2},
            {2, 3, 4, 0, 0, 3, -1},
            {4, 5, 16, 2, 7, 4, -1},
            {6, 7, 0, 0, 0, 4, -1}});
  SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs,
           {Side(0, 0, "-", "-", "STARTAN3", 0), Side(0, 0, "-", "-", "STARTAN3", 1),
            Side(16, -8, "SW1", "-", "BIGDOOR1", 0), Side(0, 0, "-", "-", "STARTAN3", 1),
            Side(0, 0, "-", "-", "STARTAN3", 2)});
  SetArray(TheLevel.Sectors, TheLevel.NumSectors,
           {Sect(-16, 128, "FLOOR4_8", "CEIL3_5", 160, 9, 3),
            Sect(0, 72, "FLAT1", "FLAT1", 255, 0, 0), Sect(8, 8, "NUKAGE1", "F_SKY1", 96, 16, 0)});
  // start, end, angle, linedef, flip, flags
  SetArray(TheLevel.Segs, TheLevel.NumSegs, {{4, 5, 0, 3, 0, 0}, {1, 0, 0, 0, 1, 0}});
  // xpos, ypos, angle, type, when
  SetArray(TheLevel.Things, TheLevel.NumThings, {{150, 100, 90, 3001, 5}, {150, 45, 0, 2035, 7}});
}

class DrawTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    InitGfx();
    BuildLevel();
    memset(&levelNode, 0, sizeof levelNode);
    SetName(levelNode.dir.name, "E1M1");
    TheLevel.Level = &levelNode;
    OrigX = 0;
    OrigY = 0;
    Scale = 1;
    UseMouse = 0;
    PointerX = 600;  // the keyboard pointer, away from everything checked
    PointerY = 200;
    DefType = 3004;
    DefAngle = 270;
    DefWhen = 7;
    RedrawMap = 1;
  }
  void TearDown() override {
    TermGfx();
    ClearLevel();
  }
  MasterDirectory levelNode{};
};

struct DrawCase {
  const char* name;
  ObjectType mode;
  int cur, last;
  std::vector<Text> texts;  // black on the light grey box
  std::vector<Pixel> pixels;
};
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

const char* ModeName(int mode) {
  static const char* const names[] = {"",         "Things",   "LineDefs", "SideDefs",
                                      "Vertexes", "Segments", "Sectors"};
  return names[mode];
}

class DrawCases : public DrawTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(DrawCases, FrameHoldsWhatTheModeShows) {
  const DrawCase& c = GetParam();
  EditMode = c.mode;
  CurObject = c.cur;
  LastObject = c.last;
  DrawMap();
  EXPECT_EQ(RedrawMap, 0);
  const Frame shot = Snapshot();
  for (const Pixel& p : c.pixels)
    EXPECT_EQ(At(shot, p.x, p.y), p.colour) << "pixel (" << p.x << ", " << p.y << ")";
  // The status bar, white on grey, in every mode.
  EXPECT_EQ(TextDiff(shot, 5, 3, std::string("Editing ") + ModeName(c.mode) + " on E1M1", 15, 7),
            0);
  EXPECT_EQ(TextDiff(shot, 499, 3, "Press F1 for Help", 15, 7), 0);
  for (const Text& t : c.texts)
    EXPECT_EQ(TextDiff(shot, t.x, t.y, t.text, 0, 7), 0) << '"' << t.text << '"';
}

// The bevels of the boxes: outer top-left white, outer bottom-right dark grey,
// and the inner ring of a box larger than 20 pixels.
std::vector<Pixel> Bevel(int xs, int ys, int xe, int ye) {
  std::vector<Pixel> v = {{xs, ys, 15},     {xs + 1, ys + 1, 15}, {xs + 5, ys, 15},
                          {xs, ys + 5, 15}, {xe - 1, ye - 1, 8},  {xe - 1, ys + 5, 8}};
  v.push_back({xe, ys + 5, 8});
  return v;
}
template <class... V>
std::vector<Pixel> Join(std::vector<Pixel> a, const V&... rest) {
  (a.insert(a.end(), rest.begin(), rest.end()), ...);
  return a;
}

const std::vector<Pixel> NoLeftBox = {{0, 440, 0}, {1, 470, 0}, {100, 460, 0}, {150, 400, 0}};
const std::vector<Pixel> NoThingFrame = {
    {446, 450, 0}, {639, 450, 0}, {500, 433, 0}, {500, 479, 0}};

INSTANTIATE_TEST_SUITE_P(
    Modes, DrawCases,
    testing::Values(
        DrawCase{"ThingsDefault",
                 OBJ_THINGS,
                 -1,
                 -1,
                 {{451, 438, "DEFAULT THING Info"},
                  {451, 448, "Type:  Trooper"},
                  {451, 458, "Angle: South"},
                  {451, 468, "When:  D12 D3 D4 "}},
                 Join({P(L0Mid, 15),
                       P(L1Mid, 7),
                       P(L2Mid, 7),
                       P(L3Mid, 7),
                       P(L4Mid, 7),
                       P(L3Barb, 0),
                       P(V4Cross, 0),
                       P(T0Plus, 12),
                       P(T1Plus, 15),
                       P(T0Square, 0),
                       {636, 440, 7}},
                      Bevel(447, 434, 638, 478), NoThingFrame)},
        DrawCase{"ThingsSelected",
                 OBJ_THINGS,
                 0,
                 -1,
                 {{451, 438, "THING at (150, 100)"},
                  {451, 448, "Type:  Imp"},
                  {451, 458, "Angle: North"},
                  {451, 468, "When:  D12 D4 "}},
                 Join({P(T0Plus, 12),
                       P(T0Square, 14),
                       {489, 150, 14},
                       {470, 119, 14},
                       {446, 450, 12},
                       {639, 450, 12},
                       {500, 433, 12},
                       {500, 479, 12},
                       {446, 433, 12},
                       {639, 479, 12}},
                      Bevel(447, 434, 638, 478))},
        DrawCase{"LineDefsBeforeAnyPick",
                 OBJ_LINEDEFS,
                 -1,
                 -1,
                 {},
                 Join({P(L0Mid, 15), P(L1Mid, 15), P(L2Mid, 15), P(L3Mid, 15), P(L3Barb, 15),
                       P(T0Plus, 7), P(T1Plus, 7)},
                      NoLeftBox, NoThingFrame)},
        DrawCase{"LineDefsSelected",
                 OBJ_LINEDEFS,
                 3,
                 3,
                 {{5, 440, "SELECTED LINEDEF Info"},
                  {5, 450, "Flags 1:    16"},
                  {5, 460, "Flags 2:    2"},
                  {5, 470, "Sector tag: 7"}},
                 Join({P(L3Mid, 14), P(L3Barb, 14), P(L2Mid, 15)}, Bevel(0, 435, 176, 480))},
        DrawCase{"LineDefsLast",
                 OBJ_LINEDEFS,
                 -1,
                 3,
                 {{5, 440, "LAST LINEDEF Info"},
                  {5, 450, "Flags 1:    16"},
                  {5, 460, "Flags 2:    2"},
                  {5, 470, "Sector tag: 7"}},
                 Join({P(L3Mid, 15), P(L3Barb, 15)}, Bevel(0, 435, 176, 480))},
        DrawCase{"SideDefsBeforeAnyPick",
                 OBJ_SIDEDEFS,
                 -1,
                 -1,
                 {},
                 Join({P(L0Mid, 15), P(L1Mid, 7), P(L3Barb, 0)}, NoLeftBox)},
        // Side 2 is the second side of L1: L1 is highlighted through it.
        DrawCase{"SideDefsSelected",
                 OBJ_SIDEDEFS,
                 2,
                 2,
                 {{5, 420, "SELECTED SIDEDEF Info"},
                  {5, 430, "X offset:       16"},
                  {5, 440, "Y offset:       -8"},
                  {5, 450, "Normal texture: BIGDOOR1"},
                  {5, 460, "Texture above:  SW1"},
                  {5, 470, "Texture below:  -"}},
                 Join({P(L1Mid, 14), P(L0Mid, 15), P(L2Mid, 7)}, Bevel(0, 415, 200, 480))},
        DrawCase{"SideDefsLast",
                 OBJ_SIDEDEFS,
                 -1,
                 2,
                 {{5, 420, "LAST SIDEDEF Info"}, {5, 450, "Normal texture: BIGDOOR1"}},
                 Join({P(L1Mid, 7)}, Bevel(0, 415, 200, 480))},
        DrawCase{"VertexesNone",
                 OBJ_VERTEXES,
                 -1,
                 -1,
                 {},
                 Join({P(V4Cross, 10), P(V4Square, 0), P(L0Mid, 15), P(L1Mid, 7), P(T0Plus, 7)},
                      NoLeftBox, NoThingFrame)},
        DrawCase{"VertexesSelected",
                 OBJ_VERTEXES,
                 4,
                 4,
                 {},
                 Join({P(V4Cross, 10), P(V4Square, 14), {339, 330, 14}}, NoLeftBox)},
        DrawCase{
            "SegmentsNone",
            OBJ_SEGS,
            -1,
            -1,
            {},
            Join({P(G0Mid, 10), P(G1Mid, 11), P(L1Mid, 0), P(L2Mid, 0), P(L4Mid, 0), P(T0Plus, 7)},
                 NoLeftBox)},
        DrawCase{"SegmentsSelected",
                 OBJ_SEGS,
                 1,
                 1,
                 {},
                 Join({P(G1Mid, 14), P(G0Mid, 10), P(L1Mid, 0)}, NoLeftBox)},
        // Sector 0: L0 through its first side, L1 through its second.
        DrawCase{"SectorsSelected",
                 OBJ_SECTORS,
                 0,
                 0,
                 {{5, 400, "SELECTED SECTOR Info"},
                  {5, 410, "Floor height:  -16"},
                  {5, 420, "Ceil. height:  128"},
                  {5, 430, "Floor texture: FLOOR4_8"},
                  {5, 440, "Ceil. texture: CEIL3_5"},
                  {5, 450, "Light level:   160"},
                  {5, 460, "Special flags: 9"},
                  {5, 470, "LineDef tag:   3"}},
                 Join({P(L0Mid, 14), P(L1Mid, 14), P(L2Mid, 7), P(L3Mid, 7), P(L4Mid, 7)},
                      Bevel(0, 395, 200, 480))},
        // Sector 1: L1 and L2 through their first sides; L0 has no second side.
        DrawCase{"SectorsSecondSideMissing",
                 OBJ_SECTORS,
                 1,
                 1,
                 {{5, 400, "SELECTED SECTOR Info"}, {5, 430, "Floor texture: FLAT1"}},
                 {P(L0Mid, 15), P(L1Mid, 14), P(L2Mid, 14), P(L3Mid, 7)}},
        DrawCase{"SectorsLast",
                 OBJ_SECTORS,
                 -1,
                 0,
                 {{5, 400, "LAST SECTOR Info"}, {5, 470, "LineDef tag:   3"}},
                 Join({P(L0Mid, 15), P(L1Mid, 7)}, Bevel(0, 395, 200, 480))},
        DrawCase{"SectorsBeforeAnyPick", OBJ_SECTORS, -1, -1, {}, NoLeftBox}),
    [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(DrawTest, TextCheckTellsWrongTextsApart) {
  EditMode = OBJ_THINGS;
  CurObject = 0;
  DrawMap();
  const Frame shot = Snapshot();
  EXPECT_GT(TextDiff(shot, 451, 438, "THING at (150, 101)", 0, 7), 0);
  EXPECT_GT(TextDiff(shot, 452, 438, "THING at (150, 100)", 0, 7), 0);
  EXPECT_GT(TextDiff(shot, 5, 3, "Editing LineDefs on E1M1", 15, 7), 0);
}

TEST_F(DrawTest, KeyboardPointerIsDrawnWhenNoMouse) {
  EditMode = OBJ_THINGS;
  PointerX = 600;
  PointerY = 200;
  DrawMap();
  EXPECT_EQ(FramePixel(585, 185), 14);
  EXPECT_EQ(FramePixel(615, 215), 14);
  EXPECT_EQ(FramePixel(585, 215), 14);
  EXPECT_EQ(FramePixel(600, 200), 0);  // both diagonals: exclusive-or leaves it
}

TEST_F(DrawTest, MousePointerIsHiddenAndShownAgain) {
  CheckMouseDriver();
  ASSERT_EQ(UseMouse, 1);
  ShowMousePointer();
  const int shown = headless::MouseShowLevel();
  EditMode = OBJ_THINGS;
  DrawMap();
  EXPECT_EQ(headless::MouseShowLevel(), shown);
  EXPECT_TRUE(headless::PointerShown());
  EXPECT_EQ(FramePixel(585, 185), 0);  // no keyboard pointer
  EXPECT_EQ(RedrawMap, 0);
}

TEST_F(DrawTest, RepaintStartsFromAClearScreen) {
  setfillstyle(SolidFill, 4);
  bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  EditMode = OBJ_SEGS;
  DrawMap();
  const Frame shot = Snapshot();
  int red = 0;
  for (uint8_t c : shot) red += c == 4;
  EXPECT_EQ(red, 0);
  EXPECT_EQ(At(shot, 10, 300), 0);
}

// A level whose records name vertexes, side definitions or sectors outside
// their arrays is drawn without them: such references are skipped, and an
// object number outside the current array draws no highlight and no box. The
// sanitizer build checks that nothing is read outside an array.
TEST_F(DrawTest, BrokenLevelIsDrawnWithoutReadingOutsideItsArrays) {
  ClearLevel();
  TheLevel.Level = &levelNode;
  SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, {{0, 0}, {100, 0}, {0, 100}, {100, 100}});
  SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs,
           {{0, 99, 1, 0, 0, 0, -1},  // end vertex beyond the array
            {-1, 1, 1, 0, 0, 0, -1},  // negative start vertex
            {0, 1, 0, 0, 0, 7, 5},    // both sides beyond the array
            {2, 3, 0, 0, 0, 0, 9}});  // first side's sector is beyond the array
  SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, {Side(0, 0, "-", "-", "-", 40)});
  SetArray(TheLevel.Sectors, TheLevel.NumSectors, {Sect(0, 0, "A", "B", 0, 0, 0)});
  SetArray(TheLevel.Segs, TheLevel.NumSegs, {{0, 50, 0, 0, 0, 0}, {2, 3, 0, 0, 1, 0}});
  SetArray(TheLevel.Things, TheLevel.NumThings, {{-100, -100, 0, 1, 7}});

  struct BadCase {
    ObjectType mode;
    int cur, last;
    int boxX, boxY, boxColour;  // a bevel pixel of the mode's box, 0 where none is drawn
    int lineColour;             // the good line from vertex 2 to vertex 3
  };
  const BadCase cases[] = {
      {OBJ_THINGS, 1, -1, 447, 434, 15, 7},  // box always there, as the default thing
      {OBJ_THINGS, 32767, -1, 447, 434, 15, 7},
      {OBJ_LINEDEFS, 4, 4, 0, 435, 0, 15},
      {OBJ_LINEDEFS, -1, 400, 0, 435, 0, 15},
      {OBJ_LINEDEFS, 0, 0, 0, 435, 15, 15},  // line 0's vertex is bad: box, no highlight
      {OBJ_SIDEDEFS, 7, 7, 0, 415, 0, 7},
      {OBJ_SIDEDEFS, 0, 0, 0, 415, 15, 14},  // side 0 is line 3's first side
      {OBJ_VERTEXES, 4, 4, 0, 435, 0, 7},
      {OBJ_SEGS, 2, 2, 0, 435, 0, 11},
      {OBJ_SEGS, 0, 0, 0, 435, 0, 11},  // segment 0's vertex is bad: no highlight
      {OBJ_SECTORS, 1, 1, 0, 395, 0, 7},
      {OBJ_SECTORS, 0, 0, 0, 395, 15, 7},  // no line has a good side in sector 0
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " cur " << c.cur << " last " << c.last);
    EditMode = c.mode;
    CurObject = c.cur;
    LastObject = c.last;
    DrawMap();
    EXPECT_EQ(FramePixel(c.boxX, c.boxY), c.boxColour);
    const int line = FramePixel(369, 139);
    EXPECT_EQ(line, c.lineColour);
    // No other highlight anywhere: yellow only in the keyboard pointer's
    // square and, where expected, along the good line and its arrow head.
    int stray = 0;
    for (int y = 13; y < ScreenHeight; y++)
      for (int x = 0; x < ScreenWidth; x++) {
        const bool pointer = x >= 585 && x <= 615 && y >= 185 && y <= 215;
        const bool good = line == 14 && x >= 319 && x <= 419 && y >= 123 && y <= 155;
        if (!pointer && !good) stray += FramePixel(x, y) == 14;
      }
    EXPECT_EQ(stray, 0);
  }
  EditMode = OBJ_THINGS;
  CurObject = 1;
  DrawMap();
  EXPECT_EQ(TextDiff(Snapshot(), 451, 438, "DEFAULT THING Info", 0, 7), 0);
}

TEST_F(DrawTest, StatusBarWithoutALevelNode) {
  TheLevel.Level = nullptr;
  EditMode = OBJ_VERTEXES;
  DrawMap();
  EXPECT_EQ(TextDiff(Snapshot(), 5, 3, "Editing Vertexes on ", 15, 7), 0);
}

// Freedoom's E1M1 in all six modes, at the editor's start view, with an object
// under the pointer near the middle of the screen. The frames are saved as
// PNG images in the build folder to be looked at.
class FreedoomDraw : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    OpenMainWad(FREEDOOM_WAD);
    ReadLevelData(1, 1);
    InitGfx();
  }
  void TearDown() override {
    TermGfx();
    ClearLevel();
    CloseWadFiles();
  }
};

// Reference points of the objects that picking looks at in `mode`.
std::vector<std::pair<int, int>> ReferencePoints(int mode) {
  std::vector<std::pair<int, int>> v;
  auto start = [&](int vertex) {
    if (vertex >= 0 && vertex < TheLevel.NumVertexes)
      v.push_back({TheLevel.Vertexes[vertex].x, TheLevel.Vertexes[vertex].y});
  };
  switch (mode) {
    case OBJ_THINGS:
      for (int i = 0; i < TheLevel.NumThings; i++)
        v.push_back({TheLevel.Things[i].xpos, TheLevel.Things[i].ypos});
      break;
    case OBJ_VERTEXES:
      for (int i = 0; i < TheLevel.NumVertexes; i++)
        v.push_back({TheLevel.Vertexes[i].x, TheLevel.Vertexes[i].y});
      break;
    case OBJ_SEGS:
      for (int i = 0; i < TheLevel.NumSegs; i++) start(TheLevel.Segs[i].start);
      break;
    default:
      for (int i = 0; i < TheLevel.NumLineDefs; i++) start(TheLevel.LineDefs[i].start);
      break;
  }
  return v;
}

TEST_F(FreedoomDraw, E1M1InEveryMode) {
  ASSERT_GT(TheLevel.NumLineDefs, 100);
  ASSERT_NE(TheLevel.Level, nullptr);
  OrigX = (TheLevel.MinX + TheLevel.MaxX) / 2;
  OrigY = (TheLevel.MinY + TheLevel.MaxY) / 2;
  Scale = 10;
  UseMouse = 0;
  for (int mode = 1; mode <= 6; mode++) {
    SCOPED_TRACE(ModeName(mode));
    EditMode = static_cast<ObjectType>(mode);
    LastObject = -1;
    // The object nearest the middle of the screen, as far as picking sees it.
    int best = -1, bestX = 319, bestY = 239;
    for (auto [x, y] : ReferencePoints(mode)) {
      const int sx = MapToScreenX(x), sy = MapToScreenY(y);
      const int d = abs(sx - 319) + abs(sy - 239);
      if (sx > 30 && sx < 609 && sy > 30 && sy < 380 && (best < 0 || d < best)) {
        best = d;
        bestX = sx;
        bestY = sy;
      }
    }
    ASSERT_GE(best, 0);
    PointerX = bestX;
    PointerY = bestY;
    GetCurObject();
    ASSERT_GE(CurObject, 0);
    DrawMap();
    const Frame shot = Snapshot();
    const std::string png = std::string(TEST_BUILD_DIR) + "/e1m1_" + ModeName(mode) + ".png";
    EXPECT_TRUE(headless::SavePng(png));
    EXPECT_TRUE(std::filesystem::exists(png));

    int count[16] = {};
    for (int y = 13; y < ScreenHeight; y++)
      for (int x = 0; x < ScreenWidth; x++) count[At(shot, x, y)]++;
    EXPECT_GT(count[14], 0);  // the highlight
    switch (mode) {
      case OBJ_THINGS:
        EXPECT_GT(count[12], 0);  // enemies
        EXPECT_GT(count[15], 0);  // impassable lines
        EXPECT_EQ(count[11], 0);
        break;
      case OBJ_VERTEXES:
        EXPECT_GT(count[10], 1000);
        break;
      case OBJ_SEGS:
        EXPECT_GT(count[10], 1000);
        EXPECT_GT(count[11], 1000);
        EXPECT_EQ(count[15], 0);  // no line definitions
        break;
      default:
        EXPECT_EQ(count[10], 0);
        EXPECT_EQ(count[11], 0);
        break;
    }
    EXPECT_EQ(TextDiff(shot, 5, 3, std::string("Editing ") + ModeName(mode) + " on E1M1", 15, 7),
              0);
  }
}

// Freedoom's DOOM II MAP07: a megasphere stands in the middle of the level,
// under the pointer at the start view, and the thing box names it from the
// DOOM II catalogue; the status bar names the map.
TEST(FreedoomDoom2Draw, Map07NamesItsThingsFromTheDoom2Catalogue) {
  headless::Reset();
  ClearLevel();
  CloseWadFiles();
  testing::internal::CaptureStdout();
  OpenMainWad(FREEDOOM2_WAD);
  ReadLevelData(0, 7);
  testing::internal::GetCapturedStdout();
  InitGfx();
  OrigX = (TheLevel.MinX + TheLevel.MaxX) / 2;
  OrigY = (TheLevel.MinY + TheLevel.MaxY) / 2;
  Scale = 10;
  UseMouse = 0;
  EditMode = OBJ_THINGS;
  LastObject = -1;
  PointerX = 319;
  PointerY = 239;
  GetCurObject();
  ASSERT_GE(CurObject, 0);
  EXPECT_EQ(TheLevel.Things[CurObject].type, 83);
  DrawMap();
  const Frame shot = Snapshot();
  EXPECT_TRUE(headless::SavePng(std::string(TEST_BUILD_DIR) + "/map07_things.png"));
  EXPECT_EQ(TextDiff(shot, 5, 3, "Editing Things on MAP07", 15, 7), 0);
  EXPECT_EQ(TextDiff(shot, 451, 448, "Type:  MegaSphere", 0, 7), 0);
  // The box is framed in the colour of the thing's class: a bonus.
  EXPECT_EQ(At(shot, 446, 433), 10);
  TermGfx();
  ClearLevel();
  CloseWadFiles();
}

}  // namespace
