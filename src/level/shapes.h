// Drawing and reshaping the level's lines and sectors: new lines drawn into
// the map (split where they cross, merged where they run along a line,
// sectors and sides worked out from the closed areas), lines split and
// flipped, and vertexes, lines and sectors deleted with what they joined put
// together again.
//
// Every change goes through the level-edit layer (level/edit.h), and each
// operation here is one undo step holding every record it touched: it opens
// its own step, or adds to the one already open. After each, the lines form
// a planar graph: no two lines cross except at a shared vertex, no two
// vertexes share a position, no line has zero length, no two lines join the
// same two vertexes, every sector's lines close, and the front side of every
// one-sided line faces its sector. An operation that cannot keep that, that
// would take a record count past 32767 or a point outside -32768...32767, or
// that would have to use records whose indices are out of range, is refused:
// it gives false (or Refused) and changes nothing; the editor beeps.
#pragma once

#include <cstdint>
#include <span>

#include "level/linegrid.h"

// What a new sector and a new wall are made of.
inline constexpr int16_t NewSectorFloor = 0, NewSectorCeiling = 128, NewSectorLight = 160;
inline constexpr char NewSectorFloorFlat[] = "FLOOR4_8";
inline constexpr char NewSectorCeilingFlat[] = "CEIL3_5";
inline constexpr char NewWallTexture[] = "STARTAN3";

// ---- Drawing (level/draw.cpp) ----

// A point of a drawing: at an existing vertex (`vertex` >= 0, `at` its
// position), on an existing line, which is split there (`line` >= 0; `at`
// need not lie exactly on it: the line then bends through it), or free
// (both -1). The editor picks which from the pointer.
struct DrawPoint {
  MapPoint at;
  int32_t vertex = -1;
  int32_t line = -1;
};

// True when adding the lines from point to point of `points` (the last back
// to the first when they are the same point) would close an area that was
// not closed before: the drawing is then complete. Changes nothing.
bool DrawingClosesArea(std::span<const DrawPoint> points);

enum class DrawOutcome : uint8_t {
  Drawn,          // the lines and what they close are in the level
  ClosedNothing,  // the lines lay in the void and closed no area: nothing changed
  Refused,        // nothing changed
};
// Adds the lines from point to point (the last back to the first when they
// are the same point) with everything they make, as one undo step.
//
// Each closed area gets its sector from what it lay in before: of the
// areas a sector is split into, the largest keeps it (of equal areas, the
// one whose leftmost, then lowest, corner comes first) and the others get
// copies of it; when the sector goes on round the drawing (a shape drawn
// inside a room) every area drawn gets a copy. An area closed in the void gets a new
// sector; of a hole in the level split by the drawing, the largest part
// stays void. Drawn lines with the void on both sides are left out; when
// none is left, the outcome is ClosedNothing. New vertexes are numbered by
// position (x, then y), new lines by their ends and new sectors by their
// leftmost corner, so that the records do not depend on the way the drawing
// ran.
DrawOutcome DrawShape(std::span<const DrawPoint> points);

// Splits line `line` at `at` (a new vertex there, or the vertex already
// there): the line keeps its first half, a new line takes the second with
// the same flags, special, tag and sides' textures, offsets advanced so that
// the textures run on. Gives the new line's index, or -1 when refused.
int SplitLineDef(int line, MapPoint at);

// ---- Reshaping (level/reshape.cpp) ----

// Swaps the line's start and end vertexes and its two sides, so that each
// side stays with its sector. False for a one-sided line.
bool FlipLineDef(int line);

// Deletes the vertex: with exactly two lines, the two become one line (the
// one of the lower number, running on to the other's far end, with its own
// sides); otherwise its lines go too. A join that would cross a line, run
// along one (a line already joining the two ends included) or have no
// length is refused.
bool DeleteVertexJoining(int vertex);
// Deletes the line; when it had sectors on both sides, the two become one
// (the front side's).
bool DeleteLineDefJoining(int line);
// Deletes the sector: its lines that border only the void go, its lines
// shared with another sector become one-sided lines of that sector (turned
// round when the sector was on their front, impassable, the side's middle
// texture taken from its upper, else its lower texture, else
// NewWallTexture).
bool DeleteSectorJoining(int sector);
// The dragged vertex `vertex` dropped onto vertex `onto`: the two become
// one, the lines between them go, and lines that become the same line merge
// (the line at `onto` keeps its record and takes the other's side facing
// the way it had none, becoming two-sided: its sides' middle textures move
// to their empty upper and lower ones). Refused when a line moved to `onto`
// would cross a line, run along one or have no length.
bool MergeVertexes(int vertex, int onto);

// Removes the vertexes, sides and sectors nothing refers to any more, and
// renumbers every reference to the records behind them. A vertex that a
// segment of a line names counts as used (a node builder's split point);
// segments naming a line or vertex that went name -1 until the nodes are
// built again. Part of the undo step that is open (its own step when none
// is).
void RemoveUnusedRecords();
