// Drawing into the level: stand-ins until the drawing geometry lands, so
// that the editor's drawing keys build and run. None of them changes the
// level.
#include <span>

#include "level/shapes.h"

bool DrawingClosesArea(std::span<const DrawPoint> points) {
  return points.size() > 1 && points.front().at == points.back().at;
}

DrawOutcome DrawShape(std::span<const DrawPoint>) { return DrawOutcome::Refused; }

int SplitLineDef(int, MapPoint) { return -1; }
