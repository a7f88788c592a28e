// NEW: the map editor on an empty level of a slot, saved with Q as EDIT
// saves, laid over the master directory (also where the main WAD has no
// level of that name), and read back by EDIT. The prompt's words are checked
// in the built program; the editing runs go through the prompt with the
// headless editor in a child.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "editor/editor.h"
#include "level/edit.h"
#include "level/level.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/console_text.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Prompt;

constexpr uint16_t KeyQ = 0x1071, KeyY = 0x1579;

// A DOOM main WAD: E1M1 with data in every entry (a new level must copy none
// of it) and E1M2; there is no E1M9.
fixture::Wad DoomMain() {
  fixture::Wad w;
  w.Add("PLAYPAL", Bytes(48, 7));
  w.AddLevel("E1M1", fixture::Things({{-300, 300, 0, 3001, 7}}),
             fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1}}),
             fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0}}),
             fixture::Vertexes({{-1000, -1000}, {1000, -1000}}),
             fixture::Segs({{0, 1, 0, 0, 0, 0}}), Bytes{1, 0, 0, 0}, Bytes{9, 8, 7, 6, 5, 4},
             fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}), Bytes{0xAA},
             Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  w.AddLevel("E1M2", fixture::Things({{500, 500, 0, 1, 7}}));
  w.Add("ENDOOM", Bytes(20, 0x20));
  return w;
}

// A DOOM II main WAD: MAP01 with data in every entry and MAP02; no MAP05.
fixture::Wad Doom2Main() {
  fixture::Wad w;
  w.Add("PLAYPAL", Bytes(48, 7));
  w.AddLevel("MAP01", fixture::Things({{64, 64, 90, 1, 7}}), Bytes(14, 1), Bytes(30, 2),
             fixture::Vertexes({{0, 0}, {64, 0}}), Bytes(12, 3), Bytes(4, 4), Bytes(28, 5),
             Bytes(26, 6), Bytes(1, 7), Bytes(8, 8));
  w.AddLevel("MAP02", fixture::Things({{3, 4, 0, 1, 7}}));
  return w;
}

// What the prompt prints for one line typed: the prompt, the line's end and
// the answer.
std::string Answer(const std::string& response) { return Prompt + "\n" + response; }

std::string Opened(const std::string& name) {
  return "[File \"" + name + "\" is opened and cannot be overwritten.]\n";
}

// The master directory as MASTER lists it, for the main WAD `main` (read
// from `mainName`) with the level `level` of the patch `patch` (read from
// `patchName`) in its slot, or after everything when the main WAD lacks it.
std::string MasterListing(const fixture::ReadWad& main, const std::string& mainName,
                          const fixture::ReadWad& patch, const std::string& patchName) {
  auto line = [](const fixture::ReadEntry& e, const std::string& file) {
    char text[128];
    std::snprintf(text, sizeof text, "%-8s  %-20s  %6ld  x%08lx\n", e.name.c_str(), file.c_str(),
                  static_cast<long>(e.size), static_cast<unsigned long>(uint32_t(e.start)));
    return std::string(text);
  };
  std::string body =
      "The Master Directory\n====================\n\nNAME____  FILE________________  SIZE__  "
      "START____\n";
  bool laid = false;
  for (size_t n = 0; n < main.entries.size(); n++) {
    if (main.entries[n].name == patch.entries[0].name) {
      for (const fixture::ReadEntry& e : patch.entries) body += line(e, patchName);
      n += 10;
      laid = true;
      continue;
    }
    body += line(main.entries[n], mainName);
  }
  if (!laid)
    for (const fixture::ReadEntry& e : patch.entries) body += line(e, patchName);
  return fixture::Banner + body + "\nEnd of file.\n";
}

std::string ReadText(const fs::path& path) {
  const Bytes bytes = fixture::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class NewLevelTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir_ = fixture::TempDir("newlevel");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The prompt in a child, in dir_: the main WAD `main` opened, the lines
  // `input` typed, and `script` queuing the editor's keys for its runs.
  // The node builder is left out; `patches` are opened after the main WAD.
  fixture::RunResult Session(const std::string& main, const std::string& input,
                             const std::function<void()>& script,
                             const std::vector<std::string>& patches = {}) {
    return fixture::RunInChild(dir_, input, [&] {
      setenv("VARNEL_NODEBUILDER", "none", 1);
      script();
      OpenMainWad(main.c_str());
      for (const std::string& patch : patches) OpenPatchWad(patch.c_str());
      MainLoop();
      CloseWadFiles();
    });
  }

  fs::path dir_;
};

