// The help screen: a box over the map listing the editor's keys and mouse
// buttons for the current mode and the object under the pointer. F1 on it
// turns to a second page, which lists the keys added beyond the original
// editor's from the key table (editor/keys.h). Any other key, and any key on
// the second page, closes the help; that key is discarded, and the editor is
// asked to repaint.
#include <algorithm>
#include <cstring>

#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/keys.h"
#include "editor/modes.h"
#include "editor/mouse.h"
#include "platform/platform.h"

namespace {

// The box both pages are drawn in, headed by the program's name; the colour
// is left at light cyan for the page's title.
void DrawHelpBox() {
  DrawScreenBox3D(140, 100, 500, 380);
  setcolor(LightCyan);
  DrawScreenText(240, 122, "Varnel");
}

// The last line of both pages.
void DrawHelpFooter() {
  setcolor(Yellow);
  DrawScreenText(150, 365, "Press any key to return to the editor...");
}

void DrawFirstPage() {
  DrawHelpBox();
  // Centred on x = 320: "- " and " Editor -" take 9 characters of 8 pixels.
  const char* type = GetEditObjectType();
  DrawScreenText(272 - 4 * static_cast<int>(strlen(type)), 135, "- %s Editor -", type);

  // What Ins and Del do in every mode, unless the mode says otherwise.
  InsDelHelp insDel = {{"Ins   - Insert a new object or drag", "        the current one."},
                       {"Del   - Delete the selected object", "        (none for now)."},
                       true};
  const EditingMode* mode = CurrentMode();
  if (mode && mode->describeInsDel) mode->describeInsDel(&insDel);

  setcolor(Black);
  DrawScreenText(150, 165, "Use the mouse or the cursor keys to move");
  DrawScreenText(150, 175, "around.  The map scrolls when the pointer");
  DrawScreenText(150, 185, "reaches the edge of the screen.");
  DrawScreenText(150, 205, "Other useful keys are:");
  DrawScreenText(150, 220, "Space - Change the move/scroll speed.");
  DrawScreenText(150, 230, "Esc   - Exit without saving changes.");
  DrawScreenText(150, 240, "Q     - Quit, saving changes.");
  DrawScreenText(150, 250, "+/-   - Change the map scale.");
  DrawScreenText(150, 260, "%s", insDel.ins[0].c_str());
  DrawScreenText(150, 270, "%s", insDel.ins[1].c_str());
  // A Del that deletes nothing here is shown greyed out.
  if (insDel.delGreyed) setcolor(DarkGrey);
  DrawScreenText(150, 280, "%s", insDel.del[0].c_str());
  DrawScreenText(150, 290, "%s", insDel.del[1].c_str());
  setcolor(Black);
  DrawScreenText(150, 300, "Enter - Edit the default/selected object.");
  DrawScreenText(150, 320, "You may also use the left mouse button to");
  DrawScreenText(150, 330, "insert/drag an object and the right mouse");
  DrawScreenText(150, 340, "button to delete any selected object.");
  DrawHelpFooter();
}

// One line for each key of the table added beyond the original editor's, in
// the table's order, the names in a column as wide as the longest.
void DrawMoreKeysPage() {
  DrawHelpBox();
  DrawScreenText(268, 135, "- More keys -");
  int width = 0;
  for (const EditorKey& key : EditorKeys())
    if (key.origin == KeyOrigin::Added) width = std::max(width, static_cast<int>(strlen(key.name)));
  setcolor(Black);
  int y = 165;
  for (const EditorKey& key : EditorKeys()) {
    if (key.origin != KeyOrigin::Added) continue;
    DrawScreenText(150, y, "%-*s - %s", width, key.name, key.help);
    y += 10;
  }
  DrawHelpFooter();
}

}  // namespace

void DisplayHelp() {
  if (UseMouse) HideMousePointer();

  DrawFirstPage();
  // The key only turns the page or closes the help; the editor never sees it.
  if (ScanCode(ReadKey()) == ScanCode(KeyF1)) {
    DrawMoreKeysPage();
    (void)ReadKey();
  }

  if (UseMouse) ShowMousePointer();
  RedrawMap = 1;
}
