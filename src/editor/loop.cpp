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

#include "core/error.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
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
      return MouseDel;
    case 3:
    case 4:
      return MouseEnter;
    default:
      return DragObject ? MouseIns : 0;  // release drops what is dragged
  }
}

// While Ins or the left button holds an object, the current mode moves it to
// the map position under the pointer on every pass, before the map is
// redrawn, so that it follows the pointer as it moves.
//
// The drag's undo step notes the object as it was picked up at the first
// change. The level counts as changed from the pick-up on, even when the
// object is dropped where it was.
void DragCurrentObject() {
  const EditingMode* mode = CurrentMode();
  if (mode && mode->dragTo && CurrentObjectExists())
    mode->dragTo(CurObject, PointerMapX(), PointerMapY());
  NoteLevelChange();
  MadeChanges = 1;
  RedrawMap = 1;
}

// A drag ends: its step holds the object as picked up and as dropped.
void EndDrag() {
  if (!DragObject) return;
  DragObject = 0;
  EndChangeStep();
}

// After an undo or redo the level counts as changed unless it is back as it
// was last saved (or loaded).
void LevelStepped() {
  MadeChanges = AtSavedStep() ? 0 : 1;
  NoteLevelChange();
  RedrawMap = 1;
}

// Enter: the current mode's property editor; a mode without one beeps.
void EditCurrentObject() {
  const EditingMode* mode = CurrentMode();
  if (mode && mode->enter)
    mode->enter();
  else
    Beep();
}

// Ins: drop or pick up the object under the pointer, or insert a new one.
// A drag is one step of the history, from pick-up to drop.
void InsertOrDrag() {
  if (CurObject >= 0) {
    if (DragObject) {
      const EditingMode* mode = CurrentMode();
      if (mode && mode->drop && CurrentObjectExists()) mode->drop(CurObject);
      EndDrag();
    } else {
      BeginUndoStep();
      DragObject = 1;
    }
  } else {
    // Ins over nothing counts as a change in every mode, also where it
    // beeps and inserts nothing.
    MadeChanges = 1;
    BeginUndoStep();
    InsertObject(EditMode);
    EndChangeStep();
    DragObject = 0;
    RedrawMap = 1;
  }
}

void ChangeMode(ObjectType mode) {
  EditMode = mode;
  LastObject = -1;
  EndDrag();
  RedrawMap = 1;
}

// Ctrl-Z: the last step is undone; a drag under way ends first, so that it
// is the step undone and the object goes back where it was picked up.
void UndoCommand() {
  EndDrag();
  if (!UndoLastStep()) {
    Beep();
    return;
  }
  LevelStepped();
}

// Ctrl-Y, Ctrl-Shift-Z: the step undone last is done again. Nothing can be
// redone while a drag is under way: it is a new change.
void RedoCommand() {
  if (DragObject || !RedoNextStep()) {
    Beep();
    return;
  }
  LevelStepped();
}

// Ctrl-S: the level is saved now, as Q saves it, and the editing goes on.
// It is written also when nothing changed: the user asked for the file.
void SaveCommand() {
  EndDrag();
  if (UseMouse) HideMousePointer();
  SaveLevelInPlace();
  if (UseMouse) ShowMousePointer();
  MadeChanges = 0;
  MarkUndoSaved();
  NoteLevelSaved();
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
// matches nothing beeps. Keys that type a character (Esc, Tab, Enter, the
// Ctrl letters) are told by it whatever their scan code; the others by their
// scan code whatever their character.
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
    // Del over an object counts as a change in every mode, also where it
    // beeps and deletes nothing.
    MadeChanges = 1;
    EndDrag();
    BeginUndoStep();
    DeleteObject(EditMode, CurObject);
    EndChangeStep();
    RedrawMap = 1;
  } else if (scan == ScanCode(KeyIns)) {
    InsertOrDrag();
  } else if (c == CharCode(KeyCtrlZ) && !KeyShifted()) {
    UndoCommand();
  } else if (c == CharCode(KeyCtrlY) || c == CharCode(KeyCtrlZ)) {
    RedoCommand();
  } else if (c == CharCode(KeyCtrlS)) {
    SaveCommand();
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
  ForgetUndoSteps();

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
