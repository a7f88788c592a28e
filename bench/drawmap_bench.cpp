// Repaint cost of the map display on Freedoom's largest level, E1M5, in every
// mode at scale 10 (the editor's start) and at scale 1 (most lines far off
// the screen and clipped).
//
// Each figure is set beside two others measured in the same run, interleaved
// sample by sample so that a noisy machine affects them alike:
//  - the share of a 60 Hz frame (16.7 ms) that one repaint takes; the goal is
//    at most one eighth of a frame in every mode;
//  - the ratio to a floor: clearing the screen and drawing every line
//    definition once as a plain line, the least any repaint of this map does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "wad/masterdir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double FrameMs = 1000.0 / 60.0;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The time of one call of `f`, averaged over `reps` calls.
double TimeOnce(int reps, void (*f)()) {
  const auto t0 = Clock::now();
  for (int i = 0; i < reps; i++) f();
  return Milliseconds(Clock::now() - t0) / reps;
}

void Floor() {
  ClearScreen();
  setcolor(7);
  for (int n = 0; n < TheLevel.NumLineDefs; n++) {
    const Vertex& s = TheLevel.Vertexes[TheLevel.LineDefs[n].start];
    const Vertex& e = TheLevel.Vertexes[TheLevel.LineDefs[n].end];
    DrawMapLine(s.x, s.y, e.x, e.y);
  }
}

void Repaint() { DrawMap(); }

const char* const ModeNames[] = {"",         "Things",   "LineDefs", "SideDefs",
                                 "Vertexes", "Segments", "Sectors"};

// An object of the mode near the middle of the view, so that the highlight
// and the information box are drawn as well.
void PickNearMiddle() {
  PointerX = ScreenCentreX;
  PointerY = ScreenCentreY;
  for (int r = 0; r < 300 && CurObject < 0; r += 2) {
    for (int dx = -r; dx <= r && CurObject < 0; dx += 2)
      for (int dy = -r; dy <= r && CurObject < 0; dy += 2) {
        PointerX = ScreenCentreX + dx;
        PointerY = ScreenCentreY + dy;
        GetCurObject();
      }
  }
}

}  // namespace

int main() {
  headless::Reset();
  OpenMainWad(FREEDOOM_WAD);
  ReadLevelData(1, 5);
  InitGfx();
  UseMouse = 0;
  std::printf("E1M5: %d line definitions, %d segments, %d vertexes, %d things\n",
              TheLevel.NumLineDefs, TheLevel.NumSegs, TheLevel.NumVertexes, TheLevel.NumThings);
  std::printf("%-9s %5s %10s %12s %14s\n", "mode", "scale", "repaint", "60 Hz frame",
              "vs clear+lines");
  constexpr int Samples = 15, Reps = 20;
  double worst = 0;
  for (int scale : {10, 1}) {
    for (int mode = 1; mode <= 6; mode++) {
      OrigX = (TheLevel.MinX + TheLevel.MaxX) / 2;
      OrigY = (TheLevel.MinY + TheLevel.MaxY) / 2;
      Scale = scale;
      EditMode = static_cast<ObjectType>(mode);
      CurObject = -1;
      LastObject = -1;
      PickNearMiddle();
      std::vector<double> repaint, floor;
      for (int s = 0; s < Samples; s++) {
        repaint.push_back(TimeOnce(Reps, Repaint));
        floor.push_back(TimeOnce(Reps, Floor));
      }
      const double r = Median(repaint), f = Median(floor);
      worst = std::max(worst, r / FrameMs);
      std::printf("%-9s %5d %8.3f ms %11.1f%% %13.2fx%s\n", ModeNames[mode], scale, r,
                  100 * r / FrameMs, r / f, CurObject < 0 ? "  (nothing picked)" : "");
    }
  }
  std::printf("worst repaint: %.1f%% of a 60 Hz frame (goal: at most 12.5%%): %s\n", 100 * worst,
              worst <= 0.125 ? "met" : "NOT met");
  TermGfx();
  ForgetLevelData();
  CloseWadFiles();
  return 0;
}
