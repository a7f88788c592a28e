// Varnel's entry point: the window module as the display, options, banner,
// command line, WAD files, prompt, clean end.
#include "platform.h"
#include "varnel.h"

int main(int argc, char* argv[]) {
  UseWindowModule();
  ParseOptions(argc, argv);
  InstallStopHandlers();
  Credits(stdout);
  ParseArgs(argc, argv);
  OpenWadFiles(argc - 1, argv + 1);
  MainLoop();
  CloseWadFiles();
  return 0;
}
