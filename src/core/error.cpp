// Fatal errors: the message, the beep, the registered clean-ups, the end.
#include "core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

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

// The registered clean-ups, in the order of registration. A fixed table: a
// fatal error may be running out of memory, and a registration never
// allocates. The program has a handful of modules; the room is generous.
struct FatalCleanup {
  void (*run)();
  FatalCleanupTime when;
};
constexpr int MaxFatalCleanups = 32;
FatalCleanup FatalCleanups[MaxFatalCleanups];
int NumFatalCleanups = 0;

}  // namespace

void RunFatalCleanups(FatalCleanupTime when) {
  for (int i = NumFatalCleanups - 1; i >= 0; i--)
    if (FatalCleanups[i].when == when) FatalCleanups[i].run();
}

void AtFatalError(void (*cleanup)(), FatalCleanupTime when) {
  for (int i = 0; i < NumFatalCleanups; i++)
    if (FatalCleanups[i].run == cleanup) return;
  if (NumFatalCleanups == MaxFatalCleanups) ProgError("too many fatal-error clean-ups");
  FatalCleanups[NumFatalCleanups++] = {cleanup, when};
}

void ProgError(const char* errstr, ...) {
  if (InProgError) ExitProgram(5);
  {
    ProgErrorGuard guard;
    RunFatalCleanups(FatalCleanupTime::BeforeMessage);
    std::fflush(stdout);
    std::printf("\nProgram Error: *** ");
    va_list args;
    va_start(args, errstr);
    std::vprintf(errstr, args);
    va_end(args);
    std::printf(" ***\n");
    std::fflush(stdout);
    RunFatalCleanups(FatalCleanupTime::BeforeBeep);
    Beep();
    RunFatalCleanups(FatalCleanupTime::AfterBeep);
    std::fflush(stdout);
  }
  ExitProgram(5);
}
