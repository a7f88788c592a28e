// Test support: what a saved door level (support/door_level.h) must hold
// and do, however it was made (as records, or drawn in the editor, headless
// or in the real window): the slots it is made in, its lines, sectors and
// start found in the patch by their points, the textures of a line's front
// side, and the demo played to the level's end in dsda-doom and
// chocolate-doom.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/bsp_check.h"
#include "support/door_level.h"
#include "support/engine.h"
#include "support/wad_fixture.h"

namespace doorlevel {

namespace fs = std::filesystem;
using fixture::Bytes;

inline const char* const kDsdaDoom = "/usr/games/dsda-doom";
inline const char* const kChocolateDoom = "/usr/games/chocolate-doom";

// The slot the level is made in.
struct Slot {
  const char* iwad;
  int16_t game, level;  // as NEW takes them: game 0 for a DOOM II map
  const char* name;     // the level's marker
  int episode, map;     // as the demo's header names the level
};

inline constexpr Slot Slots[] = {
    {FREEDOOM_WAD, 1, 1, "E1M1", 1, 1},
    {FREEDOOM2_WAD, 0, 1, "MAP01", 1, 1},
};

// The level in `patch` is the door level: for each of its lines a line
// between the same two points with the same special, whose sides face
// sectors of the plan's heights (a line may run the other way with its sides
// swapped, where it has two); the sectors, and the player's start. Lines
// are found by their points, so the records may be numbered in any order
// and the node builder's split points may follow the vertexes.
inline void ExpectHoldsTheDoorLevel(const fs::path& patch, const std::string& marker) {
  const fixture::ReadWad wad = fixture::ReadWadFile(patch);
  ASSERT_EQ(wad.entries.size(), 11u);
  EXPECT_EQ(wad.entries[0].name, marker);
  const Bytes &things = wad.entries[1].data, &lines = wad.entries[2].data,
              &sides = wad.entries[3].data, &vertexes = wad.entries[4].data,
              &sectors = wad.entries[8].data;
  ASSERT_EQ(lines.size(), 14 * Lines.size());
  ASSERT_EQ(sectors.size(), 26 * Sectors.size());
  auto point = [&](int16_t v) {
    const size_t at = 4 * static_cast<uint16_t>(v);
    return at + 4 <= vertexes.size()
               ? Point{fixture::Get16(vertexes, at), fixture::Get16(vertexes, at + 2)}
               : Point{-99999, -99999};
  };
  auto same = [](Point a, Point b) { return a.x == b.x && a.y == b.y; };
  // The floor and ceiling of the sector a side definition faces.
  auto heights = [&](int16_t side) {
    const size_t at = 30 * static_cast<uint16_t>(side);
    if (side < 0 || at + 30 > sides.size()) return std::pair<int, int>(-99999, -99999);
    const size_t sector = 26 * static_cast<uint16_t>(fixture::Get16(sides, at + 28));
    if (sector + 26 > sectors.size()) return std::pair<int, int>(-99999, -99999);
    return std::pair<int, int>(fixture::Get16(sectors, sector),
                               fixture::Get16(sectors, sector + 2));
  };
  auto planned = [](const Side& side) {
    if (side.sector < 0) return std::pair<int, int>(-1, -1);
    const SectorPlan& s = Sectors[static_cast<size_t>(side.sector)];
    return std::pair<int, int>(s.floor, s.ceiling);
  };
  for (size_t n = 0; n < Lines.size(); n++) {
    const Line& want = Lines[n];
    const Point a = Points[static_cast<size_t>(want.start)],
                b = Points[static_cast<size_t>(want.end)];
    SCOPED_TRACE("the line from (" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") to (" +
                 std::to_string(b.x) + ", " + std::to_string(b.y) + ")");
    int found = 0;
    for (size_t at = 0; at + 14 <= lines.size(); at += 14) {
      const Point s = point(fixture::Get16(lines, at)), e = point(fixture::Get16(lines, at + 2));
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
  EXPECT_EQ(things, fixture::Things({{Start.x, Start.y, StartAngle, PlayerStart, 7}}));
}

// Plays `demo` over the patch at full speed in dsda-doom, in `home`, with
// the level's statistics (levelstat.txt, removed first, is written only when
// the level finishes) and the player's path written to `ghost`.
inline fixture::EngineRun PlayInDsda(const Slot& slot, const fs::path& patch, const fs::path& demo,
                                     const fs::path& ghost, const fs::path& home) {
  fs::remove(home / "levelstat.txt");
  return fixture::RunEngine(
      kDsdaDoom,
      {"-iwad", slot.iwad, "-file", patch.string(), "-fastdemo", demo.string(), "-nodraw",
       "-nosound", "-levelstat", "-export_ghost", ghost.string()},
      home, 120);
}

// The saved door level in `patch`, however it was made (as records, or
// drawn in the editor), played to its end: its
// nodes are built and put every point in the sector its lines do; dsda-doom
// plays the demo, the player stopping at the shut door, going through it
// once open, stopping at the switch, and the level finishing (-levelstat
// writes levelstat.txt only then); chocolate-doom plays the same demo as a
// timed demo, every tic of it, without an error, and finishes the level too.
inline void ExpectDoorLevelPlaysToTheEnd(const Slot& slot, const fs::path& patch) {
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
  fixture::Wad::WriteFile(demo, Demo(slot.episode, slot.map));
  const size_t tics = DemoTics().size();

  const fixture::EngineRun dsda = PlayInDsda(slot, patch, demo, ghost, home);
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
  const size_t atTheDoor = ForwardToTheDoor,
               atTheSwitch = atTheDoor + 1 + WaitForTheDoor + ForwardToTheSwitch;
  ASSERT_GE(path.size(), atTheSwitch);
  EXPECT_NEAR(path[atTheDoor - 1].x, AtTheDoorX, 1) << "stopped by the shut door";
  EXPECT_NEAR(path[atTheDoor - 1].y, Start.y, 1);
  EXPECT_NEAR(path[atTheSwitch - 1].x, AtTheSwitchX, 1) << "at the switch";
  EXPECT_NEAR(path[atTheSwitch - 1].y, Start.y, 1);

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

// A side definition's three texture names; TexturesOf reads those of side
// `side` from a saved level's SIDEDEFS, "?" for each when there is none.
struct SideTextures {
  std::string upper, lower, middle;
  bool operator==(const SideTextures&) const = default;
};
inline void PrintTo(const SideTextures& t, std::ostream* os) {
  *os << "{" << t.upper << ", " << t.lower << ", " << t.middle << "}";
}
inline SideTextures TexturesOf(const Bytes& sides, int16_t side) {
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
inline SideTextures FrontTexturesOf(const fixture::ReadWad& wad, Point a, Point b) {
  const Bytes &lines = wad.entries[2].data, &sides = wad.entries[3].data,
              &vertexes = wad.entries[4].data;
  auto is = [&](int16_t v, Point p) {
    const size_t at = 4 * static_cast<uint16_t>(v);
    return at + 4 <= vertexes.size() && fixture::Get16(vertexes, at) == p.x &&
           fixture::Get16(vertexes, at + 2) == p.y;
  };
  for (size_t at = 0; at + 14 <= lines.size(); at += 14)
    if (is(fixture::Get16(lines, at), a) && is(fixture::Get16(lines, at + 2), b))
      return TexturesOf(sides, fixture::Get16(lines, at + 10));
  return {"?", "?", "?"};
}

// The textures of the drawn door level (support/door_drawing.h): the door's
// on the faces' sides in the rooms, above the shut door; the exit switch's
// where the switch is; a new wall's elsewhere.
inline void ExpectTheDrawnTextures(const fs::path& patch) {
  const fixture::ReadWad wad = fixture::ReadWadFile(patch);
  ASSERT_EQ(wad.entries.size(), 11u);
  const SideTextures doorFace{"BIGDOOR2", "-", "-"}, wall{"-", "-", "STARTAN3"};
  auto front = [&](int a, int b) {
    return FrontTexturesOf(wad, Points[size_t(a)], Points[size_t(b)]);
  };
  EXPECT_EQ(front(3, 4), doorFace) << "room A's face of the door";
  EXPECT_EQ(front(7, 6), doorFace) << "room B's face of the door";
  EXPECT_EQ(front(11, 12), (SideTextures{"-", "-", "SW1EXIT"})) << "the exit switch";
  EXPECT_EQ(front(0, 1), wall);
  EXPECT_EQ(front(12, 13), wall);
}

}  // namespace doorlevel
