// Opening the main WAD with a PWAD of 32 levels and 2,000 other entries,
// against opening the main WAD alone (Freedoom's IWAD by default): the two
// alternate, and the medians of many runs are compared. Goal: at most 2
// times the main WAD alone.
//
// Each timed run follows an untimed run of its own kind. The allocator
// leaves part of the work of a run's releases to the next allocations
// (glibc gathers the thousands of small blocks the master directory's nodes
// were at the next large request, or at a large release); a timed run right
// after a run of the other kind would pay for that run's releases instead
// of its own.
//
// The PWAD holds the main WAD's first 32 levels, and 500 entries of each
// kind: flats, sprites and patches in their namespaces and plain entries,
// half of each replacing a name the main WAD has and half new.
//
//   build/merge_bench [REPEATS] [IWAD]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/wad_fixture.h"
#include "bench_timing.h"
#include "wad/masterdir.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;
using fixture::Bytes;

bool IsLevelName(const std::string& n) {
  return (n.size() == 4 && n[0] == 'E' && n[2] == 'M') || (n.size() == 5 && n.rfind("MAP", 0) == 0);
}

// The names of the main WAD's entries between `start` and `end`, sub-markers
// left out.
std::vector<std::string> Members(const fixture::ReadWad& iwad, const std::string& start,
                                 const std::string& end) {
  std::vector<std::string> names;
  bool in = false;
  for (auto& e : iwad.entries) {
    if (e.name == start) in = true;
    if (e.name == end) in = false;
    if (in && e.name.find("_START") == std::string::npos &&
        e.name.find("_END") == std::string::npos)
      names.push_back(e.name);
  }
  return names;
}

fixture::Wad BenchPwad(const fixture::ReadWad& iwad) {
  fixture::Wad w;
  w.type = "PWAD";
  int levels = 0;
  for (size_t i = 0; i + 11 <= iwad.entries.size() && levels < 32; i++) {
    if (!IsLevelName(iwad.entries[i].name)) continue;
    for (size_t k = 0; k < 11; k++) w.Add(iwad.entries[i + k].name, iwad.entries[i + k].data);
    levels++;
    i += 10;
  }
  const Bytes data(16, 0x5A);
  auto half = [&](const std::vector<std::string>& existing, const std::string& fresh) {
    for (int k = 0; k < 250; k++) w.Add(existing.at(size_t(k) * existing.size() / 250), data);
    for (int k = 0; k < 250; k++) w.Add(fresh + std::to_string(1000 + k), data);
  };
  w.Add("FF_START");
  half(Members(iwad, "F_START", "F_END"), "NEWF");
  w.Add("FF_END");
  w.Add("SS_START");
  // Sprites: existing ones replaced by their frames, and frames of new
  // names (four letters, a frame, a rotation).
  const std::vector<std::string> sprites = Members(iwad, "S_START", "S_END");
  for (int k = 0; k < 250; k++) w.Add(sprites.at(size_t(k) * sprites.size() / 250), data);
  for (int k = 0; k < 250; k++)
    w.Add(std::string("NS") + char('A' + k / 26 % 26) + char('A' + k % 26) + "A1", data);
  w.Add("SS_END");
  w.Add("PP_START");
  half(Members(iwad, "P_START", "P_END"), "NEWP");
  w.Add("PP_END");
  std::vector<std::string> plain;
  bool inside = false;
  for (auto& e : iwad.entries) {
    if (e.name.size() > 5 && e.name.substr(e.name.size() - 6) == "_START") inside = true;
    if (!inside && e.name.rfind("DS", 0) == 0) plain.push_back(e.name);
    if (e.name.size() > 3 && e.name.substr(e.name.size() - 4) == "_END") inside = false;
  }
  half(plain, "NEWL");
  return w;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
  const std::string iwadName = argc > 2 ? argv[2] : FREEDOOM_WAD;
  const fixture::ReadWad iwad = fixture::ReadWadFile(iwadName);
  const fixture::Wad pwad = BenchPwad(iwad);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string pwadName =
      (dir / ("merge_bench_" + std::to_string(getpid()) + ".wad")).string();
  pwad.Write(pwadName);

  // The loading lines go to /dev/null; the results to the real output.
  std::fflush(stdout);
  int savedOut = dup(1);
  int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, 1);
  close(devnull);
  FILE* results = fdopen(savedOut, "w");

  auto openAlone = [&iwadName] {
    OpenMainWad(iwadName.c_str());
    CloseWadFiles();
  };
  auto openMerged = [&iwadName, &pwadName] {
    OpenMainWad(iwadName.c_str());
    OpenPatchWad(pwadName.c_str());
    CloseWadFiles();
  };
  std::vector<double> alone, merged;
  for (int r = 0; r < repeats; r++) {
    openAlone();
    auto t0 = Clock::now();
    openAlone();
    auto t1 = Clock::now();
    openMerged();
    auto t2 = Clock::now();
    openMerged();
    auto t3 = Clock::now();
    alone.push_back(Seconds(t0, t1));
    merged.push_back(Seconds(t2, t3));
  }
  std::filesystem::remove(pwadName);
  const double a = Median(alone), m = Median(merged);
  std::fprintf(results, "main WAD %s: %zu entries; PWAD: %zu entries (%zu of them in levels)\n",
               iwadName.c_str(), iwad.entries.size(), pwad.entries.size(), size_t(32 * 11));
  std::fprintf(results, "open the main WAD alone:     %8.3f ms (median of %d)\n", a * 1000,
               repeats);
  std::fprintf(results, "open it with the PWAD:       %8.3f ms\n", m * 1000);
  std::fprintf(results, "ratio: %.2f (goal: at most 2)\n", m / a);
  std::fclose(results);
  return m / a <= 2 ? 0 : 1;
}
