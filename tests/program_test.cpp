// The program as a user drives it: scripted standard input, the console
// output compared exactly, exit statuses, and written files byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/console_text.h"
#include "support/run_program.h"
#include "support/session.h"
#include "support/wad_fixture.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

using fixture::Banner;
using fixture::Fatal;
using fixture::Loading;
using fixture::VersionLine;
// The prompt and the line break the program writes after reading a line.
const std::string Prompt = fixture::Prompt + "\n";
const std::string Goodbye = Prompt + "Goodbye...\n";
const std::string ListPause =
    "[Q to abort, any other key to continue]\r                                       \r";
const std::string DumpPause =
    "[Q to abort, S to skip this entry, any other key to continue]\r" + std::string(61, ' ') + "\r";

std::string Format(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A main WAD with the usual level layout around one level.
Wad MainWad() {
  Wad w;
  w.Add("PLAYPAL", Bytes(17, 0xAB));
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}), Bytes(14, 1), Bytes(30, 2),
             fixture::Vertexes({{0, 0}, {64, 0}}));
  w.AddLevel("E1M2", fixture::Things({{3, 4, 0, 1, 7}}));
  w.Add("ENDOOM", Bytes(40, 0x20));
  return w;
}

Wad PatchFor(const std::string& level) {
  Wad w;
  w.type = "PWAD";
  w.AddLevel(level, fixture::Things({{9, 9, 180, 3, 7}, {8, 8, 0, 1, 7}}), Bytes(28, 5),
             Bytes(60, 6), fixture::Vertexes({{1, 2}, {3, 4}, {5, 6}}), Bytes(24, 7), Bytes(8, 8),
             Bytes(28, 9), Bytes(26, 10), Bytes(3, 11), Bytes(12, 12));
  return w;
}

// The master directory listing line of each entry of `wad`, as read from
// `file`.
std::vector<std::string> MasterLines(const Wad& wad, const std::string& file) {
  std::vector<std::string> lines;
  for (auto& e : fixture::ParseWad(wad.Build()).entries)
    lines.push_back(Format("%-8s  %-20s  %6ld  x%08lx\n", e.name.c_str(), file.c_str(),
                           long(e.size), (unsigned long)(uint32_t)e.start));
  return lines;
}

const std::string MasterHead =
    "The Master Directory\n====================\n\nNAME____  FILE________________  SIZE__  "
    "START____\n";

std::string FileHead(const std::string& name) {
  return "WAD File Directory\n==================\n\nWad File: " + name +
         "\n\nNAME____  SIZE__  START____  END______\n";
}

// The console listing of a WAD file's directory that has no pause in it.
std::string FileListing(const Wad& wad, const std::string& name) {
  std::string list = FileHead(name);
  for (auto& e : fixture::ParseWad(wad.Build()).entries)
    list += Format("%-8s  %6ld  x%08lx  x%08lx\n", e.name.c_str(), long(e.size),
                   (unsigned long)e.start, (unsigned long)(uint32_t)(e.start + e.size - 1));
  return list;
}

class ProgramTest : public testing::Test {
 public:
  void SetUp() override { dir = fixture::TempDir("program"); }
  void TearDown() override { fs::remove_all(dir); }
  fixture::RunResult Run(const std::vector<std::string>& args, const std::string& input) {
    return fixture::RunProgram(fixture::VarnelBinary(), args, input, dir);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir))
      names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

// The banner on standard output, the usage (a mistake in the command line)
// on standard error.
TEST_F(ProgramTest, NoArgumentShowsBannerAndUsage) {
  auto r = Run({}, "QUIT\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Banner);
  EXPECT_EQ(r.err, "Usage:   " + fixture::VarnelBinary() +
                       "  <wadfile> [<patchwadfile1> <patchwadfile2> ...]\n");
}

// --help and --version answer on standard output and end with status 0
// before the banner, wherever they stand; any other argument starting with
// "-" is refused with the usage and status 1 before a file is opened, on
// standard error.
TEST_F(ProgramTest, OptionsAnswerBeforeTheBanner) {
  MainWad().Write(dir / "main.wad");
  const std::string usage =
      "Usage:   " + fixture::VarnelBinary() + "  <wadfile> [<patchwadfile1> <patchwadfile2> ...]\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string start;  // what the output starts with
  };
  std::vector<Case> cases = {
      {{"--help"}, 0, usage + "\nOpens the main WAD file"},
      {{"main.wad", "--help"}, 0, usage + "\nOpens the main WAD file"},
      {{"--version"}, 0, VersionLine},
      {{"--version", "--help"}, 0, VersionLine},
      {{"-x"}, 1, "Unknown option \"-x\" (a WAD file of that name is written ./-x).\n" + usage},
      {{"main.wad", "--nope"},
       1,
       "Unknown option \"--nope\" (a WAD file of that name is written ./--nope).\n" + usage},
      {{"-"}, 1, "Unknown option \"-\" (a WAD file of that name is written ./-).\n" + usage},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto r = Run(c.args, "QUIT\n");
    EXPECT_EQ(r.status, c.status);
    // The answer asked for on standard output, the refusal on standard error.
    const std::string& answer = c.status == 0 ? r.out : r.err;
    const std::string& other = c.status == 0 ? r.err : r.out;
    EXPECT_EQ(answer.substr(0, c.start.size()), c.start) << answer;
    EXPECT_EQ(answer.find("Loading"), std::string::npos) << answer;
    EXPECT_EQ(other, "");
  }
  // The version and the refusal are exactly those lines.
  EXPECT_EQ(Run({"--version"}, "").out, VersionLine);
  EXPECT_EQ(Run({"-x"}, "").err, cases[4].start);
  // The help ends with where to read on.
  auto help = Run({"--help"}, "").out;
  EXPECT_NE(help.find("varnel(6)"), std::string::npos) << help;
}

TEST_F(ProgramTest, WadFileNamedLikeAnOptionOpensWithItsFolder) {
  MainWad().Write(dir / "-x");
  PatchFor("E1M1").Write(dir / "-p.wad");
  auto r = Run({"./-x", "./-p.wad"}, "W\nQ\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.substr(0, Banner.size() + Loading("./-x", {"./-p.wad"}).size()),
            Banner + Loading("./-x", {"./-p.wad"}));
  EXPECT_NE(r.out.find("./-p.wad"), std::string::npos);
}

