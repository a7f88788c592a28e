// Test support: the program's global state put back as it is at start-up,
// whatever a previous test left behind.
#pragma once

#include "editor/mouse.h"
#include "level/level.h"
#include "platform/headless.h"
#include "wad/masterdir.h"
#include "wad/output.h"

namespace fixture {

// The headless display with no scripted input and a fresh screen, no level,
// no open WAD file, no output file half written, the keyboard pointer in
// place of the mouse.
inline void ResetProgramState() {
  headless::Reset();
  ForgetLevelData();
  CloseWadFiles();
  DiscardOutputFiles();
  UseMouse = 0;
}

}  // namespace fixture
