// The level-edit layer: every record of the loaded level that is added,
// removed or changed goes through it. It resizes the array and keeps its
// count, refuses to grow an array past the 32767 records a level's signed
// 16-bit indices can name, notes the change in the undo step that is open
// (level/undo.h), and marks the level changed, and its geometry changed when
// the change touches what the node builder works from. Callers never resize
// an array or set those marks by hand.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/records.h"

// The arrays of a level, as the layer and the undo history name them.
enum class RecordType : uint8_t { Thing, LineDef, SideDef, Vertex, Seg, SSector, Sector };
inline constexpr int NumRecordTypes = 7;

// The most records an array of a level can hold.
inline constexpr int MaxLevelRecords = 32767;

// 1 once the level being edited has been changed (and not saved since, or
// undone back to where it was saved). The layer sets it at every change; the
// editor clears it when the level is saved.
extern int MadeChanges;

// The record type of each record struct, for the typed forms below.
template <class T>
constexpr RecordType RecordTypeOf();
template <>
constexpr RecordType RecordTypeOf<Thing>() {
  return RecordType::Thing;
}
template <>
constexpr RecordType RecordTypeOf<LineDef>() {
  return RecordType::LineDef;
}
template <>
constexpr RecordType RecordTypeOf<SideDef>() {
  return RecordType::SideDef;
}
template <>
constexpr RecordType RecordTypeOf<Vertex>() {
  return RecordType::Vertex;
}
template <>
constexpr RecordType RecordTypeOf<Seg>() {
  return RecordType::Seg;
}
template <>
constexpr RecordType RecordTypeOf<SSector>() {
  return RecordType::SSector;
}
template <>
constexpr RecordType RecordTypeOf<Sector>() {
  return RecordType::Sector;
}

size_t RecordSize(RecordType type);
int RecordCount(RecordType type);
// The bytes of record `index`, nullptr when there is no such record.
const uint8_t* RecordAt(RecordType type, int index);

// Adds `record` at the end of its array. Gives its index, or -1 when the
// array is full (nothing changes then).
int AddRecord(RecordType type, const void* record);
// Removes record `index`; the records behind it move down one place. False
// when there is no such record. Records that refer to it by number are left
// as they are: renumbering them is the caller's.
bool RemoveRecord(RecordType type, int index);
// Gives record `index` the value `record`. False when there is no such
// record; a value equal to the old one changes nothing.
bool ChangeRecord(RecordType type, int index, const void* record);

template <class T>
int AddRecord(const T& record) {
  return AddRecord(RecordTypeOf<T>(), &record);
}
template <class T>
bool RemoveRecord(int index) {
  return RemoveRecord(RecordTypeOf<T>(), index);
}
template <class T>
bool ChangeRecord(int index, const T& record) {
  return ChangeRecord(RecordTypeOf<T>(), index, &record);
}

// How many changes the level has had since it was loaded, in all and of its
// geometry (vertex positions, the lines' vertexes and sides, the sides'
// sectors, the number of vertexes, lines, sides or sectors); undo and redo
// count too. What keeps something worked out from the records (a search
// grid, a drawing) compares these to know when to work it out again.
unsigned LevelEdits();
unsigned LevelGeometryEdits();

// The same operations without noting an undo step, for the undo history
// itself as it takes a step back or does it again: insert `record` at
// `index` (0 to the count), remove record `index`, overwrite record `index`.
// They still mark the level and its geometry changed.
void InsertRecordUnnoted(RecordType type, int index, const void* record);
void RemoveRecordUnnoted(RecordType type, int index);
void OverwriteRecordUnnoted(RecordType type, int index, const void* record);
