// A level made from nothing, end to end: NEW on an empty slot of Freedoom's
// IWADs (E1M1 of freedoom1.wad, MAP01 of freedoom2.wad), the door level of
// support/door_level.h put in as records, or drawn in the editor with its
// keys and mouse from the prompt's NEW, Q (the save path builds its nodes
// with the node builder), and the saved patch played in real engines:
// dsda-doom plays a demo that opens the door, walks to the exit switch and
// presses it, and finishes the level; chocolate-doom plays the same demo as
// a timed demo without an error.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "level/edit.h"
#include "level/level.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/bsp_check.h"
#include "support/console_text.h"
#include "support/door_level.h"
#include "support/engine.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

const char* const kDsdaDoom = "/usr/games/dsda-doom";
const char* const kChocolateDoom = "/usr/games/chocolate-doom";
constexpr uint16_t KeyQ = 0x1071;

// The slot the level is made in.
struct Slot {
  const char* iwad;
  int16_t game, level;  // as NEW takes them: game 0 for a DOOM II map
  const char* name;     // the level's marker
  int episode, map;     // as the demo's header names the level
};

constexpr Slot Slots[] = {
    {FREEDOOM_WAD, 1, 1, "E1M1", 1, 1},
    {FREEDOOM2_WAD, 0, 1, "MAP01", 1, 1},
};

void Name8(char out[8], const char* name) {
  std::memset(out, 0, 8);
  std::memcpy(out, name, std::min<size_t>(std::strlen(name), 8));
}

int AddSide(const doorlevel::Side& side) {
  SideDef s{};
  Name8(s.tex1, side.upper);
  Name8(s.tex2, side.lower);
  Name8(s.tex3, side.middle);
  s.sector = static_cast<int16_t>(side.sector);
  return AddRecord(s);
}

// The door level added to the loaded level through the level-edit layer,
// the records drawing is expected to make: the vertexes, the sectors, each
// line with its side definitions, and the player's start.
void AddDoorLevelRecords() {
  for (const doorlevel::Point& p : doorlevel::Points)
    AddRecord(Vertex{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)});
  for (const doorlevel::SectorPlan& plan : doorlevel::Sectors) {
    Sector s{};
    s.floorh = static_cast<int16_t>(plan.floor);
    s.ceilh = static_cast<int16_t>(plan.ceiling);
    Name8(s.floort, plan.floorFlat);
    Name8(s.ceilt, plan.ceilingFlat);
    s.light = static_cast<int16_t>(plan.light);
    AddRecord(s);
  }
  for (const doorlevel::Line& line : doorlevel::Lines) {
    const int front = AddSide(line.front);
    const int back = line.back.sector >= 0 ? AddSide(line.back) : -1;
    AddRecord(LineDef{static_cast<int16_t>(line.start), static_cast<int16_t>(line.end),
                      static_cast<int16_t>(line.flags), static_cast<int16_t>(line.special), 0,
                      static_cast<int16_t>(front), static_cast<int16_t>(back)});
  }
  AddRecord(Thing{doorlevel::Start.x, doorlevel::Start.y, doorlevel::StartAngle,
                  doorlevel::PlayerStart, 7});
}

// The editor reaches this between its keys: the records go in while NEW's
// editing run is under way, as a user's drawing would put them in.
void AddDoorLevelInTheEditor(int) { AddDoorLevelRecords(); }

// NEW of the slot into `patch` with the door level put in as records, then
// Q; what the run printed. TheDoorLevelDrawnInTheEditorPlaysToItsEnd makes
// the same level with the editor's drawing keys and property editors in
// place of the records (QueueDoorLevelDrawing) and hands the saved patch to
// ExpectHoldsTheDoorLevel and ExpectDoorLevelPlaysToTheEnd below, which
// depend only on what the patch holds.
std::string MakeDoorLevelAsRecords(const Slot& slot, const fs::path& patch) {
  std::signal(SIGUSR1, AddDoorLevelInTheEditor);
  headless::PushSignal(SIGUSR1);
  headless::PushKey(KeyQ);
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  EditLevel(slot.game, slot.level, patch.c_str(), true);
  std::fflush(stdout);
  std::signal(SIGUSR1, SIG_DFL);
  EXPECT_TRUE(headless::QueueEmpty());
  return testing::internal::GetCapturedStdout();
}

// ---------------------------------------------------------------------------
// What the saved patch must hold and do, however the level was made
// ---------------------------------------------------------------------------

