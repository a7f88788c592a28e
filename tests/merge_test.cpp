// Patches of any shape laid over the master directory: levels in their
// slots, flats, sprites and patches in their namespaces, other entries by
// name, levels of other formats carried, and every patch that cannot be
// understood refused before the master directory changes.
#include "wad/merge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/fatal.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

// A main WAD with a level, flats, sprites and patches in their namespaces
// (with sub-markers, as the IWADs have them), and entries outside them.
Wad NamespacedMain() {
  Wad w;
  w.Add("PLAYPAL", Bytes(8, 1));
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}));
  w.AddLevel("E1M2", fixture::Things({{3, 4, 90, 1, 7}}));
  w.Add("TEXTURE1", Bytes(4, 2));
  w.Add("PNAMES", Bytes(4, 3));
  w.Add("S_START");
  w.Add("TROOA1", Bytes(9, 4)).Add("TROOA2A8", Bytes(9, 4)).Add("TROOB0", Bytes(9, 4));
  w.Add("POSSA1", Bytes(9, 4));
  w.Add("S_END");
  w.Add("P_START").Add("P1_START");
  w.Add("WALL1", Bytes(9, 5)).Add("WALL2", Bytes(9, 5));
  w.Add("P1_END").Add("P_END");
  w.Add("F_START").Add("F1_START");
  w.Add("FLOOR1", Bytes(4096, 6)).Add("FLOOR2", Bytes(4096, 6)).Add("FLOOR3", Bytes(4096, 6));
  w.Add("F1_END").Add("F_END");
  w.Add("ENDOOM", Bytes(20, 7));
  return w;
}

Wad Pwad() {
  Wad w;
  w.type = "PWAD";
  return w;
}

Wad& AddPatchLevel(Wad& w, const std::string& marker, int x) {
  return w.AddLevel(marker, fixture::Things({{x, x, 0, 1, 7}}), Bytes(14, 3), Bytes(30, 4),
                    fixture::Vertexes({{x, 0}}));
}

class MergeTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir = fixture::TempDir("merge");
    names.reserve(256);
  }
  void TearDown() override {
    CloseWadFiles();
    fs::remove_all(dir);
  }
  const char* Write(const std::string& name, const Wad& wad) {
    names.push_back((dir / name).string());
    wad.Write(names.back());
    return names.back().c_str();
  }
  // Opens the main WAD and the patches, quietly.
  void Open(const Wad& main, const std::vector<Wad>& patches) {
    testing::internal::CaptureStdout();
    OpenMainWad(Write("main.wad", main));
    for (size_t n = 0; n < patches.size(); n++)
      OpenPatchWad(Write(std::string("p") + std::to_string(n + 1) + ".wad", patches[n]));
    testing::internal::GetCapturedStdout();
  }
  // The master directory as "NAME file": main, p1, p2, ...
  std::vector<std::string> Master() {
    std::vector<std::string> out;
    for (MDirPtr n = MasterDir; n; n = n->next) {
      std::string file = fs::path(n->wadfile->filename).stem().string();
      out.push_back(std::string(WadName(n->dir.name).c_str()) + " " + file);
    }
    return out;
  }
  // The master directory's names from the first `from` on, up to `to`.
  std::vector<std::string> Between(const std::string& from, const std::string& to) {
    std::vector<std::string> all = Master(), out;
    bool in = false;
    for (auto& e : all) {
      if (e.rfind(from + " ", 0) == 0) in = true;
      if (in) out.push_back(e);
      if (in && e.rfind(to + " ", 0) == 0) break;
    }
    return out;
  }
  fs::path dir;
  std::vector<std::string> names;
};

