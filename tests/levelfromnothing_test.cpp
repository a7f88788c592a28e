// A level made from nothing, end to end: NEW on an empty slot of Freedoom's
// IWADs (E1M1 of freedoom1.wad, MAP01 of freedoom2.wad), the door level of
// support/door_level.h put in as records, or drawn in the editor with its
// keys and mouse from the prompt's NEW, Q (the save path builds its nodes
// with the node builder), and the saved patch played in real engines:
// dsda-doom plays a demo that opens the door, walks to the exit switch and
// presses it, and finishes the level; chocolate-doom plays the same demo as
// a timed demo without an error.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "level/edit.h"
#include "level/level.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/console_text.h"
#include "support/door_drawing.h"
#include "support/door_level.h"
#include "support/door_level_checks.h"
#include "support/engine.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"

namespace {

namespace fs = std::filesystem;
using doorlevel::ExpectDoorLevelPlaysToTheEnd;
using doorlevel::ExpectHoldsTheDoorLevel;
using doorlevel::Slot;
using doorlevel::Slots;
using fixture::Bytes;

constexpr uint16_t KeyQ = 0x1071;

void Name8(char out[8], const char* name) {
  std::memset(out, 0, 8);
  std::memcpy(out, name, std::min<size_t>(std::strlen(name), 8));
}

int AddSide(const doorlevel::Side& side) {
  SideDef s{};
  Name8(s.tex1, side.upper);
  Name8(s.tex2, side.lower);
  Name8(s.tex3, side.middle);
  s.sector = static_cast<int16_t>(side.sector);
  return AddRecord(s);
}

// The door level added to the loaded level through the level-edit layer,
// the records drawing is expected to make: the vertexes, the sectors, each
// line with its side definitions, and the player's start.
void AddDoorLevelRecords() {
  for (const doorlevel::Point& p : doorlevel::Points)
    AddRecord(Vertex{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)});
  for (const doorlevel::SectorPlan& plan : doorlevel::Sectors) {
    Sector s{};
    s.floorh = static_cast<int16_t>(plan.floor);
    s.ceilh = static_cast<int16_t>(plan.ceiling);
    Name8(s.floort, plan.floorFlat);
    Name8(s.ceilt, plan.ceilingFlat);
    s.light = static_cast<int16_t>(plan.light);
    AddRecord(s);
  }
  for (const doorlevel::Line& line : doorlevel::Lines) {
    const int front = AddSide(line.front);
    const int back = line.back.sector >= 0 ? AddSide(line.back) : -1;
    AddRecord(LineDef{static_cast<int16_t>(line.start), static_cast<int16_t>(line.end),
                      static_cast<int16_t>(line.flags), static_cast<int16_t>(line.special), 0,
                      static_cast<int16_t>(front), static_cast<int16_t>(back)});
  }
  AddRecord(Thing{doorlevel::Start.x, doorlevel::Start.y, doorlevel::StartAngle,
                  doorlevel::PlayerStart, 7});
}

// The editor reaches this between its keys: the records go in while NEW's
// editing run is under way, as a user's drawing would put them in.
void AddDoorLevelInTheEditor(int) { AddDoorLevelRecords(); }

// NEW of the slot into `patch` with the door level put in as records, then
// Q; what the run printed. TheDoorLevelDrawnInTheEditorPlaysToItsEnd makes
// the same level with the editor's drawing keys and property editors in
// place of the records (support/door_drawing.h) and hands the saved patch to
// ExpectHoldsTheDoorLevel and ExpectDoorLevelPlaysToTheEnd below, which
// depend only on what the patch holds.
std::string MakeDoorLevelAsRecords(const Slot& slot, const fs::path& patch) {
  std::signal(SIGUSR1, AddDoorLevelInTheEditor);
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyQ);
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  EditLevel(slot.game, slot.level, patch.c_str(), true);
  std::fflush(stdout);
  std::signal(SIGUSR1, SIG_DFL);
  EXPECT_TRUE(headless::QueueEmpty());
  return testing::internal::GetCapturedStdout();
}

// ---------------------------------------------------------------------------
// The door level drawn in the editor: NEW at the prompt, then keys and
// mouse states only
// ---------------------------------------------------------------------------

// The steps queued for the headless editor: each moves the pointer to its
// point, then presses there.
void QueueSteps(const std::vector<doorlevel::Step>& steps) {
  for (const doorlevel::Step& step : steps) {
    const int x = doorlevel::PixelX(step.at.x), y = doorlevel::PixelY(step.at.y);
    headless::PushMouse(x, y, 0);
    switch (step.press) {
      case doorlevel::Press::Keys:
        headless::PushKeys(step.keys);
        break;
      case doorlevel::Press::Ins:
        headless::PushKey(KeyIns);
        break;
      case doorlevel::Press::Click:
        headless::PushMouse(x, y, 1);
        headless::PushMouse(x, y, 0);
        break;
    }
  }
}

class LevelFromNothingTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    unsetenv("VARNEL_NODEBUILDER");
    dir_ = fs::absolute(fixture::TempDir("fromnothing"));
  }
  void TearDown() override {
    TermGfx();
    ForgetLevelData();
    CloseWadFiles();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(LevelFromNothingTest, TheDoorLevelMadeAsRecordsOnAnEmptyLevelPlaysToItsEnd) {
  for (const Slot& slot : Slots) {
    SCOPED_TRACE(slot.name);
    ASSERT_TRUE(fs::exists(slot.iwad)) << slot.iwad << " is missing: run scripts/setup";
    fixture::ResetProgramState();
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    OpenMainWad(slot.iwad);
    testing::internal::GetCapturedStdout();
    const fs::path patch = dir_ / (std::string(slot.name) + ".wad");
    EXPECT_EQ(MakeDoorLevelAsRecords(slot, patch),
              "Starting an empty level " + std::string(slot.name) + ".\nSaving data to \"" +
                  patch.string() + "\"...\nBuilding nodes for level " + slot.name +
                  "...\nCheck: 0 errors, 0 warnings.\nLoading patch WAD file: " + patch.string() +
                  "...\n");
    // Laid over the master directory: the level's marker comes from the patch.
    MDirPtr marker = FindMasterDir(MasterDir, slot.name);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->wadfile->filename, patch.c_str());
    CloseWadFiles();

    ExpectHoldsTheDoorLevel(patch, slot.name);
    ExpectDoorLevelPlaysToTheEnd(slot, patch);
  }
}

// The demo depends on the door: on the level with the door's specials taken
// off, the same demo leaves the player at the shut door and never finishes.
TEST_F(LevelFromNothingTest, WithoutTheDoorsSpecialTheDemoDoesNotFinish) {
  const Slot& slot = Slots[0];
  ASSERT_TRUE(fs::exists(slot.iwad)) << slot.iwad << " is missing: run scripts/setup";
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  OpenMainWad(slot.iwad);
  StartEmptyLevel(slot.game, slot.level);
  AddDoorLevelRecords();
  for (int n = 0; n < TheLevel.NumLineDefs; n++)
    if (TheLevel.LineDefs[n].flags2 == doorlevel::DoorSpecial) {
      LineDef shut = TheLevel.LineDefs[n];
      shut.flags2 = 0;
      ChangeRecord(n, shut);
    }
  const fs::path patch = dir_ / "shut.wad";
  SaveLevelData(patch.c_str());
  ForgetLevelData();
  CloseWadFiles();
  testing::internal::GetCapturedStdout();

  const fs::path demo = dir_ / "door.lmp", ghost = dir_ / "shut.gst", home = dir_ / "home";
  fixture::Wad::WriteFile(demo, doorlevel::Demo(slot.episode, slot.map));
  const fixture::EngineRun dsda = doorlevel::PlayInDsda(slot, patch, demo, ghost, home);
  EXPECT_FALSE(dsda.timedOut);
  EXPECT_EQ(dsda.status, 0) << dsda.output;
  EXPECT_EQ(dsda.output.find("FINISHED"), std::string::npos) << dsda.output;
  EXPECT_FALSE(fs::exists(home / "levelstat.txt"));
  const std::vector<fixture::GhostPosition> path = fixture::ReadGhost(ghost);
  ASSERT_FALSE(path.empty());
  EXPECT_NEAR(path.back().x, doorlevel::AtTheDoorX, 1) << "still at the shut door";
}

// The door level drawn in the editor from nothing, through the prompt as a
// user runs it: NEW on the slot, the drawing and the property editors by
// keys and mouse states alone, Q, then CHECK of the level the patch put in
// the master directory. The save's check and CHECK find nothing; the patch
// holds the door level (its lines found by their points: drawing numbers
// vertexes by position and lines by their ends, not as the plan does), with
// the textures chosen in the side editor, and the engines play it to its
// end.
TEST_F(LevelFromNothingTest, TheDoorLevelDrawnInTheEditorPlaysToItsEnd) {
  for (const Slot& slot : Slots) {
    SCOPED_TRACE(slot.name);
    ASSERT_TRUE(fs::exists(slot.iwad)) << slot.iwad << " is missing: run scripts/setup";
    const bool doom2 = slot.game == 0;
    const std::string words = doom2 ? std::to_string(slot.level)
                                    : std::to_string(slot.game) + " " + std::to_string(slot.level);
    const std::string name = std::string(slot.name) + ".wad";
    const fs::path dir = dir_ / slot.name;
    fs::create_directories(dir);
    const fixture::RunResult r =
        fixture::RunInChild(dir, "N " + words + " " + name + "\nC " + words + "\n", [&] {
          QueueSteps(doorlevel::DoorLevelDrawing());
          OpenMainWad(slot.iwad);
          MainLoop();
          CloseWadFiles();
          if (!headless::QueueEmpty()) std::printf("[the editor left keys unread]\n");
        });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, fixture::Loading(slot.iwad) + fixture::Prompt + "\nStarting an empty level " +
                         slot.name + ".\nSaving data to \"" + name +
                         "\"...\nBuilding nodes for level " + slot.name +
                         "...\nCheck: 0 errors, 0 warnings.\nLoading patch WAD file: " + name +
                         "...\n" + fixture::Prompt + "\nLevel " + slot.name +
                         ":\n0 errors, 0 warnings.\n" + fixture::Prompt + "\nGoodbye...\n");

    // The patch alone is left of the run: its recovery copy went with the
    // save.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{name, "stdin.txt", "stdout.txt"}));

    const fs::path patch = dir / name;
    ExpectHoldsTheDoorLevel(patch, slot.name);
    doorlevel::ExpectTheDrawnTextures(patch);
    ExpectDoorLevelPlaysToTheEnd(slot, patch);
  }
}

}  // namespace
