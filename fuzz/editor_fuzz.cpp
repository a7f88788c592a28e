// Fuzzes the map editor over a fuzzed level, as EDIT runs it: drawing,
// picking, inserting, deleting and dragging, the property editors, undo,
// redo and saving, whatever the indices in the level's records say. The
// input is a main WAD (optionally with patch WADs, separated by
// "\n#PATCH#\n"), then "\n#KEYS#\n" and the session's keys and mouse moves
// (fuzz/drivers.h, EditorSession).
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = harness::Dir();
  harness::RunOne([&] { fuzzdrv::RunEditor(data, size, dir); });
  fuzzdrv::CheckEditorAftermath(dir);
  return 0;
}
