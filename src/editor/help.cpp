// The help screen: a box over the map listing the editor's keys and mouse
// buttons for the current mode and the object under the pointer. It waits for
// one key, which is discarded, and asks the editor to repaint.
#include <cstring>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "level/level.h"
#include "level/records.h"
#include "level/things.h"
#include "platform/platform.h"

namespace {

constexpr int Black = 0;
constexpr int DarkGrey = 8;
constexpr int LightCyan = 11;
constexpr int Yellow = 14;

}  // namespace

void DisplayHelp() {
  if (UseMouse) HideMousePointer();

  DrawScreenBox3D(140, 100, 500, 380);
  setcolor(LightCyan);
  DrawScreenText(240, 122, "Varnel");
  // Centred on x = 320: "- " and " Editor -" take 9 characters of 8 pixels.
  const char* type = GetEditObjectType();
  DrawScreenText(272 - 4 * static_cast<int>(strlen(type)), 135, "- %s Editor -", type);

  // A thing under the pointer is what Ins drags and Del deletes.
  const bool thing = EditMode == OBJ_THINGS && CurObject >= 0 && CurObject < TheLevel.NumThings;

  setcolor(Black);
  DrawScreenText(150, 165, "Use the mouse or the cursor keys to move");
  DrawScreenText(150, 175, "around.  The map scrolls when the pointer");
  DrawScreenText(150, 185, "reaches the edge of the screen.");
  DrawScreenText(150, 205, "Other useful keys are:");
  DrawScreenText(150, 220, "Space - Change the move/scroll speed.");
  DrawScreenText(150, 230, "Esc   - Exit without saving changes.");
  DrawScreenText(150, 240, "Q     - Quit, saving changes.");
  DrawScreenText(150, 250, "+/-   - Change the map scale.");
  if (thing) {
    DrawScreenText(150, 260, "Ins   - Drag the current thing");
    DrawScreenText(150, 270, "        (%s).", GetThingName(TheLevel.Things[CurObject].type));
  } else if (EditMode == OBJ_THINGS) {
    DrawScreenText(150, 260, "Ins   - Insert a default thing");
    DrawScreenText(150, 270, "        (%s).", GetThingName(static_cast<int16_t>(DefType)));
  } else {
    DrawScreenText(150, 260, "Ins   - Insert a new object or drag");
    DrawScreenText(150, 270, "        the current one.");
  }
  if (thing) {
    DrawScreenText(150, 280, "Del   - Delete the selected object");
    DrawScreenText(150, 290, "        (%s).", GetThingName(TheLevel.Things[CurObject].type));
  } else {
    // Del deletes only things: shown greyed out.
    setcolor(DarkGrey);
    DrawScreenText(150, 280, "Del   - Delete the selected object");
    DrawScreenText(150, 290, "        (none for now).");
    setcolor(Black);
  }
  DrawScreenText(150, 300, "Enter - Edit the default/selected object.");
  DrawScreenText(150, 320, "You may also use the left mouse button to");
  DrawScreenText(150, 330, "insert/drag an object and the right mouse");
  DrawScreenText(150, 340, "button to delete any selected object.");
  setcolor(Yellow);
  DrawScreenText(150, 365, "Press any key to return to the editor...");

  // The key only closes the help; the editor never sees it.
  (void)ReadKey();

  if (UseMouse) ShowMousePointer();
  RedrawMap = 1;
}