struct Exchange {
  std::string line;      // typed at the prompt, without its end
  std::string response;  // what follows the prompt and the echoed line end
};

// One session: every line typed in turn, then QUIT.
void ExpectSession(ProgramTest* t, const std::vector<std::string>& args, const std::string& loading,
                   const std::vector<Exchange>& exchanges) {
  std::string input, expected = Banner + loading;
  for (auto& e : exchanges) {
    input += e.line + "\n";
    expected += Prompt + e.response;
  }
  input += "QUIT\n";
  expected += Goodbye;
  auto r = fixture::RunProgram(fixture::VarnelBinary(), args, input, t->dir);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0);
}

TEST_F(ProgramTest, PromptAnswersEveryCommandLine) {
  MainWad().Write(dir / "main.wad");
  PatchFor("E1M2").Write(dir / "patch12.wad");
  const std::string wads =
      "main.wad              IWAD  (Main wad file)\n"
      "patch12.wad           PWAD  (Patch wad file for game 1 level 2)\n";
  const std::string help =
      "?                                 -- to display this text\n"
      "B[uild] <WadFile>                 -- to build a new main WAD file\n"
      "B[uild] <WadFile> PWAD            -- to build a patch WAD file for release\n"
      "C[heck] <game> <level> [outfile]  -- to check a game level for problems\n"
      "E[dit] <game> <level> <WadFile>   -- to edit a game level saving results to\n"
      "                                          a patch wad file\n"
      "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile\n"
      "M[aster] [outfile]                -- to list the master directory\n"
      "N[ew] <game> <level> <WadFile>    -- to edit a new, empty game level\n"
      "P[lay] <game> <level>             -- to try a game level in a DOOM engine\n"
      "Q[uit]                            -- to quit\n"
      "W[ads]                            -- to display the open wads\n";
  const std::string opened = "[File \"%s\" is opened and cannot be overwritten.]\n";
  std::vector<Exchange> exchanges = {
      {"", "[Please enter a command.]\n"},
      {"     ", "[Please enter a command.]\n"},
      {"?", help},
      {"  ?  extra", help},
      {"wads", wads},
      {"w", wads},
      {"Wads", wads},
      {"WAD", "[Unknown command \"WAD\"!]\n"},
      {"foo bar", "[Unknown command \"FOO\"!]\n"},
      {"BU x", "[Unknown command \"BU\"!]\n"},
      {"QU", "[Unknown command \"QU\"!]\n"},
      {"\tW", "[Unknown command \"\tW\"!]\n"},
      // A CR right before the line end belongs to the line end (CR LF);
      // anywhere else it is part of the line.
      {"w\r", wads},
      {"l patch12.wad\r", FileListing(PatchFor("E1M2"), "patch12.wad")},
      {"w\r\r", "[Unknown command \"W\r\"!]\n"},
      {"W\rX", "[Unknown command \"W\rX\"!]\n"},
      {"\r", "[Please enter a command.]\n"},
      {"e", "[Game episode number missing.]\n"},
      {"E 4", "[Game level number missing.]\n"},
      {"E 0 5 x.wad", "[Invalid game episode number (0).]\n"},
      {"E -1 5 x.wad", "[Invalid game episode number (-1).]\n"},
      {"E 65537 5 x.wad", "[Invalid game episode number (65537).]\n"},
      {"E 4x 1", "[Invalid game episode number (4X).]\n"},
      {"E 1 0 X", "[Invalid game level number (0).]\n"},
      {"E 2 10 x.wad", "[Invalid game level number (10).]\n"},
      {"E 2 z x.wad", "[Invalid game level number (Z).]\n"},
      {"E 2x 3", "[Resulting Patch Wadfile name missing.]\n"},
      {"E +2 3", "[Resulting Patch Wadfile name missing.]\n"},
      {"E \t9 1 x.wad", "[Invalid game episode number (\t9).]\n"},
      {"E 99999999999999999999 1 x.wad", "[Invalid game episode number (99999999999999999999).]\n"},
      {"edit 1 1 main.wad", Format(opened.c_str(), "main.wad")},
      {"E 3 9 ./patch12.wad", Format(opened.c_str(), "./patch12.wad")},
      {"E 3 9 patch12.wad", Format(opened.c_str(), "patch12.wad")},
      {"B", "[Wad file name argument missing.]\n"},
      {"build main.wad", Format(opened.c_str(), "main.wad")},
      {"L", "[Wad file name argument missing.]\n"},
      {"list x.wad", "[Wad file \"x.wad\" is not open.]\n"},
      // Another name of an open file finds it, as the overwrite guard does;
      // the listing shows the name it was opened under.
      {"l ./patch12.wad", FileListing(PatchFor("E1M2"), "patch12.wad")},
      {"L ./PATCH12.WAD", "[Wad file \"./PATCH12.WAD\" is not open.]\n"},
      {"M ././main.wad", Format(opened.c_str(), "././main.wad")},
      {"L PATCH12.WAD patch12.wad", Format(opened.c_str(), "patch12.wad")},
      {"D", "[Object name argument missing.]\n"},
      {"D things ./main.wad", Format(opened.c_str(), "./main.wad")},
      {"D nothing", "[Entry not in master directory]\n"},
  };
  ExpectSession(this, {"main.wad", "patch12.wad"}, Loading("main.wad", {"patch12.wad"}), exchanges);
  // Nothing was written, nothing was overwritten.
  EXPECT_EQ(Files(), (std::vector<std::string>{"main.wad", "patch12.wad"}));
  EXPECT_EQ(fixture::ReadFile(dir / "main.wad"), MainWad().Build());
}

