// Start-up and the command prompt.
#pragma once

#include <cstdio>
#include <span>

inline constexpr const char* VarnelVersion = "4.00";

void Credits(FILE* where);  // the banner
// The options (--help, --version, --check, and any other is refused), before
// anything is opened; --check is taken out of argc and argv and sets
// CheckOption. Then the arguments: at least a main WAD.
void ParseOptions(int& argc, char* argv[]);
extern bool CheckOption;
void ParseArgs(int argc, char* argv[]);
// The prompt: reads and runs commands until QUIT or the end of input.
void MainLoop();

// One command of the prompt: its full word and its shortest form (either
// one typed in any case), what it does with the words typed after it (ended
// by nullptr), and its lines of the help. Those of EDIT and PLAY name the
// level otherwise with a DOOM II main WAD. Adding a command is adding its
// row to the table in console/prompt.cpp.
struct PromptCommand {
  const char* word;
  const char* shortest;
  void (*run)(char* words[]);
  bool quits;           // the prompt ends after it
  const char* help;     // its help lines, each ended by '\n'; nullptr: not in the help
  const char* mapHelp;  // those with a DOOM II main WAD, when they differ; else nullptr
};
// The commands in the order of the help.
std::span<const PromptCommand> PromptCommandTable();
// The command `word` (in upper case) names, by its full word or shortest
// form; nullptr for none.
const PromptCommand* FindPromptCommand(const char* word);
