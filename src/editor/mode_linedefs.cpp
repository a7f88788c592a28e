// LineDefs mode: a line definition is picked at its start vertex and every
// line is drawn as a vector from its start to its end; Enter runs the line
// definition editor on the last line picked. Nothing is inserted or deleted
// by Ins and Del; X splits the line nearest the pointer, F flips it, and
// Backspace deletes it, joining the sectors on its two sides.
#include "core/error.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "level/level.h"
#include "level/records.h"
#include "level/shapes.h"
#include "level/undo.h"
#include "platform/platform.h"

namespace {

int PickLineDef(const PickBox& box) {
  for (int n = 0; n < TheLevel.NumLineDefs; n++)
    if (box.HoldsVertex(TheLevel.LineDefs[n].start)) return n;
  return -1;
}

void DrawLineDefsMap() {
  setcolor(White);
  for (int n = 0; n < TheLevel.NumLineDefs; n++) DrawLineDef(TheLevel.LineDefs[n], true);
  DrawThingMarks(false);
}

void DrawLineDefsInfo() {
  if (!LastObjectExists()) return;
  DrawScreenBox3D(0, 435, 176, 480);
  if (CurrentObjectExists()) {
    setcolor(Yellow);
    DrawLineDef(TheLevel.LineDefs[CurObject], true);
    setcolor(Black);
    DrawScreenText(5, 440, "SELECTED LINEDEF Info");
  } else {
    DrawScreenText(5, 440, "LAST LINEDEF Info");
  }
  const LineDef& ld = TheLevel.LineDefs[LastObject];
  DrawScreenText(5, 450, "Flags 1:    %d", ld.flags1);
  DrawScreenText(5, 460, "Flags 2:    %d", ld.flags2);
  DrawScreenText(5, 470, "Sector tag: %d", ld.tag);
}

void EditLineDef() { RunPropertyEditor(EditLineDefInfo); }

int LineAtPointer() { return NearestLineDef(PointerMapX(), PointerMapY()); }

}  // namespace

void SplitLineAtPointer() {
  RedrawMap = 1;
  const int line = LineAtPointer();
  if (line < 0) {
    Beep();
    return;
  }
  BeginUndoStep();
  const int made = EditorDrawing.split(line, PointerOnGrid());
  EndChangeStep();
  if (made < 0) {
    Beep();
    return;
  }
  WidenLevelBounds();  // the scrolling limits take in the new vertexes
  CurObject = LastObject = -1;
}

void FlipLineAtPointer() { RunReshaping(FlipLineDef, LineAtPointer()); }

void DeleteLineAtPointer() { RunReshaping(DeleteLineDefJoining, LineAtPointer()); }

const EditingMode LineDefsMode = {
    .type = OBJ_LINEDEFS,
    .name = "LineDefs",
    .records = RecordType::LineDef,
    .pick = PickLineDef,
    .drawMap = DrawLineDefsMap,
    .drawInfo = DrawLineDefsInfo,
    .enter = EditLineDef,
    .insert = nullptr,
    .remove = nullptr,
    .dragTo = nullptr,
    .drop = nullptr,
    .describeInsDel = nullptr,
};
