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

namespace {

// A menu on the screen: its box and lines, the line the user is on and the
// one drawn lit.
struct MenuState {
  int x0, y0, xend;
  int numitems;
  const char** menustr;
  int curline = 0;
  int highlighted = -1;  // no line highlighted yet
  bool finished = false;
  int oldbuttons = 0;
};

// The right edge of the box: the widest line sizes it. The title has no
// 4-character shortcut prefix, so it counts 4 less than its length; a
// shorter title sizes nothing.
int MenuEnd(int x0, const char* menutitle, int numitems, const char* menustr[]) {
  int maxlen = static_cast<int>(std::strlen(menutitle)) - 4;
  if (maxlen < 0) maxlen = 0;
  for (int i = 0; i < numitems; i++) {
    int len = static_cast<int>(std::strlen(menustr[i]));
    if (len > maxlen) maxlen = len;
  }
  return x0 + 53 + 8 * maxlen;
}

// The box, the title and every line unlit.
void DrawMenu(const MenuState& m, const char* menutitle) {
  HideMouse();
  DrawScreenBox3D(m.x0, m.y0, m.xend, m.y0 + 28 + 10 * m.numitems);
  setcolor(15);
  DrawScreenText(m.x0 + 10, m.y0 + 8, "%s", menutitle);
  setcolor(0);
  for (int i = 0; i < m.numitems; i++) DisplayMenuText(m.x0, m.y0, i, m.menustr[i]);
  ShowMouse();
}

// The light moves from the line drawn lit to the current line.
void DrawMenuHighlight(MenuState& m) {
  if (m.curline == m.highlighted) return;
  HideMouse();
  if (IsMenuLine(m.highlighted, m.numitems)) {
    setcolor(0);
    DisplayMenuText(m.x0, m.y0, m.highlighted, m.menustr[m.highlighted]);
  }
  if (IsMenuLine(m.curline, m.numitems)) {
    setcolor(14);
    DisplayMenuText(m.x0, m.y0, m.curline, m.menustr[m.curline]);
  }
  ShowMouse();
  m.highlighted = m.curline;
}

// The right button leaves; the left button held over the box picks the line
// under the pointer, and its release takes the current line.
void MenuMouse(MenuState& m) {
  int buttons = 0;
  GetMouseCoords(&PointerX, &PointerY, &buttons);
  if (buttons & 2) {
    m.curline = -1;
    m.finished = true;
  } else if (buttons == 1 && PointerX >= m.x0 && PointerX <= m.xend) {
    // Truncating division: the rows just above line 0 still pick it.
    m.curline = (PointerY - m.y0 - 24) / 10;
  } else if (buttons == 0 && m.oldbuttons == 1) {
    m.finished = true;
  }
  m.oldbuttons = buttons;
}

// The line a shortcut character names: 1 to 9, then A (or a), B, ...; -1
// for a character that is no shortcut.
int ShortcutLine(int ch) {
  if (ch >= '1' && ch <= '9') return ch - '1';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 9;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 9;
  return -1;
}

void MenuKey(MenuState& m, uint16_t key) {
  const int ch = CharCode(key);
  const int scan = ScanCode(key);
  const int shortcut = ShortcutLine(ch);
  if (ch == CharCode(KeyEnter)) {
    m.finished = true;
  } else if (ch == CharCode(KeyEsc)) {
    m.curline = -1;
    m.finished = true;
  } else if (shortcut >= 0) {
    if (shortcut < m.numitems) {
      m.curline = shortcut;
      m.finished = true;
    } else {
      Beep();
    }
  } else if (scan == ScanCode(KeyUp) && m.curline > 0) {
    m.curline--;
  } else if (scan == ScanCode(KeyDown) && m.curline < m.numitems) {
    // Down reaches one place past the last line, where nothing is lit.
    m.curline++;
  } else {
    Beep();  // another key, or Up or Down at the end
  }
}

}  // namespace

