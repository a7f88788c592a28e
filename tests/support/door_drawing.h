// Test support: the door level of support/door_level.h drawn in the editor
// as a mapper draws it, as a table of steps: where the pointer goes and what
// is pressed there. The headless editor queues the steps (as PC key codes
// and mouse states); the window tests send them to the real window through
// xdotool (as key names and clicks). Both start on an empty level (NEW),
// whose view is centred on the map point (0, 0) at 10 map units a pixel.
#pragma once

#include <string>
#include <vector>

#include "support/door_level.h"

namespace doorlevel {

// What a step does with the pointer at its point.
enum class Press {
  Keys,   // types `keys`: characters, "\t" Tab, "\r" Enter, "\b" Backspace
  Ins,    // the Ins key
  Click,  // the left button, pressed and let go
};

struct Step {
  Point at;  // a map point, at DrawingScale
  Press press;
  std::string keys;
};

// Eight presses of + take the scale from 10 map units a pixel to 2, where
// every point of the plan is a pixel of its own, 16 pixels from the next
// point of the 32-unit grid. The screen is 640 by 480 with its centre at
// (319, 239); the plan's points lie within (319, 111) to (591, 239), away
// from the 30-pixel margins where the map scrolls.
constexpr int ZoomPresses = 8, DrawingScale = 2;
constexpr int PixelX(int mapX) { return 319 + mapX / DrawingScale; }
constexpr int PixelY(int mapY) { return 239 - mapY / DrawingScale; }

inline Point PlanPoint(int n) { return Points[static_cast<size_t>(n)]; }

// The steps that draw the door level on an empty level and save it with Q.
//
// Room B first (a loop in the void: a new sector); the door against its
// west wall (the wall becomes the door's east face, two-sided, room B in
// front); room A against the door (the door's west face becomes two-sided
// with the door in front, so it is flipped: a door opens from the side its
// line faces). The door is shut through the sector editor, where it is
// picked before the flip, by its west face's start; the faces' specials and
// the exit switch's go in through the line editor; the faces' upper
// texture, which the shut door shows, and the switch's texture through the
// side editor; a thing inserted becomes the player 1 start facing east
// through the thing editor.
//
// LineDefs, SideDefs and Sectors mode pick a line, its front side and that
// side's sector by the start of the first line that starts at the pointer;
// the points of those steps are such starts. Each drawing ends by itself:
// its last point closes an area.
inline std::vector<Step> DoorLevelDrawing() {
  std::vector<Step> steps;
  auto keys = [&](Point at, const std::string& typed) {
    steps.push_back({at, Press::Keys, typed});
  };
  // A drawing: D at the first point, then the others by Ins and by the left
  // button in turn.
  auto draw = [&](const std::vector<int>& points) {
    keys(PlanPoint(points[0]), "d");
    for (size_t n = 1; n < points.size(); n++)
      steps.push_back({PlanPoint(points[n]), n % 2 ? Press::Ins : Press::Click, ""});
  };
  // The property editor of the object at the pointer: Enter, the row's
  // shortcut, then what the row takes (the lines of the menus below it by
  // their shortcuts, a number, or a texture's name for the chooser).
  auto edit = [&](Point at, char row, const std::string& typed) {
    keys(at, "\r" + std::string(1, row) + typed);
  };

  keys({0, 0}, "ggg" + std::string(ZoomPresses, '+'));  // the grid at 32
  draw({8, 7, 6, 9, 10, 11, 12, 13, 8});                // room B from its south-west corner
  draw({6, 3, 4, 7});                                   // the door, closed by room B's wall
  draw({0, 1, 2, 3, 4, 5, 0});                          // room A, along the door
  // Sectors mode (Things, LineDefs, SideDefs, Vertexes, Segments, Sectors):
  // the door, by its west face from (256, 64); its ceiling (row 2) from 128
  // down to 0.
  keys({0, 0}, "\t\t\t\t\t");
  edit(PlanPoint(4), '2', "\b\b\b\r");
  // LineDefs mode: F turns the west face round; then the faces' special 1
  // and the switch's 11 (row 2, the line's second flags).
  keys({0, 0}, "\t\t");
  keys({256, 128}, "f");
  edit(PlanPoint(3), '2', "1\r");
  edit(PlanPoint(7), '2', "1\r");
  edit(PlanPoint(11), '2', "11\r");
  // SideDefs mode: each face's side in its room gets the door's texture
  // above (row 4), the switch's side the switch (row 3), in the chooser.
  keys({0, 0}, "\t");
  edit(PlanPoint(3), '4', "BIGDOOR2\r");
  edit(PlanPoint(7), '4', "BIGDOOR2\r");
  edit(PlanPoint(11), '3', "SW1EXIT\r");
  // Things mode: the default thing inserted at the start, then its type
  // (row 1: class 1, Player; its line 1, Player 1 Start) and its angle
  // (row 2: line 3, East).
  keys({0, 0}, "\t\t\t\t");
  steps.push_back({Start, Press::Ins, ""});
  edit(Start, '1', "11");
  edit(Start, '2', "3");
  keys(Start, "q");
  return steps;
}
}  // namespace doorlevel
