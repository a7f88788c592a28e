// Loading and saving every level of Freedoom's IWAD, a real main WAD that
// nobody here wrote.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/memory.h"
#include "support/level_files.h"

using fixture::Bytes;

namespace {

const char* const kEntryNames[] = {"THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                   "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP"};
const size_t kRecordSize[] = {10, 14, 30, 4, 12, 4, 0, 26, 0, 0};

// An IWAD as the tests' own reader sees it, each read once.
const fixture::ReadWad& Iwad(const char* path) {
  static std::map<std::string, fixture::ReadWad> wads;
  auto it = wads.find(path);
  if (it == wads.end()) it = wads.emplace(path, fixture::ReadWadFile(path)).first;
  return it->second;
}

// The index of the marker of `level` in an IWAD's directory.
size_t MarkerIndex(const fixture::ReadWad& wad, const std::string& level) {
  for (size_t i = 0; i < wad.entries.size(); i++)
    if (wad.entries[i].name == level) return i;
  throw std::runtime_error("no level " + level + " in the IWAD");
}

// The source entry, cut to whole records as the loader reads it.
Bytes WholeRecords(const Bytes& data, size_t recordSize) {
  if (recordSize == 0) return data;
  return Bytes(data.begin(), data.begin() + std::ptrdiff_t(data.size() / recordSize * recordSize));
}

// A level of one of Freedoom's IWADs: ExMy of freedoom1.wad, or with game 0
// MAPnn of freedoom2.wad, Freedoom's DOOM II IWAD.
struct LevelId {
  int game, level;
  const char* Wad() const { return game == 0 ? FREEDOOM2_WAD : FREEDOOM_WAD; }
  std::string Name() const {
    if (game == 0) return std::string("MAP") + (level < 10 ? "0" : "") + std::to_string(level);
    return "E" + std::to_string(game) + "M" + std::to_string(level);
  }
};

class FreedoomLevelTest : public fixture::LevelFilesTest,
                          public testing::WithParamInterface<LevelId> {};

TEST_P(FreedoomLevelTest, SavesTheLevelByteForByteAndLoadsItBack) {
  const LevelId id = GetParam();
  const std::string name = id.Name();
  const fixture::ReadWad& source = Iwad(id.Wad());
  OpenMain(id.Wad());
  EXPECT_EQ(MapLevels, id.game == 0);
  EXPECT_EQ(Load(id.game, id.level), "Reading data for level " + name + ".\n");
  // The bounds take in every vertex and the origin.
  for (int16_t n = 0; n < TheLevel.NumVertexes; n++) {
    ASSERT_LE(TheLevel.MinX, TheLevel.Vertexes[n].x);
    ASSERT_GE(TheLevel.MaxX, TheLevel.Vertexes[n].x);
    ASSERT_LE(TheLevel.MinY, TheLevel.Vertexes[n].y);
    ASSERT_GE(TheLevel.MaxY, TheLevel.Vertexes[n].y);
  }
  EXPECT_LE(TheLevel.MinX, 0);
  EXPECT_GE(TheLevel.MaxY, 0);
  auto loaded = fixture::CurrentLevel();

  const char* out = Path(name + ".wad");
  Save(out);
  auto patch = fixture::ReadWadFile(out);
  // The acceptance test of patch files; the marker is the level's name,
  // NUL-padded to 8 bytes.
  EXPECT_EQ(patch.type, "PWAD");
  ASSERT_EQ(patch.dirsize, 11);
  EXPECT_EQ(patch.entries[0].rawname, name + std::string(8 - name.size(), '\0'));
  EXPECT_EQ(patch.entries[0].size, 0);
  // Each entry is the IWAD's, in the IWAD's order, byte for byte.
  size_t marker = MarkerIndex(source, name);
  int64_t offset = 12;
  for (size_t i = 1; i < 11; i++) {
    SCOPED_TRACE(kEntryNames[i - 1]);
    const auto& entry = source.entries[marker + i];
    EXPECT_EQ(patch.entries[i].rawname, entry.rawname);
    EXPECT_EQ(patch.entries[i].start, offset);
    EXPECT_EQ(patch.entries[i].data, WholeRecords(entry.data, kRecordSize[i - 1]));
    offset += patch.entries[i].size;
  }
  EXPECT_EQ(patch.dirstart, offset);

  // Laid over the IWAD, the patch gives the same level again.
  ForgetLevelData();
  OpenPatch(out);
  Load(id.game, id.level);
  EXPECT_EQ(TheLevel.Level->wadfile->filename, std::string(out));
  EXPECT_EQ(fixture::CurrentLevel(), loaded);
}

std::vector<LevelId> AllLevels() {
  std::vector<LevelId> levels;
  for (int game = 1; game <= 4; game++)
    for (int level = 1; level <= 9; level++) levels.push_back({game, level});
  for (int map = 1; map <= 32; map++) levels.push_back({0, map});
  return levels;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, FreedoomLevelTest, testing::ValuesIn(AllLevels()),
                         [](const testing::TestParamInfo<LevelId>& info) {
                           return info.param.Name();
                         });

class FreedoomPatchTest : public fixture::LevelFilesTest {};

TEST_F(FreedoomPatchTest, AnInsertedThingMovesEveryLaterEntry) {
  OpenMain(FREEDOOM_WAD);
  Load(1, 5);  // the largest side definitions: 294930 bytes
  ASSERT_EQ(TheLevel.NumSideDefs, 9831);
  const char* before = Path("before.wad");
  Save(before);
  TheLevel.Things = static_cast<TPtr>(
      ResizeMemory(TheLevel.Things, size_t(TheLevel.NumThings + 1) * sizeof(Thing)));
  TheLevel.Things[TheLevel.NumThings++] = {128, -64, 270, 3004, 7};
  const char* after = Path("after.wad");
  Save(after);

  auto a = fixture::ReadWadFile(before), b = fixture::ReadWadFile(after);
  EXPECT_EQ(b.entries[1].size, a.entries[1].size + 10);
  Bytes grown = a.entries[1].data;
  for (int v : {128, -64, 270, 3004, 7}) fixture::Put16(grown, v);
  EXPECT_EQ(b.entries[1].data, grown);
  for (size_t i = 2; i < 11; i++) {
    SCOPED_TRACE(b.entries[i].name);
    EXPECT_EQ(b.entries[i].start, a.entries[i].start + 10);
    EXPECT_EQ(b.entries[i].data, a.entries[i].data);
  }
}

TEST_F(FreedoomPatchTest, ALevelFromAPatchCopiesFromThatPatch) {
  OpenMain(FREEDOOM_WAD);
  Load(2, 5);
  TheLevel.Things[0].xpos = static_cast<int16_t>(TheLevel.Things[0].xpos + 32);
  const char* first = Path("first.wad");
  Save(first);
  ForgetLevelData();
  OpenPatch(first);
  WadPtr firstWad = nullptr;
  for (WadPtr w = WadFileList; w; w = w->next)
    if (w->filename == first) firstWad = w;
  ASSERT_NE(firstWad, nullptr);

  Load(2, 5);
  for (int position : {7, 9, 10})
    EXPECT_EQ(fixture::NodeAfter(TheLevel.Level, position)->wadfile, firstWad);
  const char* second = Path("second.wad");
  Save(second);
  EXPECT_EQ(fixture::ReadFile(second), fixture::ReadFile(first));
}

TEST_F(FreedoomPatchTest, TheProgramAcceptsASavedPatch) {
  OpenMain(FREEDOOM_WAD);
  Load(3, 4);
  TheLevel.Vertexes[0].x = static_cast<int16_t>(TheLevel.Vertexes[0].x + 8);
  const char* out = Path("e3m4.wad");
  Save(out);
  auto r = fixture::RunProgram(fixture::VarnelBinary(), {FREEDOOM_WAD, out}, "QUIT\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(std::string("Loading patch WAD file: ") + out + "...\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Program Error"), std::string::npos) << r.out;
}

// Patches saved from the levels of both IWADs, given to the program: each is
// laid over the main WAD of its kind and shown by WADS with its level, and
// refused over the other kind with the usual message.
TEST_F(FreedoomPatchTest, SavedPatchesAreTakenOverTheirKindOfMainWadOnly) {
  OpenMain(FREEDOOM2_WAD);
  Load(0, 13);
  TheLevel.Things[0].angle = static_cast<int16_t>(TheLevel.Things[0].angle == 90 ? 180 : 90);
  const char* map13 = Path("map13.wad");
  Save(map13);
  ForgetLevelData();
  CloseWadFiles();
  OpenMain(FREEDOOM_WAD);
  Load(4, 2);
  const char* e4m2 = Path("e4m2.wad");
  Save(e4m2);

  auto r = fixture::RunProgram(fixture::VarnelBinary(), {FREEDOOM2_WAD, map13}, "W\nQ\n");
  EXPECT_EQ(r.status, 0) << r.out;
  char line[300];
  std::snprintf(line, sizeof line, "%-20s  PWAD  (Patch wad file for map 13)\n", map13);
  EXPECT_NE(r.out.find(std::string(FREEDOOM2_WAD) + "  IWAD  (Main wad file)\n" + line),
            std::string::npos)
      << r.out;

  r = fixture::RunProgram(fixture::VarnelBinary(), {FREEDOOM_WAD, e4m2}, "W\nQ\n");
  EXPECT_EQ(r.status, 0) << r.out;
  std::snprintf(line, sizeof line, "%-20s  PWAD  (Patch wad file for game 4 level 2)\n", e4m2);
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;

  for (auto [main, patch] : {std::pair{FREEDOOM_WAD, map13}, std::pair{FREEDOOM2_WAD, e4m2}}) {
    r = fixture::RunProgram(fixture::VarnelBinary(), {main, patch}, "W\nQ\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_TRUE(r.out.ends_with(std::string("Loading patch WAD file: ") + patch +
                                "...\n\nProgram Error: *** " + patch +
                                "\" is not a understandable PWAD file ***\n"))
        << r.out;
  }
}

}  // namespace
