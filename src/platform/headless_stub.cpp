// Placeholder for the headless backend's test interface.
// (Skeleton: to be replaced by the platform layer.)
#include "headless.h"

namespace headless {
void Reset() {}
void PushKey(uint16_t) {}
void PushKeys(const std::string&) {}
void PushMouse(int, int, int) {}
bool QueueEmpty() { return true; }
void SetMousePresent(bool) {}
void SetOpenFailure(const char*) {}
int BeepCount() { return 0; }
int MouseShowLevel() { return 0; }
bool GraphicsOpen() { return false; }
bool SavePng(const std::string&) { return false; }
}  // namespace headless
