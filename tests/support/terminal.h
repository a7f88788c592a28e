// Test support: a child process on a terminal of its own (a pseudo-terminal
// whose other side the test holds), for what Varnel does differently on a
// terminal: raw keys, echo, the settings it restores.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace fixture {

class Terminal {
 public:
  // Runs `body` in a child on the terminal; the child ends when it returns.
  // The child leads a session and a process group of its own.
  explicit Terminal(const std::function<void()>& body) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      body();
      std::fflush(stdout);
      _exit(0);
    }
  }
  // Runs `program` with `args` in the folder `cwd`, with the extra
  // environment settings `env` ("NAME=value").
  Terminal(const std::vector<std::string>& args, const std::filesystem::path& cwd,
           const std::vector<std::string>& env = {}, const std::string& program = VarnelBinary())
      : Terminal([&] {
          if (chdir(cwd.c_str()) != 0) _exit(126);
          std::vector<std::string> copy = env;
          for (auto& e : copy) putenv(e.data());
          std::vector<std::string> all{program};
          all.insert(all.end(), args.begin(), args.end());
          std::vector<char*> argv;
          for (auto& a : all) argv.push_back(a.data());
          argv.push_back(nullptr);
          execv(argv[0], argv.data());
          _exit(127);
        }) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    if (!waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  pid_t pid() const { return pid_; }

  // The terminal's settings as the child left them.
  termios Settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  // Whether the child has the terminal in raw mode: keys without Enter.
  bool Raw() const { return !(Settings().c_lflag & ICANON); }

  // Types `text` on the terminal.
  void Type(const std::string& text) {
    if (write(master_, text.data(), text.size()) != ssize_t(text.size()))
      throw std::runtime_error("cannot type on the terminal");
  }

  // Reads what the child writes, waiting up to `ms` for the first bytes, so
  // that the child never waits on its output.
  void ReadFor(int ms) {
    pollfd p{master_, POLLIN, 0};
    char buf[4096];
    while (poll(&p, 1, ms) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      output_.append(buf, size_t(n));
      ms = 0;
    }
  }
  // Reads until the output holds `text`, for at most `ms`; whether it does.
  bool ReadUntil(const std::string& text, int ms = 20000) {
    for (int i = 0; i < ms / 10 && output_.find(text) == std::string::npos; i++) ReadFor(10);
    return output_.find(text) != std::string::npos;
  }
  // Reads, for at most `ms`, until the child has made the terminal raw.
  bool WaitUntilRaw(int ms = 20000) {
    for (int i = 0; i < ms / 10 && !Raw(); i++) ReadFor(10);
    return Raw();
  }
  // Reads up to the end of the child's output, for at most `seconds`.
  void ReadToEnd(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buf[4096];
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      output_.append(buf, size_t(n));
    }
  }

  // Sends the child a signal.
  void Signal(int sig) { kill(pid_, sig); }
  // Waits for the child's end, for at most `seconds` (then it is killed with
  // its process group: -2); its exit status, or 128 + the signal that ended it.
  int Wait(int seconds = 60) {
    waited_ = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int ws = 0;
    for (;;) {
      pid_t got = waitpid(pid_, &ws, WNOHANG);
      if (got == pid_) break;
      if ((got < 0 && errno != EINTR) || std::chrono::steady_clock::now() > until) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        return -2;
      }
      usleep(10000);
    }
    termSignal_ = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  }
  // The signal that ended the child, once Wait has seen it end; 0 when it
  // ended by itself.
  int TermSignal() const { return termSignal_; }

  // All the output so far.
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool waited_ = false;
  int termSignal_ = 0;
  std::string output_;
};

}  // namespace fixture
