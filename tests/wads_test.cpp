// WAD file access, the master directory and the output files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "platform/headless.h"
#include "support/fatal.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/output.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

// The iterator gives entries in no fixed order, so the names are sorted to let callers compare
// them with literal lists. Temporary files are listed too, which is how the output tests notice
// leftovers.
std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A directory name of eight characters has no terminator, so the length is capped at 8 instead of
// being left to strlen.
std::string NodeName(MDirPtr node) {
  return std::string(node->dir.name, strnlen(node->dir.name, 8));
}

int CountNodes() {
  int n = 0;
  for (MDirPtr m = MasterDir; m; m = m->next) n++;
  return n;
}

// Index 0 is the head of the list. An index past the end gives nullptr, so a caller that
// dereferences the result must know the list is long enough.
MDirPtr NodeAt(int index) {
  MDirPtr m = MasterDir;
  while (m && index-- > 0) m = m->next;
  return m;
}

// A main WAD with two levels and something before, between and after them.
Wad MainWad() {
  // AddLevel adds a marker and ten entries, so PLAYPAL is node 0, E1M1 takes 1 to 11, E1M3 takes
  // 12 to 22 and ENDOOM is 23. The tests below rely on these positions; adding an entry here
  // shifts their indexes and counts.
  Wad w;
  w.Add("PLAYPAL", Bytes(10, 1));
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}));
  w.AddLevel("E1M3", fixture::Things({{5, 6, 0, 2, 7}}), {}, {}, fixture::Vertexes({{0, 0}}));
  w.Add("ENDOOM", Bytes(20, 2));
  return w;
}

// Holds just the eleven entries of one level. It has two things where a level of MainWad has one,
// and extra bytes in other entries, so sizes and offsets taken from the wrong file show up in
// comparisons.
Wad PatchFor(const std::string& level) {
  Wad w;
  w.type = "PWAD";
  w.AddLevel(level, fixture::Things({{9, 9, 180, 3, 7}, {1, 1, 0, 1, 7}}), Bytes(14, 3),
             Bytes(30, 4), fixture::Vertexes({{1, 2}, {3, 4}}));
  return w;
}

// The open WAD list, the master directory and the pending output files are program-wide state, so
// each test starts from a reset and cleans up after itself. Each test also works in its own
// temporary folder.
class WadsTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir = fixture::TempDir("wads");
    // The file records borrow their names: keep them alive in the fixture.
    names.reserve(16);
  }
  // Files are closed and pending output is dropped before the folder goes. This runs before the
  // fixture's members are destroyed, so the names borrowed by the file records are still alive
  // while the records are released.
  void TearDown() override {
    CloseWadFiles();
    DiscardOutputFiles();
    fs::remove_all(dir);
  }
  // The returned pointer refers to a string inside names and stays good while that vector does not
  // reallocate. Writing the same name again replaces the file but still uses up another place in
  // names.
  const char* Write(const std::string& name, const Bytes& bytes) {
    names.push_back((dir / name).string());
    Wad::WriteFile(names.back(), bytes);
    return names.back().c_str();
  }
  // Gives a lasting name without creating the file, for tests that need one that is missing.
  const char* Path(const std::string& name) {
    names.push_back((dir / name).string());
    return names.back().c_str();
  }
  fs::path dir;
  // Growing past the sixteen reserved places would move the strings, and a short string's
  // characters move with it, leaving earlier pointers dangling.
  // PatchesAreTakenOverMainWadsOfTheirKind uses exactly sixteen: two main WADs and one patch for
  // each of its fourteen cases. Raise the reserve before adding a case there.
  std::vector<std::string> names;
};