TEST_F(MergeTest, LevelsTakeTheirSlotsAndOtherEntriesReplaceOrFollow) {
  Wad p = Pwad();
  AddPatchLevel(p, "E1M2", 20);
  p.Add("PLAYPAL", Bytes(8, 9));
  AddPatchLevel(p, "E1M1", 10);
  p.Add("NEWLUMP", Bytes(3, 9));
  p.Add("TEXTURE1", Bytes(4, 9));
  Open(NamespacedMain(), {p});
  std::vector<std::string> m = Master();
  ASSERT_EQ(m.size(), NamespacedMain().entries.size() + 1);
  EXPECT_EQ(m[0], "PLAYPAL p1");  // replaced in place
  for (int i = 1; i <= 22; i++) EXPECT_EQ(m[size_t(i)].substr(m[size_t(i)].size() - 2), "p1") << i;
  EXPECT_EQ(m[1], "E1M1 p1");
  EXPECT_EQ(m[12], "E1M2 p1");
  EXPECT_EQ(m[23], "TEXTURE1 p1");
  EXPECT_EQ(m[24], "PNAMES main");
  EXPECT_EQ(m[m.size() - 2], "ENDOOM main");
  EXPECT_EQ(m.back(), "NEWLUMP p1");  // new names go at the end
  // The level's data is the patch's own.
  MDirPtr things = FindMasterDir(FindMasterDir(MasterDir, "E1M2"), "THINGS");
  ASSERT_NE(things, nullptr);
  uint8_t x[2];
  ASSERT_TRUE(TryWadRead(things->wadfile, things->dir.start, x, 2));
  EXPECT_EQ(x[0], 20);
}

TEST_F(MergeTest, FlatsAndPatchesReplaceByNameInTheirNamespaceOrJoinIt) {
  Wad p = Pwad();
  p.Add("FF_START").Add("FLOOR2", Bytes(4096, 8)).Add("NEWFLAT", Bytes(4096, 8)).Add("FF_END");
  p.Add("PP_START").Add("WALL1", Bytes(9, 8)).Add("NEWPATCH", Bytes(9, 8)).Add("PP_END");
  Open(NamespacedMain(), {p});
  EXPECT_EQ(Between("F_START", "F_END"),
            (std::vector<std::string>{"F_START main", "F1_START main", "FLOOR1 main", "FLOOR2 p1",
                                      "FLOOR3 main", "F1_END main", "NEWFLAT p1", "F_END main"}));
  EXPECT_EQ(Between("P_START", "P_END"),
            (std::vector<std::string>{"P_START main", "P1_START main", "WALL1 p1", "WALL2 main",
                                      "P1_END main", "NEWPATCH p1", "P_END main"}));
  // The patch's markers are not copied: the namespaces are the main WAD's.
  for (auto& e : Master()) EXPECT_EQ(e.find("FF_"), std::string::npos) << e;
}

