// The editor's grid: G cycles its spacing, positions taken from the pointer
// snap to its points while it is on, and its points are drawn under the map.
// The scrolling limits that grow with the vertexes the new commands make are
// kept here too.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "level/level.h"
#include "platform/platform.h"

int GridStep = 0;

namespace {

// The spacings G steps through after off, and back to off.
constexpr int GridSteps[] = {8, 16, 32, 64, 128, 256};

// Grid points closer than this on the screen are not drawn.
constexpr int MinGridPixels = 4;

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The nearest multiple of `step` to `v` (halves upwards), within
// -32768...32767.
int32_t SnapCoordinate(int32_t v, int step) {
  int64_t snapped = FloorDiv(int64_t{v} + step / 2, step) * step;
  if (snapped > INT16_MAX) snapped -= step;
  if (snapped < INT16_MIN) snapped += step;
  return static_cast<int32_t>(snapped);
}

// The first multiple of `step` at or above `v`.
int64_t FirstMultipleFrom(int64_t v, int step) {
  int64_t q = v / step;
  if (q * step < v) q++;
  return q * step;
}

}  // namespace

void CycleGrid() {
  int next = GridSteps[0];  // from off, or from a spacing not in the cycle
  for (size_t n = 0; n < std::size(GridSteps); n++)
    if (GridSteps[n] == GridStep) next = n + 1 < std::size(GridSteps) ? GridSteps[n + 1] : 0;
  GridStep = next;
  RedrawMap = 1;
}

MapPoint SnapToGrid(MapPoint p) {
  if (GridStep <= 0) return p;
  return {SnapCoordinate(p.x, GridStep), SnapCoordinate(p.y, GridStep)};
}

MapPoint PointerOnGrid() { return SnapToGrid({PointerMapX(), PointerMapY()}); }

void DrawGrid() {
  if (GridStep <= 0 || GridStep < MinGridPixels * Scale) return;
  // The map range the screen shows, each way from the centre.
  const int64_t left = int64_t{OrigX} - int64_t{ScreenCentreX} * Scale;
  const int64_t right = int64_t{OrigX} + int64_t{ScreenWidth - 1 - ScreenCentreX} * Scale;
  const int64_t bottom = int64_t{OrigY} - int64_t{ScreenHeight - 1 - ScreenCentreY} * Scale;
  const int64_t top = int64_t{OrigY} + int64_t{ScreenCentreY} * Scale;
  const int64_t x0 = FirstMultipleFrom(std::max<int64_t>(left, INT16_MIN), GridStep);
  const int64_t y0 = FirstMultipleFrom(std::max<int64_t>(bottom, INT16_MIN), GridStep);
  const int64_t x1 = std::min<int64_t>(right, INT16_MAX), y1 = std::min<int64_t>(top, INT16_MAX);
  for (int64_t y = y0; y <= y1; y += GridStep) {
    const int sy = MapToScreenY(static_cast<int>(y));
    for (int64_t x = x0; x <= x1; x += GridStep)
      putpixel(MapToScreenX(static_cast<int>(x)), sy, DarkGrey);
  }
}
