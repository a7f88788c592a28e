// SideDefs mode: a side definition is picked as the first side of the first
// line definition that starts at the pointer, and the lines it belongs to
// are highlighted; Enter runs the side definition editor on the last side
// picked. Nothing is inserted or deleted.
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/platform.h"
#include "wad/wadfile.h"

namespace {

int PickSideDef(const PickBox& box) {
  for (int n = 0; n < TheLevel.NumLineDefs; n++) {
    const int sd = TheLevel.LineDefs[n].sidedef1;
    if (sd >= 0 && sd < TheLevel.NumSideDefs && box.HoldsVertex(TheLevel.LineDefs[n].start))
      return sd;
  }
  return -1;
}

void DrawSideDefsInfo() {
  if (!LastObjectExists()) return;
  DrawScreenBox3D(0, 415, 200, 480);
  if (CurrentObjectExists()) {
    setcolor(Yellow);
    for (int n = 0; n < TheLevel.NumLineDefs; n++) {
      const LineDef& ld = TheLevel.LineDefs[n];
      if (ld.sidedef1 == CurObject || ld.sidedef2 == CurObject) DrawLineDef(ld, true);
    }
    setcolor(Black);
    DrawScreenText(5, 420, "SELECTED SIDEDEF Info");
  } else {
    DrawScreenText(5, 420, "LAST SIDEDEF Info");
  }
  const SideDef& sd = TheLevel.SideDefs[LastObject];
  DrawScreenText(5, 430, "X offset:       %d", sd.xoff);
  DrawScreenText(5, 440, "Y offset:       %d", sd.yoff);
  DrawScreenText(5, 450, "Normal texture: %s", WadName(sd.tex3).c_str());
  DrawScreenText(5, 460, "Texture above:  %s", WadName(sd.tex1).c_str());
  DrawScreenText(5, 470, "Texture below:  %s", WadName(sd.tex2).c_str());
}

void EditSideDef() { RunPropertyEditor(EditSideDefInfo); }

}  // namespace

const EditingMode SideDefsMode = {
    .type = OBJ_SIDEDEFS,
    .name = "SideDefs",
    .records = RecordType::SideDef,
    .pick = PickSideDef,
    .drawMap = DrawPlainMap,
    .drawInfo = DrawSideDefsInfo,
    .enter = EditSideDef,
    .insert = nullptr,
    .remove = nullptr,
    .dragTo = nullptr,
    .drop = nullptr,
    .describeInsDel = nullptr,
};
