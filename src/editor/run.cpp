// The editing run behind the EDIT command: loads one level, runs the map
// editor on it in the window, and when the user quits with Q after changing
// something, writes the level as a new patch WAD file and lays that file over
// the master directory, so that every later command sees the edited level.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/signals.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "editor/problems.h"
#include "editor/recovery.h"
#include "level/level.h"
#include "level/textures.h"
#include "wad/masterdir.h"
#include "wad/output.h"

namespace {

// The names of the patch files this program saved. The record of an opened
// WAD file borrows its name for as long as the program runs, and the command
// line that held the typed name is overwritten by the next command, so each
// saved run keeps its own copy here, reachable until the program ends.
struct SavedName {
  SavedName* next;
  char* name;
};
SavedName* SavedNames = nullptr;

}  // namespace

namespace {
// The patch file of the edit under way, whether Ctrl-S wrote it, and the
// level's count of changes right after it did.
const char* EditFile = nullptr;
bool SavedInPlace = false;
unsigned EditsAtSave = 0;

// Whether the patch can be made where it is named, tried as the save makes
// it: a temporary file beside it, removed at once. A device is written in
// place and is not tried. Otherwise one line says why, and nothing is edited
// that would be lost at the save.
bool PatchCanBeWritten(const char* dest) {
  struct stat st;
  const bool exists = stat(dest, &st) == 0;
  if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
  errno = 0;
  FILE* probe = exists && S_ISDIR(st.st_mode) ? nullptr : CreateOutputFile(dest, false);
  if (probe) {
    DiscardOutputFile(probe);
    return true;
  }
  // A folder named as the patch, or a name ending in "/", sets no error.
  const int error = errno ? errno : EISDIR;
  std::printf("[Cannot write \"%s\": %s.]\n", dest, std::strerror(error));
  return false;
}
}  // namespace

void SaveLevelInPlace() {
  if (!EditFile) return;
  SaveLevelData(EditFile);
  PrintCheckAfterSave();
  SavedInPlace = true;
  EditsAtSave = LevelEdits();
}

const char* SavedInPlaceTo() {
  return EditFile && SavedInPlace && !MadeChanges && LevelEdits() == EditsAtSave ? EditFile
                                                                                 : nullptr;
}

void EditLevel(int16_t game, int16_t level, const char* dest, bool empty) {
  if (!PatchCanBeWritten(dest)) return;
  const size_t length = strlen(dest) + 1;
  char* outfile = static_cast<char*>(GetMemory(length));
  memcpy(outfile, dest, length);

  // A stop signal during the edit is acted on by the editor, which keeps
  // the unsaved changes in the recovery copy first.
  DeferStopSignals(true);
  EditFile = outfile;
  SavedInPlace = false;
  if (empty)
    StartEmptyLevel(game, level);
  else
    ReadLevelData(game, level);
  ReadTextureNames();
  ForgetProblems();
  StartRecovery(outfile);
  InitGfx();
  CheckMouseDriver();  // anew for every run, once the window is open
  EditorLoop();
  TermGfx();

  const bool save = SaveChanges && MadeChanges;
  if (!SaveChanges)
    printf("Editing aborted...\n");
  else if (!MadeChanges)
    printf("No changes made, file \"%s\" not saved.\n", outfile);
  else {
    SaveLevelData(outfile);
    PrintCheckAfterSave();
  }

  // The edit is over: what it changed is saved or abandoned.
  EndRecovery();
  EditFile = nullptr;

  // The level is forgotten before the new file is opened, so the overlay
  // never meets loaded level data.
  ForgetLevelData();
  DeferStopSignals(false);

  // A file saved by Ctrl-S is laid over the master directory also when the
  // edit ended without saving again, so the two never disagree.
  if (save || SavedInPlace) {
    auto* saved = static_cast<SavedName*>(GetMemory(sizeof(SavedName)));
    saved->next = SavedNames;
    saved->name = outfile;
    SavedNames = saved;
    OpenPatchWad(outfile, empty);
  } else {
    FreeMemory(outfile);
  }
}
