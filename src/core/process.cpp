// Running another program as a child, waiting for it with a time limit and a
// rule for the stop signals. The child tells a failure to start through a
// pipe that its exec closes, so that "could not start" is told apart from a
// program that ran and failed.
#include "core/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

#include "core/signals.h"

namespace {

// The stop signal caught while the child runs (KillChild, PassStopsOn), and
// one still to be passed on to the child (PassStopsOn).
volatile sig_atomic_t CaughtStop = 0;
volatile sig_atomic_t StopToPass = 0;
void OnStop(int sig) { CaughtStop = sig; }
// PassStopsOn: SIGINT from the terminal (a key, sent by the kernel to the
// whole foreground, the child included) is the child's alone; a stop sent by
// a process is ours, and passed on.
void OnStopToPass(int sig, siginfo_t* info, void*) {
  if (sig == SIGINT && info && info->si_code > 0) return;
  CaughtStop = sig;
  StopToPass = sig;
}

// The signals whose action is changed around the run, and reset in the child.
constexpr int ChangedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What the child writes to the report pipe when it cannot start.
struct StartFailure {
  int execFailed;
  int error;
};

[[noreturn]] void ReportStartFailure(int report, bool execFailed) {
  StartFailure failure{execFailed, errno};
  ssize_t written = write(report, &failure, sizeof failure);
  (void)written;
  _exit(127);
}

bool Redirect(const char* path, int flags, int to, int also = -1) {
  int fd = open(path, flags);
  if (fd < 0 || dup2(fd, to) < 0 || (also >= 0 && dup2(fd, also) < 0)) return false;
  if (fd != to && fd != also) close(fd);
  return true;
}

// The child's side, between the fork and the exec; async-signal-safe calls
// only. Its signals are those of a program just started, but for what was
// ignored before the run: a handler of ours must not run in the child
// (the stop handler would remove our temporary files).
[[noreturn]] void StartChild(const ChildRun& run, int report,
                             const struct sigaction (&before)[std::size(ChangedSignals)],
                             const sigset_t& mask) {
  for (size_t i = 0; i < std::size(ChangedSignals); i++) {
    struct sigaction action {};
    action.sa_handler = before[i].sa_handler == SIG_IGN ? SIG_IGN : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(ChangedSignals[i], &action, nullptr);
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  // The child does not read our standard input: the next lines of a
  // scripted session are ours.
  if (!Redirect("/dev/null", O_RDONLY, STDIN_FILENO)) ReportStartFailure(report, false);
  if (run.output == ChildOutput::Silenced &&
      !Redirect("/dev/null", O_WRONLY, STDOUT_FILENO, STDERR_FILENO))
    ReportStartFailure(report, false);
  execvp(run.argv[0], run.argv);
  ReportStartFailure(report, true);
}

ChildResult Ended(int status) {
  if (WIFSIGNALED(status)) return {ChildEnd::Signalled, WTERMSIG(status), 0, false};
  return {ChildEnd::Exited, WEXITSTATUS(status), 0, false};
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Waits for the child's end, the time limit or a caught stop: with a
// descriptor of the process where the system has them, otherwise by looking
// every 10 ms. With KillChild and PassStopsOn the stop signals are held back
// but while waiting (`during` lets them through), so that none comes between
// the check and the wait.
ChildResult Wait(pid_t pid, const ChildRun& run, const sigset_t* during) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const long long deadline = NowMs() + run.timeLimitMs;
  ChildResult result{};
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      result = Ended(status);
      break;
    }
    if (got < 0 && errno != EINTR) {
      result = {ChildEnd::Lost, 0, errno, false};
      break;
    }
    if (run.stops == ChildStops::PassStopsOn) {
      if (StopToPass) {
        kill(pid, StopToPass);
        StopToPass = 0;
      }
    } else if (CaughtStop) {
      KillAndReap(pid);
      result = {ChildEnd::Stopped, CaughtStop, 0, false};
      break;
    }
    long long wait = pidfd >= 0 ? 100 : 10;
    if (run.timeLimitMs != NoTimeLimit) {
      const long long left = deadline - NowMs();
      if (left <= 0) {
        KillAndReap(pid);
        result = {ChildEnd::TimedOut, 0, 0, false};
        break;
      }
      if (left < wait) wait = left;
    }
    timespec ts{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000};
    pollfd fd{pidfd, POLLIN, 0};
    ppoll(pidfd >= 0 ? &fd : nullptr, pidfd >= 0 ? 1 : 0, &ts, during);
  }
  if (pidfd >= 0) close(pidfd);
  return result;
}

}  // namespace

