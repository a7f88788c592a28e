// A PWAD of three levels and its own texture, patch, flats and sprite frame,
// built from Freedoom's DOOM II IWAD and opened over it: what WADS and
// MASTER show, the choosers' names and the new texture drawn, EDIT of one of
// its levels; and dsda-doom playing one demo alike on the IWAD with the
// PWAD, on the main WAD that BUILD wrote and on the IWAD with the release
// PWAD that BUILD ... PWAD wrote.
#include "support/freedoom_pwad.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "level/level.h"
#include "level/textures.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/console_text.h"
#include "support/engine.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

// Checks a generated PWAD laid over Freedoom's DOOM II IWAD, both inside the test process and
// through the built program. The suite parses the IWAD and composes the PWAD once; each test then
// writes that PWAD to its own directory. Some tests run the console program or the engine on the
// files, while others call OpenBoth and look at the global WAD list, master directory, level and
// picture data. Since those globals outlive a test, SetUp resets them and TearDown releases them.
class FreedoomPwadTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    iwad = new fixture::ReadWad(fixture::ReadWadFile(FREEDOOM2_WAD));
    // The PWAD is composed from the parsed IWAD, so the IWAD has to be read first.
    pwad = new fixture::Wad(fixture::Freedoom2Pwad(*iwad));
  }
  static void TearDownTestSuite() {
    delete pwad;
    delete iwad;
  }
  void SetUp() override {
    fixture::ResetProgramState();
    // An absolute path stays valid for a program started in another working directory.
    dir = fs::absolute(fixture::TempDir("freedoom_pwad"));
    pwadName = (dir / "mine.wad").string();
    pwad->Write(pwadName);
  }
  void TearDown() override {
    TermGfx();
    // TheLevel refers to a master directory entry and through it to a WAD file, so the level is
    // dropped before the files are closed.
    ForgetLevelData();
    CloseWadFiles();
    fs::remove_all(dir);
  }
  // The main WAD must come first, as the patch is laid over its directory. That order also makes
  // WadFileList->next the PWAD, which later checks rely on. The loading messages are captured and
  // dropped.
  void OpenBoth() {
    testing::internal::CaptureStdout();
    OpenMainWad(FREEDOOM2_WAD);
    OpenPatchWad(pwadName.c_str());
    testing::internal::GetCapturedStdout();
  }
  static fixture::ReadWad* iwad;
  static fixture::Wad* pwad;
  fs::path dir;
  std::string pwadName;
};
fixture::ReadWad* FreedoomPwadTest::iwad = nullptr;
fixture::Wad* FreedoomPwadTest::pwad = nullptr;

TEST_F(FreedoomPwadTest, WadsAndMasterShowWhatThePwadBrings) {
  // The input has no Q: the program must also end with status 0 when its input runs out.
  auto r = fixture::RunProgram(fixture::VarnelBinary(), {FREEDOOM2_WAD, "mine.wad"},
                               "W\nM master.txt\n", dir, {}, 60);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(std::string(FREEDOOM2_WAD) +
                       "  IWAD  (Main wad file)\n"
                       "mine.wad              PWAD  (Patch wad file for MAP01, MAP02, MAP03 and 12 "
                       "other entries)\n"),
            std::string::npos)
      << r.out;
  Bytes text = fixture::ReadFile(dir / "master.txt");
  std::string master(text.begin(), text.end());
  // Each line: name, file, size, start; the order is the merged one.
  std::vector<std::pair<std::string, std::string>> lines;
  // The 10 is the length of the searched text with its newline, so reading starts on the line
  // after the heading.
  for (size_t at = master.find("START____\n") + 10; at < master.size();) {
    size_t end = master.find('\n', at);
    std::string line = master.substr(at, end - at);
    at = end + 1;
    // Skips the empty line and "End of file."; an entry's line is longer, with its name padded to
    // 8 columns and its file to 20.
    if (line.size() < 30) continue;
    std::string name = line.substr(0, line.find(' '));
    // The file name starts in column 10, after the 8-column name and two spaces, and runs to the
    // next space.
    std::string file = line.substr(10, line.find(' ', 10) - 10);
    lines.push_back({name, file});
  }
  ASSERT_EQ(lines.size(), iwad->entries.size() + 2);  // NEWFLAT and NEWPATCH are new
  // Gives the first line with this name, or lines.size() if there is none; `from` then throws
  // through at() instead of reading past the end.
  auto place = [&](const std::string& name) {
    return size_t(
        std::find_if(lines.begin(), lines.end(), [&](auto& l) { return l.first == name; }) -
        lines.begin());
  };
  auto from = [&](const std::string& name) { return lines.at(place(name)).second; };
  for (const char* name : {"MAP01", "MAP02", "MAP03", "TEXTURE1", "PNAMES", "NEWPATCH", "FLOOR4_8",
                           "NEWFLAT", "POSSA1"})
    EXPECT_EQ(from(name), "mine.wad") << name;
  // Entries the PWAD does not bring stay with the IWAD, even next to replaced ones: POSSB1 is
  // untouched though POSSA1 is new.
  for (const char* name : {"MAP04", "PLAYPAL", "POSSB1", "FLOOR0_1", "F_END", "P_END"})
    EXPECT_EQ(from(name), FREEDOOM2_WAD) << name;
  // A new flat or patch has to land just before the end marker of its section, still inside it.
  EXPECT_EQ(place("NEWFLAT") + 1, place("F_END"));
  EXPECT_EQ(place("NEWPATCH") + 1, place("P_END"));
  // A replaced level keeps its place in the directory.
  EXPECT_EQ(place("MAP01"), fixture::IndexOf(*iwad, "MAP01"));
  EXPECT_EQ(from("THINGS"), "mine.wad");  // MAP01's, the first
}