// Sprites are replaced by frame and rotation.
TEST_F(MergeTest, SpritesReplaceTheFramesAndRotationsTheyName) {
  struct Case {
    const char* label;
    std::vector<std::string> patch;
    std::vector<std::string> sprites;  // the namespace after the merge
  };
  const std::vector<Case> cases = {
      {"one rotation", {"TROOA1"}, {"TROOA1 p1", "TROOA2A8 main", "TROOB0 main", "POSSA1 main"}},
      {"a rotation of a two-view entry takes the entry's place",
       {"TROOA8"},
       {"TROOA1 main", "TROOA8 p1", "TROOB0 main", "POSSA1 main"}},
      {"rotation 0 takes every rotation of the frame",
       {"TROOA0"},
       {"TROOA0 p1", "TROOB0 main", "POSSA1 main"}},
      {"a rotation replaces the frame's rotation 0",
       {"TROOB3"},
       {"TROOA1 main", "TROOA2A8 main", "TROOB3 p1", "POSSA1 main"}},
      {"a two-view name counts for both",
       {"TROOA1B0"},
       {"TROOA1B0 p1", "TROOA2A8 main", "POSSA1 main"}},
      {"a new frame joins before the end",
       {"TROOC1"},
       {"TROOA1 main", "TROOA2A8 main", "TROOB0 main", "POSSA1 main", "TROOC1 p1"}},
      {"another sprite's frame is not touched",
       {"SARGA1"},
       {"TROOA1 main", "TROOA2A8 main", "TROOB0 main", "POSSA1 main", "SARGA1 p1"}},
      {"later entries of the patch win",
       {"TROOA0", "TROOA1"},
       {"TROOA1 p1", "TROOB0 main", "POSSA1 main"}},
      {"a later entry replaces the patch's own new frames",
       {"TROOC1", "TROOC2", "TROOC0", "TROOD1"},
       {"TROOA1 main", "TROOA2A8 main", "TROOB0 main", "POSSA1 main", "TROOC0 p1", "TROOD1 p1"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    Wad p = Pwad();
    p.Add("SS_START");
    for (auto& s : c.patch) p.Add(s, Bytes(9, 8));
    p.Add("SS_END");
    Open(NamespacedMain(), {p});
    std::vector<std::string> sprites = Between("S_START", "S_END");
    ASSERT_GE(sprites.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(sprites.begin() + 1, sprites.end() - 1), c.sprites);
    CloseWadFiles();
  }
}

TEST_F(MergeTest, NamespacesTheMainWadLacksComeWithThePatchsMarkers) {
  Wad main;
  main.AddLevel("E1M1");
  Wad p = Pwad();
  p.Add("F_START").Add("MYFLAT", Bytes(4096, 1)).Add("F_END");
  Wad q = Pwad();
  q.Add("FF_START").Add("MYFLAT", Bytes(4096, 2)).Add("OTHER", Bytes(4096, 2)).Add("FF_END");
  Wad r = Pwad();
  r.Add("SS_START").Add("TROOA1", Bytes(9, 3)).Add("TROOA2", Bytes(9, 3));
  r.Add("TROOA0", Bytes(9, 3)).Add("TROOB1", Bytes(9, 3)).Add("SS_END");
  Open(main, {p, q, r});
  EXPECT_EQ(Between("F_START", "F_END"),
            (std::vector<std::string>{"F_START p1", "MYFLAT p2", "OTHER p2", "F_END p1"}));
  // A sprite that covers sprites the same patch brought takes their place.
  EXPECT_EQ(Between("SS_START", "SS_END"),
            (std::vector<std::string>{"SS_START p3", "TROOA0 p3", "TROOB1 p3", "SS_END p3"}));
  EXPECT_EQ(Master().size(), size_t(11 + 4 + 4));
}

// The nodes patches add come from blocks: one a later patch drops is used
// again for the next new entry, and CloseWadFiles releases them all with the
// main WAD's (the sanitizer build tells a block lost or freed twice), however
// often the files are opened again.
TEST_F(MergeTest, NodesPatchesAddAreUsedAgainOnceDroppedAndFreedOnClose) {
  Wad p1 = Pwad();
  p1.Add("SS_START").Add("TROOC1", Bytes(9, 1)).Add("TROOC2", Bytes(9, 1)).Add("SS_END");
  Wad p2 = Pwad();
  p2.Add("SS_START").Add("TROOC0", Bytes(9, 2)).Add("SS_END");
  Wad p3 = Pwad();
  p3.Add("NEWLUMP", Bytes(3, 3)).Add("OTHER", Bytes(3, 3));
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    Open(NamespacedMain(), {p1});
    // TROOC0 covers both: it takes the place of one, and the other goes.
    MDirPtr c1 = FindMasterDir(MasterDir, "TROOC1"), c2 = FindMasterDir(MasterDir, "TROOC2");
    ASSERT_TRUE(c1 && c2);
    EXPECT_TRUE(c1->pooled && c2->pooled);
    EXPECT_FALSE(FindMasterDir(MasterDir, "TROOA1")->pooled);
    testing::internal::CaptureStdout();
    OpenPatchWad(Write("p2.wad", p2));
    OpenPatchWad(Write("p3.wad", p3));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Between("S_START", "S_END"),
              (std::vector<std::string>{"S_START main", "TROOA1 main", "TROOA2A8 main",
                                        "TROOB0 main", "POSSA1 main", "TROOC0 p2", "S_END main"}));
    std::vector<std::string> m = Master();
    ASSERT_EQ(m.size(), NamespacedMain().entries.size() + 3);
    EXPECT_EQ(m[m.size() - 2], "NEWLUMP p3");
    EXPECT_EQ(m.back(), "OTHER p3");
    MDirPtr kept = FindMasterDir(MasterDir, "TROOC0");
    ASSERT_TRUE(kept == c1 || kept == c2);
    EXPECT_EQ(FindMasterDir(MasterDir, "NEWLUMP"), kept == c1 ? c2 : c1);
    CloseWadFiles();
  }
}

