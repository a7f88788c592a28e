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
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "editor/mouse.h"
#include "editor/problems.h"
#include "level/level.h"
#include "level/records.h"
#include "level/things.h"
#include "platform/platform.h"
#include "wad/wadfile.h"

namespace {

bool ValidVertex(int v) { return v >= 0 && v < TheLevel.NumVertexes; }

// The top bar's text runs from x 5 in 8-pixel characters; its right end
// holds "Press F1 for Help" from x 499, one character's gap kept before it.
constexpr int TopBarLeft = 5, TopBarHelp = 499, CharWidth = 8;

// The pointer's snapped position the top bar shows, and whether it shows one.
bool StatusShown = false;
MapPoint StatusAt{0, 0};

// The top bar: the mode and the level, a "*" after the level's name while
// it holds changes not saved; while drawing, the length of the line that
// follows the pointer, and while the grid is on, its spacing and the
// pointer's position on it; and after a Ctrl-S, until the next change,
// where it was saved, in black (a long name shortened at its start to fit).
void DrawTopBar() {
  DrawScreenBox3D(0, 0, 639, 12);
  setcolor(White);
  char head[64];
  std::snprintf(head, sizeof head, "Editing %s on %s%s", GetEditObjectType(),
                TheLevel.Level ? WadName(TheLevel.Level->dir.name).c_str() : "",
                MadeChanges ? "*" : "");
  DrawScreenText(TopBarLeft, 3, "%s", head);
  if (DrawProblemsInTopBar(TopBarLeft + CharWidth * static_cast<int>(std::strlen(head) + 2), 639))
    return;
  DrawScreenText(TopBarHelp, 3, "Press F1 for Help");
  // The status of the pointer, in the room before the help's text: a part
  // that does not fit is left out whole, the grid's position first.
  const int statusX = TopBarLeft + CharWidth * static_cast<int>(std::strlen(head));
  const size_t statusRoom =
      static_cast<size_t>(std::max(0, (TopBarHelp - CharWidth - statusX) / CharWidth));
  char status[64] = "";
  StatusShown = DrawingUnderWay() || GridStep > 0;
  StatusAt = PointerOnGrid();
  auto append = [&](const char* part) {
    const size_t used = std::strlen(status);
    if (used + std::strlen(part) > statusRoom || used + std::strlen(part) >= sizeof status)
      return false;
    std::memcpy(status + used, part, std::strlen(part) + 1);
    return true;
  };
  char part[40];
  if (DrawingUnderWay()) {
    std::snprintf(part, sizeof part, "  Drawing %ld", std::lround(RubberBandLength()));
    append(part);
  }
  if (GridStep > 0) {
    std::snprintf(part, sizeof part, "  Grid %d (%d, %d)", GridStep, StatusAt.x, StatusAt.y);
    if (!append(part)) {
      std::snprintf(part, sizeof part, "  Grid %d", GridStep);
      append(part);
    }
  }
  if (status[0]) DrawScreenText(statusX, 3, "%s", status);
  const char* saved = SavedInPlaceTo();
  if (!saved) return;
  const int x =
      TopBarLeft + CharWidth * static_cast<int>(std::strlen(head) + std::strlen(status) + 2);
  const int room = (TopBarHelp - CharWidth - x) / CharWidth;  // characters
  constexpr int Frame = 11;                                   // Saved to "..."
  const int length = static_cast<int>(std::strlen(saved));
  if (room < Frame + 3) return;
  setcolor(Black);  // dark on the light grey bar: read at a glance
  if (length <= room - Frame)
    DrawScreenText(x, 3, "Saved to \"%s\"", saved);
  else
    DrawScreenText(x, 3, "Saved to \"...%s\"", saved + (length - (room - Frame - 3)));
}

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

void RefreshPointerStatus() {
  if (!DrawingUnderWay() && GridStep == 0) return;
  if (StatusShown && PointerOnGrid() == StatusAt) return;
  if (UseMouse) HideMousePointer();
  // The band is taken off before the bar is painted over its pixels.
  EraseRubberBand();
  DrawTopBar();
  DrawRubberBand();
  if (UseMouse) ShowMousePointer();
}

void DrawMap() {
  // The mouse driver draws its own pointer; it must be off the screen while
  // the picture changes.
  if (UseMouse) HideMousePointer();
  ClearScreen();
  DrawGrid();

  const EditingMode* mode = CurrentMode();
  if (mode)
    mode->drawMap();
  else
    DrawPlainMap();
  DrawDrawingLines();

  DrawTopBar();

  if (mode) mode->drawInfo();
  DrawRubberBand();

  RedrawMap = 0;
  if (UseMouse)
    ShowMousePointer();
  else
    DrawPointer();
}
