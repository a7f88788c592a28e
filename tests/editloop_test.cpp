// The map editor loop, driven by scripted keys and mouse states through the
// headless backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/keys.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/level_arrays.h"
#include "support/records.h"
#include "support/reset.h"

namespace {

using fixture::SetArray;

// The level's bounds are -1000 to 1000 on both axes, so the editor starts with
// the view at the origin and scale 10: the pixel (319 + x / 10, 239 - y / 10)
// is the map point (x, y).
int PixX(int mapX) { return 319 + mapX / 10; }
int PixY(int mapY) { return 239 - mapY / 10; }

constexpr uint16_t KeyQ = 0x1071;
constexpr uint16_t KeyK = 0x254B;
constexpr uint16_t KeyLowerK = 0x256B;
constexpr uint16_t KeyPlus = 0x0D2B;
constexpr uint16_t KeyEquals = 0x0D3D;
constexpr uint16_t KeyMinus = 0x0C2D;
constexpr uint16_t KeyUnderscore = 0x0C5F;

// Nothing lies near the middle of the map, so the pointer starts over nothing.
//
//   things: t0 (-300, 300), t1 (300, -300)
//   vertexes: v0 (100, 0), v1 (300, 0), v2 (300, 200)
//   segments: s0 v0->v1, s1 v1->v2, s2 v2->v0, s3 v1->vertex 99 (broken),
//             s4 vertex -5->v1 (broken); every angle starts at a stale value
//   line definition: l0 v0->v1 with side definition 0 of sector 0
class EditorLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    SetArray(TheLevel.Things, TheLevel.NumThings, {{-300, 300, 0, 3001, 7}, {300, -300, 90, 1, 7}});
    SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, {{100, 0}, {300, 0}, {300, 200}});
    SetArray(TheLevel.Segs, TheLevel.NumSegs,
             {{0, 1, 1111, 0, 0, 0},
              {1, 2, 2222, 0, 0, 0},
              {2, 0, 3333, 0, 0, 0},
              {1, 99, 4444, 0, 0, 0},
              {-5, 1, 5555, 0, 0, 0}});
    SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs, {{0, 1, 0, 0, 0, 0, -1}});
    SideDef side{};
    side.sector = 0;
    SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, {side});
    SetArray(TheLevel.Sectors, TheLevel.NumSectors, std::vector<Sector>(1));
    TheLevel.MinX = TheLevel.MinY = -1000;
    TheLevel.MaxX = TheLevel.MaxY = 1000;
    MoveSpeed = 20;
    DefType = 3004;
    DefAngle = 270;
    DefWhen = 7;
    CurObject = LastObject = -1;
  }
  void TearDown() override {
    TermGfx();
    ForgetLevelData();
    MoveSpeed = 20;
    DefType = 3004;
    DefAngle = 270;
    DefWhen = 7;
  }

  // Opens the screen, looks for the mouse and runs the loop on the script
  // queued so far, as the editing run does.
  void Run(bool mouse) {
    headless::SetMousePresent(mouse);
    InitGfx();
    CheckMouseDriver();
    EditorLoop();
    TermGfx();
    EXPECT_TRUE(headless::QueueEmpty()) << "the loop ended before the script did";
  }
};

TEST_F(EditorLoopTest, StartsFromTheMiddleOfTheBoundsEveryRun) {
  // Bounds whose middle is negative and odd: the division truncates toward 0.
  TheLevel.MinX = -2001;
  TheLevel.MaxX = 1000;
  TheLevel.MinY = -10;
  TheLevel.MaxY = 3001;
  OrigX = OrigY = 12345;
  Scale = 3;
  EditMode = OBJ_SECTORS;
  DragObject = 1;
  MadeChanges = 1;
  SaveChanges = 0;
  PointerX = PointerY = 5;
  MoveSpeed = 1;
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(OrigX, -500);
  EXPECT_EQ(OrigY, 1495);
  EXPECT_EQ(Scale, 10);
  EXPECT_EQ(EditMode, OBJ_THINGS);
  EXPECT_EQ(DragObject, 0);
  EXPECT_EQ(MadeChanges, 0);
  EXPECT_EQ(SaveChanges, 1);
  EXPECT_EQ(PointerX, 319);
  EXPECT_EQ(PointerY, 239);
  EXPECT_EQ(MoveSpeed, 1) << "the move speed carries over from the previous run";
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST_F(EditorLoopTest, PlacesAndShowsTheMousePointerAtTheStart) {
  headless::PushMouse(100, 100, 0);  // read on the first pass, after placing
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(UseMouse, 1);
  EXPECT_EQ(PointerX, 100);
  EXPECT_EQ(PointerY, 100);
  EXPECT_TRUE(headless::PointerShown());
  EXPECT_EQ(headless::MouseShowLevel(), 1) << "the loop shows the pointer once and leaves it";
}

TEST_F(EditorLoopTest, PlacesTheMouseBeforeTheFirstRead) {
  headless::PushKey(KeyQ);
  Run(true);  // the mouse starts at (0, 0) after the reset
  EXPECT_EQ(PointerX, 319);
  EXPECT_EQ(PointerY, 239);
}

struct KeyCase {
  const char* name;
  std::vector<uint16_t> keys;  // before Q
  int scale, editMode, moveSpeed, beeps;
};

class EditorKeyTest : public EditorLoopTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeyTest, ChangesTheViewAndTheMode) {
  const KeyCase& c = GetParam();
  for (uint16_t k : c.keys) headless::PushKey(k);
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(Scale, c.scale);
  EXPECT_EQ(EditMode, c.editMode);
  EXPECT_EQ(MoveSpeed, c.moveSpeed);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
  EXPECT_EQ(MadeChanges, 0);
}

