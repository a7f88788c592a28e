// Menus and number input: pop-up boxes drawn over the map. Each call runs its
// own loop until the user answers; the box stays on the screen until the
// caller repaints the map.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "varnel.h"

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
      int ch = key & 0xFF;
      int scan = (key >> 8) & 0xFF;
      if (ch == 0x0D) {
        finished = true;
      } else if (ch == 0x1B) {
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
      } else if (scan == 0x48) {
        if (curline > 0)
          curline--;
        else
          Beep();
      } else if (scan == 0x50) {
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

    int ch = ReadKey() & 0xFF;
    int value = neg ? -val : val;
    if (ch >= '0' && ch <= '9' && val < 3275) {
      // Stops at 32749, which keeps the value within 16 bits.
      val = val * 10 + (ch - '0');
    } else if (ch == 0x08 && val > 0) {
      val /= 10;
    } else if (ch == '-') {
      neg = !neg;
    } else if (ch == 0x0D && value >= minv && value <= maxv) {
      result = value;
      break;
    } else if (ch == 0x1B) {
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
