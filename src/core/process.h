// Running another program as a child: the node builder, a DOOM engine. It is
// started from an argument vector (no shell between), with standard input
// from /dev/null, its output silenced or passed through, within an optional
// time limit, and with a rule for the stop signals that arrive while it runs.
// The caller waits for it and is told how it ended.
#pragma once

// The child's standard output and standard error.
enum class ChildOutput {
  Silenced,  // to /dev/null
  Passed,    // ours
};

// What a stop signal (SIGINT, SIGTERM, SIGHUP; core/signals.h) does while the
// child runs.
enum class ChildStops {
  // The child is killed and waited for; then the signal takes its course.
  // One whose action is the default ends the program, the temporary files
  // removed first (StopCleanup); one with a handler reaches the handler, and
  // the run ends as Stopped. A stop that was ignored stays ignored.
  KillChild,
  // SIGINT and SIGQUIT, which the keys Ctrl-C and Ctrl-\ send to the whole
  // foreground of the terminal, are meant for the child alone: ignored here
  // while it runs. SIGTERM and SIGHUP act as anywhere else in the program
  // (the stop handlers end it; the child is left running).
  IgnoreTerminalKeys,
  // As IgnoreTerminalKeys for the keys typed into the terminal (told by the
  // signal coming from the terminal, not from a process), but every other
  // stop (SIGTERM, SIGHUP, SIGINT sent by a process) is passed on to the
  // child, which is waited for until it ends; then the stop takes its course
  // as with KillChild. A stop that was ignored stays ignored.
  PassStopsOn,
};

inline constexpr int NoTimeLimit = -1;

struct ChildRun {
  // The program and its arguments, ended by nullptr; a program name without
  // a slash is looked for on PATH.
  char* const* argv;
  ChildOutput output;
  int timeLimitMs;  // the child is killed when it runs longer; NoTimeLimit: never
  ChildStops stops;
};

enum class ChildEnd {
  NotStarted,  // `error` tells why; `execFailed` whether the program itself failed to run
  Exited,      // `status` is its exit status
  Signalled,   // `status` is the signal that ended it
  TimedOut,    // killed at the time limit
  Stopped,     // killed for our stop signal `status` (KillChild), or ended after it (PassStopsOn)
  Lost,        // waiting for it failed: `error`
};

struct ChildResult {
  ChildEnd end;
  int status;
  int error;        // an errno value, for NotStarted and Lost
  bool execFailed;  // NotStarted: the program could not be run (not found, not a program)
                    // rather than a step before it (a pipe, the fork, /dev/null)
};

// Starts the child and waits for its end. The child starts with the stop
// signals and SIGQUIT at their default action, those ignored here staying
// ignored, and with the signal mask of the caller.
ChildResult RunChild(const ChildRun& run);
