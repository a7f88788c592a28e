// The level-edit layer: adding, removing and changing the loaded level's
// records, with the undo step noted and the level marked changed.
#include "level/edit.h"

#include <cstring>

#include "core/memory.h"
#include "level/level.h"
#include "level/undo.h"

int MadeChanges = 0;

namespace {

// The array of a record type in TheLevel: where its pointer and count are,
// and its record size.
struct ArrayRef {
  uint8_t** records;
  int16_t* count;
  size_t size;
};

template <class T>
ArrayRef RefTo(T*& records, int16_t& count) {
  return {reinterpret_cast<uint8_t**>(&records), &count, sizeof(T)};
}

ArrayRef ArrayOf(RecordType type) {
  switch (type) {
    case RecordType::Thing:
      return RefTo(TheLevel.Things, TheLevel.NumThings);
    case RecordType::LineDef:
      return RefTo(TheLevel.LineDefs, TheLevel.NumLineDefs);
    case RecordType::SideDef:
      return RefTo(TheLevel.SideDefs, TheLevel.NumSideDefs);
    case RecordType::Vertex:
      return RefTo(TheLevel.Vertexes, TheLevel.NumVertexes);
    case RecordType::Seg:
      return RefTo(TheLevel.Segs, TheLevel.NumSegs);
    case RecordType::SSector:
      return RefTo(TheLevel.SSectors, TheLevel.NumSSectors);
    case RecordType::Sector:
      return RefTo(TheLevel.Sectors, TheLevel.NumSectors);
  }
  return {nullptr, nullptr, 0};
}

size_t Count(const ArrayRef& a) { return *a.count > 0 ? static_cast<size_t>(*a.count) : 0; }

uint8_t* At(const ArrayRef& a, int index) {
  return *a.records + a.size * static_cast<size_t>(index);
}

bool Valid(const ArrayRef& a, int index) {
  return a.records && *a.records && index >= 0 && index < *a.count;
}

// Whether changing a record of `type` from `before` to `after` changes what
// the node builder works from; for an added or removed record of a type
// whose count it depends on, both are null.
bool TouchesGeometry(RecordType type, const uint8_t* before, const uint8_t* after) {
  switch (type) {
    case RecordType::Vertex:
      return !before || std::memcmp(before, after, RecordSize(type)) != 0;
    case RecordType::Sector:
      return !before;  // only the number of sectors
    case RecordType::LineDef: {
      if (!before) return true;
      LineDef a, b;
      std::memcpy(&a, before, sizeof a);
      std::memcpy(&b, after, sizeof b);
      return a.start != b.start || a.end != b.end || a.sidedef1 != b.sidedef1 ||
             a.sidedef2 != b.sidedef2;
    }
    case RecordType::SideDef: {
      if (!before) return true;
      SideDef a, b;
      std::memcpy(&a, before, sizeof a);
      std::memcpy(&b, after, sizeof b);
      return a.sector != b.sector;
    }
    default:
      return false;
  }
}

void MarkChanged(bool geometry) {
  MadeChanges = 1;
  TheLevel.Edits++;
  if (geometry) TheLevel.GeometryEdits++;
}

}  // namespace

size_t RecordSize(RecordType type) { return ArrayOf(type).size; }

int RecordCount(RecordType type) { return static_cast<int>(Count(ArrayOf(type))); }

const uint8_t* RecordAt(RecordType type, int index) {
  const ArrayRef a = ArrayOf(type);
  return Valid(a, index) ? At(a, index) : nullptr;
}

void InsertRecordUnnoted(RecordType type, int index, const void* record) {
  const ArrayRef a = ArrayOf(type);
  const size_t count = Count(a);
  if (index < 0 || static_cast<size_t>(index) > count || count >= MaxLevelRecords) return;
  // An empty array (after its last record was removed) takes a new block.
  *a.records = static_cast<uint8_t*>(ResizeMemory(*a.records, (count + 1) * a.size));
  uint8_t* at = At(a, index);
  std::memmove(at + a.size, at, (count - static_cast<size_t>(index)) * a.size);
  std::memcpy(at, record, a.size);
  *a.count = static_cast<int16_t>(count + 1);
  MarkChanged(TouchesGeometry(type, nullptr, nullptr));
}

void RemoveRecordUnnoted(RecordType type, int index) {
  const ArrayRef a = ArrayOf(type);
  if (!Valid(a, index)) return;
  const size_t count = Count(a) - 1;
  uint8_t* at = At(a, index);
  std::memmove(at, at + a.size, (count - static_cast<size_t>(index)) * a.size);
  // Shrinking to 0 bytes releases the array; the next insertion makes a new one.
  *a.records = static_cast<uint8_t*>(ResizeMemory(*a.records, count * a.size));
  *a.count = static_cast<int16_t>(count);
  MarkChanged(TouchesGeometry(type, nullptr, nullptr));
}

void OverwriteRecordUnnoted(RecordType type, int index, const void* record) {
  const ArrayRef a = ArrayOf(type);
  if (!Valid(a, index)) return;
  uint8_t* at = At(a, index);
  if (std::memcmp(at, record, a.size) == 0) return;
  const bool geometry = TouchesGeometry(type, at, static_cast<const uint8_t*>(record));
  std::memcpy(at, record, a.size);
  MarkChanged(geometry);
}

int AddRecord(RecordType type, const void* record) {
  const int index = RecordCount(type);
  if (index >= MaxLevelRecords) return -1;
  InsertRecordUnnoted(type, index, record);
  NoteRecordInsert(type, index);
  return index;
}

bool RemoveRecord(RecordType type, int index) {
  if (!RecordAt(type, index)) return false;
  NoteRecordDelete(type, index);
  RemoveRecordUnnoted(type, index);
  return true;
}

bool ChangeRecord(RecordType type, int index, const void* record) {
  if (!RecordAt(type, index)) return false;
  NoteRecordChange(type, index);
  OverwriteRecordUnnoted(type, index, record);
  return true;
}

unsigned LevelEdits() { return TheLevel.Edits; }

unsigned LevelGeometryEdits() { return TheLevel.GeometryEdits; }
