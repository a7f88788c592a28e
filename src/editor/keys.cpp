// The editor's keys and their commands. The table below is read in order by
// HandleKey, and by the help screen, whose second page lists the keys added
// beyond the original editor's. A key from the mouse buttons (editor/loop.cpp)
// goes through the same table.
#include "editor/keys.h"

#include <cstdint>

#include "core/error.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "editor/mouse.h"
#include "editor/problems.h"
#include "editor/recovery.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/undo.h"
#include "platform/platform.h"

namespace {

// A drag ends: its step holds the object as picked up and as dropped.
void EndDrag() {
  if (!DragObject) return;
  DragObject = 0;
  EndChangeStep();
}

// After an undo or redo the level counts as changed unless it is back as it
// was last saved (or loaded), and its nodes fit its lines.
void LevelStepped() {
  MadeChanges = AtSavedStep() && !TheLevel.SavedGeometry.stale ? 0 : 1;
  NoteLevelChange();
  RedrawMap = 1;
}

void ChangeMode(ObjectType mode) {
  EditMode = mode;
  LastObject = -1;
  EndDrag();
  RedrawMap = 1;
}

// Esc after a change: asks before the edit is thrown away. True when the user
// confirms with Y.
bool ConfirmAbandon() {
  if (UseMouse) HideMousePointer();
  DrawScreenBox3D(80, 220, 560, 250);
  setcolor(Yellow);
  DrawScreenText(91, 232, "Really abandon edit? (Y to confirm, any other key aborts)");
  const int c = CharCode(ReadKey());
  if (c == 'Y' || c == 'y') return true;
  if (UseMouse) ShowMousePointer();
  RedrawMap = 1;
  return false;
}

// The conditions of the rows.

bool CanZoomIn() { return Scale > 1; }
bool CanZoomOut() { return Scale < 20; }
bool CanMoveUp() { return PointerY >= MoveSpeed; }
bool CanMoveDown() { return PointerY + MoveSpeed <= ScreenHeight - 1; }
bool CanMoveLeft() { return PointerX >= MoveSpeed; }
bool CanMoveRight() { return PointerX + MoveSpeed <= ScreenWidth - 1; }
bool OverAnObject() { return CurObject >= 0; }
bool NotShifted() { return !KeyShifted(); }
bool Shifted() { return KeyShifted(); }

// The commands.

bool Quit() {
  SaveChanges = 1;
  return false;
}

bool Abandon() { return MadeChanges && !ConfirmAbandon(); }

bool Help() {
  DisplayHelp();
  return true;
}

bool ZoomIn() {
  Scale--;
  RedrawMap = 1;
  return true;
}

bool ZoomOut() {
  Scale++;
  RedrawMap = 1;
  return true;
}

bool MoveUp() {
  PointerY -= MoveSpeed;
  return true;
}

bool MoveDown() {
  PointerY += MoveSpeed;
  return true;
}

bool MoveLeft() {
  PointerX -= MoveSpeed;
  return true;
}

bool MoveRight() {
  PointerX += MoveSpeed;
  return true;
}

bool ToggleSpeed() {
  MoveSpeed = MoveSpeed == 1 ? 20 : 1;
  return true;
}

bool NextModeCommand() {
  ChangeMode(NextMode(EditMode));
  return true;
}

bool PreviousModeCommand() {
  ChangeMode(PreviousMode(EditMode));
  return true;
}

// The keyboard pointer for the rest of this editing run.
bool KeyboardPointer() {
  if (UseMouse) HideMousePointer();
  UseMouse = 0;
  return true;
}

// Enter: the current mode's property editor; a mode without one beeps.
bool EditCurrentObject() {
  const EditingMode* mode = CurrentMode();
  if (mode && mode->enter)
    mode->enter();
  else
    Beep();
  RedrawMap = 1;
  return true;
}

// Del over an object counts as a change in every mode, also where it beeps
// and deletes nothing.
bool DeleteCommand() {
  MadeChanges = 1;
  EndDrag();
  BeginUndoStep();
  DeleteObject(EditMode, CurObject);
  EndChangeStep();
  RedrawMap = 1;
  return true;
}

// Ins: drop or pick up the object under the pointer, or insert a new one.
// A drag is one step of the history, from pick-up to drop.
bool InsertOrDrag() {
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
  return true;
}

// Ctrl-Z: the last step is undone; a drag under way ends first, so that it
// is the step undone and the object goes back where it was picked up.
bool UndoCommand() {
  EndDrag();
  if (UndoLastStep())
    LevelStepped();
  else
    Beep();
  return true;
}

// Ctrl-Y, Ctrl-Shift-Z: the step undone last is done again. Nothing can be
// redone while a drag is under way: it is a new change.
bool RedoCommand() {
  if (!DragObject && RedoNextStep())
    LevelStepped();
  else
    Beep();
  return true;
}

// Ctrl-S: the level is saved now, as Q saves it, and the editing goes on.
// It is written also when nothing changed: the user asked for the file.
bool SaveCommand() {
  EndDrag();
  if (UseMouse) HideMousePointer();
  SaveLevelInPlace();
  if (UseMouse) ShowMousePointer();
  MadeChanges = 0;
  MarkUndoSaved();
  NoteLevelSaved();
  RedrawMap = 1;
  return true;
}

// The commands beyond the original editor's. Each ends a drag first, as Del
// does, so that it is a step of its own.

bool InLineDefsMode() { return EditMode == OBJ_LINEDEFS; }
bool InVertexesMode() { return EditMode == OBJ_VERTEXES; }
bool InSectorsMode() { return EditMode == OBJ_SECTORS; }

bool GridCommand() {
  CycleGrid();
  return true;
}

bool StartDrawingCommand() {
  EndDrag();
  StartDrawing();
  return true;
}

bool SplitCommand() {
  EndDrag();
  SplitLineAtPointer();
  return true;
}

bool FlipCommand() {
  EndDrag();
  FlipLineAtPointer();
  return true;
}

bool DeleteLineCommand() {
  EndDrag();
  DeleteLineAtPointer();
  return true;
}

bool DeleteVertexCommand() {
  EndDrag();
  DeleteVertexAtPointer();
  return true;
}

bool DeleteSectorCommand() {
  EndDrag();
  DeleteSectorAtPointer();
  return true;
}

// The drawing's own keys.

bool AddPointCommand() {
  AddDrawingPoint();
  return true;
}

bool EndDrawingCommand() {
  EndDrawing();
  return true;
}

bool TakeBackCommand() {
  TakeBackDrawingPoint();
  return true;
}

bool ThrowAwayCommand() {
  ThrowAwayDrawing();
  return true;
}

constexpr KeyOrigin Original = KeyOrigin::Original;
constexpr KeyOrigin Added = KeyOrigin::Added;
constexpr WhileDrawing Refused = WhileDrawing::Refused;
constexpr WhileDrawing Only = WhileDrawing::Only;
constexpr uint8_t Backspace = CharCode(KeyBackspace);

// The rows are tried in this order and the first that matches, with its
// condition holding, acts: a row can shadow the rows below it. Keys that
// type a character are told by it, the others by their scan code.
constexpr EditorKey KeyTable[] = {
    {ByChar('Q', 'q'), nullptr, Quit, "Q", "Quit, saving changes.", Original, Refused},
    {ByChar(CharCode(KeyEsc)), nullptr, Abandon, "Esc", "Exit without saving changes.", Original},
    {ByScan(ScanCode(KeyF1)), nullptr, Help, "F1", "Show the help.", Original},
    {ByChar('+', '='), CanZoomIn, ZoomIn, "+", "Zoom in.", Original},
    {ByChar('-', '_'), CanZoomOut, ZoomOut, "-", "Zoom out.", Original},
    {ByScan(ScanCode(KeyUp)), CanMoveUp, MoveUp, "Up", "Move the pointer up.", Original},
    {ByScan(ScanCode(KeyDown)), CanMoveDown, MoveDown, "Down", "Move the pointer down.", Original},
    {ByScan(ScanCode(KeyLeft)), CanMoveLeft, MoveLeft, "Left", "Move the pointer left.", Original},
    {ByScan(ScanCode(KeyRight)), CanMoveRight, MoveRight, "Right", "Move the pointer right.",
     Original},
    {ByChar(CharCode(KeySpace)), nullptr, ToggleSpeed, "Space", "Change the move/scroll speed.",
     Original},
    {ByChar(CharCode(KeyTab)), nullptr, NextModeCommand, "Tab", "Next editing mode.", Original,
     Refused},
    {ByScan(ScanCode(KeyShiftTab)), nullptr, PreviousModeCommand, "Shift-Tab",
     "Previous editing mode.", Original, Refused},
    {ByChar('K'), nullptr, KeyboardPointer, "K", "Use the keyboard, not the mouse.", Original},
    {ByChar(CharCode(KeyEnter)), nullptr, EditCurrentObject, "Enter",
     "Edit the default/selected object.", Original},
    {ByScan(ScanCode(KeyDel)), OverAnObject, DeleteCommand, "Del", "Delete the selected object.",
     Original, Refused},
    {ByScan(ScanCode(KeyIns)), nullptr, InsertOrDrag, "Ins",
     "Insert a new object or drag the current one.", Original},
    {ByChar(CharCode(KeyCtrlZ)), NotShifted, UndoCommand, "Ctrl-Z", "Undo the last change.", Added,
     Refused},
    {ByChar(CharCode(KeyCtrlY)), nullptr, RedoCommand, "Ctrl-Y", "Redo what was undone.", Added,
     Refused},
    {ByChar(CharCode(KeyCtrlZ)), Shifted, RedoCommand, "Ctrl-Shift-Z", "Redo what was undone.",
     Added, Refused},
    {ByChar(CharCode(KeyCtrlS)), nullptr, SaveCommand, "Ctrl-S", "Save the level now.", Added},
    {ByChar('G', 'g'), nullptr, GridCommand, "G", "Grid: off, 8 to 256, off.", Added},
    {ByChar('D', 'd'), nullptr, StartDrawingCommand, "D", "Draw lines from the pointer.", Added,
     Refused},
    {ByChar('X', 'x'), InLineDefsMode, SplitCommand, "X", "Split the line (LineDefs).", Added,
     Refused},
    {ByChar('F', 'f'), InLineDefsMode, FlipCommand, "F", "Flip the line (LineDefs).", Added,
     Refused},
    {ByChar(Backspace), InVertexesMode, DeleteVertexCommand, "Backspace",
     "Delete vertex, join lines.", Added},
    {ByChar(Backspace), InLineDefsMode, DeleteLineCommand, "Backspace",
     "Delete line, join sectors.", Added},
    {ByChar(Backspace), InSectorsMode, DeleteSectorCommand, "Backspace",
     "Delete sector, keep walls.", Added},
    {ByChar('C', 'c'), nullptr, CheckLevelCommand, "C", "Check the level.", Added},
    {ByChar('N', 'n'), ProblemsToVisit, NextProblemCommand, "N", "Show the next problem.", Added,
     Refused},
    // While drawing; the right button is Enter then (editor/loop.cpp).
    {ByScan(ScanCode(KeyIns)), nullptr, AddPointCommand, "Ins", "Drawing: add a point.", Added,
     Only},
    {ByChar(Backspace), nullptr, TakeBackCommand, "Backspace", "Drawing: take a point back.", Added,
     Only},
    {ByChar(CharCode(KeyEnter)), nullptr, EndDrawingCommand, "Enter", "Drawing: keep the lines.",
     Added, Only},
    {ByChar(CharCode(KeyEsc)), nullptr, ThrowAwayCommand, "Esc", "Drawing: throw it away.", Added,
     Only},
};

}  // namespace

