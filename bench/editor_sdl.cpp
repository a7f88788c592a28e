// The map editor in the real window on Freedoom's levels:
//
// 1. Idle: the editor on E1M1 with nothing happening for five seconds; the
//    CPU time it takes over the wall time, as a share of one core.
// 2. Dragging a thing on E1M5, the button held for 1 and for 7 seconds, with
//    the mouse still and with it moving all the time: passes of the
//    loop per second, each with a full repaint, against the display's 60
//    frames per second.
// 3. The cost of one full repaint of E1M5 against the 16.7 ms of a frame.
// 4. The same drags of a vertex on a generated level of the format's largest
//    size (32767 line definitions, vertexes and segments), with the undo
//    history kept as always; then 1000 drags of that vertex in the window,
//    and the memory their undo steps hold; and the time one recovery copy of
//    that level takes to write, against a frame.
// 5. Drawing on the generated level: D pressed and one point added, then
//    the pointer moving all the time, so that the rubber band from that
//    point follows it on every pass; passes per second next to the vertex
//    drag of 4, measured in the same run.
//
// Input comes from a second thread that pushes SDL events, as the window
// system would; it only sleeps and pushes, and the counting is done by the
// main thread before and after each editor run. Every drawing operation
// bumps the frame generation, and a repaint of a level always draws the same
// number of them, so the passes with a repaint are the growth of the frame
// generation divided by the operations of one repaint.
// While drawing, a pass whose pointer moved repaints only the top bar and the
// band (taken off and drawn again), also always the same operations; the
// drawing runs in Things mode, with no thing on the screen, so that no
// highlighted object changes and nothing else is repainted.
#include <SDL.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "generated_level.h"
#include "level/level.h"
#include "level/records.h"
#include "level/undo.h"
#include "platform/display_module.h"
#include "wad/masterdir.h"

namespace platform {
extern uint32_t FrameGeneration;
}

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void PushMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void PushButton(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode sym, SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  SDL_PushEvent(&e);
}

void PushQ() { PushKey(SDLK_q, SDL_SCANCODE_Q); }

struct Run {
  double cpu = 0, wall = 0;
  uint32_t ops = 0;     // drawing operations during the run
  double dragWall = 0;  // how long the button was held
};

// Runs the editor on the loaded level while `script` feeds it from another
// thread; the script must end with Q.
template <typename Script>
Run RunEditor(Script script) {
  InitGfx();
  CheckMouseDriver();
  Run r;
  std::atomic<double> dragWall{0};
  const uint32_t ops0 = platform::FrameGeneration;
  const double cpu0 = CpuSeconds();
  const auto start = Clock::now();
  std::thread feeder([&] { dragWall = script(); });
  EditorLoop();
  r.wall = Since(start);
  r.cpu = CpuSeconds() - cpu0;
  r.ops = platform::FrameGeneration - ops0;
  feeder.join();
  r.dragWall = dragWall;
  return r;
}

// The drawing operations of one repaint in the state the editor left.
uint32_t OpsPerRepaint() {
  const uint32_t before = platform::FrameGeneration;
  DrawMap();
  return platform::FrameGeneration - before;
}

// The first thing of the level whose screen position at the editor's start
// lies well inside the screen, away from the scrolling margins.
bool FindThingOnScreen(int& px, int& py) {
  const int origX = (TheLevel.MinX + TheLevel.MaxX) / 2,
            origY = (TheLevel.MinY + TheLevel.MaxY) / 2;
  for (int n = 0; n < TheLevel.NumThings; n++) {
    const int x = (TheLevel.Things[n].xpos - origX) / 10 + ScreenCentreX;
    const int y = (origY - TheLevel.Things[n].ypos) / 10 + ScreenCentreY;
    if (x >= 100 && x <= 540 && y >= 100 && y <= 380) {
      px = x;
      py = y;
      return true;
    }
  }
  return false;
}