// The level in `patch` is the door level: for each of its lines a line
// between the same two points with the same special, whose sides face
// sectors of the plan's heights (a line may run the other way with its sides
// swapped, where it has two); the sectors, and the player's start. Lines
// are found by their points, so the records may be numbered in any order
// and the node builder's split points may follow the vertexes.
void ExpectHoldsTheDoorLevel(const fs::path& patch, const std::string& marker) {
  const fixture::ReadWad wad = fixture::ReadWadFile(patch);
  ASSERT_EQ(wad.entries.size(), 11u);
  EXPECT_EQ(wad.entries[0].name, marker);
  const Bytes &things = wad.entries[1].data, &lines = wad.entries[2].data,
              &sides = wad.entries[3].data, &vertexes = wad.entries[4].data,
              &sectors = wad.entries[8].data;
  ASSERT_EQ(lines.size(), 14 * doorlevel::Lines.size());
  ASSERT_EQ(sectors.size(), 26 * doorlevel::Sectors.size());
  auto point = [&](int16_t v) {
    const size_t at = 4 * static_cast<uint16_t>(v);
    return at + 4 <= vertexes.size()
               ? doorlevel::Point{fixture::Get16(vertexes, at), fixture::Get16(vertexes, at + 2)}
               : doorlevel::Point{-99999, -99999};
  };
  auto same = [](doorlevel::Point a, doorlevel::Point b) { return a.x == b.x && a.y == b.y; };
  // The floor and ceiling of the sector a side definition faces.
  auto heights = [&](int16_t side) {
    const size_t at = 30 * static_cast<uint16_t>(side);
    if (side < 0 || at + 30 > sides.size()) return std::pair<int, int>(-99999, -99999);
    const size_t sector = 26 * static_cast<uint16_t>(fixture::Get16(sides, at + 28));
    if (sector + 26 > sectors.size()) return std::pair<int, int>(-99999, -99999);
    return std::pair<int, int>(fixture::Get16(sectors, sector),
                               fixture::Get16(sectors, sector + 2));
  };
  auto planned = [](const doorlevel::Side& side) {
    if (side.sector < 0) return std::pair<int, int>(-1, -1);
    const doorlevel::SectorPlan& s = doorlevel::Sectors[static_cast<size_t>(side.sector)];
    return std::pair<int, int>(s.floor, s.ceiling);
  };
  for (size_t n = 0; n < doorlevel::Lines.size(); n++) {
    const doorlevel::Line& want = doorlevel::Lines[n];
    const doorlevel::Point a = doorlevel::Points[static_cast<size_t>(want.start)],
                           b = doorlevel::Points[static_cast<size_t>(want.end)];
    SCOPED_TRACE("the line from (" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") to (" +
                 std::to_string(b.x) + ", " + std::to_string(b.y) + ")");
    int found = 0;
    for (size_t at = 0; at + 14 <= lines.size(); at += 14) {
      const doorlevel::Point s = point(fixture::Get16(lines, at)),
                             e = point(fixture::Get16(lines, at + 2));
      const bool forward = same(s, a) && same(e, b), backward = same(s, b) && same(e, a);
      if (!forward && !backward) continue;
      found++;
      EXPECT_EQ(fixture::Get16(lines, at + 6), want.special);
      int16_t front = fixture::Get16(lines, at + 10), back = fixture::Get16(lines, at + 12);
      if (backward) std::swap(front, back);
      EXPECT_EQ(heights(front), planned(want.front));
      if (want.back.sector >= 0)
        EXPECT_EQ(heights(back), planned(want.back));
      else
        EXPECT_EQ(back, -1) << "a wall has one side";
    }
    EXPECT_EQ(found, 1);
  }
  ASSERT_EQ(things.size(), 10u);
  EXPECT_EQ(things, fixture::Things({{doorlevel::Start.x, doorlevel::Start.y, doorlevel::StartAngle,
                                      doorlevel::PlayerStart, 7}}));
}

