// Undo, redo, saving in place and the recovery copy, driven through the
// headless editor: every kind of change undone and redone, chains of them,
// the beeps when there is nothing to undo or redo, and what the editing run
// writes when the edit ends or is stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "editor/recovery.h"
#include "level/level.h"
#include "level/records.h"
#include "level/undo.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/level_arrays.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::SetArray;

constexpr uint16_t KeyQ = 0x1071;

// The level spans -1000 to 1000, so at the start the pixel (319 + x / 10,
// 239 - y / 10) is the map point (x, y).
int PixX(int mapX) { return 319 + mapX / 10; }
int PixY(int mapY) { return 239 - mapY / 10; }

// Every array of the level as bytes, to compare whole states.
struct LevelState {
  Bytes things, linedefs, sidedefs, vertexes, segs, sectors;
  bool operator==(const LevelState&) const = default;
};

template <class T>
Bytes AsBytes(const T* records, int16_t count) {
  const auto* p = reinterpret_cast<const uint8_t*>(records);
  return Bytes(p, p + size_t(count) * sizeof(T));
}

LevelState CurrentLevel() {
  return {AsBytes(TheLevel.Things, TheLevel.NumThings),
          AsBytes(TheLevel.LineDefs, TheLevel.NumLineDefs),
          AsBytes(TheLevel.SideDefs, TheLevel.NumSideDefs),
          AsBytes(TheLevel.Vertexes, TheLevel.NumVertexes),
          AsBytes(TheLevel.Segs, TheLevel.NumSegs),
          AsBytes(TheLevel.Sectors, TheLevel.NumSectors)};
}

//   things: t0 (-300, 300), t1 (300, -300), t2 (0, -700)
//   vertexes: v0 (100, 0), v1 (300, 0), v2 (300, 200)
//   segments: s0 v0->v1, s1 v1->v2, s2 v2->v0, stale angles
//   line definition l0 v0->v1, side definition 0 of sector 0
class UndoTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    SetArray(TheLevel.Things, TheLevel.NumThings,
             {{-300, 300, 0, 3001, 7}, {300, -300, 90, 1, 7}, {0, -700, 180, 2001, 7}});
    SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, {{100, 0}, {300, 0}, {300, 200}});
    SetArray(TheLevel.Segs, TheLevel.NumSegs,
             {{0, 1, 1111, 0, 0, 0}, {1, 2, 2222, 0, 0, 0}, {2, 0, 3333, 0, 0, 0}});
    SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs, {{0, 1, 0, 0, 0, 0, -1}});
    SideDef side{};
    SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, {side});
    Sector sector{};
    sector.light = 100;
    SetArray(TheLevel.Sectors, TheLevel.NumSectors, {sector});
    TheLevel.MinX = TheLevel.MinY = -1000;
    TheLevel.MaxX = TheLevel.MaxY = 1000;
    MoveSpeed = 20;
    DefType = 3004;
    DefAngle = 270;
    DefWhen = 7;
    CurObject = LastObject = -1;
    original_ = CurrentLevel();
  }
  void TearDown() override {
    TermGfx();
    fixture::ClearLevel();
  }

  // Runs the editor on the script queued so far (which must end it).
  void Run() {
    InitGfx();
    CheckMouseDriver();
    EditorLoop();
    TermGfx();
    EXPECT_TRUE(headless::QueueEmpty()) << "the loop ended before the script did";
  }

  LevelState original_;
};

// One change of each kind, as the user makes it.
struct ChangeCase {
  const char* name;
  std::function<void()> script;
};

void Mouse(int x, int y, int buttons = 0) { headless::PushMouse(PixX(x), PixY(y), buttons); }
void Tabs(int n) {
  for (int i = 0; i < n; i++) headless::PushKey(KeyTab);
}

