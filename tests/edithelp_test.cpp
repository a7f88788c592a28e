// The help screen: its box and lines in each situation, checked by rendering
// every expected line again with the same font at the same place, the key
// that closes it, and the second page that F1 turns to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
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
#include "support/reset.h"
#include "support/screen.h"

namespace {

using fixture::ClearLevel;
using fixture::SetArray;

using fixture::At;
using fixture::Frame;
using fixture::Snapshot;
using fixture::TextDiff;

struct Line {
  int x, y;
  std::string text;
  int colour;
};

// The lines shown in every situation.
std::vector<Line> CommonLines() {
  return {{240, 122, "Varnel", 11},
          {150, 165, "Use the mouse or the cursor keys to move", 0},
          {150, 175, "around.  The map scrolls when the pointer", 0},
          {150, 185, "reaches the edge of the screen.", 0},
          {150, 205, "Other useful keys are:", 0},
          {150, 220, "Space - Change the move/scroll speed.", 0},
          {150, 230, "Esc   - Exit without saving changes.", 0},
          {150, 240, "Q     - Quit, saving changes.", 0},
          {150, 250, "+/-   - Change the map scale.", 0},
          {150, 300, "Enter - Edit the default/selected object.", 0},
          {150, 320, "You may also use the left mouse button to", 0},
          {150, 330, "insert/drag an object and the right mouse", 0},
          {150, 340, "button to delete any selected object.", 0},
          {150, 365, "Press any key to return to the editor...", 14}};
}

class HelpTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    InitGfx();
    // xpos, ypos, angle, type, when
    SetArray(TheLevel.Things, TheLevel.NumThings, {{0, 0, 0, 3001, 7}, {10, 10, 0, 14, 7}});
    UseMouse = 0;
    DefType = 3004;
    RedrawMap = 0;
    CurObject = -1;
  }
  void TearDown() override {
    TermGfx();
    ClearLevel();
  }
};

struct HelpCase {
  const char* name;
  ObjectType mode;
  int cur;
  int titleX;
  std::string title;
  std::vector<Line> lines;  // those of this situation
};
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class HelpCases : public HelpTest, public testing::WithParamInterface<HelpCase> {};

TEST_P(HelpCases, BoxAndLines) {
  const HelpCase& c = GetParam();
  EditMode = c.mode;
  CurObject = c.cur;
  headless::PushKey('q');
  DisplayHelp();
  EXPECT_EQ(RedrawMap, 1);
  EXPECT_TRUE(headless::QueueEmpty());
  const Frame shot = Snapshot();
  // The raised box: its bevel and its grey inside.
  EXPECT_EQ(shot[100 * ScreenWidth + 140], 15);
  EXPECT_EQ(shot[101 * ScreenWidth + 141], 15);
  EXPECT_EQ(shot[380 * ScreenWidth + 300], 8);
  EXPECT_EQ(shot[379 * ScreenWidth + 499], 8);
  EXPECT_EQ(shot[110 * ScreenWidth + 400], 7);
  EXPECT_EQ(shot[375 * ScreenWidth + 495], 7);
  EXPECT_EQ(TextDiff(shot, c.titleX, 135, c.title, 11), 0) << c.title;
  std::vector<Line> lines = CommonLines();
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  for (const Line& l : lines) EXPECT_EQ(TextDiff(shot, l.x, l.y, l.text, l.colour), 0) << l.text;
}

const std::vector<Line> GreyDel = {{150, 280, "Del   - Delete the selected object", 8},
                                   {150, 290, "        (none for now).", 8}};

