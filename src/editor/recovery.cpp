// The recovery copy of the level being edited: while the level holds changes
// not yet saved, a copy of it is kept beside the patch file, under the patch
// file's name with ".autosave" added, as a patch WAD of its own. It is written
// a few seconds after the changes stop, at most every 30 seconds while they go
// on, and at once when the program is stopped by a signal or a fatal error
// during the edit; it is removed when the edit ends normally.
#include "editor/recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/signals.h"
#include "editor/editor.h"
#include "level/level.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string RecoveryName;  // the patch file's name with ".autosave"
bool Active = false;       // an edit is under way
bool Written = false;      // this edit wrote the recovery file
bool Pending = false;      // changes since the last copy
Clock::time_point LastChange, PendingSince;
std::chrono::milliseconds IdleDelay(3000), LongestDelay(30000);

// Removes the copy this edit wrote. Only a plain file is removed: a device
// or a link named like it is left alone.
void RemoveRecoveryFile() {
  if (!Written) return;
  Written = false;
  struct stat st;
  if (lstat(RecoveryName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(RecoveryName.c_str());
}

bool WriteCopy() {
  Pending = false;
  if (!WriteLevelCopy(RecoveryName.c_str())) return false;
  Written = true;
  return true;
}

// A fatal error during the edit keeps its unsaved changes: written right
// after the message, before the level is forgotten.
void WriteRecoveryOnFatalError() { WriteRecoveryNow(); }

}  // namespace

void StartRecovery(const char* patchname) {
  AtFatalError(WriteRecoveryOnFatalError, FatalCleanupTime::BeforeBeep);
  RecoveryName = std::string(patchname) + ".autosave";
  Active = true;
  Written = Pending = false;
  struct stat st;
  if (stat(RecoveryName.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    std::printf(
        "Recovery file \"%s\" from an earlier edit found: start Varnel with it as a patch WAD "
        "file to use it (this edit replaces it once the level is changed).\n",
        RecoveryName.c_str());
  SetKeyWaitHook(StopIfSignalled);
}

void NoteLevelChange() {
  LastChange = Clock::now();
  if (!Pending) PendingSince = LastChange;
  Pending = true;
}

void NoteLevelSaved() {
  Pending = false;
  RemoveRecoveryFile();
}

void KeepRecoveryCopy() {
  if (!Active) return;
  if (!MadeChanges) {
    // Back as it was saved or loaded: nothing to recover.
    NoteLevelSaved();
    return;
  }
  if (!Pending) return;
  const auto now = Clock::now();
  if (now - LastChange < IdleDelay && now - PendingSince < LongestDelay) return;
  if (!WriteCopy()) {
    // Tried again after the next change, not on every pass.
    Pending = false;
  }
}

bool WriteRecoveryNow() {
  if (!Active || !MadeChanges || !TheLevel.Level) return false;
  if (!WriteCopy()) return false;
  std::printf("The unsaved changes of the edit are in \"%s\".\n", RecoveryName.c_str());
  std::fflush(stdout);
  return true;
}

void EndRecovery() {
  if (!Active) return;
  RemoveRecoveryFile();
  Active = Pending = false;
  SetKeyWaitHook(nullptr);
}

void SetRecoveryDelays(int idleMs, int longestMs) {
  IdleDelay = std::chrono::milliseconds(idleMs);
  LongestDelay = std::chrono::milliseconds(longestMs);
}

void StopIfSignalled() {
  const int sig = PendingStopSignal();
  if (!sig) return;
  WriteRecoveryNow();
  EndByDeferredStop(sig);
}
