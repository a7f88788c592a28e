// Fatal errors and their clean-ups, the beep, and how the program ends.
#pragma once

// The beep of the PC speaker: 640 Hz for a tenth of a second.
void Beep();

// A fatal error: the message as "Program Error: *** ... ***" on the console,
// a beep, every registered clean-up, and the end of the program with status 5.
[[noreturn]] void ProgError(const char* errstr, ...) __attribute__((format(printf, 1, 2)));

// The clean-ups of a fatal error. Each module registers its own when it
// starts (the WAD files when the first one opens, the level when one is read,
// the recovery copy when an edit starts, the graphics when they open), and
// ProgError runs them in the reverse order of their registration, at the
// time each asked for: what started last is undone first. A clean-up must be
// harmless when its module holds nothing, since a module that started once
// stays registered after it stops (the graphics close, an editing run ends).
// Registering a clean-up again does nothing, so a module may register at
// every start; it keeps its first place and runs once. A clean-up that
// raises a fatal error itself ends the program at once with status 5: none
// is run again.
enum class FatalCleanupTime {
  BeforeMessage,  // what hides the console: the graphics
  BeforeBeep,     // right after the message, what keeps the user's work
  AfterBeep,      // what releases memory, files and temporaries
};
void AtFatalError(void (*cleanup)(), FatalCleanupTime when = FatalCleanupTime::AfterBeep);
// Runs the clean-ups registered for `when`, last registered first. A stop
// that the editor acted on runs those of BeforeMessage, so the console shows
// again before it ends.
void RunFatalCleanups(FatalCleanupTime when);

// How a fatal error finally leaves the process. The program ends with the
// status; a fuzzing harness replaces it in its own build.
[[noreturn]] void ExitProgram(int status);
