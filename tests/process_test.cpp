// The child-process runner: how a child ended, its standard input and
// output, its time limit, and the stop signals that arrive while it runs.
// Each run is made in a child of the test, so that its signals and output
// touch nothing of the test's own.
#include "core/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/signals.h"
#include "support/run_program.h"
#include "support/terminal.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A run of `args` as the last line of standard output tells it:
// "<end> <status> <error> <execFailed>".
void RunAndTell(std::vector<std::string> args, ChildOutput output, int limitMs, ChildStops stops) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ChildResult r = RunChild({argv.data(), output, limitMs, stops});
  std::printf("%d %d %d %d\n", int(r.end), r.status, r.error, r.execFailed ? 1 : 0);
}

struct Told {
  std::string output;  // what the child wrote before the last line
  int end = -1, status = -1, error = -1, execFailed = -1;
};
Told Parse(const std::string& out) {
  Told t;
  size_t last = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
  last = last == std::string::npos ? 0 : last + 1;
  t.output = out.substr(0, last);
  std::sscanf(out.c_str() + last, "%d %d %d %d", &t.end, &t.status, &t.error, &t.execFailed);
  return t;
}

class ProcessTest : public testing::Test {
 protected:
  void SetUp() override { dir = fs::absolute(fixture::TempDir("process")); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

struct EndCase {
  const char* label;
  std::vector<std::string> args;
  ChildOutput output;
  int limitMs;
  ChildEnd end;
  int status;
  int error;
  std::string output_;  // what reaches our standard output and error
};

// Each child writes a line to standard output and one to standard error
// where it runs at all. Our standard input holds a line: a child that read
// it would tell.
const EndCase kEnds[] = {
    {"exits with 0",
     {"/bin/sh", "-c", "echo out; echo err >&2; exit 0"},
     ChildOutput::Passed,
     NoTimeLimit,
     ChildEnd::Exited,
     0,
     0,
     "out\nerr\n"},
    {"exits with 3, silenced",
     {"/bin/sh", "-c", "echo out; echo err >&2; exit 3"},
     ChildOutput::Silenced,
     NoTimeLimit,
     ChildEnd::Exited,
     3,
     0,
     ""},
    {"is killed by a signal",
     {"/bin/sh", "-c", "echo out; kill -KILL $$"},
     ChildOutput::Passed,
     NoTimeLimit,
     ChildEnd::Signalled,
     SIGKILL,
     0,
     "out\n"},
    {"ends by SIGTERM within its limit, silenced",
     {"/bin/sh", "-c", "echo out; kill -TERM $$"},
     ChildOutput::Silenced,
     5000,
     ChildEnd::Signalled,
     SIGTERM,
     0,
     ""},
    {"runs past its limit",
     {"/bin/sh", "-c", "echo out; exec sleep 30"},
     ChildOutput::Passed,
     200,
     ChildEnd::TimedOut,
     0,
     0,
     "out\n"},
    {"reads standard input and finds it empty",
     {"/bin/sh", "-c", "if read line; then echo \"read $line\"; exit 1; fi; echo eof"},
     ChildOutput::Passed,
     5000,
     ChildEnd::Exited,
     0,
     0,
     "eof\n"},
    {"is found on PATH",
     {"sh", "-c", "exit 4"},
     ChildOutput::Passed,
     NoTimeLimit,
     ChildEnd::Exited,
     4,
     0,
     ""},
    {"does not exist",
     {"/no/such/program"},
     ChildOutput::Passed,
     NoTimeLimit,
     ChildEnd::NotStarted,
     0,
     ENOENT,
     ""},
    {"is not found on PATH",
     {"no-such-program-varnel"},
     ChildOutput::Silenced,
     1000,
     ChildEnd::NotStarted,
     0,
     ENOENT,
     ""},
};

TEST_F(ProcessTest, TellsHowTheChildEnded) {
  for (const EndCase& c : kEnds) {
    SCOPED_TRACE(c.label);
    auto start = std::chrono::steady_clock::now();
    fixture::RunResult r = fixture::RunInChild(dir, "a line\n", [&] {
      // Standard error into standard output, to see both in order.
      dup2(fileno(stdout), STDERR_FILENO);
      setvbuf(stdout, nullptr, _IONBF, 0);
      RunAndTell(c.args, c.output, c.limitMs, ChildStops::KillChild);
    });
    ASSERT_EQ(r.status, 0) << r.out;
    Told t = Parse(r.out);
    EXPECT_EQ(t.end, int(c.end));
    EXPECT_EQ(t.status, c.status);
    EXPECT_EQ(t.error, c.error);
    EXPECT_EQ(t.execFailed, c.end == ChildEnd::NotStarted ? 1 : 0);
    EXPECT_EQ(t.output, c.output_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

TEST_F(ProcessTest, AFileThatIsNoProgramDoesNotStart) {
  const fs::path plain = dir / "plain.sh";
  std::ofstream(plain) << "#!/bin/sh\n";
  chmod(plain.c_str(), 0644);
  fixture::RunResult r = fixture::RunInChild(dir, "", [&] {
    RunAndTell({plain.string()}, ChildOutput::Passed, NoTimeLimit, ChildStops::IgnoreTerminalKeys);
  });
  Told t = Parse(r.out);
  EXPECT_EQ(t.end, int(ChildEnd::NotStarted));
  EXPECT_EQ(t.error, EACCES);
  EXPECT_EQ(t.execFailed, 1);
}

// The child starts with the stop signals and SIGQUIT at their default
// action whatever we do with them meanwhile, but for one ignored before the
// run (as under nohup), which stays ignored.
TEST_F(ProcessTest, TheChildStartsWithTheSignalsOfAProgramJustStarted) {
  for (ChildStops stops :
       {ChildStops::KillChild, ChildStops::IgnoreTerminalKeys, ChildStops::PassStopsOn}) {
    SCOPED_TRACE(int(stops));
    fixture::RunResult r = fixture::RunInChild(dir, "", [&] {
      InstallStopHandlers();
      signal(SIGHUP, SIG_IGN);
      RunAndTell({"/bin/sh", "-c", "grep SigIgn /proc/$$/status"}, ChildOutput::Passed, NoTimeLimit,
                 stops);
    });
    Told t = Parse(r.out);
    EXPECT_EQ(t.end, int(ChildEnd::Exited));
    unsigned long long ignored = 0;
    ASSERT_EQ(std::sscanf(t.output.c_str(), "SigIgn: %llx", &ignored), 1) << t.output;
    auto bit = [](int sig) { return 1ULL << (sig - 1); };
    EXPECT_EQ(ignored & (bit(SIGINT) | bit(SIGTERM) | bit(SIGQUIT) | bit(SIGHUP)), bit(SIGHUP));
  }
}

// A child process of the test runs `body`; once the file `ready` exists the
// test sends it `sig`. Its status (128 + signal when one ended it) and what
// it wrote.
struct Signalled {
  int status = -1;
  std::string out;
};
Signalled SignalWhileRunning(const fs::path& dir, const fs::path& ready, int sig,
                             const std::function<void()>& body) {
  const fs::path out = dir / "stdout.txt";
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout)) _exit(126);
    setvbuf(stdout, nullptr, _IONBF, 0);
    body();
    _exit(0);
  }
  for (int n = 0; n < 1000 && !fs::exists(ready); n++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(ready));
  kill(pid, sig);
  Signalled s;
  s.status = fixture::WaitBounded(pid, 20);
  s.out = ReadText(out);
  return s;
}

// The shell line of a child that says it runs (its process number in
// `ready`) and then sleeps.
std::string Sleeper(const fs::path& ready, const std::string& then = "exec sleep 30") {
  return "echo $$ > '" + ready.string() + ".new'; mv '" + ready.string() + ".new' '" +
         ready.string() + "'; " + then;
}

bool Gone(const fs::path& pidFile) {
  int pid = 0;
  std::ifstream(pidFile) >> pid;
  return pid > 0 && kill(pid, 0) == -1;
}

// KillChild, with a stop whose action is the default: the child is killed,
// our temporary files are removed and the signal ends us.
TEST_F(ProcessTest, AStopKillsTheChildAndEndsTheProgram) {
  const fs::path ready = dir / "ready", temp = dir / ".temporary";
  std::ofstream(temp) << "x";
  Signalled s = SignalWhileRunning(dir, ready, SIGTERM, [&] {
    TakeTempSlot(temp.string());
    RunAndTell({"/bin/sh", "-c", Sleeper(ready)}, ChildOutput::Passed, NoTimeLimit,
               ChildStops::KillChild);
  });
  EXPECT_EQ(s.status, 128 + SIGTERM);
  EXPECT_EQ(s.out, "");  // the run never returned
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(Gone(ready));
}

// KillChild, with a stop handled by a handler of ours: the child is killed,
// the handler runs once, and the run ends Stopped; the handler is ours again
// afterwards.
volatile sig_atomic_t Handled = 0;
TEST_F(ProcessTest, AStopWithAHandlerKillsTheChildAndReachesTheHandler) {
  const fs::path ready = dir / "ready";
  Signalled s = SignalWhileRunning(dir, ready, SIGINT, [&] {
    signal(SIGINT, [](int) { Handled = Handled + 1; });
    RunAndTell({"/bin/sh", "-c", Sleeper(ready)}, ChildOutput::Passed, 20000,
               ChildStops::KillChild);
    std::printf("handled %d\n", int(Handled));
    raise(SIGINT);
    std::printf("handled %d\n", int(Handled));
  });
  EXPECT_EQ(s.status, 0);
  Told t = Parse(s.out.substr(0, s.out.find("handled")));
  EXPECT_EQ(t.end, int(ChildEnd::Stopped));
  EXPECT_EQ(t.status, SIGINT);
  EXPECT_EQ(s.out.substr(s.out.find("handled")), "handled 1\nhandled 2\n");
  EXPECT_TRUE(Gone(ready));
}

// IgnoreTerminalKeys: SIGINT and SIGQUIT sent to us leave us and the child
// running, and the child's end is told; afterwards SIGINT is handled as
// before.
TEST_F(ProcessTest, TerminalKeysAreLeftToTheChild) {
  for (int sig : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sig);
    const fs::path ready = dir / ("ready" + std::to_string(sig));
    Signalled s = SignalWhileRunning(dir, ready, sig, [&] {
      signal(SIGINT, [](int) { Handled = Handled + 1; });
      RunAndTell({"/bin/sh", "-c", Sleeper(ready, "sleep 0.3; exit 4")}, ChildOutput::Passed,
                 NoTimeLimit, ChildStops::IgnoreTerminalKeys);
      raise(SIGINT);
      std::printf("handled %d\n", int(Handled));
    });
    EXPECT_EQ(s.status, 0);
    Told t = Parse(s.out.substr(0, s.out.find("handled")));
    EXPECT_EQ(t.end, int(ChildEnd::Exited));
    EXPECT_EQ(t.status, 4);
    EXPECT_EQ(s.out.substr(s.out.find("handled")), "handled 1\n");
  }
}

// IgnoreTerminalKeys: SIGTERM acts as anywhere else, here by its default
// action; the child is not ours to end.
TEST_F(ProcessTest, OtherStopsEndTheProgramWithTheTerminalKeysLeftToTheChild) {
  const fs::path ready = dir / "ready";
  Signalled s = SignalWhileRunning(dir, ready, SIGTERM, [&] {
    RunAndTell({"/bin/sh", "-c", Sleeper(ready, "exec sleep 2")}, ChildOutput::Passed, NoTimeLimit,
               ChildStops::IgnoreTerminalKeys);
  });
  EXPECT_EQ(s.status, 128 + SIGTERM);
  EXPECT_FALSE(Gone(ready));
}

// PassStopsOn: a stop sent by a process (SIGTERM, SIGHUP, SIGINT) is passed
// on to the child, which is waited for, however long it takes to end; then
// the stop ends us, our temporary files removed first.
TEST_F(ProcessTest, AStopIsPassedOnAndEndsTheProgramOnceTheChildHasEnded) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    const fs::path ready = dir / ("ready" + std::to_string(sig)),
                   got = dir / ("got" + std::to_string(sig)), temp = dir / ".temporary";
    std::ofstream(temp) << "x";
    // The child takes its time to end after the signal.
    const std::string trap = "trap 'sleep 0.3; echo $$ > \"" + got.string() + "\"; exit 0' " +
                             std::to_string(sig) + "; ";
    Signalled s = SignalWhileRunning(dir, ready, sig, [&] {
      TakeTempSlot(temp.string());
      RunAndTell({"/bin/sh", "-c", trap + Sleeper(ready, "while :; do sleep 0.05; done")},
                 ChildOutput::Passed, NoTimeLimit, ChildStops::PassStopsOn);
    });
    EXPECT_EQ(s.status, 128 + sig);
    EXPECT_EQ(s.out, "");          // the run never returned
    EXPECT_TRUE(fs::exists(got));  // the child had the signal and ended by itself
    EXPECT_TRUE(Gone(ready));
    EXPECT_FALSE(fs::exists(temp));
  }
}

