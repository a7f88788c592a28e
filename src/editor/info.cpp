// The object property editors: a menu of the record's fields with their
// current values; the chosen field is changed through a sub-menu of named
// values or through number entry. One call changes at most one field.
#include <cstdarg>
#include <cstdio>

#include "core/error.h"
#include "core/memory.h"
#include "editor/editor.h"
#include "editor/menus.h"
#include "level/level.h"
#include "level/records.h"
#include "level/things.h"
#include "platform/platform.h"
#include "wad/wadfile.h"

namespace {

// Each line of the line definition, side definition and sector menus is
// formatted into a block of its own.
constexpr size_t MenuLineSize = 60;

char* MenuLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
char* MenuLine(const char* format, ...) {
  char* line = static_cast<char*>(GetMemory(MenuLineSize));
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, MenuLineSize, format, args);
  va_end(args);
  return line;
}

void FreeMenuLines(char** lines, int count) {
  for (int i = 0; i < count; i++) FreeMemory(lines[i]);
}

// Number entry for the index of a record in an array of `count` records,
// from `lowest` (-1 where "none" is allowed) to the last record. With no
// number to choose (an empty array) the line beeps and changes nothing; Esc
// changes nothing, silently.
void InputIndex(int x0, int y0, int lowest, int count, int16_t& field) {
  const int highest = count - 1;
  if (highest < lowest) {
    Beep();
    return;
  }
  int v = InputIntegerValue(x0, y0, lowest, highest, field);
  if (v >= lowest) field = static_cast<int16_t>(v);
}

}  // namespace

void EditThingInfo(int* type, int* angle, int* when) {
  char menustr[3][80];
  std::snprintf(menustr[0], sizeof menustr[0], "Change Type          (Current: %s)",
                GetThingName(static_cast<int16_t>(*type)));
  std::snprintf(menustr[1], sizeof menustr[1], "Change Angle         (Current: %s)",
                GetAngleName(static_cast<int16_t>(*angle)));
  std::snprintf(menustr[2], sizeof menustr[2], "Change When Appears  (Current: %s)",
                GetWhenName(static_cast<int16_t>(*when)));
  int val = DisplayMenu(0, 30, CurObject >= 0 ? "Edit Selected Thing" : "Edit Default Thing",
                        menustr[0], menustr[1], menustr[2], nullptr);
  switch (val) {
    case 1: {
      // The classes of the open main WAD's catalogue, then the number entry.
      // Each class's menu opens 10 pixels below the one before it.
      const char* classes[10];
      const int numclasses = GetThingClassCount();
      for (int c = 0; c < numclasses; c++) classes[c] = GetThingClassName(c);
      classes[numclasses] = "Enter a decimal value";
      int cls = DisplayMenuArray(42, 64, "Select Class", numclasses + 1, classes);
      if (cls == numclasses + 1) {
        // Esc here is silent: the user typed nothing to refuse.
        int v = InputIntegerValue(84, 146 + 10 * (numclasses - 5), 0, 9999, *type);
        if (v >= 0) *type = v;
        return;
      }
      if (cls < 1 || cls > numclasses) {
        Beep();
        return;
      }
      int types[30];
      int numtypes = GetThingClassTypes(cls - 1, types, 30);
      int newtype =
          DisplayThingsMenuArray(84, 88 + 10 * cls, GetThingClassTitle(cls - 1), numtypes, types);
      if (newtype >= 0)
        *type = newtype;
      else
        Beep();
      break;
    }
    case 2: {
      static constexpr int Angles[] = {90, 135, 180, 225, 270, 315, 0, 45};
      int choice = DisplayMenu(42, 74, "Select Angle", "North", "NorthEast", "East", "SouthEast",
                               "South", "SouthWest", "West", "NorthWest", nullptr);
      if (choice >= 1 && choice <= 8)
        *angle = Angles[choice - 1];
      else
        Beep();
      break;
    }
    case 3: {
      // The line number is the set of difficulty bits; it replaces the whole
      // value, so the other appearance bits are cleared.
      int choice =
          DisplayMenu(42, 84, "Choose the difficulty level(s)", "D12         (Easy only)",
                      "D3          (Medium only)", "D12, D3     (Easy and Medium)",
                      "D4          (Hard only)", "D12, D4     (Easy and Hard)",
                      "D3, D4      (Medium and Hard)", "D12, D3, D4 (Easy, Medium, Hard)", nullptr);
      if (choice >= 1 && choice <= 7)
        *when = choice;
      else
        Beep();
      break;
    }
    default:
      Beep();
      break;
  }
}

