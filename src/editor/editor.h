// The map editor: the editing run behind EDIT, the editor's state, its loop,
// the map drawing, picking, inserting and deleting, the property editors and
// the help screen.
#pragma once

#include <cstdint>

#include "level/edit.h"
#include "level/records.h"

// The editing modes are the first six. The underlying type is fixed as int,
// so every int is a value of the type: a number that names no object type
// can still be held, and is then told apart by the code that gets it.
enum ObjectType : int {
  OBJ_THINGS = 1,
  OBJ_LINEDEFS = 2,
  OBJ_SIDEDEFS = 3,
  OBJ_VERTEXES = 4,
  OBJ_SEGS = 5,
  OBJ_SECTORS = 6,
  OBJ_SSECTORS = -1,
  OBJ_NODES = -2,
  OBJ_REJECT = -3,
  OBJ_BLOCKMAP = -4,
};

// The editing run: loads the level, runs the editor in the window, saves the
// level as the patch `dest` when the user quits with Q after a change, and
// lays that patch over the master directory. A patch that cannot be made
// where it is named is refused with one line before anything is loaded.
// `empty` (NEW): the run starts from an empty level in that slot instead of
// the level the master directory holds, which need not be there.
void EditLevel(int16_t game, int16_t level, const char* dest, bool empty = false);
// Ctrl-S: saves the level being edited to its patch file now, as Q does; the
// file is laid over the master directory when the edit ends, however it ends.
void SaveLevelInPlace();
// The patch file Ctrl-S wrote, while the level has not changed since; else
// nullptr. The top bar shows it.
const char* SavedInPlaceTo();

// Values stay within signed 16 bits; int so that they can be handed to the
// mouse services and the property editors by address.
extern int OrigX, OrigY;                // map point shown at the screen centre
extern int Scale;                       // map units per screen pixel, 1 to 20
extern int PointerX, PointerY;          // pointer in screen pixels
extern int MoveSpeed;                   // pointer step and scroll unit: 20 or 1
extern ObjectType EditMode;             // current object type, 1 to 6
extern int CurObject;                   // object under the pointer, -1 for none
extern int LastObject;                  // last object picked in this mode, -1 for none
extern int DragObject;                  // 1 while dragging
extern int RedrawMap;                   // 1 when the screen must be repainted
extern int SaveChanges;                 // 1 when the user left with Q
extern int DefType, DefAngle, DefWhen;  // the default thing

const char* GetEditObjectType();

void EditorLoop();
void DrawMap();
void GetCurObject();
void InsertObject(ObjectType objtype);
void DeleteObject(ObjectType objtype, int objnum);
void EditThingInfo(int* type, int* angle, int* when);
void EditLineDefInfo();
void EditSideDefInfo();
void EditSectorInfo();
void DisplayHelp();
