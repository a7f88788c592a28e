// The map display: DrawMap paints the whole editor screen from scratch, the
// map as the current mode shows it, the status bar, and the mode's highlight
// of the object under the pointer and its information box. The drawing of
// map objects that the modes share is here too.
//
// Level data comes from files nobody checked: a line definition or segment
// whose vertex, or a side whose sector, lies outside its array is skipped, and
// an object number that does not name a record of the current array draws no
// highlight or box. Nothing reads outside an array.
//
// DrawMap runs on every pass while an object is dragged, so it keeps to plain
// loops over the arrays and fixed buffers: nothing is allocated per repaint.
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "level/records.h"
#include "level/things.h"
#include "platform/platform.h"
#include "wad/wadfile.h"

namespace {

bool ValidVertex(int v) { return v >= 0 && v < TheLevel.NumVertexes; }

}  // namespace

void DrawLineDef(const LineDef& ld, bool vector) {
  if (!ValidVertex(ld.start) || !ValidVertex(ld.end)) return;
  const Vertex& s = TheLevel.Vertexes[ld.start];
  const Vertex& e = TheLevel.Vertexes[ld.end];
  if (vector)
    DrawMapVector(s.x, s.y, e.x, e.y);
  else
    DrawMapLine(s.x, s.y, e.x, e.y);
}

void DrawSeg(const Seg& sg) {
  if (!ValidVertex(sg.start) || !ValidVertex(sg.end)) return;
  const Vertex& s = TheLevel.Vertexes[sg.start];
  const Vertex& e = TheLevel.Vertexes[sg.end];
  DrawMapVector(s.x, s.y, e.x, e.y);
}

void DrawThingMark(int x, int y) {
  DrawMapLine(x - 10, y, x + 10, y);
  DrawMapLine(x, y - 10, x, y + 10);
}

void DrawVertexMark(int x, int y) {
  DrawMapLine(x - 10, y - 10, x + 10, y + 10);
  DrawMapLine(x + 10, y - 10, x - 10, y + 10);
}

void DrawSelectionSquare(int x, int y) {
  DrawMapLine(x - 20, y - 20, x - 20, y + 20);
  DrawMapLine(x - 20, y + 20, x + 20, y + 20);
  DrawMapLine(x + 20, y + 20, x + 20, y - 20);
  DrawMapLine(x + 20, y - 20, x - 20, y - 20);
}

void DrawLineDefsByFlag() {
  for (int n = 0; n < TheLevel.NumLineDefs; n++) {
    setcolor((TheLevel.LineDefs[n].flags1 & 1) ? White : LightGrey);
    DrawLineDef(TheLevel.LineDefs[n], false);
  }
}

void DrawThingMarks(bool kindColours) {
  if (!kindColours) setcolor(LightGrey);
  for (int n = 0; n < TheLevel.NumThings; n++) {
    if (kindColours) setcolor(GetThingColour(TheLevel.Things[n].type));
    DrawThingMark(TheLevel.Things[n].xpos, TheLevel.Things[n].ypos);
  }
}

void DrawPlainMap() {
  DrawLineDefsByFlag();
  DrawThingMarks(false);
}

const SideDef* SideOf(int sidedef) {
  if (sidedef < 0 || sidedef >= TheLevel.NumSideDefs) return nullptr;
  return &TheLevel.SideDefs[sidedef];
}

void DrawMap() {
  // The mouse driver draws its own pointer; it must be off the screen while
  // the picture changes.
  if (UseMouse) HideMousePointer();
  ClearScreen();

  const EditingMode* mode = CurrentMode();
  if (mode)
    mode->drawMap();
  else
    DrawPlainMap();

  // Status bar.
  DrawScreenBox3D(0, 0, 639, 12);
  setcolor(White);
  DrawScreenText(5, 3, "Editing %s on %s", GetEditObjectType(),
                 TheLevel.Level ? WadName(TheLevel.Level->dir.name).c_str() : "");
  DrawScreenText(499, 3, "Press F1 for Help");

  if (mode) mode->drawInfo();

  RedrawMap = 0;
  if (UseMouse)
    ShowMousePointer();
  else
    DrawPointer();
}