const ChangeCase ChangeCases[] = {
    {"InsertThing",
     [] {
       Mouse(-500, -600);
       headless::PushKey(KeyIns);
     }},
    {"DeleteFirstThing",
     [] {
       Mouse(-300, 300);
       headless::PushKey(KeyDel);
     }},
    {"DeleteByRightButton",
     [] {
       Mouse(300, -300, 2);
       Mouse(300, -300, 0);
     }},
    {"DragThingWithTheButton",
     [] {
       Mouse(-300, 300, 1);
       Mouse(-200, 200, 1);
       Mouse(-100, 100, 1);
       Mouse(-100, 100, 0);
     }},
    {"DragVertexDroppedWithIns",  // recomputes the angles of s0 and s1
     [] {
       Tabs(3);
       Mouse(300, 0);
       headless::PushKey(KeyIns);
       Mouse(300, -200);
       headless::PushKey(KeyIns);
     }},
    {"DragVertexDroppedByTab",
     [] {
       Tabs(3);
       Mouse(300, 0);
       headless::PushKey(KeyIns);
       Mouse(200, -200);
       headless::PushKey(KeyTab);
     }},
    {"ThingAngle",  // angle menu, North
     [] {
       Mouse(-300, 300);
       headless::PushKey(KeyEnter);
       headless::PushKeys("21");
     }},
    {"LineDefFlags",  // Flags 1: 0 shown, 5 typed
     [] {
       Mouse(100, 0);
       Tabs(1);
       headless::PushKey(KeyEnter);
       headless::PushKeys("15");
       headless::PushKey(KeyEnter);
     }},
    {"SideDefOffset",
     [] {
       Mouse(100, 0);
       Tabs(2);
       headless::PushKey(KeyEnter);
       headless::PushKeys("17");
       headless::PushKey(KeyEnter);
     }},
    {"SectorLight",  // 100 shown, 1 appended: 1001 beeps; Backspace twice: 10
     [] {
       Mouse(100, 0);
       Tabs(5);
       headless::PushKey(KeyEnter);
       headless::PushKeys("5");
       headless::PushKey(KeyBackspace);
       headless::PushKey(KeyBackspace);
       headless::PushKey(KeyEnter);
     }},
};

class UndoChangeTest : public UndoTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(UndoChangeTest, UndoRestoresAndRedoRepeatsExactly) {
  GetParam().script();
  headless::PushKey(KeyQ);
  Run();
  const LevelState changed = CurrentLevel();
  ASSERT_NE(changed, original_) << "the script changes the level";
  EXPECT_EQ(MadeChanges, 1);
  const int beeps = headless::BeepCount();

  // The same change, undone.
  SetUp();
  GetParam().script();
  headless::PushKey(KeyCtrlZ);
  headless::PushKey(KeyQ);
  Run();
  EXPECT_EQ(CurrentLevel(), original_);
  EXPECT_EQ(MadeChanges, 0) << "all changes undone: the level counts as unchanged";
  EXPECT_EQ(headless::BeepCount(), beeps);

