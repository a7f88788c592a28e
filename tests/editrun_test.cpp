// The editing run: load, edit in the (headless) window, save as a patch WAD
// and lay it over the master directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

constexpr uint16_t KeyQ = 0x1071;

// One level, E1M1, with data in every entry (so that the copied NODES, REJECT
// and BLOCKMAP can be told apart), and a second level after it.
fixture::Wad MainWad() {
  fixture::Wad w;
  w.Add("PLAYPAL", Bytes(48, 7));
  w.AddLevel("E1M1", fixture::Things({{-300, 300, 0, 3001, 7}, {300, -300, 90, 1, 7}}),
             fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1}, {1, 2, 1, 0, 0, 1, -1}}),
             fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0}, {0, 0, "-", "-", "STARTAN3", 0}}),
             fixture::Vertexes({{-1000, -1000}, {1000, -1000}, {1000, 1000}}),
             fixture::Segs({{0, 1, 0, 0, 0, 0}}), Bytes{1, 0, 0, 0}, Bytes{9, 8, 7, 6, 5, 4},
             fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}), Bytes{0xAA, 0x55},
             Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  w.AddLevel("E1M2", fixture::Things({{500, 500, 0, 1, 7}}), {}, {}, fixture::Vertexes({{0, 0}}));
  return w;
}

// A name padded to 20 characters, as WADS shows it.
std::string Format20(const std::string& name) {
  return name.size() >= 20 ? name : name + std::string(20 - name.size(), ' ');
}

class EditRunTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir_ = fixture::TempDir("editrun");
    main_ = (dir_ / "main.wad").string();
    MainWad().Write(main_);
    OpenMainWad(main_.c_str());
    MoveSpeed = 20;
    DefType = 3004;
    DefAngle = 270;
    DefWhen = 7;
  }
  void TearDown() override {
    TermGfx();
    ForgetLevelData();
    CloseWadFiles();
    fs::remove_all(dir_);
  }

  // Runs EditLevel on the script queued so far; returns what it printed.
  std::string Edit(int game, int level, const std::string& dest) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    EditLevel(static_cast<int16_t>(game), static_cast<int16_t>(level), dest.c_str());
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(headless::QueueEmpty()) << "the editor ended before the script did";
    EXPECT_FALSE(headless::GraphicsOpen()) << "the window is closed after the run";
    EXPECT_EQ(GfxMode, 0);
    EXPECT_EQ(TheLevel.Things, nullptr) << "the level is forgotten after the run";
    EXPECT_EQ(TheLevel.NumThings, 0);
    return out;
  }

  // A thing inserted at the middle of the screen, which is the middle of
  // the level's bounds (0, 0), then Q.
  void ScriptInsertAndQuit() {
    headless::PushKey(KeyIns);
    headless::PushKey(KeyQ);
  }

  int WadCount() {
    int n = 0;
    for (WadPtr w = WadFileList; w; w = w->next) n++;
    return n;
  }

  fs::path dir_;
  std::string main_;
};

TEST_F(EditRunTest, QuitAfterAChangeSavesAndOverlaysThePatch) {
  const std::string patch = (dir_ / "new.wad").string();
  ScriptInsertAndQuit();
  EXPECT_EQ(Edit(1, 1, patch), "Reading data for level E1M1.\nSaving data to \"" + patch +
                                   "\"...\nCheck: 7 errors, 3 warnings (CHECK 1 1 lists them).\n"
                                   "Loading patch WAD file: " +
                                   patch + "...\n");

  const fixture::ReadWad saved = fixture::ReadWadFile(patch);
  const fixture::ReadWad source = fixture::ReadWadFile(main_);
  EXPECT_EQ(saved.type, "PWAD");
  ASSERT_EQ(saved.entries.size(), 11u);
  for (size_t n = 0; n < 11; n++) {
    const fixture::ReadEntry& in = source.entries[1 + n];
    EXPECT_EQ(saved.entries[n].name, in.name);
    if (in.name == "THINGS") {
      Bytes expected = in.data;
      Bytes extra = fixture::Things({{0, 0, 270, 3004, 7}});
      expected.insert(expected.end(), extra.begin(), extra.end());
      EXPECT_EQ(saved.entries[n].data, expected);
    } else {
      EXPECT_EQ(saved.entries[n].data, in.data) << in.name;
    }
  }

  // The new file is open as a patch, and the master directory's level
  // entries now come from it; other entries stay with the main WAD.
  ASSERT_EQ(WadCount(), 2);
  EXPECT_STREQ(WadFileList->next->filename, patch.c_str());
  MDirPtr level = FindMasterDir(MasterDir, "E1M1");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->wadfile, WadFileList->next);
  EXPECT_EQ(FindMasterDir(MasterDir, "E1M2")->wadfile, WadFileList);
  EXPECT_EQ(FindMasterDir(MasterDir, "PLAYPAL")->wadfile, WadFileList);
}