TEST_F(WadsTest, OpensMainWadWithItsDirectoryInFileOrder) {
  Wad w = MainWad();
  w.Add("LONGNAME", Bytes(3, 9));
  const char* name = Write("main.wad", w.Build());
  OpenMainWad(name);
  ASSERT_NE(WadFileList, nullptr);
  EXPECT_EQ(WadFileList->filename, name);  // borrowed, not copied
  EXPECT_EQ(std::string(WadFileList->type, 4), "IWAD");
  // The 24 entries of MainWad and the LONGNAME added above.
  ASSERT_EQ(WadFileList->dirsize, 25);
  ASSERT_EQ(CountNodes(), 25);
  // The expected values come from the tests' own parser, so the check does not depend on the
  // reader under test.
  auto read = fixture::ParseWad(w.Build());
  MDirPtr node = MasterDir;
  for (int i = 0; i < 25; i++, node = node->next) {
    EXPECT_EQ(node->wadfile, WadFileList);
    EXPECT_EQ(node->dir.start, read.entries[i].start);
    EXPECT_EQ(node->dir.size, read.entries[i].size);
    // All eight bytes are compared, padding included, so garbage after a short name would be
    // noticed.
    EXPECT_EQ(std::string(node->dir.name, 8), read.entries[i].rawname);
  }
  // An 8-character name keeps all 8 bytes and no terminator; shorter ones are
  // NUL-padded.
  EXPECT_EQ(std::memcmp(WadFileList->directory[24].name, "LONGNAME", 8), 0);
  EXPECT_EQ(std::memcmp(WadFileList->directory[0].name, "PLAYPAL\0", 8), 0);
}

TEST_F(WadsTest, OpensEmptyAndLargeDirectories) {
  Wad empty;
  OpenMainWad(Write("empty.wad", empty.Build()));
  // An empty directory is valid: the file still gets its record, but the master directory stays
  // null.
  EXPECT_EQ(WadFileList->dirsize, 0);
  EXPECT_EQ(MasterDir, nullptr);
  // The first main WAD has to be gone before the next is opened, or the records and counts below
  // would mix the two.
  CloseWadFiles();

  Wad big;
  for (int i = 0; i < 5000; i++)
    big.Add(std::string("E") + std::to_string(i), Bytes(i % 3, uint8_t(i)));
  OpenMainWad(Write("big.wad", big.Build()));
  EXPECT_EQ(WadFileList->dirsize, 5000);
  EXPECT_EQ(CountNodes(), 5000);
  // The last node carrying the last name shows that order holds through the whole list, not only
  // that the count is right.
  EXPECT_EQ(NodeName(NodeAt(4999)), "E4999");
}

struct BadWadCase {
  const char* label;
  Bytes bytes;
  const char* message;  // a regular expression; %s is the file
};

// Builds the 12-byte WAD header: four type characters, the entry count and the directory's offset.
// An offset of 12 therefore puts the directory straight after the header. The type must have at
// least four characters, as that many are read.
Bytes Header(const char* type, int64_t dirsize, int64_t dirstart) {
  Bytes b(type, type + 4);
  fixture::Put32(b, dirsize);
  fixture::Put32(b, dirstart);
  return b;
}

// Appends one 16-byte directory entry. The header comes in by value, so the caller's bytes stay
// unchanged.
Bytes WithEntry(Bytes b, int64_t start, int64_t size) {
  fixture::Put32(b, start);
  fixture::Put32(b, size);
  fixture::PutName(b, "X");
  return b;
}

TEST_F(WadsTest, RefusesBrokenFilesWithTheirMessage) {
  // These are regular expressions: the bracketed part stands for the temporary folder, which
  // differs from run to run.
  const char* kRead = "error reading from \"[^\"]*/bad.wad\"";
  const char* kType = "\"[^\"]*/bad.wad\" is not a valid WAD file";
  // The sizes are chosen against what the file really holds. In the partly missing directory, two
  // entries need 32 bytes after the header but only 16 are there; a count of 4096 asks for 65536
  // bytes, and 0x7FFFFFFF entries of 16 bytes do not fit in 32 bits.
  std::vector<BadWadCase> cases = {
      {"empty file", {}, kRead},
      {"short header", Bytes{'I', 'W', 'A', 'D', 1, 0, 0}, kRead},
      {"small letters", Header("iwad", 0, 12), kType},
      {"other type", Header("ZWAD", 0, 12), kType},
      {"directory beyond the end", Header("IWAD", 1, 4000), kRead},
      {"directory partly beyond the end", WithEntry(Header("IWAD", 2, 12), 0, 0), kRead},
      {"negative count", Header("IWAD", -1, 12), kRead},
      {"huge count", Header("IWAD", 0x7FFFFFFF, 12), kRead},
      {"count of 4096 beyond the file", Header("IWAD", 4096, 12), kRead},
      {"negative directory offset", Header("IWAD", 0, -16), kRead},
      {"negative entry size", WithEntry(Header("IWAD", 1, 12), 12, -5), kRead},
      {"negative entry start", WithEntry(Header("IWAD", 1, 12), -1, 0), kRead},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    const char* name = Write("bad.wad", c.bytes);
    // The open runs in a child process that is expected to exit with code 5, so the parent's WAD
    // list stays empty for the next case. Only standard error is matched, which is why standard
    // output is redirected onto it first.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          OpenMainWad(name);
        },
        testing::ExitedWithCode(5), std::string("Program Error: \\*\\*\\* ") + c.message);
  }
  const char* missing = Path("missing.wad");
  EXPECT_FATAL(OpenMainWad(missing), "error opening \"[^\"]*/missing.wad\"");
}

