// The display backend's entry points: one table of function pointers that
// each backend fills (the SDL2 window in sdl_module.cpp, the scripted
// headless display in headless.cpp) and the platform layer's shared code
// calls through. One table is active at a time:
// - the program installs its loader's table at start-up
//   (loader/display_loader.cpp), which on first use loads the module
//   varnel-sdl.so and installs the module's table, so that starting the
//   program for a listing or a BUILD does not map SDL and the many libraries
//   SDL depends on;
// - the tests install the headless table (headless::Reset);
// - programs linked with the SDL backend itself (the window tests and
//   benchmarks) install varnel_display_module()'s table.
// Nothing outside src/platform/ and the tests of the backends includes this
// header.
#pragma once

#include <cstdint>
#include <string>

namespace backend {

// Raised whenever the table changes, so that a stale module is refused.
inline constexpr uint32_t DisplayModuleVersion = 3;

struct DisplayModule {
  uint32_t version;
  // Opens the display for the 640x480 frame. On failure returns false and
  // puts a description of the cause in `error`.
  bool (*openDisplay)(std::string& error);
  void (*closeDisplay)();  // harmless when nothing is open
  // Mouse: whether a pointing device is there, the current position (640x480
  // pixels), button bits and whether the pointer is over the window (one that
  // left it keeps the last position it had there), placing the pointer, and
  // showing or hiding it.
  bool (*mousePresent)();
  void (*readMouse)(int& x, int& y, int& buttons, bool& inside);
  void (*placeMouse)(int x, int y);
  void (*setPointerVisible)(bool visible);
  // Keyboard and speaker, as KeyWaiting, ReadKey and SpeakerTone in
  // platform.h describe them.
  bool (*keyWaiting)();
  uint16_t (*readKey)();
  bool (*keyShifted)();
  void (*speakerTone)(unsigned frequency, unsigned milliseconds);
};

// Makes `table` the active display; the caller keeps it alive to the end.
void InstallDisplay(const DisplayModule* table);
// Makes the active display one that is not there: opening it fails with
// `why`, there is no mouse, a key test sleeps one frame and finds nothing, a
// key read gives Esc, and a tone is a silent wait of its length.
void InstallNoDisplay(const std::string& why);
// The active display. Using the display before any table is installed is a
// fault in how the program was put together: it ends the program with a
// message saying so.
const DisplayModule& Display();

}  // namespace backend

// The name of the module's exported function, and its type.
#define VARNEL_DISPLAY_MODULE_ENTRY "varnel_display_module"
extern "C" const backend::DisplayModule* varnel_display_module();
