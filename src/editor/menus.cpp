// Menus and number input: pop-up boxes drawn over the map. Each call runs its
// own loop until the user answers; the box stays on the screen until the
// caller repaints the map.
#include "editor/menus.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "editor/preview.h"
#include "level/textures.h"
#include "level/things.h"
#include "platform/platform.h"
#include "wad/wadfile.h"

namespace {

// A menu holds at most this many lines.
constexpr int MaxMenuLines = 30;

// Longest text GetThingName gives ("Unknown <-32768>" and its terminator).
constexpr int ThingNameSize = 20;

void HideMouse() {
  if (UseMouse) HideMousePointer();
}
void ShowMouse() {
  if (UseMouse) ShowMousePointer();
}

bool IsMenuLine(int line, int numitems) { return line >= 0 && line < numitems; }

}  // namespace

// One menu line, in the current colour. Lines 0 to 8 carry the shortcut
// digits 1 to 9, the lines after them the letters A, B, ...
void DisplayMenuText(int x0, int y0, int line, const char* text) {
  if (line < 9)
    DrawScreenText(x0 + 10, y0 + 24 + 10 * line, "%d - %s", line + 1, text);
  else
    DrawScreenText(x0 + 10, y0 + 24 + 10 * line, "%c - %s", line + 56, text);
}

int DisplayMenuArray(int x0, int y0, const char* menutitle, int numitems, const char* menustr[]) {
  // The title has no 4-character shortcut prefix, so it counts 4 less than
  // its length; a shorter title sizes nothing.
  int maxlen = static_cast<int>(std::strlen(menutitle)) - 4;
  if (maxlen < 0) maxlen = 0;
  for (int i = 0; i < numitems; i++) {
    int len = static_cast<int>(std::strlen(menustr[i]));
    if (len > maxlen) maxlen = len;
  }
  const int xend = x0 + 53 + 8 * maxlen;

  HideMouse();
  DrawScreenBox3D(x0, y0, xend, y0 + 28 + 10 * numitems);
  setcolor(15);
  DrawScreenText(x0 + 10, y0 + 8, "%s", menutitle);
  setcolor(0);
  for (int i = 0; i < numitems; i++) DisplayMenuText(x0, y0, i, menustr[i]);
  ShowMouse();

  int curline = 0;
  int highlighted = -1;  // no line highlighted yet
  bool finished = false;
  int oldbuttons = 0;
  // Every step runs in every pass, also after an earlier step of the same
  // pass has finished the menu. KeyWaiting paces the loop: it sleeps up to a
  // display frame when nothing is waiting.
  while (!finished) {
    if (UseMouse) {
      int buttons = 0;
      GetMouseCoords(&PointerX, &PointerY, &buttons);
      if (buttons & 2) {
        curline = -1;
        finished = true;
      } else if (buttons == 1 && PointerX >= x0 && PointerX <= xend) {
        // Truncating division: the rows just above line 0 still pick it.
        curline = (PointerY - y0 - 24) / 10;
      } else if (buttons == 0 && oldbuttons == 1) {
        finished = true;
      }
      oldbuttons = buttons;
    }

    if (KeyWaiting()) {
      uint16_t key = ReadKey();
      int ch = CharCode(key);
      int scan = ScanCode(key);
      if (ch == CharCode(KeyEnter)) {
        finished = true;
      } else if (ch == CharCode(KeyEsc)) {
        curline = -1;
        finished = true;
      } else if (ch >= '1' && ch <= '9') {
        if (ch - '1' < numitems) {
          curline = ch - '1';
          finished = true;
        } else {
          Beep();
        }
      } else if (ch >= 'A' && ch <= 'Z') {
        if (ch - 'A' + 9 < numitems) {
          curline = ch - 'A' + 9;
          finished = true;
        } else {
          Beep();
        }
      } else if (ch >= 'a' && ch <= 'z') {
        if (ch - 'a' + 9 < numitems) {
          curline = ch - 'a' + 9;
          finished = true;
        } else {
          Beep();
        }
      } else if (scan == ScanCode(KeyUp)) {
        if (curline > 0)
          curline--;
        else
          Beep();
      } else if (scan == ScanCode(KeyDown)) {
        // Down reaches one place past the last line, where nothing is lit.
        if (curline < numitems)
          curline++;
        else
          Beep();
      } else {
        Beep();
      }
    }

    if (curline != highlighted) {
      HideMouse();
      if (IsMenuLine(highlighted, numitems)) {
        setcolor(0);
        DisplayMenuText(x0, y0, highlighted, menustr[highlighted]);
      }
      if (IsMenuLine(curline, numitems)) {
        setcolor(14);
        DisplayMenuText(x0, y0, curline, menustr[curline]);
      }
      ShowMouse();
      highlighted = curline;
    }
  }
  return IsMenuLine(curline, numitems) ? curline + 1 : 0;
}

