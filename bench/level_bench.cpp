// Loading and saving every level of Freedoom's IWAD (E1M1 to E3M9), measured
// side by side with a plain copy of the same bytes: the level's eleven
// entries read from the IWAD and written to a file with plain stdio.
//
// Each level is timed many times, the two measurements alternating, and the
// medians are compared; the worst ratio of all levels is the result.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "level/level.h"
#include "wad/masterdir.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

// The plain copy: the same entries, read with fread and written with fwrite,
// framed by a header and a directory as a patch would be.
void PlainCopy(FILE* iwad, MDirPtr marker, const char* outfile, std::vector<uint8_t>& buffer) {
  FILE* out = std::fopen(outfile, "wb");
  if (!out) {
    std::perror(outfile);
    std::exit(1);
  }
  uint8_t header[12] = {'P', 'W', 'A', 'D', 11, 0, 0, 0, 11, 0, 0, 0};
  std::fwrite(header, 1, sizeof header, out);
  MDirPtr node = marker;
  uint8_t directory[11 * 16];
  for (int n = 0; n < 11; n++, node = node->next) {
    size_t size = static_cast<size_t>(node->dir.size);
    if (buffer.size() < size) buffer.resize(size);
    std::fseek(iwad, node->dir.start, SEEK_SET);
    if (std::fread(buffer.data(), 1, size, iwad) != size ||
        std::fwrite(buffer.data(), 1, size, out) != size) {
      std::fprintf(stderr, "plain copy failed\n");
      std::exit(1);
    }
    std::memcpy(directory + 16 * n, &node->dir, 16);
  }
  std::fwrite(directory, 1, sizeof directory, out);
  std::fseek(out, 8, SEEK_SET);
  std::fwrite(header + 8, 1, 4, out);
  std::fclose(out);
}

}  // namespace

int main(int argc, char* argv[]) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const char* iwadName = argc > 2 ? argv[2] : FREEDOOM_WAD;

  char folder[] = "/tmp/varnel_level_bench_XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  std::string patch = std::string(folder) + "/patch.wad";
  std::string plain = std::string(folder) + "/plain.wad";

  // The program's messages go to /dev/null while measuring; the results to
  // the standard output as it was.
  std::fflush(stdout);
  int savedOut = dup(1);
  int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, 1);
  close(devnull);
  FILE* results = fdopen(savedOut, "w");

  OpenMainWad(iwadName);
  FILE* iwad = std::fopen(iwadName, "rb");
  if (!iwad) {
    std::fprintf(results, "cannot open %s\n", iwadName);
    return 1;
  }
  std::vector<uint8_t> buffer;

  struct Times {
    std::string name;
    std::vector<double> ours, plain;
    long bytes = 0;
  };
  std::vector<Times> levels;
  for (int game = 1; game <= 3; game++)
    for (int level = 1; level <= 9; level++)
      levels.push_back({"E" + std::to_string(game) + "M" + std::to_string(level), {}, {}, 0});

  for (int r = 0; r < repeats; r++) {
    for (size_t i = 0; i < levels.size(); i++) {
      Times& t = levels[i];
      int16_t game = static_cast<int16_t>(1 + i / 9), level = static_cast<int16_t>(1 + i % 9);
      MDirPtr marker = FindMasterDir(MasterDir, t.name.c_str());
      if (!marker) {
        std::fprintf(results, "no level %s in %s\n", t.name.c_str(), iwadName);
        return 1;
      }
      // Alternate which goes first, so that neither always meets the warmer
      // cache.
      for (int turn = 0; turn < 2; turn++) {
        if ((turn == 0) == (r % 2 == 0)) {
          auto a = Clock::now();
          ReadLevelData(game, level);
          SaveLevelData(patch.c_str());
          ForgetLevelData();
          auto b = Clock::now();
          t.ours.push_back(Seconds(a, b));
        } else {
          auto a = Clock::now();
          PlainCopy(iwad, marker, plain.c_str(), buffer);
          auto b = Clock::now();
          t.plain.push_back(Seconds(a, b));
        }
      }
      if (r == 0) {
        long bytes = 0;
        MDirPtr node = marker;
        for (int n = 0; n < 11; n++, node = node->next) bytes += node->dir.size;
        t.bytes = bytes;
      }
    }
  }

  std::fprintf(results, "Load and save of each level against a plain copy of its bytes\n");
  std::fprintf(results, "(medians of %d runs each, alternating)\n\n", repeats);
  std::fprintf(results, "LEVEL  BYTES    LOAD+SAVE   PLAIN COPY  RATIO\n");
  double worst = 0;
  std::string worstName;
  std::vector<double> ratios;
  for (const Times& t : levels) {
    double ours = Median(t.ours), base = Median(t.plain);
    double ratio = ours / base;
    ratios.push_back(ratio);
    if (ratio > worst) {
      worst = ratio;
      worstName = t.name;
    }
    std::fprintf(results, "%-5s  %7ld  %8.1f us  %8.1f us  %5.2f\n", t.name.c_str(), t.bytes,
                 ours * 1e6, base * 1e6, ratio);
  }
  std::fprintf(results, "\nmedian ratio %.2f, worst ratio %.2f (%s); goal: worst at most 5\n",
               Median(ratios), worst, worstName.c_str());
  std::fprintf(results, "%s\n", worst <= 5 ? "PASS" : "FAIL");
  std::fclose(results);

  std::fclose(iwad);
  CloseWadFiles();
  std::remove(patch.c_str());
  std::remove(plain.c_str());
  rmdir(folder);
  return worst <= 5 ? 0 : 2;
}
