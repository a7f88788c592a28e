// How much of a core an idle editor uses: the real window open, the key test
// polled as the editor loop does, for five seconds. Printed side by side with
// the same loop polling SDL without waiting (what a spinning editor would
// cost), as CPU time over wall time.
#include <time.h>

#include <chrono>
#include <cstdio>

#include "editor/gfx.h"
#include "editor/mouse.h"
#include "platform/display_module.h"
#include "platform/platform.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Sample {
  double cpu, wall;
  long passes;
};

template <typename Pass>
Sample Measure(double seconds, Pass pass) {
  auto start = std::chrono::steady_clock::now();
  double cpu0 = CpuSeconds();
  long passes = 0;
  for (;;) {
    pass();
    passes++;
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (wall.count() >= seconds) return {CpuSeconds() - cpu0, wall.count(), passes};
  }
}

}  // namespace

int main() {
  backend::InstallDisplay(varnel_display_module());  // the SDL backend linked in
  InitGfx();
  CheckMouseDriver();
  if (UseMouse) {
    SetMouseCoords(ScreenCentreX, ScreenCentreY);
    ShowMousePointer();
  }
  setcolor(15);
  DrawScreenText(10, 10, "Varnel idle benchmark");
  // The editor's idle pass: read the mouse, test the keyboard.
  auto idle = [] {
    int x, y, b;
    if (UseMouse) GetMouseCoords(&x, &y, &b);
    if (KeyWaiting()) ReadKey();
  };
  // A spinning pass: the mouse read alone, which pumps events but never waits.
  auto spin = [] {
    int x, y, b;
    GetMouseCoords(&x, &y, &b);
  };
  Sample busy = Measure(1.0, spin);
  Sample quiet = Measure(5.0, idle);
  TermGfx();
  double busyShare = busy.cpu / busy.wall, idleShare = quiet.cpu / quiet.wall;
  std::printf("spinning poll:  %6.2f%% of a core, %9.0f passes/s\n", 100 * busyShare,
              busy.passes / busy.wall);
  std::printf("idle key test:  %6.2f%% of a core, %9.1f passes/s (over %.1f s)\n", 100 * idleShare,
              quiet.passes / quiet.wall, quiet.wall);
  std::printf("idle / spinning CPU share: %.4f\n", busyShare > 0 ? idleShare / busyShare : 0.0);
  std::printf("idle goal (< 2%% of a core): %s\n", idleShare < 0.02 ? "met" : "NOT met");
  return idleShare < 0.02 ? 0 : 1;
}
