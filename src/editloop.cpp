// The map editor loop: polls the mouse and the keyboard, keeps the pointer,
// the view and the editing mode, finds the object under the pointer, drags
// things and vertexes, repaints the map when something changed, and turns
// keys and mouse buttons into commands until the user quits with Q or
// abandons the edit with Esc.
//
// Each pass acts on at most one key or mouse button change. The loop never
// sleeps by itself: KeyWaiting, called on every pass, shows the new drawing
// and waits up to one display frame when nothing is waiting, so an idle
// editor does not spin.
#include <cstdint>

#include "platform.h"
#include "varnel.h"

namespace {

// Width of the screen margin in which the map scrolls under the pointer.
constexpr int EdgeMargin = 30;

// Keys made by the mouse buttons. Enter is its character alone.
constexpr uint16_t MouseIns = KeyIns;
constexpr uint16_t MouseDel = KeyDel;
constexpr uint16_t MouseEnter = CharCode(KeyEnter);

// The key that a change of the mouse buttons stands for (0 for none).
uint16_t MouseButtonKey(int buttons) {
  switch (buttons) {
    case 1:
      return DragObject ? 0 : MouseIns;  // press starts a drag or inserts
    case 2:
      return MouseDel;
    case 3:
    case 4:
      return MouseEnter;
    default:
      return DragObject ? MouseIns : 0;  // release drops what is dragged
  }
}

// While Ins or the left button holds a thing or a vertex, it is moved to the
// map position under the pointer on every pass, before the map is redrawn,
// so that it follows the pointer as it moves.
void DragCurrentObject() {
  if (EditMode == OBJ_THINGS && CurObject >= 0 && CurObject < NumThings) {
    Things[CurObject].xpos = PointerMapX();
    Things[CurObject].ypos = PointerMapY();
  } else if (EditMode == OBJ_VERTEXES && CurObject >= 0 && CurObject < NumVertexes) {
    Vertexes[CurObject].x = PointerMapX();
    Vertexes[CurObject].y = PointerMapY();
  }
  MadeChanges = 1;
  RedrawMap = 1;
}

// A dragged vertex has been dropped: every segment that starts or ends at it
// points in a new direction. Segments naming a vertex outside the array are
// left as they are.
void RecomputeSegAngles(int vertex) {
  for (int n = 0; n < NumSegs; n++) {
    Seg& seg = Segs[n];
    if (seg.start != vertex && seg.end != vertex) continue;
    if (seg.start < 0 || seg.start >= NumVertexes || seg.end < 0 || seg.end >= NumVertexes)
      continue;
    const int dx = Vertexes[seg.end].x - Vertexes[seg.start].x;
    const int dy = Vertexes[seg.end].y - Vertexes[seg.start].y;
    seg.angle = static_cast<int16_t>(ComputeAngle(dx, dy));
  }
}

// Enter: the property editor of the current mode.
void EditCurrentObject() {
  switch (EditMode) {
    case OBJ_THINGS:
      if (CurObject < 0 || CurObject >= NumThings) {
        // Over nothing: the default thing given to new things.
        EditThingInfo(&DefType, &DefAngle, &DefWhen);
      } else {
        Thing& thing = Things[CurObject];
        int type = thing.type, angle = thing.angle, when = thing.when;
        EditThingInfo(&type, &angle, &when);
        if (type != thing.type) {
          thing.type = static_cast<int16_t>(type);
          MadeChanges = 1;
        }
        if (angle != thing.angle) {
          thing.angle = static_cast<int16_t>(angle);
          MadeChanges = 1;
        }
        if (when != thing.when) {
          thing.when = static_cast<int16_t>(when);
          MadeChanges = 1;
        }
      }
      break;
    case OBJ_LINEDEFS:
      EditLineDefInfo();
      MadeChanges = 1;
      break;
    case OBJ_SIDEDEFS:
      EditSideDefInfo();
      MadeChanges = 1;
      break;
    case OBJ_SECTORS:
      EditSectorInfo();
      MadeChanges = 1;
      break;
    default:
      Beep();  // vertexes and segments have no property editor
      break;
  }
}

// Ins: drop or pick up the object under the pointer, or insert a new one.
void InsertOrDrag() {
  if (CurObject >= 0) {
    if (EditMode == OBJ_VERTEXES && DragObject) RecomputeSegAngles(CurObject);
    DragObject = !DragObject;
  } else {
    MadeChanges = 1;
    InsertObject(EditMode);
    DragObject = 0;
    RedrawMap = 1;
  }
}

// Tab and Shift-Tab step through the editing modes in order, from the last
// round to the first and back.
ObjectType NextMode(ObjectType mode) {
  return mode >= OBJ_SECTORS ? OBJ_THINGS : static_cast<ObjectType>(mode + 1);
}
ObjectType PreviousMode(ObjectType mode) {
  return mode <= OBJ_THINGS ? OBJ_SECTORS : static_cast<ObjectType>(mode - 1);
}

void ChangeMode(ObjectType mode) {
  EditMode = mode;
  LastObject = -1;
  DragObject = 0;
  RedrawMap = 1;
}

// Esc after a change: asks before the edit is thrown away. True when the user
// confirms with Y.
bool ConfirmAbandon() {
  if (UseMouse) HideMousePointer();
  DrawScreenBox3D(80, 220, 560, 250);
  setcolor(14);
  DrawScreenText(91, 232, "Really abandon edit? (Y to confirm, any other key aborts)");
  const int c = CharCode(ReadKey());
  if (c == 'Y' || c == 'y') return true;
  if (UseMouse) ShowMousePointer();
  RedrawMap = 1;
  return false;
}

// Handles one key. Returns false when the loop ends. The tests run in a fixed
// order and the first whose test and condition both hold acts; a key that
// matches nothing beeps.
bool HandleKey(uint16_t key) {
  const int c = CharCode(key), scan = ScanCode(key);
  if (c == 'Q' || c == 'q') {
    SaveChanges = 1;
    return false;
  }
  if (c == CharCode(KeyEsc)) {
    if (!MadeChanges) return false;
    return !ConfirmAbandon();
  }
  if (scan == ScanCode(KeyF1)) {
    DisplayHelp();
  } else if ((c == '+' || c == '=') && Scale > 1) {
    Scale--;
    RedrawMap = 1;
  } else if ((c == '-' || c == '_') && Scale < 20) {
    Scale++;
    RedrawMap = 1;
  } else if (scan == ScanCode(KeyUp) && PointerY >= MoveSpeed) {
    PointerY -= MoveSpeed;
  } else if (scan == ScanCode(KeyDown) && PointerY + MoveSpeed <= ScreenHeight - 1) {
    PointerY += MoveSpeed;
  } else if (scan == ScanCode(KeyLeft) && PointerX >= MoveSpeed) {
    PointerX -= MoveSpeed;
  } else if (scan == ScanCode(KeyRight) && PointerX + MoveSpeed <= ScreenWidth - 1) {
    PointerX += MoveSpeed;
  } else if (c == CharCode(KeySpace)) {
    MoveSpeed = MoveSpeed == 1 ? 20 : 1;
  } else if (c == CharCode(KeyTab)) {
    ChangeMode(NextMode(EditMode));
  } else if (scan == ScanCode(KeyShiftTab)) {
    ChangeMode(PreviousMode(EditMode));
  } else if (c == 'K') {
    // The keyboard pointer for the rest of this editing run.
    if (UseMouse) HideMousePointer();
    UseMouse = 0;
  } else if (c == CharCode(KeyEnter)) {
    EditCurrentObject();
    RedrawMap = 1;
  } else if (scan == ScanCode(KeyDel) && CurObject >= 0) {
    MadeChanges = 1;
    DeleteObject(EditMode, CurObject);
    DragObject = 0;
    RedrawMap = 1;
  } else if (scan == ScanCode(KeyIns)) {
    InsertOrDrag();
  } else {
    Beep();
  }
  return true;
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
void ScrollAtEdges() {
  const int step = 2 * MoveSpeed * Scale;
  if (PointerY < EdgeMargin) {
    if (!UseMouse) NudgeKeyboardPointer(0, MoveSpeed);
    if (OrigY < MaxY) {
      OrigY += step;
      RedrawMap = 1;
    }
  }
  if (PointerY > ScreenHeight - 1 - EdgeMargin) {
    if (!UseMouse) NudgeKeyboardPointer(0, -MoveSpeed);
    if (OrigY > MinY) {
      OrigY -= step;
      RedrawMap = 1;
    }
  }
  if (PointerX < EdgeMargin) {
    if (!UseMouse) NudgeKeyboardPointer(MoveSpeed, 0);
    if (OrigX > MinX) {
      OrigX -= step;
      RedrawMap = 1;
    }
  }
  if (PointerX > ScreenWidth - 1 - EdgeMargin) {
    if (!UseMouse) NudgeKeyboardPointer(-MoveSpeed, 0);
    if (OrigX < MaxX) {
      OrigX += step;
      RedrawMap = 1;
    }
  }
}

}  // namespace

void EditorLoop() {
  OrigX = (MinX + MaxX) / 2;
  OrigY = (MinY + MaxY) / 2;
  Scale = 10;
  MadeChanges = 0;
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

    // Asked on every pass: when nothing is waiting this shows the frame and
    // waits up to one display frame. A key made by the mouse takes the place
    // of the keyboard; a waiting keyboard key stays for a later pass.
    const bool keyWaiting = KeyWaiting();
    if (key == 0 && keyWaiting) key = ReadKey();

    if (key != 0) {
      if (!UseMouse) DrawPointer();  // erase the keyboard pointer
      if (!HandleKey(key)) return;
      if (!UseMouse) DrawPointer();
    }

    ScrollAtEdges();
  }
}
