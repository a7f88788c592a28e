// The recovery copy of the level being edited: while the level holds changes
// not yet saved, a copy of it is kept beside the patch file, as a patch WAD of
// its own named like the patch with ".autosave.wad" in place of its ".wad"
// (an engine takes a file not ending in ".wad" for a single lump, so the copy
// must end so to play). It is written a few seconds after the changes stop,
// at most every 30 seconds while they go on, and at once when the program is
// stopped by a signal or a fatal error during the edit; it is removed when
// the edit ends normally. Where the patch's folder cannot be written (the disk
// is full, the folder was removed), the copy goes to the current folder, else
// to the home folder.
#include "editor/recovery.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "core/error.h"
#include "core/signals.h"
#include "editor/editor.h"
#include "level/level.h"
#include "platform/platform.h"
#include "wad/wadfile.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string RecoveryName;  // beside the patch: "<patch without .wad>.autosave.wad"
std::string CopyName;      // its file name alone, for the other places
std::string WrittenName;   // where this edit last wrote its copy
bool Active = false;       // an edit is under way
bool Written = false;      // this edit wrote the recovery file (WrittenName)
bool Pending = false;      // changes since the last copy
Clock::time_point LastChange, PendingSince;
std::chrono::milliseconds IdleDelay(3000), LongestDelay(30000);

constexpr char WadEnding[] = ".wad";
constexpr size_t WadEndingLength = sizeof WadEnding - 1;

bool EndsInWad(const std::string& name) {
  return name.size() >= WadEndingLength &&
         strcasecmp(name.c_str() + name.size() - WadEndingLength, WadEnding) == 0;
}

// "mylevel.wad" -> "mylevel.autosave.wad", "x.pwd" -> "x.pwd.autosave.wad".
std::string RecoveryNameOf(const char* patchname) {
  std::string name = patchname;
  if (EndsInWad(name)) name.resize(name.size() - WadEndingLength);
  return name + ".autosave" + WadEnding;
}

bool Exists(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

// `name` itself, unless it is one of the open WAD files (the copy would be
// refused, as a file being read): then the first of "<name>-2.wad",
// "<name>-3.wad", ... that neither exists nor is open. Empty when none is.
std::string FreeNameFor(const std::string& name) {
  if (!FindOpenWadFile(name.c_str())) return name;
  const std::string stem = name.substr(0, name.size() - WadEndingLength);
  for (int n = 2; n < 1000; n++) {
    std::string other = stem + "-" + std::to_string(n) + WadEnding;
    if (!Exists(other) && !FindOpenWadFile(other.c_str())) return other;
  }
  return std::string();
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the copy this edit wrote. Only a plain file is removed: a device
// or a link named like it is left alone.
void RemoveRecoveryFile() {
  if (!Written) return;
  Written = false;
  struct stat st;
  if (lstat(WrittenName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(WrittenName.c_str());
}

// Writes the copy to the first place that takes it: beside the patch, else
// in the current folder, else in the home folder. A copy written at another
// place before is removed once the new one is in place.
bool WriteCopy() {
  Pending = false;
  const std::string& base = CopyName;
  const char* home = std::getenv("HOME");
  const std::string places[] = {
      RecoveryName, base,
      home && *home ? std::string(home) + (home[strlen(home) - 1] == '/' ? "" : "/") + base
                    : std::string()};
  for (size_t n = 0; n < std::size(places); n++) {
    if (places[n].empty()) continue;
    const std::string name = n == 0 ? places[n] : FreeNameFor(places[n]);
    if (name.empty() || (n > 0 && name == RecoveryName)) continue;
    if (!WriteLevelCopy(name.c_str())) continue;
    if (Written && WrittenName != name) RemoveRecoveryFile();
    WrittenName = name;
    Written = true;
    return true;
  }
  return false;
}

// A fatal error during the edit keeps its unsaved changes: written right
// after the message, before the level is forgotten.
void WriteRecoveryOnFatalError() { WriteRecoveryNow(); }

}  // namespace

void StartRecovery(const char* patchname) {
  AtFatalError(WriteRecoveryOnFatalError, FatalCleanupTime::BeforeBeep);
  const std::string usual = RecoveryNameOf(patchname);
  RecoveryName = FreeNameFor(usual);
  CopyName = FileNamePart(usual);
  Active = true;
  Written = Pending = false;
  struct stat st;
  if (RecoveryName != usual)
    // The user opened the copy of an earlier edit, as they were told to:
    // this edit's copy must not overwrite it, nor be refused.
    std::printf(
        "Recovery file \"%s\" is open as a WAD file: this edit keeps its recovery copy "
        "in \"%s\".\n",
        usual.c_str(), RecoveryName.empty() ? "(no free name)" : RecoveryName.c_str());
  else if (stat(RecoveryName.c_str(), &st) == 0 && S_ISREG(st.st_mode))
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
  std::printf("The unsaved changes of the edit are in \"%s\".\n", WrittenName.c_str());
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