  // Undone and redone, with Ctrl-Y and with Ctrl-Shift-Z.
  for (bool shiftZ : {false, true}) {
    SetUp();
    GetParam().script();
    headless::PushKey(KeyCtrlZ);
    if (shiftZ)
      headless::PushKey(KeyCtrlZ, true);
    else
      headless::PushKey(KeyCtrlY);
    headless::PushKey(KeyQ);
    Run();
    EXPECT_EQ(CurrentLevel(), changed) << (shiftZ ? "Ctrl-Shift-Z" : "Ctrl-Y");
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_EQ(headless::BeepCount(), beeps);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoChangeTest, testing::ValuesIn(ChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(UndoTest, AChainIsUndoneStepByStepAndRedoneInOrder) {
  std::vector<LevelState> states{original_};
  // Four steps: a thing inserted, t0 dragged, t1 deleted, t0's angle set.
  auto script = [&](int steps) {
    if (steps >= 1) {
      Mouse(-500, -600);
      headless::PushKey(KeyIns);
    }
    if (steps >= 2) {
      Mouse(-300, 300, 1);
      Mouse(-600, 600, 1);
      Mouse(-600, 600, 0);
    }
    if (steps >= 3) {
      Mouse(300, -300);
      headless::PushKey(KeyDel);
    }
    if (steps >= 4) {
      Mouse(-600, 600);
      headless::PushKey(KeyEnter);
      headless::PushKeys("27");  // West, 180 degrees
    }
  };
  for (int steps = 1; steps <= 4; steps++) {
    SetUp();
    script(steps);
    headless::PushKey(KeyQ);
    Run();
    states.push_back(CurrentLevel());
    ASSERT_NE(states[size_t(steps)], states[size_t(steps) - 1]) << steps;
  }
  ASSERT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(TheLevel.Things[0].angle, 180);

  // k undos give the state before the last k steps; a fifth beeps.
  for (int undos = 1; undos <= 5; undos++) {
    SetUp();
    script(4);
    for (int i = 0; i < undos; i++) headless::PushKey(KeyCtrlZ);
    headless::PushKey(KeyQ);
    Run();
    EXPECT_EQ(CurrentLevel(), states[size_t(std::max(0, 4 - undos))]) << undos << " undos";
    EXPECT_EQ(headless::BeepCount(), undos > 4 ? 1 : 0) << undos << " undos";
    EXPECT_EQ(MadeChanges, undos >= 4 ? 0 : 1);
  }

  // All undone, then redone one by one; a fifth redo beeps.
  SetUp();
  script(4);
  for (int i = 0; i < 4; i++) headless::PushKey(KeyCtrlZ);
  for (int i = 0; i < 5; i++) headless::PushKey(KeyCtrlY);
  headless::PushKey(KeyQ);
  Run();
  EXPECT_EQ(CurrentLevel(), states[4]);
  EXPECT_EQ(headless::BeepCount(), 1);
}

TEST_F(UndoTest, NothingToUndoOrRedoBeepsOnce) {
  headless::PushKey(KeyCtrlZ);
  headless::PushKey(KeyCtrlY);
  headless::PushKey(KeyCtrlZ, true);
  headless::PushKey(KeyEsc);  // nothing changed: leaves without asking
  Run();
  EXPECT_EQ(headless::BeepCount(), 3);
  EXPECT_EQ(CurrentLevel(), original_);
  EXPECT_EQ(SaveChanges, 0);
}

TEST_F(UndoTest, ANewChangeAfterAnUndoDropsTheRedo) {
  Mouse(-500, -600);
  headless::PushKey(KeyIns);  // a thing at (-500, -600)
  headless::PushKey(KeyCtrlZ);
  Mouse(500, 600);
  headless::PushKey(KeyIns);    // another at (500, 600)
  headless::PushKey(KeyCtrlY);  // nothing to redo
  headless::PushKey(KeyQ);
  Run();
  EXPECT_EQ(headless::BeepCount(), 1);
  ASSERT_EQ(TheLevel.NumThings, 4);
  EXPECT_EQ(TheLevel.Things[3].xpos, 500);
  EXPECT_EQ(MadeChanges, 1);
}

TEST_F(UndoTest, UndoingEveryChangeLetsEscLeaveWithoutAsking) {
  Mouse(-500, -600);
  headless::PushKey(KeyIns);
  Mouse(-300, 300);
  headless::PushKey(KeyDel);
  headless::PushKey(KeyCtrlZ);
  headless::PushKey(KeyCtrlZ);
  headless::PushKey(KeyEsc);  // a confirmation would wait on the empty queue
  Run();
  EXPECT_EQ(SaveChanges, 0);
  EXPECT_EQ(MadeChanges, 0);
  EXPECT_EQ(CurrentLevel(), original_);
}

TEST_F(UndoTest, UndoDuringADragPutsTheObjectBack) {
  Mouse(-300, 300, 1);
  Mouse(-100, 100, 1);
  headless::PushKey(KeyCtrlZ);
  Mouse(-100, 100, 0);  // the release drops nothing: the drag is over
  Mouse(0, 0, 0);
  headless::PushKey(KeyQ);
  Run();
  EXPECT_EQ(CurrentLevel(), original_);
  EXPECT_EQ(DragObject, 0);
  EXPECT_EQ(MadeChanges, 0);
}

TEST_F(UndoTest, ADragBackToItsStartIsNoStep) {
  // t0 is inserted (one step), then dragged away and back in one drag: the
  // drag changed no record, so Ctrl-Z undoes the insertion.
  Mouse(-500, -600);
  headless::PushKey(KeyIns);
  Mouse(-300, 300, 1);
  Mouse(0, 0, 1);
  Mouse(-300, 300, 1);
  Mouse(-300, 300, 0);
  headless::PushKey(KeyCtrlZ);
  headless::PushKey(KeyQ);
  Run();
  EXPECT_EQ(CurrentLevel(), original_);
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST_F(UndoTest, AThousandDragStepsHoldLittleMemory) {
  // Each drag of v1 changes the vertex and the angle of s0 (s1 points north
  // from both places).
  Tabs(3);
  for (int i = 0; i < 1000; i++) {
    Mouse(300, i % 2 ? -200 : 0);
    headless::PushKey(KeyIns);
    Mouse(300, i % 2 ? 0 : -200);
    headless::PushKey(KeyIns);
  }
  headless::PushKey(KeyQ);
  Run();
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_EQ(TheLevel.Vertexes[1].y, 0);
  EXPECT_LE(UndoMemory(), 1000u * 2 * 128) << "a few dozen bytes per changed record";
  EXPECT_GE(UndoMemory(), 1000u * 2 * 64) << "every step is kept";
}

TEST_F(UndoTest, ForgettingAnArraysChangesKeepsTheOthersInOrder) {
  // Steps: a thing inserted, v1 dragged (vertex and segment angles), only
  // segments changed, a thing deleted; the segments are then forgotten.
  headless::PushKey(KeyQ);
  Run();
  BeginUndoStep();
  Mouse(0, 0);
  InsertObject(OBJ_THINGS);  // notes the insertion in the open step
  EndUndoStep();
  BeginUndoStep();
  NoteRecordChange(RecordType::Vertex, 1);
  NoteRecordChange(RecordType::Seg, 0);
  TheLevel.Vertexes[1].y = -200;
  TheLevel.Segs[0].angle = 7;
  EndUndoStep();
  BeginUndoStep();
  NoteRecordChange(RecordType::Seg, 1);
  TheLevel.Segs[1].angle = 8;
  EndUndoStep();
  BeginUndoStep();
  DeleteObject(OBJ_THINGS, 0);  // notes the deletion
  EndUndoStep();
  MarkUndoSaved();
  ASSERT_EQ(UndoStepsHeld(), 4u);

  ForgetUndoRecords(RecordType::Seg);
  EXPECT_EQ(UndoStepsHeld(), 3u) << "the step of segments only is gone";
  EXPECT_TRUE(AtSavedStep());
  ASSERT_TRUE(UndoLastStep());  // the deletion
  EXPECT_EQ(TheLevel.NumThings, 4);
  ASSERT_TRUE(UndoLastStep());  // the drag: the vertex only
  EXPECT_EQ(TheLevel.Vertexes[1].y, 0);
  EXPECT_EQ(TheLevel.Segs[0].angle, 7) << "the segments are as they are now";
  EXPECT_EQ(TheLevel.Segs[1].angle, 8);
  ASSERT_TRUE(UndoLastStep());  // the insertion
  EXPECT_FALSE(UndoLastStep());
  EXPECT_EQ(TheLevel.NumThings, 3);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(RedoNextStep());
  EXPECT_FALSE(RedoNextStep());
  EXPECT_TRUE(AtSavedStep());
  EXPECT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(TheLevel.Vertexes[1].y, -200);
}

// ---------------------------------------------------------------------------
// The editing run: Ctrl-S, and the recovery copy.
// ---------------------------------------------------------------------------

fixture::Wad MainWad() {
  fixture::Wad w;
  w.AddLevel("E1M1", fixture::Things({{-300, 300, 0, 3001, 7}, {300, -300, 90, 1, 7}}),
             fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1}}),
             fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0}}),
             fixture::Vertexes({{-1000, -1000}, {1000, -1000}, {1000, 1000}}),
             fixture::Segs({{0, 1, 0, 0, 0, 0}}), Bytes{1, 0, 0, 0}, Bytes{9, 8, 7, 6},
             fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}), Bytes{0xAA},
             Bytes{1, 2, 3, 4});
  return w;
}

class SaveInPlaceTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir_ = fixture::TempDir("undo");
    main_ = (dir_ / "main.wad").string();
    patch_ = (dir_ / "new.wad").string();
    recovery_ = (dir_ / "new.autosave.wad").string();
    MainWad().Write(main_);
    OpenMainWad(main_.c_str());
    MoveSpeed = 20;
    DefType = 3004;
    DefAngle = 270;
    DefWhen = 7;
    SetRecoveryDelays(3000, 30000);
  }
  void TearDown() override {
    TermGfx();
    fixture::ClearLevel();
    CloseWadFiles();
    SetRecoveryDelays(3000, 30000);
    fs::remove_all(dir_);
  }

  std::string Edit() {
    fflush(stdout);
    testing::internal::CaptureStdout();
    EditLevel(1, 1, patch_.c_str());
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(headless::QueueEmpty()) << "the editor ended before the script did";
    return out;
  }

  // The things of a written patch, as (x, y) pairs.
  static std::vector<std::pair<int, int>> ThingsIn(const std::string& file) {
    const fixture::ReadWad wad = fixture::ReadWadFile(file);
    EXPECT_EQ(wad.type, "PWAD");
    EXPECT_EQ(wad.entries.size(), 11u);
    std::vector<std::pair<int, int>> out;
    const Bytes& t = wad.entries.at(1).data;
    for (size_t at = 0; at + 10 <= t.size(); at += 10)
      out.push_back({fixture::Get16(t, at), fixture::Get16(t, at + 2)});
    return out;
  }

  std::string Loading() { return "Loading patch WAD file: " + patch_ + "...\n"; }
  std::string Saving() { return "Saving data to \"" + patch_ + "\"...\n"; }

  fs::path dir_;
  std::string main_, patch_, recovery_;
};