TEST_F(MergeTest, LaterPatchesAndLaterLevelsOfOnePatchWin) {
  Wad p = Pwad();
  AddPatchLevel(p, "E1M1", 1);
  AddPatchLevel(p, "E1M1", 2);
  p.Add("DEMO1", Bytes(5, 1)).Add("DEMO1", Bytes(6, 2));
  Wad q = Pwad();
  q.Add("DEMO1", Bytes(7, 3));
  Open(NamespacedMain(), {p});
  MDirPtr things = FindMasterDir(MasterDir, "THINGS");
  uint8_t x[2];
  ASSERT_TRUE(TryWadRead(things->wadfile, things->dir.start, x, 2));
  EXPECT_EQ(x[0], 2);
  MDirPtr demo = FindMasterDir(MasterDir, "DEMO1");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->dir.size, 6);
  EXPECT_EQ(FindMasterDir(demo->next, "DEMO1"), nullptr);
  testing::internal::CaptureStdout();
  OpenPatchWad(Write("q.wad", q));
  testing::internal::GetCapturedStdout();
  demo = FindMasterDir(MasterDir, "DEMO1");
  EXPECT_EQ(demo->dir.size, 7);
  EXPECT_EQ(Master().size(), NamespacedMain().entries.size() + 1);
}

// A name's bytes after its NUL do not make it another name.
TEST_F(MergeTest, BytesPastTheTerminatorAreNotPartOfTheName) {
  Wad p = Pwad();
  AddPatchLevel(p, std::string("E1M2\0XY", 7), 5);
  p.Add(std::string("PLAYPAL\0", 8), Bytes(8, 9));
  p.Add(std::string("FF_START"));
  p.Add(std::string("FLOOR1\0Z", 8), Bytes(4096, 9));
  p.Add("FF_END");
  Open(NamespacedMain(), {p});
  EXPECT_EQ(Master().size(), NamespacedMain().entries.size());
  EXPECT_EQ(Master()[0], "PLAYPAL p1");
  EXPECT_EQ(FindMasterDir(MasterDir, "E1M2")->wadfile, WadFileList->next);
  EXPECT_EQ(FindMasterDir(MasterDir, "FLOOR1")->wadfile, WadFileList->next);
}

// Hexen's levels (BEHAVIOR after the ten) and text maps are carried whole in
// the slot of the level they replace; a DOOM level over them takes the whole
// slot back.
TEST_F(MergeTest, LevelsOfOtherFormatsAreCarriedInTheirSlots) {
  Wad hexen = Pwad();
  AddPatchLevel(hexen, "E1M1", 1);
  hexen.Add("BEHAVIOR", Bytes(16, 1));
  Wad udmf = Pwad();
  udmf.Add("E1M2").Add("TEXTMAP", Bytes(20, 'x')).Add("ZNODES", Bytes(4, 2)).Add("ENDMAP");
  Wad doom = Pwad();
  AddPatchLevel(doom, "E1M1", 3);
  Open(NamespacedMain(), {hexen, udmf});
  EXPECT_EQ(Between("E1M1", "TEXTURE1"),
            (std::vector<std::string>{
                "E1M1 p1", "THINGS p1", "LINEDEFS p1", "SIDEDEFS p1", "VERTEXES p1", "SEGS p1",
                "SSECTORS p1", "NODES p1", "SECTORS p1", "REJECT p1", "BLOCKMAP p1", "BEHAVIOR p1",
                "E1M2 p2", "TEXTMAP p2", "ZNODES p2", "ENDMAP p2", "TEXTURE1 main"}));
  EXPECT_STREQ(OtherLevelFormat(FindMasterDir(MasterDir, "E1M1")), "BEHAVIOR");
  EXPECT_STREQ(OtherLevelFormat(FindMasterDir(MasterDir, "E1M2")), "TEXTMAP");
  testing::internal::CaptureStdout();
  OpenPatchWad(Write("doom.wad", doom));
  testing::internal::GetCapturedStdout();
  std::vector<std::string> slot = Between("E1M1", "E1M2");
  EXPECT_EQ(slot.size(), 12u);  // the eleven entries and the next marker
  EXPECT_EQ(slot[10], "BLOCKMAP doom");
  EXPECT_EQ(OtherLevelFormat(FindMasterDir(MasterDir, "E1M1")), nullptr);
}

