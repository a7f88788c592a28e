// Segments mode: a segment is picked at its start vertex, and the map shows
// the segments in place of the line definitions, each in the colour of its
// flip bit. Nothing is inserted, deleted or edited.
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/platform.h"

namespace {

int PickSeg(const PickBox& box) {
  for (int n = 0; n < TheLevel.NumSegs; n++)
    if (box.HoldsVertex(TheLevel.Segs[n].start)) return n;
  return -1;
}

void DrawSegmentsMap() {
  for (int n = 0; n < TheLevel.NumSegs; n++) {
    setcolor(LightGreen + (TheLevel.Segs[n].flip & 1));
    DrawSeg(TheLevel.Segs[n]);
  }
  DrawThingMarks(false);
}

void DrawSegmentsInfo() {
  if (!CurrentObjectExists()) return;
  setcolor(Yellow);
  DrawSeg(TheLevel.Segs[CurObject]);
}

}  // namespace

const EditingMode SegmentsMode = {
    .type = OBJ_SEGS,
    .name = "Segments",
    .records = RecordType::Seg,
    .pick = PickSeg,
    .drawMap = DrawSegmentsMap,
    .drawInfo = DrawSegmentsInfo,
    .enter = nullptr,
    .insert = nullptr,
    .remove = nullptr,
    .dragTo = nullptr,
    .drop = nullptr,
    .describeInsDel = nullptr,
};
