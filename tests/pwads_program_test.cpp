// The WADs people have, as the program shows them: the main WAD found where
// engines find IWADs, patches of several levels and other entries in WADS
// and MASTER, EDIT of a level in another format, and BUILD of a patch WAD
// for release.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/console_text.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

using fixture::Banner;
using fixture::Fatal;
using fixture::Loading;
const std::string Prompt = fixture::Prompt + "\n";
// End of input acts as QUIT, so a script without Q still ends in one more prompt and the farewell.
const std::string Goodbye = Prompt + "Goodbye...\n";

// Fills a format with one or two strings. A format with a single %s ignores `b`, since printf
// drops surplus arguments; a result over 511 characters would be cut.
std::string Line(const char* format, const std::string& a, const std::string& b = "") {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
  return buffer;
}

// The base every patch below is laid over. TEXTURE1, TROOA1, FLOOR1 and the levels are names that
// patches replace, and the ENDOOM at the end marks where new entries must follow.
Wad MainWad() {
  Wad w;
  w.Add("PLAYPAL", Bytes(17, 0xAB));
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}));
  w.AddLevel("E1M2", fixture::Things({{3, 4, 0, 1, 7}}));
  w.AddLevel("E1M3", fixture::Things({{5, 6, 0, 1, 7}}));
  w.AddLevel("E1M4");
  w.AddLevel("E1M5");
  w.AddLevel("E1M6");
  w.Add("TEXTURE1", Bytes(4, 1));
  w.Add("S_START").Add("TROOA1", Bytes(9, 2)).Add("S_END");
  w.Add("F_START").Add("FLOOR1", Bytes(4096, 3)).Add("F_END");
  w.Add("ENDOOM", Bytes(40, 0x20));
  return w;
}

Wad Pwad() {
  Wad w;
  w.type = "PWAD";
  return w;
}

// Adds a marker and ten entries, eleven in all, which the BUILD test counts on. The fillers differ
// in length and value, so swapped entries would show; `x` goes into the thing and the vertex and
// tells two versions of one level apart. The result is `w` itself, so further Add calls put
// entries right after the level.
Wad& AddLevel(Wad& w, const std::string& marker, int x) {
  return w.AddLevel(marker, fixture::Things({{x, x, 0, 1, 7}}), Bytes(14, 3), Bytes(30, 4),
                    fixture::Vertexes({{x, 0}}), Bytes(12, 5), Bytes(4, 6), Bytes(28, 7),
                    Bytes(26, 8), Bytes(3, 9), Bytes(8, 10));
}

class PwadProgramTest : public testing::Test {
 public:
  // An absolute path stays valid in the variables handed to the program, which may run in another
  // folder.
  void SetUp() override { dir = fs::absolute(fixture::TempDir("pwads")); }
  void TearDown() override { fs::remove_all(dir); }
  // The program runs inside `dir`, so plain names such as "main.wad" in the arguments and the
  // script mean files there.
  fixture::RunResult Run(const std::vector<std::string>& args, const std::string& input,
                         const std::vector<std::string>& env = {}) {
    return fixture::RunProgram(fixture::VarnelBinary(), args, input, dir, env, 60);
  }
  fs::path dir;
};

