// Saving Freedoom's largest level, E1M5, after a vertex drag, node rebuild
// included, measured side by side with the node builder alone on the same
// level file: zdbsp run with the same options on the patch that a save
// without the rebuild writes.
//
// The two measurements alternate; the medians are compared.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "core/memory.h"
#include "level/level.h"
#include "level/records.h"
#include "wad/masterdir.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

// Runs zdbsp with its output silenced, as the save runs it; false when it
// fails.
bool RunZdbsp(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <class T>
void Restore(T*& array, int16_t& count, const std::vector<T>& records) {
  array = static_cast<T*>(ResizeMemory(array, records.size() * sizeof(T)));
  std::copy(records.begin(), records.end(), array);
  count = static_cast<int16_t>(records.size());
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const char* iwadName = argc > 2 ? argv[2] : FREEDOOM_WAD;

  char folder[] = "/tmp/varnel_nodes_bench_XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string patch = std::string(folder) + "/patch.wad";
  const std::string level = std::string(folder) + "/level.wad";
  const std::string built = std::string(folder) + "/built.wad";

  // The program's messages go to /dev/null while measuring; the results to
  // the standard output as it was.
  std::fflush(stdout);
  int savedOut = dup(1);
  int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, 1);
  close(devnull);
  FILE* results = fdopen(savedOut, "w");

  unsetenv("VARNEL_NODEBUILDER");
  OpenMainWad(iwadName);
  ReadLevelData(1, 5);
  // A vertex dragged 24 units: the start of the first line.
  TheLevel.Vertexes[TheLevel.LineDefs[0].start].x =
      static_cast<int16_t>(TheLevel.Vertexes[TheLevel.LineDefs[0].start].x + 24);

  // The level file zdbsp alone works on: the same patch, saved without the
  // rebuild.
  setenv("VARNEL_NODEBUILDER", "none", 1);
  SaveLevelData(level.c_str());
  unsetenv("VARNEL_NODEBUILDER");
  const std::vector<std::string> alone = {"zdbsp", "-m", "E1M5", "-R", "-q", "-o", built, level};
  if (!RunZdbsp(alone)) {
    std::fprintf(results, "zdbsp did not run on %s\n", level.c_str());
    return 1;
  }

  const std::vector<Vertex> vertexes(TheLevel.Vertexes, TheLevel.Vertexes + TheLevel.NumVertexes);
  const std::vector<Seg> segs(TheLevel.Segs, TheLevel.Segs + TheLevel.NumSegs);
  const std::vector<SSector> ssectors(TheLevel.SSectors, TheLevel.SSectors + TheLevel.NumSSectors);
  std::vector<double> ours, builder;
  for (int r = 0; r < repeats; r++)
    for (int turn = 0; turn < 2; turn++) {
      if ((turn == 0) == (r % 2 == 0)) {
        // A rebuild puts the rebuilt vertexes, segments and sub-sectors in
        // memory; each save starts from the dragged level as loaded.
        Restore(TheLevel.Vertexes, TheLevel.NumVertexes, vertexes);
        Restore(TheLevel.Segs, TheLevel.NumSegs, segs);
        Restore(TheLevel.SSectors, TheLevel.NumSSectors, ssectors);
        auto a = Clock::now();
        SaveLevelData(patch.c_str());
        auto b = Clock::now();
        ours.push_back(Seconds(a, b));
      } else {
        auto a = Clock::now();
        RunZdbsp(alone);
        auto b = Clock::now();
        builder.push_back(Seconds(a, b));
      }
    }
  ForgetLevelData();
  CloseWadFiles();
  // The save measured must be one that rebuilt the nodes: its patch differs
  // from the level saved without them.
  if (ReadAll(patch) == ReadAll(level)) {
    std::fprintf(results, "the save did not rebuild the nodes (is zdbsp installed?)\n");
    return 1;
  }

  const double o = Median(ours), z = Median(builder), ratio = o / z;
  std::fprintf(results, "Saving E1M5 after a vertex drag (nodes rebuilt) against zdbsp alone\n");
  std::fprintf(results, "(medians of %d runs each, alternating)\n\n", repeats);
  std::fprintf(results, "save with rebuild  %8.1f ms\n", o * 1e3);
  std::fprintf(results, "zdbsp alone        %8.1f ms\n", z * 1e3);
  std::fprintf(results, "ratio              %8.2f  (goal: at most 1.3)\n", ratio);
  std::fprintf(results, "%s\n", ratio <= 1.3 ? "PASS" : "FAIL");
  std::fclose(results);

  std::remove(patch.c_str());
  std::remove(level.c_str());
  std::remove(built.c_str());
  rmdir(folder);
  return ratio <= 1.3 ? 0 : 2;
}