std::span<const EditorKey> EditorKeys() { return KeyTable; }

bool HandleKey(uint16_t key) {
  if (DrawingUnderWay()) {
    for (const EditorKey& row : KeyTable)
      if (row.drawing == WhileDrawing::Only && KeyMatches(row.match, key) &&
          (!row.when || row.when()))
        return row.act();
    for (const EditorKey& row : KeyTable)
      if (row.drawing == WhileDrawing::Refused && KeyMatches(row.match, key)) {
        Beep();
        return true;
      }
  }
  for (const EditorKey& row : KeyTable)
    if (row.drawing != WhileDrawing::Only && KeyMatches(row.match, key) &&
        (!row.when || row.when()))
      return row.act();
  Beep();
  return true;
}

// The drag's undo step notes the object as it was picked up at the first
// change. The level counts as changed from the pick-up on, even when the
// object is dropped where it was.
void DragCurrentObject() {
  const EditingMode* mode = CurrentMode();
  if (mode && mode->dragTo && CurrentObjectExists()) {
    const MapPoint at = PointerOnGrid();
    mode->dragTo(CurObject, static_cast<int16_t>(at.x), static_cast<int16_t>(at.y));
  }
  NoteLevelChange();
  MadeChanges = 1;
  RedrawMap = 1;
}