TEST_F(EditRunTest, TheNextRunStartsFromTheSavedLevel) {
  const std::string first = (dir_ / "first.wad").string();
  const std::string second = (dir_ / "second.wad").string();
  ScriptInsertAndQuit();
  Edit(1, 1, first);
  headless::PushMouse(339, 239, 0);  // a second thing, at map (200, 0)
  ScriptInsertAndQuit();
  Edit(1, 1, second);

  EXPECT_EQ(WadCount(), 3) << "both patches stay open";
  EXPECT_EQ(FindMasterDir(MasterDir, "E1M1")->wadfile->filename, second);
  EXPECT_EQ(fixture::ReadWadFile(first).entries[1].data.size(), 30u);
  const Bytes things = fixture::ReadWadFile(second).entries[1].data;
  ASSERT_EQ(things.size(), 40u) << "the first run's thing and the second's";
  EXPECT_EQ(fixture::Get16(things, 20), 0);    // x of the first run's thing
  EXPECT_EQ(fixture::Get16(things, 30), 200);  // x of the second run's
  EXPECT_EQ(fixture::Get16(things, 32), 0);

  // A third run loads what the second one saved.
  fflush(stdout);
  testing::internal::CaptureStdout();
  ReadLevelData(1, 1);
  fflush(stdout);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(TheLevel.NumThings, 4);
  EXPECT_EQ(TheLevel.Things[2].xpos, 0);
  EXPECT_EQ(TheLevel.Things[3].xpos, 200);
}

TEST_F(EditRunTest, TheRunKeepsItsOwnCopyOfThePatchName) {
  // The command interpreter hands over a name that lies in its input line,
  // which the next command overwrites.
  const std::string patch = (dir_ / "copy.wad").string();
  std::string line = patch;
  ScriptInsertAndQuit();
  fflush(stdout);
  testing::internal::CaptureStdout();
  EditLevel(1, 1, line.data());
  testing::internal::GetCapturedStdout();
  std::fill(line.begin(), line.end(), 'X');
  ASSERT_EQ(WadCount(), 2);
  EXPECT_STREQ(WadFileList->next->filename, patch.c_str());
}

struct OutcomeCase {
  const char* name;
  std::vector<uint16_t> keys;
  bool noChanges;  // "No changes made" rather than "Editing aborted"
};