// ---------------------------------------------------------------------------
// The words: checked as EDIT checks them, with EDIT's messages, in the built
// program; nothing is read or written, and the session goes on.
// ---------------------------------------------------------------------------

struct RefusedCase {
  std::string line, response;
};

void ExpectRefused(const fs::path& dir, const std::vector<std::string>& args,
                   const std::string& loading, const std::vector<RefusedCase>& cases) {
  std::string input, expected = fixture::Banner + loading;
  for (const RefusedCase& c : cases) {
    input += c.line + "\n";
    expected += Answer(c.response);
  }
  expected += Answer("Goodbye...\n");
  const fixture::RunResult r =
      fixture::RunProgram(fixture::VarnelBinary(), args, input, dir, {}, 60);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0);
}

TEST_F(NewLevelTest, WordsOfADoomMainWadAreRefusedWithEditsMessages) {
  DoomMain().Write(dir_ / "main.wad");
  fs::create_directories(dir_ / "sub");
  ExpectRefused(
      dir_, {"main.wad"}, fixture::Loading("main.wad"),
      {
          {"N", "[Game episode number missing.]\n"},
          {"new 1", "[Game level number missing.]\n"},
          {"N 4 1 x.wad", "[Invalid game episode number (4).]\n"},
          {"N 0 1 x.wad", "[Invalid game episode number (0).]\n"},
          {"n 1 0 x.wad", "[Invalid game level number (0).]\n"},
          {"NEW 1 10 x.wad", "[Invalid game level number (10).]\n"},
          {"N 1 9", "[Resulting Patch Wadfile name missing.]\n"},
          {"N 1 9 main.wad", Opened("main.wad")},
          {"N 1 1 ./main.wad", Opened("./main.wad")},
          {"N 1 1 nodir/x.wad", "[Cannot write \"nodir/x.wad\": No such file or directory.]\n"},
          {"N 1 2 main.wad/x.wad", "[Cannot write \"main.wad/x.wad\": Not a directory.]\n"},
          {"n 1 1 sub", "[Cannot write \"sub\": Is a directory.]\n"},
          {"W", "main.wad              IWAD  (Main wad file)\n"},
      });
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"main.wad", "sub"}));
  EXPECT_EQ(fixture::ReadFile(dir_ / "main.wad"), DoomMain().Build());
}

TEST_F(NewLevelTest, WordsOfADoom2MainWadAreRefusedWithEditsMessages) {
  Doom2Main().Write(dir_ / "doom2.wad");
  fixture::Wad patch;
  patch.type = "PWAD";
  patch.AddLevel("MAP02", fixture::Things({{1, 1, 0, 1, 7}}));
  patch.Write(dir_ / "map02.wad");
  const std::string form =
      "[With a DOOM II main WAD a level is named by its map number alone: N[ew] <map> "
      "<WadFile>.]\n";
  ExpectRefused(
      dir_, {"doom2.wad", "map02.wad"}, fixture::Loading("doom2.wad", {"map02.wad"}),
      {
          {"N", "[Game map number missing.]\n"},
          {"N 33 x.wad", "[Invalid game map number (33).]\n"},
          {"new 0 x.wad", "[Invalid game map number (0).]\n"},
          {"N 1 1 x.wad", form},
          {"N 5 +7 doom2.wad", form},
          {"N 5", "[Resulting Patch Wadfile name missing.]\n"},
          {"N 5 doom2.wad", Opened("doom2.wad")},
          // A patch of another level is no file to save this one in.
          {"N 1 map02.wad", Opened("map02.wad")},
          {"N 3 nodir/x.wad", "[Cannot write \"nodir/x.wad\": No such file or directory.]\n"},
      });
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"doom2.wad", "map02.wad"}));
}

// ---------------------------------------------------------------------------
// Nothing made: nothing written, nothing laid over.
// ---------------------------------------------------------------------------

struct NothingCase {
  const char* label;
  std::vector<uint16_t> keys;
  const char* outcome;  // %s: the patch's name
};

