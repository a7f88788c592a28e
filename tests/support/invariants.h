// Test support: the invariants of the loaded level's lines, sides and
// sectors, listed as texts when broken, so that a test can check them after
// every change and show what went wrong.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "level/level.h"

namespace fixture {

// Every broken invariant of TheLevel: each line's vertexes exist and differ,
// no two lines join the same two vertexes, each line's sides exist, every
// side's sector exists, and the two-sided flag is set exactly on the lines
// with two sides. Empty when all hold.
inline std::vector<std::string> BrokenInvariants() {
  std::vector<std::string> broken;
  const LoadedLevel& l = TheLevel;
  std::set<std::pair<int, int>> joined;
  for (int n = 0; n < l.NumLineDefs; n++) {
    const LineDef& ld = l.LineDefs[n];
    const std::string line = "line " + std::to_string(n);
    if (ld.start < 0 || ld.start >= l.NumVertexes || ld.end < 0 || ld.end >= l.NumVertexes)
      broken.push_back(line + ": a vertex is missing");
    else if (ld.start == ld.end)
      broken.push_back(line + ": starts and ends at one vertex");
    else if (!joined.insert({std::min(ld.start, ld.end), std::max(ld.start, ld.end)}).second)
      broken.push_back(line + ": joins the vertexes of another line");
    if (ld.sidedef1 < 0 || ld.sidedef1 >= l.NumSideDefs)
      broken.push_back(line + ": its front side is missing");
    if (ld.sidedef2 < -1 || ld.sidedef2 >= l.NumSideDefs)
      broken.push_back(line + ": its back side is missing");
    if (((ld.flags1 & 4) != 0) != (ld.sidedef2 >= 0))
      broken.push_back(line + ": its two-sided flag does not match its sides");
  }
  for (int n = 0; n < l.NumSideDefs; n++)
    if (l.SideDefs[n].sector < 0 || l.SideDefs[n].sector >= l.NumSectors)
      broken.push_back("side " + std::to_string(n) + ": its sector is missing");
  return broken;
}

}  // namespace fixture