// A DOOM II main WAD: its levels are MAP01 … MAP32.
Wad Doom2MainWad() {
  Wad w;
  w.Add("PLAYPAL", Bytes(17, 0xAB));
  w.AddLevel("MAP01", fixture::Things({{1, 2, 90, 1, 7}}), Bytes(14, 1), Bytes(30, 2),
             fixture::Vertexes({{0, 0}, {64, 0}}));
  w.AddLevel("MAP02", fixture::Things({{3, 4, 0, 1, 7}}));
  w.AddLevel("MAP32", fixture::Things({{5, 6, 0, 1, 7}}));
  w.Add("ENDOOM", Bytes(40, 0x20));
  return w;
}

// The words of EDIT with each kind of main WAD: valid ones pass every test
// up to the patch file (here the name of an open WAD file, so that the
// editor does not start), the others give the message of the first word at
// fault.
TEST_F(ProgramTest, EditTakesTheWordsOfTheMainWadsKind) {
  Doom2MainWad().Write(dir / "doom2.wad");
  PatchFor("MAP02").Write(dir / "map02.wad");
  Wad episode4 = MainWad();
  episode4.AddLevel("E4M1").AddLevel("E4M9");
  episode4.Write(dir / "doom.wad");
  const std::string opened = "[File \"%s\" is opened and cannot be overwritten.]\n";
  const std::string doom2Form =
      "[With a DOOM II main WAD a level is named by its map number alone: E[dit] <map> "
      "<WadFile>.]\n";
  const std::string help =
      "?                                 -- to display this text\n"
      "B[uild] <WadFile>                 -- to build a new main WAD file\n"
      "B[uild] <WadFile> PWAD            -- to build a patch WAD file for release\n"
      "C[heck] <map> [outfile]           -- to check a game level for problems\n"
      "E[dit] <map> <WadFile>            -- to edit a game level saving results to\n"
      "                                          a patch wad file\n"
      "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile\n"
      "M[aster] [outfile]                -- to list the master directory\n"
      "N[ew] <map> <WadFile>             -- to edit a new, empty game level\n"
      "P[lay] <map>                      -- to try a game level in a DOOM engine\n"
      "Q[uit]                            -- to quit\n"
      "W[ads]                            -- to display the open wads\n";
  ExpectSession(
      this, {"doom2.wad", "map02.wad"}, Loading("doom2.wad", {"map02.wad"}),
      {
          {"?", help},
          {"W",
           "doom2.wad             IWAD  (Main wad file)\n"
           "map02.wad             PWAD  (Patch wad file for map 02)\n"},
          {"e", "[Game map number missing.]\n"},
          {"E 0 x.wad", "[Invalid game map number (0).]\n"},
          {"E 33 x.wad", "[Invalid game map number (33).]\n"},
          {"E -1 x.wad", "[Invalid game map number (-1).]\n"},
          {"E map01 x.wad", "[Invalid game map number (MAP01).]\n"},
          {"E 99999999999999999999 x.wad", "[Invalid game map number (99999999999999999999).]\n"},
          {"E 1", "[Resulting Patch Wadfile name missing.]\n"},
          {"E 32x", "[Resulting Patch Wadfile name missing.]\n"},
          {"E 1 doom2.wad", Format(opened.c_str(), "doom2.wad")},
          {"E 32 ./doom2.wad", Format(opened.c_str(), "./doom2.wad")},
          {"E 07x map02.wad", Format(opened.c_str(), "map02.wad")},
          // A patch of another map than the one edited.
          {"E +1 ./map02.wad", Format(opened.c_str(), "./map02.wad")},
          // The DOOM form, an episode and a level, is refused with the DOOM II
          // form; a number alone where the patch goes is a file's name.
          {"E 1 1 x.wad", doom2Form},
          {"edit 32 +7 doom2.wad", doom2Form},
          {"E 1 -1 1", doom2Form},
          {"E 33 1 x.wad", "[Invalid game map number (33).]\n"},
          {"E 1 map02.wad x.wad", Format(opened.c_str(), "map02.wad")},
      });
  ExpectSession(this, {"doom.wad"}, Loading("doom.wad"),
                {
                    {"E 4", "[Game level number missing.]\n"},
                    {"E 4 1 doom.wad", Format(opened.c_str(), "doom.wad")},
                    {"E 4x 9 ./doom.wad", Format(opened.c_str(), "./doom.wad")},
                    {"E 5 1 x.wad", "[Invalid game episode number (5).]\n"},
                    {"E 4 10 x.wad", "[Invalid game level number (10).]\n"},
                    {"E 4 0 x.wad", "[Invalid game level number (0).]\n"},
                    {"E 1", "[Game level number missing.]\n"},
                    // The DOOM form is DOOM's own.
                    {"E 1 1 doom.wad 2", Format(opened.c_str(), "doom.wad")},
                });
  // Without E4 levels, episode 4 is invalid as it always was.
  MainWad().Write(dir / "main.wad");
  ExpectSession(this, {"main.wad"}, Loading("main.wad"),
                {{"E 4 1 main.wad", "[Invalid game episode number (4).]\n"},
                 {"E 3 9 main.wad", Format(opened.c_str(), "main.wad")}});
}

// A patch that cannot be made where it is named is refused at the prompt,
// before the level is read and the window opens: nothing was edited yet, so
// nothing is lost, and the session goes on.
TEST_F(ProgramTest, EditOfAPatchThatCannotBeMadeIsRefusedAtThePrompt) {
  MainWad().Write(dir / "main.wad");
  fs::create_directories(dir / "sub");
  ExpectSession(
      this, {"main.wad"}, Loading("main.wad"),
      {
          {"edit 1 1 nodir/x.wad", "[Cannot write \"nodir/x.wad\": No such file or directory.]\n"},
          {"E 1 2 main.wad/x.wad", "[Cannot write \"main.wad/x.wad\": Not a directory.]\n"},
          {"e 1 1 sub", "[Cannot write \"sub\": Is a directory.]\n"},
          {"e 1 1 sub/", "[Cannot write \"sub/\": Is a directory.]\n"},
          {"W", "main.wad              IWAD  (Main wad file)\n"},
      });
  EXPECT_EQ(Files(), (std::vector<std::string>{"main.wad", "sub"}));
}