INSTANTIATE_TEST_SUITE_P(
    Situations, HelpCases,
    testing::Values(
        HelpCase{"ThingsOverNothing",
                 OBJ_THINGS,
                 -1,
                 248,
                 "- Things Editor -",
                 {{150, 260, "Ins   - Insert a default thing", 0},
                  {150, 270, "        (Trooper).", 0},
                  GreyDel[0],
                  GreyDel[1]}},
        HelpCase{"ThingsOverAnImp",
                 OBJ_THINGS,
                 0,
                 248,
                 "- Things Editor -",
                 {{150, 260, "Ins   - Drag the current thing", 0},
                  {150, 270, "        (Imp).", 0},
                  {150, 280, "Del   - Delete the selected object", 0},
                  {150, 290, "        (Imp).", 0}}},
        HelpCase{"ThingsOverAnUnknownType",
                 OBJ_THINGS,
                 1,
                 248,
                 "- Things Editor -",
                 {{150, 270, "        (Unknown <0014>).", 0},
                  {150, 290, "        (Unknown <0014>).", 0}}},
        HelpCase{"SectorsOverASector",
                 OBJ_SECTORS,
                 0,
                 244,
                 "- Sectors Editor -",
                 {{150, 260, "Ins   - Insert a new object or drag", 0},
                  {150, 270, "        the current one.", 0},
                  GreyDel[0],
                  GreyDel[1]}},
        HelpCase{"LineDefsOverNothing",
                 OBJ_LINEDEFS,
                 -1,
                 240,
                 "- LineDefs Editor -",
                 {{150, 260, "Ins   - Insert a new object or drag", 0}, GreyDel[0], GreyDel[1]}},
        // A stale object number is not a thing under the pointer.
        HelpCase{"ThingsObjectOutsideTheArray",
                 OBJ_THINGS,
                 2,
                 248,
                 "- Things Editor -",
                 {{150, 260, "Ins   - Insert a default thing", 0}, GreyDel[0], GreyDel[1]}}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

TEST_F(HelpTest, TheDefaultThingIsNamed) {
  EditMode = OBJ_THINGS;
  DefType = 2035;
  headless::PushKey(KeyEsc);
  DisplayHelp();
  EXPECT_EQ(TextDiff(Snapshot(), 150, 270, "        (Barrel).", 0), 0);
}

TEST_F(HelpTest, OutsideTheBoxTheMapStays) {
  setfillstyle(SolidFill, 4);
  bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  EditMode = OBJ_VERTEXES;
  headless::PushKey(KeyEnter);
  DisplayHelp();
  EXPECT_EQ(FramePixel(139, 200), 4);
  EXPECT_EQ(FramePixel(501, 200), 4);
  EXPECT_EQ(FramePixel(300, 99), 4);
  EXPECT_EQ(FramePixel(300, 381), 4);
  EXPECT_EQ(FramePixel(300, 110), 7);
}

// A mouse click does not close the help; the key after it does, and it is
// taken from the queue so that the editor never sees it.
TEST_F(HelpTest, MouseClickDoesNotCloseAndTheKeyIsConsumed) {
  CheckMouseDriver();
  ASSERT_EQ(UseMouse, 1);
  ShowMousePointer();
  const int shown = headless::MouseShowLevel();
  EditMode = OBJ_THINGS;
  headless::PushMouse(300, 300, 1);
  headless::PushMouse(300, 300, 0);
  headless::PushKey('Q');
  DisplayHelp();
  EXPECT_TRUE(headless::QueueEmpty());
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(headless::MouseShowLevel(), shown);
  EXPECT_TRUE(headless::PointerShown());
  EXPECT_EQ(RedrawMap, 1);
}

// The keys the second page lists: the table's rows added beyond the
// original editor's, in the table's order.
std::vector<const EditorKey*> AddedKeys() {
  std::vector<const EditorKey*> added;
  for (const EditorKey& key : EditorKeys())
    if (key.origin == KeyOrigin::Added) added.push_back(&key);
  return added;
}

// Black pixels of the frame in the rows from y0 to y1 inside the box.
int InkBetween(const Frame& shot, int y0, int y1) {
  int ink = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = 142; x < 498; x++) ink += At(shot, x, y) == 0;
  return ink;
}

TEST(HelpKeyTable, TheAddedKeysAreTheUndoRedoSaveGridDrawingAndReshapingKeys) {
  std::set<std::string> names;
  for (const EditorKey* key : AddedKeys()) names.insert(key->name);
  EXPECT_EQ(names, (std::set<std::string>{"Ctrl-Z", "Ctrl-Y", "Ctrl-Shift-Z", "Ctrl-S", "G", "D",
                                          "X", "F", "Backspace", "Ins", "Enter", "Esc", "C", "N"}));
  for (const EditorKey& key : EditorKeys()) {
    SCOPED_TRACE(key.name);
    EXPECT_GT(strlen(key.name), 0u);
    EXPECT_GT(strlen(key.help), 0u);
  }
}

// F1 on the first page turns to the second: the same box, its title, a line
// for every added key of the table, the names in one column, and the line
// that says how to leave. The frame is saved to be looked at.
TEST_F(HelpTest, F1TurnsToAPageOfEveryAddedKey) {
  EditMode = OBJ_THINGS;
  headless::PushKey(KeyF1);
  headless::PushKey('q');
  DisplayHelp();
  EXPECT_TRUE(headless::QueueEmpty());
  EXPECT_EQ(RedrawMap, 1);
  const Frame shot = Snapshot();
  EXPECT_TRUE(headless::SavePng(std::string(TEST_BUILD_DIR) + "/help_more_keys.png"));

  EXPECT_EQ(shot[100 * ScreenWidth + 140], 15);
  EXPECT_EQ(shot[380 * ScreenWidth + 300], 8);
  EXPECT_EQ(TextDiff(shot, 240, 122, "Varnel", 11), 0);
  EXPECT_EQ(TextDiff(shot, 268, 135, "- More keys -", 11), 0);
  EXPECT_EQ(TextDiff(shot, 150, 365, "Press any key to return to the editor...", 14), 0);
  // Nothing of the first page is left.
  EXPECT_GT(TextDiff(shot, 248, 135, "- Things Editor -", 11), 0);
  EXPECT_GT(TextDiff(shot, 150, 205, "Other useful keys are:", 0), 0);

  const std::vector<const EditorKey*> added = AddedKeys();
  ASSERT_FALSE(added.empty());
  size_t width = 0;
  for (const EditorKey* key : added) width = std::max(width, strlen(key->name));
  int y = 165;
  for (const EditorKey* key : added) {
    std::string line = key->name;
    line.resize(width, ' ');
    line += std::string(" - ") + key->help;
    EXPECT_EQ(TextDiff(shot, 150, y, line, 0), 0) << line;
    EXPECT_LE(150 + 8 * static_cast<int>(line.size()), 497) << "past the box: " << line;
    y += 10;
  }
  EXPECT_LE(y, 355) << "the lines run into the last one";
  // Below the last key, nothing until the last line.
  EXPECT_EQ(InkBetween(shot, y, 362), 0);
  EXPECT_GT(InkBetween(shot, 165, y - 1), 0);
  // The undo line as the user reads it.
  EXPECT_EQ(TextDiff(shot, 150, 165, "Ctrl-Z       - Undo the last change.", 0), 0);
}

// The second page closes on any key, F1 too; the first page closes on any
// key but F1, and stays on the screen as it was drawn.
struct CloseCase {
  const char* name;
  std::vector<uint16_t> keys;
  bool secondPage;  // the page left on the screen
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class HelpCloseCases : public HelpTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(HelpCloseCases, OneKeyClosesEachPage) {
  const CloseCase& c = GetParam();
  EditMode = OBJ_THINGS;
  for (uint16_t key : c.keys) headless::PushKey(key);
  headless::PushKey(KeyF1);  // left for the editor
  DisplayHelp();
  EXPECT_FALSE(headless::QueueEmpty());
  EXPECT_EQ(ReadKey(), KeyF1) << "the help took more keys than its pages";
  EXPECT_EQ(RedrawMap, 1);
  const Frame shot = Snapshot();
  EXPECT_EQ(TextDiff(shot, 268, 135, "- More keys -", 11) == 0, c.secondPage);
  EXPECT_EQ(TextDiff(shot, 248, 135, "- Things Editor -", 11) == 0, !c.secondPage);
  EXPECT_EQ(headless::BeepCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpCloseCases,
    testing::Values(CloseCase{"FirstPageByCtrlZ", {KeyCtrlZ}, false},
                    CloseCase{"FirstPageByIns", {KeyIns}, false},
                    CloseCase{"FirstPageByShiftTab", {KeyShiftTab}, false},
                    CloseCase{"FirstPageByF2", {0x3C00}, false},
                    CloseCase{"FirstPageBySemicolonWhoseCodeIsF1sScanCode", {0x003B}, false},
                    CloseCase{"SecondPageByF1", {KeyF1, KeyF1}, true},
                    CloseCase{"SecondPageByEsc", {KeyF1, KeyEsc}, true},
                    CloseCase{"SecondPageByCtrlS", {KeyF1, KeyCtrlS}, true}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
