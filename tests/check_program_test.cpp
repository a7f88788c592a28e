// CHECK at the prompt and varnel --check, run as a user runs them: console
// output byte for byte, the output file, the exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/check_level.h"
#include "support/console_text.h"
#include "support/level_files.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace fs = std::filesystem;
using fixture::Banner;
using fixture::Bytes;
using fixture::CheckedLevel;
using fixture::Loading;
using fixture::Wad;

namespace {

// The tests compare whole console output, so the expected text is joined from pieces in the order
// the program prints them. This one ends with a newline because each reply is expected to start on
// the line after the prompt.
const std::string Prompt = fixture::Prompt + "\n";
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
// Holds the prompt at which the session ends as well as the farewell, so a test must not add
// another Prompt before it. The end of input gives the same text as quit.
const std::string Goodbye = Prompt + "Goodbye...\n";
// The prompt stays in captured output although it is wiped on a screen: a carriage return, one
// space for each of its 39 characters, and another return, as ListingPause prints them.
const std::string ListPause =
    "[Q to abort, any other key to continue]\r                                       \r";

// The two rooms with a wall's texture missing and a vertex of no line.
CheckedLevel Broken() {
  // The two faults are one error and one warning, so the summary line counts both kinds. TwoRooms
  // has vertexes 0 to 5, which makes the added one vertex 6 in BrokenList.
  CheckedLevel l = fixture::TwoRooms();
  l.sides[0].tex3 = "-";
  l.vertexes.push_back({32, 32});
  return l;
}
// Must match Broken() exactly: the indexes and coordinates follow from its two changes, and the
// error comes before the warning.
const std::string BrokenList =
    "Level E1M1:\n"
    "Error: missing middle texture (line 0, side 0) at (0, 64)\n"
    "Warning: unused vertex (vertex 6) at (32, 32)\n"
    "1 error, 1 warning.\n";

// The two rooms with a warning alone: a second player 1 start.
CheckedLevel WarnedOnly() {
  // TwoRooms has two things already, so the extra start is reported as thing 2, at the 96, 96
  // given here.
  CheckedLevel l = fixture::TwoRooms();
  l.things.push_back({96, 96, 0, 1, 7});
  return l;
}

// A main WAD of the levels given, in order, with the textures and flats.
Wad MainOf(const std::vector<std::pair<std::string, CheckedLevel>>& levels) {
  // The type stays at the fixture's default, which has to be IWAD because OpenMainWad refuses a
  // first file of another type.
  Wad w;
  for (const auto& [name, level] : levels) fixture::AddCheckLevel(w, level, name);
  fixture::AddCheckTextures(w);
  return w;
}
// A patch carries levels without textures or flats, so its levels are checked against those of the
// main WAD.
Wad PatchOf(const std::vector<std::pair<std::string, CheckedLevel>>& levels) {
  Wad w;
  w.type = "PWAD";
  for (const auto& [name, level] : levels) fixture::AddCheckLevel(w, level, name);
  return w;
}

// The program runs inside the test's own folder. WAD files can therefore be passed by bare name,
// messages repeat that bare name, and files the program writes are found under dir.
class CheckProgramTest : public testing::Test {
 protected:
  void SetUp() override { dir = fixture::TempDir("checkprog"); }
  void TearDown() override { fs::remove_all(dir); }
  fixture::RunResult Run(const std::vector<std::string>& args, const std::string& input) {
    return fixture::RunProgram(fixture::VarnelBinary(), args, input, dir, {}, 60);
  }
  fs::path dir;
};

TEST_F(CheckProgramTest, CheckAtThePromptListsTheLevelAndWritesTheFile) {
  MainOf({{"E1M1", Broken()}}).Write(dir / "main.wad");
  struct Exchange {
    std::string line, response;
  };
  // One process answers all these lines in turn, so a refused command must leave the prompt ready
  // for the next. Episode 5 is out of range because a main WAD without an E4 level has three
  // episodes, while 1 2 is in range and fails only because main.wad holds E1M1 alone.
  const std::vector<Exchange> session = {
      {"check 1 1", BrokenList},
      {"C 1 1 out.txt", "Outputting check of level E1M1 to \"out.txt\".\n"},
      {"check 1 2", "[Level E1M2 cannot be checked: level data not found.]\n"},
      {"check", "[Game episode number missing.]\n"},
      {"check 1", "[Game level number missing.]\n"},
      {"check 5 1", "[Invalid game episode number (5).]\n"},
      {"check 1 10", "[Invalid game level number (10).]\n"},
      {"check 1 1 main.wad", "[File \"main.wad\" is opened and cannot be overwritten.]\n"},
  };
  // Input and expected output grow from the same table, which keeps a command and its reply from
  // drifting apart when rows are added.
  std::string input, expected = Banner + Loading("main.wad");
  for (const Exchange& e : session) {
    input += e.line + "\n";
    expected += Prompt + e.response;
  }
  const auto r = Run({"main.wad"}, input + "quit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected + Goodbye);
  // The file has the banner and an end line around the list, whereas the console showed just the
  // "Outputting" line for that command.
  EXPECT_EQ(Text(fixture::ReadFile(dir / "out.txt")), Banner + BrokenList + "\nEnd of file.\n");
}

// With a DOOM II main WAD a level is named by its map number, as EDIT names
// it; two numbers are the DOOM form typed by mistake.
TEST_F(CheckProgramTest, CheckTakesTheMapNumberWithADoom2MainWad) {
  // A MAP level with no ExMy level beside it is what makes OpenMainWad set MapLevels, and with it
  // the one-number form of the command.
  MainOf({{"MAP01", WarnedOnly()}}).Write(dir / "doom2.wad");
  // 33 is the first number past the last valid map, 32.
  const auto r = Run({"doom2.wad"}, "check 1 1\ncheck 1\ncheck 33\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + Loading("doom2.wad") + Prompt +
                       "[With a DOOM II main WAD a level is named by its map number alone: "
                       "C[heck] <map> [outfile].]\n" +
                       Prompt +
                       "Level MAP01:\n"
                       "Warning: more than one player 1 start (thing 2) at (96, 96)\n"
                       "0 errors, 1 warning.\n" +
                       Prompt + "[Invalid game map number (33).]\n" + Goodbye);
}

// On the console the list pauses after each screenful as the listings do:
// any key goes on, Q ends it.
TEST_F(CheckProgramTest, ALongListPausesOnTheConsole) {
  CheckedLevel l = fixture::TwoRooms();
  for (int i = 0; i < 30; i++) l.vertexes.push_back({32 + i, 32});
  MainOf({{"E1M1", l}}).Write(dir / "main.wad");
  std::string lines;
  // The heading and 22 warnings make 23 lines, where a counter starting at 0 and tested as in
  // ListingPause stops. The count then restarts, and the 8 remaining warnings and the summary are
  // too few for a second pause.
  for (int i = 0; i < 30; i++) {
    lines += "Warning: unused vertex (vertex " + std::to_string(6 + i) + ") at (" +
             std::to_string(32 + i) + ", 32)\n";
    if (i + 1 == 22) lines += ListPause;
  }
  // The pause takes a single key with no newline: x answers it, and the rest of the line, quit, is
  // read at the next prompt.
  auto r = Run({"main.wad"}, "check 1 1\nxquit\n");
  EXPECT_EQ(r.out, Banner + Loading("main.wad") + Prompt + "Level E1M1:\n" + lines +
                       "0 errors, 30 warnings.\n" + Goodbye);
  const size_t first = lines.find(ListPause);
  // Here the first q ends the list and quit is again left for the prompt.
  r = Run({"main.wad"}, "check 1 1\nqquit\n");
  // The expected list stops right after the wiped pause text, without the summary line.
  EXPECT_EQ(r.out, Banner + Loading("main.wad") + Prompt + "Level E1M1:\n" +
                       lines.substr(0, first + ListPause.size()) + Goodbye);
}

TEST_F(CheckProgramTest, CheckOptionListsEveryLevelAndEndsWithItsStatus) {
  MainOf({{"E1M1", fixture::TwoRooms()}, {"E1M2", Broken()}}).Write(dir / "main.wad");
  MainOf({{"E1M1", fixture::TwoRooms()}, {"E1M2", WarnedOnly()}}).Write(dir / "good.wad");
  PatchOf({{"E1M1", WarnedOnly()}}).Write(dir / "warned.wad");
  PatchOf({{"E1M1", WarnedOnly()}, {"E1M2", Broken()}}).Write(dir / "both.wad");
  const std::string clean = "Level E1M1:\n0 errors, 0 warnings.\n";
  const std::string warned =
      "Warning: more than one player 1 start (thing 2) at (96, 96)\n0 errors, 1 warning.\n";
  // Drops the heading, since the cases below put their own level name in front: the first newline
  // is at index 11, so the text is taken from index 12.
  const std::string broken = BrokenList.substr(BrokenList.find('\n') + 1);
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int status;
    std::string out;  // after the banner
  };
  // Status 3 means at least one error was found; warnings alone still give 0. With a patch named,
  // the main WAD's own levels are left out: warned.wad gives 0 although main.wad's E1M2 is broken.
  // The option works before or after the file names.
  const std::vector<Case> cases = {
      {"every level of the main WAD",
       {"--check", "main.wad"},
       3,
       Loading("main.wad") + "\n" + clean + "\nLevel E1M2:\n" + broken},
      {"a main WAD with warnings alone",
       {"good.wad", "--check"},
       0,
       Loading("good.wad") + "\n" + clean + "\nLevel E1M2:\n" + warned},
      {"the patch's level alone",
       {"--check", "main.wad", "warned.wad"},
       0,
       Loading("main.wad", {"warned.wad"}) + "\nLevel E1M1:\n" + warned},
      {"each level of a patch",
       {"--check", "main.wad", "both.wad"},
       3,
       Loading("main.wad", {"both.wad"}) + "\nLevel E1M1:\n" + warned + "\nLevel E1M2:\n" + broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The quit line is there to go unread: the expected output has neither a prompt nor a
    // farewell, so --check must end without starting a session.
    const auto r = Run(c.args, "quit\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, Banner + c.out);
    EXPECT_EQ(r.err, "");
  }
}

// A level that cannot be loaded gets its reason, counts as an error, and the
// check goes on with the next level.
TEST_F(CheckProgramTest, CheckOptionGoesOnPastALevelThatCannotBeLoaded) {
  MainOf({{"E1M1", fixture::TwoRooms()}, {"E1M2", fixture::TwoRooms()}}).Write(dir / "main.wad");
  Bytes patch = PatchOf({{"E1M1", fixture::TwoRooms()}, {"E1M2", fixture::TwoRooms()}}).Build();
  // Entry 0 is the level's marker and entry 1 its THINGS. BasicWadOpen does not compare an entry's
  // extent with the file's size, so the bad size shows up when the level is read, not when the
  // file is opened.
  fixture::SetEntrySize(patch, 2, 14 * 1000);  // E1M1's LINEDEFS runs past the file's end
  Wad::WriteFile(dir / "cut.wad", patch);
  const auto r = Run({"--check", "main.wad", "cut.wad"}, "");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, Banner + Loading("main.wad", {"cut.wad"}) +
                       "\nLevel E1M1:\n[Level E1M1 cannot be checked: error reading from "
                       "\"cut.wad\".]\n"
                       "\nLevel E1M2:\n0 errors, 0 warnings.\n");
  // At the prompt the same level gets the same line.
  const auto p = Run({"main.wad", "cut.wad"}, "check 1 1\n");
  // At the prompt a level that fails to load does not affect the exit status, unlike the 3 above.
  // The input has no quit, so this also covers a session closed by the end of input.
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, Banner + Loading("main.wad", {"cut.wad"}) + Prompt +
                       "[Level E1M1 cannot be checked: error reading from \"cut.wad\".]\n" +
                       Goodbye);
}

TEST_F(CheckProgramTest, CheckOptionWithoutAWadFileShowsTheUsage) {
  const auto r = Run({"--check"}, "");
  // Wrong usage has its own status, 1, and its text goes to the error stream, leaving just the
  // banner on standard output.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Banner);
  EXPECT_EQ(r.err, "Usage:   " + fixture::VarnelBinary() +
                       "  <wadfile> [<patchwadfile1> <patchwadfile2> ...]\n");
  // Help wins over the missing file name and ends with 0. One line is searched for, so other help
  // text can change without breaking this test.
  const auto help = Run({"--check", "--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("  --check    check the levels"), std::string::npos) << help.out;
  const auto missing = Run({"--check", "nosuch.wad"}, "");
  // A file that cannot be opened is a fatal error from BasicWadOpen, with status 5, so a script
  // can tell it from a level with errors, 3.
  EXPECT_EQ(missing.status, 5);
  EXPECT_NE(missing.out.find(fixture::Fatal("error opening \"nosuch.wad\"")), std::string::npos)
      << missing.out;
}

}  // namespace