class EditOutcomeTest : public EditRunTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(EditOutcomeTest, WritesNoFileAndLeavesTheMasterDirectoryAlone) {
  const std::string patch = (dir_ / "out.wad").string();
  for (uint16_t k : GetParam().keys) headless::PushKey(k);
  const std::string out = Edit(1, 1, patch);
  if (GetParam().noChanges)
    EXPECT_EQ(out,
              "Reading data for level E1M1.\nNo changes made, file \"" + patch + "\" not saved.\n");
  else
    EXPECT_EQ(out, "Reading data for level E1M1.\nEditing aborted...\n");
  EXPECT_FALSE(fs::exists(patch));
  EXPECT_EQ(WadCount(), 1);
  EXPECT_EQ(FindMasterDir(MasterDir, "E1M1")->wadfile, WadFileList);
  std::error_code ec;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_, ec), fs::directory_iterator()), 1)
      << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, EditOutcomeTest,
    testing::Values(
        OutcomeCase{"EscWithoutChange", {KeyEsc}, false},
        OutcomeCase{"EscAfterChangeConfirmedWithY", {KeyIns, KeyEsc, 0x1559}, false},
        OutcomeCase{"EscAfterChangeConfirmedWithLowerY", {KeyIns, KeyEsc, 0x1579}, false},
        OutcomeCase{"EscDeclinedThenEscConfirmed", {KeyIns, KeyEsc, 0x316E, KeyEsc, 0x1579}, false},
        OutcomeCase{"QuitWithoutChange", {KeyQ}, true},
        OutcomeCase{"QuitAfterViewChangesOnly",
                    {KeyTab, 0x0D2B, KeySpace, KeyRight, KeyShiftTab, KeyQ},
                    true}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// EDIT of the level that a patch Varnel saved (or opened) holds alone may
// save over that patch again: it is written beside it and put in place, and
// the new file takes the old one's place, read for everything afterwards
// (the old file's record is gone: WADS shows the patch once, LIST and DUMP
// read the new file). Every other open WAD file stays protected.
TEST_F(EditRunTest, TheSamePatchCanBeEditedAgainAndReplacesItself) {
  fixture::Wad other;
  other.type = "PWAD";
  other.AddLevel("E1M2", fixture::Things({{1, 1, 0, 1, 7}}));
  other.Write(dir_ / "e1m2.wad");
  fixture::Wad given;
  given.type = "PWAD";
  given.AddLevel("E1M1", fixture::Things({{500, 500, 0, 1, 7}}), {}, {},
                 fixture::Vertexes({{-1000, -1000}, {1000, 1000}}));
  given.Write(dir_ / "given.wad");
  const std::string opened = "[File \"%s\" is opened and cannot be overwritten.]\n";
  auto r = fixture::RunInChild(
      dir_,
      "E 1 1 mine.wad\nE 1 1 ./mine.wad\nE 1 2 mine.wad\nE 1 1 e1m2.wad\nE 1 1 " + main_ +
          "\nW\nL mine.wad list.txt\nD THINGS things.txt\nE 1 1 given.wad\nW\n",
      [] {
        headless::PushKey(KeyIns);  // a thing at (0, 0)
        headless::PushKey(KeyQ);
        headless::PushKey(KeyDel);  // the same thing deleted again
        headless::PushKey(KeyQ);
        headless::PushKey(KeyIns);  // into the patch given at the start
        headless::PushKey(KeyQ);
        static char patchName[] = "e1m2.wad", givenName[] = "given.wad";
        OpenPatchWad(patchName);
        OpenPatchWad(givenName);
        MainLoop();
        CloseWadFiles();
      });
  ASSERT_EQ(r.status, 0) << r.out;
  auto refused = [&](const std::string& name) {
    char line[256];
    std::snprintf(line, sizeof line, opened.c_str(), name.c_str());
    return "\n[? for help]> \n" + std::string(line);
  };
  EXPECT_NE(r.out.find(refused("mine.wad") + refused("e1m2.wad") + refused(main_)),
            std::string::npos)
      << r.out;
  const std::string wads = "\n[? for help]> \n" + Format20(main_) +
                           "  IWAD  (Main wad file)\n"
                           "e1m2.wad              PWAD  (Patch wad file for game 1 level 2)\n";
  // The patch saved again under another name of it comes last, under that
  // name; then the same for the patch given at the start.
  EXPECT_NE(
      r.out.find(wads +
                 "given.wad             PWAD  (Patch wad file for game 1 level 1)\n"
                 "./mine.wad            PWAD  (Patch wad file for game 1 level 1)\n"
                 "\n[? for help]> \nOutputting directory of \"./mine.wad\" to \"list.txt\".\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(wads + "./mine.wad            PWAD  (Patch wad file for game 1 level 1)\n"
                              "given.wad             PWAD  (Patch wad file for game 1 level 1)\n"
                              "\n[? for help]> \nGoodbye...\n"),
            std::string::npos)
      << r.out;
  // The second run loaded what the first saved (the thing of given.wad and
  // the one inserted), and saved over it without the inserted one.
  const Bytes things = fixture::ReadWadFile(dir_ / "mine.wad").entries[1].data;
  EXPECT_EQ(things, fixture::Things({{500, 500, 0, 1, 7}})) << r.out;
  // LIST and DUMP read the new file.
  const Bytes listed = fixture::ReadFile(dir_ / "list.txt");
  const std::string list(listed.begin(), listed.end());
  EXPECT_NE(list.find("Wad File: ./mine.wad\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\nTHINGS        10  x"), std::string::npos) << list;
  const Bytes dump = fixture::ReadFile(dir_ / "things.txt");
  const std::string dumped(dump.begin(), dump.end());
  EXPECT_NE(dumped.find("Contents of entry THINGS (size = 0x0000000a):\n"
                        " F4 01 F4 01 00 00 01 00 07 00\n"),
            std::string::npos)
      << dumped;
  // The patch given at the start, edited the same way: the level as the
  // second run saved it, and one thing more.
  EXPECT_EQ(fixture::ReadWadFile(dir_ / "given.wad").entries[1].data,
            fixture::Things({{500, 500, 0, 1, 7}, {0, 0, 270, 3004, 7}}));
  EXPECT_EQ(fixture::ReadFile(dir_ / "e1m2.wad"), other.Build());
  EXPECT_EQ(fixture::ReadFile(main_), MainWad().Build());
}

TEST_F(EditRunTest, QuitWithoutChangeLeavesAnExistingFileUntouched) {
  const std::string patch = (dir_ / "keep.wad").string();
  fixture::Wad::WriteFile(patch, Bytes{'k', 'e', 'e', 'p'});
  headless::PushKey(KeyQ);
  Edit(1, 1, patch);
  EXPECT_EQ(fixture::ReadFile(patch), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(WadCount(), 1);
}

TEST_F(EditRunTest, LooksForTheMouseAnewInEveryRun) {
  // K switches the first run to the keyboard pointer; the next run finds
  // the mouse again.
  headless::PushKey(0x254B);
  headless::PushKey(KeyQ);
  Edit(1, 1, (dir_ / "a.wad").string());
  EXPECT_EQ(UseMouse, 0);
  headless::PushKey(KeyQ);
  Edit(1, 1, (dir_ / "a.wad").string());
  EXPECT_EQ(UseMouse, 1);

  headless::SetMousePresent(false);
  headless::PushKey(KeyQ);
  Edit(1, 1, (dir_ / "a.wad").string());
  EXPECT_EQ(UseMouse, 0);
}

TEST_F(EditRunTest, EditsTheLevelNamedByEpisodeAndMap) {
  const std::string patch = (dir_ / "m2.wad").string();
  ScriptInsertAndQuit();
  EXPECT_EQ(Edit(1, 2, patch).substr(0, 29), "Reading data for level E1M2.\n");
  const fixture::ReadWad saved = fixture::ReadWadFile(patch);
  EXPECT_EQ(saved.entries[0].name, "E1M2");
  EXPECT_EQ(saved.entries[1].data.size(), 20u);
  EXPECT_EQ(FindMasterDir(MasterDir, "E1M2")->wadfile->filename, patch);
  EXPECT_EQ(FindMasterDir(MasterDir, "E1M1")->wadfile, WadFileList);
}

TEST_F(EditRunTest, MissingLevelIsFatalBeforeTheWindowOpens) {
  const std::string patch = (dir_ / "x.wad").string();
  EXPECT_EXIT(
      {
        dup2(2, 1);
        EditLevel(3, 9, patch.c_str());
      },
      testing::ExitedWithCode(5),
      "Reading data for level E3M9\\.\n\nProgram Error: \\*\\*\\* level data not found \\*\\*\\*");
  EXPECT_FALSE(fs::exists(patch));
}

TEST_F(EditRunTest, WindowThatCannotOpenIsFatal) {
  headless::SetOpenFailure("no display");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        EditLevel(1, 1, (dir_ / "x.wad").c_str());
      },
      testing::ExitedWithCode(5), "Program Error: \\*\\*\\* graphics error: .*no display");
  headless::SetOpenFailure(nullptr);
}

}  // namespace