// The main WAD named without a folder and not in the current folder is
// found where engines look for IWADs, in their order; the loading line and
// WADS name the file found.
TEST_F(PwadProgramTest, TheMainWadIsFoundAsEnginesFindIt) {
  for (const char* folder : {"a", "b", "home/.local/share/games/doom", "work"})
    fs::create_directories(dir / folder);
  const std::string a = (dir / "a").string(), b = (dir / "b").string();
  const std::string home = (dir / "home").string();
  const std::string atHome = home + "/.local/share/games/doom/x.wad";
  struct Case {
    const char* label;
    std::vector<std::string> where;  // folders under dir holding x.wad
    std::vector<std::string> env;
    std::string named;
    std::string found;  // empty: not found
  };
  // The folders in `where` decide which candidates exist, and `found` is the one that must win. In
  // the DOOMWADPATH case the two empty parts and the missing "none" folder are passed over, then
  // `b` wins over `a` because it is listed first, though both hold the file. A trailing slash in
  // DOOMWADDIR must not be doubled in the name shown.
  const std::vector<Case> cases = {
      {"DOOMWADDIR first",
       {"a", "b"},
       {"DOOMWADDIR=" + a, "DOOMWADPATH=" + b},
       "x.wad",
       a + "/x.wad"},
      {"DOOMWADPATH in its order",
       {"a", "b"},
       {"DOOMWADPATH=::" + dir.string() + "/none:" + b + ":" + a},
       "x.wad",
       b + "/x.wad"},
      {"an empty DOOMWADDIR is none",
       {"b"},
       {"DOOMWADDIR=", "DOOMWADPATH=" + b},
       "x.wad",
       b + "/x.wad"},
      {"the home folder last", {"home/.local/share/games/doom"}, {}, "x.wad", atHome},
      {"DOOMWADDIR before the home folder",
       {"a", "home/.local/share/games/doom"},
       {"DOOMWADDIR=" + a + "/"},
       "x.wad",
       a + "/x.wad"},
      {"the current folder before any search",
       {"work", "a"},
       {"DOOMWADDIR=" + a},
       "x.wad",
       "x.wad"},
      {"a name with a folder is not looked for", {"a"}, {"DOOMWADDIR=" + a}, "./x.wad", ""},
      {"found nowhere", {}, {"DOOMWADDIR=" + a, "DOOMWADPATH=" + b}, "x.wad", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears what the previous case left, or its x.wad could be found in this one. Removing a file
    // that isn't there is no error.
    for (const char* folder : {"a", "b", "home/.local/share/games/doom", "work"})
      fs::remove(dir / folder / "x.wad");
    for (auto& w : c.where) MainWad().Write(dir / w / "x.wad");
    // The blank values and the temporary HOME keep the tester's own settings out of the search.
    // The case's values come after them and have to override the blanks.
    std::vector<std::string> env = {"HOME=" + home, "DOOMWADDIR=", "DOOMWADPATH="};
    env.insert(env.end(), c.env.begin(), c.env.end());
    // Runs in "work" and not in `dir`, so x.wad is in the current folder just for the case that
    // puts it there, and that case expects the bare name back.
    auto r = fixture::RunProgram(fixture::VarnelBinary(), {c.named}, "W\n", dir / "work", env, 60);
    // On failure the messages quote the name as typed, since there is no found path to show.
    if (c.found.empty()) {
      EXPECT_EQ(r.status, 5);
      EXPECT_EQ(r.out, Banner + Loading(c.named) + Fatal("error opening \"" + c.named + "\""));
      continue;
    }
    EXPECT_EQ(r.status, 0);
    // %-20s pads short names but never cuts, so the long path appears whole.
    EXPECT_EQ(r.out, Banner + Loading(c.found) + Prompt +
                         Line("%-20s  IWAD  (Main wad file)\n", c.found) + Goodbye);
  }
}

// With no variable set, Freedoom's installed IWADs are found by name in the
// standard folders.
TEST_F(PwadProgramTest, FreedoomsIwadIsFoundInTheStandardFolders) {
  // Where both folders hold the file, the one under /usr/local is expected. With neither the test
  // fails and isn't skipped: it needs Freedoom installed.
  std::string found = "/usr/local/share/games/doom/freedoom2.wad";
  if (!fs::is_regular_file(found)) found = "/usr/share/games/doom/freedoom2.wad";
  ASSERT_TRUE(fs::is_regular_file(found));
  auto r = Run({"freedoom2.wad"}, "Q\n", {"HOME=" + dir.string(), "DOOMWADDIR=", "DOOMWADPATH="});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + Loading(found) + Goodbye);
}

// WADS: a patch of one level and nothing else keeps its line; any other
// names its first levels and counts the rest.
TEST_F(PwadProgramTest, WadsShowsEachPatchWithItsLevels) {
  MainWad().Write(dir / "main.wad");
  struct Case {
    const char* file;
    Wad patch;
    const char* shown;
  };
  Wad one = Pwad(), two = Pwad(), five = Pwad(), res = Pwad(), single = Pwad(), lvl = Pwad();
  AddLevel(one, "E1M2", 1);
  // Namespace markers count as entries: TEXTURE1, FF_START, NEWFLAT and FF_END make the "4 other
  // entries".
  AddLevel(two, "E1M1", 1).Add("TEXTURE1", Bytes(4, 1));
  AddLevel(two, "E1M3", 1).Add("FF_START").Add("NEWFLAT", Bytes(4096, 1)).Add("FF_END");
  // Six levels despite the name: four are listed and the remaining two are counted.
  for (const char* m : {"E1M1", "E1M2", "E1M3", "E1M4", "E1M5", "E1M6"}) AddLevel(five, m, 2);
  five.Add("DEMO1", Bytes(3, 1));
  res.Add("PLAYPAL", Bytes(17, 1));
  single.Add("PLAYPAL", Bytes(17, 1)).Add("COLORMAP", Bytes(3, 1));
  // A BEHAVIOR right after a level belongs to it, so it isn't counted as another entry, yet the
  // patch no longer gets the "game 1 level 4" wording of a plain single level.
  AddLevel(lvl, "E1M4", 3).Add("BEHAVIOR", Bytes(2, 1));
  const std::vector<Case> cases = {
      {"one.wad", one, "game 1 level 2"},
      {"two.wad", two, "E1M1, E1M3 and 4 other entries"},
      {"five.wad", five, "E1M1, E1M2, E1M3, E1M4, 2 other levels and 1 other entry"},
      {"res.wad", res, "1 entry"},
      {"single.wad", single, "2 entries"},
      {"lvl.wad", lvl, "E1M4"},
  };
  std::vector<std::string> args = {"main.wad"};
  std::string wads = Line("%-20s  IWAD  (Main wad file)\n", "main.wad");
  // Arguments and expected lines grow together, because WADS lists the files in the order they
  // were opened.
  for (auto& c : cases) {
    c.patch.Write(dir / c.file);
    args.push_back(c.file);
    wads += Line("%-20s  PWAD  (Patch wad file for %s)\n", c.file, c.shown);
  }
  auto r = Run(args, "W\n");
  EXPECT_EQ(r.status, 0);
  // The first argument is the main WAD, which Loading takes separately from the patches.
  EXPECT_EQ(r.out, Banner +
                       Loading("main.wad", std::vector<std::string>(args.begin() + 1, args.end())) +
                       Prompt + wads + Goodbye);
}