// The line definition, side definition and sector editors change record
// LastObject, which is -1 until an object of the mode has been under the
// pointer: then there is no record to edit, and the user hears a beep.

void EditLineDefInfo() {
  if (TheLevel.LineDefs == nullptr || LastObject < 0 || LastObject >= TheLevel.NumLineDefs) {
    Beep();
    return;
  }
  LineDef& ld = TheLevel.LineDefs[LastObject];
  char* menustr[7];
  menustr[0] = MenuLine("Change Flags 1            (Current: %d)", ld.flags1);
  menustr[1] = MenuLine("Change Flags 2            (Current: %d)", ld.flags2);
  menustr[2] = MenuLine("Change Sector tag         (Current: %d)", ld.tag);
  menustr[3] = MenuLine("Change Starting Vertex    (Current: %d)", ld.start);
  menustr[4] = MenuLine("Change Ending Vertex      (Current: %d)", ld.end);
  menustr[5] = MenuLine("Change 1st SideDef number (Current: %d)", ld.sidedef1);
  menustr[6] = MenuLine("Change 2nd SideDef number (Current: %d)", ld.sidedef2);
  int val =
      DisplayMenu(0, 30, CurObject >= 0 ? "Edit Selected LineDef" : "Edit Last LineDef", menustr[0],
                  menustr[1], menustr[2], menustr[3], menustr[4], menustr[5], menustr[6], nullptr);
  FreeMenuLines(menustr, 7);
  int v;
  switch (val) {
    case 1:
      v = InputIntegerValue(42, 64, 0, 255, ld.flags1);
      if (v >= 0) ld.flags1 = static_cast<int16_t>(v);
      break;
    case 2:
      v = InputIntegerValue(42, 74, 0, 255, ld.flags2);
      if (v >= 0) ld.flags2 = static_cast<int16_t>(v);
      break;
    case 3:
      v = InputIntegerValue(42, 84, 0, 255, ld.tag);
      if (v >= 0) ld.tag = static_cast<int16_t>(v);
      break;
    case 4:
      InputIndex(42, 94, 0, TheLevel.NumVertexes, ld.start);
      break;
    case 5:
      InputIndex(42, 104, 0, TheLevel.NumVertexes, ld.end);
      break;
    case 6:
      InputIndex(42, 114, 0, TheLevel.NumSideDefs, ld.sidedef1);
      break;
    case 7:
      InputIndex(42, 124, -1, TheLevel.NumSideDefs, ld.sidedef2);
      break;
  }
}

