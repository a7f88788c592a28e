// Object picking, insertion and deletion: the object of the current mode
// under the pointer, and objects added at the pointer or removed, each as the
// mode does it (editor/modes.h).
//
// Picking goes through the objects of the mode in array order and takes the
// first whose reference point lies within 10 map units of the pointer on both
// axes. Records that name a vertex, side definition or sector outside its
// array are skipped, never read through.
//
// The commands beyond the original editor's pick by the nearest object
// instead: a line by its distance along its whole length, found through the
// grid of lines by place, and a vertex by its distance from the pointer.
#include <cstdint>
#include <vector>

#include "core/error.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "level/level.h"
#include "level/linegrid.h"

PickBox PointerPickBox() {
  const int mx = PointerMapX();
  const int my = PointerMapY();
  return {mx - PickDistance, mx + PickDistance, my - PickDistance, my + PickDistance};
}

int NearestLineDef(int x, int y) {
  const LevelView level = ViewOfLoadedLevel();
  LineGrid grid;
  BuildLineGrid(grid, level);
  std::vector<int32_t> near;
  LinesNearBox(grid, x - PickDistance, y - PickDistance, x + PickDistance, y + PickDistance, near);
  int best = -1;
  double bestDistance = PickDistance;
  for (int32_t line : near) {
    const LineDef& ld = TheLevel.LineDefs[line];
    if (ld.start < 0 || ld.start >= TheLevel.NumVertexes || ld.end < 0 ||
        ld.end >= TheLevel.NumVertexes)
      continue;
    const Vertex &s = TheLevel.Vertexes[ld.start], &e = TheLevel.Vertexes[ld.end];
    const double d = DistanceToSegment(x, y, {s.x, s.y}, {e.x, e.y});
    if (d < bestDistance || (best < 0 && d <= bestDistance)) {
      best = line;
      bestDistance = d;
    }
  }
  return best;
}

int NearestVertexInBox(const PickBox& box, int except) {
  const int64_t cx = (int64_t{box.x0} + box.x1) / 2, cy = (int64_t{box.y0} + box.y1) / 2;
  int best = -1;
  int64_t bestDistance = 0;
  for (int n = 0; n < TheLevel.NumVertexes; n++) {
    const Vertex& v = TheLevel.Vertexes[n];
    if (n == except || !box.Holds(v.x, v.y)) continue;
    const int64_t d = (v.x - cx) * (v.x - cx) + (v.y - cy) * (v.y - cy);
    if (best < 0 || d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best;
}

int VertexAt(MapPoint at, int except) {
  for (int n = 0; n < TheLevel.NumVertexes; n++)
    if (n != except && TheLevel.Vertexes[n].x == at.x && TheLevel.Vertexes[n].y == at.y) return n;
  return -1;
}

void GetCurObject() {
  const PickBox box = PointerPickBox();

  const int old = CurObject;
  const EditingMode* mode = CurrentMode();
  CurObject = mode ? mode->pick(box) : -1;

  if (CurObject >= 0) LastObject = CurObject;
  if (CurObject != old) RedrawMap = 1;
}

void InsertObject(ObjectType objtype) {
  const EditingMode* mode = FindMode(objtype);
  if (!mode || !mode->insert || !mode->insert()) Beep();
}

void DeleteObject(ObjectType objtype, int objnum) {
  const EditingMode* mode = FindMode(objtype);
  if (!mode || !mode->remove || !mode->remove(objnum)) Beep();
}
