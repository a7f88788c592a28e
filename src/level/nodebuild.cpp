// Rebuilding a saved level's derived data (SEGS, SSECTORS, NODES, REJECT and
// BLOCKMAP) with a node builder, run as a separate program on the patch just
// written: its output is checked, and the level's own records (the things,
// lines, side definitions, sectors and the vertexes as numbered in the
// editor) are kept as they were written, so that only derived data changes.
#include "level/nodebuild.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/memory.h"
#include "core/signals.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/platform.h"
#include "wad/levelentries.h"
#include "wad/output.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

int NodeBuilderTimeLimit = 60000;

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Running the builder
// ---------------------------------------------------------------------------

// A stop asked for by the user while the builder runs: the builder is killed
// and the temporary files removed before the signal takes its course.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t StopSignal = 0;
void OnStopSignal(int sig) { StopSignal = sig; }

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string Duration(int ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " seconds";
  return std::to_string(ms) + " ms";
}

// Runs the program args[0] (found on the PATH when it has no slash) with the
// arguments as they are, no shell between, standard input from /dev/null and
// its output silenced, for at most `limitMs`. Returns the cause when it does
// not end with status 0, or an empty text.
std::string RunBuilder(const std::vector<std::string>& args, int limitMs) {
  const std::string& name = args[0];
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return name + " could not be started";
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devnull < 0) {
    close(report[0]);
    close(report[1]);
    return name + " could not be started";
  }

  sigset_t stops, old;
  sigemptyset(&stops);
  for (int sig : StopSignals) sigaddset(&stops, sig);
  pthread_sigmask(SIG_BLOCK, &stops, &old);
  struct sigaction previous[std::size(StopSignals)];
  bool installed[std::size(StopSignals)] = {};
  for (size_t i = 0; i < std::size(StopSignals); i++) {
    sigaction(StopSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN) continue;  // an ignored stop stays ignored
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    installed[i] = sigaction(StopSignals[i], &sa, nullptr) == 0;
  }

  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(devnull, STDIN_FILENO);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    for (size_t i = 0; i < std::size(StopSignals); i++)
      if (installed[i]) signal(StopSignals[i], SIG_DFL);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    execvp(argv[0], argv.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  close(devnull);

  std::string cause;
  if (pid < 0) {
    cause = name + " could not be started";
  } else {
    int error = 0;
    ssize_t got;
    do got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    int status = 0;
    if (got == static_cast<ssize_t>(sizeof error)) {
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      cause = error == ENOENT ? name + " not found" : name + " could not be started";
    } else {
      // Wait for the end of the child, or the time limit, or a stop: with a
      // descriptor of the process where the system has them, otherwise by
      // looking every 10 ms. The stop signals are let through only while
      // waiting, so that none is missed between the check and the wait.
      int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
      const long long deadline = NowMs() + limitMs;
      bool ended = false;
      for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          ended = true;
          break;
        }
        if (StopSignal) break;
        long long left = deadline - NowMs();
        if (left <= 0) {
          cause = name + " ran for more than " + Duration(limitMs);
          break;
        }
        long long wait = left < (pidfd >= 0 ? 100 : 10) ? left : (pidfd >= 0 ? 100 : 10);
        timespec ts{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000};
        pollfd fd{pidfd, POLLIN, 0};
        ppoll(pidfd >= 0 ? &fd : nullptr, pidfd >= 0 ? 1 : 0, &ts, &old);
      }
      if (!ended) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      } else if (WIFSIGNALED(status)) {
        cause = name + " crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
      } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        cause = name + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
      }
      if (pidfd >= 0) close(pidfd);
    }
  }
  close(report[0]);

  for (size_t i = 0; i < std::size(StopSignals); i++)
    if (installed[i]) sigaction(StopSignals[i], &previous[i], nullptr);
  if (StopSignal) {
    int sig = StopSignal;
    StopSignal = 0;
    cause = name + " was stopped";
    bool ends = false;
    for (size_t i = 0; i < std::size(StopSignals); i++)
      if (StopSignals[i] == sig) ends = previous[i].sa_handler == SIG_DFL;
    // A signal that ends the program: the temporary files go first. One
    // with a handler of its own reaches that handler, and the save goes on.
    if (ends) DiscardOutputFiles();
    raise(sig);  // delivered as the mask is restored
    if (ends) {
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
      _exit(128 + sig);  // not reached: the signal ended the program
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return cause;
}

// ---------------------------------------------------------------------------
// The level in a patch file, as bytes
// ---------------------------------------------------------------------------

int Get16(const Bytes& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}
unsigned GetU16(const Bytes& b, size_t at) {
  return static_cast<unsigned>(b[at] | (b[at + 1] << 8));
}
void Put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

constexpr int MaxRecords = 32767;

struct PatchLevel {
  char marker[8];
  Bytes entry[LevelEntries];  // by position; the marker's stays empty
};

bool ReadWhole(const char* path, Bytes& bytes) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bytes.clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// A patch of one level in the usual order of its entries; false when the
// bytes are not one.
bool ParseLevel(const Bytes& file, PatchLevel& level) {
  if (file.size() < 12 || std::memcmp(file.data(), "PWAD", 4) != 0) return false;
  if (GetLE32(file.data() + 4) != LevelEntries) return false;
  int64_t dir = GetLE32(file.data() + 8);
  if (dir < 12 || dir + LevelEntries * 16 > static_cast<int64_t>(file.size())) return false;
  for (int n = 0; n < LevelEntries; n++) {
    const uint8_t* d = file.data() + dir + 16 * n;
    int64_t start = GetLE32(d), size = GetLE32(d + 4);
    if (start < 0 || size < 0 || start + size > static_cast<int64_t>(file.size())) return false;
    if (n == EntryMarker) {
      std::memcpy(level.marker, d + 8, 8);
      continue;
    }
    if (std::strncmp(reinterpret_cast<const char*>(d + 8), LevelEntryNames[n], 8) != 0)
      return false;
    level.entry[n].assign(file.begin() + start, file.begin() + start + size);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Checking the builder's output and keeping the level's own numbering
// ---------------------------------------------------------------------------

// zdbsp numbers the vertexes anew (in the order the lines first use them,
// leaving out those no line uses) and drops lines of zero length. The
// rebuilt level keeps the vertexes and lines as the editor numbered them:
// the builder's line vertexes are mapped back to the saved ones, the
// vertexes it added (split points) follow the saved ones, and the segments
// and the blockmap are renumbered to match. Returns the cause of a failed
// check, or an empty text with `rebuilt` complete.
std::string Merge(const PatchLevel& saved, const PatchLevel& built, PatchLevel& rebuilt,
                  const std::string& name) {
  if (std::memcmp(saved.marker, built.marker, 8) != 0) return name + " wrote another level";
  for (int n : {EntryThings, EntrySideDefs, EntrySectors})
    if (built.entry[n] != saved.entry[n])
      return name + " changed the " + std::string(LevelEntryNames[n]);
  const Bytes &inLines = saved.entry[EntryLineDefs], &inVerts = saved.entry[EntryVertexes];
  const Bytes &outLines = built.entry[EntryLineDefs], &outVerts = built.entry[EntryVertexes];
  const Bytes& outSegs = built.entry[EntrySegs];
  const Bytes& outSub = built.entry[EntrySSectors];
  const Bytes& outNodes = built.entry[EntryNodes];
  if (outLines.size() % 14 || outVerts.size() % 4 || outSegs.size() % 12 || outSub.size() % 4 ||
      outNodes.size() % 28 ||
      (outNodes.size() >= 4 && (std::memcmp(outNodes.data(), "XNOD", 4) == 0 ||
                                std::memcmp(outNodes.data(), "ZNOD", 4) == 0)))
    return name + " wrote no vanilla nodes";
  const size_t inLineCount = inLines.size() / 14;
  const size_t outLineCount = outLines.size() / 14, outVertCount = outVerts.size() / 4;
  const size_t segCount = outSegs.size() / 12, subCount = outSub.size() / 4,
               nodeCount = outNodes.size() / 28;
  const size_t sectorCount = saved.entry[EntrySectors].size() / 26;
  if (subCount == 0 || segCount == 0) return name + " wrote no sub-sectors";

  // The lines: the builder's are the saved ones in order, less some of zero
  // length.
  auto vertexAt = [](const Bytes& verts, int index, int& x, int& y) {
    if (index < 0 || static_cast<size_t>(index) * 4 + 4 > verts.size()) return false;
    x = Get16(verts, 4 * static_cast<size_t>(index));
    y = Get16(verts, 4 * static_cast<size_t>(index) + 2);
    return true;
  };
  std::vector<int> lineMap(outLineCount), vertexMap(outVertCount, -1);
  size_t j = 0;
  for (size_t i = 0; i < inLineCount; i++) {
    int s = Get16(inLines, 14 * i), e = Get16(inLines, 14 * i + 2), sx, sy, ex, ey;
    if (!vertexAt(inVerts, s, sx, sy) || !vertexAt(inVerts, e, ex, ey))
      return name + " was given lines with missing vertexes";
    bool same = false;
    if (j < outLineCount) {
      int os = Get16(outLines, 14 * j), oe = Get16(outLines, 14 * j + 2), osx, osy, oex, oey;
      same = vertexAt(outVerts, os, osx, osy) && vertexAt(outVerts, oe, oex, oey) && osx == sx &&
             osy == sy && oex == ex && oey == ey &&
             std::memcmp(&outLines[14 * j + 4], &inLines[14 * i + 4], 10) == 0;
      if (same) {
        if (vertexMap[static_cast<size_t>(os)] < 0) vertexMap[static_cast<size_t>(os)] = s;
        if (vertexMap[static_cast<size_t>(oe)] < 0) vertexMap[static_cast<size_t>(oe)] = e;
        lineMap[j++] = static_cast<int>(i);
      }
    }
    if (!same && (sx != ex || sy != ey)) return name + " changed the LINEDEFS";
  }
  if (j != outLineCount) return name + " changed the LINEDEFS";

  // The vertexes: the saved ones, then those the builder added.
  Bytes verts = inVerts;
  for (size_t v = 0; v < outVertCount; v++)
    if (vertexMap[v] < 0) {
      vertexMap[v] = static_cast<int>(verts.size() / 4);
      verts.insert(verts.end(), outVerts.begin() + static_cast<std::ptrdiff_t>(4 * v),
                   outVerts.begin() + static_cast<std::ptrdiff_t>(4 * v + 4));
    }
  if (verts.size() / 4 > MaxRecords || segCount > MaxRecords || subCount > MaxRecords ||
      nodeCount > MaxRecords)
    return name + " wrote more records than a level can hold";

  Bytes segs = outSegs;
  for (size_t n = 0; n < segCount; n++) {
    unsigned s = GetU16(segs, 12 * n), e = GetU16(segs, 12 * n + 2), l = GetU16(segs, 12 * n + 6);
    if (s >= outVertCount || e >= outVertCount || l >= outLineCount)
      return name + " wrote segments of missing lines or vertexes";
    Put16(segs, 12 * n, vertexMap[s]);
    Put16(segs, 12 * n + 2, vertexMap[e]);
    Put16(segs, 12 * n + 6, lineMap[l]);
  }
  for (size_t n = 0; n < subCount; n++)
    if (GetU16(outSub, 4 * n) == 0 ||
        GetU16(outSub, 4 * n) + static_cast<size_t>(GetU16(outSub, 4 * n + 2)) > segCount)
      return name + " wrote sub-sectors of missing segments";
  for (size_t n = 0; n < nodeCount; n++)
    for (size_t c : {24u, 26u}) {
      unsigned child = GetU16(outNodes, 28 * n + c);
      if ((child & 0x8000) ? (child & 0x7FFF) >= subCount : child >= nodeCount)
        return name + " wrote nodes of missing children";
    }
  if (built.entry[EntryReject].size() != (sectorCount * sectorCount + 7) / 8)
    return name + " wrote no REJECT";

  // The blockmap: its header, an offset for each block, and each block's
  // list (a 0, line numbers, 0xFFFF). Lists may be shared, so every word is
  // renumbered once.
  Bytes blockmap = built.entry[EntryBlockmap];
  if (blockmap.size() < 8) return name + " wrote no BLOCKMAP";
  const size_t words = blockmap.size() / 2;
  const long cols = Get16(blockmap, 4), rows = Get16(blockmap, 6);
  if (cols <= 0 || rows <= 0 || 4 + static_cast<size_t>(cols * rows) > words)
    return name + " wrote no BLOCKMAP";
  std::vector<bool> renumbered(words, false);
  const bool linesKept = outLineCount == inLineCount;
  for (size_t b = 0; b < static_cast<size_t>(cols * rows); b++) {
    size_t at = GetU16(blockmap, 8 + 2 * b);
    if (at < 4 + static_cast<size_t>(cols * rows) || at >= words)
      return name + " wrote no BLOCKMAP";
    for (size_t w = at + 1;; w++) {  // the word at `at` is the list's leading 0
      if (w >= words) return name + " wrote no BLOCKMAP";
      unsigned line = GetU16(blockmap, 2 * w);
      if (line == 0xFFFF) break;
      if (renumbered[w]) continue;
      if (line >= outLineCount) return name + " wrote a BLOCKMAP of missing lines";
      if (!linesKept) Put16(blockmap, 2 * w, lineMap[line]);
      renumbered[w] = true;
    }
  }

  rebuilt = saved;
  rebuilt.entry[EntryVertexes] = std::move(verts);
  rebuilt.entry[EntrySegs] = std::move(segs);
  rebuilt.entry[EntrySSectors] = outSub;
  rebuilt.entry[EntryNodes] = outNodes;
  rebuilt.entry[EntryReject] = built.entry[EntryReject];
  rebuilt.entry[EntryBlockmap] = std::move(blockmap);
  return std::string();
}

// Writes the level over the patch file's contents, in the layout of every
// saved patch.
void WritePatch(FILE* file, const PatchLevel& level) {
  if (std::fseek(file, 0, SEEK_SET) != 0) ProgError("error writing to file");
  WadWriter wad;
  StartWad(wad, file, "PWAD");
  AddWadEntry(wad, level.marker, nullptr, 0);
  for (int n = EntryThings; n < LevelEntries; n++)
    AddWadEntry(wad, LevelEntryNames[n], level.entry[n].data(),
                static_cast<int32_t>(level.entry[n].size()));
  FinishWad(wad);
  if (std::fflush(file) != 0 || ftruncate(fileno(file), static_cast<off_t>(wad.size)) != 0)
    ProgError("error writing to file");
}

// Puts the records of a rebuilt entry in place of a level array.
template <class T>
void ReplaceArray(T*& array, int16_t& count, const Bytes& entry) {
  const size_t records = entry.size() / sizeof(T);
  T* fresh = static_cast<T*>(GetMemory(records * sizeof(T)));
  if (records > 0) std::memcpy(fresh, entry.data(), records * sizeof(T));
  levelrecords::SwapFileOrder<T>(fresh, records);
  FreeMemory(array);
  array = fresh;
  count = static_cast<int16_t>(records);
}

// A path that no program takes for an option.
std::string PathArgument(const char* path) {
  return path[0] == '/' ? std::string(path) : "./" + std::string(path);
}

std::string Rebuild(FILE* patch, const char* outfile, const char* levelName,
                    const std::string& builder) {
  const char* input = OutputFileTempName(patch);
  if (!input) return "the patch is not a regular file";
  if (std::fflush(patch) != 0) ProgError("error writing to file");
  Bytes savedBytes;
  PatchLevel saved;
  if (!ReadWhole(input, savedBytes) || !ParseLevel(savedBytes, saved))
    return "the level's entries are not in the usual order";
  savedBytes = Bytes();

  const char* output = CreateScratchFile(outfile);
  if (!output) return "no temporary file for " + builder + "'s output";
  // The builder's options:
  //  -m MAP  only the level being saved (the patch holds no other, and the
  //          name comes from the level's marker, whatever its form);
  //  -R      a REJECT of zeros, of the right size: the old one is wrong once
  //          the geometry changed, and all zeros (nothing rejected) is
  //          always right; -r would write an empty one that vanilla engines
  //          read past;
  //  -q      keep unused side definitions and sectors, so that their
  //          numbers stay those the user saw in the editor;
  //  -o      write to the scratch file beside the target, never over the
  //          input.
  // Normal nodes in the vanilla format are zdbsp's default: no -g, -G, -x
  // (GL nodes), -X or -z (extended or compressed nodes, which vanilla
  // engines cannot read). BLOCKMAP is rebuilt by default (no -b).
  std::vector<std::string> args = {
      builder, "-m", levelName, "-R", "-q", "-o", PathArgument(output), PathArgument(input)};
  std::string cause = RunBuilder(args, NodeBuilderTimeLimit);
  Bytes builtBytes;
  bool read = cause.empty() && ReadWhole(output, builtBytes);
  RemoveScratchFile(output);
  if (!cause.empty()) return cause;
  PatchLevel built, rebuilt;
  if (!read || !ParseLevel(builtBytes, built)) return builder + " wrote no level";
  builtBytes = Bytes();
  cause = Merge(saved, built, rebuilt, builder);
  if (!cause.empty()) return cause;
  WritePatch(patch, rebuilt);
  // The level in memory is the level in the file: the vertexes with the
  // split points, and the new segments and sub-sectors, so that a later
  // save of it without a geometry change writes the same level.
  ReplaceArray(TheLevel.Vertexes, TheLevel.NumVertexes, rebuilt.entry[EntryVertexes]);
  ReplaceArray(TheLevel.Segs, TheLevel.NumSegs, rebuilt.entry[EntrySegs]);
  ReplaceArray(TheLevel.SSectors, TheLevel.NumSSectors, rebuilt.entry[EntrySSectors]);
  const Bytes &nodes = rebuilt.entry[EntryNodes], &reject = rebuilt.entry[EntryReject],
              &blockmap = rebuilt.entry[EntryBlockmap];
  HoldRebuiltEntries(nodes.data(), nodes.size(), reject.data(), reject.size(), blockmap.data(),
                     blockmap.size());
  return std::string();
}

}  // namespace

bool RebuildLevelNodes(FILE* patch, const char* outfile, const char* levelName) {
  const char* chosen = std::getenv("VARNEL_NODEBUILDER");
  std::string builder = chosen && *chosen ? chosen : "zdbsp";
  if (builder == "none") return false;
  std::printf("Building nodes for level %s...\n", levelName);
  std::string cause = Rebuild(patch, outfile, levelName, builder);
  if (cause.empty()) return true;
  std::printf("[Nodes not rebuilt (%s): the level may not play right.]\n", cause.c_str());
  return false;
}