TEST_F(WadsTest, MainAndPatchMustHaveTheirType) {
  Wad patch = PatchFor("E1M1");
  const char* pwad = Write("patch.wad", patch.Build());
  EXPECT_FATAL(OpenMainWad(pwad), "\"[^\"]*/patch.wad\" is not the main WAD file");
  const char* main = Write("main.wad", MainWad().Build());
  // The main WAD is opened inside the block because opening a patch needs one first, and the
  // parent has none open. The same file is then offered as a patch and refused for its IWAD type.
  EXPECT_FATAL(
      {
        OpenMainWad(main);
        OpenPatchWad(main);
      },
      "\"[^\"]*/main.wad\" is not a patch WAD file");
}

TEST_F(WadsTest, PatchOverlaysItsLevelInPlace) {
  const char* main = Write("main.wad", MainWad().Build());
  const char* patch = Write("patch.wad", PatchFor("E1M3").Build());
  OpenMainWad(main);
  OpenPatchWad(patch);
  // Still 24 nodes: a patch takes over the nodes of its level and adds none.
  ASSERT_EQ(CountNodes(), 24);
  // The main WAD heads the list and the patch follows it, in the order of opening.
  WadPtr mainwad = WadFileList, patchwad = WadFileList->next;
  ASSERT_NE(patchwad, nullptr);
  auto read = fixture::ParseWad(PatchFor("E1M3").Build());
  for (int i = 0; i < 24; i++) {
    MDirPtr node = NodeAt(i);
    // E1M3 covers nodes 12 to 22, so node i must match entry i - 12 of the patch: node 13 is the
    // patch's entry 1, THINGS.
    bool patched = i >= 12 && i < 23;
    EXPECT_EQ(node->wadfile, patched ? patchwad : mainwad) << i;
    if (patched) {
      EXPECT_EQ(node->dir.start, read.entries[i - 12].start);
      EXPECT_EQ(node->dir.size, read.entries[i - 12].size);
      EXPECT_EQ(NodeName(node), read.entries[i - 12].name);
    }
  }
  EXPECT_EQ(NodeName(NodeAt(23)), "ENDOOM");
}

TEST_F(WadsTest, LaterPatchForTheSameLevelWins) {
  OpenMainWad(Write("main.wad", MainWad().Build()));
  OpenPatchWad(Write("first.wad", PatchFor("E1M1").Build()));
  OpenPatchWad(Write("second.wad", PatchFor("E1M1").Build()));
  // The third record: main, first patch, second patch. The first patch stays in the list although
  // no node of this level uses it any more.
  WadPtr second = WadFileList->next->next;
  ASSERT_NE(second, nullptr);
  for (int i = 1; i < 12; i++) EXPECT_EQ(NodeAt(i)->wadfile, second);
  // Node 12 is the marker of E1M3, just past the patched level, and must still belong to the main
  // WAD.
  EXPECT_EQ(NodeAt(12)->wadfile, WadFileList);
}

TEST_F(WadsTest, PatchWithOddNamesStillAccepted) {
  // Positions 1 and 3 of the level name are not looked at.
  Wad main;
  // The E and the M stand at positions 0 and 2, which is enough for the name to pass as a level.
  main.AddLevel("EAMB");
  OpenMainWad(Write("main.wad", main.Build()));
  OpenPatchWad(Write("patch.wad", PatchFor("EAMB").Build()));
  // The level is all this main WAD holds, so its marker is the head of the master directory.
  EXPECT_EQ(MasterDir->wadfile, WadFileList->next);
}

