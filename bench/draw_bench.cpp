// One drawing into a large level: a square drawn across existing lines,
// which splits them and traces the sectors it closes, measured side by side
// with loading the same level, on the largest of Freedoom's levels (by line
// count, searched in both IWADs) and on the generated level at the format's
// limits. The time of a drawing is given as a fraction of a 60 Hz frame; the
// goal is at most half a frame. DrawingClosesArea, which the editor asks at
// every point, is timed on the same square.
//
// Each run loads the level (timed), asks whether the square closes an area
// twice (the first question after the level changed builds the grid of its
// lines, the second uses it), draws it (with the grid the questions
// built), takes it back, and draws it again after a change to the level
// (building the grid); the medians are compared.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "generated_level.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/shapes.h"
#include "level/undo.h"
#include "wad/masterdir.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

constexpr double Frame = 1.0 / 60;

struct Result {
  std::string name;
  int lines = 0, split = 0, sectors = 0;
  double load = 0, draw = 0, drawCold = 0, ask = 0, askCold = 0;
  bool drawn = false;
  const char* outcome = "";
};

// The square: 2 * half a side, round the middle of the level's middle line,
// its corners off the 8-unit grid most lines lie on so that crossings need
// rounding.
std::vector<DrawPoint> SquareAcrossTheMiddle(int half) {
  const LineDef& ld = TheLevel.LineDefs[TheLevel.NumLineDefs / 2];
  const int cx = (TheLevel.Vertexes[ld.start].x + TheLevel.Vertexes[ld.end].x) / 2 + 3;
  const int cy = (TheLevel.Vertexes[ld.start].y + TheLevel.Vertexes[ld.end].y) / 2 + 5;
  const int x0 = cx - half, x1 = cx + half + 7, y0 = cy - half, y1 = cy + half + 3;
  return {{{x0, y0}}, {{x0, y1}}, {{x1, y1}}, {{x1, y0}}, {{x0, y0}}};
}

