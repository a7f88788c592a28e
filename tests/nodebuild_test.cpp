// Saving a level whose geometry changed: the node builder rebuilds SEGS,
// SSECTORS, NODES, BLOCKMAP and REJECT in the saved patch, and whatever goes
// wrong with it, the level is still saved as loaded.
#include "level/nodebuild.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/play.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "level/level.h"
#include "level/records.h"
#include "level/undo.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/bsp_check.h"
#include "support/engine.h"
#include "support/level_files.h"
#include "support/rooms.h"
#include "wad/masterdir.h"
#include "wad/output.h"

using fixture::Bytes;
using fixture::Wad;

namespace {

const char* const kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

// The level after the marker `name` of a WAD file.
fixture::BspLevel LevelOf(const fixture::ReadWad& wad, const std::string& name) {
  for (size_t i = 0; i < wad.entries.size(); i++)
    if (wad.entries[i].name == name) return fixture::ParseBspLevel(wad.entries, i);
  ADD_FAILURE() << "no level " << name;
  return {};
}

bool IsLevelName(const std::string& n) {
  return (n.size() == 4 && n[0] == 'E' && n[2] == 'M') ||
         (n.size() == 5 && n.compare(0, 3, "MAP") == 0);
}

TEST(BspCheck, HoldsForEveryFreedoomLevelAsShipped) {
  for (const char* path : {FREEDOOM_WAD, kFreedoom2}) {
    auto wad = fixture::ReadWadFile(path);
    int levels = 0;
    for (size_t i = 0; i < wad.entries.size(); i++) {
      const std::string& name = wad.entries[i].name;
      if (!IsLevelName(name)) continue;
      SCOPED_TRACE(name);
      auto agreement =
          fixture::CheckBspAgreesWithLines(fixture::ParseBspLevel(wad.entries, i), 3000, 16);
      EXPECT_GT(agreement.points, 250);
      // Freedoom's E2M5 as shipped has a sector whose lines do not close
      // (sector 763 runs into sector 718's surroundings at y = 1744): a few
      // points there have no single sector by the lines.
      if (std::string(path) == FREEDOOM_WAD && name == "E2M5")
        EXPECT_LE(agreement.disagree, 6) << agreement.first;
      else
        EXPECT_EQ(agreement.disagree, 0) << agreement.first;
      levels++;
    }
    EXPECT_EQ(levels, std::string(path) == kFreedoom2 ? 32 : 36);
  }
}

TEST(BspCheck, FindsABspThatNoLongerFitsTheLines) {
  // A room split in two sectors by a line at x = 128, with the BSP built
  // for it; the line moved to x = 192 leaves points between 128 and 192 in
  // the wrong sector.
  auto room = [](int split) {
    fixture::BspLevel l;
    l.vx = {0, 256, 256, 0, split, split};
    l.vy = {0, 0, 256, 256, 0, 256};
    // Outer walls (front sides inside), the split line with the left
    // sector 0 at its back and the right sector 1 at its front.
    l.lines = {{0, 4, {0, -1}}, {4, 1, {1, -1}}, {1, 2, {1, -1}}, {2, 5, {1, -1}},
               {5, 3, {0, -1}}, {3, 0, {0, -1}}, {4, 5, {2, 3}}};
    l.sideSector = {0, 1, 1, 0};
    l.segs = {{6, 0}, {6, 1}};
    l.ssectors = {{1, 0}, {1, 1}};
    l.nodes = {{128, 0, 0, 256, {0x8000u, 0x8001u}}};  // front: x > 128
    return l;
  };
  EXPECT_EQ(fixture::CheckBspAgreesWithLines(room(128), 200).disagree, 0);
  auto moved = fixture::CheckBspAgreesWithLines(room(192), 200);
  EXPECT_GT(moved.disagree, 0);
  EXPECT_LT(moved.disagree, moved.points);
}

// ---------------------------------------------------------------------------

class NodeBuildTest : public fixture::LevelFilesTest {
 protected:
  void SetUp() override {
    LevelFilesTest::SetUp();
    unsetenv("VARNEL_NODEBUILDER");
    NodeBuilderTimeLimit = 60000;
  }
  void TearDown() override {
    unsetenv("VARNEL_NODEBUILDER");
    NodeBuilderTimeLimit = 60000;
    LevelFilesTest::TearDown();
  }
  // A shell script standing in for the builder, in its own folder so that
  // FilesInDir sees only what saving made.
  std::string Builder(const std::string& name, const std::string& body) {
    auto bin = dir.parent_path() / (dir.filename().string() + "_bin");
    std::filesystem::create_directories(bin);
    binDirs.push_back(bin);
    auto path = bin / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path.string();
  }
  void UseBuilder(const std::string& program) { setenv("VARNEL_NODEBUILDER", program.c_str(), 1); }
  // The bytes of the loaded level saved as loaded, without a rebuild.
  Bytes SavedAsLoaded() {
    const char* chosen = getenv("VARNEL_NODEBUILDER");
    std::string before = chosen ? chosen : "";
    setenv("VARNEL_NODEBUILDER", "none", 1);
    const char* path = Path("as-loaded.wad");
    Save(path);
    Bytes bytes = fixture::ReadFile(path);
    std::filesystem::remove(path);
    if (chosen)
      setenv("VARNEL_NODEBUILDER", before.c_str(), 1);
    else
      unsetenv("VARNEL_NODEBUILDER");
    return bytes;
  }
  ~NodeBuildTest() override {
    for (auto& b : binDirs) std::filesystem::remove_all(b);
  }