using Points = std::vector<std::pair<int, int>>;

TEST_F(SaveInPlaceTest, AllUndoneWritesNoFile) {
  headless::PushKey(KeyIns);
  headless::PushKey(KeyCtrlZ);
  headless::PushKey(KeyQ);
  EXPECT_EQ(Edit(),
            "Reading data for level E1M1.\nNo changes made, file \"" + patch_ + "\" not saved.\n");
  EXPECT_FALSE(fs::exists(patch_));
  EXPECT_EQ(WadFileList->next, nullptr);
}

TEST_F(SaveInPlaceTest, CtrlSThenEscKeepsTheSavedStateAndLaysItOver) {
  headless::PushKey(KeyIns);  // a thing at (0, 0)
  headless::PushKey(KeyCtrlS);
  headless::PushMouse(339, 239, 0);
  headless::PushKey(KeyIns);  // and one at (200, 0), not saved
  headless::PushKey(KeyEsc);
  headless::PushKeys("y");  // a change since the save: Esc asks
  EXPECT_EQ(Edit(), "Reading data for level E1M1.\n" + Saving() +
                        "Check: 4 errors, 4 warnings (CHECK 1 1 lists them).\n" +
                        "Editing aborted...\n" + Loading());
  EXPECT_EQ(ThingsIn(patch_), (Points{{-300, 300}, {300, -300}, {0, 0}}));
  ASSERT_NE(WadFileList->next, nullptr) << "WADS lists the saved patch";
  EXPECT_EQ(WadFileList->next->filename, patch_);
  EXPECT_EQ(FindMasterDir(MasterDir, "E1M1")->wadfile, WadFileList->next);
  EXPECT_FALSE(fs::exists(recovery_));
}

TEST_F(SaveInPlaceTest, EscRightAfterCtrlSLeavesWithoutAsking) {
  headless::PushKey(KeyIns);
  headless::PushKey(KeyCtrlS);
  headless::PushKey(KeyEsc);  // a confirmation would wait on the empty queue
  EXPECT_EQ(Edit(), "Reading data for level E1M1.\n" + Saving() +
                        "Check: 4 errors, 4 warnings (CHECK 1 1 lists them).\n" +
                        "Editing aborted...\n" + Loading());
  EXPECT_EQ(ThingsIn(patch_).size(), 3u);
}

