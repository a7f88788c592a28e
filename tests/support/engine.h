// Test support for playing levels in real DOOM engines: demos written by the
// tests, engine runs bounded in time (killed by their pid when they
// overrun), headless, with a scratch HOME, and dsda-doom's ghost files read
// back.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace fixture {

// One tic of a player's input: forward move, side move, turn, buttons.
using DemoTic = std::array<int8_t, 4>;

// A demo of one player in the vanilla format: a 13-byte header (version
// 109, skill, episode, map, deathmatch 0, respawn 0, fast 0, no monsters
// flag, player 0, then which of the four players are present), 4 bytes per
// tic, and 0x80 at the end.
inline Bytes Demo(int skill, int episode, int map, const std::vector<DemoTic>& tics,
                  bool nomonsters = true) {
  Bytes b = {109,
             uint8_t(skill),
             uint8_t(episode),
             uint8_t(map),
             0,
             0,
             0,
             uint8_t(nomonsters ? 1 : 0),
             0,
             1,
             0,
             0,
             0};
  for (const DemoTic& t : tics)
    for (int8_t v : t) b.push_back(uint8_t(v));
  b.push_back(0x80);
  return b;
}

struct EngineRun {
  int status = -1;        // exit status, or 128 + signal; -2 when killed at the time limit
  bool timedOut = false;  // killed at the time limit
  std::string output;     // standard output, then standard error
};

// Runs an engine in `home` (also its HOME) with the dummy video and audio
// drivers, for at most `seconds`.
inline EngineRun RunEngine(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& home, int seconds = 120) {
  std::filesystem::create_directories(home);
  RunResult r = RunProgram(
      program, args, "", home,
      {"HOME=" + home.string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, seconds);
  EngineRun run;
  run.timedOut = r.status == -2;
  run.status = r.status;
  run.output = r.out + r.err;
  return run;
}

// The player's position at each tic in a ghost file of dsda-doom's
// -export_ghost: an 8-byte header, then 36-byte records starting with x, y
// and z as 16.16 fixed point.
struct GhostPosition {
  double x, y, z;
};
inline std::vector<GhostPosition> ReadGhost(const std::filesystem::path& path) {
  Bytes b = ReadFile(path);
  std::vector<GhostPosition> positions;
  for (size_t at = 8; at + 36 <= b.size(); at += 36)
    positions.push_back(
        {Get32(b, at) / 65536.0, Get32(b, at + 4) / 65536.0, Get32(b, at + 8) / 65536.0});
  return positions;
}

}  // namespace fixture
