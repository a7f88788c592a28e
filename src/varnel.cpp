// Start-up, fatal errors, memory, beep and the command prompt.
#include "varnel.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform.h"

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void Credits(FILE* where) {
  std::fprintf(where, "New Varnel: Varnel, ver %s.\n", VarnelVersion);
  std::fprintf(where, "Written by the Varnel developers.\n");
  std::fprintf(where, "Maintained by the Varnel developers and contributors.\n\n");
}

void ParseArgs(int argc, char* argv[]) {
  if (argc < 2) {
    std::printf("Usage:   %s  <wadfile> [<patchwadfile1> <patchwadfile2> ...]\n",
                argc > 0 && argv[0] ? argv[0] : "varnel");
    std::fflush(stdout);
    ExitProgram(1);
  }
}

// ---------------------------------------------------------------------------
// Beep, fatal errors, memory
// ---------------------------------------------------------------------------

void Beep() { SpeakerTone(640, 100); }

#ifndef VARNEL_FUZZING
void ExitProgram(int status) { std::exit(status); }
#endif

namespace {
// Set while the fatal error's clean-up runs, so that a failure inside the
// clean-up ends the program at once instead of starting it over.
bool InProgError = false;
struct ProgErrorGuard {
  ProgErrorGuard() { InProgError = true; }
  ~ProgErrorGuard() { InProgError = false; }
};
}  // namespace

void ProgError(const char* errstr, ...) {
  if (InProgError) ExitProgram(5);
  {
    ProgErrorGuard guard;
    TermGfx();
    std::fflush(stdout);
    std::printf("\nProgram Error: *** ");
    va_list args;
    va_start(args, errstr);
    std::vprintf(errstr, args);
    va_end(args);
    std::printf(" ***\n");
    std::fflush(stdout);
    Beep();
    ForgetLevelData();
    CloseWadFiles();
    DiscardOutputFiles();
    std::fflush(stdout);
  }
  ExitProgram(5);
}

void* GetMemory(size_t size) {
  if (size == 0) return nullptr;
  void* block = std::malloc(size);
  if (!block) ProgError("out of memory (cannot allocate %zu bytes)", size);
  return block;
}

void* ResizeMemory(void* old, size_t size) {
  if (size == 0) {
    std::free(old);
    return nullptr;
  }
  // On failure the old block is untouched and stays its owner's to release.
  void* block = std::realloc(old, size);
  if (!block) ProgError("out of memory (cannot reallocate %zu bytes)", size);
  return block;
}

void FreeMemory(void* block) { std::free(block); }

// ---------------------------------------------------------------------------
// The command prompt
// ---------------------------------------------------------------------------

void MainLoop() {}