  // Freedoom's E1M1 with the west wall of the start room dragged 128 units
  // further west, as dragging its two vertexes does.
  int LoadE1M1WithWallMoved() {
    OpenMain(FREEDOOM_WAD);
    Load(1, 1);
    return MoveStartRoomWall(-128);
  }
  std::vector<std::filesystem::path> binDirs;

 public:
  // The wall behind the player's start (the nearest line crossed going west
  // from the start, as the start faces east), moved by dx.
  static int MoveStartRoomWall(int dx) { return MoveLineBeside(false, dx); }
  // The nearest line crossed going east from the start, moved by dx.
  static int MoveLineInFront(int dx) { return MoveLineBeside(true, dx); }
  // Returns the line's new x.
  static int MoveLineBeside(bool east, int dx) {
    int px = 0, py = 0;
    for (int n = 0; n < TheLevel.NumThings; n++)
      if (TheLevel.Things[n].type == 1) px = TheLevel.Things[n].xpos, py = TheLevel.Things[n].ypos;
    int best = -1;
    double bestDistance = 1e9;
    for (int n = 0; n < TheLevel.NumLineDefs; n++) {
      const Vertex &a = TheLevel.Vertexes[TheLevel.LineDefs[n].start],
                   &b = TheLevel.Vertexes[TheLevel.LineDefs[n].end];
      if ((a.y > py) == (b.y > py)) continue;
      double x = a.x + double(py - a.y) * (b.x - a.x) / (b.y - a.y);
      double distance = east ? x - px : px - x;
      if (distance > 0 && distance < bestDistance) bestDistance = distance, best = n;
    }
    if (best < 0) throw std::runtime_error("no line beside the player's start");
    Vertex &a = TheLevel.Vertexes[TheLevel.LineDefs[best].start],
           &b = TheLevel.Vertexes[TheLevel.LineDefs[best].end];
    EXPECT_EQ(a.x, b.x) << "the line runs north-south";
    a.x = int16_t(a.x + dx);
    b.x = int16_t(b.x + dx);
    return a.x;
  }
};

// A room whose first line has no length and whose first vertex no line
// uses; the lines use the vertexes out of order, and there is an unused
// side definition and sector: zdbsp renumbers the vertexes, drops the line
// and, without -q, the unused side and sector. Its derived data is a single
// segment in a single sub-sector: a level with none counts as needing a
// rebuild whatever changed.
Wad RoomLevel() {
  Wad w;
  w.AddLevel("E2M3", fixture::Things({{64, 64, 0, 1, 7}}),
             fixture::LineDefs({{5, 5, 1, 0, 0, 0, -1},
                                {2, 3, 1, 0, 0, 1, -1},
                                {3, 4, 1, 0, 0, 2, -1},
                                {4, 1, 1, 0, 0, 3, -1},
                                {1, 2, 1, 0, 0, 4, -1},
                                {6, 7, 0, 0, 0, 5, 6},
                                {7, 8, 0, 0, 0, 7, 8},
                                {8, 9, 0, 0, 0, 9, 10},
                                {9, 6, 0, 0, 0, 11, 12}}),
             fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "STARTAN3", 0},
                                {0, 0, "-", "-", "-", 1},
                                {0, 0, "-", "-", "-", 0},
                                {0, 0, "-", "-", "-", 1},
                                {0, 0, "-", "-", "-", 0},
                                {0, 0, "-", "-", "-", 1},
                                {0, 0, "-", "-", "-", 0},
                                {0, 0, "-", "-", "-", 1},
                                {0, 0, "-", "-", "-", 0},
                                {0, 0, "-", "-", "BROWN1", 2}}),
             fixture::Vertexes({{999, 999},
                                {0, 0},
                                {0, 512},
                                {512, 512},
                                {512, 0},
                                {64, 64},
                                {256, 128},
                                {256, 384},
                                {384, 384},
                                {384, 128}}),
             fixture::Segs({{2, 3, 16384, 1, 0, 0}}), Bytes{1, 0, 0, 0}, {},
             fixture::Sectors({{0, 128, "FLAT1", "FLAT1", 160, 0, 0},
                               {16, 128, "FLAT1", "FLAT1", 160, 0, 0},
                               {0, 128, "FLAT1", "FLAT1", 160, 0, 0}}),
             {}, {});
  return w;
}

// The entries of a saved patch by name.
const Bytes& EntryOf(const fixture::ReadWad& w, const std::string& name) {
  for (auto& e : w.entries)
    if (e.name == name) return e.data;
  throw std::runtime_error("no entry " + name);
}

