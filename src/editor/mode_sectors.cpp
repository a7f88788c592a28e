// Sectors mode: a sector is picked through the first side of the first line
// definition that starts at the pointer, and every line with a side in it
// is highlighted; Enter runs the sector editor on the last sector picked.
// Nothing is inserted or deleted by Ins and Del; Backspace deletes the sector
// the pointer is in, its walls shared with other sectors kept as theirs.
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "level/level.h"
#include "level/linegrid.h"
#include "level/records.h"
#include "level/shapes.h"
#include "platform/platform.h"
#include "wad/wadfile.h"

namespace {

int PickSector(const PickBox& box) {
  for (int n = 0; n < TheLevel.NumLineDefs; n++) {
    const int sd = TheLevel.LineDefs[n].sidedef1;
    if (sd < 0 || sd >= TheLevel.NumSideDefs) continue;
    const int sector = TheLevel.SideDefs[sd].sector;
    if (sector >= 0 && sector < TheLevel.NumSectors && box.HoldsVertex(TheLevel.LineDefs[n].start))
      return sector;
  }
  return -1;
}

void DrawSectorsInfo() {
  if (!LastObjectExists()) return;
  DrawScreenBox3D(0, 395, 200, 480);
  if (CurrentObjectExists()) {
    // Every line definition with a side in the sector: through its first
    // side, or failing that through its second one.
    setcolor(Yellow);
    for (int n = 0; n < TheLevel.NumLineDefs; n++) {
      const LineDef& ld = TheLevel.LineDefs[n];
      const SideDef* s1 = SideOf(ld.sidedef1);
      const SideDef* s2 = SideOf(ld.sidedef2);
      if ((s1 && s1->sector == LastObject) || (s2 && s2->sector == LastObject))
        DrawLineDef(ld, true);
    }
    setcolor(Black);
    DrawScreenText(5, 400, "SELECTED SECTOR Info");
  } else {
    DrawScreenText(5, 400, "LAST SECTOR Info");
  }
  const Sector& sc = TheLevel.Sectors[LastObject];
  DrawScreenText(5, 410, "Floor height:  %d", sc.floorh);
  DrawScreenText(5, 420, "Ceil. height:  %d", sc.ceilh);
  DrawScreenText(5, 430, "Floor texture: %s", WadName(sc.floort).c_str());
  DrawScreenText(5, 440, "Ceil. texture: %s", WadName(sc.ceilt).c_str());
  DrawScreenText(5, 450, "Light level:   %d", sc.light);
  DrawScreenText(5, 460, "Special flags: %d", sc.special);
  DrawScreenText(5, 470, "LineDef tag:   %d", sc.tag);
}

void EditSector() { RunPropertyEditor(EditSectorInfo); }

}  // namespace

// The point half a unit off the pointer's keeps the ray of the search off
// every vertex.
void DeleteSectorAtPointer() {
  const LevelView level = ViewOfLoadedLevel();
  LineGrid grid;
  BuildLineGrid(grid, level);
  const int sector = SectorAtPoint(grid, level, PointerMapX() + 0.5, PointerMapY() + 0.5);
  RunReshaping(DeleteSectorJoining, sector);
}

const EditingMode SectorsMode = {
    .type = OBJ_SECTORS,
    .name = "Sectors",
    .records = RecordType::Sector,
    .pick = PickSector,
    .drawMap = DrawPlainMap,
    .drawInfo = DrawSectorsInfo,
    .enter = EditSector,
    .insert = nullptr,
    .remove = nullptr,
    .dragTo = nullptr,
    .drop = nullptr,
    .describeInsDel = nullptr,
};
