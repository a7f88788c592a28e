// Test support: runs the built varnel with a scripted standard input and
// captures its standard output and exit status.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixture {

struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or 128 + signal; -2 when killed for overrunning
};

// Waits for `pid`. With a time limit, the process group that `pid` leads is
// killed when the limit is overrun (status -2 then), so that whatever the
// program started ends with it.
inline int WaitBounded(pid_t pid, int timeoutSeconds) {
  int ws = 0;
  if (timeoutSeconds <= 0) {
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    pid_t got = waitpid(pid, &ws, WNOHANG);
    if (got == pid) return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    if (got < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &ws, 0);
      return -2;
    }
    usleep(10000);
  }
}

// Runs `program` with `args` in the folder `cwd`, feeding `input` on standard
// input. Extra environment settings come as "NAME=value". With a time limit
// the program runs in a process group of its own, killed when it overruns.
inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& input, const std::filesystem::path& cwd = {},
                            const std::vector<std::string>& env = {}, int timeoutSeconds = 0) {
  std::filesystem::path dir = std::filesystem::temp_directory_path();
  std::string tag = std::to_string(getpid()) + "_" + std::to_string(rand());
  auto in = dir / ("varnel_in_" + tag), out = dir / ("varnel_out_" + tag),
       err = dir / ("varnel_err_" + tag);
  {
    FILE* f = fopen(in.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write input file");
    fwrite(input.data(), 1, input.size(), f);
    fclose(f);
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (timeoutSeconds > 0) setpgid(0, 0);
    int fi = open(in.c_str(), O_RDONLY), fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
        fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fi, 0);
    dup2(fo, 1);
    dup2(fe, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    for (auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (timeoutSeconds > 0) setpgid(pid, pid);  // whichever of the two runs first
  RunResult r;
  r.status = WaitBounded(pid, timeoutSeconds);
  auto slurp = [](const std::filesystem::path& p) {
    std::string s;
    if (FILE* f = fopen(p.c_str(), "rb")) {
      char buf[65536];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
      fclose(f);
    }
    return s;
  };
  r.out = slurp(out);
  r.err = slurp(err);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

// Runs `body` in a child process in the folder `dir`, with standard input
// read from `input` (kept in dir/stdin.txt) and standard output captured (in
// dir/stdout.txt). The child runs in a process group of its own, killed when
// it overruns the time limit.
inline RunResult RunInChild(const std::filesystem::path& dir, const std::string& input,
                            const std::function<void()>& body, int timeoutSeconds = 60) {
  {
    FILE* f = fopen((dir / "stdin.txt").c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write input file");
    fwrite(input.data(), 1, input.size(), f);
    fclose(f);
  }
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(dir.c_str()) != 0 || !std::freopen("stdin.txt", "rb", stdin) ||
        !std::freopen("stdout.txt", "wb", stdout))
      _exit(126);
    body();
    std::fflush(stdout);
    _exit(0);
  }
  setpgid(pid, pid);  // whichever of the two runs first
  RunResult r;
  r.status = WaitBounded(pid, timeoutSeconds);
  if (FILE* f = fopen((dir / "stdout.txt").c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.out.append(buf, n);
    fclose(f);
  }
  return r;
}

// The built program.
inline std::string VarnelBinary() { return VARNEL_BIN; }

// A fresh, empty temporary folder for one test.
inline std::filesystem::path TempDir(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() /
           ("varnel_" + name + "_" + std::to_string(getpid()) + "_" + std::to_string(rand()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace fixture