TEST_F(NodeBuildTest, AMovedWallIsRebuiltIntoTheBsp) {
  // The wall behind the start moved out, and the step in front of it (a
  // line between two sectors) moved east, so that the BSP as loaded puts
  // the strip between its old and new place in the wrong sector.
  LoadE1M1WithWallMoved();
  MoveLineInFront(48);
  Bytes things = fixture::RecordBytes(TheLevel.Things, TheLevel.NumThings),
        lines = fixture::RecordBytes(TheLevel.LineDefs, TheLevel.NumLineDefs),
        sides = fixture::RecordBytes(TheLevel.SideDefs, TheLevel.NumSideDefs),
        verts = fixture::RecordBytes(TheLevel.Vertexes, TheLevel.NumVertexes),
        sectors = fixture::RecordBytes(TheLevel.Sectors, TheLevel.NumSectors);
  const int16_t sectorCount = TheLevel.NumSectors;

  // Saved the old way, the BSP no longer fits the lines.
  setenv("VARNEL_NODEBUILDER", "none", 1);
  const char* old = Path("old.wad");
  EXPECT_EQ(Save(old), "Saving data to \"" + std::string(old) + "\"...\n");
  auto oldCheck =
      fixture::CheckBspAgreesWithLines(LevelOf(fixture::ReadWadFile(old), "E1M1"), 40000, 16);
  EXPECT_GT(oldCheck.disagree, 0);

  unsetenv("VARNEL_NODEBUILDER");
  const char* out = Path("new.wad");
  EXPECT_EQ(Save(out),
            "Saving data to \"" + std::string(out) + "\"...\nBuilding nodes for level E1M1...\n");
  auto patch = fixture::ReadWadFile(out);
  auto check = fixture::CheckBspAgreesWithLines(LevelOf(patch, "E1M1"), 40000, 16);
  EXPECT_GT(check.points, 10000);
  EXPECT_EQ(check.disagree, 0) << check.first;

  // The level's own records are as the editor had them, the vertexes
  // numbered as before with the builder's split points after them; REJECT
  // is all zeros; every derived entry was rebuilt.
  ASSERT_EQ(patch.entries.size(), 11u);
  EXPECT_EQ(patch.entries[0].rawname, std::string("E1M1\0\0\0\0", 8));
  EXPECT_EQ(EntryOf(patch, "THINGS"), things);
  EXPECT_EQ(EntryOf(patch, "LINEDEFS"), lines);
  EXPECT_EQ(EntryOf(patch, "SIDEDEFS"), sides);
  EXPECT_EQ(EntryOf(patch, "SECTORS"), sectors);
  const Bytes& newVerts = EntryOf(patch, "VERTEXES");
  ASSERT_GT(newVerts.size(), verts.size());
  EXPECT_TRUE(std::equal(verts.begin(), verts.end(), newVerts.begin()));
  EXPECT_EQ(EntryOf(patch, "REJECT"), Bytes((sectorCount * sectorCount + 7) / 8, 0));
  auto source = fixture::ReadWadFile(old);
  for (const char* name : {"SEGS", "SSECTORS", "NODES", "BLOCKMAP"})
    EXPECT_NE(EntryOf(patch, name), EntryOf(source, name)) << name;
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"new.wad", "old.wad"}));

  // The level in memory is now the level in the file: saved again over the
  // patch, without a further change, it is the same file.
  EXPECT_EQ(fixture::RecordBytes(TheLevel.Vertexes, TheLevel.NumVertexes), newVerts);
  EXPECT_EQ(fixture::RecordBytes(TheLevel.Segs, TheLevel.NumSegs), EntryOf(patch, "SEGS"));
  EXPECT_EQ(fixture::RecordBytes(TheLevel.SSectors, TheLevel.NumSSectors),
            EntryOf(patch, "SSECTORS"));
  MarkLevelGeometrySaved();
  OpenPatch(out);
  const char* again = Path("again.wad");
  EXPECT_EQ(Save(again), "Saving data to \"" + std::string(again) + "\"...\n");
  EXPECT_EQ(fixture::ReadFile(again), fixture::ReadFile(out));

  // The rebuilt patch is laid over the master directory and loads again,
  // with the level as saved.
  ForgetLevelData();
  Load(1, 1);
  EXPECT_EQ(fixture::RecordBytes(TheLevel.LineDefs, TheLevel.NumLineDefs), lines);
  EXPECT_EQ(fixture::RecordBytes(TheLevel.Vertexes, TheLevel.NumVertexes), newVerts);
  EXPECT_FALSE(LevelGeometryChanged());
}

// A DOOM II map is rebuilt as an episode's level is: the builder is given
// its MAPnn name, and the saved patch is a MAPnn level whose BSP fits the
// moved lines and which loads again over the main WAD.
TEST_F(NodeBuildTest, AMovedWallOfADoom2MapIsRebuiltIntoTheBsp) {
  OpenMain(FREEDOOM2_WAD);
  Load(0, 1);
  MoveStartRoomWall(-64);
  MoveLineInFront(32);
  const Bytes lines = fixture::RecordBytes(TheLevel.LineDefs, TheLevel.NumLineDefs);
  const char* out = Path("map01.wad");
  EXPECT_EQ(Save(out),
            "Saving data to \"" + std::string(out) + "\"...\nBuilding nodes for level MAP01...\n");
  auto patch = fixture::ReadWadFile(out);
  ASSERT_EQ(patch.entries.size(), 11u);
  EXPECT_EQ(patch.entries[0].rawname, std::string("MAP01\0\0\0", 8));
  EXPECT_EQ(EntryOf(patch, "LINEDEFS"), lines);
  auto check = fixture::CheckBspAgreesWithLines(LevelOf(patch, "MAP01"), 40000, 16);
  EXPECT_GT(check.points, 10000);
  EXPECT_EQ(check.disagree, 0) << check.first;

  ForgetLevelData();
  OpenPatch(out);
  Load(0, 1);
  EXPECT_EQ(TheLevel.Level->wadfile->filename, std::string(out));
  EXPECT_EQ(fixture::RecordBytes(TheLevel.LineDefs, TheLevel.NumLineDefs), lines);
  EXPECT_FALSE(LevelGeometryChanged());
}

