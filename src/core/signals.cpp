// Stop signals: the handler, deferring a stop while the editor runs, and the
// table of temporary file names that a stop removes.
#include "core/signals.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "platform/platform.h"

namespace {
// While set, a stop is only recorded in PendingStop and the handler returns.
volatile sig_atomic_t DeferStops = 0;
volatile sig_atomic_t PendingStop = 0;
bool StopHandlersInstalled = false;

void OnStopSignal(int sig) {
  if (DeferStops) {
    PendingStop = sig;
    return;
  }
  StopCleanup();
  StopBySignal(sig);
}
}  // namespace

void InstallStopHandlers() {
  StopHandlersInstalled = true;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  // The handler returns only while stops are deferred: then a read or a
  // wait it interrupted goes on instead of failing (a console write to a
  // pipe, say). Waits with a timeout (poll, the window's event wait) return
  // early all the same, and their callers look for the stop.
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  // While one stop is handled, another one waits: the clean-up runs once.
  for (int sig : StopSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : StopSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

// The clean-up of a stop signal runs inside the handler, so it is not one of
// the registered fatal-error clean-ups: those print, close streams and free
// memory, none of which is safe in a handler. It removes the temporaries by
// their names only and puts the terminal back, both async-signal-safe.
void StopCleanup() {
  RemoveTempSlotFiles();
  RestoreConsoleMode();
}

void StopBySignal(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);                                // pending while blocked (inside the handler) ...
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // ... delivered here
  _exit(128 + sig);                          // a signal whose default action is not to end
}

void BlockStopSignals(sigset_t* saved) {
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : StopSignals) sigaddset(&stops, sig);
  sigprocmask(SIG_BLOCK, &stops, saved);
}

void RestoreStopSignals(const sigset_t* saved) { sigprocmask(SIG_SETMASK, saved, nullptr); }

void DeferStopSignals(bool defer) {
  if (defer && !StopHandlersInstalled) InstallStopHandlers();
  DeferStops = defer;
  if (!defer && PendingStop) EndByDeferredStop(PendingStop);
}

int PendingStopSignal() { return PendingStop; }

void EndByDeferredStop(int sig) {
  RunFatalCleanups(FatalCleanupTime::BeforeMessage);
  std::fflush(stdout);
  // From here a second stop ends the program through the handler, which
  // does the same clean-up.
  DeferStops = 0;
  StopCleanup();
  StopBySignal(sig);
}

namespace {
// Slots change only while the stop signals are blocked, so the handler never
// sees one half made.
constexpr int MaxTempFiles = 8;
struct TempFile {
  volatile sig_atomic_t used;
  char path[PATH_MAX];
};
TempFile TempFiles[MaxTempFiles];
}  // namespace

int TakeTempSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < MaxTempFiles; i++) {
    if (TempFiles[i].used) continue;
    std::memcpy(TempFiles[i].path, path.c_str(), path.size() + 1);
    TempFiles[i].used = 1;
    return i;
  }
  return -1;
}

void FreeTempSlot(int slot) {
  if (slot >= 0 && slot < MaxTempFiles) TempFiles[slot].used = 0;
}

void RemoveTempSlotFiles() {
  for (TempFile& temp : TempFiles)
    if (temp.used) unlink(temp.path);
}
