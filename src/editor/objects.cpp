// Object picking, insertion and deletion: the object of the current mode
// under the pointer, and objects added at the pointer or removed, each as the
// mode does it (editor/modes.h).
//
// Picking goes through the objects of the mode in array order and takes the
// first whose reference point lies within 10 map units of the pointer on both
// axes. Records that name a vertex, side definition or sector outside its
// array are skipped, never read through.
#include "core/error.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"

void GetCurObject() {
  const int mx = PointerMapX();
  const int my = PointerMapY();
  const PickBox box = {mx - 10, mx + 10, my - 10, my + 10};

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
