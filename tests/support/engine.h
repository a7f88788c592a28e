// Test support for playing levels in real DOOM engines: demos written by the
// tests, engine runs bounded in time (killed by their pid when they
// overrun), headless, with a scratch HOME, and dsda-doom's ghost files read
// back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
  int status = -1;        // exit status, or 128 + signal
  bool timedOut = false;  // killed at the time limit
  std::string output;     // standard output and error
};

// Runs an engine in `home` (also its HOME) with the dummy video and audio
// drivers, for at most `seconds`.
inline EngineRun RunEngine(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& home, int seconds = 120) {
  std::filesystem::create_directories(home);
  const std::string log = (home / "engine.log").string();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  EngineRun run;
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY),
        out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (chdir(home.c_str()) != 0) _exit(126);
    setenv("HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int ws = 0;
  for (;;) {
    if (waitpid(pid, &ws, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &ws, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  Bytes text = ReadFile(log);
  run.output.assign(text.begin(), text.end());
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
