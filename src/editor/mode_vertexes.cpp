// Vertexes mode: a vertex is picked by its position and drawn as a cross;
// Ins drags the vertex under the pointer, and dropping it with Ins or the
// left button turns the segments that start or end at it; with the grid on,
// a vertex dropped on another merges with it. Nothing is inserted or deleted
// by Ins and Del, and Enter has no editor; Backspace deletes the vertex
// nearest the pointer, joining its two lines.
#include <cstdint>

#include "core/error.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/records.h"
#include "level/shapes.h"
#include "platform/platform.h"

namespace {

int PickVertex(const PickBox& box) {
  for (int n = 0; n < TheLevel.NumVertexes; n++)
    if (box.Holds(TheLevel.Vertexes[n].x, TheLevel.Vertexes[n].y)) return n;
  return -1;
}

void DrawVertexesMap() {
  DrawLineDefsByFlag();
  setcolor(LightGreen);
  for (int n = 0; n < TheLevel.NumVertexes; n++)
    DrawVertexMark(TheLevel.Vertexes[n].x, TheLevel.Vertexes[n].y);
  DrawThingMarks(false);
}

void DrawVertexesInfo() {
  if (!CurrentObjectExists()) return;
  setcolor(Yellow);
  DrawSelectionSquare(TheLevel.Vertexes[CurObject].x, TheLevel.Vertexes[CurObject].y);
}

void DragVertex(int objnum, int16_t x, int16_t y) { ChangeRecord(objnum, Vertex{x, y}); }

// A dropped vertex: every segment that starts or ends at it points in a new
// direction. Segments naming a vertex outside the array are left as they
// are.
void RecomputeSegAngles(int vertex) {
  for (int n = 0; n < TheLevel.NumSegs; n++) {
    const Seg& seg = TheLevel.Segs[n];
    if (seg.start != vertex && seg.end != vertex) continue;
    if (seg.start < 0 || seg.start >= TheLevel.NumVertexes || seg.end < 0 ||
        seg.end >= TheLevel.NumVertexes)
      continue;
    const int dx = TheLevel.Vertexes[seg.end].x - TheLevel.Vertexes[seg.start].x;
    const int dy = TheLevel.Vertexes[seg.end].y - TheLevel.Vertexes[seg.start].y;
    Seg turned = seg;
    turned.angle = static_cast<int16_t>(ComputeAngle(dx, dy));
    ChangeRecord(n, turned);
  }
}

// With the grid on, a vertex dropped on another (at its place, or within
// the picking distance of the pointer) merges with it, in the drag's step.
void DropVertex(int objnum) {
  if (GridStep > 0) {
    const Vertex& v = TheLevel.Vertexes[objnum];
    int onto = VertexAt({v.x, v.y}, objnum);
    if (onto < 0) onto = NearestVertexInBox(PointerPickBox(), objnum);
    if (onto >= 0) {
      if (MergeVertexes(objnum, onto))
        LastObject = -1;
      else
        Beep();
      RedrawMap = 1;
      return;
    }
  }
  RecomputeSegAngles(objnum);
}

}  // namespace

void DeleteVertexAtPointer() {
  RunReshaping(DeleteVertexJoining, NearestVertexInBox(PointerPickBox()));
}

const EditingMode VertexesMode = {
    .type = OBJ_VERTEXES,
    .name = "Vertexes",
    .records = RecordType::Vertex,
    .pick = PickVertex,
    .drawMap = DrawVertexesMap,
    .drawInfo = DrawVertexesInfo,
    .enter = nullptr,
    .insert = nullptr,
    .remove = nullptr,
    .dragTo = DragVertex,
    .drop = DropVertex,
    .describeInsDel = nullptr,
};
