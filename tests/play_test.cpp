// PLAY: the engine's command line, its standard input and the console
// messages, with a stand-in engine that writes down what it was given; and
// one real headless run of dsda-doom on Freedoom with a patched level.
#include "console/play.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/console_text.h"
#include "support/run_program.h"
#include "support/session.h"
#include "support/terminal.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

using fixture::Banner;
// The prompt and the line break the program writes after reading a line.
const std::string Prompt = fixture::Prompt + "\n";
const std::string ChooseEngine =
    "install chocolate-doom, crispy-doom or dsda-doom, or name an engine in VARNEL_ENGINE";
constexpr int Limit = 60;  // seconds for any one run that may start an engine

std::string ReadText(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteText(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

// Each argument as the stand-in engine writes it down: "[argument]\n".
std::string Listed(const std::vector<std::string>& args) {
  std::string s;
  for (auto& a : args) s += "[" + a + "]\n";
  return s;
}

Wad MainWad() {
  Wad w;
  w.Add("PLAYPAL", Bytes(17, 0xAB));
  w.AddLevel(
      "E1M1", fixture::Things({{1, 2, 90, 1, 7}}), fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1}}),
      fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0}}), fixture::Vertexes({{0, 0}, {64, 0}}),
      {}, {}, {}, fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}));
  w.AddLevel("E1M2", fixture::Things({{3, 4, 0, 1, 7}}));
  w.Add("ENDOOM", Bytes(40, 0x20));
  return w;
}

Wad PatchFor(const std::string& level) {
  Wad w;
  w.type = "PWAD";
  w.AddLevel(level, fixture::Things({{9, 9, 180, 1, 7}}));
  return w;
}

class PlayTest : public testing::Test {
 public:
  void SetUp() override {
    dir = fs::absolute(fixture::TempDir("play"));
    log = (dir / "engine").string();
    // The stand-in engine: its arguments, what its standard input is and
    // what it reads there; it ends as STANDIN_EXIT or STANDIN_SIGNAL ask.
    WriteText(dir / "engine.sh",
              "#!/bin/sh\n"
              ": > '" +
                  log +
                  ".args'\n"
                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" +
                  log +
                  ".args'; done\n"
                  "readlink /proc/self/fd/0 > '" +
                  log +
                  ".stdin-name'\n"
                  "cat > '" +
                  log +
                  ".stdin'\n"
                  "[ -n \"$STANDIN_SIGNAL\" ] && kill -\"$STANDIN_SIGNAL\" $$\n"
                  "exit \"${STANDIN_EXIT:-0}\"\n",
              fs::perms::owner_all);
    standIn = "VARNEL_ENGINE=  /bin/sh   " + (dir / "engine.sh").string() + "  --first ";
  }
  void TearDown() override { fs::remove_all(dir); }

  fixture::RunResult Run(const std::vector<std::string>& args, const std::string& input,
                         std::vector<std::string> env) {
    return fixture::RunProgram(fixture::VarnelBinary(), args, input, dir, env, Limit);
  }
  bool EngineRan() { return fs::exists(log + ".args"); }

  fs::path dir;
  std::string log;
  std::string standIn;  // VARNEL_ENGINE for the stand-in, with spaces around its words
};