ChildResult RunChild(const ChildRun& run) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {ChildEnd::NotStarted, 0, errno, false};

  // The stop signals are held back from here, so that none arrives between
  // the fork and the child's reset of the actions, nor (KillChild,
  // PassStopsOn) between a look for a stop and the wait.
  sigset_t stops, mask;
  sigemptyset(&stops);
  for (int sig : StopSignals) sigaddset(&stops, sig);
  sigprocmask(SIG_BLOCK, &stops, &mask);

  struct sigaction before[std::size(ChangedSignals)];
  bool changed[std::size(ChangedSignals)] = {};
  CaughtStop = 0;
  StopToPass = 0;
  const bool catches = run.stops != ChildStops::IgnoreTerminalKeys;
  for (size_t i = 0; i < std::size(ChangedSignals); i++) {
    const int sig = ChangedSignals[i];
    sigaction(sig, nullptr, &before[i]);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (run.stops == ChildStops::PassStopsOn && sig == SIGQUIT) {
      action.sa_handler = SIG_IGN;  // Ctrl-\ is the child's
    } else if (catches) {
      // An ignored stop stays ignored; SIGQUIT is no stop.
      if (sig == SIGQUIT || before[i].sa_handler == SIG_IGN) continue;
      if (run.stops == ChildStops::PassStopsOn) {
        action.sa_sigaction = OnStopToPass;
        action.sa_flags = SA_SIGINFO;
      } else {
        action.sa_handler = OnStop;
      }
    } else {
      if (sig != SIGINT && sig != SIGQUIT) continue;
      action.sa_handler = SIG_IGN;
    }
    changed[i] = sigaction(sig, &action, nullptr) == 0;
  }

  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) StartChild(run, report[1], before, mask);
  const int forkError = errno;
  close(report[1]);
  // With IgnoreTerminalKeys the stops act as ever while the child runs.
  if (!catches) sigprocmask(SIG_SETMASK, &mask, nullptr);

  ChildResult result{ChildEnd::NotStarted, 0, forkError, false};
  if (pid > 0) {
    StartFailure failure{};
    ssize_t got;
    while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof failure)) {
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result = {ChildEnd::NotStarted, 0, failure.error, failure.execFailed != 0};
    } else {
      result = Wait(pid, run, catches ? &mask : nullptr);
      // A stop that came while the wait was not letting them through (a key
      // typed as the child ended, say) is still pending: it is delivered now,
      // while the run's own handlers hold, not to the restored ones after.
      if (catches) {
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        sigprocmask(SIG_BLOCK, &stops, nullptr);
      }
    }
  }
  close(report[0]);

  for (size_t i = 0; i < std::size(ChangedSignals); i++)
    if (changed[i]) sigaction(ChangedSignals[i], &before[i], nullptr);
  if (CaughtStop) {
    const int sig = CaughtStop;
    CaughtStop = 0;
    StopToPass = 0;
    result = {ChildEnd::Stopped, sig, 0, false};
    bool ends = false;
    for (size_t i = 0; i < std::size(ChangedSignals); i++)
      if (ChangedSignals[i] == sig) ends = before[i].sa_handler == SIG_DFL;
    // A signal that ends the program: the temporary files go first, as the
    // stop handler removes them. One with a handler of its own reaches that
    // handler, and the caller goes on.
    if (ends) StopCleanup();
    raise(sig);  // delivered as the mask is restored
    if (ends) {
      sigprocmask(SIG_SETMASK, &mask, nullptr);
      _exit(128 + sig);  // not reached: the signal ended the program
    }
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  return result;
}
