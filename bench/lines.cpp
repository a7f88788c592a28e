// The cost of a full map redraw: 7000 lines (the largest level's count) on
// the frame, as the map display draws them at every change. Printed side by
// side: lines lying on the screen, the same lines with their ends moved far
// outside it (clipping at work), and the time one display frame allows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/platform.h"

namespace {

struct Seg {
  int x1, y1, x2, y2;
};

double MsPerRedraw(const std::vector<Seg>& segs, int rounds) {
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; r++) {
    cleardevice();
    setcolor(r % 15 + 1);
    for (const Seg& s : segs) line(s.x1, s.y1, s.x2, s.y2);
  }
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count() / rounds;
}

}  // namespace

int main() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> x(0, 639), y(0, 479), len(-60, 60);
  std::vector<Seg> onScreen, farOut, missing;
  for (int i = 0; i < 7000; i++) {
    int x1 = x(rng), y1 = y(rng);
    onScreen.push_back(
        {x1, y1, std::clamp(x1 + len(rng), 0, 639), std::clamp(y1 + len(rng), 0, 479)});
    // Through the same first point, ends a long way off (a zoomed-in view).
    int dx = len(rng) | 1, dy = len(rng);
    farOut.push_back({x1 - dx * 2000, y1 - dy * 2000, x1 + dx * 2000, y1 + dy * 2000});
    // Far ends on both sides of the screen, but passing beside it.
    missing.push_back({-100000 - x1 * 50, -3000 + y1, 100000 + x1 * 50, -600000 - y1});
  }
  const int rounds = 200;
  MsPerRedraw(onScreen, 10);  // warm up
  double a = MsPerRedraw(onScreen, rounds);
  double b = MsPerRedraw(farOut, rounds);
  double c = MsPerRedraw(missing, rounds);
  const double frame = 1000.0 / 60;
  std::printf("7000 short lines on the screen:  %7.3f ms per redraw (%.3f of a 60 Hz frame)\n", a,
              a / frame);
  std::printf("7000 long lines clipped:         %7.3f ms per redraw (%.3f of a 60 Hz frame)\n", b,
              b / frame);
  std::printf("7000 far lines that miss it:      %7.3f ms per redraw (%.3f of a 60 Hz frame)\n", c,
              c / frame);
  std::printf("long clipped / short: %.2f\n", b / a);
  std::printf("missing / short: %.2f (the cost of clipping a line away)\n", c / a);
  return 0;
}