int DisplayMenu(int x0, int y0, const char* menutitle, ...) {
  const char* menustr[MaxMenuLines];
  int num = 0;
  va_list args;
  va_start(args, menutitle);
  while (num < MaxMenuLines) {
    const char* text = va_arg(args, const char*);
    if (text == nullptr) break;
    menustr[num++] = text;
  }
  va_end(args);
  return DisplayMenuArray(x0, y0, menutitle, num, menustr);
}

int DisplayThingsMenu(int x0, int y0, const char* menutitle, ...) {
  int types[MaxMenuLines];
  int num = 0;
  va_list args;
  va_start(args, menutitle);
  while (num < MaxMenuLines) {
    int type = va_arg(args, int);
    if (type == 0) break;
    types[num++] = type;
  }
  va_end(args);
  return DisplayThingsMenuArray(x0, y0, menutitle, num, types);
}

int DisplayThingsMenuArray(int x0, int y0, const char* menutitle, int numtypes, const int types[]) {
  // GetThingName builds the name of an unknown type in a buffer that its
  // next call overwrites, so every name is kept in a copy of its own.
  char names[MaxMenuLines][ThingNameSize];
  const char* menustr[MaxMenuLines];
  int num = numtypes < MaxMenuLines ? numtypes : MaxMenuLines;
  for (int n = 0; n < num; n++) {
    std::snprintf(names[n], sizeof names[n], "%s", GetThingName(static_cast<int16_t>(types[n])));
    menustr[n] = names[n];
  }
  int choice = DisplayMenuArray(x0, y0, menutitle, num, menustr);
  return choice >= 1 && choice <= num ? types[choice - 1] : -1;
}

int InputIntegerValue(int x0, int y0, int minv, int maxv, int defv) {
  HideMouse();
  DrawScreenBox3D(x0, y0, x0 + 380, y0 + 55);
  setcolor(15);
  DrawScreenText(x0 + 10, y0 + 8, "Enter a decimal number between %d and %d:", minv, maxv);
  // A sunken entry field.
  setcolor(15);
  DrawScreenBox(x0 + 11, y0 + 29, x0 + 71, y0 + 41);
  setcolor(8);
  DrawScreenBox(x0 + 10, y0 + 28, x0 + 70, y0 + 40);

  // The value is a sign and a magnitude, so that "-" can be typed first.
  bool neg = defv < 0;
  int val = neg ? -defv : defv;
  int result;
  for (;;) {
    setcolor(0);
    DrawScreenBox(x0 + 11, y0 + 29, x0 + 70, y0 + 40);
    setcolor(15);
    if (neg)
      DrawScreenText(x0 + 13, y0 + 31, "-%d", val);
    else
      DrawScreenText(x0 + 13, y0 + 31, "%d", val);

    int ch = CharCode(ReadKey());
    int value = neg ? -val : val;
    if (ch >= '0' && ch <= '9' && val < 3275) {
      // Stops at 32749, which keeps the value within 16 bits.
      val = val * 10 + (ch - '0');
    } else if (ch == CharCode(KeyBackspace) && val > 0) {
      val /= 10;
    } else if (ch == '-') {
      neg = !neg;
    } else if (ch == CharCode(KeyEnter) && value >= minv && value <= maxv) {
      result = value;
      break;
    } else if (ch == CharCode(KeyEsc)) {
      result = -32768;
      break;
    } else {
      Beep();
    }
  }
  ShowMouse();
  return result;
}

void NotImplemented() {
  HideMouse();
  DrawScreenBox3D(140, 220, 500, 260);
  setcolor(4);
  DrawScreenText(150, 230, "This function is not implemented... Yet!");
  setcolor(14);
  DrawScreenText(150, 245, "Press any key to return to the editor...");
  Beep();
  ReadKey();
  ShowMouse();
}