// Valid words go on to the level itself: it is read under its name (here
// the window cannot open, which ends the run). Freedoom's IWADs: episode 4
// of freedoom1.wad, the maps of freedoom2.wad.
TEST_F(ProgramTest, EditOfAValidLevelReadsIt) {
  Doom2MainWad().Write(dir / "doom2.wad");
  struct Case {
    std::string wad, words, level;
  };
  for (const Case& c :
       {Case{"doom2.wad", "e 2 new.wad", "MAP02"}, Case{"doom2.wad", "EDIT 32 new.wad", "MAP32"},
        Case{"doom2.wad", "E 1st new.wad", "MAP01"}, Case{"doom2.wad", "E 2 7", "MAP02"},
        Case{FREEDOOM2_WAD, "E 17 new.wad", "MAP17"}, Case{FREEDOOM_WAD, "E 4 9 new.wad", "E4M9"},
        Case{FREEDOOM_WAD, "E 4 1 new.wad", "E4M1"}}) {
    SCOPED_TRACE(c.words);
    auto r = fixture::RunProgram(fixture::VarnelBinary(), {c.wad}, c.words + "\n", dir,
                                 {"SDL_VIDEODRIVER=varnel-none"});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out.rfind(Banner + Loading(c.wad) + Prompt + "Reading data for level " + c.level +
                              ".\n\nProgram Error: *** graphics error: ",
                          0),
              0u)
        << r.out;
    EXPECT_FALSE(fs::exists(dir / "new.wad"));
  }
  // A map the main WAD does not hold.
  auto r = Run({"doom2.wad"}, "E 3 new.wad\n");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out, Banner + Loading("doom2.wad") + Prompt + "Reading data for level MAP03.\n" +
                       Fatal("level data not found"));
}

TEST_F(ProgramTest, WadsShowsLongNamesWhole) {
  fs::create_directories(dir / "a folder of levels");
  MainWad().Write(dir / "a folder of levels" / "main_with_a_long_name.wad");
  ExpectSession(this, {"a folder of levels/main_with_a_long_name.wad"},
                Loading("a folder of levels/main_with_a_long_name.wad"),
                {{"W", "a folder of levels/main_with_a_long_name.wad  IWAD  (Main wad file)\n"}});
}

TEST_F(ProgramTest, LongLineIsCutAndTheRestDiscarded) {
  MainWad().Write(dir / "main.wad");
  std::string wads = "main.wad              IWAD  (Main wad file)\n";
  // 119 characters are kept: W, then spaces; the rest of the line would
  // otherwise be an unknown command.
  std::string cut = "W" + std::string(118, ' ') + "JUNK JUNK";
  std::string long_word(150, 'A');
  ExpectSession(this, {"main.wad"}, Loading("main.wad"),
                {{cut, wads},
                 {long_word, "[Unknown command \"" + std::string(119, 'A') + "\"!]\n"},
                 {"W", wads}});
}

TEST_F(ProgramTest, EndOfInputActsAsQuit) {
  MainWad().Write(dir / "main.wad");
  struct Case {
    std::string input, after;
  };
  std::vector<Case> cases = {
      {"", ""},
      {"foo\n", Prompt + "[Unknown command \"FOO\"!]\n"},
      {"foo", Prompt + "[Unknown command \"FOO\"!]\n"},  // a last line without its end
  };
  for (auto& c : cases) {
    auto r = Run({"main.wad"}, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Banner + Loading("main.wad") + c.after + Goodbye);
  }
}