// The choosers list the merged names, and the new texture is drawn from the
// new patch.
TEST_F(FreedoomPwadTest, ChoosersListAndDrawTheMergedTexturesAndFlats) {
  OpenBoth();
  ReadTextureNames();
  // Compares at most 8 characters, as a full-length WAD name may have no terminator. The result
  // points into the list itself.
  auto findIn = [](PNPtr list, int count, const char* name) -> const PicName* {
    for (int i = 0; i < count; i++)
      if (std::strncmp(list[i].name, name, 8) == 0) return &list[i];
    return nullptr;
  };
  const PicName* tex = findIn(WallTextures, NumWallTextures, "NEWTEX");
  ASSERT_NE(tex, nullptr);
  EXPECT_NE(findIn(WallTextures, NumWallTextures, "STARTAN3"), nullptr);
  const PicName* flat = findIn(Flats, NumFlats, "NEWFLAT");
  const PicName* floor = findIn(Flats, NumFlats, "FLOOR4_8");
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->entry->wadfile, WadFileList->next);
  // FLOOR4_8 is in both files but must be listed once, with the PWAD's entry.
  int before = 0;
  for (int i = 0; i < NumFlats; i++)
    if (std::strncmp(Flats[i].name, "FLOOR4_8", 8) == 0) before++;
  EXPECT_EQ(before, 1);

  int w = 0, h = 0;
  // The first argument chooses a wall texture (false) or a flat (true). A null result means
  // success, and the size comes back in w and h.
  EXPECT_EQ(ComposePicture(false, *tex, w, h), nullptr);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  const PreviewPicture& p = ComposedPicture();
  for (int i = 0; i < p.dw * p.dh; i++) ASSERT_EQ(p.pixels[i], fixture::NewPatchColour) << i;
  // ComposedPicture gives the latest picture, so each one is checked before the next is composed.
  EXPECT_EQ(ComposePicture(true, *floor, w, h), nullptr);
  EXPECT_EQ(ComposedPicture().pixels[0], fixture::FloorColour);
  EXPECT_EQ(ComposePicture(true, *flat, w, h), nullptr);
  EXPECT_EQ(ComposedPicture().pixels[0], fixture::NewFlatColour);
}

