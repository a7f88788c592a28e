#include "console/checks.h"
#include "console/console.h"
#include "core/memory.h"
#include "core/signals.h"
#include "platform/platform.h"
#include "wad/masterdir.h"
// Varnel's entry point: the window module as the display, memory running out
// as a fatal error, options, banner, command line, WAD files, prompt, clean
// end.

int main(int argc, char* argv[]) {
  UseWindowModule();
  InstallOutOfMemoryHandler();
  ParseOptions(argc, argv);
  InstallStopHandlers();
  Credits(stdout);
  ParseArgs(argc, argv);
  OpenWadFiles(argc - 1, argv + 1);
  if (CheckOption) {
    const int status = CheckLevelsOfWads();
    CloseWadFiles();
    return status;
  }
  MainLoop();
  CloseWadFiles();
  return 0;
}