// The saved door level in `patch`, however it was made (as records, or
// drawn in the editor), played to its end: its
// nodes are built and put every point in the sector its lines do; dsda-doom
// plays the demo, the player stopping at the shut door, going through it
// once open, stopping at the switch, and the level finishing (-levelstat
// writes levelstat.txt only then); chocolate-doom plays the same demo as a
// timed demo, every tic of it, without an error, and finishes the level too.
void ExpectDoorLevelPlaysToTheEnd(const Slot& slot, const fs::path& patch) {
  ASSERT_EQ(access(kDsdaDoom, X_OK), 0) << kDsdaDoom << " is missing: run scripts/setup";
  ASSERT_EQ(access(kChocolateDoom, X_OK), 0) << kChocolateDoom << " is missing: run scripts/setup";
  const fixture::ReadWad wad = fixture::ReadWadFile(patch);
  ASSERT_EQ(wad.entries.size(), 11u);
  EXPECT_FALSE(wad.entries[6].data.empty()) << "SSECTORS";
  EXPECT_FALSE(wad.entries[7].data.empty()) << "NODES";
  EXPECT_FALSE(wad.entries[10].data.empty()) << "BLOCKMAP";
  const fixture::BspAgreement bsp =
      fixture::CheckBspAgreesWithLines(fixture::ParseBspLevel(wad.entries, 0), 2000, 4);
  EXPECT_GT(bsp.points, 500);
  EXPECT_EQ(bsp.disagree, 0) << bsp.first;

  const fs::path dir = patch.parent_path();
  const fs::path demo = dir / "door.lmp", ghost = dir / "door.gst", home = dir / "home";
  fixture::Wad::WriteFile(demo, doorlevel::Demo(slot.episode, slot.map));
  const size_t tics = doorlevel::DemoTics().size();

  fs::remove(home / "levelstat.txt");
  const fixture::EngineRun dsda =
      fixture::RunEngine(kDsdaDoom,
                         {"-iwad", slot.iwad, "-file", patch.string(), "-fastdemo", demo.string(),
                          "-nodraw", "-nosound", "-levelstat", "-export_ghost", ghost.string()},
                         home, 120);
  EXPECT_FALSE(dsda.timedOut);
  EXPECT_EQ(dsda.status, 0) << dsda.output;
  EXPECT_NE(dsda.output.find("FINISHED: " + std::string(slot.name) + "\n"), std::string::npos)
      << dsda.output;
  const Bytes stat = fixture::ReadFile(home / "levelstat.txt");
  EXPECT_EQ(std::string(stat.begin(), stat.end()).rfind(std::string(slot.name) + " ", 0), 0u)
      << "the level was finished";
  // Where the player went: the ghost has a position for each tic after the
  // first (tic t at index t - 1).
  const std::vector<fixture::GhostPosition> path = fixture::ReadGhost(ghost);
  const size_t atTheDoor = doorlevel::ForwardToTheDoor,
               atTheSwitch =
                   atTheDoor + 1 + doorlevel::WaitForTheDoor + doorlevel::ForwardToTheSwitch;
  ASSERT_GE(path.size(), atTheSwitch);
  EXPECT_NEAR(path[atTheDoor - 1].x, doorlevel::AtTheDoorX, 1) << "stopped by the shut door";
  EXPECT_NEAR(path[atTheDoor - 1].y, doorlevel::Start.y, 1);
  EXPECT_NEAR(path[atTheSwitch - 1].x, doorlevel::AtTheSwitchX, 1) << "at the switch";
  EXPECT_NEAR(path[atTheSwitch - 1].y, doorlevel::Start.y, 1);

  const fixture::EngineRun chocolate =
      fixture::RunEngine(kChocolateDoom,
                         {"-iwad", slot.iwad, "-file", patch.string(), "-timedemo", demo.string(),
                          "-nosound", "-nogui", "-statdump", (dir / "stats.txt").string()},
                         home, 120);
  EXPECT_FALSE(chocolate.timedOut);
  // chocolate-doom ends a timed demo with status 255; an error is 1 with
  // its message, a crash 139.
  EXPECT_EQ(chocolate.status, 255) << chocolate.output;
  EXPECT_NE(chocolate.output.find("timed " + std::to_string(tics) + " gametics"), std::string::npos)
      << chocolate.output;
  // -statdump keeps the statistics of each level finished.
  EXPECT_NE(chocolate.output.find("Statistics captured for 1 level(s)"), std::string::npos)
      << chocolate.output;
}

// ---------------------------------------------------------------------------
// The door level drawn in the editor: NEW at the prompt, then keys and
// mouse states only
// ---------------------------------------------------------------------------

constexpr uint16_t KeyF = 0x2146, KeyG = 0x2247, KeyD = 0x2044, KeyPlus = 0x0D2B;

