// Saving the loaded level as a patch WAD of one level.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "support/level_files.h"

using fixture::Bytes;
using fixture::Wad;

namespace {

class LevelSaveTest : public fixture::LevelFilesTest {};

const char* const kLevelNames[] = {"THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                   "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP"};

// Bytes that differ from entry to entry, so that a mixed-up copy shows.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(seed + i * 7 + i / 251);
  return b;
}

Wad SourceLevel(Bytes nodes = Pattern(100, 1), Bytes reject = Pattern(3, 2),
                Bytes blockmap = Pattern(50, 3)) {
  Wad w;
  w.Add("PLAYPAL", Bytes(8, 1));
  w.AddLevel("E1M1", fixture::Things({{-100, 200, 90, 3004, 7}, {5, -6, 270, 1, 24}}),
             fixture::LineDefs({{0, 1, 1, 2, 3, 0, -1}, {1, 0, 0, 0, 0, 1, -1}}),
             fixture::SideDefs(
                 {{-3, 4, "STARTAN3", "-", "BIGDOOR2", 0}, {7, 8, "A", "BB", "CCCCCCCC", -1}}),
             fixture::Vertexes({{-320, 64}, {1024, -768}}),
             fixture::Segs({{0, 1, -16384, 0, 1, 0}, {1, 0, 16384, 1, 0, 0}}),
             fixture::Vertexes({{2, 0}}), std::move(nodes),
             fixture::Sectors({{-8, 128, "FLOOR4_8", "CEIL3_5", 160, 9, 1}}), std::move(reject),
             std::move(blockmap));
  w.Add("ENDOOM", Bytes(4, 2));
  return w;
}

// The checks that every written patch passes: the acceptance test of patch
// files, the directory's layout, and the data of each entry in its place.
void CheckPatchLayout(const fixture::ReadWad& patch, const std::string& level) {
  EXPECT_EQ(patch.type, "PWAD");
  ASSERT_EQ(patch.dirsize, 11);
  ASSERT_EQ(patch.entries.size(), 11u);
  EXPECT_EQ(patch.entries[0].rawname, level + std::string(8 - level.size(), '\0'));
  EXPECT_EQ(patch.entries[0].rawname[4], '\0');
  EXPECT_EQ(patch.entries[0].start, 12);
  EXPECT_EQ(patch.entries[0].size, 0);
  int64_t offset = 12;
  for (size_t i = 1; i < 11; i++) {
    SCOPED_TRACE(patch.entries[i].name);
    EXPECT_EQ(patch.entries[i].start, offset);
    offset += patch.entries[i].size;
  }
  EXPECT_EQ(patch.dirstart, offset);
  EXPECT_EQ(patch.filesize, size_t(offset) + 11 * 16);
}

TEST_F(LevelSaveTest, WritesTheLevelAsElevenEntries) {
  Wad source = SourceLevel();
  OpenMain(Write("main.wad", source.Build()));
  Load(1, 1);
  const char* out = Path("out.wad");
  EXPECT_EQ(Save(out), "Saving data to \"" + std::string(out) + "\"...\n");

  auto patch = fixture::ReadWadFile(out);
  CheckPatchLayout(patch, "E1M1");
  auto wanted = fixture::ParseWad(source.Build());
  for (size_t i = 1; i < 11; i++) {
    SCOPED_TRACE(kLevelNames[i - 1]);
    EXPECT_EQ(patch.entries[i].rawname, wanted.entries[i + 1].rawname);
    EXPECT_EQ(patch.entries[i].data, wanted.entries[i + 1].data);
  }
  // The fixed names are NUL-padded.
  EXPECT_EQ(patch.entries[1].rawname, std::string("THINGS\0\0", 8));
  EXPECT_EQ(patch.entries[5].rawname, std::string("SEGS\0\0\0\0", 8));
  EXPECT_EQ(patch.entries[8].rawname, std::string("SECTORS\0", 8));
  // Saving reads the level and the WAD files; it changes neither.
  EXPECT_EQ(TheLevel.NumThings, 2);
  EXPECT_EQ(fixture::ReadFile(names.front()), source.Build());
  // No temporary file is left beside it.
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"main.wad", "out.wad"}));
}

