// The map editor: the editing run behind EDIT, the editor's state, its loop,
// the map drawing, picking, inserting and deleting, the property editors and
// the help screen.
#pragma once

#include <cstdint>

#include "level/records.h"

// The editing run: loads the level, runs the editor in the window, saves the
// level as the patch `dest` when the user quits with Q after a change, and
// lays that patch over the master directory.
void EditLevel(int16_t game, int16_t level, const char* dest);
// Ctrl-S: saves the level being edited to its patch file now, as Q does; the
// file is laid over the master directory when the edit ends, however it ends.
void SaveLevelInPlace();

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
extern int MadeChanges;                 // 1 once the level has been changed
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
