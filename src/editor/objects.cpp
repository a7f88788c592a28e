// Object picking, insertion and deletion: the object of the current mode
// under the pointer, and things added at the pointer or removed.
//
// Picking goes through the objects of the mode in array order and takes the
// first whose reference point lies within 10 map units of the pointer on both
// axes. Records that name a vertex, side definition or sector outside its
// array are skipped, never read through.
#include <cstring>

#include "core/error.h"
#include "core/memory.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/records.h"

void GetCurObject() {
  const int mx = PointerMapX();
  const int my = PointerMapY();
  // The box is computed in int, so that it does not wrap round at the edges
  // of the map's range.
  const int x0 = mx - 10, x1 = mx + 10, y0 = my - 10, y1 = my + 10;
  auto inBox = [&](int px, int py) { return x0 <= px && px <= x1 && y0 <= py && py <= y1; };
  // The start vertex of a line definition or segment lies in the box.
  auto startInBox = [&](int v) {
    return v >= 0 && v < TheLevel.NumVertexes &&
           inBox(TheLevel.Vertexes[v].x, TheLevel.Vertexes[v].y);
  };

  const int old = CurObject;
  CurObject = -1;

  switch (EditMode) {
    case OBJ_THINGS:
      for (int n = 0; n < TheLevel.NumThings; n++)
        if (inBox(TheLevel.Things[n].xpos, TheLevel.Things[n].ypos)) {
          CurObject = n;
          break;
        }
      break;
    case OBJ_LINEDEFS:
      for (int n = 0; n < TheLevel.NumLineDefs; n++)
        if (startInBox(TheLevel.LineDefs[n].start)) {
          CurObject = n;
          break;
        }
      break;
    case OBJ_SIDEDEFS:
      // A side definition is found as the first side of a line definition.
      for (int n = 0; n < TheLevel.NumLineDefs; n++) {
        const int sd = TheLevel.LineDefs[n].sidedef1;
        if (sd >= 0 && sd < TheLevel.NumSideDefs && startInBox(TheLevel.LineDefs[n].start)) {
          CurObject = sd;
          break;
        }
      }
      break;
    case OBJ_VERTEXES:
      for (int n = 0; n < TheLevel.NumVertexes; n++)
        if (inBox(TheLevel.Vertexes[n].x, TheLevel.Vertexes[n].y)) {
          CurObject = n;
          break;
        }
      break;
    case OBJ_SEGS:
      for (int n = 0; n < TheLevel.NumSegs; n++)
        if (startInBox(TheLevel.Segs[n].start)) {
          CurObject = n;
          break;
        }
      break;
    case OBJ_SECTORS:
      // A sector is found through the first side of a line definition.
      for (int n = 0; n < TheLevel.NumLineDefs; n++) {
        const int sd = TheLevel.LineDefs[n].sidedef1;
        if (sd < 0 || sd >= TheLevel.NumSideDefs) continue;
        const int sector = TheLevel.SideDefs[sd].sector;
        if (sector >= 0 && sector < TheLevel.NumSectors && startInBox(TheLevel.LineDefs[n].start)) {
          CurObject = sector;
          break;
        }
      }
      break;
    default:
      break;
  }

  if (CurObject >= 0) LastObject = CurObject;
  if (CurObject != old) RedrawMap = 1;
}

void InsertObject(ObjectType objtype) {
  // Only things can be inserted; a full thing array is refused the same way.
  if (objtype != OBJ_THINGS) {
    Beep();
    return;
  }
  const Thing t = {PointerMapX(), PointerMapY(), static_cast<int16_t>(DefAngle),
                   static_cast<int16_t>(DefType), static_cast<int16_t>(DefWhen)};
  if (AddRecord(t) < 0) Beep();
}

void DeleteObject(ObjectType objtype, int objnum) {
  // Only things can be deleted, and only one that exists. The things behind
  // the deleted one move down one place, in order.
  if (objtype != OBJ_THINGS || !RemoveRecord<Thing>(objnum)) Beep();
}