TEST_F(NodeBuildTest, AnEditOfThingsOrPropertiesKeepsTheBytesAsLoaded) {
  OpenMain(FREEDOOM_WAD);
  Load(1, 1);
  TheLevel.Things[3].xpos = int16_t(TheLevel.Things[3].xpos + 64);
  TheLevel.Things[0].angle = 180;
  TheLevel.LineDefs[10].flags1 = 1;
  std::memcpy(TheLevel.SideDefs[5].tex3, "STARTAN3", 8);
  TheLevel.Sectors[2].floorh = int16_t(TheLevel.Sectors[2].floorh + 8);
  TheLevel.Segs[7].angle = 1234;  // a drag and drop back turns a vertex's segments
  const char* out = Path("things.wad");
  EXPECT_EQ(Save(out), "Saving data to \"" + std::string(out) + "\"...\n");
  setenv("VARNEL_NODEBUILDER", "none", 1);
  const char* none = Path("none.wad");
  Save(none);
  EXPECT_EQ(fixture::ReadFile(out), fixture::ReadFile(none));
}

TEST_F(NodeBuildTest, KeepsTheEditorsNumberingOfVertexesAndLines) {
  // None of the builder's renumbering may show in the saved level.
  Wad w = RoomLevel();
  OpenMain(Write("main.wad", w.Build()));
  Load(2, 3);
  TheLevel.Vertexes[8].x = 448;  // a side of the inner sector, moved
  TheLevel.Vertexes[9].x = 448;
  Bytes lines = fixture::RecordBytes(TheLevel.LineDefs, TheLevel.NumLineDefs),
        verts = fixture::RecordBytes(TheLevel.Vertexes, TheLevel.NumVertexes),
        sides = fixture::RecordBytes(TheLevel.SideDefs, TheLevel.NumSideDefs);
  const char* out = Path("out.wad");
  EXPECT_EQ(Save(out),
            "Saving data to \"" + std::string(out) + "\"...\nBuilding nodes for level E2M3...\n");
  auto patch = fixture::ReadWadFile(out);
  EXPECT_EQ(EntryOf(patch, "LINEDEFS"), lines);
  EXPECT_EQ(EntryOf(patch, "SIDEDEFS"), sides);
  EXPECT_EQ(EntryOf(patch, "SECTORS").size(), 3u * 26);
  const Bytes& newVerts = EntryOf(patch, "VERTEXES");
  ASSERT_GE(newVerts.size(), verts.size());
  EXPECT_TRUE(std::equal(verts.begin(), verts.end(), newVerts.begin()));
  auto level = LevelOf(patch, "E2M3");
  auto check = fixture::CheckBspAgreesWithLines(level, 1000);
  EXPECT_GT(check.points, 150);
  EXPECT_EQ(check.disagree, 0) << check.first;
  // No segment belongs to the line of no length; the blockmap lists lines
  // by the editor's numbers (the inner sector's last side is number 8,
  // which the builder numbers 7).
  for (auto& seg : level.segs) EXPECT_NE(seg.line, 0);
  const Bytes& blockmap = EntryOf(patch, "BLOCKMAP");
  bool listsDivider = false;
  for (size_t at = 8; at + 2 <= blockmap.size(); at += 2)
    listsDivider = listsDivider || fixture::Get16(blockmap, at) == 8;
  EXPECT_TRUE(listsDivider);
}

// Builders that fail in every way: the level is saved as loaded, one line
// names the cause, no temporary file is left.
struct FailingBuilder {
  const char* label;
  const char* script;  // nullptr: the named program does not exist
  const char* cause;   // what the console line names
};
const FailingBuilder kFailing[] = {
    {"missing", nullptr, "%s not found"},
    {"fails", "exit 3", "%s failed (exit status 3)"},
    {"crashes", "kill -SEGV $$", "%s crashed (signal 11)"},
    {"writes nothing", "exit 0", "%s wrote no level"},
    {"writes garbage",
     "while [ $# -gt 1 ]; do [ \"$1\" = -o ] && out=$2; shift; done; echo junk > \"$out\"",
     "%s wrote no level"},
    {"drops the blockmap", "exec zdbsp -b \"$@\"", "%s wrote no BLOCKMAP"},
    {"empties the reject", "exec zdbsp \"$@\" -r", "%s wrote no REJECT"},
    {"writes extended nodes", "exec zdbsp -X \"$@\"", "%s wrote no vanilla nodes"},
    {"prunes sides and sectors",
     "for a; do shift; [ \"$a\" = -q ] || set -- \"$@\" \"$a\"; done; exec zdbsp \"$@\"",
     "%s changed the SIDEDEFS"},
};

