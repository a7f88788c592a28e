// The SDL2 window backend (being built: the window does not open yet).
#include <SDL.h>

#include <chrono>
#include <thread>

#include "backend.h"
#include "platform.h"

namespace backend {
bool OpenDisplay(std::string& error) {
  error = "the window is not available yet";
  return false;
}
void CloseDisplay() {}
bool MousePresent() { return false; }
void ReadMouse(int& x, int& y, int& buttons) { x = y = buttons = 0; }
void PlaceMouse(int, int) {}
void SetPointerVisible(bool) {}
}  // namespace backend

bool KeyWaiting() { return false; }
uint16_t ReadKey() { return KeyEsc; }
void SpeakerTone(unsigned, unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