// Loads, draws and asks, `repeats` times; `prepare` runs after each load,
// untimed.
template <class Load, class Prepare>
Result Measure(const std::string& name, int repeats, int half, Load load, Prepare prepare) {
  Result r;
  r.name = name;
  std::vector<double> loads, draws, drawsCold, asks, asksCold;
  // A change to the level far from the square: its first vertex moved.
  int nudge = 0;
  auto change = [&] {
    Vertex v = TheLevel.Vertexes[0];
    v.x = static_cast<int16_t>(v.x + (++nudge % 2 ? 1 : -1));
    ChangeRecord(0, v);
    ForgetUndoSteps();
  };
  for (int i = 0; i < repeats; i++) {
    ForgetLevelData();
    auto a = Clock::now();
    load();
    auto b = Clock::now();
    loads.push_back(Seconds(a, b));
    prepare();
    change();
    const std::vector<DrawPoint> square = SquareAcrossTheMiddle(half);
    const int linesBefore = TheLevel.NumLineDefs, sectorsBefore = TheLevel.NumSectors;
    a = Clock::now();
    const bool closes = DrawingClosesArea(square);
    b = Clock::now();
    asksCold.push_back(Seconds(a, b));
    a = Clock::now();
    DrawingClosesArea(square);
    b = Clock::now();
    asks.push_back(Seconds(a, b));
    a = Clock::now();
    const DrawOutcome outcome = DrawShape(square);
    b = Clock::now();
    draws.push_back(Seconds(a, b));
    r.lines = linesBefore;
    r.drawn = outcome == DrawOutcome::Drawn && closes;
    r.outcome = outcome == DrawOutcome::Drawn           ? "drawn"
                : outcome == DrawOutcome::ClosedNothing ? "closed nothing"
                                                        : "refused";
    r.split = TheLevel.NumLineDefs - linesBefore - 4;
    r.sectors = TheLevel.NumSectors - sectorsBefore;
    UndoLastStep();
    change();
    a = Clock::now();
    DrawShape(square);
    b = Clock::now();
    drawsCold.push_back(Seconds(a, b));
  }
  r.load = Median(loads);
  r.draw = Median(draws);
  r.drawCold = Median(drawsCold);
  r.ask = Median(asks);
  r.askCold = Median(asksCold);
  ForgetLevelData();
  return r;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

  // The program's messages go to /dev/null; the results to the standard
  // output as it was.
  std::fflush(stdout);
  int savedOut = dup(1);
  int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, 1);
  close(devnull);
  FILE* results = fdopen(savedOut, "w");

  // The largest level of the two IWADs.
  struct Pick {
    const char* wad = nullptr;
    int16_t game = 0, level = 0;
    int lines = 0;
    std::string name;
  } largest;
  for (const char* wad : {FREEDOOM_WAD, FREEDOOM2_WAD}) {
    OpenMainWad(wad);
    const bool doom2 = wad == std::string(FREEDOOM2_WAD);
    for (int n = 1; n <= (doom2 ? 32 : 36); n++) {
      const int16_t game = doom2 ? 0 : static_cast<int16_t>(1 + (n - 1) / 9);
      const int16_t level = doom2 ? static_cast<int16_t>(n) : static_cast<int16_t>(1 + (n - 1) % 9);
      char name[16];
      if (doom2)
        std::snprintf(name, sizeof name, "MAP%02d", n);
      else
        std::snprintf(name, sizeof name, "E%dM%d", game, level);
      if (!FindMasterDir(MasterDir, name)) continue;
      ReadLevelData(game, level);
      if (TheLevel.NumLineDefs > largest.lines)
        largest = {wad, game, level, TheLevel.NumLineDefs, std::string(name)};
      ForgetLevelData();
    }
    CloseWadFiles();
  }
  if (!largest.wad) {
    std::fprintf(results, "no Freedoom level found\n");
    return 1;
  }

  std::vector<Result> all;
  OpenMainWad(largest.wad);
  all.push_back(Measure(
      largest.name + " (" +
          std::string(largest.wad).substr(std::string(largest.wad).rfind('/') + 1) + ")",
      repeats, 300, [&] { ReadLevelData(largest.game, largest.level); }, [] {}));
  CloseWadFiles();

  // The generated level, its polyline's last 400 lines (and their vertexes
  // and sides) taken off after each load so that the drawing has room for
  // its records: the square's lines, and a side for every line round the
  // areas it closes.
  char folder[] = "/tmp/varnel_draw_bench_XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string huge = WriteGeneratedLevel(folder);
  if (huge.empty()) return 1;
  OpenMainWad(FREEDOOM_WAD);
  OpenPatchWad(huge.c_str());
  all.push_back(Measure(
      "generated", repeats, 700, [] { ReadLevelData(1, 9); },
      [] {
        for (int i = 0; i < 400; i++) {
          RemoveRecord<LineDef>(TheLevel.NumLineDefs - 1);
          RemoveRecord<SideDef>(TheLevel.NumSideDefs - 1);
        }
        for (int i = 0; i < 399; i++) RemoveRecord<Vertex>(TheLevel.NumVertexes - 1);
        ForgetUndoSteps();
      }));
  CloseWadFiles();
  std::remove(huge.c_str());
  rmdir(folder);

  std::fprintf(results,
               "One drawing of a square across existing lines, against loading the level\n");
  std::fprintf(results, "(medians of %d runs, in ms; a frame is 1/60 s; \"new grid\": the first\n",
               repeats);
  std::fprintf(results, "call after the level changed, which builds the grid of its lines)\n\n");
  std::fprintf(results,
               "LEVEL                  LINES  SPLIT  SECTORS   LOAD   DRAW  DRAW,NEW GRID   "
               "ASK  ASK,NEW GRID  WORST/FRAME  WORST/LOAD\n");
  bool ok = true;
  double worst = 0;
  for (const Result& r : all) {
    const double slowest = std::max(r.draw, r.drawCold);
    worst = std::max(worst, slowest);
    std::fprintf(results,
                 "%-21s  %5d  %5d  %7d  %5.2f  %5.2f  %13.2f  %5.2f  %12.2f  %11.3f  %10.2f%s\n",
                 r.name.c_str(), r.lines, r.split, r.sectors, r.load * 1000, r.draw * 1000,
                 r.drawCold * 1000, r.ask * 1000, r.askCold * 1000, slowest / Frame,
                 slowest / r.load, r.drawn ? "" : (std::string("  (") + r.outcome + ")").c_str());
    ok = ok && r.drawn;
  }
  std::fprintf(results, "\nSlowest drawing: %.3f of a frame (goal: at most 0.5)\n", worst / Frame);
  std::fclose(results);
  return ok ? 0 : 1;
}