TEST_F(NodeBuildTest, AFailingBuilderLeavesTheLevelSavedAsLoaded) {
  OpenMain(Write("main.wad", RoomLevel().Build()));
  Load(2, 3);
  TheLevel.Vertexes[8].x = 448;
  TheLevel.Vertexes[9].x = 448;
  const Bytes wanted = SavedAsLoaded();
  for (const FailingBuilder& f : kFailing) {
    SCOPED_TRACE(f.label);
    std::string program =
        f.script ? Builder("builder", f.script) : (dir / "no-such-builder").string();
    UseBuilder(program);
    const char* out = Path("out.wad");
    char cause[512];
    std::snprintf(cause, sizeof cause, f.cause, program.c_str());
    EXPECT_EQ(Save(out), "Saving data to \"" + std::string(out) +
                             "\"...\nBuilding nodes for level E2M3...\n[Nodes not rebuilt (" +
                             cause + "): the level may not play right.]\n");
    EXPECT_EQ(fixture::ReadFile(out), wanted);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"main.wad", "out.wad"}));
    std::filesystem::remove(out);
  }
  // A program that cannot be started.
  std::string program = Builder("not-executable", "exit 0");
  chmod(program.c_str(), 0644);
  UseBuilder(program);
  const char* out = Path("out.wad");
  EXPECT_EQ(Save(out), "Saving data to \"" + std::string(out) +
                           "\"...\nBuilding nodes for level E2M3...\n[Nodes not rebuilt (" +
                           program + " could not be started): the level may not play right.]\n");
  EXPECT_EQ(fixture::ReadFile(out), wanted);
}

TEST_F(NodeBuildTest, ABuilderThatRunsTooLongIsKilled) {
  OpenMain(FREEDOOM_WAD);
  Load(1, 1);
  MoveStartRoomWall(-64);
  const Bytes wanted = SavedAsLoaded();
  const std::string pidFile = (dir.parent_path() / (dir.filename().string() + "_pid")).string();
  UseBuilder(Builder("slow", "echo $$ > " + pidFile + "; exec sleep 30"));
  NodeBuilderTimeLimit = 300;
  const char* out = Path("out.wad");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Save(out), "Saving data to \"" + std::string(out) +
                           "\"...\nBuilding nodes for level E1M1...\n[Nodes not rebuilt (" +
                           binDirs[0].string() +
                           "/slow ran for more than 300 ms): the level may not play right.]\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"out.wad"}));
  EXPECT_EQ(fixture::ReadFile(out), wanted);
  int pid = 0;
  std::ifstream(pidFile) >> pid;
  std::filesystem::remove(pidFile);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(kill(pid, 0), -1) << "the builder was killed and reaped";
}

}  // namespace

namespace {

// What counts as geometry: each change alone, on the level as loaded.
struct GeometryCase {
  const char* label;
  void (*change)();
  bool geometry;
};
const GeometryCase kGeometryCases[] = {
    {"vertex x", [] { TheLevel.Vertexes[1].x++; }, true},
    {"vertex y", [] { TheLevel.Vertexes[1].y--; }, true},
    {"line start", [] { TheLevel.LineDefs[0].start = 2; }, true},
    {"line end", [] { TheLevel.LineDefs[0].end = 3; }, true},
    {"line first side", [] { TheLevel.LineDefs[1].sidedef1 = 6; }, true},
    {"line second side", [] { TheLevel.LineDefs[5].sidedef2 = -1; }, true},
    {"side's sector", [] { TheLevel.SideDefs[7].sector = 0; }, true},
    {"one vertex fewer", [] { TheLevel.NumVertexes--; }, true},
    {"one line fewer", [] { TheLevel.NumLineDefs--; }, true},
    {"one side fewer", [] { TheLevel.NumSideDefs--; }, true},
    {"one sector fewer", [] { TheLevel.NumSectors--; }, true},
    {"thing moved", [] { TheLevel.Things[0].xpos = 100; }, false},
    {"line flags and tag", [] { TheLevel.LineDefs[2].flags1 = 4, TheLevel.LineDefs[2].tag = 9; },
     false},
    {"side texture and offset",
     [] { TheLevel.SideDefs[2].xoff = 8, TheLevel.SideDefs[2].tex3[0] = 'X'; }, false},
    {"sector heights", [] { TheLevel.Sectors[1].floorh = 64; }, false},
};

class GeometryTest : public fixture::LevelFilesTest {};

TEST_F(GeometryTest, TellsGeometryFromProperties) {
  OpenMain(Write("main.wad", RoomLevel().Build()));
  for (const GeometryCase& c : kGeometryCases) {
    SCOPED_TRACE(c.label);
    Load(2, 3);
    EXPECT_FALSE(LevelGeometryChanged());
    c.change();
    EXPECT_EQ(LevelGeometryChanged(), c.geometry);
    // A new snapshot takes the change in.
    MarkLevelGeometrySaved();
    EXPECT_FALSE(LevelGeometryChanged());
    ForgetLevelData();
    EXPECT_EQ(TheLevel.SavedGeometry.vertexes, nullptr);
    EXPECT_EQ(TheLevel.SavedGeometry.numLineDefs, 0);
  }
}

TEST_F(GeometryTest, ScratchFilesGoOnAFatalError) {
  const char* target = Path("out.wad");
  const char* scratch = CreateScratchFile(target);
  ASSERT_NE(scratch, nullptr);
  EXPECT_EQ(std::filesystem::path(scratch).parent_path(), dir);
  EXPECT_TRUE(std::filesystem::exists(scratch));
  const std::string name = scratch;
  DiscardOutputFiles();  // as the fatal error does
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_TRUE(FilesInDir().empty());
}

}  // namespace

