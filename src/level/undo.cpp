// The map editor's undo history: every change of the level is kept as one
// step, a short list of the records it changed, so that Ctrl-Z puts them back
// and Ctrl-Y puts the change in again.
//
// A step holds only the records that differ: for a changed record its bytes
// before and after, for an inserted or deleted one its bytes and its index.
// All steps live in one growing array of changes, each step a range of it,
// so a step costs a few dozen bytes per record it touched and no more. The
// steps above the current position are the ones that can be redone; a new
// step drops them.
#include "level/undo.h"

#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "level/edit.h"
#include "level/records.h"

namespace {

enum ChangeKind : uint8_t { ChangeModify, ChangeInsert, ChangeDelete };

// The largest record (a side definition) is 30 bytes.
constexpr size_t MaxRecord = 30;

struct RecordChange {
  RecordType type;
  uint8_t kind;  // ChangeKind
  // Modify: `after` is taken already. A record's index holds only until a
  // record of its array is inserted or deleted before it, so the step takes
  // the after-state of its changed records of that array then.
  bool sealed;
  int16_t index;
  uint8_t before[MaxRecord];  // modify: the old record; delete: the deleted one
  uint8_t after[MaxRecord];   // modify: the new record; insert: the inserted one
};

// A growing array of records of any kind, on the program's heap.
template <class T>
struct Growing {
  T* items = nullptr;
  size_t count = 0, room = 0;
  void Reserve(size_t n) {
    if (n <= room) return;
    size_t grown = room ? room * 2 : 64;
    while (grown < n) grown *= 2;
    items = static_cast<T*>(ResizeMemory(items, grown * sizeof(T)));
    room = grown;
  }
  T& Push() {
    Reserve(count + 1);
    return items[count++];
  }
  void Release() {
    FreeMemory(items);
    items = nullptr;
    count = room = 0;
  }
};

Growing<RecordChange> Changes;  // the changes of every step, in order
Growing<size_t> StepEnds;       // end of each step's range in Changes
size_t DoneSteps = 0;           // steps applied; those above can be redone
long SavedStep = 0;             // DoneSteps when the level was last saved; -1: never again

// The step being built: where its changes start, and whether one is open.
bool StepOpen = false;
size_t StepStart = 0;

// Arrays watched for the open step: a copy taken when it began, compared
// with the array when it ends.
struct Watch {
  RecordType type;
  uint8_t* copy;
  int16_t count;
};
Growing<Watch> Watches;

// Adds a change of record `index` to the step: for a modification or a
// deletion `bytes` is the record before, for an insertion the record after.
void PushChange(ChangeKind kind, RecordType type, int index, const uint8_t* bytes) {
  RecordChange& c = Changes.Push();
  std::memset(&c, 0, sizeof c);
  c.type = type;
  c.kind = kind;
  c.index = static_cast<int16_t>(index);
  std::memcpy(kind == ChangeInsert ? c.after : c.before, bytes, RecordSize(type));
}

void NoteModified(RecordType type, int index, const uint8_t* before) {
  // A record noted twice in one step keeps its first state, unless records
  // moved in between: then it is a change of its own, after the move.
  for (size_t n = StepStart; n < Changes.count; n++)
    if (Changes.items[n].type == type && Changes.items[n].index == index &&
        Changes.items[n].kind == ChangeModify && !Changes.items[n].sealed)
      return;
  PushChange(ChangeModify, type, index, before);
}

// Records of `type` are about to move (`inserted` false: record `index` is
// deleted next) or have moved (`inserted` true: record `index` is new): the
// changed records of that type noted so far take their after-state from
// where they are now.
void SealModified(RecordType type, int index, bool inserted) {
  const size_t size = RecordSize(type);
  for (size_t n = StepStart; n < Changes.count; n++) {
    RecordChange& c = Changes.items[n];
    if (c.type != type || c.kind != ChangeModify || c.sealed) continue;
    const int now = inserted && c.index >= index ? c.index + 1 : c.index;
    if (const uint8_t* record = RecordAt(type, now)) std::memcpy(c.after, record, size);
    c.sealed = true;
  }
}

// Compares a watched array with its copy: changed records become changes of
// the step; records added or taken away at the end, insertions or deletions.
void CompareWatched(const Watch& w) {
  const size_t size = RecordSize(w.type);
  const int now = RecordCount(w.type);
  const int common = now < w.count ? now : w.count;
  for (int n = 0; n < common; n++) {
    const uint8_t* old = w.copy + size * size_t(n);
    if (std::memcmp(old, RecordAt(w.type, n), size) != 0) NoteModified(w.type, n, old);
  }
  for (int n = w.count - 1; n >= now; n--)
    PushChange(ChangeDelete, w.type, n, w.copy + size * size_t(n));
  for (int n = w.count; n < now; n++) PushChange(ChangeInsert, w.type, n, RecordAt(w.type, n));
}

// Applies one change forwards (redo) or backwards (undo), through the
// level-edit layer without noting it again.
void ApplyChange(const RecordChange& c, bool forwards) {
  const bool insert = (c.kind == ChangeInsert) == forwards;
  switch (c.kind) {
    case ChangeModify:
      OverwriteRecordUnnoted(c.type, c.index, forwards ? c.after : c.before);
      break;
    case ChangeInsert:
    case ChangeDelete:
      if (insert)
        InsertRecordUnnoted(c.type, c.index, c.kind == ChangeInsert ? c.after : c.before);
      else
        RemoveRecordUnnoted(c.type, c.index);
      break;
    default:
      break;
  }
}

}  // namespace