TEST_F(ProgramTest, QuitIgnoresExtraWordsAndLeavesTheRest) {
  MainWad().Write(dir / "main.wad");
  auto r = Run({"main.wad"}, "QUIT NOW\nW\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + Loading("main.wad") + Goodbye);
  // Lines ended by CR LF: Q quits there, not at the end of input.
  r = Run({"main.wad"}, "w\r\nq\r\nW\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + Loading("main.wad") + Prompt +
                       "main.wad              IWAD  (Main wad file)\n" + Goodbye);
}

// A main WAD of `count` small entries.
Wad ManyEntries(int count) {
  Wad w;
  for (int i = 0; i < count; i++) w.Add(Format("N%02d", i), Bytes(i % 5, uint8_t(i)));
  return w;
}

TEST_F(ProgramTest, MasterOnConsolePausesAfterEachScreen) {
  struct Case {
    const char* label;
    int entries;
    std::string keys;
    std::vector<int> pauses;  // after these entry lines (1-based)
    int shown;                // entry lines shown
  };
  std::vector<Case> cases = {
      {"19 entries: no pause", 19, "", {}, 19},
      {"exactly 20: a pause after the last", 20, "x", {20}, 20},
      {"45: pauses after 20 and 43", 45, "x ", {20, 43}, 45},
      {"Q at the first pause", 45, "Q", {20}, 20},
      {"q at the second pause", 70, "xq", {20, 43}, 43},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    Wad w = ManyEntries(c.entries);
    w.Write(dir / "many.wad");
    auto lines = MasterLines(w, "many.wad");
    std::string listing = MasterHead;
    for (int i = 0; i < c.shown; i++) {
      listing += lines[i];
      if (std::find(c.pauses.begin(), c.pauses.end(), i + 1) != c.pauses.end())
        listing += ListPause;
    }
    auto r = Run({"many.wad"}, "M\n" + c.keys + "Q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Banner + Loading("many.wad") + Prompt + listing + Goodbye);
  }
}

TEST_F(ProgramTest, PauseAtEndOfInputEndsTheListing) {
  ManyEntries(30).Write(dir / "many.wad");
  auto lines = MasterLines(ManyEntries(30), "many.wad");
  std::string listing = MasterHead;
  for (int i = 0; i < 20; i++) listing += lines[i];
  auto r = Run({"many.wad"}, "M\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + Loading("many.wad") + Prompt + listing + ListPause + Goodbye);
}

TEST_F(ProgramTest, ListOnConsoleShowsEndsAndPausesAfter18Entries) {
  // The end of an empty entry at offset 0 is xffffffff.
  Wad w = ManyEntries(42);
  w.Write(dir / "many.wad");
  std::string listing = FileHead("many.wad");
  auto read = fixture::ParseWad(w.Build());
  for (int i = 0; i < 42; i++) {
    auto& e = read.entries[i];
    listing += Format("%-8s  %6ld  x%08lx  x%08lx\n", e.name.c_str(), long(e.size),
                      (unsigned long)e.start, (unsigned long)(uint32_t)(e.start + e.size - 1));
    if (i + 1 == 18 || i + 1 == 41) listing += ListPause;
  }
  EXPECT_NE(listing.find("N00            0  x00000000  xffffffff\n"), std::string::npos);
  EXPECT_NE(listing.find("N01            1  x0000000c  x0000000c\n"), std::string::npos);
  auto r = Run({"many.wad"}, "l MANY.WAD\nab" + std::string("Q\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + Loading("many.wad") + Prompt + listing + Goodbye);
}

std::string HexLines(const Bytes& data) {
  std::string s;
  for (size_t i = 0; i < data.size(); i++) {
    s += Format(" %02X", data[i]);
    if (i % 16 == 15 || i + 1 == data.size()) s += "\n";
  }
  return s;
}

TEST_F(ProgramTest, DumpShowsEveryMatchingEntryInHex) {
  Wad w = MainWad();
  w.Write(dir / "main.wad");
  PatchFor("E1M2").Write(dir / "p.wad");
  auto main = fixture::ParseWad(w.Build());
  auto patch = fixture::ParseWad(PatchFor("E1M2").Build());
  std::string things =
      "Contents of entry THINGS (size = 0x0000000a):\n" + HexLines(main.entries[2].data) +
      "Contents of entry THINGS (size = 0x00000014):\n" + HexLines(patch.entries[1].data);
  ExpectSession(this, {"main.wad", "p.wad"}, Loading("main.wad", {"p.wad"}),
                {
                    // 17 bytes: a line of 16 and a line of 1.
                    {"D playpal", "Contents of entry PLAYPAL (size = 0x00000011):\n" +
                                      HexLines(Bytes(17, 0xAB))},
                    {"D E1M1", "Contents of entry E1M1 (size = 0x00000000):\n"},
                    {"dump things", things},
                    {"D PLAYPALX", "[Entry not in master directory]\n"},
                    // At most 8 characters are compared.
                    {"D ssectorsxyz",
                     "Contents of entry SSECTORS (size = 0x00000000):\n"
                     "Contents of entry SSECTORS (size = 0x00000008):\n"
                     " 08 08 08 08 08 08 08 08\n"},
                });
}

TEST_F(ProgramTest, DumpOnConsolePausesAndSkips) {
  // Two entries of 40 lines each.
  Wad w;
  Bytes a(640), b(640);
  for (size_t i = 0; i < 640; i++) a[i] = uint8_t(i), b[i] = uint8_t(255 - i % 256);
  w.Add("BIG", a).Add("OTHER").Add("BIG", b);
  w.Write(dir / "big.wad");
  auto lines = [](const Bytes& data, int from, int to) {
    std::string s;
    for (int l = from; l < to; l++)
      s += HexLines(Bytes(data.begin() + 16 * l, data.begin() + 16 * l + 16));
    return s;
  };
  const std::string headA = "Contents of entry BIG (size = 0x00000280):\n";
  struct Case {
    const char* label;
    std::string keys;
    std::string dump;
  };
  std::vector<Case> cases = {
      {"any key goes on", "xyz",
       headA + lines(a, 0, 18) + DumpPause + lines(a, 18, 40) + headA + lines(b, 0, 1) + DumpPause +
           lines(b, 1, 24) + DumpPause + lines(b, 24, 40)},
      {"S skips to the next entry; the count goes on from 0", "sx",
       headA + lines(a, 0, 18) + DumpPause + headA + lines(b, 0, 23) + DumpPause +
           lines(b, 23, 40)},
      {"Q ends the dump", "Q", headA + lines(a, 0, 18) + DumpPause},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = Run({"big.wad"}, "D big\n" + c.keys + "Q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Banner + Loading("big.wad") + Prompt + c.dump + Goodbye);
  }
}

TEST_F(ProgramTest, ListingFilesHoldBannerListingAndEnd) {
  Wad w = ManyEntries(60);  // long enough to pause on the console
  w.Write(dir / "many.wad");
  Wad::WriteFile(dir / "old.txt", Bytes(5000, 'x'));  // overwritten whole
  auto lines = MasterLines(w, "many.wad");
  std::string master = MasterHead;
  for (auto& l : lines) master += l;
  std::string list = FileListing(w, "many.wad");
  ExpectSession(
      this, {"many.wad"}, Loading("many.wad"),
      {
          {"MASTER Master.txt", "Outputting master directory to \"Master.txt\".\n"},
          {"L many.wad old.txt", "Outputting directory of \"many.wad\" to \"old.txt\".\n"},
          {"D N04 dump.txt", "Outputting directory entry data to \"dump.txt\".\n"},
          {"D NONE none.txt",
           "Outputting directory entry data to \"none.txt\".\n"
           "[Entry not in master directory]\n"},
      });
  const std::string end = "\nEnd of file.\n";
  EXPECT_EQ(Text(fixture::ReadFile(dir / "Master.txt")), Banner + master + end);
  EXPECT_EQ(Text(fixture::ReadFile(dir / "old.txt")), Banner + list + end);
  EXPECT_EQ(Text(fixture::ReadFile(dir / "dump.txt")),
            Banner + "Contents of entry N04 (size = 0x00000004):\n 04 04 04 04\n" + end);
  EXPECT_EQ(Text(fixture::ReadFile(dir / "none.txt")), Banner + end);
  EXPECT_EQ(Files(), (std::vector<std::string>{"Master.txt", "dump.txt", "many.wad", "none.txt",
                                               "old.txt"}));
}

// An output file that is the program's own standard output or standard
// error, here files the output was redirected to, is written in place after
// what was printed before, not renamed over it; the session goes on into the
// same file. A pipe (the session's) is written in place all the same.
TEST_F(ProgramTest, ListingsIntoTheProgramsOwnOutputAreWrittenInPlace) {
  MainWad().Write(dir / "main.wad");
  std::string master = MasterHead;
  for (auto& l : MasterLines(MainWad(), "main.wad")) master += l;
  const std::string wads = "main.wad              IWAD  (Main wad file)\n";
  const std::string listing = Banner + master + "\nEnd of file.\n";
  auto r = Run({"main.wad"}, "W\nM /dev/stdout\nW\nL main.wad /dev/stderr\nW\nQ\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + Loading("main.wad") + Prompt + wads + Prompt +
                       "Outputting master directory to \"/dev/stdout\".\n" + listing + Prompt +
                       wads + Prompt +
                       "Outputting directory of \"main.wad\" to \"/dev/stderr\".\n" + Prompt +
                       wads + Goodbye);
  EXPECT_EQ(r.err, Banner + FileListing(MainWad(), "main.wad") + "\nEnd of file.\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"main.wad"}));

  fixture::Session s({"main.wad"}, dir);
  s.ReadUntil(fixture::Prompt);
  EXPECT_EQ(s.Command("M /dev/stdout"),
            "\nOutputting master directory to \"/dev/stdout\".\n" + listing + fixture::Prompt);
  EXPECT_EQ(s.Command("W"), "\n" + wads + fixture::Prompt);
  s.Type("Q");
  EXPECT_EQ(s.Finish().status, 0);
}

TEST_F(ProgramTest, OutputIntoMissingFolderIsFatalAndLeavesNothing) {
  MainWad().Write(dir / "main.wad");
  struct Case {
    std::string line, console;
  };
  std::vector<Case> cases = {
      {"M nowhere/out.txt", "Outputting master directory to \"nowhere/out.txt\".\n" +
                                Fatal("error opening output file \"nowhere/out.txt\"")},
      {"L main.wad nowhere/out.txt",
       "Outputting directory of \"main.wad\" to \"nowhere/out.txt\".\n" +
           Fatal("error opening output file \"nowhere/out.txt\"")},
      {"D THINGS nowhere/out.txt", "Outputting directory entry data to \"nowhere/out.txt\".\n" +
                                       Fatal("error opening output file \"nowhere/out.txt\"")},
      {"B nowhere/new.wad",
       "Building a new Main Wad file \"nowhere/new.wad\" (size approx 10000K)\n" +
           Fatal("unable to open file \"nowhere/new.wad\"")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto r = Run({"main.wad"}, c.line + "\nQ\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, Banner + Loading("main.wad") + Prompt + c.console);
    EXPECT_EQ(Files(), std::vector<std::string>{"main.wad"});
  }
}

// The console output of a BUILD of `nodes` entries with the given sizes.
std::string BuildOutput(const std::string& name, const std::vector<int64_t>& sizes) {
  std::string s = "Building a new Main Wad file \"" + name + "\" (size approx 10000K)\n";
  int64_t total = 12;
  for (auto size : sizes) {
    total += size;
    s += Format("Size: %dK\r", int(total / 1024));
  }
  for (size_t i = 0; i < sizes.size(); i += 100)
    s += Format("Outputting directory %04d...\r", int(i));
  return s + std::string(28, ' ') + "\r";
}

std::vector<int64_t> Sizes(const Wad& w) {
  std::vector<int64_t> sizes;
  for (auto& e : w.entries) sizes.push_back(int64_t(e.data.size()));
  return sizes;
}

TEST_F(ProgramTest, BuildOfMainWadAloneGivesTheSameFile) {
  Wad w = MainWad();
  w.Write(dir / "main.wad");
  Wad::WriteFile(dir / "new.wad", Bytes(100000, 'x'));  // an older build
  ExpectSession(this, {"main.wad"}, Loading("main.wad"),
                {{"BUILD new.wad", BuildOutput("new.wad", Sizes(w))}});
  EXPECT_EQ(fixture::ReadFile(dir / "new.wad"), w.Build());
}

TEST_F(ProgramTest, BuildTakesPatchedLevelsFromTheirPatch) {
  Wad main = MainWad();
  main.Write(dir / "main.wad");
  PatchFor("E1M1").Write(dir / "p1.wad");
  PatchFor("E1M2").Write(dir / "p2.wad");
  Wad expected = main;
  Wad patch = PatchFor("E1M1");
  for (int i = 0; i < 11; i++) expected.entries[1 + i] = patch.entries[i];
  Wad patch2 = PatchFor("E1M2");
  for (int i = 0; i < 11; i++) expected.entries[12 + i] = patch2.entries[i];
  ExpectSession(this, {"main.wad", "p1.wad", "p2.wad"}, Loading("main.wad", {"p1.wad", "p2.wad"}),
                {{"b Built.wad", BuildOutput("Built.wad", Sizes(expected))}});
  EXPECT_EQ(fixture::ReadFile(dir / "Built.wad"), expected.Build());
}

TEST_F(ProgramTest, BuildCopiesLargeEntriesAndKeepsZeroStarts) {
  // Built by hand: a marker of size 0 at a non-zero start gets the running
  // offset; an empty one at start 0 keeps 0; entries around the chunk size.
  // An entry with data at start 0 (it reads the source's first bytes) gets
  // its real offset like any other: start 0 would name the new file's header.
  struct Entry {
    std::string name;
    int64_t size;
    bool atZero;  // its start in the source is 0
  };
  std::vector<Entry> entries = {{"A", 32768, false}, {"MARK", 0, false}, {"B", 32769, false},
                                {"C", 65536, false}, {"ZERO", 0, true},  {"HEAD", 12, true},
                                {"D", 1, false}};
  Bytes data;
  Bytes dirbytes;
  std::vector<Bytes> contents;
  for (size_t i = 0; i < entries.size(); i++) {
    Bytes c(size_t(entries[i].size));
    for (size_t j = 0; j < c.size(); j++) c[j] = uint8_t((j * 7 + i) % 251);
    data.insert(data.end(), 3, 0xEE);  // gaps in the source
    fixture::Put32(dirbytes, entries[i].atZero ? 0 : 12 + int64_t(data.size()));
    fixture::Put32(dirbytes, entries[i].size);
    fixture::PutName(dirbytes, entries[i].name);
    if (!entries[i].atZero) data.insert(data.end(), c.begin(), c.end());
    contents.push_back(c);
  }
  Bytes file{'I', 'W', 'A', 'D'};
  fixture::Put32(file, int64_t(entries.size()));
  fixture::Put32(file, 12 + int64_t(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), dirbytes.begin(), dirbytes.end());
  Wad::WriteFile(dir / "src.wad", file);
  for (size_t i = 0; i < entries.size(); i++)
    if (entries[i].atZero) contents[i].assign(file.begin(), file.begin() + entries[i].size);

  std::vector<int64_t> sizes;
  for (auto& e : entries) sizes.push_back(e.size);
  ExpectSession(this, {"src.wad"}, Loading("src.wad"),
                {{"B out.wad", BuildOutput("out.wad", sizes)}});
  auto built = fixture::ReadWadFile(dir / "out.wad");
  EXPECT_EQ(built.type, "IWAD");
  ASSERT_EQ(size_t(built.dirsize), entries.size());
  int64_t offset = 12;
  for (size_t i = 0; i < entries.size(); i++) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(built.entries[i].name, entries[i].name);
    EXPECT_EQ(built.entries[i].size, entries[i].size);
    EXPECT_EQ(built.entries[i].start, entries[i].atZero && entries[i].size == 0 ? 0 : offset);
    EXPECT_EQ(built.entries[i].data, contents[i]);
    offset += entries[i].size;
  }
  EXPECT_EQ(built.dirstart, offset);
  EXPECT_EQ(built.filesize, size_t(offset) + 16 * entries.size());
}

TEST_F(ProgramTest, ReplacedFilesKeepTheirOwnerGroupAndPermissions) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged user can give a file to another owner";
  // Files of another user, replaced by root through every writing command:
  // each keeps its owner, group and permissions (set-group-ID bit included,
  // which a change of owner may clear). A new file is root's own.
  Wad w = MainWad();
  w.Write(dir / "main.wad");
  struct Case {
    std::string line, file, console;
    bool existing;
  };
  const std::vector<Case> cases = {
      {"B built.wad", "built.wad", BuildOutput("built.wad", Sizes(w)), true},
      {"L main.wad list.txt", "list.txt", "Outputting directory of \"main.wad\" to \"list.txt\".\n",
       true},
      {"M master.txt", "master.txt", "Outputting master directory to \"master.txt\".\n", true},
      {"D PLAYPAL dump.txt", "dump.txt", "Outputting directory entry data to \"dump.txt\".\n",
       true},
      {"B fresh.wad", "fresh.wad", BuildOutput("fresh.wad", Sizes(w)), false},
  };
  std::vector<Exchange> exchanges;
  for (const Case& c : cases) {
    exchanges.push_back({c.line, c.console});
    if (!c.existing) continue;
    const std::string path = (dir / c.file).string();
    Wad::WriteFile(path, Bytes(5000, 'x'));
    ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod(path.c_str(), 02640), 0);
  }
  ExpectSession(this, {"main.wad"}, Loading("main.wad"), exchanges);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    struct stat st;
    ASSERT_EQ(stat((dir / c.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.existing ? 4321u : geteuid());
    EXPECT_EQ(st.st_gid, c.existing ? 8765u : getegid());
    if (c.existing) {
      EXPECT_EQ(st.st_mode & 07777, 02640u);
    }
    EXPECT_NE(st.st_size, 5000);  // replaced
  }
  EXPECT_EQ(fixture::ReadFile(dir / "built.wad"), w.Build());
}

TEST_F(ProgramTest, BuildShowsDirectoryProgressEveryHundred) {
  Wad w = ManyEntries(250);
  w.Write(dir / "many.wad");
  std::string out = BuildOutput("n.wad", Sizes(w));
  EXPECT_NE(out.find("Outputting directory 0200...\r"), std::string::npos);
  ExpectSession(this, {"many.wad"}, Loading("many.wad"), {{"B n.wad", out}});
  EXPECT_EQ(fixture::ReadFile(dir / "n.wad"), w.Build());
}

TEST_F(ProgramTest, BuildFromEntryBeyondTheEndIsFatalAndLeavesNothing) {
  Bytes file{'I', 'W', 'A', 'D'};
  fixture::Put32(file, 1);
  fixture::Put32(file, 12);
  fixture::Put32(file, 12);
  fixture::Put32(file, 1000);  // the data would reach past the end
  fixture::PutName(file, "BAD");
  Wad::WriteFile(dir / "bad.wad", file);
  Wad::WriteFile(dir / "out.wad", Bytes{'o', 'l', 'd'});
  auto r = Run({"bad.wad"}, "B out.wad\nQ\n");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out, Banner + Loading("bad.wad") + Prompt +
                       "Building a new Main Wad file \"out.wad\" (size approx 10000K)\n" +
                       Fatal("error reading from \"bad.wad\""));
  EXPECT_EQ(fixture::ReadFile(dir / "out.wad"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"bad.wad", "out.wad"}));
}

TEST_F(ProgramTest, DumpOfEntryBeyondTheEndIsFatal) {
  Bytes file{'I', 'W', 'A', 'D'};
  fixture::Put32(file, 1);
  fixture::Put32(file, 14);
  file.push_back(0x42);
  file.push_back(0x43);
  fixture::Put32(file, 12);
  fixture::Put32(file, 100);  // the file ends 18 bytes after the start
  fixture::PutName(file, "BAD");
  Wad::WriteFile(dir / "bad.wad", file);
  auto r = Run({"bad.wad"}, "D BAD\nQ\n");
  EXPECT_EQ(r.status, 5);
  // The bytes up to the end of the file are shown (the directory follows the
  // entry's start), then the error.
  EXPECT_EQ(r.out, Banner + Loading("bad.wad") + Prompt +
                       "Contents of entry BAD (size = 0x00000064):\n"
                       " 42 43 0C 00 00 00 64 00 00 00 42 41 44 00 00 00\n"
                       " 00 00" +
                       Fatal("error reading from \"bad.wad\""));
}

TEST_F(ProgramTest, StartUpErrorsEndBeforeThePrompt) {
  MainWad().Write(dir / "main.wad");
  PatchFor("E1M1").Write(dir / "patch.wad");
  PatchFor("E2M1").Write(dir / "e2m1.wad");
  PatchFor("MAP01").Write(dir / "map01.wad");
  Wad::WriteFile(dir / "short.wad", Bytes{'I', 'W', 'A', 'D', 0});
  Wad::WriteFile(dir / "text.txt", Bytes(40, 'x'));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> patches;  // loading lines shown
    std::string message;
  };
  std::vector<Case> cases = {
      {{"missing.wad"}, {}, "error opening \"missing.wad\""},
      {{"short.wad"}, {}, "error reading from \"short.wad\""},
      {{"text.txt"}, {}, "\"text.txt\" is not a valid WAD file"},
      {{"patch.wad"}, {}, "\"patch.wad\" is not the main WAD file"},
      {{"main.wad", "main.wad"}, {"main.wad"}, "\"main.wad\" is not a patch WAD file"},
      {{"main.wad", "map01.wad"}, {"map01.wad"}, "map01.wad\" is not a understandable PWAD file"},
      {{"main.wad", "e2m1.wad"},
       {"e2m1.wad"},
       "level E2M1 of \"e2m1.wad\" is not in the main WAD file"},
      {{"main.wad", "patch.wad", "nope.wad"},
       {"patch.wad", "nope.wad"},
       "error opening \"nope.wad\""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = Run(c.args, "W\nQ\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, Banner + Loading(c.args[0], c.patches) + Fatal(c.message));
  }
}

// A WAD file that is not a regular file is refused as it is opened, before
// any read: a FIFO with no writer would block the open and then the reads,
// a device would give endless or no bytes, a folder fails its reads.
TEST_F(ProgramTest, WadFilesThatAreNoRegularFilesAreRefusedAtOnce) {
  MainWad().Write(dir / "main.wad");
  ASSERT_EQ(mkfifo((dir / "fifo.wad").c_str(), 0600), 0);
  fs::create_directories(dir / "folder.wad");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> patches;  // loading lines shown
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"fifo.wad"}, {}, "\"fifo.wad\" is not a regular file"},
      {{"main.wad", "fifo.wad"}, {"fifo.wad"}, "\"fifo.wad\" is not a regular file"},
      {{"folder.wad"}, {}, "\"folder.wad\" is not a regular file"},
      {{"/dev/zero"}, {}, "\"/dev/zero\" is not a regular file"},
      {{"main.wad", "/dev/null"}, {"/dev/null"}, "\"/dev/null\" is not a regular file"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = fixture::RunProgram(fixture::VarnelBinary(), c.args, "W\nQ\n", dir, {}, 10);
    EXPECT_EQ(r.status, 5);  // -2: it hung and was killed
    EXPECT_EQ(r.out, Banner + Loading(c.args[0], c.patches) + Fatal(c.message));
  }
}

// The overwrite guard goes by the file, not by its name: on a file system
// that tells cases apart MAIN.WAD is another file than the open main.wad and
// is written, while a link or another spelling of an open file is refused.
// Naming an open file in LIST still takes its name in any case.
TEST_F(ProgramTest, OverwriteGuardGoesByTheFileNotItsName) {
  MainWad().Write(dir / "main.wad");
  PatchFor("E1M2").Write(dir / "patch12.wad");
  fs::create_hard_link(dir / "main.wad", dir / "alias.wad");
  fs::create_symlink("patch12.wad", dir / "link.wad");
  const std::string opened = "[File \"%s\" is opened and cannot be overwritten.]\n";
  std::string master = MasterHead;
  for (auto& l : MasterLines(MainWad(), "main.wad")) master += l;
  ExpectSession(
      this, {"main.wad"}, Loading("main.wad"),
      {
          {"build MAIN.WAD", BuildOutput("MAIN.WAD", Sizes(MainWad()))},
          {"B alias.wad", Format(opened.c_str(), "alias.wad")},
          {"M Main.Wad", "Outputting master directory to \"Main.Wad\".\n"},
          {"L MAIN.WAD main.WAD", "Outputting directory of \"main.wad\" to \"main.WAD\".\n"},
          {"L MAIN.WAD ./alias.wad", Format(opened.c_str(), "./alias.wad")},
          {"D PLAYPAL Alias.wad", "Outputting directory entry data to \"Alias.wad\".\n"},
      });
  EXPECT_EQ(fixture::ReadFile(dir / "MAIN.WAD"), MainWad().Build());
  EXPECT_EQ(Text(fixture::ReadFile(dir / "Main.Wad")), Banner + master + "\nEnd of file.\n");
  EXPECT_EQ(Text(fixture::ReadFile(dir / "main.WAD")),
            Banner + FileListing(MainWad(), "main.wad") + "\nEnd of file.\n");
  EXPECT_TRUE(fs::exists(dir / "Alias.wad"));
  // The open files are as they were.
  EXPECT_EQ(fixture::ReadFile(dir / "main.wad"), MainWad().Build());
  EXPECT_EQ(fs::hard_link_count(dir / "main.wad"), 2u);
  ExpectSession(this, {"main.wad", "patch12.wad"}, Loading("main.wad", {"patch12.wad"}),
                {
                    {"B link.wad", Format(opened.c_str(), "link.wad")},
                    {"E 1 1 link.wad", Format(opened.c_str(), "link.wad")},
                    {"M ./LINK.wad", "Outputting master directory to \"./LINK.wad\".\n"},
                });
  EXPECT_EQ(fixture::ReadFile(dir / "patch12.wad"), PatchFor("E1M2").Build());
  EXPECT_TRUE(fs::is_symlink(dir / "link.wad"));
}

TEST_F(ProgramTest, FileNamesKeepTheirCase) {
  fs::create_directories(dir / "Maps");
  MainWad().Write(dir / "Maps" / "Main.wad");
  ExpectSession(this, {"Maps/Main.wad"}, Loading("Maps/Main.wad"),
                {{"m Maps/Out.txt", "Outputting master directory to \"Maps/Out.txt\".\n"}});
  EXPECT_TRUE(fs::exists(dir / "Maps" / "Out.txt"));
}

}  // namespace
