// Stop signals. SIGINT, SIGTERM and SIGHUP end the program as they would
// have ended it (a status of 128 + the signal number), but first the
// temporary files are removed and the terminal is put back in the mode it
// had, if Varnel changed it. The handler is made of the two pieces below,
// so that code which must finish something first (say, a recovery file) can
// hold the signals back with BlockStopSignals and then, when one came, call
// them itself.
#pragma once

#include <signal.h>

#include <string>

inline constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Installs the handler for each stop signal, at start-up. A signal ignored
// when the program starts (as under nohup) stays ignored.
void InstallStopHandlers();
// The clean-up of a stop: removes every temporary file named in the table
// below and restores the terminal's mode. Async-signal-safe: no stdio, no
// allocation. It is kept apart from the fatal error's clean-ups
// (AtFatalError), which print, close streams and free memory and so cannot
// run in a handler.
void StopCleanup();
// Ends the program by `sig` with its default action, as though no handler
// had been installed. Async-signal-safe.
[[noreturn]] void StopBySignal(int sig);
// Holds the stop signals back until RestoreStopSignals puts the old signal
// mask back; a stop signal sent meanwhile is delivered then.
void BlockStopSignals(sigset_t* saved);
void RestoreStopSignals(const sigset_t* saved);
// While the editor runs, a stop is deferred: the handler only records the
// signal and returns (the interrupted read or wait goes on), and the editor,
// which looks at least once per display frame (StopIfSignalled), writes its
// recovery copy and then ends the program as the signal would
// (EndByDeferredStop). DeferStopSignals(false) acts on a stop that came while
// deferred. Deferring installs the handlers if start-up has not.
void DeferStopSignals(bool defer);
int PendingStopSignal();  // the deferred signal, 0 for none
// Ends the program by a deferred stop, outside the handler: the clean-ups
// that hide the console (the window) run, the console output is flushed,
// then the stop's clean-up and the signal's own end.
[[noreturn]] void EndByDeferredStop(int sig);

// The names of temporary files that a stop removes: a fixed table, which
// the handler can read without allocating. Take a slot with the stop
// signals blocked (BlockStopSignals), right after making the file, so that a
// stop never leaves it behind. TakeTempSlot gives -1 when every slot is
// taken or the name is too long for any file system call.
int TakeTempSlot(const std::string& path);
void FreeTempSlot(int slot);
// Removes every file named in the table, leaving the table as it is.
// Async-signal-safe.
void RemoveTempSlotFiles();