TEST_F(NodeBuildTest, AVertexDraggedInTheEditorIsSavedWithNewNodes) {
  Wad w = fixture::RoomWithASquare();
  OpenMain(Write("main.wad", w.Build()));
  // Vertexes mode; the corner dragged 10 pixels (100 map units) left.
  for (int n = 0; n < 3; n++) headless::PushKey(KeyTab);
  headless::PushMouse(319, 239, 1);
  headless::PushMouse(314, 239, 1);
  headless::PushMouse(309, 239, 1);
  headless::PushMouse(309, 239, 0);
  headless::PushKey(0x1071);  // q
  const char* out = Path("out.wad");
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  EditLevel(1, 1, out);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Reading data for level E1M1.\nSaving data to \"" + std::string(out) +
                "\"...\nBuilding nodes for level E1M1...\n"
                "Check: 8 errors, 0 warnings (CHECK 1 1 lists them).\nLoading patch WAD file: " +
                out + "...\n");
  auto patch = fixture::ReadWadFile(out);
  auto level = LevelOf(patch, "E1M1");
  ASSERT_GE(level.vx.size(), 8u);
  EXPECT_EQ(level.vx[4], -100);
  EXPECT_EQ(level.vy[4], 0);
  auto check = fixture::CheckBspAgreesWithLines(level, 1000);
  EXPECT_GT(check.points, 300);
  EXPECT_EQ(check.disagree, 0) << check.first;
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"main.wad", "out.wad"}));

  // The next run loads the rebuilt level from the overlay.
  Load(1, 1);
  EXPECT_EQ(TheLevel.Level->wadfile->filename, std::string(out));
  EXPECT_EQ(TheLevel.Vertexes[4].x, -100);
  EXPECT_EQ(TheLevel.NumVertexes, int16_t(level.vx.size()));
  EXPECT_EQ(TheLevel.NumSegs, int16_t(level.segs.size()));
}

TEST_F(NodeBuildTest, AStopWhileTheBuilderRunsLeavesNoTemporaryFile) {
  const std::string pidFile = (dir.parent_path() / (dir.filename().string() + "_pid")).string();
  UseBuilder(Builder("slow", "echo $$ > " + pidFile + ".new; mv " + pidFile + ".new " + pidFile +
                                 "; exec sleep 30"));
  const char* main = Write("main.wad", RoomLevel().Build());
  const char* out = Path("out.wad");
  Wad::WriteFile(out, Bytes{'o', 'l', 'd'});
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    freopen("/dev/null", "w", stdout);
    OpenMainWad(main);
    ReadLevelData(2, 3);
    TheLevel.Vertexes[8].x = 448;
    SaveLevelData(out);
    _exit(0);
  }
  // Once the builder runs, the user stops the program.
  for (int n = 0; n < 500 && !std::filesystem::exists(pidFile); n++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(pidFile));
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"main.wad", "out.wad"}));
  EXPECT_EQ(fixture::ReadFile(out), (Bytes{'o', 'l', 'd'}));
  int pid = 0;
  std::ifstream(pidFile) >> pid;
  std::filesystem::remove(pidFile);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(kill(pid, 0), -1) << "the builder was killed with the program";
}

// ---------------------------------------------------------------------------
// Saved levels played in real engines
// ---------------------------------------------------------------------------

