// The part every libFuzzer harness shares: how a fatal error leaves a run,
// the harness's own scratch folder and the program's standard streams.
//
// ProgError has run the clean-ups the modules registered (AtFatalError) by
// the time it calls ExitProgram (level data forgotten, WAD files closed,
// output temporaries removed, for each module a run has started), so a fatal
// error is an ordinary end of a run: ExitProgram throws, and the harness
// catches it and goes on with the next input. The registrations last for the
// whole process, as in the program.
#pragma once

#include <sanitizer/lsan_interface.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "core/memory.h"
#include "drivers.h"

struct FatalExit {
  int status;
};

void ExitProgram(int status) { throw FatalExit{status}; }

// PLAY never starts an engine in a fuzz run; the command vector is read
// through, so that a broken one shows up under the sanitizers.
void RunEngine(char* const argv[]) {
  size_t length = 0;
  for (char* const* word = argv; *word; word++) length += std::strlen(*word);
  if (length == 0) std::abort();
}

// The program's heap blocks, followed through the hooks its GetMemory,
// ResizeMemory and FreeMemory call in the fuzzing build (declared in
// core/memory.h). A fatal error in the program ends the process, so a block held
// in a local variable at that moment is no leak there; here the exception
// unwinds past it. The blocks a fatal run made and did not release are
// therefore not reported as leaks (they are not freed either: some are still
// held by the program's globals, such as the names of saved patch files).
// Blocks still held after a run that ended normally are left for the leak
// checker.
namespace harness {
inline std::unordered_set<void*>& Blocks() {
  static auto* blocks = new std::unordered_set<void*>;
  return *blocks;
}
}  // namespace harness

void FuzzBlockMade(void* block) { harness::Blocks().insert(block); }
void FuzzBlockGone(void* block) { harness::Blocks().erase(block); }

namespace harness {

// Makes sure at start-up that the program's allocator reports to the hooks
// above: a build in which it did not would report every fatal run as leaking.
inline void CheckBlockHooks() {
  void* block = GetMemory(16);
  bool followed = Blocks().count(block) == 1;
  block = ResizeMemory(block, 32);
  followed = followed && Blocks().count(block) == 1;
  FreeMemory(block);
  followed = followed && Blocks().count(block) == 0;
  if (!followed) fuzzdrv::Finding("the program's heap blocks are not reported to the harness");
}

// A scratch folder of this process, on a memory file system when there is
// one.
inline const std::filesystem::path& Dir() {
  static std::filesystem::path dir = [] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string templ = base + "/varnel_fuzz_XXXXXX";
    if (!mkdtemp(templ.data())) fuzzdrv::Finding("cannot make a scratch folder");
    // Removed when the process ends normally (a finding keeps it to look at).
    // The name is kept where no static destructor reaches it.
    static const std::string* made = new std::string(templ);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*made, ec);
    });
    return std::filesystem::path(templ);
  }();
  return dir;
}

// The leak check runs when the harness ends, before the program's static
// objects are destroyed: what they hold for the whole run (the names of the
// patch files saved, which the records of open WAD files borrow) is held,
// not lost.
inline void CheckLeaksBeforeStaticsGo() {
  std::atexit([] { __lsan_do_leak_check(); });
}

// The console output of the program goes nowhere; the fuzzer reports on
// standard error.
// VARNEL_FUZZ_VERBOSE=1 keeps it on the terminal, to look at one input.
inline void QuietStdout() {
  if (std::getenv("VARNEL_FUZZ_VERBOSE")) return;
  if (!std::freopen("/dev/null", "w", stdout)) fuzzdrv::Finding("cannot silence stdout");
}

// What every harness does once before its first input: console output
// silenced, the scripted display (a beep is counted, not played), memory
// running out as the program's fatal error (as main() has it; the fuzzer's
// sanitizer reports exhausted memory before the handler would run), the leak
// check before statics go, the scratch folder, and the check that the
// program reports its heap blocks.
inline void Initialize() {
  QuietStdout();
  headless::Reset();
  InstallOutOfMemoryHandler();
  CheckLeaksBeforeStaticsGo();
  Dir();
  CheckBlockHooks();
}

// Runs one input; returns true when it ended in a fatal error.
template <typename F>
bool RunOne(F&& run) {
  bool fatal = false;
  Blocks().clear();  // what earlier runs kept is theirs
  try {
    run();
  } catch (const FatalExit& e) {
    if (e.status != 5)
      fuzzdrv::Finding("the program ended with status " + std::to_string(e.status));
    fatal = true;
  }
  fuzzdrv::ResetProgramState();
  if (fatal) {
    for (void* block : Blocks()) __lsan_ignore_object(block);
    Blocks().clear();
  }
  return fatal;
}

}  // namespace harness
