// Loading a level from the master directory and forgetting it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/level_files.h"
#include "support/records.h"

using fixture::Bytes;
using fixture::Wad;

namespace {

class LevelTest : public fixture::LevelFilesTest {};

// A level with a record or two in every loaded entry, each field distinct
// and some negative, so a field read into the wrong place shows.
Wad FullLevel(const std::string& marker = "E1M1") {
  Wad w;
  // PLAYPAL takes entry 0, so the marker is entry 1, THINGS entry 2 and SECTORS entry 9. Tests
  // that alter a size in the built file address the entries by these numbers, so nothing may be
  // added before the level without changing them.
  w.Add("PLAYPAL", Bytes(8, 1));
  // The arguments follow the order of a level's entries. The subsector is built with Vertexes
  // because both records are two 16-bit numbers. NODES, REJECT and BLOCKMAP hold only filler
  // bytes, since the tests look at no data from them.
  w.AddLevel(marker, fixture::Things({{-100, 200, 90, 3004, 7}, {5, -6, 270, 1, 24}}),
             fixture::LineDefs({{0, 1, 1, 2, 3, 0, -1}}),
             fixture::SideDefs(
                 {{-3, 4, "STARTAN3", "-", "BIGDOOR2", 0}, {7, 8, "A", "BB", "CCCCCCCC", -1}}),
             fixture::Vertexes({{-320, 64}, {1024, -768}}),
             fixture::Segs({{0, 1, -16384, 0, 1, 0}}), fixture::Vertexes({{1, 0}}), Bytes(28, 0xAA),
             fixture::Sectors({{-8, 128, "FLOOR4_8", "CEIL3_5", 160, 9, 1}}), Bytes(1, 0x55),
             Bytes(10, 0x66));
  w.Add("ENDOOM", Bytes(4, 2));
  return w;
}

TEST_F(LevelTest, ReadsEveryFieldOfEveryRecord) {
  OpenMain(Write("main.wad", FullLevel().Build()));
  // Load hands back what was printed while reading, so the message and the data are checked with
  // one call.
  EXPECT_EQ(Load(1, 1), "Reading data for level E1M1.\n");
  ASSERT_NE(TheLevel.Level, nullptr);
  // Directory names are eight bytes and need not end in a zero, so the length is given explicitly.
  EXPECT_EQ(std::string(TheLevel.Level->dir.name, 4), "E1M1");

  ASSERT_EQ(TheLevel.NumThings, 2);
  EXPECT_EQ(TheLevel.Things[0], (Thing{-100, 200, 90, 3004, 7}));
  EXPECT_EQ(TheLevel.Things[1], (Thing{5, -6, 270, 1, 24}));

  ASSERT_EQ(TheLevel.NumLineDefs, 1);
  EXPECT_EQ(TheLevel.LineDefs[0], (LineDef{0, 1, 1, 2, 3, 0, -1}));

  ASSERT_EQ(TheLevel.NumSideDefs, 2);
  EXPECT_EQ(TheLevel.SideDefs[0], fixture::Side(-3, 4, "STARTAN3", "-", "BIGDOOR2", 0));
  // CCCCCCCC fills all eight bytes of its field and leaves no room for a terminator, while A and
  // BB have to be padded the same way on both sides to compare equal.
  EXPECT_EQ(TheLevel.SideDefs[1], fixture::Side(7, 8, "A", "BB", "CCCCCCCC", -1));

  ASSERT_EQ(TheLevel.NumVertexes, 2);
  EXPECT_EQ(TheLevel.Vertexes[0], (Vertex{-320, 64}));
  EXPECT_EQ(TheLevel.Vertexes[1], (Vertex{1024, -768}));

  ASSERT_EQ(TheLevel.NumSegs, 1);
  EXPECT_EQ(TheLevel.Segs[0], (Seg{0, 1, -16384, 0, 1, 0}));

  ASSERT_EQ(TheLevel.NumSSectors, 1);
  EXPECT_EQ(TheLevel.SSectors[0], (SSector{1, 0}));

  ASSERT_EQ(TheLevel.NumSectors, 1);
  EXPECT_EQ(TheLevel.Sectors[0], fixture::Sect(-8, 128, "FLOOR4_8", "CEIL3_5", 160, 9, 1));

  // The vertexes are (-320, 64) and (1024, -768), so the smallest x and the largest y come from
  // the first, the other two bounds from the second.
  EXPECT_EQ(TheLevel.MinX, -320);
  EXPECT_EQ(TheLevel.MaxX, 1024);
  EXPECT_EQ(TheLevel.MinY, -768);
  EXPECT_EQ(TheLevel.MaxY, 64);
}

TEST_F(LevelTest, NamesTheLevelFromEpisodeAndMap) {
  Wad w;
  // The two levels differ in the number and type of their things, so reading the wrong one shows
  // in the data and not just in the name.
  w.AddLevel("E2M4", fixture::Things({{1, 1, 0, 1, 7}}));
  w.AddLevel("E2M5", fixture::Things({{2, 2, 0, 2, 7}, {3, 3, 0, 3, 7}}));
  OpenMain(Write("main.wad", w.Build()));
  EXPECT_EQ(Load(2, 5), "Reading data for level E2M5.\n");
  EXPECT_EQ(std::string(TheLevel.Level->dir.name, 4), "E2M5");
  ASSERT_EQ(TheLevel.NumThings, 2);
  EXPECT_EQ(TheLevel.Things[0].type, 2);
}

TEST_F(LevelTest, NamesADoom2LevelFromItsMapNumber) {
  Wad w;
  w.AddLevel("MAP09", fixture::Things({{1, 1, 0, 1, 7}}));
  w.AddLevel("MAP10", fixture::Things({{2, 2, 0, 2, 7}}));
  w.AddLevel("MAP32", fixture::Things({{3, 3, 0, 3, 7}, {4, 4, 0, 4, 7}}));
  OpenMain(Write("main.wad", w.Build()));
  struct Case {
    int map;
    const char* name;
    int things, firstType;
  };
  // Episode 0 selects the MAPxx names, with the number padded to two digits: 9 becomes MAP09, 10
  // stays MAP10.
  for (const Case& c : {Case{9, "MAP09", 1, 1}, Case{10, "MAP10", 1, 2}, Case{32, "MAP32", 2, 3}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(0, c.map), std::string("Reading data for level ") + c.name + ".\n");
    // All eight bytes are compared here: five characters of the name and three zeros of padding.
    EXPECT_EQ(std::string(TheLevel.Level->dir.name, 8), std::string(c.name) + std::string(3, '\0'));
    ASSERT_EQ(TheLevel.NumThings, c.things);
    EXPECT_EQ(TheLevel.Things[0].type, c.firstType);
    ForgetLevelData();
  }
}

TEST_F(LevelTest, ADoom2LevelEndsAtTheNextMapMarker) {
  // MAP01 lacks SECTORS; MAP02's are not taken for its own.
  Wad w;
  w.Add("MAP01");
  for (const char* name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS"})
    w.Add(name);
  // A search running past the MAP02 marker would find this SECTORS entry and load MAP01 with
  // another level's sectors instead of stopping.
  w.AddLevel("MAP02", {}, {}, {}, {}, {}, {}, {}, fixture::Sectors({{1, 2, "A", "B", 3, 4, 5}}));
  const char* name = Write("main.wad", w.Build());
  EXPECT_FATAL(
      {
        OpenMain(name);
        ReadLevelData(0, 1);
      },
      "level MAP01 has no SECTORS entry");
}

TEST_F(LevelTest, RefusesLevelsInOtherFormats) {
  // Hexen's levels carry a BEHAVIOR entry after their ten, and 20-byte
  // things; a UDMF level is a text map between TEXTMAP and ENDMAP.
  Wad hexen;
  // The sizes alone would not give the format away: 40 bytes are two things of 20 bytes, but also
  // four whole records of DOOM's 10. The BEHAVIOR entry is what tells them apart.
  hexen.AddLevel("MAP01", Bytes(40, 1), Bytes(32, 2)).Add("BEHAVIOR", Bytes(16, 3));
  hexen.AddLevel("MAP02");
  Wad udmf;
  udmf.Add("MAP01").Add("TEXTMAP", Bytes(30, 'x')).Add("ENDMAP");
  Wad doomHexenNext;  // the BEHAVIOR belongs to the next level
  doomHexenNext.AddLevel("E1M1", fixture::Things({{1, 1, 0, 1, 7}}));
  doomHexenNext.AddLevel("E1M2").Add("BEHAVIOR");
  struct Case {
    const char* label;
    Bytes wad;
    int game, level;
    // Matched as a regular expression, hence the escaped parentheses in the cases.
    std::string message;
  };
  std::vector<Case> cases = {
      {"Hexen", hexen.Build(), 0, 1,
       "level MAP01 is not in DOOM format \\(it has a BEHAVIOR entry\\)"},
      {"UDMF", udmf.Build(), 0, 1,
       "level MAP01 is not in DOOM format \\(it has a TEXTMAP entry\\)"},
      {"Hexen level after an ExMy one", doomHexenNext.Build(), 1, 2,
       "level E1M2 is not in DOOM format \\(it has a BEHAVIOR entry\\)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    const char* name = Write("main.wad", c.wad);
    EXPECT_FATAL(
        {
          OpenMain(name);
          ReadLevelData(int16_t(c.game), int16_t(c.level));
        },
        c.message);
  }
  // The level before it is DOOM's and loads.
  OpenMain(Write("ok.wad", doomHexenNext.Build()));
  Load(1, 1);
  ASSERT_EQ(TheLevel.NumThings, 1);
  EXPECT_EQ(TheLevel.Things[0].type, 1);
}

// Counts from entry sizes, and the bounds from the vertexes, which always
// take in the point (0, 0).
struct SizeCase {
  const char* label;
  Bytes things, vertexes;
  int numThings, numVertexes;
  int minx, maxx, miny, maxy;
};

TEST_F(LevelTest, CountsWholeRecordsAndBoundsIncludeTheOrigin) {
  Bytes two = fixture::Things({{1, 2, 0, 1, 7}, {3, 4, 0, 2, 7}});
  Bytes twoAndAHalf = two;
  // Two things of 10 bytes and 5 more make 25 bytes, which count as two records; the incomplete
  // third is dropped. In the same way the 5 bytes built below count as one vertex of 4.
  twoAndAHalf.insert(twoAndAHalf.end(), {9, 9, 9, 9, 9});
  Bytes vertexAndAByte = fixture::Vertexes({{-5, 6}});
  vertexAndAByte.push_back(0x7F);
  // The bounds start from zero and only grow outward. Vertexes at x 100 to 900 therefore give 0 to
  // 900, and those at -100 and -900 give -900 to 0.
  std::vector<SizeCase> cases = {
      {"25 bytes of things", twoAndAHalf, {}, 2, 0, 0, 0, 0, 0},
      {"things smaller than one record", Bytes(9, 1), {}, 0, 0, 0, 0, 0, 0},
      {"empty entries", {}, {}, 0, 0, 0, 0, 0, 0},
      {"all positive", two, fixture::Vertexes({{100, 200}, {900, 700}, {500, 450}}), 2, 3, 0, 900,
       0, 700},
      {"all negative", {}, fixture::Vertexes({{-100, -200}, {-900, -700}}), 0, 2, -900, 0, -700, 0},
      {"extremes",
       {},
       fixture::Vertexes({{-32768, 32767}, {32767, -32768}}),
       0,
       2,
       -32768,
       32767,
       -32768,
       32767},
      {"a vertex and a stray byte", {}, vertexAndAByte, 0, 1, -5, 0, 0, 6},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    Wad w;
    w.AddLevel("E1M1", c.things, {}, {}, c.vertexes);
    OpenMain(Write("main.wad", w.Build()));
    Load(1, 1);
    EXPECT_EQ(TheLevel.NumThings, c.numThings);
    EXPECT_EQ(TheLevel.NumVertexes, c.numVertexes);
    // No records means no array: the pointer must be null and not point to an empty block.
    if (c.numThings == 0) {
      EXPECT_EQ(TheLevel.Things, nullptr);
    }
    if (c.numVertexes == 0) {
      EXPECT_EQ(TheLevel.Vertexes, nullptr);
    }
    EXPECT_EQ(TheLevel.NumLineDefs, 0);
    EXPECT_EQ(TheLevel.LineDefs, nullptr);
    EXPECT_EQ(TheLevel.MinX, c.minx);
    EXPECT_EQ(TheLevel.MaxX, c.maxx);
    EXPECT_EQ(TheLevel.MinY, c.miny);
    EXPECT_EQ(TheLevel.MaxY, c.maxy);
    // The next case writes and opens its own main.wad, so both the level and the files are let go
    // first.
    ForgetLevelData();
    CloseWadFiles();
  }
}

TEST_F(LevelTest, FindsEntriesByNameInTheLevelsOwnRange) {
  // The entries stand in another order, and both levels use the same names:
  // each level reads its own.
  Wad w;
  w.AddLevel("E1M1", fixture::Things({{1, 1, 0, 11, 7}}), {}, {}, fixture::Vertexes({{-10, -10}}));
  w.Add("E1M2");
  w.Add("VERTEXES", fixture::Vertexes({{50, 60}}));
  w.Add("SECTORS", fixture::Sectors({{1, 2, "A", "B", 3, 4, 5}}));
  w.Add("THINGS", fixture::Things({{2, 2, 0, 22, 7}, {3, 3, 0, 33, 7}}));
  for (const char* name : {"SSECTORS", "SEGS", "SIDEDEFS", "LINEDEFS", "NODES", "REJECT"})
    w.Add(name);
  w.Add("BLOCKMAP");
  OpenMain(Write("main.wad", w.Build()));

  // The second level is read first. Taking the entries by position would put VERTEXES where THINGS
  // usually stands, and a search from the start of the file would return E1M1's single thing.
  Load(1, 2);
  ASSERT_EQ(TheLevel.NumThings, 2);
  EXPECT_EQ(TheLevel.Things[1].type, 33);
  ASSERT_EQ(TheLevel.NumSectors, 1);
  EXPECT_EQ(TheLevel.Sectors[0].special, 4);
  // The only vertex is (50, 60), and the origin supplies the lower bound.
  EXPECT_EQ(TheLevel.MinX, 0);
  EXPECT_EQ(TheLevel.MaxX, 50);
  EXPECT_EQ(TheLevel.MaxY, 60);
  ForgetLevelData();

  // A second run on another level does not keep the first level's bounds.
  Load(1, 1);
  ASSERT_EQ(TheLevel.NumThings, 1);
  EXPECT_EQ(TheLevel.Things[0].type, 11);
  EXPECT_EQ(TheLevel.NumSectors, 0);
  // E1M1's vertex is (-10, -10). Bounds left over from E1M2 would show as 50 and 60 in the two
  // maximums, which have to be 0 again.
  EXPECT_EQ(TheLevel.MinX, -10);
  EXPECT_EQ(TheLevel.MaxX, 0);
  EXPECT_EQ(TheLevel.MaxY, 0);
}

TEST_F(LevelTest, ReadsAnOverlaidLevelFromThePatch) {
  Wad main;
  main.AddLevel("E1M1", fixture::Things({{1, 1, 0, 1, 7}}), {}, {}, fixture::Vertexes({{10, 10}}));
  main.AddLevel("E1M2", fixture::Things({{7, 7, 0, 7, 7}}));
  Wad patch;
  patch.type = "PWAD";
  // The patch replaces E1M1 with two things where the main WAD has one, and with a vertex on the
  // other side of the origin, so things and bounds both tell which file was read.
  patch.AddLevel("E1M1", fixture::Things({{5, 5, 0, 2, 7}, {6, 6, 0, 3, 7}}), {}, {},
                 fixture::Vertexes({{-40, 30}}));
  OpenMain(Write("main.wad", main.Build()));
  const char* patchName = Write("patch.wad", patch.Build());
  OpenPatch(patchName);

  Load(1, 1);
  EXPECT_EQ(TheLevel.Level->wadfile->filename, patchName);
  ASSERT_EQ(TheLevel.NumThings, 2);
  EXPECT_EQ(TheLevel.Things[1].type, 3);
  EXPECT_EQ(TheLevel.MinX, -40);
  EXPECT_EQ(TheLevel.MaxY, 30);
  ForgetLevelData();

  // The level that no patch covers still comes from the main WAD.
  Load(1, 2);
  ASSERT_EQ(TheLevel.NumThings, 1);
  EXPECT_EQ(TheLevel.Things[0].type, 7);
}

TEST_F(LevelTest, ForgettingEmptiesEverythingAndMayRunTwice) {
  // With nothing loaded.
  ForgetLevelData();
  EXPECT_EQ(TheLevel.Level, nullptr);
  EXPECT_EQ(TheLevel.NumThings, 0);

  OpenMain(Write("main.wad", FullLevel().Build()));
  Load(1, 1);
  ASSERT_GT(TheLevel.NumThings, 0);
  ForgetLevelData();
  ForgetLevelData();  // a later fatal error does this again
  EXPECT_EQ(TheLevel.Level, nullptr);
  // Compares the emptied level with a default LevelContents, which covers the records and bounds
  // in one step; the raw pointers and counts are looked at separately below.
  EXPECT_EQ(fixture::CurrentLevel(), fixture::LevelContents{});
  for (const void* array :
       {static_cast<const void*>(TheLevel.Things), static_cast<const void*>(TheLevel.LineDefs),
        static_cast<const void*>(TheLevel.SideDefs), static_cast<const void*>(TheLevel.Vertexes),
        static_cast<const void*>(TheLevel.Segs), static_cast<const void*>(TheLevel.SSectors),
        static_cast<const void*>(TheLevel.Sectors)})
    EXPECT_EQ(array, nullptr);
  EXPECT_EQ(TheLevel.NumLineDefs + TheLevel.NumSideDefs + TheLevel.NumVertexes + TheLevel.NumSegs +
                TheLevel.NumSSectors + TheLevel.NumSectors,
            0);
}

TEST_F(LevelTest, LoadsTheMostRecordsAnArrayCanIndex) {
  // 32767 vertexes: 131068 bytes, far beyond one 64 KiB block.
  Bytes vertexes;
  // 32767 is the largest count a signed 16-bit number can hold. x runs from -16000 to 32766 -
  // 16000 = 16766 and y from 0 to -32766, so the last record has two extremes of its own and a
  // load that stops early shows.
  for (int i = 0; i < 32767; i++) {
    fixture::Put16(vertexes, i - 16000);
    fixture::Put16(vertexes, -i);
  }
  Wad w;
  w.AddLevel("E1M1", {}, {}, {}, vertexes);
  OpenMain(Write("main.wad", w.Build()));
  Load(1, 1);
  ASSERT_EQ(TheLevel.NumVertexes, 32767);
  EXPECT_EQ(TheLevel.Vertexes[32766].x, 16766);
  EXPECT_EQ(TheLevel.Vertexes[32766].y, -32766);
  EXPECT_EQ(TheLevel.MinX, -16000);
  EXPECT_EQ(TheLevel.MaxX, 16766);
  EXPECT_EQ(TheLevel.MinY, -32766);
  EXPECT_EQ(TheLevel.MaxY, 0);
}

TEST_F(LevelTest, MissingLevelIsFatalAfterTheMessage) {
  OpenMain(Write("main.wad", FullLevel().Build()));
  // The WAD holds only E1M1, so E3M9 cannot be found. The pattern fixes the order as well: the
  // reading message comes first, and the error follows after an empty line.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        ReadLevelData(3, 9);
      },
      testing::ExitedWithCode(5),
      "^Reading data for level E3M9.\n\nProgram Error: \\*\\*\\* level data not found \\*\\*\\*\n");
}

TEST_F(LevelTest, RefusesLevelsThatCannotBeLoadedSoundly) {
  struct Case {
    const char* label;
    Bytes wad;
    std::string message;
  };
  // A level without THINGS, followed by one with: the later level's things
  // are not this level's.
  Wad noThings;
  // The entries are added one by one because AddLevel would supply all ten, and these levels must
  // lack one.
  noThings.Add("E1M1");
  for (const char* name :
       {"LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS", "REJECT"})
    noThings.Add(name);
  noThings.AddLevel("E1M2", fixture::Things({{1, 1, 0, 1, 7}}));
  // The last level of the file, without SECTORS.
  Wad noSectors;
  noSectors.Add("E1M1");
  for (const char* name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS"})
    noSectors.Add(name);

  Wad bigLevel;
  // Side definitions are 30 bytes each, and 32768 of them are one more than the largest signed
  // 16-bit count. Stored in such a number the count would turn into -32768, so the level has to be
  // refused before that.
  bigLevel.AddLevel("E1M1", {}, {}, Bytes(30 * 32768, 0));
  Wad beyondEnd = FullLevel();
  Bytes beyond = beyondEnd.Build();
  fixture::SetEntrySize(beyond, 2, 10000);  // THINGS runs past the end of the file
  Wad lastBeyond = FullLevel();
  Bytes sectorsBeyond = lastBeyond.Build();
  // 26 bytes is one sector, so this claims 10000 whole records, well below the limit of 32767. The
  // count check lets it pass, and the error has to come from the read itself. Only the directory's
  // size is changed; the file stays as short as it was.
  fixture::SetEntrySize(sectorsBeyond, 9, 26 * 10000);

  std::vector<Case> cases = {
      {"no THINGS before the next level", noThings.Build(), "level E1M1 has no THINGS entry"},
      {"no SECTORS at the end", noSectors.Build(), "level E1M1 has no SECTORS entry"},
      {"32768 side definitions", bigLevel.Build(),
       "too many SIDEDEFS in level E1M1 \\(32768 records; the most is 32767\\)"},
      {"things beyond the end of the file", beyond, "error reading from \"[^\"]*/main.wad\""},
      {"sectors beyond the end of the file", sectorsBeyond,
       "error reading from \"[^\"]*/main.wad\""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case overwrites the same file, so the messages can name main.wad in a single pattern,
    // with any folder before it.
    const char* name = Write("main.wad", c.wad);
    EXPECT_FATAL(
        {
          OpenMain(name);
          ReadLevelData(1, 1);
        },
        c.message);
  }
}

TEST_F(LevelTest, NegativeSizeIsAReadError) {
  // Opening a WAD file refuses negative sizes already; the loader does not
  // rely on it.
  OpenMain(Write("main.wad", FullLevel().Build()));
  // The fourth entry after the marker is VERTEXES. Minus 4 is a whole multiple of the 4-byte
  // record, so dividing would give a count of -1 with no remainder to betray it. The size is
  // changed in memory after opening, which gets it past the check made there.
  fixture::NodeAfter(FindMasterDir(MasterDir, "E1M1"), 4)->dir.size = -4;
  EXPECT_FATAL(ReadLevelData(1, 1), "error reading from \"[^\"]*/main.wad\"");
}

}  // namespace