// MASTER shows where each entry now comes from.
TEST_F(PwadProgramTest, MasterShowsWhereEachEntryComesFrom) {
  MainWad().Write(dir / "main.wad");
  Wad p = Pwad();
  AddLevel(p, "E1M2", 1).Add("FF_START").Add("FLOOR1", Bytes(4096, 9)).Add("FF_END");
  p.Add("NEWLUMP", Bytes(5, 1));
  p.Write(dir / "p.wad");
  auto r = Run({"main.wad", "p.wad"}, "M out.txt\n");
  ASSERT_EQ(r.status, 0) << r.out;
  Bytes text = fixture::ReadFile(dir / "out.txt");
  const std::string listing(text.begin(), text.end());
  // Looks for the name padded to 8 and the file padded to 20, as a listing row has them, so a name
  // paired with the wrong file doesn't match.
  auto from = [&](const std::string& name, const std::string& file) {
    return listing.find(Line("%-8s  %-20s", name, file)) != std::string::npos;
  };
  EXPECT_TRUE(from("E1M1", "main.wad"));
  EXPECT_TRUE(from("E1M2", "p.wad"));
  EXPECT_TRUE(from("FLOOR1", "p.wad"));
  EXPECT_TRUE(from("NEWLUMP", "p.wad"));
  EXPECT_TRUE(from("ENDOOM", "main.wad"));
  // The patch's FF_ markers only delimit its flats; FLOOR1 is merged into the main WAD's own F_
  // section, as the next check shows by its place before F_END.
  EXPECT_FALSE(from("FF_START", "p.wad"));
  EXPECT_LT(listing.find("FLOOR1 "), listing.find("F_END "));
  // A name the main WAD lacks is appended after its last entry.
  EXPECT_LT(listing.find("ENDOOM "), listing.find("NEWLUMP "));
}

// EDIT of a level that a patch carries in another format is refused with
// one line; the prompt goes on and nothing is written.
TEST_F(PwadProgramTest, EditRefusesLevelsOfOtherFormats) {
  MainWad().Write(dir / "main.wad");
  Wad p = Pwad();
  // Two ways to be another format: a level with the usual entries and a BEHAVIOR after them, and a
  // bare marker followed by TEXTMAP.
  AddLevel(p, "E1M2", 1).Add("BEHAVIOR", Bytes(16, 1));
  p.Add("E1M3").Add("TEXTMAP", Bytes(10, 'x')).Add("ENDMAP");
  p.Write(dir / "p.wad");
  // The second command also proves that the prompt survived the first refusal.
  auto r = Run({"main.wad", "p.wad"}, "E 1 2 x.wad\nE 1 3 y.wad\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Banner + Loading("main.wad", {"p.wad"}) + Prompt +
                       "[Level E1M2 is not in DOOM format (it has a BEHAVIOR entry).]\n" + Prompt +
                       "[Level E1M3 is not in DOOM format (it has a TEXTMAP entry).]\n" + Goodbye);
  EXPECT_FALSE(fs::exists(dir / "x.wad"));
  EXPECT_FALSE(fs::exists(dir / "y.wad"));
}