TEST_F(MergeTest, ContentsForTheWadsListing) {
  Wad p = Pwad();
  AddPatchLevel(p, "E1M1", 1);
  p.Add("F_START").Add("X", Bytes(4096, 0)).Add("F_END");
  AddPatchLevel(p, "E1M2", 1);
  p.Add("BEHAVIOR");
  Wad one = Pwad();
  AddPatchLevel(one, "E1M2", 1);
  Open(NamespacedMain(), {p, one});
  PatchContents c = ReadPatchContents(WadFileList->next);
  EXPECT_EQ(c.levels, (std::vector<std::string>{"E1M1", "E1M2"}));
  EXPECT_EQ(c.others, 3);
  EXPECT_FALSE(c.oneLevel);
  c = ReadPatchContents(WadFileList->next->next);
  EXPECT_EQ(c.levels, std::vector<std::string>{"E1M2"});
  EXPECT_EQ(c.others, 0);
  EXPECT_TRUE(c.oneLevel);
}

// A patch that cannot be merged ends the program with one line, and the
// master directory holds nothing of it up to then: a clean-up registered
// after the WAD files' runs before theirs and counts the nodes from patches.
void CountPatchedNodes() {
  int patched = 0;
  for (MDirPtr n = MasterDir; n; n = n->next)
    if (n->wadfile != WadFileList) patched++;
  std::fprintf(stderr, "[patched nodes: %d]\n", patched);
}

TEST_F(MergeTest, PatchesThatCannotBeMergedAreRefusedWhole) {
  auto withLevel = [](Wad w) {
    Wad p = Pwad();
    AddPatchLevel(p, "E1M1", 1);
    p.entries.insert(p.entries.end(), w.entries.begin(), w.entries.end());
    return p;
  };
  Wad cut = Pwad();
  AddPatchLevel(cut, "E1M2", 1);
  cut.entries.erase(cut.entries.begin() + 5);  // no SEGS
  Wad misnamed = Pwad();
  AddPatchLevel(misnamed, "E1M2", 1);
  misnamed.entries[3].name = "SIDEDEFX";
  misnamed.Add("MORE");
  Wad stray = Pwad();
  stray.Add("MORE").Add("VERTEXES");
  Wad udmfOpen = Pwad();
  udmfOpen.Add("E1M2").Add("TEXTMAP").Add("ZNODES");
  const std::string file = "\"[^\"]*/bad.wad\"";
  struct Case {
    const char* label;
    Wad patch;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a namespace without its end", withLevel(Pwad().Add("F_START").Add("A")),
       file + " has F_START without F_END after it"},
      {"an end before its start", withLevel(Pwad().Add("SS_END").Add("SS_START")),
       file + " has SS_END without S_START before it"},
      {"an end of another namespace", withLevel(Pwad().Add("FF_START").Add("A").Add("PP_END")),
       file + " has PP_END without P_START before it"},
      {"a namespace inside another", withLevel(Pwad().Add("P_START").Add("S_START")),
       file + " has S_START inside P_START"},
      {"a level with an entry missing", withLevel(cut),
       "bad.wad\" is not a understandable PWAD file"},
      {"a level with an entry misnamed", withLevel(misnamed),
       "bad.wad\" is not a understandable PWAD file"},
      {"level entries outside a level", withLevel(stray),
       "bad.wad\" is not a understandable PWAD file"},
      {"a text map without its end", withLevel(udmfOpen),
       "bad.wad\" is not a understandable PWAD file"},
      {"a level of the other kind", withLevel([] {
         Wad p = Pwad();
         AddPatchLevel(p, "MAP01", 1);
         return p;
       }()),
       "bad.wad\" is not a understandable PWAD file"},
      {"a level the main WAD lacks", withLevel([] {
         Wad p = Pwad();
         AddPatchLevel(p, "E3M3", 1);
         return p;
       }()),
       "level E3M3 of " + file + " is not in the main WAD file"},
      {"nothing at all", Pwad(), "bad.wad\" is not a understandable PWAD file"},
  };
  const char* main = Write("main.wad", NamespacedMain());
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    const char* bad = Write("bad.wad", c.patch);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          OpenMainWad(main);
          AtFatalError(CountPatchedNodes);
          OpenPatchWad(bad);
        },
        testing::ExitedWithCode(5),
        "Program Error: \\*\\*\\* [^\n]*(" + c.message + ")[^\n]* \\*\\*\\*\n(.|\n)*" +
            "\\[patched nodes: 0\\]");
  }
}

