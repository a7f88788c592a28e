// The program's display backend: the SDL2 window of the module varnel-sdl.so,
// loaded from the program's own folder (the build tree) or, for an installed
// program, from its module folder (lib/varnel/ beside bin/) the first time
// the window, the keyboard, the mouse or the speaker is used. Until then the
// active display is this file's loading table; the first call through it
// loads the module and installs the module's table in its place. A program
// started for a listing or a BUILD thus never maps SDL and its libraries.
// Where the module cannot be loaded the display that is installed instead
// fails to open with the cause, and the rest behaves as the SDL backend does
// without a window: no mouse, no keys (Esc when one is read), and a beep that
// is a silent wait.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/display_module.h"
#include "platform/platform.h"

namespace {

constexpr const char* ModuleName = "varnel-sdl.so";
// The module folder of an installed program, relative to the program's own
// folder (set by the build from the install layout).
#ifdef VARNEL_MODULE_DIR_FROM_PROGRAM
constexpr const char* ModuleDirFromProgram = VARNEL_MODULE_DIR_FROM_PROGRAM;
#else
constexpr const char* ModuleDirFromProgram = "../lib/varnel";
#endif

// The folder of the running program, with a trailing slash; empty if unknown.
std::string ProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string s(path, static_cast<size_t>(n));
  size_t slash = s.rfind('/');
  return slash == std::string::npos ? "" : s.substr(0, slash + 1);
}

// The folder `sub` (relative) of `folder` (ending in '/'), each leading
// "../" of `sub` taking off the last folder of `folder`, so that a message
// names the place plainly: prefix/lib/varnel, not prefix/bin/../lib/varnel.
// The program's folder comes from /proc/self/exe with its links resolved, so
// both name the same folder.
std::string SubFolder(std::string folder, std::string sub) {
  while (sub.compare(0, 3, "../") == 0 && folder.size() > 1) {
    const size_t slash = folder.rfind('/', folder.size() - 2);
    if (slash == std::string::npos) break;
    folder.erase(slash + 1);
    sub.erase(0, 3);
  }
  return folder + sub;
}

// The module's table, or null with `error` saying why it cannot be had. The
// module stays loaded to the end.
const backend::DisplayModule* LoadModule(std::string& error) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    error = std::string("cannot find the folder of the program to load ") + ModuleName;
    return nullptr;
  }
  // Beside the program first (the build tree), then in the module folder
  // when that folder is there: the program is installed, and the error names
  // the module where the installation puts it. Without the folder the error
  // names the module beside the program. Both are absolute paths: the search
  // path of the dynamic loader plays no part.
  std::string path = folder + ModuleName;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load ") + (why ? why : path.c_str());
    const std::string moduleFolder = SubFolder(folder, ModuleDirFromProgram);
    struct stat info;
    if (stat(moduleFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    path = moduleFolder + "/" + ModuleName;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      why = dlerror();
      error = std::string("cannot load ") + (why ? why : path.c_str());
      return nullptr;
    }
  }
  using Entry = const backend::DisplayModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, VARNEL_DISPLAY_MODULE_ENTRY));
  const backend::DisplayModule* table = entry ? entry() : nullptr;
  if (!table) {
    error = path + " has no " VARNEL_DISPLAY_MODULE_ENTRY " table";
    return nullptr;
  }
  if (table->version != backend::DisplayModuleVersion) {
    error = path + " is of another version of the program (table " +
            std::to_string(table->version) + ", wanted " +
            std::to_string(backend::DisplayModuleVersion) + ")";
    return nullptr;
  }
  return table;
}

// Loads the module and installs its table, or the display that is not there
// when it cannot be loaded; returns the display installed. Called once: the
// loading table is no longer active afterwards.
const backend::DisplayModule& Load() {
  std::string error;
  if (const backend::DisplayModule* table = LoadModule(error))
    backend::InstallDisplay(table);
  else
    backend::InstallNoDisplay(error);
  return backend::Display();
}

// The loading table: every entry loads the module and passes the call on,
// except closing, since nothing can be open before the module is loaded.
namespace loading {

bool OpenDisplay(std::string& error) { return Load().openDisplay(error); }
void CloseDisplay() {}
bool MousePresent() { return Load().mousePresent(); }
void ReadMouse(int& x, int& y, int& buttons, bool& inside) {
  Load().readMouse(x, y, buttons, inside);
}
void PlaceMouse(int x, int y) { Load().placeMouse(x, y); }
void SetPointerVisible(bool visible) { Load().setPointerVisible(visible); }
bool KeyWaiting() { return Load().keyWaiting(); }
uint16_t ReadKey() { return Load().readKey(); }
bool KeyShifted() { return Load().keyShifted(); }
void SpeakerTone(unsigned frequency, unsigned milliseconds) {
  Load().speakerTone(frequency, milliseconds);
}

}  // namespace loading

constexpr backend::DisplayModule Loading = {
    backend::DisplayModuleVersion, loading::OpenDisplay, loading::CloseDisplay,
    loading::MousePresent,         loading::ReadMouse,   loading::PlaceMouse,
    loading::SetPointerVisible,    loading::KeyWaiting,  loading::ReadKey,
    loading::KeyShifted,           loading::SpeakerTone,
};

}  // namespace

void UseWindowModule() { backend::InstallDisplay(&Loading); }
