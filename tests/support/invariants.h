// Test support: what must hold of the loaded level after every drawing and
// reshaping operation, checked over TheLevel and reported as text, one line
// per broken invariant (empty when all hold). The searches go through the
// grid of lines, so the check is fast enough to run after every step of a
// fuzzing run on a real level.
//
// The invariants: every line's vertexes exist and differ; no two lines join
// the same two vertexes; no two lines meet except at a shared vertex; no two
// vertexes share a position; every line has a front side, every side index
// and every side's sector exists; the lines of each sector close (at every
// vertex as many of its boundary lines arrive as leave); the front side of
// every one-sided line faces the inside of its sector; the two-sided flag is
// set exactly on the lines with two sides.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "level/level.h"
#include "level/linegrid.h"

namespace fixture {

inline std::vector<std::string> BrokenLevelInvariants() {
  std::vector<std::string> broken;
  auto say = [&](const std::string& text) { broken.push_back(text); };
  const LevelView l = ViewOfLoadedLevel();
  auto point = [&](int v) { return MapPoint{l.vertexes[v].x, l.vertexes[v].y}; };
  auto vertexOk = [&](int v) { return v >= 0 && v < l.numVertexes; };

  // Vertexes by position.
  std::unordered_map<uint64_t, int> at;
  for (int v = 0; v < l.numVertexes; v++) {
    const uint64_t key = (uint64_t(uint16_t(l.vertexes[v].x)) << 16) | uint16_t(l.vertexes[v].y);
    auto [it, fresh] = at.emplace(key, v);
    if (!fresh)
      say("vertexes " + std::to_string(it->second) + " and " + std::to_string(v) +
          " share a position");
  }

  // Each line by itself, and the pairs of vertexes.
  std::vector<uint8_t> usable(size_t(std::max(l.numLineDefs, 0)), 0);
  std::unordered_map<uint64_t, int> joins;
  for (int i = 0; i < l.numLineDefs; i++) {
    const LineDef& ld = l.lineDefs[i];
    const std::string name = "line " + std::to_string(i);
    if (!vertexOk(ld.start) || !vertexOk(ld.end)) {
      say(name + " has a vertex out of range");
      continue;
    }
    if (ld.start == ld.end) {
      say(name + " starts and ends at one vertex");
      continue;
    }
    usable[size_t(i)] = 1;
    const uint64_t key = (uint64_t(uint16_t(std::min(ld.start, ld.end))) << 16) |
                         uint16_t(std::max(ld.start, ld.end));
    auto [it, fresh] = joins.emplace(key, i);
    if (!fresh)
      say("lines " + std::to_string(it->second) + " and " + std::to_string(i) +
          " join the same vertexes");
    if (ld.sidedef1 < 0) say(name + " has no front side");
    for (int s : {ld.sidedef1, ld.sidedef2})
      if (s < -1 || s >= l.numSideDefs) say(name + " has a side out of range");
    const bool twoSided = (ld.flags1 & 4) != 0;
    const bool hasTwo = ld.sidedef1 >= 0 && ld.sidedef2 >= 0;
    if (twoSided != hasTwo) say(name + "'s two-sided flag does not match its sides");
  }
  for (int s = 0; s < l.numSideDefs; s++)
    if (l.sideDefs[s].sector < 0 || l.sideDefs[s].sector >= l.numSectors)
      say("side " + std::to_string(s) + " has a sector out of range");

  LineGrid grid;
  BuildLineGrid(grid, l);

  // Lines that meet anywhere but at a shared vertex.
  std::vector<int32_t> near;
  for (int i = 0; i < l.numLineDefs; i++) {
    if (!usable[size_t(i)]) continue;
    const LineDef& a = l.lineDefs[i];
    LinesNearSegment(grid, point(a.start), point(a.end), near);
    for (int32_t j : near) {
      if (j <= i || !usable[size_t(j)]) continue;
      const LineDef& b = l.lineDefs[j];
      const SegmentMeet meet =
          HowSegmentsMeet(point(a.start), point(a.end), point(b.start), point(b.end));
      if (meet == SegmentMeet::Apart) continue;
      if (meet == SegmentMeet::AtEnds &&
          (a.start == b.start || a.start == b.end || a.end == b.start || a.end == b.end))
        continue;
      say("lines " + std::to_string(i) + " and " + std::to_string(j) + " meet between vertexes");
    }
  }

  // Each sector's boundary, run with the sector on its right: at every
  // vertex as many of its lines arrive as leave.
  std::unordered_map<uint64_t, int> balance;
  auto sectorOf = [&](int side) {
    return side >= 0 && side < l.numSideDefs ? int(l.sideDefs[side].sector) : -1;
  };
  auto run = [&](int sector, int from, int to) {
    if (sector < 0 || sector >= l.numSectors) return;
    balance[(uint64_t(uint32_t(sector)) << 32) | uint32_t(from)]++;
    balance[(uint64_t(uint32_t(sector)) << 32) | uint32_t(to)]--;
  };
  for (int i = 0; i < l.numLineDefs; i++) {
    if (!usable[size_t(i)]) continue;
    const LineDef& ld = l.lineDefs[i];
    run(sectorOf(ld.sidedef1), ld.start, ld.end);
    run(sectorOf(ld.sidedef2), ld.end, ld.start);
  }
  std::unordered_set<uint32_t> open;
  for (auto& [key, count] : balance)
    if (count != 0) open.insert(uint32_t(key >> 32));
  std::vector<uint32_t> openSectors(open.begin(), open.end());
  std::sort(openSectors.begin(), openSectors.end());
  for (uint32_t s : openSectors) say("the lines of sector " + std::to_string(s) + " do not close");

  // The front of each one-sided line faces its sector: seen from a point
  // just to its right, the ray towards +x finds that sector; when the ray
  // from there would meet the line itself, the point just to its left must
  // not be in that sector. The point lies half-way between two rows of
  // vertexes, so that the ray meets no vertex.
  for (int i = 0; i < l.numLineDefs; i++) {
    if (!usable[size_t(i)]) continue;
    const LineDef& ld = l.lineDefs[i];
    if (ld.sidedef2 >= 0 || ld.sidedef1 < 0) continue;
    const int sector = sectorOf(ld.sidedef1);
    if (sector < 0) continue;
    const MapPoint a = point(ld.start), b = point(ld.end);
    constexpr double Nudge = 1.0 / 1024;
    double px, py;
    bool right = true;
    if (a.y == b.y) {
      px = (a.x + b.x) / 2.0;
      py = a.y + (b.x > a.x ? -Nudge : Nudge);
    } else {
      const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      py = std::floor((lo + hi) / 2.0) + 0.5;
      if (py >= hi) py = (lo + hi) / 2.0;
      px = a.x + (py - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
      // Going up, the right is towards +x; going down, the left is.
      px += Nudge;
      right = b.y > a.y;
    }
    const int found = SectorAtPoint(grid, l, px, py);
    if (right ? found != sector : found == sector)
      say("line " + std::to_string(i) + "'s front does not face the inside of sector " +
          std::to_string(sector));
  }
  return broken;
}

}  // namespace fixture