// ---------------------------------------------------------------------------
// The chooser of a wall texture or a flat
// ---------------------------------------------------------------------------

namespace {

// Where the parts of a chooser at (x0, y0) are.
constexpr int ChooserRows = 24;      // names shown at once
constexpr int ChooserListY = 40;     // first name row
constexpr int ChooserPreviewX = 91;  // the picture box
constexpr int ChooserPreviewY = 21;  //
constexpr int ChooserWidth = ChooserPreviewX + PreviewWidth + 10;
constexpr int ChooserHeight = ChooserListY + 10 * ChooserRows + 18;
constexpr int MaxTyped = 8;  // a name has at most 8 characters

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(const char a[8], const char b[8]) {
  for (int i = 0; i < 8; i++) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

// The first name that begins with the typed text, without regard to case;
// -1 when none does.
int FirstWithPrefix(const PicName* names, int count, const char* typed, int length) {
  for (int n = 0; n < count; n++) {
    int i = 0;
    while (i < length && UpperChar(names[n].name[i]) == UpperChar(typed[i])) i++;
    if (i == length) return n;
  }
  return -1;
}

// One name row: the name in colour 14 when it is the highlighted one.
void DrawNameRow(int x0, int y0, const PicName* names, int count, int top, int row, int current) {
  const int n = top + row;
  const int y = y0 + ChooserListY + 10 * row;
  setcolor(7);
  DrawScreenBox(x0 + 8, y - 1, x0 + 84, y + 8);
  if (n >= count) return;
  setcolor(n == current ? 14 : 0);
  DrawScreenText(x0 + 10, y, "%s", WadName(names[n].name).c_str());
}

void DrawTyped(int x0, int y0, const char* typed, int length) {
  setcolor(0);
  DrawScreenBox(x0 + 11, y0 + 21, x0 + 80, y0 + 32);
  setcolor(15);
  DrawScreenText(x0 + 13, y0 + 23, "%.*s", length, typed);
}

void DrawPosition(int x0, int y0, int current, int count) {
  const int y = y0 + ChooserListY + 10 * ChooserRows + 4;
  setcolor(7);
  DrawScreenBox(x0 + 8, y, x0 + 84, y + 8);
  setcolor(0);
  if (current >= 0)
    DrawScreenText(x0 + 10, y, "%d/%d", current + 1, count);
  else
    DrawScreenText(x0 + 10, y, "-/%d", count);
}

}  // namespace

bool InputTextureName(int x0, int y0, const char* title, bool flat, char name[8]) {
  const PicName* names = flat ? Flats : WallTextures;
  const int count = flat ? NumFlats : NumWallTextures;
  if (count <= 0 || !names) {
    Beep();
    return false;
  }

  // The current name is highlighted when it is in the list; else nothing is
  // until the user moves or types.
  int current = -1;
  for (int n = 0; n < count && current < 0; n++)
    if (SameName(names[n].name, name)) current = n;
  const int lastTop = count > ChooserRows ? count - ChooserRows : 0;
  int top = current < 0 ? 0 : current - ChooserRows / 2;
  if (top > lastTop) top = lastTop;
  if (top < 0) top = 0;

  HideMouse();
  DrawScreenBox3D(x0, y0, x0 + ChooserWidth, y0 + ChooserHeight);
  setcolor(15);
  DrawScreenText(x0 + 10, y0 + 8, "%s", title);
  // The typed text, in a sunken field as in the number entry; the picture
  // box sunken the same way.
  setcolor(15);
  DrawScreenBox(x0 + 11, y0 + 21, x0 + 81, y0 + 33);
  setcolor(8);
  DrawScreenBox(x0 + 10, y0 + 20, x0 + 80, y0 + 32);
  const int px = x0 + ChooserPreviewX, py = y0 + ChooserPreviewY;
  setcolor(15);
  DrawScreenBox(px, py, px + PreviewWidth, py + PreviewHeight);
  setcolor(8);
  DrawScreenBox(px - 1, py - 1, px + PreviewWidth - 1, py + PreviewHeight - 1);
  ShowMouse();

  char typed[MaxTyped];
  int length = 0;
  int shownTop = -1, shownCurrent = -2, shownLength = -1;
  bool finished = false, chosen = false;
  int oldbuttons = 0;
  bool pressedOnName = false;
  while (!finished) {
    // Draw what changed: the rows when the view or the highlight moved, the
    // preview when the highlight did.
    if (top != shownTop || current != shownCurrent || length != shownLength) {
      HideMouse();
      for (int row = 0; row < ChooserRows; row++)
        DrawNameRow(x0, y0, names, count, top, row, current);
      if (length != shownLength) DrawTyped(x0, y0, typed, length);
      if (current != shownCurrent) {
        DrawPosition(x0, y0, current, count);
        DrawPicturePreview(flat, current, px, py);
      }
      ShowMouse();
      shownTop = top;
      shownCurrent = current;
      shownLength = length;
    }

    int moveTo = -2;  // where a key or the mouse moves the highlight
    if (UseMouse) {
      int buttons = 0;
      GetMouseCoords(&PointerX, &PointerY, &buttons);
      const int row =
          PointerY - (y0 + ChooserListY - 1) >= 0 ? (PointerY - (y0 + ChooserListY - 1)) / 10 : -1;
      const bool overName = PointerX >= x0 + 8 && PointerX <= x0 + 84 && row >= 0 &&
                            row < ChooserRows && top + row < count;
      if (buttons & 2) {
        finished = true;
      } else if (buttons == 1) {
        if (overName && (oldbuttons == 0 || pressedOnName)) {
          pressedOnName = true;
          if (top + row != current) {
            current = top + row;
            length = 0;
          }
        }
      } else if (buttons == 0 && oldbuttons == 1 && pressedOnName) {
        finished = chosen = current >= 0;
      }
      if (buttons != 1) pressedOnName = false;
      oldbuttons = buttons;
    }

    if (!finished && KeyWaiting()) {
      const uint16_t key = ReadKey();
      const int ch = CharCode(key);
      const int scan = ScanCode(key);
      if (ch == CharCode(KeyEnter)) {
        if (current >= 0)
          finished = chosen = true;
        else
          Beep();
      } else if (ch == CharCode(KeyEsc)) {
        finished = true;
      } else if (ch == CharCode(KeyBackspace)) {
        if (length > 0) {
          length--;
          int n = length > 0 ? FirstWithPrefix(names, count, typed, length) : -1;
          if (n >= 0) current = n;
        } else {
          Beep();
        }
      } else if (ch > ' ' && ch <= '~') {
        // Letters, digits and the other characters of names jump to the
        // first name that begins with the typed text.
        int n = -1;
        if (length < MaxTyped) {
          typed[length] = static_cast<char>(ch);
          n = FirstWithPrefix(names, count, typed, length + 1);
        }
        if (n >= 0) {
          length++;
          current = n;
        } else {
          Beep();
        }
      } else if (ch == 0 || ch == CharExtended) {
        const int last = count - 1;
        if (scan == ScanCode(KeyUp))
          moveTo = current < 0 ? 0 : current - 1;
        else if (scan == ScanCode(KeyDown))
          moveTo = current < 0 ? 0 : current + 1;
        else if (scan == ScanCode(KeyPgUp))
          moveTo = current < 0 ? 0 : current - ChooserRows;
        else if (scan == ScanCode(KeyPgDn))
          moveTo = current < 0 ? 0 : current + ChooserRows;
        else if (scan == ScanCode(KeyHome))
          moveTo = 0;
        else if (scan == ScanCode(KeyEnd))
          moveTo = last;
        else
          Beep();
        if (moveTo != -2) {
          if (moveTo < 0) moveTo = 0;
          if (moveTo > last) moveTo = last;
          if (moveTo == current) {
            Beep();  // already at that end of the list
          } else {
            // A page key moves the view by a page too.
            if (scan == ScanCode(KeyPgUp) || scan == ScanCode(KeyPgDn)) top += moveTo - current;
            current = moveTo;
            length = 0;
          }
        }
      } else {
        Beep();
      }
    }

    // The highlighted name stays in view: a step past the edge scrolls by
    // a row, a jump further away brings the name to the middle.
    if (current >= 0 && (current < top - 1 || current > top + ChooserRows))
      top = current - ChooserRows / 2;
    if (current >= 0 && current < top) top = current;
    if (current >= top + ChooserRows) top = current - ChooserRows + 1;
    if (top > lastTop) top = lastTop;
    if (top < 0) top = 0;
  }
  if (chosen) std::memcpy(name, names[current].name, 8);
  return chosen;
}