TEST_F(SaveInPlaceTest, CtrlSTwiceThenQSavesTheLastState) {
  headless::PushKey(KeyIns);
  headless::PushKey(KeyCtrlS);
  headless::PushKey(KeyCtrlS);  // nothing changed since: written all the same
  headless::PushMouse(339, 239, 0);
  headless::PushKey(KeyIns);
  headless::PushKey(KeyCtrlS);
  headless::PushKey(KeyCtrlZ);  // back to the first save: changed again
  headless::PushKey(KeyQ);
  EXPECT_EQ(Edit(), "Reading data for level E1M1.\n" + Saving() +
                        "Check: 4 errors, 4 warnings (CHECK 1 1 lists them).\n" + Saving() +
                        "Check: 4 errors, 4 warnings (CHECK 1 1 lists them).\n" + Saving() +
                        "Check: 4 errors, 5 warnings (CHECK 1 1 lists them).\n" + Saving() +
                        "Check: 4 errors, 4 warnings (CHECK 1 1 lists them).\n" + Loading());
  EXPECT_EQ(ThingsIn(patch_), (Points{{-300, 300}, {300, -300}, {0, 0}}));
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST_F(SaveInPlaceTest, CtrlSWithoutAChangeWritesTheLevelAsLoaded) {
  headless::PushKey(KeyCtrlS);
  headless::PushKey(KeyEsc);  // nothing changed since the save: no question
  EXPECT_EQ(Edit(), "Reading data for level E1M1.\n" + Saving() +
                        "Check: 4 errors, 3 warnings (CHECK 1 1 lists them).\n" +
                        "Editing aborted...\n" + Loading());
  const fixture::ReadWad saved = fixture::ReadWadFile(patch_);
  const fixture::ReadWad source = fixture::ReadWadFile(main_);
  ASSERT_EQ(saved.entries.size(), 11u);
  for (size_t n = 0; n < 11; n++) EXPECT_EQ(saved.entries[n].data, source.entries[n].data) << n;
}

TEST_F(SaveInPlaceTest, QAfterCtrlSWithoutFurtherChangesStillLaysThePatchOver) {
  headless::PushKey(KeyIns);
  headless::PushKey(KeyCtrlS);
  headless::PushKey(KeyQ);
  EXPECT_EQ(Edit(), "Reading data for level E1M1.\n" + Saving() +
                        "Check: 4 errors, 4 warnings (CHECK 1 1 lists them).\n" +
                        "No changes made, file \"" + patch_ + "\" not saved.\n" + Loading());
  EXPECT_EQ(FindMasterDir(MasterDir, "E1M1")->wadfile->filename, patch_);
}

// A signal of the test's own, raised by the script while the editor runs,
// to look at the recovery file in the middle of the edit.
bool RecoverySeen = false;
std::string RecoveryPath;
void LookForRecovery(int) { RecoverySeen = fs::exists(RecoveryPath); }

TEST_F(SaveInPlaceTest, TheRecoveryCopyIsKeptWhileChangedAndRemovedByQ) {
  SetRecoveryDelays(0, 0);
  RecoveryPath = recovery_;
  std::signal(SIGUSR1, LookForRecovery);
  headless::PushKey(KeyIns);
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyQ);
  Edit();
  std::signal(SIGUSR1, SIG_DFL);
  EXPECT_TRUE(RecoverySeen) << "written while the change was unsaved";
  EXPECT_FALSE(fs::exists(recovery_)) << "removed when the edit ended";
  EXPECT_TRUE(fs::exists(patch_));
}

TEST_F(SaveInPlaceTest, TheRecoveryCopyGoesWhenNothingIsLeftUnsaved) {
  SetRecoveryDelays(0, 0);
  RecoveryPath = recovery_;
  std::signal(SIGUSR1, LookForRecovery);
  headless::PushKey(KeyIns);
  headless::PushKey(KeyCtrlZ);
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyQ);
  Edit();
  std::signal(SIGUSR1, SIG_DFL);
  EXPECT_FALSE(RecoverySeen) << "all undone: nothing to recover";
}

