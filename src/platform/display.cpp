// The active display backend, and the keyboard and speaker calls of
// platform.h made through it. The graphics and mouse services call the same
// table (graphics.cpp, mousedriver.cpp).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

const backend::DisplayModule* Active = nullptr;

// The display that is not there (InstallNoDisplay).
std::string NoDisplayReason;
// Its pause in a key test: one 60 Hz frame, as the window's without a display.
constexpr std::chrono::microseconds IdleFrame(16667);

bool NoDisplayOpen(std::string& error) {
  error = NoDisplayReason;
  return false;
}
void NoDisplayClose() {}
bool NoDisplayMouse() { return false; }
void NoDisplayReadMouse(int& x, int& y, int& buttons, bool& inside) {
  x = y = buttons = 0;
  inside = false;
}
void NoDisplayPlaceMouse(int, int) {}
void NoDisplayPointer(bool) {}
bool NoDisplayKeyWaiting() {
  std::this_thread::sleep_for(IdleFrame);
  return false;
}
uint16_t NoDisplayReadKey() { return KeyEsc; }
bool NoDisplayKeyShifted() { return false; }
void NoDisplayTone(unsigned, unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

constexpr backend::DisplayModule NoDisplay = {
    backend::DisplayModuleVersion,
    NoDisplayOpen,
    NoDisplayClose,
    NoDisplayMouse,
    NoDisplayReadMouse,
    NoDisplayPlaceMouse,
    NoDisplayPointer,
    NoDisplayKeyWaiting,
    NoDisplayReadKey,
    NoDisplayKeyShifted,
    NoDisplayTone,
};

}  // namespace

namespace backend {

void InstallDisplay(const DisplayModule* table) { Active = table; }

void InstallNoDisplay(const std::string& why) {
  NoDisplayReason = why;
  Active = &NoDisplay;
}

const DisplayModule& Display() {
  if (!Active) {
    std::fprintf(stderr, "\nvarnel: the display is used before a display backend is installed\n");
    std::fflush(stderr);
    std::abort();
  }
  return *Active;
}

}  // namespace backend

bool KeyWaiting() { return backend::Display().keyWaiting(); }

uint16_t ReadKey() { return backend::Display().readKey(); }

bool KeyShifted() { return backend::Display().keyShifted(); }

void SpeakerTone(unsigned frequency, unsigned milliseconds) {
  backend::Display().speakerTone(frequency, milliseconds);
}
