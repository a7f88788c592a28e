// Edits that must not be lost, through the headless editor: the recovery
// copy's name (it must play as a patch), a copy of an earlier edit opened as
// a patch, a patch whose folder is gone by the time it is saved, a level that
// needs its nodes built, and the top bar that shows what is unsaved.
#include "editor/recovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "level/level.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/bsp_check.h"
#include "support/console_text.h"
#include "support/level_arrays.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/screen.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

constexpr uint16_t KeyQ = 0x1071;

// E1M1 spans -1000 to 1000: the pointer starts over the map point (0, 0),
// where Ins puts a thing.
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

// `wad` as a patch with the thing Ins puts at (0, 0) (the default thing of
// the fixture below) after its others: what a copy of that edit holds.
fixture::Wad WithNewThing(fixture::Wad wad) {
  wad.type = "PWAD";
  Bytes& things = wad.entries.at(1).data;
  const Bytes added = fixture::Things({{0, 0, 270, 3004, 7}});
  things.insert(things.end(), added.begin(), added.end());
  return wad;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A WAD file's type and its entries, names and bytes, in order: what it
// holds, whatever the offsets its writer chose.
std::vector<std::pair<std::string, Bytes>> Contents(const fixture::ReadWad& wad) {
  std::vector<std::pair<std::string, Bytes>> out = {{wad.type, {}}};
  for (const fixture::ReadEntry& e : wad.entries) out.push_back({e.rawname, e.data});
  return out;
}
std::vector<std::pair<std::string, Bytes>> Contents(const fs::path& file) {
  return Contents(fixture::ReadWadFile(file));
}
std::vector<std::pair<std::string, Bytes>> Contents(const fixture::Wad& wad) {
  return Contents(fixture::ParseWad(wad.Build()));
}

std::string ReadText(const fs::path& path) {
  const Bytes bytes = fixture::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

class RecoveryTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir_ = fixture::TempDir("recovery");
    console_ = fixture::TempDir("recovery_console");
    main_ = (dir_ / "main.wad").string();
    MainWad().Write(main_);
    fflush(stdout);
    testing::internal::CaptureStdout();
    OpenMainWad(main_.c_str());
    testing::internal::GetCapturedStdout();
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
    fs::remove_all(dir_);
    fs::remove_all(console_);
  }

  // The console output of a child that ran the edit, written to a file
  // outside the folders looked at.
  std::string ConsoleFile() const { return (console_ / "out.txt").string(); }
  void ToConsoleFile() const {
    if (!std::freopen(ConsoleFile().c_str(), "w", stdout)) _exit(3);
  }
  std::string Console() const { return ReadText(ConsoleFile()); }

  // An edit of E1M1 into `patch` in this process; its console output.
  static std::string Edit(const std::string& patch) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    EditLevel(1, 1, patch.c_str());
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(headless::QueueEmpty()) << "the editor ended before the script did";
    return out;
  }

  fs::path dir_, console_;
  std::string main_;
};

// ---------------------------------------------------------------------------
// The copy's name: "<patch without .wad>.autosave.wad", so that an engine
// takes it as a WAD file and not as one lump.
// ---------------------------------------------------------------------------

struct NameCase {
  const char* patch;
  const char* copy;
};

