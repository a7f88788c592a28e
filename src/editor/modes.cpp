// The table of editing modes, in the order Tab steps through them, and what
// the modes share: the pick box, the current object's record, the closing of
// a command's undo step and the watched property editors.
#include "editor/modes.h"

#include <cstddef>
#include <iterator>

#include "core/error.h"
#include "editor/recovery.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/undo.h"

namespace {

// The modes in the order of the Tab cycle. A new mode is a file of its own
// with its record, and a line here.
constexpr const EditingMode* Modes[] = {
    &ThingsMode, &LineDefsMode, &SideDefsMode, &VertexesMode, &SegmentsMode, &SectorsMode,
};
constexpr int NumModes = static_cast<int>(std::size(Modes));

// The place of `type` in the cycle, -1 when no mode has it.
int PlaceOf(ObjectType type) {
  for (int n = 0; n < NumModes; n++)
    if (Modes[n]->type == type) return n;
  return -1;
}

bool ObjectExists(int objnum) {
  const EditingMode* mode = CurrentMode();
  return mode && mode->records && RecordAt(*mode->records, objnum) != nullptr;
}

}  // namespace

bool PickBox::HoldsVertex(int v) const {
  return v >= 0 && v < TheLevel.NumVertexes &&
         Holds(TheLevel.Vertexes[v].x, TheLevel.Vertexes[v].y);
}

const EditingMode* FindMode(ObjectType type) {
  const int place = PlaceOf(type);
  return place < 0 ? nullptr : Modes[place];
}

const EditingMode* CurrentMode() { return FindMode(EditMode); }

ObjectType NextMode(ObjectType mode) {
  const int place = PlaceOf(mode);
  return Modes[place < 0 || place == NumModes - 1 ? 0 : place + 1]->type;
}

ObjectType PreviousMode(ObjectType mode) {
  const int place = PlaceOf(mode);
  return Modes[place <= 0 ? NumModes - 1 : place - 1]->type;
}

bool CurrentObjectExists() { return ObjectExists(CurObject); }

bool LastObjectExists() { return ObjectExists(LastObject); }

void EndChangeStep() {
  if (EndUndoStep()) NoteLevelChange();
}

void RunReshaping(bool (*operation)(int), int object) {
  RedrawMap = 1;
  if (object < 0) {
    Beep();
    return;
  }
  BeginUndoStep();
  const bool done = operation(object);
  EndChangeStep();
  if (!done) {
    Beep();
    return;
  }
  // The numbers of the records behind a deleted one moved.
  CurObject = LastObject = -1;
}

void RunPropertyEditor(void (*editor)()) {
  // The editor changes its record through the level-edit layer, which
  // notes the change in this step.
  BeginUndoStep();
  editor();
  EndChangeStep();
  MadeChanges = 1;
}