TEST_F(SaveInPlaceTest, SigtermKeepsTheUnsavedChangeInARecoveryFile) {
  EXPECT_EXIT(
      {
        headless::PushKey(KeyIns);  // a thing at (0, 0), not saved
        headless::PushSignal(SIGTERM);
        headless::PushKey(KeyQ);  // never reached
        EditLevel(1, 1, patch_.c_str());
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(fs::exists(patch_));
  ASSERT_TRUE(fs::exists(recovery_));
  // The copy and the main WAD, and no temporary file beside them.
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"main.wad", "new.autosave.wad"}));
  EXPECT_EQ(ThingsIn(recovery_), (Points{{-300, 300}, {300, -300}, {0, 0}}));
  // It opens as a patch of the level, and the level loads from it.
  fflush(stdout);
  testing::internal::CaptureStdout();
  OpenPatchWad(recovery_.c_str());
  ReadLevelData(1, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(TheLevel.NumThings, 3);
  EXPECT_EQ(TheLevel.NumLineDefs, 1);
  const fixture::ReadWad saved = fixture::ReadWadFile(recovery_);
  EXPECT_EQ(saved.entries[7].data, (Bytes{9, 8, 7, 6})) << "NODES copied";
}

TEST_F(SaveInPlaceTest, AStopWhileABoxWaitsForAKeyKeepsTheChangeToo) {
  // The stop arrives while "Really abandon edit?" waits: the box's wait
  // acts on it as the editor loop would.
  EXPECT_EXIT(
      {
        headless::PushKey(KeyIns);
        headless::PushKey(KeyEsc);
        headless::PushSignal(SIGINT);
        headless::PushKeys("y");  // never reached
        EditLevel(1, 1, patch_.c_str());
      },
      testing::KilledBySignal(SIGINT), "");
  EXPECT_FALSE(fs::exists(patch_));
  ASSERT_TRUE(fs::exists(recovery_));
  EXPECT_EQ(ThingsIn(recovery_), (Points{{-300, 300}, {300, -300}, {0, 0}}));
}

// A fatal error in the middle of the edit, raised from the script.
void FailNow(int) { ProgError("a failure for the test"); }

TEST_F(SaveInPlaceTest, AFatalErrorDuringTheEditKeepsTheChangeInARecoveryFile) {
  EXPECT_EXIT(
      {
        std::signal(SIGUSR2, FailNow);
        headless::PushKey(KeyIns);
        headless::PushSignal(SIGUSR2);
        EditLevel(1, 1, patch_.c_str());
      },
      testing::ExitedWithCode(5), "");
  EXPECT_FALSE(fs::exists(patch_));
  ASSERT_TRUE(fs::exists(recovery_));
  EXPECT_EQ(ThingsIn(recovery_), (Points{{-300, 300}, {300, -300}, {0, 0}}));
}

TEST_F(SaveInPlaceTest, ASignalWithNothingUnsavedLeavesNoRecoveryFile) {
  EXPECT_EXIT(
      {
        headless::PushKey(KeyIns);
        headless::PushKey(KeyCtrlS);
        headless::PushSignal(SIGHUP);
        EditLevel(1, 1, patch_.c_str());
      },
      testing::KilledBySignal(SIGHUP), "");
  EXPECT_TRUE(fs::exists(patch_));
  EXPECT_FALSE(fs::exists(recovery_));
}

TEST_F(SaveInPlaceTest, AnOldRecoveryFileIsNamedAndLeftAlone) {
  fixture::Wad old;
  old.Add("OLD", Bytes{1});
  old.Write(recovery_);
  headless::PushKey(KeyEsc);
  const std::string out = Edit();
  EXPECT_NE(out.find("Recovery file \"" + recovery_ + "\" from an earlier edit found"),
            std::string::npos)
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << "one line";
  EXPECT_TRUE(fs::exists(recovery_)) << "nothing is removed without the user's choice";
}

}  // namespace
