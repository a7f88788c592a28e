// The check in the headless editor: C shows the counts in the top bar until
// the next change, N goes round the problems, switching to the mode of each
// one's object with the view and the pointer on it; N before C, after a
// change or with nothing found beeps.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "editor/problems.h"
#include "level/level.h"
#include "level/textures.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/check_level.h"
#include "support/level_files.h"
#include "support/screen.h"

namespace {

using fixture::Snapshot;
using fixture::TextDiff;

// The top bar's texts: the head from x 5, the check's text two characters
// after it, in black on the bar's grey.
int CheckTextDiff(const fixture::Frame& shot, const std::string& head, const std::string& text) {
  return TextDiff(shot, 5 + 8 * int(head.size() + 2), 3, text, 0, 7);
}

class EditCheckTest : public fixture::LevelFilesTest {
 protected:
  void SetUp() override {
    fixture::LevelFilesTest::SetUp();
    UseMouse = 0;
    ForgetProblems();
  }
  void TearDown() override {
    TermGfx();
    ForgetProblems();
    fixture::LevelFilesTest::TearDown();
  }
  // Loads the level as EDIT does: the level and the names of textures and
  // flats.
  void LoadLevel(const fixture::CheckedLevel& level) {
    OpenMain(Write("main.wad", fixture::CheckWad(level).Build()));
    Load(1, 1);
    ReadTextureNames();
  }
  // Runs one pass of the editor on the keys typed (the last one Q): it ends
  // with the frame drawn after the key before Q.
  void Run(const std::string& keys, bool mouse = false) {
    headless::SetMousePresent(mouse);
    headless::PushKeys(keys);
    InitGfx();
    CheckMouseDriver();
    EditorLoop();
    EXPECT_TRUE(headless::QueueEmpty());
  }
};

// The rooms with a wall's middle texture missing (line 0, from (0, 0)) and
// a vertex of no line at (32, 32).
fixture::CheckedLevel Broken() {
  fixture::CheckedLevel l = fixture::TwoRooms();
  l.sides[0].tex3 = "-";
  l.vertexes.push_back({32, 32});
  return l;
}

TEST_F(EditCheckTest, NBeforeCBeepsAndCShowsTheCounts) {
  LoadLevel(Broken());
  Run("nq");
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(EditMode, OBJ_THINGS);
  Run("Cq");
  EXPECT_EQ(headless::BeepCount(), 1);
  const fixture::Frame shot = Snapshot();
  EXPECT_EQ(TextDiff(shot, 5, 3, "Editing Things on E1M1", 15, 7), 0);
  EXPECT_EQ(CheckTextDiff(shot, "Editing Things on E1M1", "Check: 1 error, 1 warning (N)"), 0);
  // In place of the bar's help.
  EXPECT_NE(TextDiff(shot, 499, 3, "Press F1 for Help", 15, 7), 0);
}

TEST_F(EditCheckTest, NGoesToEachProblemInTurnAndRound) {
  LoadLevel(Broken());
  struct Step {
    const char* keys;
    ObjectType mode;
    int origX, origY;
    int object;  // picked under the pointer
    const char* head;
    const char* text;
  };
  const Step steps[] = {
      {"cnq", OBJ_LINEDEFS, 0, 0, 0, "Editing LineDefs on E1M1",
       "1/2 E: missing middle texture (line 0, side 0)"},
      {"nq", OBJ_VERTEXES, 32, 32, 6, "Editing Vertexes on E1M1",
       "2/2 W: unused vertex (vertex 6)"},
      {"Nq", OBJ_LINEDEFS, 0, 0, 0, "Editing LineDefs on E1M1",
       "1/2 E: missing middle texture (line 0, side 0)"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    Run(s.keys);
    EXPECT_EQ(EditMode, s.mode);
    EXPECT_EQ(OrigX, s.origX);
    EXPECT_EQ(OrigY, s.origY);
    EXPECT_EQ(PointerX, ScreenCentreX);
    EXPECT_EQ(PointerY, ScreenCentreY);
    EXPECT_EQ(CurObject, s.object);
    const fixture::Frame shot = Snapshot();
    EXPECT_EQ(CheckTextDiff(shot, s.head, s.text), 0);
  }
  EXPECT_EQ(headless::BeepCount(), 0);
}

// The mouse pointer is put on the problem's object too.
TEST_F(EditCheckTest, NPutsTheMousePointerOnTheObject) {
  LoadLevel(Broken());
  Run("cnnq", true);
  EXPECT_EQ(EditMode, OBJ_VERTEXES);
  EXPECT_EQ(PointerX, ScreenCentreX);
  EXPECT_EQ(PointerY, ScreenCentreY);
  EXPECT_EQ(CurObject, 6);
  EXPECT_EQ(headless::BeepCount(), 0);
}

// A change ends what the check showed: the bar is as before and N beeps
// until the next C.
TEST_F(EditCheckTest, AChangeEndsTheCheck) {
  LoadLevel(Broken());
  Run("cq");
  headless::PushKey(KeyIns);  // a thing inserted at the pointer, over nothing
  Run("nq");
  EXPECT_EQ(headless::BeepCount(), 1);
  const fixture::Frame shot = Snapshot();
  EXPECT_EQ(TextDiff(shot, 5, 3, "Editing Things on E1M1*", 15, 7), 0);
  EXPECT_EQ(TextDiff(shot, 499, 3, "Press F1 for Help", 15, 7), 0);
  Run("cq");  // a new run of the editor: the level counts as unchanged again
  EXPECT_EQ(CheckTextDiff(Snapshot(), "Editing Things on E1M1", "Check: 1 error, 1 warning (N)"),
            0);
}

TEST_F(EditCheckTest, NothingFoundLeavesNothingToGoTo) {
  LoadLevel(fixture::TwoRooms());
  Run("cnq");
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(EditMode, OBJ_THINGS);
  EXPECT_EQ(CheckTextDiff(Snapshot(), "Editing Things on E1M1", "Check: 0 errors, 0 warnings"), 0);
}

// After a save the console gets the counts of the level as saved, and the
// command that lists them.
TEST_F(EditCheckTest, TheLineAfterASave) {
  struct Case {
    fixture::CheckedLevel level;
    std::string line;
  };
  const Case cases[] = {
      {Broken(), "Check: 1 error, 1 warning (CHECK 1 1 lists them).\n"},
      {fixture::TwoRooms(), "Check: 0 errors, 0 warnings.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ForgetLevelData();
    CloseWadFiles();
    LoadLevel(c.level);
    testing::internal::CaptureStdout();
    PrintCheckAfterSave();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
  }
}

}  // namespace
