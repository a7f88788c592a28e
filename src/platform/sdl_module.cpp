// The SDL2 backend's display table. The module varnel-sdl.so exports it as
// its only symbol, for the program to load when the window or the speaker is
// first needed; the window tests and benchmarks, linked with the backend
// itself, install it directly.
#include "platform/display_module.h"
#include "platform/sdl_backend.h"

extern "C" __attribute__((visibility("default"))) const backend::DisplayModule*
varnel_display_module() {
  static constexpr backend::DisplayModule table = {
      backend::DisplayModuleVersion,
      sdl::OpenDisplay,
      sdl::CloseDisplay,
      sdl::MousePresent,
      sdl::ReadMouse,
      sdl::PlaceMouse,
      sdl::SetPointerVisible,
      sdl::KeyWaiting,
      sdl::ReadKey,
      sdl::KeyShifted,
      sdl::SpeakerTone,
  };
  return &table;
}
