// The map editor loop: polls the mouse and the keyboard, keeps the pointer
// and the view, finds the object under the pointer or moves the one dragged,
// repaints the map when something changed, and hands keys and mouse buttons
// to the key table (editor/keys.cpp) until the user quits with Q or abandons
// the edit with Esc.
//
// Each pass acts on at most one key or mouse button change. The loop never
// sleeps by itself: KeyWaiting, called on every pass, shows the new drawing
// and waits up to one display frame when nothing is waiting, so an idle
// editor does not spin.
#include <cstdint>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/keys.h"
#include "editor/mouse.h"
#include "editor/recovery.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/undo.h"
#include "platform/platform.h"

namespace {

// Width of the screen margin in which the map scrolls under the pointer.
constexpr int EdgeMargin = 30;

// Keys made by the mouse buttons. Enter is its character alone, scan code 0.
constexpr uint16_t MouseIns = KeyIns;
constexpr uint16_t MouseDel = KeyDel;
constexpr uint16_t MouseEnter = CharCode(KeyEnter);

// The key that a change of the mouse buttons stands for (0 for none).
uint16_t MouseButtonKey(int buttons) {
  switch (buttons) {
    case 1:
      return DragObject ? 0 : MouseIns;  // press starts a drag or inserts
    case 2:
      return DrawingUnderWay() ? MouseEnter : MouseDel;  // the right button ends a drawing
    case 3:
    case 4:
      return MouseEnter;
    default:
      return DragObject ? MouseIns : 0;  // release drops what is dragged
  }
}

// Moves the keyboard pointer by (dx, dy), erasing the cross before and
// drawing it again after.
void NudgeKeyboardPointer(int dx, int dy) {
  DrawPointer();
  PointerX += dx;
  PointerY += dy;
  DrawPointer();
}

// With the pointer in a margin of the screen the map scrolls towards that
// side until the middle of the view passes the level's bound. OrigX and
// OrigY are int, so they never wrap round at the edge of the 16-bit range.
// A mouse pointer that left the window is read where it left, often in a
// margin: nothing scrolls until it comes back.
void ScrollAtEdges() {
  if (UseMouse && !MouseInWindow()) return;
  const int step = 2 * MoveSpeed * Scale;
  if (PointerY < EdgeMargin) {
    if (!UseMouse) NudgeKeyboardPointer(0, MoveSpeed);
    if (OrigY < TheLevel.MaxY) {
      OrigY += step;
      RedrawMap = 1;
    }
  }
  if (PointerY > ScreenHeight - 1 - EdgeMargin) {
    if (!UseMouse) NudgeKeyboardPointer(0, -MoveSpeed);
    if (OrigY > TheLevel.MinY) {
      OrigY -= step;
      RedrawMap = 1;
    }
  }
  if (PointerX < EdgeMargin) {
    if (!UseMouse) NudgeKeyboardPointer(MoveSpeed, 0);
    if (OrigX > TheLevel.MinX) {
      OrigX -= step;
      RedrawMap = 1;
    }
  }
  if (PointerX > ScreenWidth - 1 - EdgeMargin) {
    if (!UseMouse) NudgeKeyboardPointer(-MoveSpeed, 0);
    if (OrigX < TheLevel.MaxX) {
      OrigX += step;
      RedrawMap = 1;
    }
  }
}

}  // namespace

void EditorLoop() {
  OrigX = (TheLevel.MinX + TheLevel.MaxX) / 2;
  OrigY = (TheLevel.MinY + TheLevel.MaxY) / 2;
  Scale = 10;
  // A level whose derived data does not fit its lines (loaded without
  // segments or sub-sectors) needs a save to play: it counts as changed.
  MadeChanges = TheLevel.SavedGeometry.stale ? 1 : 0;
  SaveChanges = 0;
  PointerX = ScreenCentreX;
  PointerY = ScreenCentreY;
  int oldButtons = 0;
  if (UseMouse) {
    SetMouseCoords(ScreenCentreX, ScreenCentreY);
    ShowMousePointer();
  }
  EditMode = OBJ_THINGS;
  DragObject = 0;
  RedrawMap = 1;
  ForgetUndoSteps();
  ResetDrawingAndGrid();

  for (;;) {
    uint16_t key = 0;

    if (UseMouse) {
      int buttons = 0;
      GetMouseCoords(&PointerX, &PointerY, &buttons);
      if (buttons != oldButtons) key = MouseButtonKey(buttons);
      oldButtons = buttons;
    }

    if (DragObject)
      DragCurrentObject();
    else
      GetCurObject();

    if (RedrawMap) DrawMap();
    RefreshPointerStatus();

    // Asked on every pass: when nothing is waiting this shows the frame and
    // waits up to one display frame. A key made by the mouse takes the place
    // of the keyboard; a waiting keyboard key stays for a later pass.
    const bool keyWaiting = KeyWaiting();
    StopIfSignalled();
    if (key == 0 && keyWaiting) key = ReadKey();

    if (key != 0) {
      if (!UseMouse) DrawPointer();  // erase the keyboard pointer
      if (!HandleKey(key)) return;
      if (!UseMouse) DrawPointer();
    }

    ScrollAtEdges();
    KeepRecoveryCopy();
  }
}
