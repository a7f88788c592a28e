// Exact point and segment tests, and the grid of lines by cell.
#include "level/linegrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "level/level.h"

LevelView ViewOfLoadedLevel() {
  return {TheLevel.Vertexes, TheLevel.NumVertexes, TheLevel.LineDefs, TheLevel.NumLineDefs,
          TheLevel.SideDefs, TheLevel.NumSideDefs, TheLevel.Sectors,  TheLevel.NumSectors};
}

namespace {

int Sign(int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

SegmentMeet HowSegmentsMeet(MapPoint a, MapPoint b, MapPoint c, MapPoint d) {
  const int abc = Sign(Orient(a, b, c)), abd = Sign(Orient(a, b, d));
  const int cda = Sign(Orient(c, d, a)), cdb = Sign(Orient(c, d, b));
  if (abc == 0 && abd == 0) {
    // On one line: compare the ends along it.
    const bool alongX = a.x != b.x;
    auto at = [&](MapPoint p) { return alongX ? p.x : p.y; };
    const int32_t lo1 = std::min(at(a), at(b)), hi1 = std::max(at(a), at(b));
    const int32_t lo2 = std::min(at(c), at(d)), hi2 = std::max(at(c), at(d));
    const int32_t lo = std::max(lo1, lo2), hi = std::min(hi1, hi2);
    if (lo > hi) return SegmentMeet::Apart;
    if (lo < hi) return SegmentMeet::Overlap;
    const bool shared = (a == c || a == d || b == c || b == d);
    return shared ? SegmentMeet::AtEnds : SegmentMeet::Touch;
  }
  if (abc * abd > 0 || cda * cdb > 0) return SegmentMeet::Apart;
  const bool shared = (a == c || a == d || b == c || b == d);
  if (shared) return SegmentMeet::AtEnds;
  if (abc == 0 || abd == 0 || cda == 0 || cdb == 0) return SegmentMeet::Touch;
  return SegmentMeet::Cross;
}

MapPoint CrossingPoint(MapPoint a, MapPoint b, MapPoint c, MapPoint d) {
  // a + t (b - a) with t = cross(c - a, d - c) / cross(b - a, d - c), worked
  // out as a fraction of 64-bit integers and rounded once: the numerators
  // stay below 2^53 for 16-bit coordinates.
  const int64_t rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const int64_t den = rx * sy - ry * sx;
  const int64_t num = int64_t(c.x - a.x) * sy - int64_t(c.y - a.y) * sx;
  auto roundDiv = [](int64_t n, int64_t dd) {
    if (dd < 0) n = -n, dd = -dd;
    return int32_t((n >= 0 ? n + dd / 2 : n - dd / 2) / dd);
  };
  return {a.x + roundDiv(num * rx, den), a.y + roundDiv(num * ry, den)};
}

double DistanceToSegment(double px, double py, MapPoint a, MapPoint b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

namespace {

constexpr int MaxCellsASide = 512;

int ColumnOf(const LineGrid& g, double x) {
  const double c = std::floor((x - g.originX) / double(int64_t(1) << g.shift));
  return int(std::clamp(c, 0.0, double(g.columns - 1)));
}
int RowOf(const LineGrid& g, double y) {
  const double r = std::floor((y - g.originY) / double(int64_t(1) << g.shift));
  return int(std::clamp(r, 0.0, double(g.rows - 1)));
}
// The same for whole map units, by shifting: the floor of the quotient, as
// the arithmetic shift of a negative difference rounds down.
int ColumnOf(const LineGrid& g, int64_t x) {
  return int(std::clamp<int64_t>((x - g.originX) >> g.shift, 0, g.columns - 1));
}
int RowOf(const LineGrid& g, int64_t y) {
  return int(std::clamp<int64_t>((y - g.originY) >> g.shift, 0, g.rows - 1));
}

// Calls `visit(cell)` for every cell that the segment a-b passes through: row
// by row, the columns its stretch within that row's band takes in (with the
// edge cells taking whatever lies beyond the grid).
template <class Visit>
void ForCellsOnSegment(const LineGrid& g, MapPoint a, MapPoint b, Visit visit) {
  const int r0 = RowOf(g, int64_t(std::min(a.y, b.y))), r1 = RowOf(g, int64_t(std::max(a.y, b.y)));
  if (r0 == r1) {
    // Within one row (most lines): the columns of its ends, in whole units.
    const int c0 = ColumnOf(g, int64_t(std::min(a.x, b.x)) - 1);
    const int c1 = ColumnOf(g, int64_t(std::max(a.x, b.x)) + 1);
    for (int c = c0; c <= c1; c++) visit(uint32_t(r0) * uint32_t(g.columns) + uint32_t(c));
    return;
  }
  const double size = double(int64_t(1) << g.shift);
  for (int r = r0; r <= r1; r++) {
    // The band's y range, the edge rows stretching to the segment's ends.
    const double ylo = r == r0 ? std::min(a.y, b.y) : g.originY + r * size;
    const double yhi = r == r1 ? std::max(a.y, b.y) : g.originY + (r + 1) * size;
    const double xl = XOnLineAt(a, b, ylo), xh = XOnLineAt(a, b, yhi);
    const double xlo = std::min(xl, xh), xhi = std::max(xl, xh);
    // One unit either way takes in the rounding of the band's ends.
    const int c0 = ColumnOf(g, xlo - 1), c1 = ColumnOf(g, xhi + 1);
    for (int c = c0; c <= c1; c++) visit(uint32_t(r) * uint32_t(g.columns) + uint32_t(c));
  }
}

// Whether both of the line's vertexes are in range; then its ends. Looked up
// for every line a search meets, so kept inline.
[[gnu::always_inline]] inline bool LineEnds(const LevelView& l, int line, MapPoint& a,
                                            MapPoint& b) {
  const LineDef& ld = l.lineDefs[line];
  if (ld.start < 0 || ld.start >= l.numVertexes || ld.end < 0 || ld.end >= l.numVertexes)
    return false;
  a = {l.vertexes[ld.start].x, l.vertexes[ld.start].y};
  b = {l.vertexes[ld.end].x, l.vertexes[ld.end].y};
  return true;
}

// Calls `take(line)` for each line of the cell: the lines as built, then
// those added.
template <class Take>
void ForLinesOfCell(const LineGrid& g, uint32_t cell, Take take) {
  for (uint32_t i = g.cellStart[cell]; i < g.cellStart[cell + 1]; i++) take(g.cellLines[i]);
  if (!g.added.empty())
    if (auto it = g.added.find(cell); it != g.added.end())
      for (int32_t line : it->second) take(line);
}

// The lines of the cells, each once, ascending.
void Collect(const LineGrid& g, uint32_t cell, std::vector<int32_t>& out) {
  ForLinesOfCell(g, cell, [&](int32_t line) { out.push_back(line); });
}
void EachOnce(std::vector<int32_t>& out) {
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace

void BuildLineGrid(LineGrid& g, const LevelView& l) {
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  for (int i = 0; i < l.numVertexes; i++) {
    const Vertex& v = l.vertexes[i];
    if (!any) minX = maxX = v.x, minY = maxY = v.y, any = true;
    minX = std::min<int32_t>(minX, v.x), maxX = std::max<int32_t>(maxX, v.x);
    minY = std::min<int32_t>(minY, v.y), maxY = std::max<int32_t>(maxY, v.y);
  }
  g.originX = minX;
  g.originY = minY;
  g.shift = 7;
  while (((maxX - minX) >> g.shift) >= MaxCellsASide || ((maxY - minY) >> g.shift) >= MaxCellsASide)
    g.shift++;
  g.columns = ((maxX - minX) >> g.shift) + 1;
  g.rows = ((maxY - minY) >> g.shift) + 1;
  const size_t cells = size_t(g.columns) * size_t(g.rows);
  g.added.clear();
  // The cells of every line, in line order; then counted by cell and put in
  // place, each cell's lines in line order.
  struct Entry {
    uint32_t cell;
    int32_t line;
  };
  std::vector<Entry> entries;
  entries.reserve(2 * size_t(std::max(l.numLineDefs, 0)));
  g.cellStart.assign(cells + 1, 0);
  for (int line = 0; line < l.numLineDefs; line++) {
    MapPoint a, b;
    if (LineEnds(l, line, a, b))
      ForCellsOnSegment(g, a, b, [&](uint32_t c) {
        entries.push_back({c, line});
        g.cellStart[c + 1]++;
      });
  }
  for (size_t c = 0; c < cells; c++) g.cellStart[c + 1] += g.cellStart[c];
  g.cellLines.resize(entries.size());
  std::vector<uint32_t> fill(g.cellStart.begin(), g.cellStart.end() - 1);
  for (const Entry& e : entries) g.cellLines[fill[e.cell]++] = e.line;
}

void AddLineToGrid(LineGrid& g, int line, MapPoint a, MapPoint b) {
  ForCellsOnSegment(g, a, b, [&](uint32_t c) { g.added[c].push_back(line); });
}

void LinesNearBox(const LineGrid& g, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY,
                  std::vector<int32_t>& out) {
  out.clear();
  const int c0 = ColumnOf(g, int64_t(minX)), c1 = ColumnOf(g, int64_t(maxX));
  const int r0 = RowOf(g, int64_t(minY)), r1 = RowOf(g, int64_t(maxY));
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++) Collect(g, uint32_t(r) * uint32_t(g.columns) + uint32_t(c), out);
  EachOnce(out);
}

void LinesNearSegment(const LineGrid& g, MapPoint a, MapPoint b, std::vector<int32_t>& out) {
  out.clear();
  ForCellsOnSegment(g, a, b, [&](uint32_t c) { Collect(g, c, out); });
  EachOnce(out);
}

RayHit FirstLineToTheRight(const LineGrid& g, const LevelView& l, double px, double py) {
  RayHit hit{-1, false};
  double best = std::numeric_limits<double>::infinity();
  const int row = RowOf(g, py);
  const double size = double(int64_t(1) << g.shift);
  // A line listed in several cells may be met more than once: it gives the
  // same crossing, which is no nearer the second time.
  for (int c = ColumnOf(g, px); c < g.columns; c++) {
    ForLinesOfCell(g, uint32_t(row) * uint32_t(g.columns) + uint32_t(c), [&](int32_t line) {
      MapPoint a, b;
      if (line >= l.numLineDefs || !LineEnds(l, line, a, b)) return;
      if ((a.y > py) == (b.y > py)) return;
      const double x = XOnLineAt(a, b, py);
      if (x <= px || x >= best) return;
      best = x;
      hit = {line, OnFrontSide(a, b, px, py)};
    });
    // A crossing inside this column is nearer than any in the next; the
    // last column also holds whatever lies beyond the grid.
    if (hit.line >= 0 && best < g.originX + (c + 1) * size) break;
  }
  return hit;
}

void LinesAcrossRow(const LineGrid& g, const LevelView& l, double py,
                    std::vector<RowCrossing>& out) {
  out.clear();
  const int row = RowOf(g, py);
  const double size = double(int64_t(1) << g.shift);
  // A line listed in several cells of the row is taken in the one whose
  // columns hold its crossing (the edge cells holding what lies beyond).
  for (int c = 0; c < g.columns; c++) {
    const double lo = c == 0 ? -std::numeric_limits<double>::infinity() : g.originX + c * size;
    const double hi =
        c == g.columns - 1 ? std::numeric_limits<double>::infinity() : g.originX + (c + 1) * size;
    const uint32_t cell = uint32_t(row) * uint32_t(g.columns) + uint32_t(c);
    const int32_t* lines = g.cellLines.data() + g.cellStart[cell];
    const size_t count = g.cellStart[cell + 1] - g.cellStart[cell];
    const std::vector<int32_t>* added = nullptr;
    if (!g.added.empty())
      if (auto it = g.added.find(cell); it != g.added.end()) added = &it->second;
    for (size_t i = 0; i < count + (added ? added->size() : 0); i++) {
      const int32_t line = i < count ? lines[i] : (*added)[i - count];
      MapPoint a, b;
      if (line >= l.numLineDefs || !LineEnds(l, line, a, b)) continue;
      if ((a.y > py) == (b.y > py)) continue;
      const double x = XOnLineAt(a, b, py);
      if (x >= lo && x < hi) out.push_back({x, line});
    }
  }
  std::sort(out.begin(), out.end(), [](const RowCrossing& p, const RowCrossing& q) {
    return p.x != q.x ? p.x < q.x : p.line < q.line;
  });
  // A line added twice to a cell, or listed as built and added again, is
  // taken once.
  out.erase(std::unique(out.begin(), out.end(),
                        [](const RowCrossing& p, const RowCrossing& q) {
                          return p.x == q.x && p.line == q.line;
                        }),
            out.end());
}

int SectorOfHit(const LevelView& l, RayHit hit) {
  if (hit.line < 0) return -1;
  const LineDef& ld = l.lineDefs[hit.line];
  const int side = hit.front ? ld.sidedef1 : ld.sidedef2;
  if (side < 0 || side >= l.numSideDefs) return -1;
  const int sector = l.sideDefs[side].sector;
  return sector >= 0 && sector < l.numSectors ? sector : -1;
}

int SectorAtPoint(const LineGrid& g, const LevelView& l, double px, double py) {
  return SectorOfHit(l, FirstLineToTheRight(g, l, px, py));
}
