#include "editor/editor.h"
#include "editor/modes.h"
#include "level/records.h"
// The editor's state, shared by the editor's modules, and the names of the
// object types.

int OrigX, OrigY;
int Scale;
int PointerX, PointerY;
int MoveSpeed = 20;
ObjectType EditMode = OBJ_THINGS;
int CurObject = -1;
int LastObject = -1;
int DragObject = 0;
int RedrawMap = 0;
int SaveChanges = 0;
int DefType = 3004, DefAngle = 270, DefWhen = 7;

const char* GetEditObjectType() {
  if (const EditingMode* mode = FindMode(EditMode)) return mode->name;
  // The object types that are no editing modes.
  switch (EditMode) {
    case OBJ_SSECTORS:
      return "Sub-sectors";
    case OBJ_NODES:
      return "Nodes";
    case OBJ_REJECT:
      return "Reject data";
    case OBJ_BLOCKMAP:
      return "Blockmap";
    default:
      return "< Bug! >";
  }
}
