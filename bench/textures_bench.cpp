// The names of wall textures and flats, and the preview, on Freedoom's IWAD:
//
// - building both name lists, as EDIT does when it starts, measured side by
//   side with loading the level (each level E1M1 to E3M9 in turn), the two
//   alternating; goal: the names take at most 1/10 of the load;
// - drawing the preview of the largest texture (the most pixels), against a
//   frame of a 60 Hz display; goal: at most 1/8 of the frame.
//
// Medians of many runs are compared.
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
#include "editor/gfx.h"
#include "editor/preview.h"
#include "level/level.h"
#include "level/textures.h"
#include "platform/headless.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

int main(int argc, char* argv[]) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
  const char* iwadName = argc > 2 ? argv[2] : FREEDOOM_WAD;

  std::fflush(stdout);
  int savedOut = dup(1);
  int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, 1);
  close(devnull);
  FILE* results = fdopen(savedOut, "w");

  OpenMainWad(iwadName);

  // Names against the load of each level.
  std::vector<double> names, loads, levelRatios;
  std::vector<std::string> levelNames;
  for (int game = 1; game <= 3; game++)
    for (int level = 1; level <= 9; level++) {
      std::vector<double> n, l;
      for (int r = 0; r < repeats; r++) {
        for (int turn = 0; turn < 2; turn++) {
          if ((turn == 0) == (r % 2 == 0)) {
            auto a = Clock::now();
            ReadLevelData(static_cast<int16_t>(game), static_cast<int16_t>(level));
            auto b = Clock::now();
            l.push_back(Seconds(a, b));
            ForgetLevelData();
          } else {
            auto a = Clock::now();
            ReadTextureNames();
            auto b = Clock::now();
            n.push_back(Seconds(a, b));
            ForgetTextureNames();
          }
        }
      }
      names.push_back(Median(n));
      loads.push_back(Median(l));
      levelRatios.push_back(Median(n) / Median(l));
      levelNames.push_back("E" + std::to_string(game) + "M" + std::to_string(level));
    }

  ReadTextureNames();
  const int walls = NumWallTextures, flats = NumFlats;

  // The largest texture, read from its definition.
  int largest = -1;
  long largestPixels = 0;
  int lw = 0, lh = 0;
  {
    for (int i = 1; i < NumWallTextures; i++) {
      const PicName& p = WallTextures[i];
      std::vector<uint8_t> def(22);
      if (!TryWadRead(p.entry->wadfile, p.entry->dir.start + p.offset, def.data(), 22)) continue;
      long pixels = long{Get16(&def[12])} * Get16(&def[14]);
      if (pixels > largestPixels) {
        largestPixels = pixels;
        largest = i;
        lw = Get16(&def[12]);
        lh = Get16(&def[14]);
      }
    }
  }

  headless::Reset();
  InitGfx();
  auto f0 = Clock::now();
  DrawPicturePreview(false, largest, 100, 50);  // the first one reads PNAMES and PLAYPAL
  auto f1 = Clock::now();
  std::vector<double> previews;
  for (int r = 0; r < repeats; r++) {
    auto a = Clock::now();
    DrawPicturePreview(false, largest, 100, 50);
    auto b = Clock::now();
    previews.push_back(Seconds(a, b));
  }
  TermGfx();
  char largestName[9] = {};
  std::memcpy(largestName, WallTextures[largest].name, 8);
  ForgetTextureNames();

  const double frame = 1.0 / 60;
  std::fprintf(results, "Names of wall textures and flats, and the preview, on %s\n", iwadName);
  std::fprintf(results, "(medians of %d runs each, alternating with the level load)\n\n", repeats);
  std::fprintf(results, "%d wall texture names (with \"-\"), %d flat names\n\n", walls, flats);
  std::fprintf(results, "LEVEL  LOAD        NAMES       NAMES/LOAD\n");
  for (size_t i = 0; i < levelNames.size(); i++)
    std::fprintf(results, "%-5s  %7.1f us  %7.1f us  %6.2f\n", levelNames[i].c_str(),
                 loads[i] * 1e6, names[i] * 1e6, levelRatios[i]);
  const double worst = *std::max_element(levelRatios.begin(), levelRatios.end());
  const double median = Median(levelRatios);
  std::fprintf(results, "\nnames/load: median %.2f, worst %.2f; goal: at most 0.10\n", median,
               worst);
  const double preview = Median(previews);
  std::fprintf(results,
               "\npreview of the largest texture, %s (%dx%d): %.3f ms (first %.3f ms)\n"
               "preview/frame of 60 Hz: %.3f; goal: at most 0.125\n",
               largestName, lw, lh, preview * 1e3, Seconds(f0, f1) * 1e3, preview / frame);
  const bool namesOk = worst <= 0.10, previewOk = preview / frame <= 0.125;
  std::fprintf(results, "names %s, preview %s\n", namesOk ? "PASS" : "FAIL",
               previewOk ? "PASS" : "FAIL");
  std::fclose(results);
  CloseWadFiles();
  return namesOk && previewOk ? 0 : 2;
}
