// Varnel's entry point: options, banner, command line, WAD files, prompt, clean end.
#include "varnel.h"

int main(int argc, char* argv[]) {
  ParseOptions(argc, argv);
  Credits(stdout);
  ParseArgs(argc, argv);
  OpenWadFiles(argc - 1, argv + 1);
  MainLoop();
  CloseWadFiles();
  return 0;
}
