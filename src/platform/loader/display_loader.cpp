// The program's display backend: forwards to the SDL2 backend in the module
// varnel-sdl.so, loaded from the program's own folder (the build tree) or,
// for an installed program, from its module folder (lib/varnel/ beside
// bin/) the first time the
// window, the keyboard, the mouse or the speaker is used. A program started
// for a listing or a BUILD thus never maps SDL and its libraries. Where the
// module cannot be loaded the display fails to open with the cause, and the
// rest behaves as the SDL backend does without a window: no mouse, no keys
// (Esc when one is read), and a beep that is a silent wait.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "backend.h"
#include "display_module.h"
#include "platform.h"

namespace {

constexpr const char* ModuleName = "varnel-sdl.so";
// The module folder of an installed program, relative to the program's own
// folder (set by the build from the install layout).
#ifdef VARNEL_MODULE_DIR_FROM_PROGRAM
constexpr const char* ModuleDirFromProgram = VARNEL_MODULE_DIR_FROM_PROGRAM;
#else
constexpr const char* ModuleDirFromProgram = "../lib/varnel";
#endif
// The SDL backend's pause between polls without a window: one 60 Hz frame.
constexpr std::chrono::microseconds IdleFrame(16667);

const backend::DisplayModule* Module = nullptr;
bool Tried = false;
std::string LoadError;

// The folder of the running program, with a trailing slash; empty if unknown.
std::string ProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string s(path, static_cast<size_t>(n));
  size_t slash = s.rfind('/');
  return slash == std::string::npos ? "" : s.substr(0, slash + 1);
}

// The module's table, loading it on the first call; null (with LoadError
// saying why) when it cannot be had. The module stays loaded to the end.
const backend::DisplayModule* Load() {
  if (Tried) return Module;
  Tried = true;
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    LoadError = std::string("cannot find the folder of the program to load ") + ModuleName;
    return nullptr;
  }
  // Beside the program first; the module folder only when the module is
  // there, so that the error names the module beside the program when
  // neither is found. Both are absolute paths: the search path of the
  // dynamic loader plays no part.
  std::string path = folder + ModuleName;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    LoadError = std::string("cannot load ") + (why ? why : path.c_str());
    const std::string installed = folder + ModuleDirFromProgram + "/" + ModuleName;
    if (access(installed.c_str(), F_OK) != 0) return nullptr;
    path = installed;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      why = dlerror();
      LoadError = std::string("cannot load ") + (why ? why : path.c_str());
      return nullptr;
    }
  }
  using Entry = const backend::DisplayModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, VARNEL_DISPLAY_MODULE_ENTRY));
  const backend::DisplayModule* table = entry ? entry() : nullptr;
  if (!table) {
    LoadError = path + " has no " VARNEL_DISPLAY_MODULE_ENTRY " table";
    return nullptr;
  }
  if (table->version != backend::DisplayModuleVersion) {
    LoadError = path + " is of another version of the program (table " +
                std::to_string(table->version) + ", wanted " +
                std::to_string(backend::DisplayModuleVersion) + ")";
    return nullptr;
  }
  Module = table;
  return Module;
}

}  // namespace

namespace backend {

bool OpenDisplay(std::string& error) {
  if (const DisplayModule* m = Load()) return m->openDisplay(error);
  error = LoadError;
  return false;
}

void CloseDisplay() {
  if (Module) Module->closeDisplay();  // nothing can be open before it is loaded
}

bool MousePresent() {
  const DisplayModule* m = Load();
  return m && m->mousePresent();
}

void ReadMouse(int& x, int& y, int& buttons) {
  if (const DisplayModule* m = Load()) return m->readMouse(x, y, buttons);
  x = y = buttons = 0;
}

void PlaceMouse(int x, int y) {
  if (const DisplayModule* m = Load()) m->placeMouse(x, y);
}

void SetPointerVisible(bool visible) {
  if (const DisplayModule* m = Load()) m->setPointerVisible(visible);
}

}  // namespace backend

bool KeyWaiting() {
  if (const backend::DisplayModule* m = Load()) return m->keyWaiting();
  std::this_thread::sleep_for(IdleFrame);
  return false;
}

uint16_t ReadKey() {
  if (const backend::DisplayModule* m = Load()) return m->readKey();
  return KeyEsc;
}

bool KeyShifted() {
  if (const backend::DisplayModule* m = Load()) return m->keyShifted();
  return false;
}

void SpeakerTone(unsigned frequency, unsigned milliseconds) {
  if (const backend::DisplayModule* m = Load()) return m->speakerTone(frequency, milliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
