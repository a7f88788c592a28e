// BUILD of a new main WAD from Freedoom's IWAD against `cp` of the same file,
// measured side by side in alternating rounds, with the peak memory of the
// program.
//
//   build_bench [ROUNDS]
//
// Three ratios, each the median over the rounds:
// - the BUILD command itself (in this process) against cp, into fresh files;
// - the same over the files written in the round before (BUILD renames a
//   complete file into place, cp truncates and rewrites);
// - the whole program (start, open the WAD, BUILD, quit) against cp.
// Then the peak resident memory of the program building Freedoom and a main
// WAD of one 64 MiB entry, which must stay under 16 MiB whatever the sizes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "wad/masterdir.h"
#include "wad/wadwrite.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct ChildRun {
  double seconds;
  long maxrss_kib;
};

// Runs a program with standard input from `input` and output thrown away.
ChildRun Spawn(const std::vector<std::string>& args, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  double start = Now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "build_bench: cannot run %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = Now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "build_bench: %s failed (status %d)\n", argv[0], status);
    std::exit(2);
  }
  return {seconds, usage.ru_maxrss};
}

// The BUILD command in this process, its console output thrown away.
double BuildHere(const std::string& target) {
  std::fflush(stdout);
  int saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  double start = Now();
  BuildNewMainWad(target.c_str());
  std::fflush(stdout);
  double seconds = Now() - start;
  dup2(saved, 1);
  close(null);
  close(saved);
  return seconds;
}

struct Round {
  double cp, build;
};

void Report(const char* label, std::vector<Round> rounds) {
  std::sort(rounds.begin(), rounds.end(),
            [](const Round& a, const Round& b) { return a.build / a.cp < b.build / b.cp; });
  const Round& m = rounds[rounds.size() / 2];
  std::printf("%-44s median %.2f  (that round: cp %.1f ms, %.1f ms; ratios %.2f to %.2f)\n", label,
              m.build / m.cp, m.cp * 1e3, m.build * 1e3, rounds.front().build / rounds.front().cp,
              rounds.back().build / rounds.back().cp);
}

}  // namespace

int main(int argc, char* argv[]) {
  int count = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  std::string wad = FREEDOOM_WAD;
  if (!fs::exists(wad)) {
    std::fprintf(stderr, "build_bench: no main WAD at %s\n", wad.c_str());
    return 2;
  }
  fs::path dir = fs::temp_directory_path() / ("varnel_build_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string built = (dir / "built.wad").string(), copy = (dir / "copy.wad").string();
  std::string script = (dir / "script").string();
  {
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "BUILD %s\nQUIT\n", built.c_str());
    std::fclose(f);
  }

  std::fflush(stdout);
  int saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  OpenMainWad(wad.c_str());
  std::fflush(stdout);
  dup2(saved, 1);
  close(null);
  close(saved);

  std::vector<std::string> cp = {"cp", wad, copy};
  // Warm the page cache and both programs.
  Spawn(cp, "/dev/null");
  BuildHere(built);
  Spawn({VARNEL_BIN, wad}, script);

  std::printf("BUILD of %s (%ju bytes) against cp, %d alternating rounds\n",
              fs::path(wad).filename().c_str(), uintmax_t(fs::file_size(wad)), count);
  std::fflush(stdout);
  std::vector<Round> fresh, over, program;
  for (int i = 0; i < count; i++) {
    bool cpFirst = i % 2 == 0;
    Round r{};
    fs::remove(copy);
    fs::remove(built);
    if (cpFirst) r.cp = Spawn(cp, "/dev/null").seconds;
    r.build = BuildHere(built);
    if (!cpFirst) r.cp = Spawn(cp, "/dev/null").seconds;
    fresh.push_back(r);

    if (cpFirst) r.cp = Spawn(cp, "/dev/null").seconds;
    r.build = BuildHere(built);
    if (!cpFirst) r.cp = Spawn(cp, "/dev/null").seconds;
    over.push_back(r);

    fs::remove(copy);
    fs::remove(built);
    if (cpFirst) r.cp = Spawn(cp, "/dev/null").seconds;
    r.build = Spawn({VARNEL_BIN, wad}, script).seconds;
    if (!cpFirst) r.cp = Spawn(cp, "/dev/null").seconds;
    program.push_back(r);
  }
  uintmax_t expected = 12;
  for (MDirPtr node = MasterDir; node; node = node->next)
    expected += 16 + uintmax_t(node->dir.size);
  if (fs::file_size(built) != expected) {
    std::fprintf(stderr, "build_bench: the built file is not the size it should be\n");
    return 1;
  }
  Report("BUILD command / cp, fresh files:", fresh);
  Report("BUILD command / cp, over existing files:", over);
  Report("whole program (start, open, BUILD) / cp:", program);
  CloseWadFiles();

  // Peak memory: Freedoom, then one entry of 64 MiB.
  long freedoomRss = Spawn({VARNEL_BIN, wad}, script).maxrss_kib;
  std::string big = (dir / "big.wad").string();
  {
    const uint32_t size = 64u << 20;
    FILE* f = std::fopen(big.c_str(), "wb");
    auto put32 = [f](uint32_t v) {
      for (int i = 0; i < 4; i++) std::fputc(int((v >> (8 * i)) & 0xFF), f);
    };
    std::fputs("IWAD", f);
    put32(1);
    put32(12 + size);
    std::vector<char> block(1 << 20, 0x5A);
    for (uint32_t n = 0; n < size; n += uint32_t(block.size()))
      std::fwrite(block.data(), 1, block.size(), f);
    put32(12);
    put32(size);
    std::fwrite("BIG\0\0\0\0\0", 1, 8, f);
    std::fclose(f);
  }
  long bigRss = Spawn({VARNEL_BIN, big}, script).maxrss_kib;
  if (fs::file_size(built) != fs::file_size(big)) {  // the same layout
    std::fprintf(stderr, "build_bench: the 64 MiB build has another size than its source\n");
    return 1;
  }
  std::printf(
      "peak RSS of varnel: BUILD of Freedoom %ld KiB, of one 64 MiB entry %ld KiB (limit "
      "16384 KiB)\n",
      freedoomRss, bigRss);
  fs::remove_all(dir);
  return 0;
}
