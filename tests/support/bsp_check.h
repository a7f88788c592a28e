// Test support: an independent check that a level's BSP agrees with its
// lines. For points on a grid inside the level and away from every line,
// the sector reached by walking NODES -> SSECTORS -> SEGS -> LINEDEFS ->
// SIDEDEFS, as an engine finds the sector a point is in, must be the sector
// the line definitions put the point in: the nearest line crossed by a ray
// from the point, and the side of that line that faces the point.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/wad_fixture.h"

namespace fixture {

struct BspLevel {
  struct Line {
    int v1, v2, side[2];
  };
  struct Seg {
    int line, side;
  };
  struct SubSector {
    int num, first;
  };
  struct Node {
    int x, y, dx, dy;
    unsigned child[2];  // [0] the front (right) side, [1] the back
  };
  std::vector<int> vx, vy;          // vertex positions
  std::vector<Line> lines;          // as in LINEDEFS
  std::vector<int> sideSector;      // the sector of each side definition
  std::vector<Seg> segs;            // the line and side of each segment
  std::vector<SubSector> ssectors;  // segment runs
  std::vector<Node> nodes;
};

// The level whose marker is entry `marker` of a WAD read by ReadWadFile; the
// ten entries after it in their usual order.
inline BspLevel ParseBspLevel(const std::vector<ReadEntry>& e, size_t marker) {
  auto s16 = [](const Bytes& b, size_t at) { return int(Get16(b, at)); };
  auto u16 = [](const Bytes& b, size_t at) { return unsigned(uint16_t(Get16(b, at))); };
  BspLevel l;
  const Bytes &lines = e.at(marker + 2).data, &sides = e.at(marker + 3).data,
              &verts = e.at(marker + 4).data, &segs = e.at(marker + 5).data,
              &subs = e.at(marker + 6).data, &nodes = e.at(marker + 7).data;
  for (size_t at = 0; at + 4 <= verts.size(); at += 4) {
    l.vx.push_back(s16(verts, at));
    l.vy.push_back(s16(verts, at + 2));
  }
  for (size_t at = 0; at + 14 <= lines.size(); at += 14)
    l.lines.push_back(
        {s16(lines, at), s16(lines, at + 2), {s16(lines, at + 10), s16(lines, at + 12)}});
  for (size_t at = 0; at + 30 <= sides.size(); at += 30)
    l.sideSector.push_back(s16(sides, at + 28));
  for (size_t at = 0; at + 12 <= segs.size(); at += 12)
    l.segs.push_back({int(u16(segs, at + 6)), s16(segs, at + 8)});
  for (size_t at = 0; at + 4 <= subs.size(); at += 4)
    l.ssectors.push_back({int(u16(subs, at)), int(u16(subs, at + 2))});
  for (size_t at = 0; at + 28 <= nodes.size(); at += 28)
    l.nodes.push_back({s16(nodes, at),
                       s16(nodes, at + 2),
                       s16(nodes, at + 4),
                       s16(nodes, at + 6),
                       {u16(nodes, at + 24), u16(nodes, at + 26)}});
  return l;
}

// The sector the BSP puts the point in, as an engine walks it; -1 where an
// index leads nowhere.
inline int BspSector(const BspLevel& l, double px, double py) {
  unsigned node = l.nodes.empty() ? 0x8000u : unsigned(l.nodes.size() - 1);
  for (int depth = 0; !(node & 0x8000u); depth++) {
    if (node >= l.nodes.size() || depth > 10000) return -1;
    const BspLevel::Node& n = l.nodes[node];
    // The front when the point is on the right of the partition line.
    double cross = double(n.dx) * (py - n.y) - double(n.dy) * (px - n.x);
    node = n.child[cross < 0 ? 0 : 1];
  }
  size_t sub = node & 0x7FFFu;
  if (sub >= l.ssectors.size() || size_t(l.ssectors[sub].first) >= l.segs.size()) return -1;
  const BspLevel::Seg& seg = l.segs[size_t(l.ssectors[sub].first)];
  if (size_t(seg.line) >= l.lines.size() || seg.side < 0 || seg.side > 1) return -1;
  int side = l.lines[size_t(seg.line)].side[seg.side];
  if (side < 0 || size_t(side) >= l.sideSector.size()) return -1;
  return l.sideSector[size_t(side)];
}

// The sector the lines put the point in: a ray towards +x, the nearest line
// it crosses, that line's side facing the point. -1 outside the level (the
// ray crosses nothing, or meets the missing side of a line).
inline int LineSector(const BspLevel& l, double px, double py) {
  double best = INFINITY;
  int sector = -1;
  for (const BspLevel::Line& line : l.lines) {
    if (size_t(line.v1) >= l.vx.size() || size_t(line.v2) >= l.vx.size()) continue;
    double x1 = l.vx[size_t(line.v1)], y1 = l.vy[size_t(line.v1)];
    double x2 = l.vx[size_t(line.v2)], y2 = l.vy[size_t(line.v2)];
    if ((y1 > py) == (y2 > py)) continue;
    double x = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
    if (x <= px || x >= best) continue;
    best = x;
    double cross = (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
    int side = line.side[cross < 0 ? 0 : 1];
    sector = side >= 0 && size_t(side) < l.sideSector.size() ? l.sideSector[size_t(side)] : -1;
  }
  return sector;
}

inline double DistanceToLines(const BspLevel& l, double px, double py) {
  double best = INFINITY;
  for (const BspLevel::Line& line : l.lines) {
    if (size_t(line.v1) >= l.vx.size() || size_t(line.v2) >= l.vx.size()) continue;
    double x1 = l.vx[size_t(line.v1)], y1 = l.vy[size_t(line.v1)];
    double dx = l.vx[size_t(line.v2)] - x1, dy = l.vy[size_t(line.v2)] - y1;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    best = std::min(best, std::hypot(px - x1 - t * dx, py - y1 - t * dy));
  }
  return best;
}

struct BspAgreement {
  int points = 0;     // grid points inside the level and away from lines
  int disagree = 0;   // of those, where the BSP names another sector
  std::string first;  // the first such point, for the failure message
};

// Checks about `wanted` grid points over the level's extent. The points lie
// at half units, so that no ray passes exactly through a vertex, and at
// least `margin` map units from every line, where the rounding of a node
// builder's split points cannot move them into a neighbouring sub-sector.
inline BspAgreement CheckBspAgreesWithLines(const BspLevel& l, int wanted = 3000,
                                            double margin = 4) {
  BspAgreement result;
  if (l.vx.empty()) return result;
  double minx = l.vx[0], maxx = minx, miny = l.vy[0], maxy = miny;
  for (const BspLevel::Line& line : l.lines)
    for (int v : {line.v1, line.v2})
      if (size_t(v) < l.vx.size()) {
        minx = std::min(minx, double(l.vx[size_t(v)]));
        maxx = std::max(maxx, double(l.vx[size_t(v)]));
        miny = std::min(miny, double(l.vy[size_t(v)]));
        maxy = std::max(maxy, double(l.vy[size_t(v)]));
      }
  double step = std::max(8.0, std::floor(std::sqrt((maxx - minx) * (maxy - miny) / wanted)));
  for (double y = miny + step / 2 + 0.5; y < maxy; y += step)
    for (double x = minx + step / 2 + 0.5; x < maxx; x += step) {
      int byLines = LineSector(l, x, y);
      if (byLines < 0 || DistanceToLines(l, x, y) < margin) continue;
      result.points++;
      int byBsp = BspSector(l, x, y);
      if (byBsp != byLines) {
        if (result.disagree++ == 0)
          result.first = "at (" + std::to_string(x) + ", " + std::to_string(y) + "): lines say " +
                         std::to_string(byLines) + ", BSP says " + std::to_string(byBsp);
      }
    }
  return result;
}

}  // namespace fixture
