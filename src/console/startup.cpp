// Start-up: the banner and the command line's options and arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "core/error.h"

namespace {
constexpr const char* VersionLine = "New Varnel: Varnel, ver %s.\n";
}  // namespace

void Credits(FILE* where) {
  std::fprintf(where, VersionLine, VarnelVersion);
  std::fprintf(where, "Written by the Varnel developers.\n");
  std::fprintf(where, "Maintained by the Varnel developers and contributors.\n\n");
}

namespace {
// The usage line: on standard output when asked for (--help), on standard
// error when the command line is wrong, so that it stays out of what a
// script takes from standard output.
void Usage(FILE* where, int argc, char* argv[]) {
  std::fprintf(where, "Usage:   %s  <wadfile> [<patchwadfile1> <patchwadfile2> ...]\n",
               argc > 0 && argv[0] ? argv[0] : "varnel");
}
}  // namespace

bool CheckOption = false;

// Every argument that starts with "-" is an option, wherever it stands, so a
// WAD file whose name starts with "-" is named with its folder: ./-x.wad.
// --help and --version answer and end the program with status 0, before the
// banner; --check is taken out of the arguments; any other option is a
// mistake in the command line, answered with the usage and status 1, before
// anything is opened.
void ParseOptions(int& argc, char* argv[]) {
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (arg[0] != '-') continue;
    if (std::strcmp(arg, "--check") == 0) {
      CheckOption = true;
      for (int j = i; j < argc; j++) argv[j] = argv[j + 1];  // argv[argc] is nullptr
      argc--;
      i--;
      continue;
    }
    if (std::strcmp(arg, "--help") == 0) {
      Usage(stdout, argc, argv);
      std::printf(
          "\n"
          "Opens the main WAD file, lays the patch WAD files over it in the order\n"
          "given, and reads commands at the prompt (? lists them). A WAD file whose\n"
          "name starts with \"-\" is named with its folder, as in ./-x.wad.\n"
          "\n"
          "  --check    check the levels of the patch WAD files (of the main WAD\n"
          "             when none is named) instead of reading commands, and end\n"
          "             with status 0, or 3 when a level has an error\n"
          "  --help     show this text and end\n"
          "  --version  show the version and end\n"
          "\n"
          "The manual page varnel(6) describes the commands, the editor's keys and\n"
          "mouse, the environment variables and the exit statuses.\n");
      std::fflush(stdout);
      std::exit(0);
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::printf(VersionLine, VarnelVersion);
      std::fflush(stdout);
      std::exit(0);
    }
    std::fprintf(stderr, "Unknown option \"%s\" (a WAD file of that name is written ./%s).\n", arg,
                 arg);
    Usage(stderr, argc, argv);
    std::exit(1);
  }
}

void ParseArgs(int argc, char* argv[]) {
  if (argc < 2) {
    std::fflush(stdout);  // the banner before the usage where both go to one place
    Usage(stderr, argc, argv);
    ExitProgram(1);
  }
}
