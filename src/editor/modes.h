// The editing modes. Each mode is one record of what it does with the objects
// of its kind: how it picks the object under the pointer, draws the map, its
// highlight and its information box, what Enter, Ins and Del do, how a drag
// moves its object, and what the help says about Ins and Del. Each mode's
// record and functions are in a file of its own (editor/mode_*.cpp); the
// table in editor/modes.cpp lists the modes in the order Tab steps through
// them. The loop, the keys, the drawing, the picking and the help call the
// current mode's entries instead of asking which mode it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/editor.h"
#include "level/edit.h"
#include "level/records.h"

// The square of map positions within 10 map units of the pointer on both
// axes, bounds included, in which picking looks for an object's reference
// point. It is held in int, so that it does not wrap round at the edges of
// the map's range.
struct PickBox {
  int x0, x1, y0, y1;
  bool Holds(int x, int y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }
  // Whether vertex `v` exists and lies in the box.
  bool HoldsVertex(int v) const;
};

// What the first help page says Ins and Del do: two lines each, the second
// one continuing the first. A Del that deletes nothing is greyed out.
struct InsDelHelp {
  std::string ins[2];
  std::string del[2];
  bool delGreyed;
};

struct EditingMode {
  ObjectType type;
  const char* name;  // in the status bar and the help's title
  // The array whose records the mode's objects are: CurObject and LastObject
  // are indices in it. None for a mode whose objects are no records.
  std::optional<RecordType> records;
  // The object under the pointer: the first whose reference point lies in
  // the box, -1 for none.
  int (*pick)(const PickBox& box);
  // The map as the mode shows it, drawn on a clear screen before the status
  // bar; then the highlight of the object under the pointer and the mode's
  // information box, drawn after it.
  void (*drawMap)();
  void (*drawInfo)();
  // Enter; nullptr when the mode has no property editor: Enter beeps.
  void (*enter)();
  // Ins over nothing: true when it inserted an object. Del over the object
  // `objnum`, which may name no record: true when it deleted it. nullptr, or
  // false, beeps.
  bool (*insert)();
  bool (*remove)(int objnum);
  // Ins (or the left button) over an object picks it up. While it is held,
  // `dragTo` puts it at the map point under the pointer on every pass
  // (nullptr: it stays where it is), and `drop` follows when Ins or the
  // button drops it (nullptr: nothing). Both get an object that exists.
  void (*dragTo)(int objnum, int16_t x, int16_t y);
  void (*drop)(int objnum);
  // Changes the first help page's Ins and Del lines from the ones every mode
  // shows; nullptr keeps those.
  void (*describeInsDel)(InsDelHelp* help);
};

// The six modes, in the files named after them.
extern const EditingMode ThingsMode;    // mode_things.cpp
extern const EditingMode LineDefsMode;  // mode_linedefs.cpp
extern const EditingMode SideDefsMode;  // mode_sidedefs.cpp
extern const EditingMode VertexesMode;  // mode_vertexes.cpp
extern const EditingMode SegmentsMode;  // mode_segments.cpp
extern const EditingMode SectorsMode;   // mode_sectors.cpp

// The mode of `type`, nullptr when `type` names no editing mode.
const EditingMode* FindMode(ObjectType type);
// The mode of EditMode, nullptr when EditMode holds no editing mode.
const EditingMode* CurrentMode();
// Tab and Shift-Tab: the next and the previous mode of the table, from the
// last round to the first and back. A type that names no mode gives the
// first mode and the last.
ObjectType NextMode(ObjectType mode);
ObjectType PreviousMode(ObjectType mode);

// Whether CurObject, or LastObject, names a record of the current mode's
// array.
bool CurrentObjectExists();
bool LastObjectExists();

// What the modes' commands share.
//
// Closes the undo step of the command that just changed the level, and
// notes the change for the recovery copy when the step was kept.
void EndChangeStep();
// Runs a property editor of a line definition, side definition or sector:
// what one answer changed is one undo step, and the level counts as changed
// whatever the answer.
void RunPropertyEditor(void (*editor)());

// The picking of the commands beyond the original editor's (editor/objects.cpp):
// the line nearest the map point (x, y) along its whole length, within the
// picking distance (10 map units); the vertex nearest the middle of `box`
// that lies in it, other than `except`; the vertex at exactly `at`. -1 for
// none. Lines and vertexes that name records out of range are skipped.
inline constexpr int PickDistance = 10;
int NearestLineDef(int x, int y);
int NearestVertexInBox(const PickBox& box, int except = -1);
int VertexAt(MapPoint at, int except = -1);
// The box of the picking distance round the pointer.
PickBox PointerPickBox();

// The reshaping commands of the modes, each one undo step, beeping when there
// is nothing to act on or the operation is refused. LineDefs mode
// (mode_linedefs.cpp): X splits the line nearest the pointer at the pointer,
// F flips it, Backspace deletes it joining its sectors; Vertexes mode
// (mode_vertexes.cpp): Backspace deletes the vertex, joining its two lines;
// Sectors mode (mode_sectors.cpp): Backspace deletes the sector the pointer
// is in.
//
// RunReshaping runs `operation` on `object` as one undo step: a beep when
// `object` is -1 or the operation refuses.
void RunReshaping(bool (*operation)(int), int object);
void SplitLineAtPointer();
void FlipLineAtPointer();
void DeleteLineAtPointer();
void DeleteVertexAtPointer();
void DeleteSectorAtPointer();

// The map drawing the modes share (editor/draw.cpp). Records that name a
// vertex, side definition or sector outside its array are skipped.
//
// The line definition as a plain line, or as a vector from its start vertex
// to its end vertex.
void DrawLineDef(const LineDef& ld, bool vector);
void DrawSeg(const Seg& sg);
void DrawThingMark(int x, int y);   // a plus sign
void DrawVertexMark(int x, int y);  // a cross
void DrawSelectionSquare(int x, int y);
// Every line definition as a plain line, white when it is impassable and
// light grey otherwise.
void DrawLineDefsByFlag();
// Every thing's mark, in the colour of its kind or in light grey.
void DrawThingMarks(bool kindColours);
// The map of the modes that show nothing of their own: line definitions by
// their flag, things in grey.
void DrawPlainMap();
// The side definition named by a line definition's side field, nullptr when
// the number names none (-1, or outside the array).
const SideDef* SideOf(int sidedef);