// What the engine is given, and that the session goes on with its next lines
// afterwards. The line after PLAY is longer than the stream buffer in which
// Varnel has read ahead, so an engine reading Varnel's standard input would
// find the rest of the script there.
TEST_F(PlayTest, EngineGetsTheOpenWadFilesInOrderAndNoStandardInput) {
  fs::create_directories(dir / "sub");
  MainWad().Write(dir / "main.wad");
  PatchFor("E1M1").Write(dir / "sub" / "; rm -rf ~.wad");
  PatchFor("E1M2").Write(dir / "p12.wad");
  const std::string main = (dir / "main.wad").string();
  struct Case {
    std::vector<std::string> wads;  // the command line
    std::string loading;
    std::string play;
    std::vector<std::string> engine;  // the engine's arguments after --first
    std::string wadsShown;
  } cases[] = {
      {{"main.wad"},
       "Loading main WAD file: main.wad...\n",
       "P 1 1",
       {"-iwad", main, "-warp", "1", "1"},
       "main.wad              IWAD  (Main wad file)\n"},
      {{main, "sub/; rm -rf ~.wad", "./p12.wad"},
       "Loading main WAD file: " + main +
           "...\nLoading patch WAD file: sub/; rm -rf ~.wad...\nLoading patch WAD file: "
           "./p12.wad...\n",
       "play 1 2",
       {"-iwad", main, "-file", (dir / "sub/; rm -rf ~.wad").string(), (dir / "./p12.wad").string(),
        "-warp", "1", "2"},
       main + "  IWAD  (Main wad file)\n"
              "sub/; rm -rf ~.wad    PWAD  (Patch wad file for game 1 level 1)\n"
              "./p12.wad             PWAD  (Patch wad file for game 1 level 2)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play);
    fs::remove(log + ".args");
    auto r = Run(c.wads, c.play + "\nW" + std::string(70000, ' ') + "\nw\n", {standIn});
    EXPECT_EQ(r.status, 0);
    std::string level = "E1M" + c.play.substr(c.play.size() - 1);
    EXPECT_EQ(r.out, Banner + c.loading + Prompt + "Playing level " + level +
                         " with \"/bin/sh\".\n" + Prompt + c.wadsShown + Prompt + c.wadsShown +
                         Prompt + "Goodbye...\n");
    std::vector<std::string> expected = {"--first"};
    expected.insert(expected.end(), c.engine.begin(), c.engine.end());
    EXPECT_EQ(ReadText(log + ".args"), Listed(expected));
    EXPECT_EQ(ReadText(log + ".stdin-name"), "/dev/null\n");
    EXPECT_EQ(ReadText(log + ".stdin"), "");
  }
  // The name that looks like a shell command stayed a file name.
  EXPECT_TRUE(fs::exists(dir / "sub" / "; rm -rf ~.wad"));
}

// PLAY checks its numbers as EDIT does, message for message; the level must
// be in the master directory. The engine is never started for any of them.
TEST_F(PlayTest, BadNumbersAndMissingLevelsGetOneLine) {
  MainWad().Write(dir / "main.wad");
  struct Case {
    std::string words;
    std::string response;
    bool editSays;  // EDIT gives the same answer to these words
  } cases[] = {
      {"", "[Game episode number missing.]\n", true},
      {" 4", "[Game level number missing.]\n", true},
      {" 0 5 x.wad", "[Invalid game episode number (0).]\n", true},
      {" 4x 1", "[Invalid game episode number (4X).]\n", true},
      {" -1 1", "[Invalid game episode number (-1).]\n", true},
      {" 1 0", "[Invalid game level number (0).]\n", true},
      {" 2 z", "[Invalid game level number (Z).]\n", true},
      {" 1 10", "[Invalid game level number (10).]\n", true},
      {" 2x 3", "[Level E2M3 is not in the master directory.]\n", false},
      {" 1 9", "[Level E1M9 is not in the master directory.]\n", false},
  };
  std::string input, expected = Banner + "Loading main WAD file: main.wad...\n";
  for (const Case& c : cases) {
    input += "P" + c.words + "\n";
    expected += Prompt + c.response;
    if (c.editSays) {
      input += "E" + c.words + "\n";
      expected += Prompt + c.response;
    }
  }
  input += "PL 1 1\n";
  expected += Prompt + "[Unknown command \"PL\"!]\n" + Prompt + "Goodbye...\n";
  auto r = Run({"main.wad"}, input, {standIn});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  EXPECT_FALSE(EngineRan());
}

// A DOOM II main WAD: levels MAP01 … MAP32, named by one map number.
Wad Doom2MainWad() {
  Wad w;
  w.Add("PLAYPAL", Bytes(17, 0xAB));
  w.AddLevel("MAP01", fixture::Things({{1, 2, 90, 1, 7}}));
  w.AddLevel("MAP07", fixture::Things({{3, 4, 0, 1, 7}}));
  w.AddLevel("MAP32", fixture::Things({{5, 6, 0, 1, 7}}));
  return w;
}

// PLAY with each kind of main WAD: a DOOM II map is played as -warp <map>,
// episode 4 as -warp 4 <level> where the main WAD holds it; the words are
// checked as EDIT checks them.
TEST_F(PlayTest, EachKindOfMainWadIsPlayedByItsOwnWords) {
  Doom2MainWad().Write(dir / "doom2.wad");
  PatchFor("MAP07").Write(dir / "map07.wad");
  Wad episode4 = MainWad();
  episode4.AddLevel("E4M1");
  episode4.Write(dir / "doom.wad");
  const std::string doom2 = (dir / "doom2.wad").string(), doom = (dir / "doom.wad").string();
  struct Case {
    std::vector<std::string> wads;
    std::string play, level;
    std::vector<std::string> engine;  // the engine's arguments after --first
  } cases[] = {
      {{"doom2.wad"}, "P 1", "MAP01", {"-iwad", doom2, "-warp", "1"}},
      {{"doom2.wad"}, "play 32x", "MAP32", {"-iwad", doom2, "-warp", "32"}},
      {{"doom2.wad", "map07.wad"},
       "P 07",
       "MAP07",
       {"-iwad", doom2, "-file", (dir / "map07.wad").string(), "-warp", "7"}},
      {{"doom.wad"}, "P 4 1", "E4M1", {"-iwad", doom, "-warp", "4", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play);
    fs::remove(log + ".args");
    auto r = Run(c.wads, c.play + "\n", {standIn});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(Prompt + "Playing level " + c.level + " with \"/bin/sh\".\n" + Prompt +
                         "Goodbye...\n"),
              std::string::npos)
        << r.out;
    std::vector<std::string> expected = {"--first"};
    expected.insert(expected.end(), c.engine.begin(), c.engine.end());
    EXPECT_EQ(ReadText(log + ".args"), Listed(expected));
  }

  // The words at fault, answered as EDIT answers them; the engine never
  // starts.
  fs::remove(log + ".args");
  struct Bad {
    std::string words, response;
    bool editSays;
  } bad[] = {
      {"", "[Game map number missing.]\n", true},
      {" 0", "[Invalid game map number (0).]\n", true},
      {" 33 x.wad", "[Invalid game map number (33).]\n", true},
      {" -7", "[Invalid game map number (-7).]\n", true},
      {" map07", "[Invalid game map number (MAP07).]\n", true},
      {" 2", "[Level MAP02 is not in the master directory.]\n", false},
      {" 31x", "[Level MAP31 is not in the master directory.]\n", false},
      // The DOOM form, an episode and a level.
      {" 1 1",
       "[With a DOOM II main WAD a level is named by its map number alone: P[lay] <map>.]\n",
       false},
      {" 7 +2",
       "[With a DOOM II main WAD a level is named by its map number alone: P[lay] <map>.]\n",
       false},
      {" 2 x", "[Level MAP02 is not in the master directory.]\n", false},
  };
  std::string input, expected = Banner + "Loading main WAD file: doom2.wad...\n";
  for (const Bad& b : bad) {
    input += "P" + b.words + "\n";
    expected += Prompt + b.response;
    if (b.editSays) {
      input += "E" + b.words + "\n";
      expected += Prompt + b.response;
    }
  }
  input += "?\n";
  expected += Prompt +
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
              "W[ads]                            -- to display the open wads\n" +
              Prompt + "Goodbye...\n";
  auto r = Run({"doom2.wad"}, input, {standIn});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  EXPECT_FALSE(EngineRan());

  // Episode 4 is invalid where the main WAD has no E4 level, and valid
  // where it has.
  MainWad().Write(dir / "main.wad");
  r = Run({"main.wad"}, "P 4 1\n", {standIn});
  EXPECT_EQ(r.out, Banner + "Loading main WAD file: main.wad...\n" + Prompt +
                       "[Invalid game episode number (4).]\n" + Prompt + "Goodbye...\n");
  r = Run({"doom.wad"}, "P 5 1\nP 4 2\n", {standIn});
  EXPECT_EQ(r.out, Banner + "Loading main WAD file: doom.wad...\n" + Prompt +
                       "[Invalid game episode number (5).]\n" + Prompt +
                       "[Level E4M2 is not in the master directory.]\n" + Prompt + "Goodbye...\n");
  EXPECT_FALSE(EngineRan());
}

// An engine that cannot start or that fails: one line, and the prompt stays.
TEST_F(PlayTest, EngineFailuresGetOneLine) {
  MainWad().Write(dir / "main.wad");
  WriteText(dir / "plain.sh", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  const std::string missing = (dir / "nosuch-doom").string(), plain = (dir / "plain.sh").string();
  struct Case {
    std::vector<std::string> env;
    std::string program;  // as the messages name it
    std::string report;   // the line after "Playing ..."
  } cases[] = {
      {{"VARNEL_ENGINE=" + missing + " -window"},
       missing,
       "[Cannot start \"" + missing + "\": No such file or directory; " + ChooseEngine + ".]\n"},
      {{"VARNEL_ENGINE=" + plain},
       plain,
       "[Cannot start \"" + plain + "\": Permission denied; " + ChooseEngine + ".]\n"},
      {{standIn, "STANDIN_EXIT=3"}, "/bin/sh", "[\"/bin/sh\" ended with status 3.]\n"},
      {{standIn, "STANDIN_SIGNAL=KILL"},
       "/bin/sh",
       "[\"/bin/sh\" was ended by signal 9 (Killed).]\n"},
      {{standIn, "STANDIN_EXIT=0"}, "/bin/sh", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.back());
    auto r = Run({"main.wad"}, "P 1 2\nW\n", c.env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Banner + "Loading main WAD file: main.wad...\n" + Prompt +
                         "Playing level E1M2 with \"" + c.program + "\".\n" + c.report + Prompt +
                         "main.wad              IWAD  (Main wad file)\n" + Prompt + "Goodbye...\n");
  }
}

// Without VARNEL_ENGINE (or with only spaces in it) the engine is looked for
// on PATH: chocolate-doom, here the stand-in, comes first.
TEST_F(PlayTest, EngineIsFoundOnPath) {
  MainWad().Write(dir / "main.wad");
  fs::create_directories(dir / "bin");
  fs::copy_file(dir / "engine.sh", dir / "bin" / "chocolate-doom");
  const std::string engine = (dir / "bin" / "chocolate-doom").string();
  for (const char* setting : {"VARNEL_ENGINE=", "VARNEL_ENGINE=   "}) {
    SCOPED_TRACE(setting);
    fs::remove(log + ".args");
    auto r = Run({"main.wad"}, "p 1 1\n",
                 {setting, "PATH=" + (dir / "bin").string() + ":/usr/bin:/bin"});
    EXPECT_EQ(r.out, Banner + "Loading main WAD file: main.wad...\n" + Prompt +
                         "Playing level E1M1 with \"" + engine + "\".\n" + Prompt + "Goodbye...\n");
    EXPECT_EQ(ReadText(log + ".args"),
              Listed({"-iwad", (dir / "main.wad").string(), "-warp", "1", "1"}));
  }
}

TEST_F(PlayTest, EngineSearchTakesNamesInOrderThenFolders) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  fs::create_directories(dir / "games");
  const std::string a = (dir / "a").string(), b = (dir / "b").string(),
                    games = (dir / "games").string();
  const std::string path = a + ":" + b;
  auto program = [](const std::string& file) {
    WriteText(file, "#!/bin/sh\n", fs::perms::owner_all);
  };
  auto check = [&](const char* path_, const std::string& expected) {
    const char* found = FindEngineProgram(path_, games.c_str());
    EXPECT_EQ(found ? std::string(found) : "(none)", expected);
  };
  check(path.c_str(), "(none)");
  program(games + "/dsda-doom");
  check(path.c_str(), games + "/dsda-doom");
  check(nullptr, games + "/dsda-doom");
  check("", games + "/dsda-doom");
  program(b + "/dsda-doom");
  check(path.c_str(), b + "/dsda-doom");  // PATH before the games folder
  program(games + "/crispy-doom");
  check(path.c_str(), games + "/crispy-doom");  // an earlier name wherever it is
  WriteText(a + "/chocolate-doom", "#!/bin/sh\n", fs::perms::owner_read);  // not a program
  fs::create_directories(b + "/chocolate-doom");                           // a folder
  check(path.c_str(), games + "/crispy-doom");
  program(games + "/chocolate-doom");
  check(path.c_str(), games + "/chocolate-doom");
  program(a + "/crispy-doom");
  fs::remove(a + "/chocolate-doom");
  program(a + "/chocolate-doom");
  check(path.c_str(), a + "/chocolate-doom");

  // Empty and relative entries of PATH are not searched: they would find a
  // program in the working folder.
  program((dir / "chocolate-doom").string());
  std::string before = fs::current_path().string();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  check(":b", games + "/chocolate-doom");
  check("b:a", games + "/chocolate-doom");
  check(("b:" + a).c_str(), a + "/chocolate-doom");
  ASSERT_EQ(chdir(before.c_str()), 0);
}

fixture::RunResult RunInChild(const fs::path& dir, const std::string& input,
                              const std::function<void()>& body) {
  return fixture::RunInChild(dir, input, body, Limit);
}

// EDIT saves a new patch; the PLAY right after it gives the engine that
// patch after the ones opened before.
TEST_F(PlayTest, PlayRightAfterEditGetsTheSavedPatch) {
  MainWad().Write(dir / "main.wad");
  PatchFor("E1M2").Write(dir / "p12.wad");
  auto r = RunInChild(dir, "E 1 1 new.wad\nP 1 1\nW\n", [this] {
    setenv("VARNEL_ENGINE", standIn.substr(std::string("VARNEL_ENGINE=").size()).c_str(), 1);
    headless::Reset();
    headless::PushKey(KeyIns);  // a thing at the middle of the screen
    headless::PushKey(0x1071);  // q: leave, saving
    static char mainName[] = "main.wad", patchName[] = "p12.wad";
    char* wads[] = {mainName, patchName};
    OpenWadFiles(2, wads);
    MainLoop();
    CloseWadFiles();
  });
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string after = Prompt + "Playing level E1M1 with \"/bin/sh\".\n" + Prompt +
                            "main.wad              IWAD  (Main wad file)\n"
                            "p12.wad               PWAD  (Patch wad file for game 1 level 2)\n"
                            "new.wad               PWAD  (Patch wad file for game 1 level 1)\n" +
                            Prompt + "Goodbye...\n";
  ASSERT_GE(r.out.size(), after.size());
  EXPECT_EQ(r.out.substr(r.out.size() - after.size()), after);
  EXPECT_NE(r.out.find("Loading patch WAD file: new.wad...\n" + after), std::string::npos) << r.out;
  EXPECT_EQ(ReadText(log + ".args"),
            Listed({"--first", "-iwad", (dir / "main.wad").string(), "-file",
                    (dir / "p12.wad").string(), (dir / "new.wad").string(), "-warp", "1", "1"}));
  // The file the engine was given holds the edit: the level's one thing and
  // the inserted one.
  auto saved = fixture::ReadWadFile(dir / "new.wad");
  ASSERT_EQ(saved.entries.size(), 11u);
  EXPECT_EQ(saved.entries[1].name, "THINGS");
  EXPECT_EQ(saved.entries[1].size, 20);
}

// On a terminal the engine finds it in its normal mode (lines, echo), and
// Varnel's prompt is there again after it.
TEST_F(PlayTest, EngineGetsTheTerminalInItsNormalMode) {
  MainWad().Write(dir / "main.wad");
  WriteText(dir / "tty.sh", "#!/bin/sh\nstty -a < /dev/tty > '" + log + ".tty'\n",
            fs::perms::owner_all);
  const std::string engine = (dir / "tty.sh").string();
  fixture::Terminal t({"main.wad"}, dir, {"VARNEL_ENGINE=" + engine});
  t.Type("P 1 1\nW\nQ\n");
  // The screen is read while Varnel runs, up to the end of the session.
  t.ReadToEnd(Limit);
  EXPECT_EQ(t.Wait(Limit), 0);  // a session of its own: killed as a group
  const std::string& screen = t.output();
  std::string tty = ReadText(log + ".tty");
  EXPECT_NE(tty.find(" icanon"), std::string::npos) << tty;
  EXPECT_NE(tty.find(" echo "), std::string::npos) << tty;
  EXPECT_EQ(tty.find("-icanon"), std::string::npos) << tty;
  EXPECT_NE(screen.find("Playing level E1M1 with \"" + engine + "\".\r\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("main.wad              IWAD  (Main wad file)"), std::string::npos)
      << screen;
}

// A stop sent to Varnel while the engine runs (kill, the terminal closed)
// is passed on to the engine; Varnel waits for it to end, then ends as the
// stop ends it, with status 128 + the signal.
TEST_F(PlayTest, AStopWhileTheEngineRunsEndsTheEngineThenVarnel) {
  MainWad().Write(dir / "main.wad");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    const std::string ready = log + ".ready", got = log + ".got";
    fs::remove(ready);
    fs::remove(got);
    WriteText(dir / "slow.sh",
              "#!/bin/sh\ntrap 'sleep 0.3; echo $$ > \"" + got + "\"; exit 0' " +
                  std::to_string(sig) + "\necho $$ > '" + ready + ".new'; mv '" + ready +
                  ".new' '" + ready + "'\nwhile :; do sleep 0.05; done\n",
              fs::perms::owner_all);
    fixture::Session s(
        {"main.wad"}, dir,
        fixture::SessionOptions().Env({"VARNEL_ENGINE=" + (dir / "slow.sh").string()}));
    s.ReadUntil(fixture::Prompt);
    s.Type("P 1 1");
    for (int n = 0; n < 2000 && !fs::exists(ready); n++) usleep(10000);
    ASSERT_TRUE(fs::exists(ready));
    int engine = 0;
    std::ifstream(ready) >> engine;
    s.Signal(sig);
    auto r = s.Finish(Limit);
    EXPECT_EQ(r.status, 128 + sig);
    EXPECT_EQ(s.TermSignal(), sig);
    EXPECT_EQ(r.out, Banner + "Loading main WAD file: main.wad...\n" + Prompt +
                         "Playing level E1M1 with \"" + (dir / "slow.sh").string() + "\".\n");
    // The engine had the signal and had ended when Varnel ended.
    EXPECT_TRUE(fs::exists(got));
    EXPECT_TRUE(engine > 0 && kill(engine, 0) == -1);
    if (engine > 0) kill(engine, SIGKILL);
  }
}

// With no engine anywhere, the message says how to choose one.
TEST_F(PlayTest, NoEngineFound) {
  MainWad().Write(dir / "main.wad");
  fs::create_directories(dir / "empty");
  auto r = RunInChild(dir, "", [this] {
    unsetenv("VARNEL_ENGINE");
    setenv("PATH", (dir / "empty").c_str(), 1);
    static std::string games = (dir / "empty").string();
    GamesFolder = games.c_str();
    OpenMainWad("main.wad");
    PlayLevel(1, 1);
    CloseWadFiles();
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Loading main WAD file: main.wad...\n[No DOOM engine found: " + ChooseEngine + ".]\n");
}

// ---------------------------------------------------------------------------
// A real engine
// ---------------------------------------------------------------------------

// Freedoom's E1M1 (or another level) with the player's start moved in front
// of the exit switch, facing it: a demo that only presses "use" finishes this
// level, and not the level as the main WAD has it.
Wad StartAtTheExit(const fixture::ReadWad& iwad, const std::string& level = "E1M1") {
  size_t marker = 0;
  while (marker < iwad.entries.size() && iwad.entries[marker].name != level) marker++;
  if (marker + 11 > iwad.entries.size()) throw std::runtime_error("no " + level + " in Freedoom");
  Wad patch;
  patch.type = "PWAD";
  for (size_t i = 0; i < 11; i++)
    patch.Add(iwad.entries[marker + i].name, iwad.entries[marker + i].data);
  const Bytes& lines = patch.entries[2].data;
  const Bytes& vertexes = patch.entries[4].data;
  Bytes& things = patch.entries[1].data;
  for (size_t at = 0; at + 14 <= lines.size(); at += 14) {
    if (fixture::Get16(lines, at + 6) != 11) continue;  // S1 exit switch
    size_t v1 = size_t(fixture::Get16(lines, at)) * 4,
           v2 = size_t(fixture::Get16(lines, at + 2)) * 4;
    int x1 = fixture::Get16(vertexes, v1), y1 = fixture::Get16(vertexes, v1 + 2);
    int x2 = fixture::Get16(vertexes, v2), y2 = fixture::Get16(vertexes, v2 + 2);
    if (x1 != x2 && y1 != y2) continue;  // the start faces it along an axis
    // The front side is on the right going from the first vertex.
    int nx = (y2 > y1) - (y2 < y1), ny = (x1 > x2) - (x1 < x2);
    int x = (x1 + x2) / 2 + 32 * nx, y = (y1 + y2) / 2 + 32 * ny;
    int angle = int(std::lround(std::atan2(-ny, -nx) * 180 / M_PI + 360)) % 360;
    for (size_t t = 0; t + 10 <= things.size(); t += 10) {
      if (fixture::Get16(things, t + 6) != 1) continue;
      Bytes moved;
      fixture::Put16(moved, x);
      fixture::Put16(moved, y);
      fixture::Put16(moved, angle);
      std::copy(moved.begin(), moved.end(), things.begin() + long(t));
      return patch;
    }
  }
  throw std::runtime_error("no exit switch along an axis in Freedoom's " + level);
}

// A demo of E1M1 (of MAP01 in DOOM II, which takes no episode) on skill 3
// without monsters: ten tics standing, one tic pressing "use", two seconds
// standing.
Bytes UseDemo() {
  Bytes demo = {109, 2, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0};
  auto tic = [&](uint8_t buttons) { demo.insert(demo.end(), {0, 0, 0, buttons}); };
  for (int i = 0; i < 10; i++) tic(0);
  tic(2);
  for (int i = 0; i < 70; i++) tic(0);
  demo.push_back(0x80);
  return demo;
}

TEST(PlayEngineTest, DsdaDoomPlaysThePatchedLevelAndThePromptComesBack) {
  const std::string engine = "/usr/games/dsda-doom";
  ASSERT_EQ(access(engine.c_str(), X_OK), 0) << engine << " is missing: run scripts/setup";
  auto dir = fs::absolute(fixture::TempDir("play_dsda"));
  fs::create_directories(dir / "home");
  StartAtTheExit(fixture::ReadWadFile(FREEDOOM_WAD)).Write(dir / "exit.wad");
  Wad::WriteFile(dir / "D.lmp", UseDemo());
  const std::vector<std::string> env = {
      "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + (dir / "home").string(),
      "VARNEL_ENGINE=" + engine + " -nodraw -nosound -fastdemo D.lmp -levelstat"};
  auto run = [&](const std::vector<std::string>& wads) {
    fs::remove(dir / "levelstat.txt");
    return fixture::RunProgram(fixture::VarnelBinary(), wads, "P 1 1\nW\n", dir, env, 120);
  };

  auto patched = run({FREEDOOM_WAD, "exit.wad"});
  EXPECT_EQ(patched.status, 0) << patched.out << patched.err;
  EXPECT_NE(patched.out.find(Prompt + "Playing level E1M1 with \"" + engine + "\".\n"),
            std::string::npos)
      << patched.out;
  EXPECT_NE(patched.out.find(" adding " + (dir / "exit.wad").string() + "\n"), std::string::npos)
      << patched.out;
  EXPECT_NE(patched.out.find("FINISHED: E1M1\n"), std::string::npos) << patched.out;
  EXPECT_EQ(ReadText(dir / "levelstat.txt").substr(0, 5), "E1M1 ");
  const std::string end = Prompt + std::string(FREEDOOM_WAD) +
                          "  IWAD  (Main wad file)\n"
                          "exit.wad              PWAD  (Patch wad file for game 1 level 1)\n" +
                          Prompt + "Goodbye...\n";
  ASSERT_GE(patched.out.size(), end.size());
  EXPECT_EQ(patched.out.substr(patched.out.size() - end.size()), end);

  // Without the patch the same demo does not finish the level.
  auto plain = run({FREEDOOM_WAD});
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_NE(plain.out.find("Timed 81 gametics"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("FINISHED"), std::string::npos) << plain.out;
  EXPECT_FALSE(fs::exists(dir / "levelstat.txt"));
  fs::remove_all(dir);
}

// The same with Freedoom's DOOM II IWAD: PLAY 1 warps to MAP01, and the
// patched MAP01 is the one played.
TEST(PlayEngineTest, DsdaDoomPlaysAPatchedDoom2Map) {
  const std::string engine = "/usr/games/dsda-doom";
  ASSERT_EQ(access(engine.c_str(), X_OK), 0) << engine << " is missing: run scripts/setup";
  auto dir = fs::absolute(fixture::TempDir("play_dsda2"));
  fs::create_directories(dir / "home");
  StartAtTheExit(fixture::ReadWadFile(FREEDOOM2_WAD), "MAP01").Write(dir / "exit.wad");
  Wad::WriteFile(dir / "D.lmp", UseDemo());
  const std::vector<std::string> env = {
      "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + (dir / "home").string(),
      "VARNEL_ENGINE=" + engine + " -nodraw -nosound -fastdemo D.lmp -levelstat"};
  auto r = fixture::RunProgram(fixture::VarnelBinary(), {FREEDOOM2_WAD, "exit.wad"}, "P 1\nW\n",
                               dir, env, 120);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(Prompt + "Playing level MAP01 with \"" + engine + "\".\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" adding " + (dir / "exit.wad").string() + "\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("FINISHED: MAP01\n"), std::string::npos) << r.out;
  EXPECT_EQ(ReadText(dir / "levelstat.txt").substr(0, 6), "MAP01 ");
  const std::string end = Prompt + std::string(FREEDOOM2_WAD) +
                          "  IWAD  (Main wad file)\n"
                          "exit.wad              PWAD  (Patch wad file for map 01)\n" +
                          Prompt + "Goodbye...\n";
  ASSERT_GE(r.out.size(), end.size());
  EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);

  // Without the patch the same demo does not finish the map.
  fs::remove(dir / "levelstat.txt");
  auto plain =
      fixture::RunProgram(fixture::VarnelBinary(), {FREEDOOM2_WAD}, "P 1\n", dir, env, 120);
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_NE(plain.out.find("Playing level MAP01"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("FINISHED"), std::string::npos) << plain.out;
  EXPECT_FALSE(fs::exists(dir / "levelstat.txt"));
  fs::remove_all(dir);
}

}  // namespace