TEST_F(RecoveryTest, TheCopyIsNamedToPlayAsAWadFile) {
  const NameCase cases[] = {
      {"mylevel.wad", "mylevel.autosave.wad"}, {"MyLevel.WAD", "MyLevel.autosave.wad"},
      {"x.pwd", "x.pwd.autosave.wad"},         {"plain", "plain.autosave.wad"},
      {"a.wad.Wad", "a.wad.autosave.wad"},     {".wad", ".autosave.wad"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.patch);
    const std::string patch = (dir_ / c.patch).string(), copy = (dir_ / c.copy).string();
    EXPECT_EXIT(
        {
          ToConsoleFile();
          headless::PushKey(KeyIns);
          headless::PushSignal(SIGTERM);
          headless::PushKey(KeyQ);  // never reached
          EditLevel(1, 1, patch.c_str());
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(Console(), "Reading data for level E1M1.\nThe unsaved changes of the edit are in \"" +
                             copy + "\".\n");
    std::vector<std::string> files = {c.copy, "main.wad"};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FilesIn(dir_), files);
    EXPECT_EQ(Contents(copy), Contents(WithNewThing(MainWad())));
    fs::remove(copy);
  }
}

// ---------------------------------------------------------------------------
// The copy of an earlier edit opened as a patch, as the console advises: this
// edit's copy goes to the first free name beside it, and EDIT says so.
// ---------------------------------------------------------------------------

struct OpenCopyCase {
  const char* label;
  std::vector<std::string> taken;  // files there already beside the open copy
  const char* copy;                // where this edit's copy goes
};

TEST_F(RecoveryTest, ACopyOpenAsAPatchIsNeverTheCopyOfThisEdit) {
  const OpenCopyCase cases[] = {
      {"the first free name", {}, "new.autosave-2.wad"},
      {"past one taken", {"new.autosave-2.wad"}, "new.autosave-3.wad"},
  };
  // The earlier copy: E1M1 with a thing of its own at (500, 500).
  fixture::Wad earlier = MainWad();
  earlier.type = "PWAD";
  const Bytes extra = fixture::Things({{500, 500, 0, 2001, 7}});
  earlier.entries.at(1).data.insert(earlier.entries.at(1).data.end(), extra.begin(), extra.end());
  const std::string open = (dir_ / "new.autosave.wad").string();
  const std::string patch = (dir_ / "new.wad").string();
  for (const OpenCopyCase& c : cases) {
    SCOPED_TRACE(c.label);
    earlier.Write(open);
    for (const std::string& name : c.taken) fixture::Wad::WriteFile(dir_ / name, {'o', 'l', 'd'});
    const std::string copy = (dir_ / c.copy).string();
    EXPECT_EXIT(
        {
          ToConsoleFile();
          OpenPatchWad(open.c_str());
          headless::PushKey(KeyIns);
          headless::PushSignal(SIGTERM);
          EditLevel(1, 1, patch.c_str());
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(Console(),
              "Loading patch WAD file: " + open +
                  "...\nReading data for level E1M1.\n"
                  "Recovery file \"" +
                  open + "\" is open as a WAD file: this edit keeps its recovery copy in \"" +
                  copy + "\".\nThe unsaved changes of the edit are in \"" + copy + "\".\n");
    EXPECT_EQ(fixture::ReadFile(open), earlier.Build()) << "the open copy is left as it was";
    for (const std::string& name : c.taken)
      EXPECT_EQ(fixture::ReadFile(dir_ / name), (Bytes{'o', 'l', 'd'})) << name;
    EXPECT_EQ(Contents(copy), Contents(WithNewThing(earlier)));
    fs::remove(copy);
    for (const std::string& name : c.taken) fs::remove(dir_ / name);
  }
}

// A copy there but not open keeps the advice to open it.
TEST_F(RecoveryTest, ACopyNotOpenIsNamedWithTheAdviceToOpenIt) {
  const std::string copy = (dir_ / "new.autosave.wad").string();
  fixture::Wad::WriteFile(copy, {'o', 'l', 'd'});
  headless::PushKey(KeyEsc);
  EXPECT_EQ(Edit((dir_ / "new.wad").string()),
            "Reading data for level E1M1.\nRecovery file \"" + copy +
                "\" from an earlier edit found: start Varnel with it as a patch WAD file to use it "
                "(this edit replaces it once the level is changed).\nEditing aborted...\n");
}

// ---------------------------------------------------------------------------
// A save that fails after all (the patch's folder removed during the edit):
// the copy goes to the current folder, else to the home folder, and the
// console names it.
// ---------------------------------------------------------------------------

std::vector<fs::path> FoldersToRemove;
void RemoveFolders(int) {
  for (const fs::path& folder : FoldersToRemove) fs::remove_all(folder);
}

struct FallbackCase {
  const char* label;
  bool currentFolderGone;  // removed with the patch's folder
  const char* named;       // the copy as the console names it; "~/" for the home folder
};

TEST_F(RecoveryTest, ACopyThePatchFolderCannotTakeGoesElsewhere) {
  const FallbackCase cases[] = {
      {"the current folder", false, "p.autosave.wad"},
      {"the home folder", true, "~/p.autosave.wad"},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path gone = dir_ / "gone", cwd = dir_ / "cwd", home = dir_ / "home";
    for (const fs::path& folder : {gone, cwd, home}) fs::create_directories(folder);
    const std::string patch = (gone / "p.wad").string();
    const std::string named =
        c.named[0] == '~' ? (home / (c.named + 2)).string() : std::string(c.named);
    const fs::path copy = c.named[0] == '~' ? home / (c.named + 2) : cwd / c.named;
    EXPECT_EXIT(
        {
          ToConsoleFile();
          setenv("HOME", home.c_str(), 1);
          if (chdir(cwd.c_str()) != 0) _exit(3);
          FoldersToRemove = {gone};
          if (c.currentFolderGone) FoldersToRemove.push_back(cwd);
          std::signal(SIGUSR1, RemoveFolders);
          headless::PushKey(KeyIns);
          headless::PushSignal(SIGUSR1);
          headless::PushKey(KeyQ);
          EditLevel(1, 1, patch.c_str());
          std::exit(0);
        },
        testing::ExitedWithCode(5), "");
    EXPECT_EQ(Console(), "Reading data for level E1M1.\nSaving data to \"" + patch + "\"...\n" +
                             fixture::Fatal("Unable to open file \"" + patch + "\"") +
                             "The unsaved changes of the edit are in \"" + named + "\".\n");
    EXPECT_EQ(FilesIn(copy.parent_path()), std::vector<std::string>{"p.autosave.wad"});
    EXPECT_EQ(Contents(copy), Contents(WithNewThing(MainWad())));
    for (const fs::path& folder : {gone, cwd, home}) fs::remove_all(folder);
  }
}

// ---------------------------------------------------------------------------
// A patch that cannot be made where it is named is refused before the level
// is loaded and the window opens.
// ---------------------------------------------------------------------------

TEST_F(RecoveryTest, APatchThatCannotBeMadeIsRefusedBeforeTheEdit) {
  fs::create_directories(dir_ / "sub");
  const struct {
    std::string patch, why;
  } cases[] = {
      {(dir_ / "nodir" / "x.wad").string(), "No such file or directory"},
      {(dir_ / "main.wad" / "x.wad").string(), "Not a directory"},
      {(dir_ / "sub").string(), "Is a directory"},
      {(dir_ / "sub").string() + "/", "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    headless::Reset();  // a key read would fail the test: the editor must not run
    EXPECT_EQ(Edit(c.patch), "[Cannot write \"" + c.patch + "\": " + c.why + ".]\n");
    EXPECT_FALSE(headless::GraphicsOpen());
    EXPECT_EQ(TheLevel.Level, nullptr);
    EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"main.wad", "sub"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
  }
}

// ---------------------------------------------------------------------------
// A level loaded with lines but no segments or sub-sectors (a copy of moved
// geometry) needs its nodes built: it counts as changed from the start.
// Freedoom's E1M1 with its five derived entries emptied.
// ---------------------------------------------------------------------------

class StaleLevelTest : public RecoveryTest {
 protected:
  void SetUp() override {
    if (!fs::exists(FREEDOOM_WAD)) GTEST_SKIP() << "no Freedoom IWAD";
    RecoveryTest::SetUp();
    CloseWadFiles();
    fixture::ResetProgramState();
    const fixture::ReadWad iwad = fixture::ReadWadFile(FREEDOOM_WAD);
    fixture::Wad copy;
    copy.type = "PWAD";
    for (size_t n = 0; n < iwad.entries.size(); n++) {
      if (iwad.entries[n].name != "E1M1") continue;
      for (size_t k = n; k < n + 11; k++) {
        const std::string& name = iwad.entries[k].name;
        const bool derived = name == "SEGS" || name == "SSECTORS" || name == "NODES" ||
                             name == "REJECT" || name == "BLOCKMAP";
        copy.Add(name, derived ? Bytes{} : iwad.entries[k].data);
      }
    }
    ASSERT_EQ(copy.entries.size(), 11u);
    copy_ = (dir_ / "e1m1.autosave.wad").string();
    copy.Write(copy_);
    char* argv[] = {const_cast<char*>(FREEDOOM_WAD), copy_.data()};
    fflush(stdout);
    testing::internal::CaptureStdout();
    OpenWadFiles(2, argv);
    testing::internal::GetCapturedStdout();
    unsetenv("VARNEL_NODEBUILDER");
  }
  std::string copy_;
};

struct StaleCase {
  const char* label;
  fixture::Script keys;
  bool saved;  // else abandoned after the question
};

TEST_F(StaleLevelTest, IsChangedFromTheStartAndItsSaveBuildsTheNodes) {
  const std::string patch = (dir_ / "e1m1.wad").string();
  // The copy open as a patch is named; this edit's own copy goes beside it.
  const std::string reading = "Reading data for level E1M1.\nRecovery file \"" + copy_ +
                              "\" is open as a WAD file: this edit keeps its recovery copy in \"" +
                              (dir_ / "e1m1.autosave-2.wad").string() + "\".\n";
  const std::string saving =
      reading + "Saving data to \"" + patch +
      "\"...\nBuilding nodes for level E1M1...\n"
      "Check: 0 errors, 124 warnings (CHECK 1 1 lists them).\nLoading patch WAD file: " +
      patch + "...\n";
  const StaleCase cases[] = {
      {"Q at once", fixture::K(KeyQ), true},
      {"Q after a change undone", fixture::K(KeyIns) + fixture::K(KeyCtrlZ) + fixture::K(KeyQ),
       true},
      // Without the question, "y" would be left in the queue.
      {"Esc asks", fixture::K(KeyEsc) + fixture::T("y"), false},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.label);
    headless::Reset();
    fixture::Push(c.keys);
    const std::string out = Edit(patch);
    if (!c.saved) {
      EXPECT_EQ(out, reading + "Editing aborted...\n");
      EXPECT_FALSE(fs::exists(patch));
      continue;
    }
    EXPECT_EQ(out, saving);
    const fixture::ReadWad saved = fixture::ReadWadFile(patch);
    ASSERT_EQ(saved.entries.size(), 11u);
    const auto check =
        fixture::CheckBspAgreesWithLines(fixture::ParseBspLevel(saved.entries, 0), 20000, 16);
    EXPECT_GT(check.points, 5000);
    EXPECT_EQ(check.disagree, 0) << check.first;
    // The patch now is the level's last WAD file: edited again, it loads
    // with its nodes and nothing has changed.
    headless::Reset();
    headless::PushKey(KeyQ);
    EXPECT_EQ(Edit(patch), reading + "No changes made, file \"" + patch + "\" not saved.\n");
    CloseWadFiles();
    fixture::ResetProgramState();
    char* argv[] = {const_cast<char*>(FREEDOOM_WAD), copy_.data()};
    fflush(stdout);
    testing::internal::CaptureStdout();
    OpenWadFiles(2, argv);
    testing::internal::GetCapturedStdout();
    fs::remove(patch);
  }
}

// ---------------------------------------------------------------------------
// The top bar: "*" after the level's name while changes are unsaved, and
// where Ctrl-S saved until the next change.
// ---------------------------------------------------------------------------

std::vector<fixture::Frame> Frames;
void TakeFrame(int) { Frames.push_back(fixture::Snapshot()); }

// The top bar's text from x 5 to the gap before "Press F1 for Help" at 499:
// `head` in white, then `saved` in black two cells after it, the rest
// empty. 0 when the frame shows exactly that.
int TopBarDiff(const fixture::Frame& shot, const std::string& head, const std::string& saved) {
  constexpr size_t Cells = (499 - 8 - 5) / 8;
  if (saved.empty()) {
    std::string row = head;
    row.resize(Cells, ' ');
    return fixture::TextDiff(shot, 5, 3, row, 15);
  }
  const std::string white = head + "  ";
  std::string green = saved;
  green.resize(Cells - white.size(), ' ');
  const int a = fixture::TextDiff(shot, 5, 3, white, 15);
  const int b = fixture::TextDiff(shot, 5 + 8 * static_cast<int>(white.size()), 3, green, 0);
  return a < 0 || b < 0 ? -1 : a + b;
}

struct BarCase {
  const char* label;
  std::string head, saved;
};

TEST_F(RecoveryTest, TheTopBarShowsWhatIsUnsavedAndWhereCtrlSSaved) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_);  // the patch as a user names it, short
  Frames.clear();
  std::signal(SIGUSR1, TakeFrame);
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyIns);
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyCtrlS);
  headless::PushSignal(SIGUSR1);
  headless::PushMouse(339, 239, 0);  // moving the pointer changes nothing
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyIns);
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyCtrlZ);  // back as saved
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyCtrlS);
  headless::PushKey(KeyTab);  // another mode: still saved
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyQ);
  Edit("new.wad");
  std::signal(SIGUSR1, SIG_DFL);
  fs::current_path(before);
  const BarCase cases[] = {
      {"as loaded", "Editing Things on E1M1", ""},
      {"a thing inserted", "Editing Things on E1M1*", ""},
      {"saved by Ctrl-S", "Editing Things on E1M1", "Saved to \"new.wad\""},
      {"the pointer moved", "Editing Things on E1M1", "Saved to \"new.wad\""},
      {"another thing inserted", "Editing Things on E1M1*", ""},
      {"undone back to the saved state", "Editing Things on E1M1", ""},
      {"saved again, another mode", "Editing LineDefs on E1M1", "Saved to \"new.wad\""},
  };
  ASSERT_EQ(Frames.size(), std::size(cases));
  for (size_t n = 0; n < Frames.size(); n++) {
    SCOPED_TRACE(cases[n].label);
    EXPECT_EQ(TopBarDiff(Frames[n], cases[n].head, cases[n].saved), 0);
    EXPECT_EQ(fixture::TextDiff(Frames[n], 499, 3, "Press F1 for Help", 15), 0);
  }
}

// A patch name too long for the bar is shortened at its start.
TEST_F(RecoveryTest, ALongPatchNameIsShortenedAtItsStart) {
  const std::string patch = (dir_ / "a-rather-long-name-for-a-patch-file.wad").string();
  Frames.clear();
  std::signal(SIGUSR1, TakeFrame);
  headless::PushKey(KeyCtrlS);
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyQ);
  Edit(patch);
  std::signal(SIGUSR1, SIG_DFL);
  ASSERT_EQ(Frames.size(), 1u);
  // 36 cells from x 197 to the gap before the help: the frame, "..." and
  // the last 22 characters of the name.
  EXPECT_EQ(TopBarDiff(Frames[0], "Editing Things on E1M1",
                       "Saved to \"..." + patch.substr(patch.size() - 22) + "\""),
            0);
}

}  // namespace