void ForgetUndoSteps() {
  Changes.Release();
  StepEnds.Release();
  for (size_t n = 0; n < Watches.count; n++) FreeMemory(Watches.items[n].copy);
  Watches.Release();
  DoneSteps = 0;
  SavedStep = 0;
  StepOpen = false;
  StepStart = 0;
}

void BeginUndoStep() {
  if (StepOpen) EndUndoStep();
  StepOpen = true;
  StepStart = Changes.count;
}

bool UndoStepOpen() { return StepOpen; }

void NoteRecordChange(RecordType objtype, int objnum) {
  const uint8_t* record = RecordAt(objtype, objnum);
  if (!StepOpen || !record) return;
  NoteModified(objtype, objnum, record);
}

void NoteRecordInsert(RecordType objtype, int objnum) {
  const uint8_t* record = RecordAt(objtype, objnum);
  if (!StepOpen || !record) return;
  SealModified(objtype, objnum, true);
  PushChange(ChangeInsert, objtype, objnum, record);
}

void NoteRecordDelete(RecordType objtype, int objnum) {
  const uint8_t* record = RecordAt(objtype, objnum);
  if (!StepOpen || !record) return;
  SealModified(objtype, objnum, false);
  PushChange(ChangeDelete, objtype, objnum, record);
}

void WatchRecords(RecordType objtype) {
  if (!StepOpen) return;
  const int count = RecordCount(objtype);
  const size_t bytes = static_cast<size_t>(count) * RecordSize(objtype);
  Watch& w = Watches.Push();
  w.type = objtype;
  w.count = static_cast<int16_t>(count);
  w.copy = static_cast<uint8_t*>(GetMemory(bytes));
  if (bytes) std::memcpy(w.copy, RecordAt(objtype, 0), bytes);
}

bool EndUndoStep() {
  if (!StepOpen) return false;
  StepOpen = false;
  for (size_t n = 0; n < Watches.count; n++) {
    CompareWatched(Watches.items[n]);
    FreeMemory(Watches.items[n].copy);
  }
  Watches.count = 0;

  // Changed records that are back as they were are no change; insertions
  // and deletions always are.
  size_t kept = StepStart;
  for (size_t n = StepStart; n < Changes.count; n++) {
    RecordChange& c = Changes.items[n];
    if (c.kind == ChangeModify) {
      const size_t size = RecordSize(c.type);
      if (!c.sealed) {
        const uint8_t* now = RecordAt(c.type, c.index);
        if (!now) continue;
        std::memcpy(c.after, now, size);
      }
      if (std::memcmp(c.before, c.after, size) == 0) continue;
    }
    if (kept != n) Changes.items[kept] = c;
    kept++;
  }
  Changes.count = kept;
  if (kept == StepStart) return false;

  // The new step goes on top of the steps done so far, over any that could
  // have been redone.
  const size_t count = kept - StepStart;
  const size_t base = DoneSteps ? StepEnds.items[DoneSteps - 1] : 0;
  if (StepStart != base)
    std::memmove(&Changes.items[base], &Changes.items[StepStart], count * sizeof(RecordChange));
  Changes.count = base + count;
  StepEnds.count = DoneSteps;
  if (SavedStep > long(DoneSteps)) SavedStep = -1;
  StepEnds.Push() = Changes.count;
  DoneSteps++;
  return true;
}

bool UndoLastStep() {
  if (StepOpen) EndUndoStep();
  if (DoneSteps == 0) return false;
  const size_t start = DoneSteps > 1 ? StepEnds.items[DoneSteps - 2] : 0;
  for (size_t n = StepEnds.items[DoneSteps - 1]; n > start; n--)
    ApplyChange(Changes.items[n - 1], false);
  DoneSteps--;
  return true;
}

bool RedoNextStep() {
  if (StepOpen || DoneSteps >= StepEnds.count) return false;
  const size_t start = DoneSteps ? StepEnds.items[DoneSteps - 1] : 0;
  for (size_t n = start; n < StepEnds.items[DoneSteps]; n++) ApplyChange(Changes.items[n], true);
  DoneSteps++;
  return true;
}

bool CanRedo() { return !StepOpen && DoneSteps < StepEnds.count; }

void MarkUndoSaved() { SavedStep = long(DoneSteps); }

bool AtSavedStep() { return SavedStep == long(DoneSteps); }

size_t UndoMemory() { return Changes.room * sizeof(RecordChange) + StepEnds.room * sizeof(size_t); }

size_t UndoStepsHeld() { return StepEnds.count; }

void ForgetUndoRecords(RecordType objtype) {
  if (StepOpen) EndUndoStep();
  // The changes of the other arrays stay, in order; a step left with none
  // is dropped, and the positions of the current and the saved step move
  // down with the steps dropped below them.
  size_t kept = 0, keptSteps = 0, start = 0;
  size_t done = DoneSteps;
  long saved = SavedStep;
  for (size_t step = 0; step < StepEnds.count; step++) {
    const size_t stepStart = kept;
    for (size_t n = start; n < StepEnds.items[step]; n++)
      if (Changes.items[n].type != objtype) Changes.items[kept++] = Changes.items[n];
    start = StepEnds.items[step];
    if (kept == stepStart) {
      if (step < DoneSteps) done--;
      if (saved > long(step)) saved--;
      continue;
    }
    StepEnds.items[keptSteps++] = kept;
  }
  Changes.count = kept;
  StepEnds.count = keptSteps;
  DoneSteps = done;
  SavedStep = saved;
}