void EditSideDefInfo() {
  if (TheLevel.SideDefs == nullptr || LastObject < 0 || LastObject >= TheLevel.NumSideDefs) {
    Beep();
    return;
  }
  SideDef& sd = TheLevel.SideDefs[LastObject];
  char* menustr[6];
  menustr[0] = MenuLine("Change X offset (?)   (Current: %d)", sd.xoff);
  menustr[1] = MenuLine("Change Y offset (?)   (Current: %d)", sd.yoff);
  menustr[2] = MenuLine("Change Normal texture (Current: %s)", WadName(sd.tex3).c_str());
  menustr[3] = MenuLine("Change Texture above  (Current: %s)", WadName(sd.tex1).c_str());
  menustr[4] = MenuLine("Change Texture below  (Current: %s)", WadName(sd.tex2).c_str());
  menustr[5] = MenuLine("Change Sector number  (Current: %d)", sd.sector);
  int val =
      DisplayMenu(0, 30, CurObject >= 0 ? "Edit Selected SideDef" : "Edit Last SideDef", menustr[0],
                  menustr[1], menustr[2], menustr[3], menustr[4], menustr[5], nullptr);
  FreeMenuLines(menustr, 6);
  int v;
  switch (val) {
    case 1:
      v = InputIntegerValue(42, 64, -9999, 9999, sd.xoff);
      if (v >= -9999) sd.xoff = static_cast<int16_t>(v);
      break;
    case 2:
      v = InputIntegerValue(42, 74, -9999, 9999, sd.yoff);
      if (v >= -9999) sd.yoff = static_cast<int16_t>(v);
      break;
    case 3:
      InputTextureName(42, 84, "Select Normal texture", false, sd.tex3);
      break;
    case 4:
      InputTextureName(42, 94, "Select Texture above", false, sd.tex1);
      break;
    case 5:
      InputTextureName(42, 104, "Select Texture below", false, sd.tex2);
      break;
    case 6:
      InputIndex(42, 114, 0, TheLevel.NumSectors, sd.sector);
      break;
  }
}

void EditSectorInfo() {
  if (TheLevel.Sectors == nullptr || LastObject < 0 || LastObject >= TheLevel.NumSectors) {
    Beep();
    return;
  }
  Sector& sec = TheLevel.Sectors[LastObject];
  char* menustr[7];
  menustr[0] = MenuLine("Change Floor height  (Current: %d)", sec.floorh);
  menustr[1] = MenuLine("Change Ceil. height  (Current: %d)", sec.ceilh);
  menustr[2] = MenuLine("Change Floor texture (Current: %s)", WadName(sec.floort).c_str());
  menustr[3] = MenuLine("Change Ceil. texture (Current: %s)", WadName(sec.ceilt).c_str());
  menustr[4] = MenuLine("Change Light level   (Current: %d)", sec.light);
  menustr[5] = MenuLine("Change Special flags (Current: %d)", sec.special);
  menustr[6] = MenuLine("Change LineDef tag   (Current: %d)", sec.tag);
  int val =
      DisplayMenu(0, 30, CurObject >= 0 ? "Edit Selected Sector" : "Edit Last Sector", menustr[0],
                  menustr[1], menustr[2], menustr[3], menustr[4], menustr[5], menustr[6], nullptr);
  FreeMenuLines(menustr, 7);
  int v;
  switch (val) {
    case 1:
      v = InputIntegerValue(42, 64, -264, 264, sec.floorh);
      if (v >= -264) sec.floorh = static_cast<int16_t>(v);
      break;
    case 2:
      v = InputIntegerValue(42, 74, -264, 264, sec.ceilh);
      if (v >= -264) sec.ceilh = static_cast<int16_t>(v);
      break;
    case 3:
      InputTextureName(42, 84, "Select Floor texture", true, sec.floort);
      break;
    case 4:
      InputTextureName(42, 94, "Select Ceil. texture", true, sec.ceilt);
      break;
    case 5:
      v = InputIntegerValue(42, 104, 0, 255, sec.light);
      if (v >= 0) sec.light = static_cast<int16_t>(v);
      break;
    case 6: {
      // No line stores 6; it can be typed as a decimal value.
      static constexpr int Specials[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
      int choice =
          DisplayMenu(42, 114, "Choose a special behaviour", "Normal", "Light blinks randomly",
                      "Light quickly pulsates", "Light blinks", "Light pulsates and -20% health",
                      "-10% health", "-5% health", "Light pulsates",
                      "Secret (credit if discovered)", "Enter a decimal value", nullptr);
      if (choice >= 1 && choice <= 9) {
        sec.special = static_cast<int16_t>(Specials[choice - 1]);
      } else if (choice == 10) {
        v = InputIntegerValue(84, 238, 0, 255, sec.special);
        if (v >= 0) sec.special = static_cast<int16_t>(v);
      }
      break;
    }
    case 7:
      v = InputIntegerValue(42, 124, 0, 255, sec.tag);
      if (v >= 0) sec.tag = static_cast<int16_t>(v);
      break;
  }
}