std::vector<uint16_t> Repeat(uint16_t key, int n) { return std::vector<uint16_t>(size_t(n), key); }
std::vector<uint16_t> Join(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorKeyTest,
    testing::Values(
        KeyCase{"ZoomInToOne", Repeat(KeyPlus, 9), 1, 1, 20, 0},
        KeyCase{"ZoomInPastOneBeeps", Repeat(KeyPlus, 10), 1, 1, 20, 1},
        KeyCase{"EqualsZoomsIn", Repeat(KeyEquals, 11), 1, 1, 20, 2},
        KeyCase{"ZoomOutToTwenty", Repeat(KeyMinus, 10), 20, 1, 20, 0},
        KeyCase{"ZoomOutPastTwentyBeeps", Repeat(KeyMinus, 11), 20, 1, 20, 1},
        KeyCase{"UnderscoreZoomsOut", Repeat(KeyUnderscore, 11), 20, 1, 20, 1},
        KeyCase{"TabGoesForward", {KeyTab}, 10, 2, 20, 0},
        KeyCase{"TabFromSectorsGivesThings", Repeat(KeyTab, 6), 10, 1, 20, 0},
        KeyCase{"FiveTabsGiveSectors", Repeat(KeyTab, 5), 10, 6, 20, 0},
        KeyCase{"ShiftTabFromThingsGivesSectors", {KeyShiftTab}, 10, 6, 20, 0},
        KeyCase{"ShiftTabGoesBack", Repeat(KeyShiftTab, 2), 10, 5, 20, 0},
        KeyCase{"CtrlIIsTab", {0x1709}, 10, 2, 20, 0},
        KeyCase{"SpaceTogglesTheSpeed", {KeySpace}, 10, 1, 1, 0},
        KeyCase{"SpaceTwiceRestoresIt", {KeySpace, KeySpace}, 10, 1, 20, 0},
        KeyCase{"LowerCaseKBeeps", {KeyLowerK}, 10, 1, 20, 1},
        KeyCase{"UnusedKeysBeep", {0x2D78 /* x */, 0x3C00 /* F2 */, KeyBackspace}, 10, 1, 20, 3},
        KeyCase{"EnterOnAVertexBeeps", Join(Repeat(KeyTab, 3), {KeyEnter}), 10, 4, 20, 1},
        KeyCase{"EnterOnASegmentBeeps", Join(Repeat(KeyTab, 4), {KeyEnter}), 10, 5, 20, 1},
        KeyCase{"DelOverNothingBeeps", {KeyDel}, 10, 1, 20, 1},
        KeyCase{"KeypadDecimalPointOverNothingBeeps", {0x532E}, 10, 1, 20, 1}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(EditorLoopTest, ModeChangeForgetsTheLastObject) {
  LastObject = 5;
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(LastObject, 5) << "nothing under the pointer leaves LastObject alone";

  LastObject = 5;
  headless::PushKey(KeyShiftTab);
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(LastObject, -1);
}

// The arrow keys move the pointer only while it stays on the screen; with the
// mouse, the mouse position is what they are tested against.
struct ArrowCase {
  const char* name;
  int x, y;
  uint16_t key;
  bool beeps;
};

class EditorArrowTest : public EditorLoopTest, public testing::WithParamInterface<ArrowCase> {};

TEST_P(EditorArrowTest, BeepsAtTheEdgeOfTheScreen) {
  const ArrowCase& c = GetParam();
  headless::PushMouse(c.x, c.y, 0);
  headless::PushKey(c.key);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(headless::BeepCount(), c.beeps ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Arrows, EditorArrowTest,
                         testing::Values(ArrowCase{"UpAt19", 319, 19, KeyUp, true},
                                         ArrowCase{"UpAt20", 319, 20, KeyUp, false},
                                         ArrowCase{"DownAt460", 319, 460, KeyDown, true},
                                         ArrowCase{"DownAt459", 319, 459, KeyDown, false},
                                         ArrowCase{"LeftAt19", 19, 239, KeyLeft, true},
                                         ArrowCase{"LeftAt20", 20, 239, KeyLeft, false},
                                         ArrowCase{"RightAt620", 620, 239, KeyRight, true},
                                         ArrowCase{"RightAt619", 619, 239, KeyRight, false},
                                         ArrowCase{"KeypadEightIsUp", 319, 5, 0x4838, true}),
                         [](const testing::TestParamInfo<ArrowCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(EditorLoopTest, KeyboardPointerIsPushedBackFromTheMargin) {
  // Eleven steps up from 239 reach 19, inside the top margin: the pointer
  // goes back by one step and the map scrolls up once.
  for (int i = 0; i < 11; i++) headless::PushKey(KeyUp);
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(PointerY, 39);
  EXPECT_EQ(OrigY, 400);
  EXPECT_EQ(OrigX, 0);
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST_F(EditorLoopTest, KeyboardPointerIsErasedAndRedrawnAroundEveryKey) {
  // The cross is drawn by exclusive-or: erased before each key and drawn
  // again after it. Q erases it and ends the loop, so neither the old nor
  // the new place keeps a trace; a missing erase or draw would leave one.
  headless::PushKey(KeyRight);
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(PointerX, 339);
  EXPECT_EQ(FramePixel(339 - 10, 239 - 10), 0);
  EXPECT_EQ(FramePixel(319 - 10, 239 - 10), 0);
}

struct EdgeCase {
  const char* name;
  int x, y;
  int origX, origY;
};

class EditorEdgeTest : public EditorLoopTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(EditorEdgeTest, ScrollsUntilTheBound) {
  // Each pass scrolls 2 * 20 * 10 = 400 map units while the middle of the
  // view has not reached the bound at 1000: three passes, then it stops.
  const EdgeCase& c = GetParam();
  for (int i = 0; i < 8; i++) headless::PushMouse(c.x, c.y, 0);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(OrigX, c.origX);
  EXPECT_EQ(OrigY, c.origY);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EditorEdgeTest,
    testing::Values(EdgeCase{"Top", 319, 29, 0, 1200}, EdgeCase{"Bottom", 319, 450, 0, -1200},
                    EdgeCase{"Left", 29, 239, -1200, 0}, EdgeCase{"Right", 610, 239, 1200, 0},
                    EdgeCase{"TopLeftCorner", 10, 10, -1200, 1200},
                    EdgeCase{"BottomRightCorner", 630, 470, 1200, -1200},
                    EdgeCase{"InsideTheMargins", 30, 449, 0, 0},
                    EdgeCase{"InsideTheMarginsRight", 609, 30, 0, 0}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// A pointer that leaves the window is read where it left it, in a margin;
// the map does not scroll until it is back in the window. Each pass inside
// the margin scrolls 400 map units, and the pass that reads the last state
// handles Q before it would scroll.
struct OutsideCase {
  const char* name;
  std::vector<std::vector<int>> states;  // x, y, inside, times
  int origX, origY;
};

class EditorOutsideTest : public EditorLoopTest, public testing::WithParamInterface<OutsideCase> {};

TEST_P(EditorOutsideTest, ScrollsOnlyWhileThePointerIsInTheWindow) {
  const OutsideCase& c = GetParam();
  for (const std::vector<int>& s : c.states)
    for (int i = 0; i < s[3]; i++) headless::PushMouse(s[0], s[1], 0, s[2] != 0);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(OrigX, c.origX);
  EXPECT_EQ(OrigY, c.origY);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EditorOutsideTest,
    testing::Values(
        OutsideCase{"LeftAcrossTheRightEdge", {{639, 239, 0, 8}}, 0, 0},
        OutsideCase{"LeftAcrossTheBottomEdge", {{319, 479, 0, 8}}, 0, 0},
        OutsideCase{"LeftAcrossTheCorner", {{639, 479, 0, 8}}, 0, 0},
        OutsideCase{"LeftAcrossTheTopLeftCorner", {{0, 0, 0, 8}}, 0, 0},
        OutsideCase{"ComesBackIntoTheMargin", {{639, 239, 0, 4}, {639, 239, 1, 3}}, 800, 0},
        OutsideCase{"LeavesWhileScrolling", {{319, 479, 1, 2}, {319, 479, 0, 6}}, 0, -800}),
    [](const testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.name); });

TEST_F(EditorLoopTest, EdgeScrollStepFollowsSpeedAndScale) {
  // At speed 1 and scale 5 a pass scrolls 2 * 1 * 5 = 10 map units. The
  // pass that reads the last mouse state handles Q and ends before it
  // scrolls, so four states give three scrolls.
  headless::PushKey(KeySpace);
  for (int i = 0; i < 5; i++) headless::PushKey(KeyPlus);
  for (int i = 0; i < 4; i++) headless::PushMouse(639, 239, 0);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(Scale, 5);
  EXPECT_EQ(OrigX, 30);
}

TEST_F(EditorLoopTest, EdgeScrollDoesNotWrapAtTheEndOfTheMapRange) {
  // The middle of the view starts at 32383, 384 short of the bound; one
  // scroll passes it, and must not wrap round to a negative origin that
  // would scroll on for ever.
  TheLevel.MinY = 32000;
  TheLevel.MaxY = 32767;
  TheLevel.MinX = -32768;
  TheLevel.MaxX = -32000;
  for (int i = 0; i < 5; i++) headless::PushMouse(5, 5, 0);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(OrigY, 32383 + 400);
  EXPECT_EQ(OrigX, -32384 - 400);
}

TEST_F(EditorLoopTest, InsKeyOverNothingInsertsADefaultThingAtThePointer) {
  DefType = 2001;
  DefAngle = 45;
  DefWhen = 4;
  headless::PushKey(KeyRight);  // pointer to pixel (339, 219): map (200, 200)
  headless::PushKey(KeyUp);
  headless::PushKey(KeyIns);
  headless::PushKey(KeyQ);
  Run(false);
  ASSERT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(TheLevel.Things[2], (Thing{200, 200, 45, 2001, 4}));
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(DragObject, 0);
}

TEST_F(EditorLoopTest, LeftClickOverNothingInsertsOneThing) {
  headless::PushMouse(PixX(-500), PixY(-600), 1);
  headless::PushMouse(PixX(-500), PixY(-600), 0);
  headless::PushMouse(PixX(-500), PixY(-600), 0);
  headless::PushKey(KeyQ);
  Run(true);
  ASSERT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(TheLevel.Things[2], (Thing{-500, -600, 270, 3004, 7}));
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(DragObject, 0);
}

TEST_F(EditorLoopTest, LeftButtonDragsAThingUntilReleased) {
  headless::PushMouse(PixX(-300), PixY(300), 1);  // press over t0
  headless::PushMouse(PixX(-200), PixY(300), 1);  // move with the button held
  headless::PushMouse(PixX(-100), PixY(100), 1);
  headless::PushMouse(PixX(-100), PixY(100), 0);  // release: the thing stays
  headless::PushMouse(PixX(500), PixY(500), 0);   // then the mouse moves on alone
  headless::PushKey(KeyQ);
  Run(true);
  ASSERT_EQ(TheLevel.NumThings, 2);
  EXPECT_EQ(TheLevel.Things[0].xpos, -100);
  EXPECT_EQ(TheLevel.Things[0].ypos, 100);
  EXPECT_EQ(TheLevel.Things[0].type, 3001);
  EXPECT_EQ(TheLevel.Things[1].xpos, 300) << "the other thing did not move";
  EXPECT_EQ(DragObject, 0);
  EXPECT_EQ(MadeChanges, 1);
}

TEST_F(EditorLoopTest, DragAwayAndBackStillCountsAsAChange) {
  headless::PushMouse(PixX(-300), PixY(300), 1);
  headless::PushMouse(PixX(0), PixY(0), 1);
  headless::PushMouse(PixX(-300), PixY(300), 1);
  headless::PushMouse(PixX(-300), PixY(300), 0);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(TheLevel.Things[0].xpos, -300);
  EXPECT_EQ(TheLevel.Things[0].ypos, 300);
  EXPECT_EQ(MadeChanges, 1);
}

TEST_F(EditorLoopTest, InsKeyPicksUpAndDropsAThing) {
  headless::PushMouse(PixX(300), PixY(-300), 0);
  headless::PushKey(KeyIns);  // pick up t1
  headless::PushMouse(PixX(310), PixY(-290), 0);
  headless::PushMouse(PixX(400), PixY(-200), 0);
  headless::PushKey(KeyIns);  // drop it
  headless::PushMouse(PixX(0), PixY(0), 0);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(TheLevel.Things[1].xpos, 400);
  EXPECT_EQ(TheLevel.Things[1].ypos, -200);
  EXPECT_EQ(TheLevel.NumThings, 2);
  EXPECT_EQ(DragObject, 0);
}

TEST_F(EditorLoopTest, PickingUpAThingCountsAsAChange) {
  // Once a drag has started, every pass puts the thing at the pointer and
  // marks the level changed, so Esc asks for a confirmation.
  headless::PushMouse(PixX(300), PixY(-300), 0);
  headless::PushKey(KeyIns);
  headless::PushKey(KeyEsc);
  headless::PushKeys("y");
  Run(true);
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(SaveChanges, 0);
  EXPECT_EQ(DragObject, 1);
}

struct DeleteCase {
  const char* name;
  bool rightButton;
};

class EditorDeleteTest : public EditorLoopTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(EditorDeleteTest, RemovesTheThingUnderThePointer) {
  headless::PushMouse(PixX(-300), PixY(300), 0);
  if (GetParam().rightButton) {
    headless::PushMouse(PixX(-300), PixY(300), 2);
    headless::PushMouse(PixX(-300), PixY(300), 0);
  } else {
    headless::PushKey(KeyDel);
  }
  headless::PushKey(KeyQ);
  Run(true);
  ASSERT_EQ(TheLevel.NumThings, 1);
  EXPECT_EQ(TheLevel.Things[0].type, 1) << "the thing behind the deleted one moved down";
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(headless::BeepCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Delete, EditorDeleteTest,
                         testing::Values(DeleteCase{"DelKey", false},
                                         DeleteCase{"RightButton", true}),
                         [](const testing::TestParamInfo<DeleteCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(EditorLoopTest, DelWhileDraggingDeletesAndEndsTheDrag) {
  headless::PushMouse(PixX(-300), PixY(300), 1);
  headless::PushMouse(PixX(-200), PixY(200), 1);
  headless::PushKey(KeyDel);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(TheLevel.NumThings, 1);
  EXPECT_EQ(DragObject, 0);
}

TEST_F(EditorLoopTest, InsAndDelInOtherModesMarkTheLevelChangedAndBeep) {
  headless::PushKey(KeyTab);  // LineDefs
  headless::PushKey(KeyIns);  // over nothing: InsertObject beeps
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(TheLevel.NumThings, 2);

  headless::Reset();
  headless::PushMouse(PixX(100), PixY(0), 0);  // over the start of l0
  headless::PushKey(KeyTab);
  headless::PushKey(KeyDel);  // DeleteObject beeps
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(TheLevel.NumLineDefs, 1);
}

// Enter on a thing opens the thing editor; "2" picks the angle menu and "1"
// its first line, North (90 degrees).
struct EnterCase {
  const char* name;
  int buttons;  // 0: the Enter key
};

class EditorEnterTest : public EditorLoopTest, public testing::WithParamInterface<EnterCase> {};

TEST_P(EditorEnterTest, StoresWhatTheThingEditorChanged) {
  headless::PushMouse(PixX(-300), PixY(300), 0);
  if (GetParam().buttons) {
    // Pressed and released before the menu answers: a right button still
    // held would leave the menu at once.
    headless::PushMouse(PixX(-300), PixY(300), GetParam().buttons);
    headless::PushMouse(PixX(-300), PixY(300), 0);
  } else {
    headless::PushKey(KeyEnter);
  }
  headless::PushKeys("21");
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(TheLevel.Things[0].angle, 90);
  EXPECT_EQ(TheLevel.Things[0].type, 3001);
  EXPECT_EQ(TheLevel.Things[0].when, 7);
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(DefAngle, 270);
  EXPECT_EQ(headless::BeepCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Enter, EditorEnterTest,
                         testing::Values(EnterCase{"EnterKey", 0}, EnterCase{"MiddleButton", 4},
                                         EnterCase{"LeftAndRightButtons", 3}),
                         [](const testing::TestParamInfo<EnterCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(EditorLoopTest, EnterWithTheSameValueLeavesTheLevelUnchanged) {
  headless::PushMouse(PixX(300), PixY(-300), 0);  // t1 faces North already
  headless::PushKey(KeyEnter);
  headless::PushKeys("21");
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(TheLevel.Things[1].angle, 90);
  EXPECT_EQ(MadeChanges, 0);
  EXPECT_EQ(SaveChanges, 1);
}

TEST_F(EditorLoopTest, EnterOverNothingEditsTheDefaultThing) {
  headless::PushKey(KeyEnter);
  headless::PushKeys("28");  // NorthWest, 135 degrees
  headless::PushKey(KeyIns);
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(DefAngle, 135);
  ASSERT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(TheLevel.Things[2].angle, 135) << "the next inserted thing gets the new default";
  EXPECT_EQ(TheLevel.Things[0].angle, 0);
}

TEST_F(EditorLoopTest, EnterInLineDefsModeAlwaysMarksTheLevelChanged) {
  headless::PushMouse(PixX(100), PixY(0), 0);
  headless::PushKey(KeyTab);
  headless::PushKey(KeyEnter);
  headless::PushKey(KeyEsc);  // leave the menu without a choice
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(TheLevel.LineDefs[0].flags1, 0);
}

// Vertexes mode: a vertex dragged and dropped with Ins gives new angles to
// the segments that start or end at it; dropped by a change of mode, not.
class EditorVertexDragTest : public EditorLoopTest {
 protected:
  void DragV1To(int x, int y) {
    for (int i = 0; i < 3; i++) headless::PushKey(KeyTab);
    headless::PushMouse(PixX(300), PixY(0), 0);
    headless::PushKey(KeyIns);
    headless::PushMouse(PixX(x), PixY(y), 0);
  }
};

TEST_F(EditorVertexDragTest, DropWithInsRecomputesTheAnglesOfItsSegments) {
  DragV1To(300, -200);
  headless::PushKey(KeyIns);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(TheLevel.Vertexes[1].x, 300);
  EXPECT_EQ(TheLevel.Vertexes[1].y, -200);
  // s0 from (100, 0) to (300, -200): 45 degrees below east, 65536 / 8
  // units, one short by the truncation of the conversion factor.
  EXPECT_EQ(TheLevel.Segs[0].angle, -8191);
  // s1 from (300, -200) to (300, 200): due north.
  EXPECT_EQ(TheLevel.Segs[1].angle, 16383);
  EXPECT_EQ(TheLevel.Segs[2].angle, 3333) << "a segment not at the vertex keeps its angle";
  EXPECT_EQ(TheLevel.Segs[3].angle, 4444) << "a segment to a vertex outside the array is skipped";
  EXPECT_EQ(TheLevel.Segs[4].angle, 5555) << "a segment from a vertex outside the array is skipped";
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(DragObject, 0);
}

TEST_F(EditorVertexDragTest, DropByTabKeepsTheOldAngles) {
  DragV1To(300, -200);
  headless::PushKey(KeyTab);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(TheLevel.Vertexes[1].y, -200);
  EXPECT_EQ(EditMode, OBJ_SEGS);
  EXPECT_EQ(DragObject, 0);
  EXPECT_EQ(TheLevel.Segs[0].angle, 1111);
  EXPECT_EQ(TheLevel.Segs[1].angle, 2222);
}

TEST_F(EditorVertexDragTest, LeftButtonReleaseDropsLikeIns) {
  for (int i = 0; i < 3; i++) headless::PushKey(KeyTab);
  headless::PushMouse(PixX(300), PixY(0), 1);
  headless::PushMouse(PixX(300), PixY(-200), 1);
  headless::PushMouse(PixX(300), PixY(-200), 0);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(TheLevel.Vertexes[1].y, -200);
  EXPECT_EQ(TheLevel.Segs[0].angle, -8191);
}

TEST_F(EditorLoopTest, DragInAModeThatCannotMoveHoldsTheObjectAndMarksAChange) {
  headless::PushMouse(PixX(100), PixY(0), 0);
  headless::PushKey(KeyTab);  // LineDefs: l0 starts under the pointer
  headless::PushKey(KeyIns);
  headless::PushMouse(PixX(-900), PixY(900), 0);
  headless::PushMouse(PixX(-800), PixY(900), 0);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(DragObject, 1);
  EXPECT_EQ(CurObject, 0) << "the dragged object stays current away from it";
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(TheLevel.Vertexes[0].x, 100);
}

TEST_F(EditorLoopTest, EscWithoutChangesEndsAtOnce) {
  headless::PushKey(KeyEsc);
  Run(true);  // a confirmation would wait on the empty queue
  EXPECT_EQ(SaveChanges, 0);
  EXPECT_EQ(MadeChanges, 0);
}

struct EscCase {
  const char* name;
  uint16_t answer;
  bool abandons;
};

class EditorEscTest : public EditorLoopTest, public testing::WithParamInterface<EscCase> {};

TEST_P(EditorEscTest, AsksBeforeThrowingAChangeAway) {
  headless::PushKey(KeyIns);  // a new thing: a change
  headless::PushKey(KeyEsc);
  headless::PushKey(GetParam().answer);
  if (!GetParam().abandons) headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(SaveChanges, GetParam().abandons ? 0 : 1);
  EXPECT_EQ(MadeChanges, 1);
  EXPECT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(headless::BeepCount(), 0) << "the answer is not a command";
  if (GetParam().abandons) {
    EXPECT_FALSE(headless::PointerShown()) << "the box hid the pointer";
    // The box is still on the screen: light grey with yellow text.
    EXPECT_EQ(FramePixel(85, 225), 7);
    int yellow = 0;
    for (int y = 232; y < 240; y++)
      for (int x = 91; x < 560; x++) yellow += FramePixel(x, y) == 14;
    EXPECT_GT(yellow, 100);
  } else {
    EXPECT_TRUE(headless::PointerShown());
    EXPECT_EQ(headless::MouseShowLevel(), 1);
    EXPECT_EQ(FramePixel(85, 225), 0) << "the map was repainted over the box";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Esc, EditorEscTest,
    testing::Values(EscCase{"UpperY", 0x1559, true}, EscCase{"LowerY", 0x1579, true},
                    EscCase{"N", 0x316E, false}, EscCase{"Esc", KeyEsc, false},
                    EscCase{"Enter", KeyEnter, false}, EscCase{"F1", KeyF1, false}),
    [](const testing::TestParamInfo<EscCase>& info) { return std::string(info.param.name); });

TEST_F(EditorLoopTest, QuitReportsWhetherAnythingChanged) {
  headless::PushKey(0x1051);  // Q
  Run(false);
  EXPECT_EQ(SaveChanges, 1);
  EXPECT_EQ(MadeChanges, 0);

  headless::PushKey(KeyIns);
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(SaveChanges, 1);
  EXPECT_EQ(MadeChanges, 1);
}

TEST_F(EditorLoopTest, KSwitchesToTheKeyboardPointerForTheRestOfTheRun) {
  headless::PushMouse(PixX(0), PixY(0), 0);
  headless::PushKey(KeyK);
  headless::PushKey(KeyRight);  // moves the keyboard pointer; no mouse read puts it back
  headless::PushKey(KeyIns);
  headless::PushKey(KeyQ);
  Run(true);
  EXPECT_EQ(UseMouse, 0);
  EXPECT_FALSE(headless::PointerShown());
  EXPECT_EQ(headless::MouseShowLevel(), 0) << "K hid the pointer the loop had shown";
  EXPECT_EQ(PointerX, 339) << "no mouse read put the pointer back";
  ASSERT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(TheLevel.Things[2].xpos, 200);
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST_F(EditorLoopTest, HelpWaitsForAKeyAndRepaints) {
  headless::PushKey(KeyF1);
  headless::PushKey(KeySpace);  // closes the help screen; not a command
  headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(MoveSpeed, 20) << "the key that closed the help was not handled by the editor";
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_EQ(RedrawMap, 0) << "the map was repainted after the help screen";
}

TEST_F(EditorLoopTest, DeletingTheLastThingLeavesAnEmptyLevelThatTakesANewOne) {
  headless::PushMouse(PixX(-300), PixY(300), 2);
  headless::PushMouse(PixX(300), PixY(-300), 0);
  headless::PushMouse(PixX(300), PixY(-300), 2);
  headless::PushMouse(PixX(300), PixY(-300), 0);
  headless::PushMouse(PixX(300), PixY(-300), 0);
  headless::PushMouse(PixX(300), PixY(-300), 1);
  headless::PushKey(KeyQ);
  Run(true);
  ASSERT_EQ(TheLevel.NumThings, 1);
  EXPECT_EQ(TheLevel.Things[0].type, 3004);
  EXPECT_EQ(TheLevel.Things[0].xpos, 300);
}

// The key table is tried in order, the first row that matches and whose
// condition holds acting: each key below keeps the meaning the editor gave it,
// also where its character and its scan code would match different rows.
// A key that closes the help (on either page) is not handed to the editor.
struct ScriptKey {
  uint16_t code;
  bool shifted = false;
};
struct OrderCase {
  const char* name;
  std::vector<ScriptKey> keys;  // Q follows unless the keys quit
  bool quits;
  int scale, editMode, pointerY, numThings, madeChanges, beeps;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class EditorKeyOrderTest : public EditorLoopTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(EditorKeyOrderTest, EachKeyKeepsItsMeaning) {
  const OrderCase& c = GetParam();
  for (const ScriptKey& k : c.keys) headless::PushKey(k.code, k.shifted);
  if (!c.quits) headless::PushKey(KeyQ);
  Run(false);
  EXPECT_EQ(SaveChanges, 1);
  EXPECT_EQ(Scale, c.scale);
  EXPECT_EQ(EditMode, c.editMode);
  EXPECT_EQ(MoveSpeed, 20);
  EXPECT_EQ(PointerX, 319);
  EXPECT_EQ(PointerY, c.pointerY);
  EXPECT_EQ(TheLevel.NumThings, c.numThings);
  EXPECT_EQ(MadeChanges, c.madeChanges);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
  EXPECT_EQ(DragObject, 0);
  EXPECT_EQ(RedrawMap, 0) << "the map was repainted after the last command";
  EXPECT_EQ(FramePixel(300, 110), 0) << "no help box is left on the map";
}

constexpr uint16_t KeypadPlus = 0x4E2B, KeypadMinus = 0x4A2D, KeypadTwo = 0x5032,
                   KeypadZero = 0x5230, KeypadPoint = 0x532E, KeypadEnter = 0xE00D,
                   CtrlEnter = 0x1C0A;

INSTANTIATE_TEST_SUITE_P(
    Order, EditorKeyOrderTest,
    testing::Values(
        // Q is told by its character before anything else is looked at.
        OrderCase{"QWithF1sScanCodeQuits", {{0x3B71}}, true, 10, 1, 239, 2, 0, 0},
        OrderCase{"QWithInssScanCodeQuits", {{0x5251}}, true, 10, 1, 239, 2, 0, 0},
        OrderCase{"KeypadPlusZoomsIn", {{KeypadPlus}}, false, 9, 1, 239, 2, 0, 0},
        OrderCase{"KeypadMinusZoomsOut", {{KeypadMinus}}, false, 11, 1, 239, 2, 0, 0},
        OrderCase{"KeypadTwoMovesDown", {{KeypadTwo}}, false, 10, 1, 259, 2, 0, 0},
        OrderCase{"ShiftedTabIsStillTab", {{KeyTab, true}}, false, 10, 2, 239, 2, 0, 0},
        OrderCase{"KeypadEnterIsEnter",
                  {{KeyTab}, {KeyTab}, {KeyTab}, {KeypadEnter}},
                  false,
                  10,
                  4,
                  239,
                  2,
                  0,
                  1},
        OrderCase{"CtrlEnterIsNoKey", {{CtrlEnter}}, false, 10, 1, 239, 2, 0, 1},
        OrderCase{"KeypadZeroInserts", {{KeypadZero}}, false, 10, 1, 239, 3, 1, 0},
        OrderCase{"KeypadPointDeletesWhatIsUnderThePointer",
                  {{KeyIns}, {KeypadPoint}},
                  false,
                  10,
                  1,
                  239,
                  2,
                  1,
                  0},
        OrderCase{"CtrlZUndoes", {{KeyIns}, {KeyCtrlZ}}, false, 10, 1, 239, 2, 0, 0},
        OrderCase{"CtrlZWithNothingToUndoBeeps", {{KeyCtrlZ}}, false, 10, 1, 239, 2, 0, 1},
        OrderCase{"CtrlShiftZRedoes",
                  {{KeyIns}, {KeyCtrlZ}, {KeyCtrlZ, true}},
                  false,
                  10,
                  1,
                  239,
                  3,
                  1,
                  0},
        OrderCase{"ShiftedCtrlYRedoes",
                  {{KeyIns}, {KeyCtrlZ}, {KeyCtrlY, true}},
                  false,
                  10,
                  1,
                  239,
                  3,
                  1,
                  0},
        OrderCase{
            "CtrlShiftZWithNothingToRedoBeeps", {{KeyCtrlZ, true}}, false, 10, 1, 239, 2, 0, 1},
        // F1, F1 and a key: the help's two pages, then back in the editor
        // with nothing changed by the key that closed the second page.
        OrderCase{"HelpBothPagesThenIns", {{KeyF1}, {KeyF1}, {KeyIns}}, false, 10, 1, 239, 2, 0, 0},
        OrderCase{"HelpBothPagesThenF1", {{KeyF1}, {KeyF1}, {KeyF1}}, false, 10, 1, 239, 2, 0, 0},
        OrderCase{"HelpBothPagesThenTab", {{KeyF1}, {KeyF1}, {KeyTab}}, false, 10, 1, 239, 2, 0, 0},
        OrderCase{"HelpBothPagesThenCtrlZ",
                  {{KeyIns}, {KeyF1}, {KeyF1}, {KeyCtrlZ}},
                  false,
                  10,
                  1,
                  239,
                  3,
                  1,
                  0},
        OrderCase{"HelpFirstPageThenPlus", {{KeyF1}, {KeyPlus}}, false, 10, 1, 239, 2, 0, 0},
        OrderCase{"HelpBothPagesThenQKeepsEditing",
                  {{KeyF1}, {KeyF1}, {KeyQ}},
                  false,
                  10,
                  1,
                  239,
                  2,
                  0,
                  0}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A row's match: by character, one or two of them, whatever the scan code;
// or by scan code, whatever the character. A key that types no character
// matches no row told by a character.
TEST(KeyMatchTest, ByCharacterOrByScanCode) {
  struct Case {
    KeyMatch match;
    uint16_t key;
    bool matches;
  };
  const Case cases[] = {
      {ByChar('+', '='), 0x0D2B, true},          // +
      {ByChar('+', '='), 0x0D3D, true},          // =
      {ByChar('+', '='), 0x4E2B, true},          // keypad +
      {ByChar('+', '='), 0x0D2D, false},         // -
      {ByChar('K'), 0x256B, false},              // k
      {ByChar('K'), 0x2500, false},              // no character
      {ByChar(CharCode(KeyTab)), 0x1709, true},  // Ctrl-I
      {ByChar(CharCode(KeyTab)), KeyShiftTab, false},
      {ByScan(ScanCode(KeyF1)), KeyF1, true},
      {ByScan(ScanCode(KeyF1)), 0x3B71, true},   // any character
      {ByScan(ScanCode(KeyF1)), 0x003B, false},  // the scan code's number as a character
      {ByScan(ScanCode(KeyIns)), 0x5230, true},  // keypad 0
      {ByScan(ScanCode(KeyShiftTab)), KeyTab, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.key);
    EXPECT_EQ(KeyMatches(c.match, c.key), c.matches);
  }
}

}  // namespace