TEST_F(WadsTest, RefusesPatchesThatAreNotOneLevel) {
  const char* main = Write("main.wad", MainWad().Build());
  Wad ten = PatchFor("E1M1");
  // Drops the last of the eleven entries, leaving the marker and nine others.
  ten.entries.pop_back();
  struct Case {
    const char* label;
    Wad patch;
    const char* message;
  };
  // The first three fail on the patch's own shape or on its level name, given that this main WAD
  // has episode levels. E2M2 is well formed and fails only at the lookup, hence its different
  // message.
  std::vector<Case> cases = {
      {"10 entries", ten, "[^\"]*/patch.wad\" is not a understandable PWAD file"},
      {"MAP01", PatchFor("MAP01"), "[^\"]*/patch.wad\" is not a understandable PWAD file"},
      {"E1M10", PatchFor("E1M10"), "[^\"]*/patch.wad\" is not a understandable PWAD file"},
      {"level not in the main WAD", PatchFor("E2M2"),
       "level E2M2 of \"[^\"]*/patch.wad\" is not in the main WAD file"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    const char* patch = Write("patch.wad", c.patch.Build());
    // Both files are opened in the child alone, so the loop has nothing to close between cases.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          OpenMainWad(main);
          OpenPatchWad(patch);
        },
        testing::ExitedWithCode(5), std::string("Program Error: \\*\\*\\* ") + c.message);
  }
}

