// Things mode: a thing is picked by its position and drawn in the colour of
// its kind; Ins inserts the default thing at the pointer or drags the thing
// under it, Del deletes it, and Enter edits it, or the default thing when
// none is under the pointer.
#include <cstdint>
#include <string>

#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/records.h"
#include "level/things.h"
#include "level/undo.h"
#include "platform/platform.h"

namespace {

int PickThing(const PickBox& box) {
  for (int n = 0; n < TheLevel.NumThings; n++)
    if (box.Holds(TheLevel.Things[n].xpos, TheLevel.Things[n].ypos)) return n;
  return -1;
}

void DrawThingsMap() {
  DrawLineDefsByFlag();
  DrawThingMarks(true);
}

void DrawThingsInfo() {
  DrawScreenBox3D(447, 434, 638, 478);
  if (CurrentObjectExists()) {
    const Thing& t = TheLevel.Things[CurObject];
    setcolor(Yellow);
    DrawSelectionSquare(t.xpos, t.ypos);
    setcolor(GetThingColour(t.type));
    DrawScreenLine(446, 433, 639, 433);
    DrawScreenLine(639, 433, 639, 479);
    DrawScreenLine(639, 479, 446, 479);
    DrawScreenLine(446, 479, 446, 433);
    setcolor(Black);
    DrawScreenText(451, 438, "THING at (%d, %d)", t.xpos, t.ypos);
    DrawScreenText(451, 448, "Type:  %s", GetThingName(t.type));
    DrawScreenText(451, 458, "Angle: %s", GetAngleName(t.angle));
    DrawScreenText(451, 468, "When:  %s", GetWhenName(t.when));
  } else {
    // The thing that an insertion would add.
    DrawScreenText(451, 438, "DEFAULT THING Info");
    DrawScreenText(451, 448, "Type:  %s", GetThingName(static_cast<int16_t>(DefType)));
    DrawScreenText(451, 458, "Angle: %s", GetAngleName(static_cast<int16_t>(DefAngle)));
    DrawScreenText(451, 468, "When:  %s", GetWhenName(static_cast<int16_t>(DefWhen)));
  }
}

void EditThing() {
  if (!CurrentObjectExists()) {
    // Over nothing: the default thing given to new things.
    EditThingInfo(&DefType, &DefAngle, &DefWhen);
    return;
  }
  // The level counts as changed only when a field does.
  BeginUndoStep();
  Thing thing = TheLevel.Things[CurObject];
  int type = thing.type, angle = thing.angle, when = thing.when;
  EditThingInfo(&type, &angle, &when);
  thing.type = static_cast<int16_t>(type);
  thing.angle = static_cast<int16_t>(angle);
  thing.when = static_cast<int16_t>(when);
  ChangeRecord(CurObject, thing);
  EndChangeStep();
}

// A full thing array refuses the new thing.
bool InsertThing() {
  const MapPoint at = PointerOnGrid();
  const Thing t = {static_cast<int16_t>(at.x), static_cast<int16_t>(at.y),
                   static_cast<int16_t>(DefAngle), static_cast<int16_t>(DefType),
                   static_cast<int16_t>(DefWhen)};
  return AddRecord(t) >= 0;
}

// The things behind the deleted one move down one place, in order.
bool DeleteThing(int objnum) { return RemoveRecord<Thing>(objnum); }

void DragThing(int objnum, int16_t x, int16_t y) {
  Thing moved = TheLevel.Things[objnum];
  moved.xpos = x;
  moved.ypos = y;
  ChangeRecord(objnum, moved);
}

// A thing under the pointer is what Ins drags and Del deletes; over nothing
// Ins inserts the default thing.
void DescribeThingKeys(InsDelHelp* help) {
  if (CurrentObjectExists()) {
    const std::string name = GetThingName(TheLevel.Things[CurObject].type);
    help->ins[0] = "Ins   - Drag the current thing";
    help->ins[1] = "        (" + name + ").";
    help->del[1] = "        (" + name + ").";
    help->delGreyed = false;
  } else {
    help->ins[0] = "Ins   - Insert a default thing";
    help->ins[1] = std::string("        (") + GetThingName(static_cast<int16_t>(DefType)) + ").";
  }
}

}  // namespace

const EditingMode ThingsMode = {
    .type = OBJ_THINGS,
    .name = "Things",
    .records = RecordType::Thing,
    .pick = PickThing,
    .drawMap = DrawThingsMap,
    .drawInfo = DrawThingsInfo,
    .enter = EditThing,
    .insert = InsertThing,
    .remove = DeleteThing,
    .dragTo = DragThing,
    .drop = nullptr,
    .describeInsDel = DescribeThingKeys,
};