// PassStopsOn, with a stop handled by a handler of ours: the child has the
// signal, the run ends Stopped and the handler runs once.
TEST_F(ProcessTest, APassedOnStopWithAHandlerReachesTheHandler) {
  const fs::path ready = dir / "ready";
  Signalled s = SignalWhileRunning(dir, ready, SIGTERM, [&] {
    Handled = 0;
    signal(SIGTERM, [](int) { Handled = Handled + 1; });
    RunAndTell(
        {"/bin/sh", "-c", "trap 'exit 6' TERM; " + Sleeper(ready, "while :; do sleep 0.05; done")},
        ChildOutput::Passed, 20000, ChildStops::PassStopsOn);
    std::printf("handled %d\n", int(Handled));
  });
  EXPECT_EQ(s.status, 0);
  Told t = Parse(s.out.substr(0, s.out.find("handled")));
  EXPECT_EQ(t.end, int(ChildEnd::Stopped));
  EXPECT_EQ(t.status, SIGTERM);
  EXPECT_EQ(s.out.substr(s.out.find("handled")), "handled 1\n");
  EXPECT_TRUE(Gone(ready));
}

// PassStopsOn: Ctrl-C and Ctrl-\ typed into the terminal reach the whole
// foreground, the child and us; they are the child's alone, and we go on
// to tell how it ended.
TEST_F(ProcessTest, KeysTypedIntoTheTerminalAreLeftToTheChildWhenStopsArePassedOn) {
  for (const char* key : {"\x03", "\x1c"}) {
    SCOPED_TRACE(int(key[0]));
    const fs::path ready = dir / ("ready" + std::to_string(int(key[0])));
    fixture::Terminal t([&] {
      InstallStopHandlers();
      RunAndTell({"/bin/sh", "-c",
                  "trap 'exit 4' INT QUIT; " + Sleeper(ready, "while :; do sleep 0.05; done")},
                 ChildOutput::Silenced, 20000, ChildStops::PassStopsOn);
    });
    for (int n = 0; n < 1000 && !fs::exists(ready); n++) t.ReadFor(10);
    ASSERT_TRUE(fs::exists(ready));
    t.Type(key);
    t.ReadToEnd(10);
    EXPECT_EQ(t.Wait(20), 0);
    // The run's line, after the key's echo, with the terminal's line end.
    const std::string told = std::to_string(int(ChildEnd::Exited)) + " 4 0 0\r\n";
    EXPECT_GE(t.output().size(), told.size());
    EXPECT_EQ(t.output().substr(t.output().size() - std::min(t.output().size(), told.size())), told)
        << t.output();
  }
}

}  // namespace