// A drag of the thing at (px, py): press, hold for `seconds` with the mouse
// moving every millisecond when `moving`, release, Q. Returns the time the
// button was held.
double DragScript(int px, int py, double seconds, bool moving) {
  Sleep(0.5);  // the editor has started and placed its pointer
  PushMotion(px, py);
  Sleep(0.1);
  const auto start = Clock::now();
  PushButton(true, px, py);
  Sleep(0.1);  // the press is taken over the thing before the mouse moves on
  int step = 0;
  while (Since(start) < seconds) {
    if (moving) {
      step++;
      PushMotion(px + (step / 4) % 40 - 20, py + (step / 7) % 30 - 15);
      Sleep(0.001);
    } else {
      Sleep(0.05);
    }
  }
  PushButton(false, px, py);
  const double held = Since(start);
  Sleep(0.1);
  PushQ();
  return held;
}

// The first vertex whose screen position at the editor's start lies well
// inside the screen.
bool FindVertexOnScreen(int& px, int& py) {
  const int origX = (TheLevel.MinX + TheLevel.MaxX) / 2,
            origY = (TheLevel.MinY + TheLevel.MaxY) / 2;
  for (int n = 0; n < TheLevel.NumVertexes; n++) {
    const int x = (TheLevel.Vertexes[n].x - origX) / 10 + 319,
              y = (origY - TheLevel.Vertexes[n].y) / 10 + 239;
    if (x >= 200 && x <= 440 && y >= 150 && y <= 330) {
      px = x;
      py = y;
      return true;
    }
  }
  return false;
}

// Tab three times: Vertexes mode, then the drag script.
double VertexDragScript(int px, int py, double seconds, bool moving) {
  Sleep(0.3);
  for (int i = 0; i < 3; i++) PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
  return DragScript(px, py, seconds, moving);
}

// `drags` drags of the vertex at (px, py) 20 pixels to the right and back,
// each its own step, paced so that every press and release is a pass of
// its own; then Q.
double RepeatedDrags(int px, int py, int drags) {
  Sleep(0.3);
  for (int i = 0; i < 3; i++) PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
  Sleep(0.2);
  for (int i = 0; i < drags; i++) {
    const int from = i % 2 ? px + 20 : px, to = i % 2 ? px : px + 20;
    PushMotion(from, py);
    Sleep(0.012);
    PushButton(true, from, py);
    Sleep(0.012);
    PushMotion(to, py);
    Sleep(0.012);
    PushButton(false, to, py);
    Sleep(0.012);
  }
  Sleep(0.2);
  PushQ();
  return 0.0;
}

// The pointer moves BandScript pushed in its last run.
std::atomic<int> BandMoves{0};

// D at (px, py), a point added 60 pixels to the right, then the pointer
// moving to a new pixel every millisecond round a box about that point for
// `seconds`; Esc throws the drawing away, then Q. Returns the time the
// pointer moved.
double BandScript(int px, int py, double seconds) {
  Sleep(0.5);
  PushMotion(px, py);
  Sleep(0.1);
  PushKey(SDLK_d, SDL_SCANCODE_D);
  Sleep(0.1);
  const int x0 = px + 60;
  PushMotion(x0, py);
  Sleep(0.1);
  PushButton(true, x0, py);
  Sleep(0.05);
  PushButton(false, x0, py);
  Sleep(0.1);
  const auto start = Clock::now();
  int step = 0;
  while (Since(start) < seconds) {
    step++;
    PushMotion(x0 + step % 80 - 40, py + (step / 80) % 60 - 30);
    Sleep(0.001);
  }
  const double moved = Since(start);
  BandMoves = step;
  Sleep(0.1);
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  Sleep(0.1);
  PushQ();
  return moved;
}

// The drawing operations of one pass of the drawing at (px, py) whose pointer
// moved by a pixel: a drawing started there with a point added to its right,
// as BandScript makes it.
uint32_t OpsPerBandPass(int px, int py) {
  InitGfx();
  CheckMouseDriver();
  EditMode = OBJ_THINGS;
  PointerX = px;
  PointerY = py;
  StartDrawing();
  PointerX = px + 60;
  AddDrawingPoint();
  DrawMap();
  RefreshPointerStatus();
  PointerX++;
  const uint32_t before = platform::FrameGeneration;
  RefreshPointerStatus();
  const uint32_t ops = platform::FrameGeneration - before;
  ResetDrawingAndGrid();
  TermGfx();
  return ops;
}

long ResidentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main() {
  backend::InstallDisplay(varnel_display_module());  // the SDL backend linked in
  if (!getenv("DISPLAY") || !*getenv("DISPLAY")) {
    std::fprintf(stderr, "editor_sdl: needs an X display (run bench/editor_sdl.sh)\n");
    return 2;
  }
  OpenMainWad(FREEDOOM_WAD);

  // 1. Idle on E1M1.
  ReadLevelData(1, 1);
  const Run idle = RunEditor([] {
    Sleep(5.0);
    PushQ();
    return 0.0;
  });
  TermGfx();
  ForgetLevelData();

  // 2. Dragging on E1M5.
  ReadLevelData(1, 5);
  int px = 0, py = 0;
  if (!FindThingOnScreen(px, py)) {
    std::fprintf(stderr, "editor_sdl: no thing of E1M5 on the first screen\n");
    return 1;
  }
  const int things = TheLevel.NumThings;
  // Each kind of drag runs twice, held for 1 and for 7 seconds: the repaints
  // outside the drag (the first picture, the pointer coming over the thing)
  // are the same in both and drop out of the difference.
  auto drag = [&](bool moving, double seconds) {
    const Run r = RunEditor([=] { return DragScript(px, py, seconds, moving); });
    TermGfx();
    return r;
  };
  const Run stillShort = drag(false, 1.0), stillLong = drag(false, 7.0);
  const Run movingShort = drag(true, 1.0), movingLong = drag(true, 7.0);
  InitGfx();
  const uint32_t perRepaint = OpsPerRepaint();
  TermGfx();

  // 3. The cost of a repaint, without showing it.
  InitGfx();
  const int repaints = 200;
  const auto start = Clock::now();
  for (int i = 0; i < repaints; i++) DrawMap();
  const double repaintMs = Since(start) * 1000.0 / repaints;
  TermGfx();
  ForgetLevelData();

  // 4. The generated level.
  char folder[] = "/tmp/varnel_bench_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string huge = WriteGeneratedLevel(folder);
  if (huge.empty()) return 1;
  std::fflush(stdout);
  OpenPatchWad(huge.c_str());
  ReadLevelData(1, 9);
  int vx = 0, vy = 0;
  if (!FindVertexOnScreen(vx, vy)) {
    std::fprintf(stderr, "editor_sdl: no vertex of the generated level on the first screen\n");
    return 1;
  }
  const int hugeLines = TheLevel.NumLineDefs, hugeVertexes = TheLevel.NumVertexes,
            hugeSegs = TheLevel.NumSegs;
  auto vertexDrag = [&](bool moving, double seconds) {
    const Run r = RunEditor([=] { return VertexDragScript(vx, vy, seconds, moving); });
    TermGfx();
    return r;
  };
  const Run hStillShort = vertexDrag(false, 1.0), hStillLong = vertexDrag(false, 7.0);
  const Run hMovingShort = vertexDrag(true, 1.0), hMovingLong = vertexDrag(true, 7.0);
  // The rubber band, in the middle of the screen.
  const int bx = ScreenCentreX - 60, by = ScreenCentreY;
  const Run bandShort = RunEditor([=] { return BandScript(bx, by, 1.0); });
  TermGfx();
  const Run bandLong = RunEditor([=] { return BandScript(bx, by, 7.0); });
  TermGfx();
  const double bandMovesPerSecond = BandMoves / bandLong.dragWall;
  const uint32_t perBandPass = OpsPerBandPass(bx, by);
  InitGfx();
  EditMode = OBJ_VERTEXES;
  const uint32_t hugePerRepaint = OpsPerRepaint();
  const auto hStart = Clock::now();
  for (int i = 0; i < 50; i++) DrawMap();
  const double hugeRepaintMs = Since(hStart) * 1000.0 / 50;
  TermGfx();

  // 1000 drags, all held for undo at the end of the run.
  const long rss0 = ResidentKiB();
  RunEditor([=] { return RepeatedDrags(vx, vy, 1000); });
  TermGfx();
  const size_t undoBytes = UndoMemory();
  const size_t undoSteps = UndoStepsHeld();
  const long rss1 = ResidentKiB();

  // One recovery copy of the level: the median of 21 writes.
  const std::string copy = std::string(folder) + "/copy.wad";
  std::vector<double> writes;
  for (int i = 0; i < 21; i++) {
    const auto t = Clock::now();
    if (!WriteLevelCopy(copy.c_str())) return 1;
    writes.push_back(Since(t) * 1000.0);
  }
  std::sort(writes.begin(), writes.end());
  const double copyMs = writes[writes.size() / 2];
  ForgetLevelData();
  CloseWadFiles();
  std::remove(copy.c_str());
  std::remove(huge.c_str());
  rmdir(folder);

  auto passesPerSecond = [&](const Run& shortRun, const Run& longRun) {
    return (double(longRun.ops) - double(shortRun.ops)) / perRepaint /
           (longRun.dragWall - shortRun.dragWall);
  };
  const double still = passesPerSecond(stillShort, stillLong);
  const double moving = passesPerSecond(movingShort, movingLong);

  std::printf("\nMap editor in the real window (Freedoom)\n");
  std::printf("idle on E1M1: %.3f s CPU over %.2f s wall = %.2f%% of one core (goal: under 2%%)\n",
              idle.cpu, idle.wall, 100.0 * idle.cpu / idle.wall);
  std::printf("drag on E1M5 (%d things), %d drawing operations per repaint:\n", things,
              int(perRepaint));
  std::printf("  mouse still:  %.1f passes/s with a full repaint = %.2f x 60 per second\n", still,
              still / 60.0);
  std::printf("  mouse moving: %.1f passes/s with a full repaint = %.2f x 60 per second\n", moving,
              moving / 60.0);
  std::printf("  CPU while dragging with the mouse moving: %.0f%% of one core\n",
              100.0 * movingLong.cpu / movingLong.wall);
  std::printf("one repaint of E1M5: %.2f ms = %.2f of a 16.7 ms frame\n", repaintMs,
              repaintMs / (1000.0 / 60.0));

  auto hugeRate = [&](const Run& shortRun, const Run& longRun) {
    return (double(longRun.ops) - double(shortRun.ops)) / hugePerRepaint /
           (longRun.dragWall - shortRun.dragWall);
  };
  const double hStill = hugeRate(hStillShort, hStillLong);
  const double hMoving = hugeRate(hMovingShort, hMovingLong);
  std::printf("\nGenerated level: %d line definitions, %d vertexes, %d segments; undo on\n",
              hugeLines, hugeVertexes, hugeSegs);
  std::printf("drag of a vertex, %d drawing operations per repaint:\n", int(hugePerRepaint));
  std::printf(
      "  mouse still:  %.1f passes/s with a full repaint = %.2f x 60 per second"
      " (E1M5 thing drag: %.1f)\n",
      hStill, hStill / 60.0, still);
  std::printf(
      "  mouse moving: %.1f passes/s with a full repaint = %.2f x 60 per second"
      " (E1M5 thing drag: %.1f)\n",
      hMoving, hMoving / 60.0, moving);
  const double band = (double(bandLong.ops) - double(bandShort.ops)) / perBandPass /
                      (bandLong.dragWall - bandShort.dragWall);
  std::printf(
      "drawing, the rubber band following the pointer, %d drawing operations per pass:\n"
      "  %.1f passes/s = %.2f x 60 per second (vertex drag, mouse moving: %.1f);"
      " the pointer moved %.1f times a second; CPU %.0f%% of one core\n",
      int(perBandPass), band, band / 60.0, hMoving, bandMovesPerSecond,
      100.0 * bandLong.cpu / bandLong.wall);
  std::printf("one repaint: %.2f ms = %.2f of a 16.7 ms frame (E1M5: %.2f ms)\n", hugeRepaintMs,
              hugeRepaintMs / (1000.0 / 60.0), repaintMs);
  // A drag whose press and release fell into one pass is no step, so the
  // figure for 1000 steps is scaled from the steps held.
  const double perStep = undoSteps ? double(undoBytes) / double(undoSteps) : 0.0;
  std::printf(
      "1000 drags in the window: %zu undo steps held in %zu bytes (%.0f bytes a step);"
      " 1000 steps: %.3f MiB (goal: at most 16 MiB); resident size grew by %ld KiB\n",
      undoSteps, undoBytes, perStep, perStep * 1000.0 / (1024.0 * 1024.0), rss1 - rss0);
  std::printf("one recovery copy of the level: %.2f ms = %.2f of a 16.7 ms frame\n", copyMs,
              copyMs / (1000.0 / 60.0));
  return 0;
}