// What the main WAD's levels say about the kind of game it is for.
TEST_F(WadsTest, TheMainWadsLevelsDecideItsKind) {
  struct Case {
    const char* label;
    std::vector<std::string> markers;
    bool mapLevels;
    int episodes;
  };
  // One episode level is enough to keep the game DOOM even beside MAP01. A single level of episode
  // 4 raises the count to 4, while M0 does not qualify. Map numbers count from 01 to 32, and with
  // MapLevels set the episode number stays at its default of 3.
  std::vector<Case> cases = {
      {"episodes 1 to 3", {"E1M1", "E2M1", "E3M9"}, false, 3},
      {"episode 4", {"E1M1", "E4M1", "E4M9"}, false, 4},
      {"episode 4 alone", {"E4M5"}, false, 4},
      {"DOOM II maps", {"MAP01", "MAP02", "MAP32"}, true, 3},
      {"one DOOM II map", {"MAP17"}, true, 3},
      {"maps beside episodes stay DOOM", {"E1M1", "MAP01"}, false, 3},
      {"MAP33 and MAP00 are no DOOM II maps", {"MAP33", "MAP00"}, false, 3},
      {"no level at all", {}, false, 3},
      {"E0M1 and E4M0 are no levels of episode 4", {"E1M1", "E4M0", "E0M1"}, false, 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    Wad main;
    main.Add("PLAYPAL", Bytes(4, 1));
    for (auto& m : c.markers) main.AddLevel(m);
    // Keeps what opening prints out of the test log; the captured text is thrown away.
    testing::internal::CaptureStdout();
    OpenMainWad(Write("main.wad", main.Build()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(MapLevels, c.mapLevels);
    EXPECT_EQ(NumEpisodes, c.episodes);
    CloseWadFiles();
    // Closing forgets it: the next main WAD decides afresh.
    EXPECT_FALSE(MapLevels);
    // Without this reset, the 4 of an episode 4 case would leak into the next main WAD.
    EXPECT_EQ(NumEpisodes, 3);
  }
}

// A patch is taken only over a main WAD of its kind: MAPnn levels over a
// DOOM II main WAD, E?M? levels over a DOOM one.
TEST_F(WadsTest, PatchesAreTakenOverMainWadsOfTheirKind) {
  Wad doom;
  doom.AddLevel("E1M1").AddLevel("E4M1");
  Wad doom2;
  // Four levels of eleven entries make 44 nodes, against 22 for the two levels of the other main
  // WAD.
  doom2.AddLevel("MAP01").AddLevel("MAP09").AddLevel("MAP10").AddLevel("MAP32");
  const char* doomName = Write("doom.wad", doom.Build());
  const char* doom2Name = Write("doom2.wad", doom2.Build());
  struct Case {
    const char* main;
    const char* level;
    const char* refusal;  // nullptr: accepted
  };
  const char* notUnderstood = "[^\"]*/patch.wad\" is not a understandable PWAD file";
  // A map name needs exactly two digits, so MAP1 and MAP001 are refused, as are numbers outside 01
  // to 32. MAP02 passes the name check but is absent from this main WAD, so it gets the lookup
  // message instead.
  const std::vector<Case> cases = {
      {doomName, "E1M1", nullptr},
      {doomName, "E4M1", nullptr},
      {doomName, "MAP01", notUnderstood},
      {doom2Name, "MAP01", nullptr},
      {doom2Name, "MAP09", nullptr},
      {doom2Name, "MAP10", nullptr},
      {doom2Name, "MAP32", nullptr},
      {doom2Name, "E1M1", notUnderstood},
      {doom2Name, "MAP1", notUnderstood},
      {doom2Name, "MAP001", notUnderstood},
      {doom2Name, "MAP33", notUnderstood},
      {doom2Name, "MAP00", notUnderstood},
      {doom2Name, "MAPX1", notUnderstood},
      {doom2Name, "MAP02", "level MAP02 of \"[^\"]*/patch.wad\" is not in the main WAD file"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.main) + " with " + c.level);
    const char* patch = Write("patch.wad", PatchFor(c.level).Build());
    // A refusal is checked in a child process, so this process has opened nothing and can go
    // straight to the next case. An accepted patch is opened here and needs the CloseWadFiles at
    // the end of the loop.
    if (c.refusal) {
      EXPECT_EXIT(
          {
            dup2(2, 1);
            OpenMainWad(c.main);
            OpenPatchWad(patch);
          },
          testing::ExitedWithCode(5), std::string("Program Error: \\*\\*\\* ") + c.refusal);
      continue;
    }
    testing::internal::CaptureStdout();
    OpenMainWad(c.main);
    OpenPatchWad(patch);
    testing::internal::GetCapturedStdout();
    // The level's eleven nodes now come from the patch, and no others.
    int patched = 0;
    for (MDirPtr m = MasterDir; m; m = m->next)
      if (m->wadfile == WadFileList->next) patched++;
    EXPECT_EQ(patched, 11);
    MDirPtr level = FindMasterDir(MasterDir, c.level);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->wadfile, WadFileList->next);
    // This compares pointers, not text, which works because the cases store the very pointer held
    // in doomName.
    EXPECT_EQ(CountNodes(), c.main == doomName ? 22 : 44);
    CloseWadFiles();
  }
}

TEST_F(WadsTest, RefusesPatchForLevelTooNearTheEnd) {
  Wad main;
  // Only two entries follow the marker, so overlaying a level's ten would run off the end of the
  // master directory.
  main.Add("E1M1").Add("THINGS").Add("LINEDEFS");
  const char* mainname = Write("main.wad", main.Build());
  const char* patch = Write("patch.wad", PatchFor("E1M1").Build());
  EXPECT_FATAL(
      {
        OpenMainWad(mainname);
        OpenPatchWad(patch);
      },
      "level E1M1 of \"[^\"]*/patch.wad\" has fewer than ten entries after it in the master "
      "directory");
}

TEST_F(WadsTest, FindMasterDirMatchesWholeNamesFromWhereItStarts) {
  Wad w = MainWad();
  // These become nodes 24 and 25. THINGSXY begins with THINGS, so it would expose a comparison
  // that accepts prefixes.
  w.Add("THINGSXY").Add("LONGNAME");
  OpenMainWad(Write("main.wad", w.Build()));
  MDirPtr e1m3 = FindMasterDir(MasterDir, "E1M3");
  ASSERT_EQ(e1m3, NodeAt(12));
  EXPECT_EQ(FindMasterDir(MasterDir, "THINGS"), NodeAt(2));
  // Starting at the marker of E1M3 skips the THINGS of E1M1 at node 2. Searching from a level's
  // marker is how that level's own entries are reached.
  EXPECT_EQ(FindMasterDir(e1m3, "THINGS"), NodeAt(13));
  EXPECT_EQ(FindMasterDir(e1m3, "E1M3"), e1m3);  // the start is included
  EXPECT_EQ(FindMasterDir(MasterDir, "THINGSXY"), NodeAt(24));
  EXPECT_EQ(FindMasterDir(MasterDir, "LONGNAME"), NodeAt(25));
  EXPECT_EQ(FindMasterDir(MasterDir, "LONGNAMEZ"), NodeAt(25));  // at most 8 compared
  EXPECT_EQ(FindMasterDir(MasterDir, "THING"), nullptr);
  EXPECT_EQ(FindMasterDir(MasterDir, "things"), nullptr);
  // The search runs only forward: E1M1 at node 1 is not found from node 24.
  EXPECT_EQ(FindMasterDir(NodeAt(24), "E1M1"), nullptr);
}

TEST_F(WadsTest, ReadsAndSeeksAreCheckedAndKeepThePosition) {
  OpenMainWad(Write("main.wad", MainWad().Build()));
  uint8_t bytes[10];
  // PLAYPAL's ten bytes start right after the 12-byte header and fill offsets 12 to 21. The second
  // read goes on at 16, where the first stopped.
  BasicWadSeek(WadFileList, 12);
  BasicWadRead(WadFileList, bytes, 4);
  BasicWadRead(WadFileList, bytes + 4, 6);
  EXPECT_EQ(Bytes(bytes, bytes + 10), Bytes(10, 1));
  // Seeking to where the stream already is, and back again.
  uint8_t next[2], again[2];
  // Offset 21 is one before the stream's position of 22. The two bytes read there straddle the
  // border between PLAYPAL and THINGS.
  BasicWadSeek(WadFileList, 21);
  BasicWadRead(WadFileList, next, 2);
  BasicWadSeek(WadFileList, 21);
  BasicWadRead(WadFileList, again, 2);
  EXPECT_EQ(Bytes(next, next + 2), Bytes(again, again + 2));
  EXPECT_EQ(next[0], 1);  // the last byte of PLAYPAL
  // The marker between them has no data, so THINGS starts at 22. Its first thing has x = 1, stored
  // low byte first.
  EXPECT_EQ(next[1], 1);  // the first byte of THINGS
  // Reading nothing is allowed, even without a buffer.
  BasicWadRead(WadFileList, nullptr, 0);
  EXPECT_FATAL(BasicWadRead(WadFileList, bytes, -1), "error reading from \"[^\"]*/main.wad\"");
  EXPECT_FATAL(BasicWadSeek(WadFileList, -1), "error reading from \"[^\"]*/main.wad\"");
  EXPECT_FATAL(
      {
        BasicWadSeek(WadFileList, 100000);  // allowed; the read fails
        BasicWadRead(WadFileList, bytes, 1);
      },
      "error reading from \"[^\"]*/main.wad\"");
}

TEST_F(WadsTest, WriteBytesFailsOnShortWrites) {
  FILE* full = fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Without a buffer the four bytes reach the device at once and fail there. Buffered, they could
  // be accepted and the error would appear only at a later flush.
  setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_FATAL(WriteBytes(full, "abcd", 4), "error writing to file");
  EXPECT_FATAL(WriteBytes(stdout, "abcd", -1), "error writing to file");
  fclose(full);
}

TEST_F(WadsTest, CloseWadFilesRunsFromAnyState) {
  CloseWadFiles();  // nothing open
  OpenMainWad(Write("main.wad", MainWad().Build()));
  CloseWadFiles();
  EXPECT_EQ(WadFileList, nullptr);
  EXPECT_EQ(MasterDir, nullptr);
  // A second close finds empty lists and must do nothing.
  CloseWadFiles();
  // A record whose opening failed part-way is released by the fatal error.
  const char* missing = Path("missing.wad");
  EXPECT_FATAL({ OpenMainWad(missing); }, "error opening \"[^\"]*/missing.wad\"");
}

TEST_F(WadsTest, FindOpenWadFileByNameOrIdentity) {
  const char* main = Write("main.wad", MainWad().Build());
  OpenMainWad(main);
  EXPECT_EQ(FindOpenWadFile(main), WadFileList);
  // Same name in other letters: caught without the file existing when the
  // name is asked for (LIST), not as the same file (the overwrite guard).
  std::string shouted = main;
  // Only the part after the folder is turned into capitals, so the path still leads into the same
  // folder but names MAIN.WAD.
  for (size_t i = dir.string().size(); i < shouted.size(); i++)
    shouted[i] = char(toupper(shouted[i]));
  EXPECT_EQ(FindOpenWadFile(shouted.c_str(), WadFileMatch::NameOrSameFile), WadFileList);
  EXPECT_EQ(FindOpenWadFile(shouted.c_str()), nullptr);
  // Now the capitalised name exists as a file of its own beside main.wad. The identity check must
  // tell the two apart, while the check by name still takes them as equal.
  Write(fs::path(shouted).filename().string(), MainWad().Build());
  EXPECT_EQ(FindOpenWadFile(shouted.c_str()), nullptr);
  EXPECT_EQ(FindOpenWadFile(shouted.c_str(), WadFileMatch::NameOrSameFile), WadFileList);
  // Another name for the same file.
  std::string dotted = (dir / "." / "main.wad").string();
  EXPECT_EQ(FindOpenWadFile(dotted.c_str()), WadFileList);
  // A hard link shares no part of the name, so only comparing the files themselves can find it.
  fs::create_hard_link(main, dir / "alias.wad");
  EXPECT_EQ(FindOpenWadFile((dir / "alias.wad").c_str()), WadFileList);
  fs::create_symlink(main, dir / "link.wad");
  EXPECT_EQ(FindOpenWadFile((dir / "link.wad").c_str()), WadFileList);
  EXPECT_EQ(FindOpenWadFile((dir / "link.wad").c_str(), WadFileMatch::NameOrSameFile), WadFileList);
  // Other files are not open.
  Write("other.wad", MainWad().Build());
  // The contents equal those of main.wad, which shows that identity decides and not what the file
  // holds.
  EXPECT_EQ(FindOpenWadFile((dir / "other.wad").c_str()), nullptr);
  EXPECT_EQ(FindOpenWadFile((dir / "none.wad").c_str()), nullptr);
}

TEST_F(WadsTest, OutputFileAppearsOnlyWhenCommitted) {
  std::string target = (dir / "out.txt").string();
  Wad::WriteFile(target, Bytes{'o', 'l', 'd'});
  FILE* f = CreateOutputFile(target.c_str(), true);
  ASSERT_NE(f, nullptr);
  fputs("new contents\n", f);
  // Pushes the text out of the stream's buffer; without it the old contents could survive simply
  // because nothing had been written yet.
  fflush(f);
  // The old file is untouched while the new one is written beside it.
  EXPECT_EQ(fixture::ReadFile(target), (Bytes{'o', 'l', 'd'}));
  // The target and the temporary file beside it.
  EXPECT_EQ(Files(dir).size(), 2u);
  CommitOutputFile(f);
  std::string text = "new contents\n";
  EXPECT_EQ(fixture::ReadFile(target), Bytes(text.begin(), text.end()));
  EXPECT_EQ(Files(dir), std::vector<std::string>{"out.txt"});
}

TEST_F(WadsTest, DiscardedOutputLeavesTargetAsItWas) {
  std::string target = (dir / "out.wad").string();
  Wad::WriteFile(target, Bytes{'o', 'l', 'd'});
  FILE* f = CreateOutputFile(target.c_str(), false);
  // A second pending output, for a target that does not exist, shows that one call discards all of
  // them. Neither stream may be used after that.
  FILE* g = CreateOutputFile((dir / "new.wad").c_str(), false);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(g, nullptr);
  fputs("half", f);
  DiscardOutputFiles();
  EXPECT_EQ(fixture::ReadFile(target), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(Files(dir), std::vector<std::string>{"out.wad"});
  DiscardOutputFiles();  // nothing left to discard
}

TEST_F(WadsTest, FatalErrorRemovesUnfinishedOutput) {
  std::string target = (dir / "out.wad").string();
  EXPECT_FATAL(
      {
        FILE* f = CreateOutputFile(target.c_str(), false);
        if (!f) _exit(3);
        fputs("half", f);
        ProgError("error writing to file");
      },
      "error writing to file");
  // Neither the target nor its temporary file is left, although the process ended with the output
  // still open.
  EXPECT_TRUE(Files(dir).empty());
}

TEST_F(WadsTest, OutputFilePermissions) {
  // The mask is fixed so that the expected mode does not depend on who runs the test: 0666 without
  // 022 gives 0644. It belongs to the whole process, so the old one is put back at the end.
  mode_t old = umask(022);
  std::string fresh = (dir / "fresh.txt").string();
  FILE* f = CreateOutputFile(fresh.c_str(), true);
  ASSERT_NE(f, nullptr);
  CommitOutputFile(f);
  struct stat st;
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // An overwritten file keeps its own permissions.
  chmod(fresh.c_str(), 0600);
  f = CreateOutputFile(fresh.c_str(), true);
  ASSERT_NE(f, nullptr);
  CommitOutputFile(f);
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  umask(old);
}

TEST_F(WadsTest, OutputFileInMissingFolderOrOverFolderFails) {
  EXPECT_EQ(CreateOutputFile((dir / "nowhere" / "out.wad").c_str(), false), nullptr);
  EXPECT_EQ(CreateOutputFile(dir.c_str(), false), nullptr);
  EXPECT_EQ(CreateOutputFile("", false), nullptr);
  // The failed attempts must not leave a temporary file behind either.
  EXPECT_EQ(Files(dir), std::vector<std::string>{});
}

TEST_F(WadsTest, OutputFileInCurrentFolder) {
  auto cwd = fs::current_path();
  // The name below has no folder part, so the temporary file has to land in the current folder.
  // Since the name is relative, the commit comes before the old folder is restored.
  fs::current_path(dir);
  FILE* f = CreateOutputFile("plain.txt", true);
  ASSERT_NE(f, nullptr);
  fputs("x", f);
  CommitOutputFile(f);
  fs::current_path(cwd);
  EXPECT_EQ(fixture::ReadFile(dir / "plain.txt"), Bytes{'x'});
}

TEST_F(WadsTest, OutputThroughLinksAndToDevices) {
  // A symbolic link stays a link; the file it points to gets the contents.
  Wad::WriteFile(dir / "real.txt", Bytes{'o', 'l', 'd'});
  // The link holds a relative target, which counts from the link's own folder and not from the
  // current one.
  fs::create_symlink("real.txt", dir / "link.txt");
  FILE* f = CreateOutputFile((dir / "link.txt").c_str(), true);
  ASSERT_NE(f, nullptr);
  fputs("new", f);
  CommitOutputFile(f);
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(fixture::ReadFile(dir / "real.txt"), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"link.txt", "real.txt"}));
  // A link to a file not made yet creates that file and stays a link, also
  // at the end of a chain of links.
  fs::create_symlink("later.txt", dir / "dangling.txt");
  // Two steps lead to the missing file: chain.txt to dangling.txt to later.txt. Stopping after the
  // first would replace dangling.txt with a plain file.
  fs::create_symlink("dangling.txt", dir / "chain.txt");
  f = CreateOutputFile((dir / "chain.txt").c_str(), true);
  ASSERT_NE(f, nullptr);
  fputs("made", f);
  CommitOutputFile(f);
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "chain.txt"));
  EXPECT_EQ(fixture::ReadFile(dir / "later.txt"), (Bytes{'m', 'a', 'd', 'e'}));
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"chain.txt", "dangling.txt", "later.txt",
                                                  "link.txt", "real.txt"}));
  // A device is written as it is, never replaced.
  f = CreateOutputFile("/dev/null", true);
  ASSERT_NE(f, nullptr);
  fputs("gone", f);
  CommitOutputFile(f);
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // Had the commit renamed a temporary file over the device, this would be a regular file.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // A name too long to add to still gets its temporary file.
  std::string longname = (dir / std::string(250, 'n')).string();
  // Common Linux file systems allow 255 bytes in a name, so 250 leaves room for only five more,
  // and a temporary name cannot simply be the target's with a long suffix.
  f = CreateOutputFile(longname.c_str(), true);
  ASSERT_NE(f, nullptr);
  CommitOutputFile(f);
  EXPECT_TRUE(fs::exists(longname));
}

// Pointing the stream's descriptor at /dev/full leaves the text waiting in the buffer, so the
// failure arises inside CommitOutputFile and not at fputs. A commit that ignored it would put an
// incomplete file in the target's place.
TEST_F(WadsTest, CommitReportsWriteErrors) {
  // A file system that is full: the error shows at the flush.
  EXPECT_FATAL(
      {
        FILE* f = CreateOutputFile((dir / "out.txt").c_str(), true);
        if (!f) _exit(3);
        // Replace the stream's descriptor by /dev/full.
        int full = open("/dev/full", O_WRONLY);
        dup2(full, fileno(f));
        fputs("data", f);
        CommitOutputFile(f);
      },
      "error writing to file");
  // The failed commit leaves no target and no temporary file.
  EXPECT_TRUE(Files(dir).empty());
}

}  // namespace