// The view of a new level is centred on the map point (0, 0); eight presses
// of + take the scale from 10 map units a pixel to 2, where every point of
// the plan is a pixel of its own, 16 pixels from the next grid point.
constexpr int ZoomPresses = 8, DrawingScale = 2;
int PixX(int mapX) { return ScreenCentreX + mapX / DrawingScale; }
int PixY(int mapY) { return ScreenCentreY - mapY / DrawingScale; }

// The pointer moved to the map point `p` (no button held).
void PointerTo(doorlevel::Point p) { headless::PushMouse(PixX(p.x), PixY(p.y), 0); }
// A key pressed with the pointer at `p`.
void KeyAt(doorlevel::Point p, uint16_t key) {
  PointerTo(p);
  headless::PushKey(key);
}
// A click of the left button at `p`: the press adds a drawing's point.
void ClickAt(doorlevel::Point p) {
  headless::PushMouse(PixX(p.x), PixY(p.y), 1);
  headless::PushMouse(PixX(p.x), PixY(p.y), 0);
}
// The plan's point `n`.
doorlevel::Point P(int n) { return doorlevel::Points[static_cast<size_t>(n)]; }

// A drawing: D at the first point, then each of the others, by Ins or by
// the left button in turn. The last point closes an area, which ends it.
void Draw(const std::vector<doorlevel::Point>& points) {
  KeyAt(points[0], KeyD);
  for (size_t n = 1; n < points.size(); n++) {
    if (n % 2)
      KeyAt(points[n], KeyIns);
    else
      ClickAt(points[n]);
  }
}

// The property editor of the object under `p`: Enter, the row's shortcut,
// then what the row takes, typed ("\b" Backspace, "\r" Enter): the lines
// of the menus below it by their shortcuts, a number or a texture's name.
void EditAt(doorlevel::Point p, char row, const std::string& typed) {
  KeyAt(p, KeyEnter);
  headless::PushKeys(std::string(1, row));
  headless::PushKeys(typed);
}
void Tabs(int n) {
  for (int i = 0; i < n; i++) headless::PushKey(KeyTab);
}

// The keys and mouse states that draw the door level of door_level.h on an
// empty level, as a mapper would, and save it with Q. Room B first (a loop
// in the void, a new sector); the door against its west wall (the wall
// becomes the door's east face, two-sided, room B in front); room A against
// the door (its west face becomes two-sided with the door in front, so it is
// flipped: a door opens from the side its line faces). The door is shut through
// the sector editor, where it is picked before the flip (by its west face's
// start); the faces' specials and the exit switch's through the line
// editor; the faces' upper texture, which the shut door shows, and the
// switch's texture through the side editor; a thing inserted and made the
// player 1 start facing east through the thing editor. LineDefs, SideDefs
// and Sectors mode pick a line, a side and a sector by the start of the
// first line that starts at the pointer: the points below are those.
void QueueDoorLevelDrawing() {
  KeyAt({0, 0}, KeyG);      // 8
  headless::PushKey(KeyG);  // 16
  headless::PushKey(KeyG);  // 32
  for (int n = 0; n < ZoomPresses; n++) headless::PushKey(KeyPlus);
  // Room B, round from its south-west corner.
  Draw({P(8), P(7), P(6), P(9), P(10), P(11), P(12), P(13), P(8)});
  // The door: from room B's wall out to x = 256 and back, closed by the wall.
  Draw({P(6), P(3), P(4), P(7)});
  // Room A, along the door's west face.
  Draw({P(0), P(1), P(2), P(3), P(4), P(5), P(0)});
  // Sectors mode (Things, LineDefs, SideDefs, Vertexes, Segments, Sectors):
  // the door, picked by its west face that starts at (256, 64); its ceiling
  // (row 2) from 128 down to 0.
  Tabs(5);
  EditAt(P(4), '2', "\b\b\b\r");
  // LineDefs mode: F turns the west face round; then the faces' special 1
  // and the switch's 11 (row 2, the line's second flags).
  Tabs(2);
  KeyAt({256, 128}, KeyF);
  EditAt(P(3), '2', "1\r");
  EditAt(P(7), '2', "1\r");
  EditAt(P(11), '2', "11\r");
  // SideDefs mode: each face's side in its room gets the door's texture
  // above (row 4), the switch's side its texture (row 3), by the chooser.
  Tabs(1);
  EditAt(P(3), '4', "BIGDOOR2\r");
  EditAt(P(7), '4', "BIGDOOR2\r");
  EditAt(P(11), '3', "SW1EXIT\r");
  // Things mode: the default thing inserted at the start, then its type
  // (row 1: class 1, Player, its line 1, Player 1 Start) and its angle
  // (row 2: line 3, East).
  Tabs(4);
  KeyAt(doorlevel::Start, KeyIns);
  EditAt(doorlevel::Start, '1', "11");
  EditAt(doorlevel::Start, '2', "3");
  headless::PushKey(KeyQ);
}

class LevelFromNothingTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    unsetenv("VARNEL_NODEBUILDER");
    dir_ = fs::absolute(fixture::TempDir("fromnothing"));
  }
  void TearDown() override {
    TermGfx();
    ForgetLevelData();
    CloseWadFiles();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(LevelFromNothingTest, TheDoorLevelMadeAsRecordsOnAnEmptyLevelPlaysToItsEnd) {
  for (const Slot& slot : Slots) {
    SCOPED_TRACE(slot.name);
    ASSERT_TRUE(fs::exists(slot.iwad)) << slot.iwad << " is missing: run scripts/setup";
    fixture::ResetProgramState();
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    OpenMainWad(slot.iwad);
    testing::internal::GetCapturedStdout();
    const fs::path patch = dir_ / (std::string(slot.name) + ".wad");
    EXPECT_EQ(MakeDoorLevelAsRecords(slot, patch),
              "Starting an empty level " + std::string(slot.name) + ".\nSaving data to \"" +
                  patch.string() + "\"...\nBuilding nodes for level " + slot.name +
                  "...\nCheck: 0 errors, 0 warnings.\nLoading patch WAD file: " + patch.string() +
                  "...\n");
    // Laid over the master directory: the level's marker comes from the patch.
    MDirPtr marker = FindMasterDir(MasterDir, slot.name);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->wadfile->filename, patch.c_str());
    CloseWadFiles();

    ExpectHoldsTheDoorLevel(patch, slot.name);
    ExpectDoorLevelPlaysToTheEnd(slot, patch);
  }
}

// The demo depends on the door: on the level with the door's specials taken
// off, the same demo leaves the player at the shut door and never finishes.
TEST_F(LevelFromNothingTest, WithoutTheDoorsSpecialTheDemoDoesNotFinish) {
  const Slot& slot = Slots[0];
  ASSERT_TRUE(fs::exists(slot.iwad)) << slot.iwad << " is missing: run scripts/setup";
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  OpenMainWad(slot.iwad);
  StartEmptyLevel(slot.game, slot.level);
  AddDoorLevelRecords();
  for (int n = 0; n < TheLevel.NumLineDefs; n++)
    if (TheLevel.LineDefs[n].flags2 == doorlevel::DoorSpecial) {
      LineDef shut = TheLevel.LineDefs[n];
      shut.flags2 = 0;
      ChangeRecord(n, shut);
    }
  const fs::path patch = dir_ / "shut.wad";
  SaveLevelData(patch.c_str());
  ForgetLevelData();
  CloseWadFiles();
  testing::internal::GetCapturedStdout();

  const fs::path demo = dir_ / "door.lmp", ghost = dir_ / "shut.gst", home = dir_ / "home";
  fixture::Wad::WriteFile(demo, doorlevel::Demo(slot.episode, slot.map));
  fs::remove(home / "levelstat.txt");
  const fixture::EngineRun dsda =
      fixture::RunEngine(kDsdaDoom,
                         {"-iwad", slot.iwad, "-file", patch.string(), "-fastdemo", demo.string(),
                          "-nodraw", "-nosound", "-levelstat", "-export_ghost", ghost.string()},
                         home, 120);
  EXPECT_FALSE(dsda.timedOut);
  EXPECT_EQ(dsda.status, 0) << dsda.output;
  EXPECT_EQ(dsda.output.find("FINISHED"), std::string::npos) << dsda.output;
  EXPECT_FALSE(fs::exists(home / "levelstat.txt"));
  const std::vector<fixture::GhostPosition> path = fixture::ReadGhost(ghost);
  ASSERT_FALSE(path.empty());
  EXPECT_NEAR(path.back().x, doorlevel::AtTheDoorX, 1) << "still at the shut door";
}

