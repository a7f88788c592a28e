// Test support: the program run with a pipe on each side, so that a test can
// act between two commands: wait for output, change the files, look at the
// running process, then type the next line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace fixture {

// How a session starts the program; each setter returns the options for the
// next.
struct SessionOptions {
  std::vector<std::string> env;  // extra environment settings, "NAME=value"
  int stdoutPipeSize = 0;        // the output pipe's capacity; 0 for the default
  bool quietStderr = false;      // standard error to /dev/null, not to the test's
  std::string program = VarnelBinary();

  SessionOptions& Env(std::vector<std::string> settings) {
    env = std::move(settings);
    return *this;
  }
  SessionOptions& PipeSize(int bytes) {
    stdoutPipeSize = bytes;
    return *this;
  }
  SessionOptions& QuietStderr() {
    quietStderr = true;
    return *this;
  }
};

class Session {
 public:
  using Options = SessionOptions;

  // Starts `options.program` with `args` in the folder `cwd`.
  Session(const std::vector<std::string>& args, const std::filesystem::path& cwd,
          const Options& options = {}) {
    // A program that ended early makes a typed line fail, not the test.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    if (options.stdoutPipeSize > 0) fcntl(out[0], F_SETPIPE_SZ, options.stdoutPipeSize);
    std::vector<std::string> argvText{options.program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = options.env;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      signal(SIGPIPE, SIG_DFL);
      dup2(in[0], 0);
      dup2(out[1], 1);
      if (options.quietStderr) dup2(open("/dev/null", O_WRONLY), 2);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      for (auto& e : env) putenv(e.data());
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  bool Started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Writes `text` on the program's standard input.
  void Send(const std::string& text) {
    if (write(in_, text.data(), text.size()) != ssize_t(text.size()))
      throw std::runtime_error("the program no longer reads its input");
  }
  // Types a line.
  void Type(const std::string& line) { Send(line + "\n"); }
  // Types a command line and returns its output up to the next prompt.
  std::string Command(const std::string& line) {
    Type(line);
    return ReadUntil("\n[? for help]> ");
  }

  // The output from where the last call stopped up to and including the
  // next `marker`, or all that came within `seconds` if it does not appear.
  std::string ReadUntil(const std::string& marker, int seconds = 30) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    size_t at;
    while ((at = output_.find(marker, read_)) == std::string::npos)
      if (!ReadSome(Left(until))) break;
    const size_t end = at == std::string::npos ? output_.size() : at + marker.size();
    std::string chunk = output_.substr(read_, end - read_);
    read_ = end;
    return chunk;
  }

  // Reads until the output so far ends with `text`; false after the timeout.
  bool WaitForEnd(const std::string& text, int timeoutMs = 20000) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!EndsWith(output_, text))
      if (!ReadSome(Left(until))) return false;
    return true;
  }

  // Waits, without reading, until the program's output fills the pipe, so
  // that its next write blocks.
  bool WaitForFullPipe(int capacity, int timeoutMs = 20000) {
    for (int waited = 0; waited < timeoutMs; waited++) {
      int queued = 0;
      if (ioctl(out_, FIONREAD, &queued) == 0 && queued >= capacity) return true;
      usleep(1000);
    }
    return false;
  }

  // Sends the program a signal.
  void Signal(int sig) { kill(pid_, sig); }
  // The signal that ended the program, once Finish has seen it end; 0 when it
  // ended by itself.
  int TermSignal() const { return termSignal_; }

  // Ends the input, reads everything and waits for the program's end, for at
  // most `seconds`: killed then, with status -2.
  RunResult Finish(int seconds = 60) {
    if (in_ >= 0) close(in_);
    in_ = -1;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (ReadSome(Left(until))) {
    }
    RunResult r;
    int ws = 0;
    for (;;) {
      pid_t got = waitpid(pid_, &ws, WNOHANG);
      if (got == pid_) {
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        termSignal_ = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
        break;
      }
      if ((got < 0 && errno != EINTR) || Clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        r.status = -2;
        break;
      }
      usleep(10000);
    }
    waited_ = true;
    r.out = output_;
    return r;
  }

  // All the output so far.
  const std::string& output() const { return output_; }

 private:
  using Clock = std::chrono::steady_clock;
  static int Left(Clock::time_point until) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return ms > 0 ? int(ms) : 0;
  }
  static bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }
  // Appends what the program writes within `timeoutMs`; false at its end of
  // output or when nothing came.
  bool ReadSome(int timeoutMs) {
    if (timeoutMs <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[65536];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool waited_ = false;
  int termSignal_ = 0;
  std::string output_;
  size_t read_ = 0;  // where ReadUntil goes on from
};

}  // namespace fixture
