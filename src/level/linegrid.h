// Searching a level's lines by place: exact tests of how points and segments
// lie, and a grid over the map whose cells list the lines that pass through
// them, so that a search near a point or along a segment looks at the lines
// there and never at every line of the level.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "level/records.h"

// A point of the map in map units; 32 bits, so that sums and differences of
// two 16-bit coordinates never overflow.
struct MapPoint {
  int32_t x, y;
  friend constexpr bool operator==(MapPoint, MapPoint) = default;
};

// The arrays of a level, read only: the loaded level's (ViewOfLoadedLevel) or
// any others of the same layout. Counts may disagree with what the records
// refer to: every user checks an index before following it.
struct LevelView {
  const Vertex* vertexes;
  int numVertexes;
  const LineDef* lineDefs;
  int numLineDefs;
  const SideDef* sideDefs;
  int numSideDefs;
  const Sector* sectors;
  int numSectors;
};
LevelView ViewOfLoadedLevel();

// Twice the signed area of the triangle a, b, c: positive when c lies to the
// left of the way from a to b (anticlockwise, y up), negative to the right,
// 0 on the line through a and b. Exact for any map coordinates.
constexpr int64_t Orient(MapPoint a, MapPoint b, MapPoint c) {
  return int64_t(b.x - a.x) * (c.y - a.y) - int64_t(b.y - a.y) * (c.x - a.x);
}

// True when p lies on the closed segment from a to b.
constexpr bool OnSegment(MapPoint p, MapPoint a, MapPoint b) {
  return Orient(a, b, p) == 0 &&
         (a.x < b.x ? a.x <= p.x && p.x <= b.x : b.x <= p.x && p.x <= a.x) &&
         (a.y < b.y ? a.y <= p.y && p.y <= b.y : b.y <= p.y && p.y <= a.y);
}

// Where the line through a and b (not level) is at height y.
inline double XOnLineAt(MapPoint a, MapPoint b, double y) {
  return a.x + (y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
}

// Whether (px, py) lies to the right of the way from a to b: a line's front
// side, for points off it.
inline bool OnFrontSide(MapPoint a, MapPoint b, double px, double py) {
  return (double(b.x) - a.x) * (py - a.y) - (double(b.y) - a.y) * (px - a.x) < 0;
}

// How two segments a-b and c-d lie to each other (neither of zero length).
enum class SegmentMeet : uint8_t {
  Apart,    // no common point
  AtEnds,   // one common point, an end of both
  Cross,    // one common point, inside both
  Touch,    // one common point, an end of one inside the other
  Overlap,  // on one line, sharing more than one point
};
SegmentMeet HowSegmentsMeet(MapPoint a, MapPoint b, MapPoint c, MapPoint d);

// The point where the lines through a-b and c-d meet, rounded to the nearest
// map unit (halves away from zero). The lines must not be parallel.
MapPoint CrossingPoint(MapPoint a, MapPoint b, MapPoint c, MapPoint d);

// The distance from (px, py) to the segment a-b, in map units.
double DistanceToSegment(double px, double py, MapPoint a, MapPoint b);

// The grid: square cells of 2^shift map units over the level's extent when it
// was built, at most 512 a side. A line is listed in every cell it passes
// through; lines and searches beyond the extent use the edge cells, so the
// grid stays right, if slower, when lines are added outside it. A search only
// reads the grid: searches may run on several threads at once.
struct LineGrid {
  int32_t originX = 0, originY = 0;
  int shift = 7;
  int columns = 1, rows = 1;
  std::vector<uint32_t> cellStart;  // columns * rows + 1 offsets into cellLines
  std::vector<int32_t> cellLines;   // the lines of each cell, as built
  // Lines added since it was built, by cell.
  std::unordered_map<uint32_t, std::vector<int32_t>> added;
};

// Builds the grid over the lines of `level` (lines with a vertex out of
// range are left out).
void BuildLineGrid(LineGrid& grid, const LevelView& level);
// Lists line `line`, running from a to b, in the cells it passes through: a
// line added since the grid was built, or one whose vertexes moved (the cells
// it left may still list it). A line removed or renumbered needs a rebuild.
void AddLineToGrid(LineGrid& grid, int line, MapPoint a, MapPoint b);

// The lines that may have a point in the box (inclusive bounds), or on the
// segment a-b: each line once, in ascending order. Every line that has one
// is among them, along with some that have not: test each exactly.
void LinesNearBox(const LineGrid& grid, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY,
                  std::vector<int32_t>& out);
void LinesNearSegment(const LineGrid& grid, MapPoint a, MapPoint b, std::vector<int32_t>& out);

// The line a ray from (px, py) towards +x meets first, and whether the point
// faces its front (right-hand) side; -1 when the ray meets no line. A line
// counts when its ends lie on either side of the ray (one strictly above py,
// one not); pass a point at half units to keep the ray off every vertex.
struct RayHit {
  int32_t line;
  bool front;
};
RayHit FirstLineToTheRight(const LineGrid& grid, const LevelView& level, double px, double py);

// The lines that the horizontal line at height py crosses, each once, with
// where: those whose ends lie on either side of it, as FirstLineToTheRight
// counts them, in ascending x (then line). A walk along it gives each point's
// first line to the right at once; two lines at the same x are a tie that
// FirstLineToTheRight settles by its own order.
struct RowCrossing {
  double x;
  int32_t line;
};
void LinesAcrossRow(const LineGrid& grid, const LevelView& level, double py,
                    std::vector<RowCrossing>& out);

// The sector of the side of `hit.line` that the point faces, as SectorAtPoint
// gives it; -1 for no line, a missing side, a side or sector out of range.
int SectorOfHit(const LevelView& level, RayHit hit);

// The sector the lines put the point (px, py) in: the sector of the side of
// the first line to its right that faces it; -1 when there is none (outside
// the level, a missing side, a side or sector number out of range).
int SectorAtPoint(const LineGrid& grid, const LevelView& level, double px, double py);