// The side definition `side` of the saved level's sides, as its three
// texture names.
struct SideTextures {
  std::string upper, lower, middle;
  bool operator==(const SideTextures&) const = default;
};
void PrintTo(const SideTextures& t, std::ostream* os) {
  *os << "{" << t.upper << ", " << t.lower << ", " << t.middle << "}";
}
SideTextures TexturesOf(const Bytes& sides, int16_t side) {
  const size_t at = 30 * static_cast<uint16_t>(side);
  if (side < 0 || at + 30 > sides.size()) return {"?", "?", "?"};
  auto name = [&](size_t from) {
    std::string s(sides.begin() + static_cast<std::ptrdiff_t>(from),
                  sides.begin() + static_cast<std::ptrdiff_t>(from + 8));
    return s.substr(0, s.find('\0'));
  };
  return {name(at + 4), name(at + 12), name(at + 20)};
}

// The front side's textures of the line of `wad`'s level from point `a` to
// point `b` of the plan; "?" when there is no such line.
SideTextures FrontTexturesOf(const fixture::ReadWad& wad, doorlevel::Point a, doorlevel::Point b) {
  const Bytes &lines = wad.entries[2].data, &sides = wad.entries[3].data,
              &vertexes = wad.entries[4].data;
  auto is = [&](int16_t v, doorlevel::Point p) {
    const size_t at = 4 * static_cast<uint16_t>(v);
    return at + 4 <= vertexes.size() && fixture::Get16(vertexes, at) == p.x &&
           fixture::Get16(vertexes, at + 2) == p.y;
  };
  for (size_t at = 0; at + 14 <= lines.size(); at += 14)
    if (is(fixture::Get16(lines, at), a) && is(fixture::Get16(lines, at + 2), b))
      return TexturesOf(sides, fixture::Get16(lines, at + 10));
  return {"?", "?", "?"};
}

// The door level drawn in the editor from nothing, through the prompt as a
// user runs it: NEW on the slot, the drawing and the property editors by
// keys and mouse states alone, Q, then CHECK of the level the patch put in
// the master directory. The save's check and CHECK find nothing; the patch
// holds the door level (its lines found by their points: drawing numbers
// vertexes by position and lines by their ends, not as the plan does), with
// the textures chosen in the side editor, and the engines play it to its
// end.
TEST_F(LevelFromNothingTest, TheDoorLevelDrawnInTheEditorPlaysToItsEnd) {
  for (const Slot& slot : Slots) {
    SCOPED_TRACE(slot.name);
    ASSERT_TRUE(fs::exists(slot.iwad)) << slot.iwad << " is missing: run scripts/setup";
    const bool doom2 = slot.game == 0;
    const std::string words = doom2 ? std::to_string(slot.level)
                                    : std::to_string(slot.game) + " " + std::to_string(slot.level);
    const std::string name = std::string(slot.name) + ".wad";
    const fixture::RunResult r =
        fixture::RunInChild(dir_, "N " + words + " " + name + "\nC " + words + "\n", [&] {
          QueueDoorLevelDrawing();
          OpenMainWad(slot.iwad);
          MainLoop();
          CloseWadFiles();
          if (!headless::QueueEmpty()) std::printf("[the editor left keys unread]\n");
        });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, fixture::Loading(slot.iwad) + fixture::Prompt + "\nStarting an empty level " +
                         slot.name + ".\nSaving data to \"" + name +
                         "\"...\nBuilding nodes for level " + slot.name +
                         "...\nCheck: 0 errors, 0 warnings.\nLoading patch WAD file: " + name +
                         "...\n" + fixture::Prompt + "\nLevel " + slot.name +
                         ":\n0 errors, 0 warnings.\n" + fixture::Prompt + "\nGoodbye...\n");

    const fs::path patch = dir_ / name;
    ExpectHoldsTheDoorLevel(patch, slot.name);
    const fixture::ReadWad wad = fixture::ReadWadFile(patch);
    ASSERT_EQ(wad.entries.size(), 11u);
    const SideTextures doorFace{"BIGDOOR2", "-", "-"};
    EXPECT_EQ(FrontTexturesOf(wad, P(3), P(4)), doorFace) << "room A's face of the door";
    EXPECT_EQ(FrontTexturesOf(wad, P(7), P(6)), doorFace) << "room B's face of the door";
    EXPECT_EQ(FrontTexturesOf(wad, P(11), P(12)), (SideTextures{"-", "-", "SW1EXIT"}));
    EXPECT_EQ(FrontTexturesOf(wad, P(0), P(1)), (SideTextures{"-", "-", "STARTAN3"}));
    ExpectDoorLevelPlaysToTheEnd(slot, patch);
  }
}

}  // namespace
