// Rebuilding a saved level's derived data (SEGS, SSECTORS, NODES, REJECT and
// BLOCKMAP) with a node builder, run as a separate program on the patch just
// written: its output is checked, and the level's own records (the things,
// lines, side definitions, sectors and the vertexes as numbered in the
// editor) are kept as they were written, so that only derived data changes.
#include "level/nodebuild.h"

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
#include "core/process.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/platform.h"
#include "wad/levelentries.h"
#include "wad/output.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

int NodeBuilderTimeLimit = 60000;
std::string (*NodeBuilderStandIn)(const std::vector<std::string>& args) = nullptr;

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Running the builder
// ---------------------------------------------------------------------------

std::string Duration(int ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " seconds";
  return std::to_string(ms) + " ms";
}

// Runs the program args[0] (found on the PATH when it has no slash) with the
// arguments as they are, no shell between, standard input from /dev/null and
// its output silenced, for at most `limitMs`. A stop asked for by the user
// meanwhile kills it, and the temporary files are removed before the signal
// takes its course. Returns the cause when it does not end with status 0, or
// an empty text.
std::string RunBuilder(const std::vector<std::string>& args, int limitMs) {
  const std::string& name = args[0];
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const ChildResult result =
      RunChild({argv.data(), ChildOutput::Silenced, limitMs, ChildStops::KillChild});
  switch (result.end) {
    case ChildEnd::NotStarted:
    case ChildEnd::Lost:
      return result.execFailed && result.error == ENOENT ? name + " not found"
                                                         : name + " could not be started";
    case ChildEnd::Exited:
      if (result.status == 0) return std::string();
      return name + " failed (exit status " + std::to_string(result.status) + ")";
    case ChildEnd::Signalled:
      return name + " crashed (signal " + std::to_string(result.status) + ")";
    case ChildEnd::TimedOut:
      return name + " ran for more than " + Duration(limitMs);
    case ChildEnd::Stopped:
      return name + " was stopped";
  }
  return name + " could not be started";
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
  std::string cause =
      NodeBuilderStandIn ? NodeBuilderStandIn(args) : RunBuilder(args, NodeBuilderTimeLimit);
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
