// The SDL2 backend's entry points gathered in one table, exported by the
// module varnel-sdl.so that the program loads when the window or the speaker
// is first needed. The module is built with hidden visibility, so these
// addresses are the module's own functions even though the program defines
// the same names (its forwarders to this table).
#include "backend.h"
#include "display_module.h"
#include "platform.h"

extern "C" __attribute__((visibility("default"))) const backend::DisplayModule*
varnel_display_module() {
  static const backend::DisplayModule table = {
      backend::DisplayModuleVersion,
      backend::OpenDisplay,
      backend::CloseDisplay,
      backend::MousePresent,
      backend::ReadMouse,
      backend::PlaceMouse,
      backend::SetPointerVisible,
      KeyWaiting,
      ReadKey,
      KeyShifted,
      SpeakerTone,
  };
  return &table;
}