TEST_F(LevelSaveTest, WritesTheRecordsAsTheyAreInMemory) {
  // The records exactly as in memory, as a save without the node builder
  // writes them (the builder's part is tested in nodebuild_test.cpp).
  setenv("VARNEL_NODEBUILDER", "none", 1);
  struct Unset {
    ~Unset() { unsetenv("VARNEL_NODEBUILDER"); }
  } unset;
  OpenMain(Write("main.wad", SourceLevel().Build()));
  Load(1, 1);
  const char* before = Path("before.wad");
  Save(before);
  // What the editor changes: positions, a segment angle, properties; and a
  // thing inserted at the end, as insertion grows the array.
  TheLevel.Vertexes[1] = {-32768, 32767};
  TheLevel.Segs[0].angle = 12345;
  std::memcpy(TheLevel.SideDefs[1].tex1, "NEWTEXTR", 8);
  TheLevel.Sectors[0].light = -1;
  TheLevel.Things = static_cast<TPtr>(ResizeMemory(TheLevel.Things, 3 * sizeof(Thing)));
  TheLevel.Things[2] = {-1, -2, 180, 2035, 4};
  TheLevel.NumThings = 3;
  const char* after = Path("after.wad");
  Save(after);

  auto patch = fixture::ReadWadFile(after);
  CheckPatchLayout(patch, "E1M1");
  EXPECT_EQ(
      patch.entries[1].data,
      fixture::Things({{-100, 200, 90, 3004, 7}, {5, -6, 270, 1, 24}, {-1, -2, 180, 2035, 4}}));
  EXPECT_EQ(patch.entries[3].data, fixture::SideDefs({{-3, 4, "STARTAN3", "-", "BIGDOOR2", 0},
                                                      {7, 8, "NEWTEXTR", "BB", "CCCCCCCC", -1}}));
  EXPECT_EQ(patch.entries[4].data, fixture::Vertexes({{-320, 64}, {-32768, 32767}}));
  EXPECT_EQ(patch.entries[5].data, fixture::Segs({{0, 1, 12345, 0, 1, 0}, {1, 0, 16384, 1, 0, 0}}));
  EXPECT_EQ(patch.entries[8].data, fixture::Sectors({{-8, 128, "FLOOR4_8", "CEIL3_5", -1, 9, 1}}));

  // The inserted thing makes THINGS 10 bytes longer and every later entry
  // starts 10 bytes later, with its size unchanged.
  auto old = fixture::ReadWadFile(before);
  EXPECT_EQ(patch.entries[1].size, old.entries[1].size + 10);
  EXPECT_EQ(patch.entries[1].start, 12);
  for (size_t i = 2; i < 11; i++) {
    SCOPED_TRACE(patch.entries[i].name);
    EXPECT_EQ(patch.entries[i].start, old.entries[i].start + 10);
    EXPECT_EQ(patch.entries[i].size, old.entries[i].size);
  }
  EXPECT_EQ(patch.entries[7].data, old.entries[7].data);
  EXPECT_EQ(patch.dirstart, old.dirstart + 10);
}

TEST_F(LevelSaveTest, CopiesEntriesOfAnySizeWhole) {
  // Around the 32768-byte chunks of the copy.
  for (size_t size : {size_t(0), size_t(1), size_t(32767), size_t(32768), size_t(32769),
                      size_t(65536), size_t(300001)}) {
    SCOPED_TRACE(size);
    Wad source = SourceLevel(Pattern(size, 11), Pattern(size / 3, 12), Pattern(size, 13));
    OpenMain(Write("main.wad", source.Build()));
    Load(1, 1);
    const char* out = Path("out.wad");
    Save(out);
    auto patch = fixture::ReadWadFile(out);
    CheckPatchLayout(patch, "E1M1");
    EXPECT_EQ(patch.entries[7].data, Pattern(size, 11));
    EXPECT_EQ(patch.entries[9].data, Pattern(size / 3, 12));
    EXPECT_EQ(patch.entries[10].data, Pattern(size, 13));
    ForgetLevelData();
    CloseWadFiles();
  }
}

