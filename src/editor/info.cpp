// The object property editors: a menu of the record's fields with their
// current values; the chosen field is changed through a sub-menu of named
// values, a chooser or number entry. One call changes at most one field.
//
// Each editor is a table of its rows, one row a field: what the menu line
// says, how the field is changed and where its sub-menu opens. One piece of
// code draws any editor's menu and runs the chosen row on a copy of the
// record; the copy goes back through the level-edit layer, which notes the
// change in the open undo step and marks the level changed (an unchanged
// copy changes nothing).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "editor/editor.h"
#include "editor/menus.h"
#include "level/edit.h"
#include "level/records.h"
#include "level/things.h"
#include "platform/platform.h"
#include "wad/wadfile.h"

namespace {

// The values number entry accepts, by what the field holds. Rows that hold
// the same kind of value share one, so widening a kind is one change here.
// The fields are 16-bit numbers: heights take the whole signed range (real
// levels go past a few hundred units), and flags, tags and specials every
// value an engine reads, 0 to 32767 (flag 256 shows a line on the automap;
// DOOM's boss deaths lower the sectors tagged 666 and 667).
struct Limits {
  int lowest, highest;
};
constexpr Limits HeightLimits{-32768, 32767};  // floor and ceiling heights
constexpr Limits OffsetLimits{-9999, 9999};    // texture offsets
constexpr Limits FlagLimits{0, 32767};         // line flags
constexpr Limits TagLimits{0, 32767};          // line and sector tags
constexpr Limits LightLimits{0, 255};          // sector light level
constexpr Limits SpecialLimits{0, 32767};      // line and sector specials, typed as numbers
constexpr Limits ThingTypeLimits{0, 9999};     // thing type, typed as a number
constexpr Limits NoLimits{0, 0};               // rows that take no number

// The most lines an editor's menu or one of its sub-menus has.
constexpr int MaxMenuLines = 10;

// What a row offers for its field.
enum class RowKind : uint8_t {
  Number,       // number entry within the row's limits
  Index,        // the number of a record of another array; "none" (-1) allowed or not
  WallTexture,  // the wall texture chooser
  Flat,         // the flat chooser
  Named,        // a sub-menu of named values, maybe with a decimal value last
  ThingType,    // the thing catalogue's classes, a class's things, or a decimal value
};

// A sub-menu of named values: line k of the menu stores values[k - 1]. With
// `decimal`, "Enter a decimal value" follows the names and opens number entry.
struct NamedValues {
  const char* title;
  const char* const* names;
  const int* values;
  int count;
  bool decimal;
};

// The names and their values side by side, with room for the decimal line.
template <size_t N>
constexpr NamedValues Named(const char* title, const char* const (&names)[N],
                            const int (&values)[N], bool decimal) {
  static_assert(N < MaxMenuLines);
  return {title, names, values, static_cast<int>(N), decimal};
}

struct PropertyRow {
  const char* label;  // the menu line, before "(Current: ...)"
  RowKind kind;
  size_t field;   // where the field is in the record: an int16_t, or 8 name bytes
  int x, y;       // where the row's sub-menu, chooser or number entry opens
  Limits limits;  // Number; the decimal value of Named and ThingType
  RecordType array = RecordType::Vertex;    // Index: the array numbered
  bool none = false;                        // Index: -1 allowed
  const char* title = nullptr;              // chooser and ThingType class menu title
  const NamedValues* named = nullptr;       // Named: the sub-menu
  const char* (*shown)(int16_t) = nullptr;  // the value's name; nullptr: shown as a number
  int subX = 0, subY = 0;  // Named: the decimal value's entry; ThingType: see ChooseThingType
};

constexpr PropertyRow NumberRow(const char* label, size_t field, int x, int y, Limits limits) {
  return {label, RowKind::Number, field, x, y, limits};
}
constexpr PropertyRow IndexRow(const char* label, size_t field, int x, int y, RecordType array,
                               bool none) {
  PropertyRow row{label, RowKind::Index, field, x, y, NoLimits};
  row.array = array;
  row.none = none;
  return row;
}
constexpr PropertyRow PictureRow(const char* label, size_t field, int x, int y, bool flat,
                                 const char* title) {
  PropertyRow row{label, flat ? RowKind::Flat : RowKind::WallTexture, field, x, y, NoLimits};
  row.title = title;
  return row;
}
// `decimal`: the limits of the decimal value, typed in an entry at (subX, subY).
constexpr PropertyRow NamedRow(const char* label, size_t field, int x, int y,
                               const NamedValues& named, const char* (*shown)(int16_t),
                               Limits decimal = NoLimits, int subX = 0, int subY = 0) {
  PropertyRow row{label, RowKind::Named, field, x, y, decimal};
  row.named = &named;
  row.shown = shown;
  row.subX = subX;
  row.subY = subY;
  return row;
}
// The class menu at (x, y); see ChooseThingType for the menus below it.
constexpr PropertyRow ThingTypeRow(const char* label, size_t field, int x, int y, Limits decimal,
                                   int subX, int subY) {
  PropertyRow row{label, RowKind::ThingType, field, x, y, decimal};
  row.title = "Select Class";
  row.shown = GetThingName;
  row.subX = subX;
  row.subY = subY;
  return row;
}

struct PropertyEditor {
  RecordType type;
  const char* selectedTitle;  // while the record is under the pointer
  const char* otherTitle;     // the record edited last, or the default thing
  bool beeps;                 // a menu left without a choice beeps
  const PropertyRow* rows;
  int count;
};

template <size_t N>
constexpr PropertyEditor Editor(RecordType type, const char* selectedTitle, const char* otherTitle,
                                bool beeps, const PropertyRow (&rows)[N]) {
  static_assert(N <= MaxMenuLines);
  return {type, selectedTitle, otherTitle, beeps, rows, static_cast<int>(N)};
}

// ---------------------------------------------------------------------------
// The editors
// ---------------------------------------------------------------------------

constexpr const char* AngleNames[] = {"North", "NorthEast", "East", "SouthEast",
                                      "South", "SouthWest", "West", "NorthWest"};
// The angle each name stands for as the game reads it (see GetAngleName).
constexpr int AngleValues[] = {90, 45, 0, 315, 270, 225, 180, 135};
constexpr NamedValues Angles = Named("Select Angle", AngleNames, AngleValues, false);

// The line number is the set of difficulty bits; it replaces the whole
// value, so the other appearance bits are cleared.
constexpr const char* WhenNames[] = {
    "D12         (Easy only)",         "D3          (Medium only)",
    "D12, D3     (Easy and Medium)",   "D4          (Hard only)",
    "D12, D4     (Easy and Hard)",     "D3, D4      (Medium and Hard)",
    "D12, D3, D4 (Easy, Medium, Hard)"};
constexpr int WhenValues[] = {1, 2, 3, 4, 5, 6, 7};
constexpr NamedValues Difficulties =
    Named("Choose the difficulty level(s)", WhenNames, WhenValues, false);

// No line stores 6; it can be typed as a decimal value.
constexpr const char* SpecialNames[] = {"Normal",
                                        "Light blinks randomly",
                                        "Light quickly pulsates",
                                        "Light blinks",
                                        "Light pulsates and -20% health",
                                        "-10% health",
                                        "-5% health",
                                        "Light pulsates",
                                        "Secret (credit if discovered)"};
constexpr int SpecialValues[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
constexpr NamedValues Specials =
    Named("Choose a special behaviour", SpecialNames, SpecialValues, true);

constexpr PropertyRow ThingRows[] = {
    ThingTypeRow("Change Type          ", offsetof(Thing, type), 42, 64, ThingTypeLimits, 84, 88),
    NamedRow("Change Angle         ", offsetof(Thing, angle), 42, 74, Angles, GetAngleName),
    NamedRow("Change When Appears  ", offsetof(Thing, when), 42, 84, Difficulties, GetWhenName),
};

constexpr PropertyRow LineDefRows[] = {
    NumberRow("Change Flags 1            ", offsetof(LineDef, flags1), 42, 64, FlagLimits),
    // The second field is the line's special, the action it triggers.
    NumberRow("Change Flags 2            ", offsetof(LineDef, flags2), 42, 74, SpecialLimits),
    NumberRow("Change Sector tag         ", offsetof(LineDef, tag), 42, 84, TagLimits),
    IndexRow("Change Starting Vertex    ", offsetof(LineDef, start), 42, 94, RecordType::Vertex,
             false),
    IndexRow("Change Ending Vertex      ", offsetof(LineDef, end), 42, 104, RecordType::Vertex,
             false),
    IndexRow("Change 1st SideDef number ", offsetof(LineDef, sidedef1), 42, 114,
             RecordType::SideDef, false),
    IndexRow("Change 2nd SideDef number ", offsetof(LineDef, sidedef2), 42, 124,
             RecordType::SideDef, true),
};

constexpr PropertyRow SideDefRows[] = {
    NumberRow("Change X offset (?)   ", offsetof(SideDef, xoff), 42, 64, OffsetLimits),
    NumberRow("Change Y offset (?)   ", offsetof(SideDef, yoff), 42, 74, OffsetLimits),
    PictureRow("Change Normal texture ", offsetof(SideDef, tex3), 42, 84, false,
               "Select Normal texture"),
    PictureRow("Change Texture above  ", offsetof(SideDef, tex1), 42, 94, false,
               "Select Texture above"),
    PictureRow("Change Texture below  ", offsetof(SideDef, tex2), 42, 104, false,
               "Select Texture below"),
    IndexRow("Change Sector number  ", offsetof(SideDef, sector), 42, 114, RecordType::Sector,
             false),
};

constexpr PropertyRow SectorRows[] = {
    NumberRow("Change Floor height  ", offsetof(Sector, floorh), 42, 64, HeightLimits),
    NumberRow("Change Ceil. height  ", offsetof(Sector, ceilh), 42, 74, HeightLimits),
    PictureRow("Change Floor texture ", offsetof(Sector, floort), 42, 84, true,
               "Select Floor texture"),
    PictureRow("Change Ceil. texture ", offsetof(Sector, ceilt), 42, 94, true,
               "Select Ceil. texture"),
    NumberRow("Change Light level   ", offsetof(Sector, light), 42, 104, LightLimits),
    NamedRow("Change Special flags ", offsetof(Sector, special), 42, 114, Specials, nullptr,
             SpecialLimits, 84, 238),
    NumberRow("Change LineDef tag   ", offsetof(Sector, tag), 42, 124, TagLimits),
};

// The thing editor beeps at every menu left without a choice; the others
// only where there is nothing to choose.
constexpr PropertyEditor ThingEditor =
    Editor(RecordType::Thing, "Edit Selected Thing", "Edit Default Thing", true, ThingRows);
constexpr PropertyEditor LineDefEditor =
    Editor(RecordType::LineDef, "Edit Selected LineDef", "Edit Last LineDef", false, LineDefRows);
constexpr PropertyEditor SideDefEditor =
    Editor(RecordType::SideDef, "Edit Selected SideDef", "Edit Last SideDef", false, SideDefRows);
constexpr PropertyEditor SectorEditor =
    Editor(RecordType::Sector, "Edit Selected Sector", "Edit Last Sector", false, SectorRows);

// The largest record an editor changes.
constexpr size_t MaxRecordSize = sizeof(SideDef);
static_assert(sizeof(Thing) <= MaxRecordSize && sizeof(LineDef) <= MaxRecordSize &&
              sizeof(Sector) <= MaxRecordSize);

// ---------------------------------------------------------------------------
// Running an editor
// ---------------------------------------------------------------------------

// One menu line: no line of the editors comes near this length.
constexpr size_t MenuLineSize = 80;

int16_t NumberIn(const uint8_t* record, const PropertyRow& row) {
  int16_t value;
  std::memcpy(&value, record + row.field, sizeof value);
  return value;
}

void SetNumber(uint8_t* record, const PropertyRow& row, int value) {
  const auto stored = static_cast<int16_t>(value);
  std::memcpy(record + row.field, &stored, sizeof stored);
}

void FormatRow(const PropertyRow& row, const uint8_t* record, char (&line)[MenuLineSize]) {
  if (row.kind == RowKind::WallTexture || row.kind == RowKind::Flat) {
    char name[8];
    std::memcpy(name, record + row.field, sizeof name);
    std::snprintf(line, sizeof line, "%s(Current: %s)", row.label, WadName(name).c_str());
  } else if (row.shown) {
    std::snprintf(line, sizeof line, "%s(Current: %s)", row.label,
                  row.shown(NumberIn(record, row)));
  } else {
    std::snprintf(line, sizeof line, "%s(Current: %d)", row.label, NumberIn(record, row));
  }
}

// Number entry at (x0, y0) for the row's field; Esc changes nothing,
// silently.
void EnterNumber(int x0, int y0, Limits limits, uint8_t* record, const PropertyRow& row) {
  const int v = InputIntegerValue(x0, y0, limits.lowest, limits.highest, NumberIn(record, row));
  if (v != InputCancelled) SetNumber(record, row, v);
}

// Number entry for the index of a record of the row's array, from 0 (-1
// where "none" is allowed) to the last record. With no number to choose (an
// empty array) the row beeps and changes nothing.
void EnterIndex(const PropertyRow& row, uint8_t* record) {
  const Limits limits{row.none ? -1 : 0, RecordCount(row.array) - 1};
  if (limits.highest < limits.lowest) {
    Beep();
    return;
  }
  EnterNumber(row.x, row.y, limits, record, row);
}

void ChoosePicture(const PropertyRow& row, uint8_t* record) {
  char name[8];
  std::memcpy(name, record + row.field, sizeof name);
  if (InputTextureName(row.x, row.y, row.title, row.kind == RowKind::Flat, name))
    std::memcpy(record + row.field, name, sizeof name);
}

void ChooseNamed(const PropertyEditor& editor, const PropertyRow& row, uint8_t* record) {
  const NamedValues& menu = *row.named;
  const char* lines[MaxMenuLines];
  for (int n = 0; n < menu.count; n++) lines[n] = menu.names[n];
  const int numlines = menu.decimal ? menu.count + 1 : menu.count;
  if (menu.decimal) lines[menu.count] = "Enter a decimal value";
  const int choice = DisplayMenuArray(row.x, row.y, menu.title, numlines, lines);
  if (choice >= 1 && choice <= menu.count)
    SetNumber(record, row, menu.values[choice - 1]);
  else if (menu.decimal && choice == menu.count + 1)
    EnterNumber(row.subX, row.subY, row.limits, record, row);
  else if (editor.beeps)
    Beep();
}

// The classes of the open main WAD's catalogue, then the number entry. Class
// k's menu opens at (subX, subY + 10 * k); the number entry at (subX, subY +
// 8 + 10 * the number of classes), just below the class menu's last line.
void ChooseThingType(const PropertyEditor& editor, const PropertyRow& row, uint8_t* record) {
  const char* classes[MaxMenuLines];
  int numclasses = GetThingClassCount();
  if (numclasses > MaxMenuLines - 1) numclasses = MaxMenuLines - 1;
  for (int c = 0; c < numclasses; c++) classes[c] = GetThingClassName(c);
  classes[numclasses] = "Enter a decimal value";
  const int cls = DisplayMenuArray(row.x, row.y, row.title, numclasses + 1, classes);
  if (cls == numclasses + 1) {
    // Esc here is silent: the user typed nothing to refuse.
    EnterNumber(row.subX, row.subY + 8 + 10 * numclasses, row.limits, record, row);
    return;
  }
  if (cls < 1 || cls > numclasses) {
    if (editor.beeps) Beep();
    return;
  }
  int types[30];
  const int numtypes = GetThingClassTypes(cls - 1, types, 30);
  const int type = DisplayThingsMenuArray(row.subX, row.subY + 10 * cls,
                                          GetThingClassTitle(cls - 1), numtypes, types);
  if (type >= 0)
    SetNumber(record, row, type);
  else if (editor.beeps)
    Beep();
}

void RunRow(const PropertyEditor& editor, const PropertyRow& row, uint8_t* record) {
  switch (row.kind) {
    case RowKind::Number:
      EnterNumber(row.x, row.y, row.limits, record, row);
      break;
    case RowKind::Index:
      EnterIndex(row, record);
      break;
    case RowKind::WallTexture:
    case RowKind::Flat:
      ChoosePicture(row, record);
      break;
    case RowKind::Named:
      ChooseNamed(editor, row, record);
      break;
    case RowKind::ThingType:
      ChooseThingType(editor, row, record);
      break;
  }
}

// Shows the editor's menu for `record` and runs the chosen row on it.
void RunEditor(const PropertyEditor& editor, void* record) {
  auto* bytes = static_cast<uint8_t*>(record);
  char lines[MaxMenuLines][MenuLineSize];
  const char* menustr[MaxMenuLines];
  for (int n = 0; n < editor.count; n++) {
    FormatRow(editor.rows[n], bytes, lines[n]);
    menustr[n] = lines[n];
  }
  const int choice = DisplayMenuArray(
      0, 30, CurObject >= 0 ? editor.selectedTitle : editor.otherTitle, editor.count, menustr);
  if (choice >= 1 && choice <= editor.count)
    RunRow(editor, editor.rows[choice - 1], bytes);
  else if (editor.beeps)
    Beep();
}

// The line definition, side definition and sector editors change record
// LastObject, which is -1 until an object of the mode has been under the
// pointer: then there is no record to edit, and the user hears a beep.
void EditLastRecord(const PropertyEditor& editor) {
  const uint8_t* record = RecordAt(editor.type, LastObject);
  if (!record) {
    Beep();
    return;
  }
  uint8_t copy[MaxRecordSize];
  std::memcpy(copy, record, RecordSize(editor.type));
  RunEditor(editor, copy);
  ChangeRecord(editor.type, LastObject, copy);
}

}  // namespace

// The values come and go as ints, for the default thing's variables too; a
// value is stored back only when the menu changed it.
void EditThingInfo(int* type, int* angle, int* when) {
  Thing thing{};
  thing.type = static_cast<int16_t>(*type);
  thing.angle = static_cast<int16_t>(*angle);
  thing.when = static_cast<int16_t>(*when);
  const Thing before = thing;
  RunEditor(ThingEditor, &thing);
  if (thing.type != before.type) *type = thing.type;
  if (thing.angle != before.angle) *angle = thing.angle;
  if (thing.when != before.when) *when = thing.when;
}

void EditLineDefInfo() { EditLastRecord(LineDefEditor); }

void EditSideDefInfo() { EditLastRecord(SideDefEditor); }

void EditSectorInfo() { EditLastRecord(SectorEditor); }
