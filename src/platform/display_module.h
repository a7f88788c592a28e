// The entry points of the SDL2 backend as the program finds them in the
// separately built module varnel-sdl.so: one table of function pointers,
// returned by the module's only exported function. The program loads the
// module on first use, so that starting it for a listing or a BUILD does not
// map SDL and the many libraries SDL depends on.
#pragma once

#include <cstdint>
#include <string>

namespace backend {

// Raised whenever the table changes, so that a stale module is refused.
inline constexpr uint32_t DisplayModuleVersion = 2;

struct DisplayModule {
  uint32_t version;
  bool (*openDisplay)(std::string& error);
  void (*closeDisplay)();
  bool (*mousePresent)();
  void (*readMouse)(int& x, int& y, int& buttons);
  void (*placeMouse)(int x, int y);
  void (*setPointerVisible)(bool visible);
  bool (*keyWaiting)();
  uint16_t (*readKey)();
  bool (*keyShifted)();
  void (*speakerTone)(unsigned frequency, unsigned milliseconds);
};

}  // namespace backend

// The name of the module's exported function, and its type.
#define VARNEL_DISPLAY_MODULE_ENTRY "varnel_display_module"
extern "C" const backend::DisplayModule* varnel_display_module();