TEST_F(LevelSaveTest, WritesOnlyWholeRecordsAndEmptyEntries) {
  Wad w;
  Bytes things = fixture::Things({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
  Bytes ragged = things;
  ragged.insert(ragged.end(), {1, 2, 3, 4, 5});  // 25 bytes
  w.AddLevel("E3M9", ragged);
  OpenMain(Write("main.wad", w.Build()));
  Load(3, 9);
  const char* out = Path("out.wad");
  Save(out);
  auto patch = fixture::ReadWadFile(out);
  CheckPatchLayout(patch, "E3M9");
  EXPECT_EQ(patch.entries[1].data, things);
  for (size_t i = 2; i < 11; i++) {
    EXPECT_EQ(patch.entries[i].size, 0);
    EXPECT_EQ(patch.entries[i].start, 32);  // empty entries still get their offset
  }
}

TEST_F(LevelSaveTest, CopiesFromWhereTheMasterDirectoryFindsTheEntries) {
  // The level comes from a first patch; its copied entries must come from
  // there, not from the main WAD.
  OpenMain(Write("main.wad", SourceLevel().Build()));
  Wad first;
  first.type = "PWAD";
  first.AddLevel("E1M1", fixture::Things({{9, 9, 0, 1, 7}}), {}, {}, {}, {}, {}, Pattern(40000, 21),
                 {}, Pattern(7, 22), Pattern(33000, 23));
  const char* firstName = Write("first.wad", first.Build());
  OpenPatch(firstName);
  Load(1, 1);
  const char* out = Path("second.wad");
  Save(out);
  auto patch = fixture::ReadWadFile(out);
  CheckPatchLayout(patch, "E1M1");
  EXPECT_EQ(patch.entries[1].data, fixture::Things({{9, 9, 0, 1, 7}}));
  EXPECT_EQ(patch.entries[7].data, Pattern(40000, 21));
  EXPECT_EQ(patch.entries[9].data, Pattern(7, 22));
  EXPECT_EQ(patch.entries[10].data, Pattern(33000, 23));
  // Every entry is the first patch's again.
  auto firstRead = fixture::ReadWadFile(firstName);
  for (size_t i = 0; i < 11; i++) {
    EXPECT_EQ(patch.entries[i].rawname, firstRead.entries[i].rawname);
    EXPECT_EQ(patch.entries[i].data, firstRead.entries[i].data);
  }
}

TEST_F(LevelSaveTest, CopiedEntriesKeepTheirNamesAsStored) {
  OpenMain(Write("main.wad", SourceLevel().Build()));
  Load(1, 1);
  auto rename = [](int position, const char* name) {
    MDirPtr node = fixture::NodeAfter(TheLevel.Level, position);
    ASSERT_NE(node, nullptr);
    std::memcpy(node->dir.name, name, sizeof node->dir.name);
  };
  // Other names at the copied positions, with bytes after a NUL.
  rename(7, "GLNODES\0");
  rename(9, "REJ\0x\0yz");
  rename(10, "BLOCKMAX");
  // Those at the positions of the loaded entries are written with the
  // fixed names.
  rename(1, "XTHINGS\0");
  const char* out = Path("out.wad");
  Save(out);
  auto patch = fixture::ReadWadFile(out);
  EXPECT_EQ(patch.entries[7].rawname, std::string("GLNODES\0", 8));
  EXPECT_EQ(patch.entries[9].rawname, std::string("REJ\0x\0yz", 8));
  EXPECT_EQ(patch.entries[10].rawname, "BLOCKMAX");
  EXPECT_EQ(patch.entries[1].rawname, std::string("THINGS\0\0", 8));
}

TEST_F(LevelSaveTest, SavedPatchLoadsBackTheSameLevel) {
  OpenMain(Write("main.wad", SourceLevel().Build()));
  Load(1, 1);
  TheLevel.Things[0].xpos = 777;
  auto saved = fixture::CurrentLevel();
  const char* out = Path("out.wad");
  Save(out);
  ForgetLevelData();
  OpenPatch(out);  // would end the program if the patch were not acceptable
  Load(1, 1);
  EXPECT_EQ(TheLevel.Level->wadfile->filename, out);
  EXPECT_EQ(fixture::CurrentLevel(), saved);
  EXPECT_EQ(TheLevel.Things[0].xpos, 777);
}

TEST_F(LevelSaveTest, ReplacesAnExistingFileOnlyWhenComplete) {
  const char* out = Write("out.wad", Bytes{'o', 'l', 'd'});
  // Another user's file, where the system lets us make it one: replaced, it
  // is still theirs.
  const bool privileged = geteuid() == 0;
  if (privileged) {
    ASSERT_EQ(chown(out, 4321, 8765), 0);
  }
  chmod(out, 0640);
  OpenMain(Write("main.wad", SourceLevel().Build()));
  Load(1, 1);
  Save(out);
  CheckPatchLayout(fixture::ReadWadFile(out), "E1M1");
  struct stat st;
  ASSERT_EQ(stat(out, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  if (privileged) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
  }

  // A save that fails on the way leaves the old file as it was and no
  // temporary file: here a copied entry runs past the end of its file.
  Wad::WriteFile(out, Bytes{'o', 'l', 'd'});
  CloseWadFiles();
  ForgetLevelData();
  Bytes broken = SourceLevel().Build();
  fixture::SetEntrySize(broken, 1 + 10, 5000);  // BLOCKMAP
  OpenMain(Write("broken.wad", broken));
  Load(1, 1);
  EXPECT_FATAL(SaveLevelData(out), "error reading from \"[^\"]*/broken.wad\"");
  EXPECT_EQ(fixture::ReadFile(out), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"broken.wad", "main.wad", "out.wad"}));
}

TEST_F(LevelSaveTest, RefusesBeforeWritingAnything) {
  // The level is the last thing in the file, with only nine entries after
  // its marker (no BLOCKMAP).
  Wad shortLevel;
  shortLevel.Add("E1M1");
  for (int i = 0; i < 9; i++) shortLevel.Add(kLevelNames[i]);
  const char* shortName = Write("short.wad", shortLevel.Build());
  const char* out = Path("out.wad");
  EXPECT_FATAL(
      {
        OpenMain(shortName);
        ReadLevelData(1, 1);
        SaveLevelData(out);
      },
      "level E1M1 has fewer than ten entries after it in the master directory");
  EXPECT_FALSE(std::filesystem::exists(out));

  // The patch would be one of the open WAD files, under another name.
  Bytes mainBytes = SourceLevel().Build();
  const char* main = Write("main.wad", mainBytes);
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink(dir / "main.wad", dir / "link.wad");
  std::filesystem::create_hard_link(dir / "main.wad", dir / "alias.wad");
  for (std::string other : {(dir / "sub" / ".." / "main.wad").string(), (dir / "link.wad").string(),
                            (dir / "alias.wad").string()}) {
    SCOPED_TRACE(other);
    EXPECT_FATAL(
        {
          OpenMain(main);
          ReadLevelData(1, 1);
          SaveLevelData(other.c_str());
        },
        "File \"" + other + "\" is opened and cannot be overwritten");
    EXPECT_EQ(fixture::ReadFile(main), mainBytes);
  }

  // A file that cannot be made.
  const char* nowhere = Path("no/such/folder/out.wad");
  EXPECT_FATAL(
      {
        OpenMain(main);
        ReadLevelData(1, 1);
        SaveLevelData(nowhere);
      },
      "Unable to open file \"" + std::string(nowhere) + "\"");
  EXPECT_EQ(FilesInDir(),
            (std::vector<std::string>{"alias.wad", "link.wad", "main.wad", "short.wad", "sub"}));

  // A name that differs only in case is another file here, and is saved.
  const std::string shouted = (dir / "MAIN.WAD").string();
  OpenMain(main);
  Load(1, 1);
  Save(shouted.c_str());
  EXPECT_EQ(fixture::ReadWadFile(shouted).entries.size(), 11u);
  EXPECT_EQ(fixture::ReadFile(main), mainBytes);
}

}  // namespace
