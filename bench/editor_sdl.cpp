// The map editor in the real window on Freedoom's levels:
//
// 1. Idle: the editor on E1M1 with nothing happening for five seconds; the
//    CPU time it takes over the wall time, as a share of one core.
// 2. Dragging a thing on E1M5, the button held for 1 and for 7 seconds, with
//    the mouse still and with it moving all the time: passes of the
//    loop per second, each with a full repaint, against the display's 60
//    frames per second.
// 3. The cost of one full repaint of E1M5 against the 16.7 ms of a frame.
//
// Input comes from a second thread that pushes SDL events, as the window
// system would; it only sleeps and pushes, and the counting is done by the
// main thread before and after each editor run. Every drawing operation
// bumps the frame generation, and a repaint of a level always draws the same
// number of them, so the passes with a repaint are the growth of the frame
// generation divided by the operations of one repaint.
#include <SDL.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "display_module.h"
#include "platform.h"
#include "varnel.h"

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

void PushQ() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_q;
  e.key.keysym.scancode = SDL_SCANCODE_Q;
  SDL_PushEvent(&e);
}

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
  const int origX = (MinX + MaxX) / 2, origY = (MinY + MaxY) / 2;
  for (int n = 0; n < NumThings; n++) {
    const int x = (Things[n].xpos - origX) / 10 + ScreenCentreX;
    const int y = (origY - Things[n].ypos) / 10 + ScreenCentreY;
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
  const int things = NumThings;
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
  CloseWadFiles();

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
  return 0;
}