int DisplayMenuArray(int x0, int y0, const char* menutitle, int numitems, const char* menustr[]) {
  MenuState m{x0, y0, MenuEnd(x0, menutitle, numitems, menustr), numitems, menustr};
  DrawMenu(m, menutitle);
  // Every step runs in every pass, also after an earlier step of the same
  // pass has finished the menu. KeyWaiting paces the loop: it sleeps up to a
  // display frame when nothing is waiting.
  while (!m.finished) {
    if (UseMouse) MenuMouse(m);
    if (KeyWaiting()) MenuKey(m, ReadKey());
    DrawMenuHighlight(m);
  }
  return IsMenuLine(m.curline, numitems) ? m.curline + 1 : 0;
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

namespace {

// The largest magnitude number entry takes: that of -32768, the lowest
// 16-bit value. A digit that would go past it is refused.
constexpr int MaxEntryMagnitude = 32768;

// The number entry's box is 380 pixels wide, wider when its question needs
// it (a range from -32768 to 32767).
constexpr int EntryBoxWidth = 380;

}  // namespace

int InputIntegerValue(int x0, int y0, int minv, int maxv, int defv) {
  HideMouse();
  char question[80];
  std::snprintf(question, sizeof question, "Enter a decimal number between %d and %d:", minv, maxv);
  int width = 12 + 8 * static_cast<int>(std::strlen(question));
  if (width < EntryBoxWidth) width = EntryBoxWidth;
  DrawScreenBox3D(x0, y0, x0 + width, y0 + 55);
  setcolor(15);
  DrawScreenText(x0 + 10, y0 + 8, "%s", question);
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
    if (ch >= '0' && ch <= '9' && val * 10 + (ch - '0') <= MaxEntryMagnitude) {
      val = val * 10 + (ch - '0');
    } else if (ch == CharCode(KeyBackspace) && val > 0) {
      val /= 10;
    } else if (ch == '-') {
      neg = !neg;
    } else if (ch == CharCode(KeyEnter) && value >= minv && value <= maxv) {
      result = value;
      break;
    } else if (ch == CharCode(KeyEsc)) {
      result = InputCancelled;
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

// A chooser on the screen: its list, the highlighted name, the first name
// shown, the text typed so far, what the screen shows of them, and the
// mouse button that picks a name.
struct Chooser {
  int x0, y0;
  bool flat;
  const PicName* names;
  int count;
  int current = -1;  // the highlighted name, -1 for none
  int top = 0;       // the name in the first row
  char typed[MaxTyped] = {};
  int length = 0;
  int shownTop = -1, shownCurrent = -2, shownLength = -1;
  bool finished = false, chosen = false;
  int oldbuttons = 0;
  bool pressedOnName = false;
};

int PreviewX(const Chooser& c) { return c.x0 + ChooserPreviewX; }
int PreviewY(const Chooser& c) { return c.y0 + ChooserPreviewY; }

// The first row's name at most: the last page ends with the last name.
int LastTop(const Chooser& c) { return c.count > ChooserRows ? c.count - ChooserRows : 0; }

void ClampTop(Chooser& c) {
  if (c.top > LastTop(c)) c.top = LastTop(c);
  if (c.top < 0) c.top = 0;
}

// The current name is highlighted when it is in the list; else nothing is
// until the user moves or types. The list opens with it in the middle row.
void FindCurrent(Chooser& c, const char name[8]) {
  for (int n = 0; n < c.count && c.current < 0; n++)
    if (SameName(c.names[n].name, name)) c.current = n;
  c.top = c.current < 0 ? 0 : c.current - ChooserRows / 2;
  ClampTop(c);
}

void DrawChooserFrame(const Chooser& c, const char* title) {
  HideMouse();
  DrawScreenBox3D(c.x0, c.y0, c.x0 + ChooserWidth, c.y0 + ChooserHeight);
  setcolor(15);
  DrawScreenText(c.x0 + 10, c.y0 + 8, "%s", title);
  // The typed text, in a sunken field as in the number entry; the picture
  // box sunken the same way.
  setcolor(15);
  DrawScreenBox(c.x0 + 11, c.y0 + 21, c.x0 + 81, c.y0 + 33);
  setcolor(8);
  DrawScreenBox(c.x0 + 10, c.y0 + 20, c.x0 + 80, c.y0 + 32);
  const int px = PreviewX(c), py = PreviewY(c);
  setcolor(15);
  DrawScreenBox(px, py, px + PreviewWidth, py + PreviewHeight);
  setcolor(8);
  DrawScreenBox(px - 1, py - 1, px + PreviewWidth - 1, py + PreviewHeight - 1);
  ShowMouse();
}

// Draws what changed: the rows when the view or the highlight moved, the
// preview when the highlight did.
void DrawChooserChanges(Chooser& c) {
  if (c.top == c.shownTop && c.current == c.shownCurrent && c.length == c.shownLength) return;
  HideMouse();
  for (int row = 0; row < ChooserRows; row++)
    DrawNameRow(c.x0, c.y0, c.names, c.count, c.top, row, c.current);
  if (c.length != c.shownLength) DrawTyped(c.x0, c.y0, c.typed, c.length);
  if (c.current != c.shownCurrent) {
    DrawPosition(c.x0, c.y0, c.current, c.count);
    DrawPicturePreview(c.flat, c.current, PreviewX(c), PreviewY(c));
  }
  ShowMouse();
  c.shownTop = c.top;
  c.shownCurrent = c.current;
  c.shownLength = c.length;
}

// The right button leaves; the left button pressed on a name highlights it,
// dragged along the names highlights the one under it, and released after
// a press on a name takes the highlighted one.
void ChooserMouse(Chooser& c) {
  int buttons = 0;
  GetMouseCoords(&PointerX, &PointerY, &buttons);
  const int dy = PointerY - (c.y0 + ChooserListY - 1);
  const int row = dy >= 0 ? dy / 10 : -1;
  const bool overName = PointerX >= c.x0 + 8 && PointerX <= c.x0 + 84 && row >= 0 &&
                        row < ChooserRows && c.top + row < c.count;
  if (buttons & 2) {
    c.finished = true;
  } else if (buttons == 1) {
    if (overName && (c.oldbuttons == 0 || c.pressedOnName)) {
      c.pressedOnName = true;
      if (c.top + row != c.current) {
        c.current = c.top + row;
        c.length = 0;
      }
    }
  } else if (buttons == 0 && c.oldbuttons == 1 && c.pressedOnName) {
    c.finished = c.chosen = c.current >= 0;
  }
  if (buttons != 1) c.pressedOnName = false;
  c.oldbuttons = buttons;
}

// Letters, digits and the other characters of names jump to the first name
// that begins with the typed text; Backspace takes the last one back.
void ChooserTyped(Chooser& c, int ch) {
  int n = -1;
  if (ch == CharCode(KeyBackspace)) {
    if (c.length == 0) {
      Beep();
      return;
    }
    c.length--;
    n = c.length > 0 ? FirstWithPrefix(c.names, c.count, c.typed, c.length) : -1;
    if (n >= 0) c.current = n;
    return;
  }
  if (c.length < MaxTyped) {
    c.typed[c.length] = static_cast<char>(ch);
    n = FirstWithPrefix(c.names, c.count, c.typed, c.length + 1);
  }
  if (n >= 0) {
    c.length++;
    c.current = n;
  } else {
    Beep();
  }
}

// Where a movement key takes the highlight, before it is kept in the list;
// -2 for a key that moves nothing.
int MoveTarget(const Chooser& c, int scan) {
  const int from = c.current;
  if (scan == ScanCode(KeyUp)) return from < 0 ? 0 : from - 1;
  if (scan == ScanCode(KeyDown)) return from < 0 ? 0 : from + 1;
  if (scan == ScanCode(KeyPgUp)) return from < 0 ? 0 : from - ChooserRows;
  if (scan == ScanCode(KeyPgDn)) return from < 0 ? 0 : from + ChooserRows;
  if (scan == ScanCode(KeyHome)) return 0;
  if (scan == ScanCode(KeyEnd)) return c.count - 1;
  return -2;
}

void ChooserMove(Chooser& c, int scan) {
  int moveTo = MoveTarget(c, scan);
  if (moveTo == -2) {
    Beep();
    return;
  }
  if (moveTo < 0) moveTo = 0;
  if (moveTo > c.count - 1) moveTo = c.count - 1;
  if (moveTo == c.current) {
    Beep();  // already at that end of the list
    return;
  }
  // A page key moves the view by a page too.
  if (scan == ScanCode(KeyPgUp) || scan == ScanCode(KeyPgDn)) c.top += moveTo - c.current;
  c.current = moveTo;
  c.length = 0;
}

void ChooserKey(Chooser& c, uint16_t key) {
  const int ch = CharCode(key);
  if (ch == CharCode(KeyEnter)) {
    if (c.current >= 0)
      c.finished = c.chosen = true;
    else
      Beep();
  } else if (ch == CharCode(KeyEsc)) {
    c.finished = true;
  } else if (ch == CharCode(KeyBackspace) || (ch > ' ' && ch <= '~')) {
    ChooserTyped(c, ch);
  } else if (ch == 0 || ch == CharExtended) {
    ChooserMove(c, ScanCode(key));
  } else {
    Beep();
  }
}

// The highlighted name stays in view: a step past the edge scrolls by a row,
// a jump further away brings the name to the middle.
void KeepInView(Chooser& c) {
  if (c.current >= 0 && (c.current < c.top - 1 || c.current > c.top + ChooserRows))
    c.top = c.current - ChooserRows / 2;
  if (c.current >= 0 && c.current < c.top) c.top = c.current;
  if (c.current >= c.top + ChooserRows) c.top = c.current - ChooserRows + 1;
  ClampTop(c);
}

}  // namespace

bool InputTextureName(int x0, int y0, const char* title, bool flat, char name[8]) {
  Chooser c{x0, y0, flat, flat ? Flats : WallTextures, flat ? NumFlats : NumWallTextures};
  if (c.count <= 0 || !c.names) {
    Beep();
    return false;
  }
  FindCurrent(c, name);
  DrawChooserFrame(c, title);
  while (!c.finished) {
    DrawChooserChanges(c);
    if (UseMouse) ChooserMouse(c);
    if (!c.finished && KeyWaiting()) ChooserKey(c, ReadKey());
    KeepInView(c);
  }
  if (c.chosen) std::memcpy(name, c.names[c.current].name, 8);
  return c.chosen;
}
