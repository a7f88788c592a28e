// Drawing lines into the map: D starts a drawing at the pointer, and each
// point added after it is an existing vertex near the pointer, a point on a
// line near it (split there when the drawing is kept), or a free point,
// snapped to the grid while it is on. The drawing ends when a point closes a
// loop or an area, or with Enter or the right button, and the level layer's
// DrawShape puts in the lines and what they close; Esc throws it away.
//
// The line from the last point to the pointer, the rubber band, is drawn in
// XOR over the map, so that it moves on every pass by being drawn twice and
// the map is repainted only when a point is added or the view changes.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/error.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "level/level.h"
#include "level/linegrid.h"
#include "level/shapes.h"
#include "level/undo.h"
#include "platform/platform.h"

DrawingOperations EditorDrawing = {DrawingClosesArea, DrawShape, SplitLineDef};

namespace {

bool Under = false;
std::vector<DrawPoint> Points;

// The rubber band as it is on the screen.
bool BandShown = false;
MapPoint BandFrom{0, 0}, BandTo{0, 0};

DrawPoint AtVertex(int v) { return {{TheLevel.Vertexes[v].x, TheLevel.Vertexes[v].y}, v, -1}; }

// The point of line `line` nearest (x, y), to the map unit.
MapPoint NearestPointOn(int line, int x, int y) {
  const LineDef& ld = TheLevel.LineDefs[line];
  const Vertex &s = TheLevel.Vertexes[ld.start], &e = TheLevel.Vertexes[ld.end];
  const double dx = double(e.x) - s.x, dy = double(e.y) - s.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((x - s.x) * dx + (y - s.y) * dy) / length2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return {static_cast<int32_t>(std::lround(s.x + t * dx)),
          static_cast<int32_t>(std::lround(s.y + t * dy))};
}

bool LiesOnLine(int line, MapPoint p) {
  const LineDef& ld = TheLevel.LineDefs[line];
  const Vertex &s = TheLevel.Vertexes[ld.start], &e = TheLevel.Vertexes[ld.end];
  return OnSegment(p, {s.x, s.y}, {e.x, e.y});
}

void XorLine(MapPoint a, MapPoint b) {
  setwritemode(XorPut);
  setcolor(LightCyan);
  DrawMapLine(a.x, a.y, b.x, b.y);
  setwritemode(CopyPut);
}

}  // namespace

DrawPoint DrawPointAtPointer() {
  const int x = PointerMapX(), y = PointerMapY();
  const MapPoint snapped = PointerOnGrid();
  int vertex = NearestVertexInBox(PointerPickBox());
  if (vertex < 0) vertex = VertexAt(snapped);
  if (vertex >= 0) return AtVertex(vertex);
  int line = NearestLineDef(x, y);
  if (line >= 0) {
    const MapPoint at = SnapToGrid(NearestPointOn(line, x, y));
    vertex = VertexAt(at);
    if (vertex >= 0) return AtVertex(vertex);
    return {at, -1, line};
  }
  // A grid point that happens to lie on a line is on it.
  if (GridStep > 0) {
    line = NearestLineDef(snapped.x, snapped.y);
    if (line >= 0 && LiesOnLine(line, snapped)) return {snapped, -1, line};
  }
  return {snapped, -1, -1};
}

bool DrawingUnderWay() { return Under; }

std::span<const DrawPoint> DrawingPoints() { return Points; }

void StartDrawing() {
  Points.assign(1, DrawPointAtPointer());
  Under = true;
  RedrawMap = 1;
}

void AddDrawingPoint() {
  const DrawPoint point = DrawPointAtPointer();
  // A second press at the same place would make a line of no length.
  if (point.at == Points.back().at) return;
  Points.push_back(point);
  RedrawMap = 1;
  const bool loop = Points.size() > 2 && point.at == Points.front().at;
  if (loop || EditorDrawing.closesArea(Points)) EndDrawing();
}

void TakeBackDrawingPoint() {
  Points.pop_back();
  if (Points.empty()) Under = false;
  RedrawMap = 1;
}

void EndDrawing() {
  const std::vector<DrawPoint> points = std::move(Points);
  Points.clear();
  Under = false;
  RedrawMap = 1;
  if (points.size() < 2) {
    Beep();  // a lone point draws nothing
    return;
  }
  BeginUndoStep();
  const DrawOutcome outcome = EditorDrawing.draw(points);
  EndChangeStep();
  if (outcome != DrawOutcome::Drawn) {
    Beep();
    return;
  }
  WidenLevelBounds();  // the scrolling limits take in the new vertexes
  LastObject = -1;
}

void ThrowAwayDrawing() {
  Points.clear();
  Under = false;
  RedrawMap = 1;
}

void ResetDrawingAndGrid() {
  Points.clear();
  Under = false;
  BandShown = false;
  GridStep = 0;
}

double RubberBandLength() {
  if (!Under) return 0;
  const MapPoint a = Points.back().at, b = PointerOnGrid();
  return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

void DrawDrawingLines() {
  if (!Under) return;
  setcolor(LightCyan);
  for (size_t n = 1; n < Points.size(); n++)
    DrawMapLine(Points[n - 1].at.x, Points[n - 1].at.y, Points[n].at.x, Points[n].at.y);
}

void DrawRubberBand() {
  BandShown = false;
  if (!Under) return;
  BandFrom = Points.back().at;
  BandTo = PointerOnGrid();
  XorLine(BandFrom, BandTo);
  BandShown = true;
}

void EraseRubberBand() {
  if (BandShown) XorLine(BandFrom, BandTo);
  BandShown = false;
}