// BUILD <file> PWAD: what the patches bring and nothing of the main WAD's;
// the levels in the master directory's order (the latest of each), then the
// other entries, then each namespace's members between doubled markers.
TEST_F(PwadProgramTest, BuildPwadWritesWhatThePatchesBring) {
  MainWad().Write(dir / "main.wad");
  Wad p = Pwad();
  // E1M3 stands before E1M1 here, the reverse of the main WAD, so the built file's order shows
  // which directory it follows.
  AddLevel(p, "E1M3", 1).Add("TEXTURE1", Bytes(6, 0x71));
  AddLevel(p, "E1M1", 2);
  p.Add("SS_START").Add("TROOA1", Bytes(9, 0x72)).Add("SS_END");
  p.Add("FF_START").Add("FLOOR1", Bytes(4096, 0x73)).Add("NEWFLAT", Bytes(4096, 0x74));
  p.Add("FF_END").Add("NEWLUMP", Bytes(5, 0x75));
  Wad again = Pwad();
  // Replaces the E1M3 of p.wad; the coordinate 3 instead of 1 reveals which version was written.
  AddLevel(again, "E1M3", 3);
  p.Write(dir / "p.wad");
  again.Write(dir / "again.wad");
  auto r = Run({"main.wad", "p.wad", "again.wad"}, "b rel.wad pwad\n");
  EXPECT_EQ(r.status, 0);
  const std::string expect = "Building a new Patch Wad file \"rel.wad\"\n";
  // The output is checked in pieces, as the progress text between the heading and the end isn't
  // pinned down here.
  ASSERT_EQ(r.out.substr(0, (Banner + Loading("main.wad", {"p.wad", "again.wad"}) + Prompt).size()),
            Banner + Loading("main.wad", {"p.wad", "again.wad"}) + Prompt);
  EXPECT_NE(r.out.find(Prompt + expect), std::string::npos) << r.out;
  // The blanks and the carriage return wipe the progress line before the next prompt.
  EXPECT_TRUE(r.out.ends_with("                            \r" + Goodbye)) << r.out;

  fixture::ReadWad built = fixture::ReadWadFile(dir / "rel.wad");
  EXPECT_EQ(built.type, "PWAD");
  auto source = [&](const Wad& w, size_t from, size_t count) {
    std::vector<std::pair<std::string, Bytes>> entries;
    for (size_t i = from; i < from + count; i++)
      entries.push_back({w.entries[i].name, w.entries[i].data});
    return entries;
  };
  // In `p`, E1M3 takes entries 0 to 10 and TEXTURE1 entry 11, so E1M1 is the eleven from 12 to 22.
  std::vector<std::pair<std::string, Bytes>> expected = source(p, 12, 11);  // E1M1
  auto e1m3 = source(again, 0, 11);
  expected.insert(expected.end(), e1m3.begin(), e1m3.end());
  // The flats come before the sprites, although both the main WAD and the patch hold the sprites
  // first. Markers are written empty.
  for (auto& e : std::vector<std::pair<std::string, Bytes>>{
           {"TEXTURE1", Bytes(6, 0x71)},
           {"NEWLUMP", Bytes(5, 0x75)},
           {"FF_START", {}},
           {"FLOOR1", Bytes(4096, 0x73)},
           {"NEWFLAT", Bytes(4096, 0x74)},
           {"FF_END", {}},
           {"SS_START", {}},
           {"TROOA1", Bytes(9, 0x72)},
           {"SS_END", {}},
       })
    expected.push_back(e);
  // Stops here on a wrong count, since the loop indexes both lists by the expected size.
  ASSERT_EQ(built.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(built.entries[i].name, expected[i].first) << i;
    EXPECT_EQ(built.entries[i].data, expected[i].second) << i;
  }
}

// Both refusals leave the prompt running, so one session covers all three commands. "./main.wad"
// is refused though it was opened as "main.wad": the spelling of the path makes no difference.
TEST_F(PwadProgramTest, BuildPwadWithNothingToWriteOrOverAnOpenFile) {
  MainWad().Write(dir / "main.wad");
  auto r = Run({"main.wad"}, "B rel.wad PWAD\nB ./main.wad pwad\nB other.wad pwa\n");
  EXPECT_EQ(r.status, 0);
  const std::string start = Banner + Loading("main.wad") + Prompt +
                            "[No entry comes from a patch WAD file.]\n" + Prompt +
                            "[File \"./main.wad\" is opened and cannot be overwritten.]\n" + Prompt;
  EXPECT_EQ(r.out.substr(0, start.size()), start);
  // Any other word after the file name is ignored, as before: a main WAD.
  EXPECT_NE(r.out.find("Building a new Main Wad file \"other.wad\""), std::string::npos);
  // A build with nothing to write must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(dir / "rel.wad"));
  EXPECT_EQ(fixture::ReadWadFile(dir / "other.wad").type, "IWAD");
}

}  // namespace