TEST_F(NewLevelTest, NothingMadeWritesNothing) {
  DoomMain().Write(dir_ / "main.wad");
  const NothingCase cases[] = {
      {"Q", {KeyQ}, "No changes made, file \"%s\" not saved.\n"},
      {"view changes only, Q",
       {KeyTab, 0x0D2B, KeyRight, KeyQ},
       "No changes made, file \"%s\" not saved.\n"},
      {"Esc", {KeyEsc}, "Editing aborted...\n"},
      {"a thing, Esc, Y", {KeyIns, KeyEsc, KeyY}, "Editing aborted...\n"},
  };
  for (const NothingCase& c : cases) {
    SCOPED_TRACE(c.label);
    const fixture::RunResult r = Session("main.wad", "N 1 9 new.wad\nW\n", [&] {
      for (uint16_t k : c.keys) headless::PushKey(k);
    });
    char outcome[128];
    std::snprintf(outcome, sizeof outcome, c.outcome, "new.wad");
    EXPECT_EQ(r.out, fixture::Loading("main.wad") +
                         Answer("Starting an empty level E1M9.\n" + std::string(outcome)) +
                         Answer("main.wad              IWAD  (Main wad file)\n") +
                         Answer("Goodbye...\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"main.wad", "stdin.txt", "stdout.txt"}));
  }
}

// ---------------------------------------------------------------------------
// A thing inserted and Q: the patch holds the slot's marker and that thing
// alone, whatever the main WAD has in the slot; it is laid over the master
// directory (into the slot, or after everything where there is none), WADS
// and MASTER show it, and EDIT of the level reads it.
// ---------------------------------------------------------------------------

struct MadeCase {
  const char* label;
  bool doom2;
  std::string words;  // the level's words
  std::string level;  // its marker
  std::string wadsLine;
  std::string checkWords;  // the level as the save's check line names it
};

TEST_F(NewLevelTest, AThingMadeIsSavedLaidOverAndEditedAgain) {
  const MadeCase cases[] = {
      {"a slot the main WAD fills", false, "1 1", "E1M1",
       "new.wad               PWAD  (Patch wad file for game 1 level 1)\n", "1 1"},
      {"a slot the main WAD lacks", false, "1 9", "E1M9",
       "new.wad               PWAD  (Patch wad file for game 1 level 9)\n", "1 9"},
      {"a DOOM II map the main WAD fills", true, "1", "MAP01",
       "new.wad               PWAD  (Patch wad file for map 01)\n", "1"},
      {"a DOOM II map the main WAD lacks", true, "05", "MAP05",
       "new.wad               PWAD  (Patch wad file for map 05)\n", "5"},
  };
  for (const MadeCase& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fixture::Wad main = c.doom2 ? Doom2Main() : DoomMain();
    main.Write(dir_ / "main.wad");
    const fixture::RunResult r =
        Session("main.wad",
                "new " + c.words + " new.wad\nW\nM master.txt\nE " + c.words + " again.wad\n", [] {
                  headless::PushKey(KeyIns);  // the default thing at (0, 0)
                  headless::PushKey(KeyQ);
                  headless::PushMouse(339, 239, 0);  // 20 pixels right: map (200, 0)
                  headless::PushKey(KeyIns);
                  headless::PushKey(KeyQ);
                });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              fixture::Loading("main.wad") +
                  // One thing, of the default type: no player 1 start, and
                  // outside every sector; the second adds one more warning.
                  Answer("Starting an empty level " + c.level +
                         ".\nSaving data to \"new.wad\"...\nCheck: 1 error, 1 warning (CHECK " +
                         c.checkWords + " lists them).\nLoading patch WAD file: new.wad...\n") +
                  Answer("main.wad              IWAD  (Main wad file)\n" + c.wadsLine) +
                  Answer("Outputting master directory to \"master.txt\".\n") +
                  Answer("Reading data for level " + c.level +
                         ".\nSaving data to \"again.wad\"...\nCheck: 1 error, 2 warnings (CHECK " +
                         c.checkWords +
                         " lists them).\nLoading patch WAD file: "
                         "again.wad...\n") +
                  Answer("Goodbye...\n"));

    // The marker and ten entries, THINGS the one thing, every other empty.
    const fixture::ReadWad saved = fixture::ReadWadFile(dir_ / "new.wad");
    EXPECT_EQ(saved.type, "PWAD");
    ASSERT_EQ(saved.entries.size(), 11u);
    fixture::Wad expected;
    expected.type = "PWAD";
    expected.AddLevel(c.level, fixture::Things({{0, 0, 270, 3004, 7}}));
    for (size_t n = 0; n < 11; n++) {
      EXPECT_EQ(saved.entries[n].rawname,
                expected.entries[n].name + std::string(8 - expected.entries[n].name.size(), '\0'));
      EXPECT_EQ(saved.entries[n].data, expected.entries[n].data) << expected.entries[n].name;
    }
    EXPECT_EQ(ReadText(dir_ / "master.txt"),
              MasterListing(fixture::ReadWadFile(dir_ / "main.wad"), "main.wad", saved, "new.wad"));
    // EDIT read the new level: its thing, then the one the second run added.
    const fixture::ReadWad again = fixture::ReadWadFile(dir_ / "again.wad");
    ASSERT_EQ(again.entries.size(), 11u);
    EXPECT_EQ(again.entries[0].name, c.level);
    EXPECT_EQ(again.entries[1].data,
              fixture::Things({{0, 0, 270, 3004, 7}, {200, 0, 270, 3004, 7}}));
    for (size_t n = 2; n < 11; n++) EXPECT_EQ(again.entries[n].data, Bytes()) << n;
    EXPECT_EQ(fixture::ReadFile(dir_ / "main.wad"), main.Build());
  }
}

// A slot holding a level of another format, which EDIT refuses: NEW reads
// nothing of it, and its new level takes the slot whole (Hexen's BEHAVIOR
// goes with the old level), so EDIT reads it afterwards.
TEST_F(NewLevelTest, ANewLevelTakesTheSlotOfALevelInAnotherFormat) {
  DoomMain().Write(dir_ / "main.wad");
  fixture::Wad hexen;
  hexen.type = "PWAD";
  hexen.AddLevel("E1M2", fixture::Things({{8, 8, 0, 1, 7}}));
  hexen.Add("BEHAVIOR", Bytes(16, 1));
  hexen.Write(dir_ / "hexen.wad");
  const fixture::RunResult r =
      Session("main.wad", "E 1 2 no.wad\nN 1 2 new.wad\nE 1 2 again.wad\nM master.txt\n",
              [] {
                headless::PushKey(KeyIns);
                headless::PushKey(KeyQ);
                headless::PushKey(KeyQ);
              },
              {"hexen.wad"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      fixture::Loading("main.wad", {"hexen.wad"}) +
          Answer("[Level E1M2 is not in DOOM format (it has a BEHAVIOR entry).]\n") +
          Answer("Starting an empty level E1M2.\nSaving data to \"new.wad\"...\nCheck: 1 error, "
                 "1 warning (CHECK 1 2 lists them).\nLoading patch WAD file: new.wad...\n") +
          Answer("Reading data for level E1M2.\nNo changes made, file \"again.wad\" not "
                 "saved.\n") +
          Answer("Outputting master directory to \"master.txt\".\n") + Answer("Goodbye...\n"));
  EXPECT_FALSE(fs::exists(dir_ / "no.wad"));
  const fixture::ReadWad saved = fixture::ReadWadFile(dir_ / "new.wad");
  ASSERT_EQ(saved.entries.size(), 11u);
  EXPECT_EQ(saved.entries[1].data, fixture::Things({{0, 0, 270, 3004, 7}}));
  EXPECT_EQ(ReadText(dir_ / "master.txt"),
            MasterListing(fixture::ReadWadFile(dir_ / "main.wad"), "main.wad", saved, "new.wad"));
}

// An empty level scrolls up to 4096 map units each way from the map point
// (0, 0): the view moves by 400 units a pass (twice the pointer step at
// scale 10) while its middle has not passed the limit, so it stops at 4400.
// Without the limits an empty level's bounds would be (0, 0) and nothing
// would scroll at all.
TEST_F(NewLevelTest, TheViewScrollsToFourThousandUnitsEachWay) {
  DoomMain().Write(dir_ / "main.wad");
  struct Corner {
    const char* label;
    int x, y;            // the pointer, in a corner of the screen
    int thingX, thingY;  // where the thing inserted at the middle lands
  } corners[] = {{"top right", 639, 0, 4400, 4400}, {"bottom left", 0, 479, -4400, -4400}};
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.label);
    fs::remove(dir_ / "far.wad");
    const fixture::RunResult r = Session("main.wad", "N 1 9 far.wad\n", [&] {
      for (int i = 0; i < 40; i++) headless::PushMouse(c.x, c.y, 0);
      headless::PushMouse(319, 239, 0);
      headless::PushKey(KeyIns);
      headless::PushKey(KeyQ);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    const fixture::ReadWad saved = fixture::ReadWadFile(dir_ / "far.wad");
    ASSERT_EQ(saved.entries.size(), 11u) << r.out;
    EXPECT_EQ(saved.entries[1].data, fixture::Things({{c.thingX, c.thingY, 270, 3004, 7}}));
  }
}

// Ctrl-S writes the new level at once; the edit ending without another
// save still lays it over, as for EDIT. A stop during the edit keeps the
// unsaved level in the recovery copy, under the slot's name.
TEST_F(NewLevelTest, CtrlSAndTheRecoveryCopyWorkAsForEdit) {
  DoomMain().Write(dir_ / "main.wad");
  fixture::Wad expected;
  expected.type = "PWAD";
  expected.AddLevel("E1M1", fixture::Things({{0, 0, 270, 3004, 7}}));
  auto expectLevel = [&](const fs::path& path) {
    const fixture::ReadWad saved = fixture::ReadWadFile(path);
    ASSERT_EQ(saved.entries.size(), 11u) << path;
    for (size_t n = 0; n < 11; n++) {
      EXPECT_EQ(saved.entries[n].name, expected.entries[n].name);
      EXPECT_EQ(saved.entries[n].data, expected.entries[n].data) << expected.entries[n].name;
    }
  };

  fixture::RunResult r = Session("main.wad", "N 1 1 new.wad\nW\n", [] {
    headless::PushKey(KeyIns);
    headless::PushKey(KeyCtrlS);
    headless::PushKey(KeyEsc);
  });
  EXPECT_EQ(r.out, fixture::Loading("main.wad") +
                       Answer("Starting an empty level E1M1.\nSaving data to \"new.wad\"...\n"
                              "Check: 1 error, 1 warning (CHECK 1 1 lists them).\n"
                              "Editing aborted...\nLoading patch WAD file: new.wad...\n") +
                       Answer("main.wad              IWAD  (Main wad file)\n"
                              "new.wad               PWAD  (Patch wad file for game 1 level 1)\n") +
                       Answer("Goodbye...\n"));
  expectLevel(dir_ / "new.wad");

  fs::remove(dir_ / "new.wad");
  r = Session("main.wad", "N 1 1 new.wad\n", [] {
    headless::PushKey(KeyIns);
    headless::PushSignal(SIGTERM);
    headless::PushKey(KeyQ);  // never reached
  });
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(r.out, fixture::Loading("main.wad") +
                       Answer("Starting an empty level E1M1.\n"
                              "The unsaved changes of the edit are in \"new.autosave.wad\".\n"));
  EXPECT_FALSE(fs::exists(dir_ / "new.wad"));
  expectLevel(dir_ / "new.autosave.wad");
}

// The save of a level with vertexes and things but no line: the records are
// written and the node builder, which finds nothing to build from, says the
// level cannot play as it is; the derived entries stay empty.
TEST_F(NewLevelTest, ALevelWithNoLinesIsSavedWithTheBuildersNote) {
  DoomMain().Write(dir_ / "main.wad");
  const std::string main = (dir_ / "main.wad").string(), out = (dir_ / "v.wad").string();
  fflush(stdout);
  testing::internal::CaptureStdout();
  OpenMainWad(main.c_str());
  StartEmptyLevel(1, 9);
  AddRecord(Vertex{0, 0});
  AddRecord(Vertex{64, 0});
  AddRecord(Thing{32, 32, 0, 1, 7});
  SaveLevelData(out.c_str());
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            fixture::Loading(main) + "Starting an empty level E1M9.\nSaving data to \"" + out +
                "\"...\nBuilding nodes for level E1M9...\n[Nodes not rebuilt (zdbsp wrote no "
                "sub-sectors): the level may not play right.]\n");
  fixture::Wad expected;
  expected.type = "PWAD";
  expected.AddLevel("E1M9", fixture::Things({{32, 32, 0, 1, 7}}), {}, {},
                    fixture::Vertexes({{0, 0}, {64, 0}}));
  const fixture::ReadWad saved = fixture::ReadWadFile(out);
  ASSERT_EQ(saved.entries.size(), 11u);
  for (size_t n = 0; n < 11; n++) {
    EXPECT_EQ(saved.entries[n].name, expected.entries[n].name);
    EXPECT_EQ(saved.entries[n].data, expected.entries[n].data) << expected.entries[n].name;
  }
  ForgetLevelData();
  CloseWadFiles();
}

}  // namespace
