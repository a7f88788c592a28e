// The recovery copy of the level being edited.
#pragma once

// The recovery copy of the level being edited: the patch file's name with
// ".autosave.wad" in place of its ".wad" ("mylevel.autosave.wad"; another
// free name beside it when that one is an open WAD file), written while the
// level holds unsaved changes and removed when the edit ends normally.
void StartRecovery(const char* patchname);          // says so when a copy is there already
void NoteLevelChange();                             // the level's records changed just now
void NoteLevelSaved();                              // the level is as on disk: no copy kept
void KeepRecoveryCopy();                            // every pass: writes when it is due
bool WriteRecoveryNow();                            // a stop or a fatal error: at once
void EndRecovery();                                 // the edit ended: the copy is removed
void SetRecoveryDelays(int idleMs, int longestMs);  // 3000 and 30000 at first
void StopIfSignalled();                             // a deferred stop: recovery copy, then the stop