namespace {

const char* const kDsdaDoom = "/usr/games/dsda-doom";
const char* const kChocolateDoom = "/usr/games/chocolate-doom";

// The player walks backwards (west, as E1M1's start faces east) for four
// seconds.
std::vector<fixture::DemoTic> WalkBackwards() {
  return std::vector<fixture::DemoTic>(140, fixture::DemoTic{-25, 0, 0, 0});
}

class EngineTest : public NodeBuildTest {
 protected:
  // The demo written beside the patches.
  std::string WriteDemo() {
    const char* demo = Path("back.lmp");
    Wad::WriteFile(demo, fixture::Demo(2, 1, 1, WalkBackwards()));
    return demo;
  }
  // Plays the demo at full speed in dsda-doom over the patch; the player's
  // positions.
  std::vector<fixture::GhostPosition> PlayInDsda(const std::string& patch,
                                                 const std::string& demo) {
    auto ghost = dir / (std::filesystem::path(patch).stem().string() + ".gst");
    auto run = fixture::RunEngine(kDsdaDoom,
                                  {"-iwad", FREEDOOM_WAD, "-file", patch, "-fastdemo", demo,
                                   "-nodraw", "-nosound", "-export_ghost", ghost.string()},
                                  dir / "home");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.output;
    if (!std::filesystem::exists(ghost)) return {};
    return fixture::ReadGhost(ghost);
  }
};

TEST_F(EngineTest, TheMovedWallStopsThePlayerInDsdaDoom) {
  const int wall = LoadE1M1WithWallMoved();
  ASSERT_EQ(wall, -320);  // the start room's west wall, 128 units out
  const std::string demo = WriteDemo();
  setenv("VARNEL_NODEBUILDER", "none", 1);
  const char* old = Path("old.wad");
  Save(old);
  unsetenv("VARNEL_NODEBUILDER");
  const char* rebuilt = Path("rebuilt.wad");
  Save(rebuilt);

  // Saved as loaded, the player walks through the moved wall into the void;
  // rebuilt, the wall stops the player (whose radius is 16) where it is now.
  auto before = PlayInDsda(old, demo);
  auto after = PlayInDsda(rebuilt, demo);
  ASSERT_GE(before.size(), 139u);  // a record for every tic after the first
  ASSERT_GE(after.size(), 139u);
  EXPECT_NEAR(before.front().x, -160, 1);
  EXPECT_LT(before.back().x, -900);
  double westmost = 0;
  for (auto& p : after) westmost = std::min(westmost, p.x);
  EXPECT_NEAR(after.back().x, wall + 16, 1);
  EXPECT_GE(westmost, wall + 15);
}

// The player's start turned "West" in the thing editor's angle menu (line
// 7) faces west in the engine: walking forward, the player goes west until
// the start room's west wall at x = -192 stops it, as walking backwards
// from the level's own start (facing east) does.
TEST_F(EngineTest, AStartTurnedWestInTheAngleMenuWalksWestInDsdaDoom) {
  OpenMain(FREEDOOM_WAD);
  Load(1, 1);
  int start = -1;
  for (int n = 0; n < TheLevel.NumThings && start < 0; n++)
    if (TheLevel.Things[n].type == 1) start = n;
  ASSERT_GE(start, 0);
  Thing& t = TheLevel.Things[start];
  ASSERT_EQ(t.angle, 0) << "E1M1's start faces east";
  int type = t.type, angle = t.angle, when = t.when;
  headless::PushKeys("27");  // Change Angle, West
  InitGfx();
  EditThingInfo(&type, &angle, &when);
  TermGfx();
  EXPECT_EQ(angle, 180);
  t.angle = int16_t(angle);
  const char* patch = Path("west.wad");
  Save(patch);
  const char* demo = Path("forward.lmp");
  Wad::WriteFile(
      demo,
      fixture::Demo(2, 1, 1, std::vector<fixture::DemoTic>(140, fixture::DemoTic{25, 0, 0, 0})));
  auto positions = PlayInDsda(patch, demo);
  ASSERT_GE(positions.size(), 139u);
  EXPECT_NEAR(positions.front().x, -160, 1);
  EXPECT_NEAR(positions.back().x, -192 + 16, 1);
}

TEST_F(EngineTest, ChocolateDoomPlaysTheRebuiltLevel) {
  LoadE1M1WithWallMoved();
  const std::string demo = WriteDemo();
  const char* rebuilt = Path("rebuilt.wad");
  Save(rebuilt);
  auto run = fixture::RunEngine(
      kChocolateDoom,
      {"-iwad", FREEDOOM_WAD, "-file", rebuilt, "-timedemo", demo, "-nosound", "-nogui"},
      dir / "home");
  EXPECT_FALSE(run.timedOut);
  // chocolate-doom ends a timed demo with status 255; a crash is 139.
  EXPECT_EQ(run.status, 255) << run.output;
  EXPECT_NE(run.output.find("timed 140 gametics"), std::string::npos) << run.output;
}

TEST_F(EngineTest, AThingOnlyEditPlaysWithTheLevelsOwnDerivedData) {
  OpenMain(FREEDOOM_WAD);
  Load(1, 1);
  for (int n = 0; n < TheLevel.NumThings; n++)
    if (TheLevel.Things[n].type != 1)
      TheLevel.Things[n].xpos = int16_t(TheLevel.Things[n].xpos + 32);
  const char* patch = Path("things.wad");
  EXPECT_EQ(Save(patch), "Saving data to \"" + std::string(patch) + "\"...\n");
  auto saved = fixture::ReadWadFile(patch);
  auto iwad = fixture::ReadWadFile(FREEDOOM_WAD);
  size_t marker = 0;
  while (iwad.entries[marker].name != "E1M1") marker++;
  ASSERT_EQ(saved.entries.size(), 11u);
  for (size_t n = 1; n < 11; n++) {
    SCOPED_TRACE(saved.entries[n].name);
    EXPECT_EQ(saved.entries[n].name, iwad.entries[marker + n].name);
    if (saved.entries[n].name == "THINGS")
      EXPECT_NE(saved.entries[n].data, iwad.entries[marker + n].data);
    else
      EXPECT_EQ(saved.entries[n].data, iwad.entries[marker + n].data);
  }
  // The level plays, and the start room's west wall at x = -192 stops the
  // player where it always did.
  auto positions = PlayInDsda(patch, WriteDemo());
  ASSERT_GE(positions.size(), 139u);
  EXPECT_NEAR(positions.back().x, -192 + 16, 1);
}

}  // namespace

