// The level check (level/check.h) on the largest level of Freedoom's IWADs,
// measured side by side with loading the same level, and on the generated
// level at the format's limits, against half a second.
//
// Each is timed many times, the measurements alternating, and the medians
// are compared. The check runs its groups of checks side by side on as many
// processors as it is given: `taskset -c 0 build/check_bench` measures it on
// one.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "generated_level.h"
#include "level/check.h"
#include "level/level.h"
#include "level/textures.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

struct Largest {
  std::string wad;
  int16_t game = 0, level = 0;
  int lines = 0;
};

// The level of both IWADs with the most line definitions.
Largest FindLargest(const std::vector<std::string>& wads) {
  Largest best;
  for (const std::string& wad : wads) {
    OpenMainWad(wad.c_str());
    const bool maps = MapLevels;
    for (int16_t game = maps ? 0 : 1; game <= (maps ? 0 : 4); game++)
      for (int16_t level = 1; level <= (maps ? 32 : 9); level++) {
        std::string reason;
        if (!TryReadLevelData(game, level, reason)) continue;
        if (TheLevel.NumLineDefs > best.lines) best = {wad, game, level, TheLevel.NumLineDefs};
        ForgetLevelData();
      }
    CloseWadFiles();
  }
  return best;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const std::string freedoom = FREEDOOM_WAD;
  const std::string freedoom2 = freedoom.substr(0, freedoom.rfind('/') + 1) + "freedoom2.wad";

  // The program's messages go to /dev/null while measuring; the results to
  // the standard output as it was.
  std::fflush(stdout);
  int savedOut = dup(1);
  int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, 1);
  close(devnull);
  FILE* results = fdopen(savedOut, "w");

  const Largest largest = FindLargest({freedoom, freedoom2});
  if (largest.lines == 0) {
    std::fprintf(results, "no level found in %s\n", freedoom.c_str());
    return 1;
  }
  OpenMainWad(largest.wad.c_str());
  std::vector<double> load, names, check;
  size_t problems = 0;
  for (int r = 0; r < repeats; r++) {
    // Alternate which goes first, so that neither always meets the warmer
    // cache: the load alone, and the load with the check after it.
    for (int turn = 0; turn < 2; turn++) {
      auto a = Clock::now();
      ReadLevelData(largest.game, largest.level);
      auto b = Clock::now();
      if ((turn == 0) == (r % 2 == 0)) {
        load.push_back(Seconds(a, b));
      } else {
        auto c = Clock::now();
        ReadTextureNames();
        auto d = Clock::now();
        problems = CheckLevel().size();
        auto e = Clock::now();
        names.push_back(Seconds(c, d));
        check.push_back(Seconds(d, e));
      }
      ForgetLevelData();
    }
  }
  const double loadTime = Median(load), namesTime = Median(names), checkTime = Median(check);
  const LevelName name(largest.game, largest.level);
  std::fprintf(results, "largest Freedoom level: %s of %s, %d lines, %zu problems\n", name.c_str(),
               largest.wad.c_str(), largest.lines, problems);
  std::fprintf(results, "  load %.2f ms, texture and flat names %.2f ms, check %.2f ms\n",
               loadTime * 1e3, namesTime * 1e3, checkTime * 1e3);
  cpu_set_t cpus;
  const int processors = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  std::fprintf(results, "  check / load: %.2f (goal: at most 10), on %d processors\n",
               checkTime / loadTime, processors);
  std::fprintf(results, "  names and check / load: %.2f\n", (namesTime + checkTime) / loadTime);

  // The generated level, laid over Freedoom's E1M9 by a patch.
  char folder[] = "/tmp/varnel_check_bench_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string huge = WriteGeneratedLevel(folder);
  if (huge.empty()) return 1;
  CloseWadFiles();
  OpenMainWad(freedoom.c_str());
  OpenPatchWad(huge.c_str());
  ReadLevelData(1, 9);
  ReadTextureNames();
  std::vector<double> hugeCheck;
  const int hugeRepeats = std::max(3, repeats / 4);
  for (int r = 0; r < hugeRepeats; r++) {
    auto a = Clock::now();
    problems = CheckLevel().size();
    hugeCheck.push_back(Seconds(a, Clock::now()));
  }
  const double hugeTime = Median(hugeCheck);
  std::fprintf(results, "generated level: %d lines, %zu problems\n", TheLevel.NumLineDefs,
               problems);
  std::fprintf(results, "  check %.1f ms; / 0.5 s: %.3f (goal: under 1)\n", hugeTime * 1e3,
               hugeTime / 0.5);
  ForgetLevelData();
  CloseWadFiles();
  std::remove(huge.c_str());
  rmdir(folder);
  std::fclose(results);
  return 0;
}
