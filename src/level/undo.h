// The undo history of the level being edited: each change of the level is one
// step, which Ctrl-Z takes back and Ctrl-Y puts in again.
#pragma once

#include <cstddef>

#include "level/edit.h"

// The undo history of the level being edited. A step gathers
// the records that one command changes: each is noted before it changes
// (NoteRecordChange), after it was inserted (NoteRecordInsert) or before it
// is deleted (NoteRecordDelete); WatchRecords notes whatever changes in a
// whole array. EndUndoStep keeps the step when a record differs, and then
// drops the steps that could have been redone.
void ForgetUndoSteps();
void BeginUndoStep();
bool UndoStepOpen();
void NoteRecordChange(RecordType objtype, int objnum);
void NoteRecordInsert(RecordType objtype, int objnum);
void NoteRecordDelete(RecordType objtype, int objnum);
void WatchRecords(RecordType objtype);
bool EndUndoStep();   // true when the step changed something and was kept
bool UndoLastStep();  // false when there is nothing to undo
bool RedoNextStep();  // false when there is nothing to redo
bool CanRedo();
void MarkUndoSaved();    // the level as it is now is the one on disk
bool AtSavedStep();      // the level is as it was last saved (or loaded)
size_t UndoMemory();     // bytes held by the history
size_t UndoStepsHeld();  // steps held, those that can be redone included
// Drops every change of one array from the history, for an array replaced
// as a whole (the segments after a node rebuild); steps left empty go.
void ForgetUndoRecords(RecordType objtype);