// EDIT of a level the PWAD brought loads the PWAD's version, and saves it as
// a new one-level patch laid over the master directory.
TEST_F(FreedoomPwadTest, EditOfOneOfItsLevelsSavesAOneLevelPatch) {
  OpenBoth();
  // A level takes 11 entries, a marker and ten of data. MAP02's marker is therefore entry 11 and
  // its THINGS entry 12.
  const Bytes& things = pwad->entries[12].data;  // MAP02's
  ReadLevelData(0, 2);
  // A thing takes 10 bytes and begins with its x position, hence the division and the read at
  // offset 0.
  EXPECT_EQ(TheLevel.NumThings, int(things.size() / 10));
  EXPECT_EQ(TheLevel.Things[0].xpos, fixture::Get16(things, 0));
  ForgetLevelData();

  const std::string saved = (dir / "map02.wad").string();
  headless::Reset();
  // Keys are queued before EditLevel runs, since it returns only after reading them: Insert adds a
  // thing, then q leaves the editor.
  headless::PushKey(KeyIns);
  headless::PushKey(0x1071);  // q
  setenv("VARNEL_NODEBUILDER", "none", 1);
  testing::internal::CaptureStdout();
  EditLevel(0, 2, saved.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  // The environment belongs to the whole process, so the variable is removed before it can reach
  // later tests.
  unsetenv("VARNEL_NODEBUILDER");
  EXPECT_NE(out.find("Saving data to \"" + saved +
                     "\"...\nCheck: 0 errors, 2 warnings (CHECK 2 lists them).\n"
                     "Loading patch WAD file: " +
                     saved),
            std::string::npos)
      << out;
  fixture::ReadWad patch = fixture::ReadWadFile(saved);
  ASSERT_EQ(patch.entries.size(), 11u);
  EXPECT_EQ(patch.entries[0].name, "MAP02");
  // The inserted thing adds one 10-byte record at the end; the next check shows that the earlier
  // records are unchanged.
  EXPECT_EQ(patch.entries[1].data.size(), things.size() + 10);
  EXPECT_TRUE(std::equal(things.begin(), things.end(), patch.entries[1].data.begin()));
  // Only MAP02 moves to the newly saved file; MAP03 still comes from the PWAD.
  EXPECT_EQ(FindMasterDir(MasterDir, "MAP02")->wadfile->filename, saved);
  EXPECT_EQ(FindMasterDir(MasterDir, "MAP03")->wadfile, WadFileList->next);
}

// ---------------------------------------------------------------------------
// dsda-doom agrees
// ---------------------------------------------------------------------------

const std::string kDsdaDoom = "/usr/games/dsda-doom";

// A demo of MAP01 without monsters: forward, a turn, forward again.
Bytes WalkDemo() {
  // 50 + 20 + 60 = 130 tics, which is where the lower bound of 129 ghost records comes from.
  std::vector<fixture::DemoTic> tics;
  for (int i = 0; i < 50; i++) tics.push_back({25, 0, 0, 0});
  for (int i = 0; i < 20; i++) tics.push_back({0, 0, 8, 0});
  for (int i = 0; i < 60; i++) tics.push_back({25, 10, 0, 0});
  return fixture::Demo(2, 1, 1, tics);
}

TEST_F(FreedoomPwadTest, DsdaDoomPlaysTheDemoAlikeOnEveryForm) {
  ASSERT_EQ(access(kDsdaDoom.c_str(), X_OK), 0) << kDsdaDoom << " is missing: run scripts/setup";
  fixture::Wad::WriteFile(dir / "walk.lmp", WalkDemo());
  auto build = fixture::RunProgram(fixture::VarnelBinary(), {FREEDOOM2_WAD, "mine.wad"},
                                   "B built.wad\nB release.wad PWAD\n", dir, {}, 120);
  ASSERT_EQ(build.status, 0) << build.out;
  ASSERT_TRUE(fs::exists(dir / "built.wad"));
  ASSERT_TRUE(fs::exists(dir / "release.wad"));

  // Plays the demo on the given WADs and returns the recorded positions, or an empty list if no
  // ghost file was written. The checks inside are EXPECTs because gtest's ASSERTs need a function
  // returning void.
  auto play = [&](const std::vector<std::string>& wads, const std::string& ghost) {
    std::vector<std::string> args = wads;
    for (const std::string& a :
         {std::string("-fastdemo"), (dir / "walk.lmp").string(), std::string("-nodraw"),
          std::string("-nosound"), std::string("-export_ghost"), (dir / ghost).string()})
      args.push_back(a);
    auto run = fixture::RunEngine(kDsdaDoom, args, dir / "home", 120);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.output;
    return fs::exists(dir / ghost) ? fixture::ReadGhost(dir / ghost)
                                   : std::vector<fixture::GhostPosition>{};
  };
  const std::string pwadPath = (dir / "mine.wad").string();
  auto withPwad = play({"-iwad", FREEDOOM2_WAD, "-file", pwadPath}, "pwad.gst");
  auto built = play({"-iwad", (dir / "built.wad").string()}, "built.gst");
  auto release =
      play({"-iwad", FREEDOOM2_WAD, "-file", (dir / "release.wad").string()}, "release.gst");
  // The control run: without the PWAD the same demo has to take another path.
  auto plain = play({"-iwad", FREEDOOM2_WAD}, "plain.gst");
  // Without this check, runs that recorded nothing would compare as equal.
  ASSERT_GE(withPwad.size(), 129u);  // a record for every tic after the first
  // Positions must match exactly, record by record; a different number of records already counts
  // as a difference.
  auto same = [](const std::vector<fixture::GhostPosition>& a,
                 const std::vector<fixture::GhostPosition>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
  };
  EXPECT_TRUE(same(withPwad, built));
  EXPECT_TRUE(same(withPwad, release));
  // The PWAD's MAP01 is the one played: its turned start gives another path.
  EXPECT_FALSE(same(withPwad, plain));
}

}  // namespace
