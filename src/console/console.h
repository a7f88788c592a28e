// Start-up and the command prompt.
#pragma once

#include <cstdio>

inline constexpr const char* VarnelVersion = "4.00";

void Credits(FILE* where);  // the banner
// The options (--help, --version, and any other is refused), before
// anything is opened; then the arguments: at least a main WAD.
void ParseOptions(int argc, char* argv[]);
void ParseArgs(int argc, char* argv[]);
// The prompt: reads and runs commands until QUIT or the end of input.
void MainLoop();