namespace {

// A save in place with a rebuild, then more edits and another save: the
// rebuilt derived data goes with the level in memory, not the entries as
// loaded, and only a further geometry change rebuilds again. The recovery
// copy writes what a save would, or leaves the derived data out once it no
// longer fits, and a level loaded from such a copy is rebuilt at its first
// save.
class SaveAgainTest : public NodeBuildTest {};

TEST_F(SaveAgainTest, AThingOnlySaveAfterARebuildCarriesTheRebuiltEntries) {
  OpenMain(FREEDOOM_WAD);
  Load(1, 1);
  // The wall moved as one undo step, with a segment's angle as a drop
  // recomputes it.
  BeginUndoStep();
  WatchRecords(RecordType::Vertex);
  WatchRecords(RecordType::Seg);
  const int wallX = MoveStartRoomWall(-128);
  TheLevel.Segs[0].angle = int16_t(TheLevel.Segs[0].angle + 1);
  ASSERT_TRUE(EndUndoStep());
  const int16_t vertexesBefore = TheLevel.NumVertexes;

  const char* first = Path("first.wad");
  EXPECT_EQ(Save(first),
            "Saving data to \"" + std::string(first) + "\"...\nBuilding nodes for level E1M1...\n");
  EXPECT_FALSE(LevelGeometryChanged()) << "the rebuilt level is the saved geometry";
  EXPECT_GT(TheLevel.NumVertexes, vertexesBefore);
  const Bytes rebuiltSegs = fixture::RecordBytes(TheLevel.Segs, TheLevel.NumSegs);

  // A thing moved: no rebuild, and every entry but THINGS as rebuilt.
  TheLevel.Things[0].xpos = int16_t(TheLevel.Things[0].xpos + 32);
  const char* second = Path("second.wad");
  EXPECT_EQ(Save(second), "Saving data to \"" + std::string(second) + "\"...\n");
  auto a = fixture::ReadWadFile(first), b = fixture::ReadWadFile(second);
  ASSERT_EQ(a.entries.size(), 11u);
  ASSERT_EQ(b.entries.size(), 11u);
  for (size_t n = 0; n < 11; n++) {
    if (a.entries[n].name == "THINGS") continue;
    EXPECT_EQ(a.entries[n].data, b.entries[n].data) << n;
  }
  // Not the entries as shipped (E1M1 is the IWAD's first level, so its
  // entries are the first of each name).
  auto shipped = fixture::ReadWadFile(FREEDOOM_WAD);
  for (const char* name : {"SEGS", "SSECTORS", "NODES", "BLOCKMAP", "REJECT"})
    EXPECT_NE(EntryOf(b, name), EntryOf(shipped, name)) << name;
  auto check = fixture::CheckBspAgreesWithLines(LevelOf(b, "E1M1"), 40000, 16);
  EXPECT_GT(check.points, 10000);
  EXPECT_EQ(check.disagree, 0) << check.first;

  // The recovery copy of this state holds the same entries.
  const char* copy = Path("copy.wad");
  ASSERT_TRUE(WriteLevelCopy(copy));
  EXPECT_EQ(fixture::ReadFile(copy), fixture::ReadFile(second));

  // The undo history forgot the old segments' changes but not the wall:
  // undone, the wall is back and the rebuilt segments stay as they are.
  ASSERT_TRUE(UndoLastStep());
  EXPECT_NE(MoveStartRoomWall(0), wallX);
  EXPECT_EQ(fixture::RecordBytes(TheLevel.Segs, TheLevel.NumSegs), rebuiltSegs);
  EXPECT_TRUE(LevelGeometryChanged());

  // Geometry moved since the save: the copy leaves the derived data out,
  // and the level loaded from it is rebuilt by its first save.
  const char* moved = Path("moved.wad");
  ASSERT_TRUE(WriteLevelCopy(moved));
  auto m = fixture::ReadWadFile(moved);
  ASSERT_EQ(m.entries.size(), 11u);
  for (const char* name : {"SEGS", "SSECTORS", "NODES", "REJECT", "BLOCKMAP"})
    EXPECT_TRUE(EntryOf(m, name).empty()) << name;
  EXPECT_EQ(EntryOf(m, "VERTEXES"), fixture::RecordBytes(TheLevel.Vertexes, TheLevel.NumVertexes));
  ForgetLevelData();
  OpenPatch(moved);
  Load(1, 1);
  EXPECT_TRUE(LevelGeometryChanged()) << "no sub-sectors: a save rebuilds";
  TheLevel.Things[0].angle = 90;  // a thing-only change
  const char* third = Path("third.wad");
  EXPECT_EQ(Save(third),
            "Saving data to \"" + std::string(third) + "\"...\nBuilding nodes for level E1M1...\n");
  auto t = fixture::ReadWadFile(third);
  auto again = fixture::CheckBspAgreesWithLines(LevelOf(t, "E1M1"), 40000, 16);
  EXPECT_GT(again.points, 10000);
  EXPECT_EQ(again.disagree, 0) << again.first;
  EXPECT_FALSE(LevelGeometryChanged());
}

}  // namespace