// Entries outside their file or sharing their data are taken as they stand,
// as a main WAD's are: the data is read, or its read fails, when a command
// needs it.
TEST_F(MergeTest, EntriesOutsideTheFileFailOnlyWhenRead) {
  Wad p = Pwad();
  p.Add("FAR", Bytes(4, 1)).Add("SHARED", Bytes(4, 2)).Add("TWIN", Bytes(4, 3));
  Bytes bytes = p.Build();
  const size_t dirAt = size_t(fixture::Get32(bytes, 8));
  auto put = [&bytes](size_t at, int32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
  };
  put(dirAt, 0x7FFFFF00);                              // FAR's data past the end
  put(dirAt + 32, fixture::Get32(bytes, dirAt + 16));  // TWIN's data is SHARED's
  const char* main = Write("main.wad", NamespacedMain());
  names.push_back((dir / "odd.wad").string());
  Wad::WriteFile(names.back(), bytes);
  testing::internal::CaptureStdout();
  OpenMainWad(main);
  OpenPatchWad(names.back().c_str());
  testing::internal::GetCapturedStdout();
  MDirPtr shared = FindMasterDir(MasterDir, "SHARED"), twin = FindMasterDir(MasterDir, "TWIN");
  ASSERT_NE(twin, nullptr);
  uint8_t a[4], b[4];
  ASSERT_TRUE(TryWadRead(shared->wadfile, shared->dir.start, a, 4));
  ASSERT_TRUE(TryWadRead(twin->wadfile, twin->dir.start, b, 4));
  EXPECT_EQ(std::memcmp(a, b, 4), 0);
  EXPECT_FATAL(BuildNewMainWad((dir / "out.wad").c_str()), "error reading from \"[^\"]*/odd.wad\"");
  EXPECT_FALSE(fs::exists(dir / "out.wad"));
}

// Thousands of levels and entries: each found through an index, so opening
// stays quick; the last level of a name wins.
TEST_F(MergeTest, ThousandsOfLevelsAndEntries) {
  Wad p = Pwad();
  for (int i = 0; i < 3000; i++) AddPatchLevel(p, i % 2 ? "E1M1" : "E1M2", i % 100);
  for (int i = 0; i < 20000; i++) {
    std::string name = "L";
    name += std::to_string(i);
    p.Add(name, Bytes(1, uint8_t(i)));
  }
  const auto start = std::chrono::steady_clock::now();
  Open(NamespacedMain(), {p});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 5.0);  // a step over every pair would take minutes
  EXPECT_EQ(Master().size(), NamespacedMain().entries.size() + 20000);
  MDirPtr things = FindMasterDir(FindMasterDir(MasterDir, "E1M1"), "THINGS");
  uint8_t x[2];
  ASSERT_TRUE(TryWadRead(things->wadfile, things->dir.start, x, 2));
  EXPECT_EQ(x[0], 99);  // level 2999
}

}  // namespace
