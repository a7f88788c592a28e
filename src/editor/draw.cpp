#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "level/records.h"
#include "level/things.h"
#include "platform/platform.h"
#include "wad/wadfile.h"
// The map display: DrawMap paints the whole editor screen from scratch, the
// map as the current mode shows it, the status bar, the highlight of the
// object under the pointer and the information box of the mode.
//
// Level data comes from files nobody checked: a line definition or segment
// whose vertex, or a side whose sector, lies outside its array is skipped, and
// an object number that does not name a record of the current array draws no
// highlight or box. Nothing reads outside an array.
//
// DrawMap runs on every pass while an object is dragged, so it keeps to plain
// loops over the arrays and fixed buffers: nothing is allocated per repaint.

namespace {

// Colours of the standard 16-colour palette used here.
constexpr int Black = 0;
constexpr int LightGrey = 7;
constexpr int LightGreen = 10;
constexpr int Yellow = 14;
constexpr int White = 15;

bool ValidVertex(int v) { return v >= 0 && v < TheLevel.NumVertexes; }

// The line definition as a plain line or as a vector from its start vertex to
// its end vertex; nothing when a vertex number is bad.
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

// The side definition named by a line definition's side field, or nullptr
// when the number names no side definition (-1, or outside the array).
const SideDef* SideOf(int sidedef) {
  if (sidedef < 0 || sidedef >= TheLevel.NumSideDefs) return nullptr;
  return &TheLevel.SideDefs[sidedef];
}

void DrawThingsInfo() {
  DrawScreenBox3D(447, 434, 638, 478);
  if (CurObject >= 0 && CurObject < TheLevel.NumThings) {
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

void DrawLineDefsInfo() {
  if (LastObject < 0 || LastObject >= TheLevel.NumLineDefs) return;
  DrawScreenBox3D(0, 435, 176, 480);
  if (CurObject >= 0 && CurObject < TheLevel.NumLineDefs) {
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

void DrawSideDefsInfo() {
  if (LastObject < 0 || LastObject >= TheLevel.NumSideDefs) return;
  DrawScreenBox3D(0, 415, 200, 480);
  if (CurObject >= 0 && CurObject < TheLevel.NumSideDefs) {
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

void DrawVertexesInfo() {
  if (CurObject < 0 || CurObject >= TheLevel.NumVertexes) return;
  setcolor(Yellow);
  DrawSelectionSquare(TheLevel.Vertexes[CurObject].x, TheLevel.Vertexes[CurObject].y);
}

void DrawSegsInfo() {
  if (CurObject < 0 || CurObject >= TheLevel.NumSegs) return;
  setcolor(Yellow);
  DrawSeg(TheLevel.Segs[CurObject]);
}

void DrawSectorsInfo() {
  if (LastObject < 0 || LastObject >= TheLevel.NumSectors) return;
  DrawScreenBox3D(0, 395, 200, 480);
  if (CurObject >= 0 && CurObject < TheLevel.NumSectors) {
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

}  // namespace

void DrawMap() {
  // The mouse driver draws its own pointer; it must be off the screen while
  // the picture changes.
  if (UseMouse) HideMousePointer();
  ClearScreen();

  // Line definitions.
  if (EditMode == OBJ_LINEDEFS) {
    setcolor(White);
    for (int n = 0; n < TheLevel.NumLineDefs; n++) DrawLineDef(TheLevel.LineDefs[n], true);
  } else if (EditMode != OBJ_SEGS) {
    for (int n = 0; n < TheLevel.NumLineDefs; n++) {
      setcolor((TheLevel.LineDefs[n].flags1 & 1) ? White : LightGrey);
      DrawLineDef(TheLevel.LineDefs[n], false);
    }
  }

  // Segments, in the colour of their flip bit.
  if (EditMode == OBJ_SEGS) {
    for (int n = 0; n < TheLevel.NumSegs; n++) {
      setcolor(LightGreen + (TheLevel.Segs[n].flip & 1));
      DrawSeg(TheLevel.Segs[n]);
    }
  }

  // Vertex marks.
  if (EditMode == OBJ_VERTEXES) {
    setcolor(LightGreen);
    for (int n = 0; n < TheLevel.NumVertexes; n++)
      DrawVertexMark(TheLevel.Vertexes[n].x, TheLevel.Vertexes[n].y);
  }

  // Things: in their own colours in Things mode, grey otherwise.
  if (EditMode == OBJ_THINGS) {
    for (int n = 0; n < TheLevel.NumThings; n++) {
      setcolor(GetThingColour(TheLevel.Things[n].type));
      DrawThingMark(TheLevel.Things[n].xpos, TheLevel.Things[n].ypos);
    }
  } else {
    setcolor(LightGrey);
    for (int n = 0; n < TheLevel.NumThings; n++)
      DrawThingMark(TheLevel.Things[n].xpos, TheLevel.Things[n].ypos);
  }

  // Status bar.
  DrawScreenBox3D(0, 0, 639, 12);
  setcolor(White);
  DrawScreenText(5, 3, "Editing %s on %s", GetEditObjectType(),
                 TheLevel.Level ? WadName(TheLevel.Level->dir.name).c_str() : "");
  DrawScreenText(499, 3, "Press F1 for Help");

  // Highlight and information box of the mode.
  switch (EditMode) {
    case OBJ_THINGS:
      DrawThingsInfo();
      break;
    case OBJ_LINEDEFS:
      DrawLineDefsInfo();
      break;
    case OBJ_SIDEDEFS:
      DrawSideDefsInfo();
      break;
    case OBJ_VERTEXES:
      DrawVertexesInfo();
      break;
    case OBJ_SEGS:
      DrawSegsInfo();
      break;
    case OBJ_SECTORS:
      DrawSectorsInfo();
      break;
    default:
      break;
  }

  RedrawMap = 0;
  if (UseMouse)
    ShowMousePointer();
  else
    DrawPointer();
}
