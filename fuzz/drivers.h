// What one fuzz input does to the program, shared by the libFuzzer harnesses
// in this folder and by the regression tests that replay their findings.
//
// Each Run* function takes one input and drives the program's own code with
// it. A fatal error leaves through ProgError and ExitProgram: in the fuzz
// build ExitProgram throws (the harness catches it and goes on with the next
// input); in the test build the process ends with status 5. Whatever a run
// finds wrong beyond a fatal error (a written file that does not say what the
// program holds, a file left half-written, an open WAD file overwritten)
// ends the process at once through Finding, so that the fuzzer keeps the
// input and a test fails.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/listings.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/keys.h"
#include "editor/mouse.h"
#include "editor/preview.h"
#include "editor/recovery.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/nodebuild.h"
#include "level/textures.h"
#include "platform/backend.h"
#include "platform/display_module.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/invariants.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/merge.h"
#include "wad/output.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

namespace fuzzdrv {

namespace fs = std::filesystem;
using fixture::Bytes;

[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "\n*** fuzz finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The separator between the main WAD and the patch WADs of one input.
inline constexpr std::string_view FileSeparator = "\n#PATCH#\n";
inline constexpr size_t MaxFiles = 5;

// Cuts an input into at most MaxFiles files at the separator; whatever
// follows the last allowed separator stays in the last file.
inline std::vector<Bytes> SplitFiles(const uint8_t* data, size_t size) {
  std::vector<Bytes> files;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  while (files.size() + 1 < MaxFiles) {
    size_t at = all.find(FileSeparator, from);
    if (at == std::string_view::npos) break;
    files.emplace_back(data + from, data + at);
    from = at + FileSeparator.size();
  }
  files.emplace_back(data + from, data + size);
  return files;
}

inline std::string JoinFiles(const std::vector<Bytes>& files) {
  std::string out;
  for (size_t i = 0; i < files.size(); i++) {
    if (i) out += FileSeparator;
    out.append(files[i].begin(), files[i].end());
  }
  return out;
}

inline void WriteBytesTo(const fs::path& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Finding("harness cannot write " + path.string());
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
    Finding("harness cannot write " + path.string());
  std::fclose(f);
}

inline Bytes ReadBytesFrom(const fs::path& path) {
  Bytes b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec) b.reserve(size_t(size));
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  return b;
}

inline std::string Name8(const char name[8]) { return std::string(name, strnlen(name, 8)); }

// What stands in a target before a run, so that a failed write can be seen
// to have left it alone.
inline const Bytes OldContent = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', '\n'};

// Files in `dir` that no run should leave behind: the output files' hidden
// temporaries ("." + name + "." + six characters). Names in `typed` are
// files the input itself asked for and are not counted.
inline std::vector<std::string> LeftoverTemporaries(const fs::path& dir,
                                                    std::string_view typed = {}) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    if (n.size() < 9 || n[0] != '.' || n[n.size() - 7] != '.') continue;
    if (!typed.empty() && typed.find(n) != std::string_view::npos) continue;
    found.push_back(n);
  }
  return found;
}

// Makes the globals that the runs rely on empty, whatever the last run left.
inline void ResetProgramState() {
  ForgetLevelData();
  CloseWadFiles();
  DiscardOutputFiles();
}

// ---------------------------------------------------------------------------
// Opening a main WAD and laying patch WADs over it; then the listings, a dump,
// and BUILD over the result.
// ---------------------------------------------------------------------------

namespace detail {

inline std::vector<std::string>& FileNames() {
  static std::vector<std::string> names;
  return names;
}

// The bytes of every open WAD file, by record, as the harness wrote them.
inline std::map<WadPtr, Bytes>& FileBytes() {
  static std::map<WadPtr, Bytes> bytes;
  return bytes;
}

// The first `limit` bytes of the node's data (all of it by default), as the
// harness wrote the file.
inline Bytes NodeData(MDirPtr node, size_t limit = SIZE_MAX) {
  const Bytes& file = FileBytes().at(node->wadfile);
  size_t start = size_t(node->dir.start), size = std::min(size_t(node->dir.size), limit);
  if (size == 0) return {};  // read as nothing, wherever it starts
  if (start > file.size() || size > file.size() - start)
    Finding("an entry that lies outside its file was read without a fatal error");
  return Bytes(file.begin() + long(start), file.begin() + long(start + size));
}

inline void CheckMasterDirectory() {
  if (!WadFileList) Finding("no main WAD record after a successful open");
  // Every node is an entry of the file it names, as that file's directory
  // has it.
  std::map<WadPtr, std::vector<std::string>> entries;
  for (WadPtr w = WadFileList; w; w = w->next) {
    auto& list = entries[w];
    for (int32_t i = 0; i < w->dirsize; i++)
      list.emplace_back(reinterpret_cast<const char*>(&w->directory[i]), sizeof(Directory));
    std::sort(list.begin(), list.end());
  }
  int32_t count = 0;
  for (MDirPtr n = MasterDir; n; n = n->next) {
    count++;
    if (!FileBytes().count(n->wadfile)) Finding("a master node names a WAD file that is not open");
    const std::string entry(reinterpret_cast<const char*>(&n->dir), sizeof(Directory));
    const auto& list = entries.at(n->wadfile);
    if (!std::binary_search(list.begin(), list.end(), entry))
      Finding("a master node is no entry of its WAD file");
  }
  // Patches of one level as EDIT saves them only replace nodes.
  bool oneLevelPatches = true;
  for (WadPtr w = WadFileList->next; w; w = w->next)
    oneLevelPatches = oneLevelPatches && ReadPatchContents(w).oneLevel;
  if (oneLevelPatches && count != WadFileList->dirsize)
    Finding("master directory size differs from the main WAD's");
}

// The built main WAD must hold every master node's data, name and size, in
// order, at the offsets the build rule gives. A build from overlapping
// entries can be hundreds of megabytes, made in a fraction of a second: the
// file is read in blocks and its entries are compared where they lie, not
// copied out.
inline void CheckBuiltWad(const fs::path& path) {
  const Bytes bytes = ReadBytesFrom(path);
  if (bytes.size() < 12) Finding("built WAD unreadable: shorter than its header");
  if (std::memcmp(bytes.data(), "IWAD", 4) != 0) Finding("built WAD is not an IWAD");
  const int32_t dirsize = fixture::Get32(bytes, 4), dirstart = fixture::Get32(bytes, 8);
  if (dirsize < 0 || dirstart < 0 || size_t(dirstart) + 16 * size_t(dirsize) > bytes.size())
    Finding("built WAD unreadable: directory outside the file");
  int32_t nodes = 0;
  for (MDirPtr n = MasterDir; n; n = n->next) nodes++;
  if (dirsize != nodes) Finding("built WAD has the wrong entry count");
  int64_t offset = 12;
  size_t at = size_t(dirstart);
  for (MDirPtr n = MasterDir; n; n = n->next, at += 16) {
    const int32_t start = fixture::Get32(bytes, at), size = fixture::Get32(bytes, at + 4);
    if (size != n->dir.size || std::memcmp(&bytes[at + 8], n->dir.name, 8) != 0)
      Finding("built WAD entry differs from its master node");
    // Only an empty entry at start 0 keeps 0; one with data is named by
    // where its data lies in the new file.
    if (start != (n->dir.start == 0 && n->dir.size == 0 ? 0 : offset))
      Finding("built WAD entry has a wrong start");
    if (size_t(offset) + size_t(size) > size_t(dirstart))
      Finding("built WAD entry runs into its directory");
    const Bytes& file = FileBytes().at(n->wadfile);
    const size_t from = size_t(n->dir.start);
    if (size > 0 && (from > file.size() || size_t(size) > file.size() - from))
      Finding("an entry that lies outside its file was read without a fatal error");
    if (size > 0 && std::memcmp(&bytes[size_t(offset)], &file[from], size_t(size)) != 0)
      Finding("built WAD entry data differs from its source");
    offset += size;
  }
  if (dirstart != offset) Finding("built WAD directory offset is wrong");
  if (bytes.size() != size_t(offset) + 16 * size_t(dirsize))
    Finding("built WAD has bytes beyond its directory");
}

// The release patch holds only entries that patches laid over the master
// directory, each with its data, and the namespace markers it adds.
inline void CheckBuiltPatch(const fs::path& path) {
  fixture::ReadWad built;
  try {
    built = fixture::ParseWad(ReadBytesFrom(path));
  } catch (const std::exception& e) {
    Finding(std::string("built patch WAD unreadable: ") + e.what());
  }
  if (built.type != "PWAD") Finding("built patch WAD is not a PWAD");
  std::map<std::string, std::vector<Bytes>> fromPatches;
  for (MDirPtr n = MasterDir; n; n = n->next)
    if (n->wadfile != WadFileList) fromPatches[std::string(n->dir.name, 8)].push_back(NodeData(n));
  for (const fixture::ReadEntry& e : built.entries) {
    if (e.size == 0 && (e.name == "FF_START" || e.name == "FF_END" || e.name == "SS_START" ||
                        e.name == "SS_END" || e.name == "PP_START" || e.name == "PP_END"))
      continue;
    auto it = fromPatches.find(e.rawname);
    if (it == fromPatches.end() ||
        std::find(it->second.begin(), it->second.end(), e.data) == it->second.end())
      Finding("built patch WAD holds an entry no patch brought: " + e.name);
  }
}

}  // namespace detail

// Writes the input's files into `dir` as w0.wad (the main WAD) and w1.wad...
// (the patches) and opens them as the command line would.
inline void OpenInputFiles(const std::vector<Bytes>& files, const fs::path& dir) {
  auto& names = detail::FileNames();
  names.clear();
  for (size_t i = 0; i < files.size(); i++) {
    names.push_back((dir / ("w" + std::to_string(i) + ".wad")).string());
    WriteBytesTo(names.back(), files[i]);
  }
  std::vector<char*> argv;
  for (auto& n : names) argv.push_back(n.data());
  detail::FileBytes().clear();
  OpenWadFiles(int(argv.size()), argv.data());
  size_t i = 0;
  for (WadPtr w = WadFileList; w; w = w->next, i++) detail::FileBytes()[w] = files.at(i);
}

inline fs::path BuildTarget(const fs::path& dir) { return dir / "built.wad"; }
inline fs::path PatchTarget(const fs::path& dir) { return dir / "release.wad"; }

inline void RunOpenWads(const uint8_t* data, size_t size, const fs::path& dir) {
  WriteBytesTo(BuildTarget(dir), OldContent);
  OpenInputFiles(SplitFiles(data, size), dir);
  detail::CheckMasterDirectory();

  FILE* sink = std::fopen("/dev/null", "w");
  ListMasterDirectory(sink);
  for (WadPtr w = WadFileList; w; w = w->next) ListFileDirectory(sink, w);
  std::fclose(sink);

  BuildNewMainWad(BuildTarget(dir).c_str());
  detail::CheckBuiltWad(BuildTarget(dir));
  std::error_code gone;
  fs::remove(PatchTarget(dir), gone);
  if (BuildNewPatchWad(PatchTarget(dir).c_str())) detail::CheckBuiltPatch(PatchTarget(dir));

  // Every entry could be read for the build, so a dump of the first entry's
  // name (every node of that name) must succeed too.
  if (MasterDir) {
    FILE* out = std::fopen("/dev/null", "w");
    DumpDirectoryEntry(out, Name8(MasterDir->dir.name).c_str());
    std::fclose(out);
  }
  CloseWadFiles();
}

// After a run that may have ended in a fatal error: the build's target is
// either the new WAD (checked above) or untouched, and no temporary is left.
inline void CheckOpenWadsAftermath(const fs::path& dir, bool fatal) {
  if (fatal && ReadBytesFrom(BuildTarget(dir)) != OldContent)
    Finding("a failed build changed its target");
  if (!LeftoverTemporaries(dir).empty())
    Finding("temporary file left behind: " + LeftoverTemporaries(dir).front());
}

// ---------------------------------------------------------------------------
// Loading every level of a main WAD (with any patches laid over it) and
// saving it as a patch WAD; the patch is then opened over the master
// directory and the level loaded again.
// ---------------------------------------------------------------------------

namespace detail {

constexpr const char* LevelEntryNames[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                             "SEGS",   "SSECTORS", nullptr,    "SECTORS",
                                             nullptr,  nullptr};

struct LevelSnapshot {
  Bytes arrays[10];  // by position after the marker; empty for the copied ones
  int16_t minx, maxx, miny, maxy;
};

template <typename T>
Bytes ArrayBytes(const T* array, int16_t count) {
  if (count < 0) Finding("negative record count after loading");
  if (count > 0 && !array) Finding("record count without an array");
  const uint8_t* p = reinterpret_cast<const uint8_t*>(array);
  return Bytes(p, p + size_t(count) * sizeof(T));
}

inline LevelSnapshot TakeSnapshot() {
  LevelSnapshot s;
  s.arrays[0] = ArrayBytes(TheLevel.Things, TheLevel.NumThings);
  s.arrays[1] = ArrayBytes(TheLevel.LineDefs, TheLevel.NumLineDefs);
  s.arrays[2] = ArrayBytes(TheLevel.SideDefs, TheLevel.NumSideDefs);
  s.arrays[3] = ArrayBytes(TheLevel.Vertexes, TheLevel.NumVertexes);
  s.arrays[4] = ArrayBytes(TheLevel.Segs, TheLevel.NumSegs);
  s.arrays[5] = ArrayBytes(TheLevel.SSectors, TheLevel.NumSSectors);
  s.arrays[7] = ArrayBytes(TheLevel.Sectors, TheLevel.NumSectors);
  s.minx = TheLevel.MinX;
  s.maxx = TheLevel.MaxX;
  s.miny = TheLevel.MinY;
  s.maxy = TheLevel.MaxY;
  return s;
}

inline bool SameSnapshot(const LevelSnapshot& a, const LevelSnapshot& b) {
  for (int i = 0; i < 10; i++)
    if (a.arrays[i] != b.arrays[i]) return false;
  return a.minx == b.minx && a.maxx == b.maxx && a.miny == b.miny && a.maxy == b.maxy;
}

// The loaded arrays as the loader should have made them from the entry
// `node`: the whole records of its data, and the bounds from the vertexes.
inline void CheckLoadedFrom(MDirPtr marker, const LevelSnapshot& s) {
  static constexpr size_t RecordSize[10] = {10, 14, 30, 4, 12, 4, 0, 26, 0, 0};
  int16_t minx = 0, maxx = 0, miny = 0, maxy = 0;
  for (int i = 0; i < 10; i++) {
    if (!LevelEntryNames[i]) continue;
    // Only whole records are read; a rest beyond them may even lie past
    // the end of the file.
    MDirPtr node = FindMasterDir(marker, LevelEntryNames[i]);
    Bytes data =
        node ? NodeData(node, size_t(node->dir.size) / RecordSize[i] * RecordSize[i]) : Bytes();
    if (s.arrays[i] != data)
      Finding(std::string("loaded ") + LevelEntryNames[i] + " differ from the entry's records");
    if (i == 3)
      for (size_t v = 0; v + 4 <= data.size(); v += 4) {
        int16_t x = fixture::Get16(data, v), y = fixture::Get16(data, v + 2);
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
      }
  }
  if (s.minx != minx || s.maxx != maxx || s.miny != miny || s.maxy != maxy)
    Finding("map bounds differ from the vertexes");
}

// The patch written for the level at `marker`: the marker, the seven arrays
// from memory and the three copied entries, back to back from offset 12.
inline void CheckSavedPatch(const fs::path& path, MDirPtr marker, const LevelSnapshot& s) {
  fixture::ReadWad w;
  try {
    w = fixture::ParseWad(ReadBytesFrom(path));
  } catch (const std::exception& e) {
    Finding(std::string("saved patch unreadable: ") + e.what());
  }
  if (w.type != "PWAD" || w.dirsize != 11) Finding("saved patch has the wrong header");
  if (w.entries[0].rawname != std::string(marker->dir.name, 8) || w.entries[0].start != 12 ||
      w.entries[0].size != 0)
    Finding("saved patch has a wrong marker entry");
  int64_t offset = 12;
  MDirPtr node = marker;
  for (int i = 0; i < 10; i++) {
    node = node ? node->next : nullptr;
    if (!node) Finding("a level with fewer than ten entries after its marker was saved");
    const fixture::ReadEntry& e = w.entries[size_t(i) + 1];
    if (e.start != offset) Finding("saved patch entry does not follow the one before");
    if (LevelEntryNames[i]) {
      if (e.name != LevelEntryNames[i] || e.data != s.arrays[i])
        Finding(std::string("saved ") + LevelEntryNames[i] + " differ from the level in memory");
    } else {
      if (e.rawname != std::string(node->dir.name, 8) || e.data != NodeData(node))
        Finding("a copied entry of the saved patch differs from its source");
    }
    offset += e.size;
  }
  if (w.dirstart != offset || w.filesize != size_t(offset) + 16 * 11)
    Finding("saved patch has a wrong directory offset or length");
}

// Whether each loaded entry of the level is the first of its name at or
// after the marker and stands at its usual position; only then does loading
// the saved patch give back exactly the level that was saved.
inline bool StandardLayout(MDirPtr marker) {
  MDirPtr node = marker;
  for (int i = 0; i < 10; i++) {
    node = node ? node->next : nullptr;
    if (!node) return false;
    if (LevelEntryNames[i] && FindMasterDir(marker, LevelEntryNames[i]) != node) return false;
  }
  return true;
}

}  // namespace detail

// The rewrite of the node builder's output (level/nodebuild.cpp): after the
// WAD files, "\n#NODES#\n" and the bytes the builder writes. The levels of
// such an input are saved as changed, and the builder's output is those
// bytes, handed over through NodeBuilderStandIn with no program run.
inline constexpr std::string_view NodesSeparator = "\n#NODES#\n";

namespace detail {

// What the stand-in for the builder is given and checks: the level as the
// save wrote it, and the bytes to write as the builder's output.
struct BuilderCall {
  Bytes output;
  MDirPtr marker = nullptr;
  const LevelSnapshot* saved = nullptr;
};

inline BuilderCall& Builder() {
  static BuilderCall call;
  return call;
}

// The builder is handed the patch exactly as the save wrote it, and its
// options; its output file is the fuzzed bytes.
inline std::string StandInBuilder(const std::vector<std::string>& args) {
  BuilderCall& b = Builder();
  auto o = std::find(args.begin(), args.end(), "-o");
  if (o == args.end() || o + 1 == args.end() || o + 2 == args.end())
    Finding("the node builder is given no output file, or no input after it");
  if (std::find(args.begin(), args.end(), "-q") == args.end() ||
      std::find(args.begin(), args.end(), "-R") == args.end())
    Finding("the node builder is not told to keep the numbering and to write a REJECT of zeros");
  CheckSavedPatch(args.back(), b.marker, *b.saved);
  WriteBytesTo(*(o + 1), b.output);
  return std::string();
}

// Entry `n` of a WAD file of one level (0 the marker), as written.
inline const Bytes& LevelEntryData(const fixture::ReadWad& w, size_t n) {
  return w.entries.at(n).data;
}

// A level the node builder rebuilt: its own records are the saved ones, the
// vertexes the saved ones followed by the builder's split points, and the
// segments, sub-sectors, nodes and blockmap the builder's, renumbered to the
// saved lines and vertexes; memory holds what the file holds.
inline void CheckRebuiltPatch(const fs::path& path, MDirPtr marker, const LevelSnapshot& s) {
  fixture::ReadWad w, built;
  try {
    w = fixture::ParseWad(ReadBytesFrom(path));
    built = fixture::ParseWad(Builder().output);
  } catch (const std::exception& e) {
    Finding(std::string("a rebuilt patch or the builder's output is unreadable: ") + e.what());
  }
  if (w.type != "PWAD" || w.dirsize != 11 || built.dirsize != 11)
    Finding("a rebuilt patch is no patch of one level");
  if (w.entries[0].rawname != std::string(marker->dir.name, 8))
    Finding("a rebuilt patch has a wrong marker entry");
  static constexpr const char* Names[10] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                            "SEGS",   "SSECTORS", "NODES",    "SECTORS",
                                            "REJECT", "BLOCKMAP"};
  int64_t offset = 12;
  for (size_t i = 0; i < 11; i++) {
    if (i > 0 && w.entries[i].name != Names[i - 1]) Finding("a rebuilt patch has a wrong entry");
    if (w.entries[i].start != offset)
      Finding("a rebuilt patch entry does not follow the one before");
    offset += w.entries[i].size;
  }
  for (size_t i : {0u, 1u, 2u, 7u})
    if (LevelEntryData(w, i + 1) != s.arrays[i])
      Finding(std::string("the rebuild changed the level's ") + Names[i]);
  const Bytes &verts = LevelEntryData(w, 4), &segs = LevelEntryData(w, 5),
              &subs = LevelEntryData(w, 6);
  if (verts.size() < s.arrays[3].size() ||
      !std::equal(s.arrays[3].begin(), s.arrays[3].end(), verts.begin()))
    Finding("the rebuild renumbered the level's own vertexes");
  for (size_t i : {6u, 7u, 9u})
    if (LevelEntryData(w, i) != LevelEntryData(built, i))
      Finding(std::string("the rebuilt ") + Names[i - 1] + " differ from the builder's");
  if (LevelEntryData(built, 2).size() == s.arrays[1].size() &&
      LevelEntryData(w, 10) != LevelEntryData(built, 10))
    Finding("the rebuilt BLOCKMAP differs from the builder's, though no line was dropped");
  if (ArrayBytes(TheLevel.Vertexes, TheLevel.NumVertexes) != verts ||
      ArrayBytes(TheLevel.Segs, TheLevel.NumSegs) != segs ||
      ArrayBytes(TheLevel.SSectors, TheLevel.NumSSectors) != subs)
    Finding("the level in memory differs from the rebuilt patch");

  // Each segment runs between the points, and along the line, that the
  // builder's segment does: the renumbering moved no segment.
  const Bytes &lines = s.arrays[1], &bVerts = LevelEntryData(built, 4),
              &bSegs = LevelEntryData(built, 5), &bLines = LevelEntryData(built, 2);
  if (segs.size() != bSegs.size()) Finding("the rebuild lost segments");
  auto point = [](const Bytes& v, size_t n) {
    if (4 * n + 4 > v.size()) Finding("a rebuilt segment or line names a missing vertex");
    return std::make_pair(fixture::Get16(v, 4 * n), fixture::Get16(v, 4 * n + 2));
  };
  auto u16 = [](const Bytes& b, size_t at) { return size_t(uint16_t(fixture::Get16(b, at))); };
  for (size_t n = 0; n + 12 <= segs.size(); n += 12) {
    if (point(verts, u16(segs, n)) != point(bVerts, u16(bSegs, n)) ||
        point(verts, u16(segs, n + 2)) != point(bVerts, u16(bSegs, n + 2)))
      Finding("a rebuilt segment moved");
    const size_t line = u16(segs, n + 6), bLine = u16(bSegs, n + 6);
    if (14 * line + 14 > lines.size() || 14 * bLine + 14 > bLines.size())
      Finding("a rebuilt segment names a missing line");
    if (point(verts, u16(lines, 14 * line)) != point(bVerts, u16(bLines, 14 * bLine)) ||
        point(verts, u16(lines, 14 * line + 2)) != point(bVerts, u16(bLines, 14 * bLine + 2)))
      Finding("a rebuilt segment lies on another line");
  }
  for (size_t n = 0; n + 4 <= subs.size(); n += 4)
    if (u16(subs, n) == 0 || u16(subs, n + 2) + u16(subs, n) > segs.size() / 12)
      Finding("a rebuilt sub-sector names missing segments");
}

}  // namespace detail

inline constexpr int MaxLevelsPerInput = 6;

inline fs::path SaveTarget(const fs::path& dir, int n) {
  return dir / ("save" + std::to_string(n) + ".wad");
}

inline void RunLevels(const uint8_t* data, size_t size, const fs::path& dir) {
  // Each save must give back the records exactly as loaded. A level loaded
  // without segments or sub-sectors counts as needing new nodes, and a node
  // builder would rewrite those entries; it is an outside program with tests
  // of its own, so these saves are made without one, but for an input that
  // brings the builder's output.
  std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.rfind(NodesSeparator);
  const bool rebuild = cut != std::string_view::npos;
  detail::BuilderCall& builder = detail::Builder();
  builder = {};
  if (rebuild) builder.output.assign(data + cut + NodesSeparator.size(), data + size);
  setenv("VARNEL_NODEBUILDER", rebuild ? "zdbsp" : "none", 1);
  NodeBuilderStandIn = detail::StandInBuilder;
  for (int n = 0; n < MaxLevelsPerInput; n++) WriteBytesTo(SaveTarget(dir, n), OldContent);
  // A main WAD, and patches over it when the input holds separators.
  OpenInputFiles(SplitFiles(data, rebuild ? cut : size), dir);

  // The levels, as the prompt can name them: E<1-9>M<1-9>, or with a DOOM II
  // main WAD MAP01 … MAP32 (episode 0).
  std::vector<std::pair<int, int>> levels;
  for (MDirPtr n = MasterDir; n && levels.size() < MaxLevelsPerInput; n = n->next) {
    const char* m = n->dir.name;
    if (FindMasterDir(MasterDir, Name8(m).c_str()) != n) continue;
    if (m[0] == 'E' && m[1] >= '1' && m[1] <= '9' && m[2] == 'M' && m[3] >= '1' && m[3] <= '9' &&
        m[4] == '\0')
      levels.emplace_back(m[1] - '0', m[3] - '0');
    else if (MapLevels && MapNumber(m))
      levels.emplace_back(0, MapNumber(m));
  }

  auto& names = detail::FileNames();
  names.reserve(names.size() + MaxLevelsPerInput);  // records borrow these names
  for (size_t i = 0; i < levels.size(); i++) {
    ReadLevelData(int16_t(levels[i].first), int16_t(levels[i].second));
    MDirPtr marker = TheLevel.Level;
    if (!marker) Finding("no level node after loading");
    detail::LevelSnapshot first = detail::TakeSnapshot();
    detail::CheckLoadedFrom(marker, first);
    bool standard = detail::StandardLayout(marker);

    // With the builder's output at hand, the level is saved as one whose
    // lines changed.
    if (rebuild) TheLevel.SavedGeometry.stale = true;
    builder.marker = marker;
    builder.saved = &first;
    names.push_back(SaveTarget(dir, int(i)).string());
    SaveLevelData(names.back().c_str());
    const bool rebuilt = rebuild && !LevelGeometryChanged();
    if (rebuilt)
      detail::CheckRebuiltPatch(names.back(), marker, first);
    else
      detail::CheckSavedPatch(names.back(), marker, first);
    // What the level holds after the save, as loading its patch gives it
    // back (the bounds stay those of the level as loaded).
    detail::LevelSnapshot saved = rebuilt ? detail::TakeSnapshot() : first;
    ForgetLevelData();

    OpenPatchWad(names.back().c_str());
    WadPtr patch = WadFileList;
    while (patch->next) patch = patch->next;
    detail::FileBytes()[patch] = ReadBytesFrom(names.back());
    if (standard) {
      ReadLevelData(int16_t(levels[i].first), int16_t(levels[i].second));
      detail::LevelSnapshot again = detail::TakeSnapshot();
      if (rebuilt) {
        again.minx = saved.minx;
        again.maxx = saved.maxx;
        again.miny = saved.miny;
        again.maxy = saved.maxy;
      }
      if (!detail::SameSnapshot(saved, again))
        Finding("the level loaded from its saved patch differs from the level saved");
      ForgetLevelData();
    }
  }
  NodeBuilderStandIn = nullptr;
  CloseWadFiles();
}

inline void CheckLevelsAftermath(const fs::path& dir) {
  if (!LeftoverTemporaries(dir).empty())
    Finding("temporary file left behind: " + LeftoverTemporaries(dir).front());
  // A save that failed leaves its target as it was; one that succeeded was
  // checked above.
  for (int n = 0; n < MaxLevelsPerInput; n++) {
    Bytes b = ReadBytesFrom(SaveTarget(dir, n));
    if (b != OldContent && (b.size() < 4 || std::memcmp(b.data(), "PWAD", 4) != 0))
      Finding("a save target was left half-written");
  }
}

// ---------------------------------------------------------------------------
// The map editor over a fuzzed level, run as EDIT runs it (load, edit, save,
// the saved patch laid over the master directory): the input is a main WAD
// (and patches), then "\n#KEYS#\n" and the keys and mouse moves of the
// session.
// ---------------------------------------------------------------------------

inline constexpr std::string_view KeysSeparator = "\n#KEYS#\n";

// What a session is made of: a key (with or without a Shift key held) or a
// mouse state.
struct EditorEvent {
  bool isKey;
  uint16_t key;
  bool shifted;
  int x, y, buttons;
  bool inside;
};

// The geometry a drawing or reshaping command leaves must hold the level's
// invariants (support/invariants.h) whenever they held before it: a broken
// one is a finding, as a crash is. The commands are the drawing's end (the
// drawing was under way before the event), X, F and Backspace; the original
// commands (a vertex dragged with the grid off, a property typed in) may
// break them as they always could, and undo goes back to whatever was. A
// deleted wall leaves its sector open by design: after Backspace, what is
// said of a sector whose lines no longer close is no finding.
struct GeometryWatch {
  unsigned geometryEdits = ~0u;
  bool clean = false;
  bool drawing = false;
};
inline GeometryWatch& Watch() {
  static GeometryWatch watch;
  return watch;
}
inline void ResetGeometryWatch() { Watch() = GeometryWatch{}; }

inline std::string SectorNamedIn(const std::string& broken) {
  const size_t at = broken.find("sector ");
  if (at == std::string::npos) return "";
  size_t end = at + 7;
  while (end < broken.size() && broken[end] >= '0' && broken[end] <= '9') end++;
  return broken.substr(at, end - at);
}

// Runs after the editor has taken each key or mouse state of the session
// (`last`, nullptr before the first), when it next asks for input, and once
// more when the editor has left and closes the screen (before the level is
// saved and forgotten). The level is loaded whenever it runs.
inline void AfterEditorEvent(const EditorEvent* last) {
  GeometryWatch& w = Watch();
  const unsigned edits = LevelGeometryEdits();
  const bool drawingBefore = w.drawing;
  w.drawing = DrawingUnderWay();
  if (edits == w.geometryEdits) return;
  const bool first = w.geometryEdits == ~0u;
  w.geometryEdits = edits;
  const std::vector<std::string> broken = fixture::BrokenLevelInvariants();
  const bool wasClean = w.clean;
  w.clean = broken.empty();
  if (first || !wasClean || broken.empty()) return;
  const bool drawingEnded = drawingBefore && !w.drawing;
  const int c = last && last->isKey ? CharCode(last->key) : -1;
  const bool deleted = c == 8 && !drawingBefore;
  const bool reshaped = c == 'X' || c == 'x' || c == 'F' || c == 'f' || deleted;
  if (!reshaped && !drawingEnded) return;
  std::vector<std::string> open;
  for (const std::string& b : broken)
    if (deleted && b.find(" do not close") != std::string::npos) open.push_back(SectorNamedIn(b));
  for (const std::string& b : broken) {
    const std::string sector = SectorNamedIn(b);
    if (!sector.empty() && std::find(open.begin(), open.end(), sector) != open.end()) continue;
    Finding("a drawing or reshaping command broke the level: " + b);
  }
}

namespace detail {

// The keys that the editor's boxes read besides its own table: the property
// editors, menus, number entry, the texture and flat chooser and the help.
// The first 34 stand in the order the seeds were written for.
inline constexpr uint16_t DialogKeys[] = {
    KeyEsc,         KeyEnter,       KeyTab,         KeyShiftTab,    KeyF1,          KeyUp,
    KeyDown,        KeyLeft,        KeyRight,       KeyIns,         KeyDel,         KeySpace,
    0x0D2B /* + */, 0x0C2D /* - */, 0x2E63 /* c */, 0x0B30 /* 0 */, 0x0231 /* 1 */, 0x0332 /* 2 */,
    0x0433 /* 3 */, 0x0534 /* 4 */, 0x0635 /* 5 */, 0x0736 /* 6 */, 0x0837 /* 7 */, 0x0938 /* 8 */,
    0x0A39 /* 9 */, KeyBackspace,   0x1579 /* y */, 0x316E /* n */, 0x1E61 /* a */, 0x3062 /* b */,
    0x2E63 /* c */, 0x2064 /* d */, 0x1265 /* e */, 0x1071 /* q */, KeyPgUp,        KeyPgDn,
    KeyHome,        KeyEnd,         0x2166 /* f */, 0x2267 /* g */, 0x2368 /* h */, 0x1769 /* i */,
    0x246A /* j */, 0x256B /* k */, 0x266C /* l */, 0x326D /* m */, 0x186F /* o */, 0x1970 /* p */,
    0x1372 /* r */, 0x1F73 /* s */, 0x1474 /* t */, 0x1675 /* u */, 0x2F76 /* v */, 0x1177 /* w */,
    0x2D78 /* x */, 0x2C7A /* z */, 0x0C5F /* _ */, 0x1A5B /* [ */, 0x1B5D /* ] */, 0x0E7F,
};

// The key that types the character `c` (its scan code and the character),
// or the character alone where no key types it.
inline uint16_t KeyForChar(uint8_t c) {
  const uint16_t key = platform::KeyCodeForChar(c);
  return key ? key : c;
}

// Every key of a session by number: the keys of the boxes above, then each
// row of the editor's key table as it tells its key (its character, or its
// scan code; both characters of a row that takes two), plain and with a
// Shift key held (rows may act on Shift alone, as Ctrl-Shift-Z does). Built
// from the table itself, so that a key added to it is in every session's
// reach.
inline const std::vector<std::pair<uint16_t, bool>>& SessionKeys() {
  static const auto keys = [] {
    std::vector<std::pair<uint16_t, bool>> all;
    for (uint16_t key : DialogKeys) all.emplace_back(key, false);
    std::vector<uint16_t> fromTable;
    for (const EditorKey& row : EditorKeys()) {
      if (row.match.by == KeyMatch::Scan) {
        fromTable.push_back(uint16_t(row.match.code << 8));
      } else {
        fromTable.push_back(KeyForChar(row.match.code));
        if (row.match.alt) fromTable.push_back(KeyForChar(row.match.alt));
      }
    }
    for (bool shifted : {false, true})
      for (uint16_t key : fromTable)
        if (std::find(all.begin(), all.end(), std::make_pair(key, shifted)) == all.end())
          all.emplace_back(key, shifted);
    return all;
  }();
  return keys;
}

}  // namespace detail

inline constexpr size_t MaxEditorEvents = 64;
// Session bytes: below RawKey, a key by its number in detail::SessionKeys
// (one byte while there are at most RawKey keys, else two); RawKey and
// RawShiftedKey, then two bytes: any key code at all (high byte first), plain
// or with Shift held; MouseState and above, a mouse state: the buttons in the
// low three bits, the pointer outside the window with 0x08, then two bytes
// of position.
inline constexpr uint8_t RawKey = 0xBE, RawShiftedKey = 0xBF, MouseState = 0xC0;

// The session an input describes, and then its end: every button released,
// and Esc and Y until the editor has surely left (Esc closes any menu or
// number entry, and at the editor's level leaves it, with Y to confirm after
// a change).
inline std::vector<EditorEvent> EditorSession(const Bytes& script) {
  std::vector<EditorEvent> events;
  const auto& keys = detail::SessionKeys();
  auto at = [&script](size_t i) { return i < script.size() ? script[i] : uint8_t(0); };
  for (size_t i = 0; i < script.size() && events.size() < MaxEditorEvents; i++) {
    const uint8_t b = script[i];
    if (b >= MouseState) {
      const int x = i + 1 < script.size() ? script[i + 1] * 640 / 256 : 319;
      const int y = i + 2 < script.size() ? script[i + 2] * 480 / 256 : 239;
      events.push_back({false, 0, false, x, y, b & 7, (b & 0x08) == 0});
      i += 2;
    } else if (b == RawKey || b == RawShiftedKey) {
      events.push_back(
          {true, uint16_t(at(i + 1) << 8 | at(i + 2)), b == RawShiftedKey, 0, 0, 0, true});
      i += 2;
    } else {
      size_t n = b;
      if (keys.size() > RawKey) n = size_t(b) << 8 | at(++i);
      const auto& [key, shifted] = keys[n % keys.size()];
      events.push_back({true, key, shifted, 0, 0, 0, true});
    }
  }
  events.push_back({false, 0, false, 319, 239, 0, true});
  for (int i = 0; i < 16; i++) events.push_back({true, KeyEsc, false, 0, 0, 0, true});
  for (int i = 0; i < 16; i++) {
    events.push_back({true, KeyEsc, false, 0, 0, 0, true});
    events.push_back({true, 0x1579 /* y */, false, 0, 0, 0, true});
  }
  return events;
}

namespace detail {

// The session is handed to the editor one event at a time: the next one is
// queued when the editor asks for input and has taken the last, so that
// AfterEditorEvent runs between any two. The headless display's entry points
// are wrapped for it. A mouse state that nothing reads (the editor with the
// keyboard pointer, after K) is taken by the feeder after a few polls, as a
// window drops the mouse events no one asks for.
struct SessionFeed {
  std::vector<EditorEvent> events;
  size_t next = 0;
  bool mouseUnread = false;  // a queued mouse state no one has read yet
  int pollsUnread = 0;
  backend::DisplayModule wrapped{}, headless{};
};

inline SessionFeed& Feed() {
  static SessionFeed feed;
  return feed;
}

inline void CheckLevelBetweenEvents() {
  if (TheLevel.NumThings < 0 || (TheLevel.NumThings > 0 && !TheLevel.Things))
    Finding("the thing array lost its count");
  const SessionFeed& f = Feed();
  AfterEditorEvent(f.next > 0 ? &f.events[f.next - 1] : nullptr);
}

inline void QueueEvent(const EditorEvent& e) {
  if (e.isKey) {
    headless::PushKey(e.key, e.shifted);
  } else {
    headless::PushMouse(e.x, e.y, e.buttons, e.inside);
    Feed().mouseUnread = true;
    Feed().pollsUnread = 0;
  }
}

// Queues the next event once the editor has taken the last one.
inline void FeedNext() {
  SessionFeed& f = Feed();
  if (!headless::QueueEmpty() || f.next >= f.events.size()) return;
  CheckLevelBetweenEvents();
  QueueEvent(f.events[f.next++]);
}

inline bool FedKeyWaiting() {
  SessionFeed& f = Feed();
  if (f.mouseUnread && ++f.pollsUnread > 4) {
    int x, y, buttons;
    bool inside;
    f.headless.readMouse(x, y, buttons, inside);
    f.mouseUnread = false;
  }
  FeedNext();
  return f.headless.keyWaiting();
}

// A box waiting for a key: the mouse states before the next key are applied
// on the way, as the headless display does with states queued before a key.
inline uint16_t FedReadKey() {
  SessionFeed& f = Feed();
  FeedNext();
  while (f.next > 0 && f.next < f.events.size() && !f.events[f.next - 1].isKey)
    QueueEvent(f.events[f.next++]);
  f.mouseUnread = false;
  return f.headless.readKey();
}

inline void FedReadMouse(int& x, int& y, int& buttons, bool& inside) {
  Feed().mouseUnread = false;
  Feed().headless.readMouse(x, y, buttons, inside);
}

// The editor has left and closes the screen, before the level is saved and
// forgotten: the last state it left the level in.
inline void FedCloseDisplay() {
  if (TheLevel.Level) CheckLevelBetweenEvents();
  Feed().headless.closeDisplay();
}

}  // namespace detail

// Makes the headless display the active one, with the session fed to it.
inline void QueueEditorSession(const Bytes& script) {
  headless::Reset();
  ResetGeometryWatch();
  detail::SessionFeed& f = detail::Feed();
  f.events = EditorSession(script);
  f.next = 0;
  f.mouseUnread = false;
  f.headless = backend::Display();
  f.wrapped = f.headless;
  f.wrapped.keyWaiting = detail::FedKeyWaiting;
  f.wrapped.readKey = detail::FedReadKey;
  f.wrapped.readMouse = detail::FedReadMouse;
  f.wrapped.closeDisplay = detail::FedCloseDisplay;
  backend::InstallDisplay(&f.wrapped);
}

inline fs::path EditTarget(const fs::path& dir) { return dir / "edit.wad"; }

inline void RunEditor(const uint8_t* data, size_t size, const fs::path& dir) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t cut = all.rfind(KeysSeparator);
  size_t wadSize = cut == std::string_view::npos ? size : cut;
  Bytes script;
  if (cut != std::string_view::npos) script.assign(data + cut + KeysSeparator.size(), data + size);
  // A save of changed lines would run the node builder, an outside program
  // with tests of its own (the levels harness feeds the rewrite of its
  // output); the recovery copy is written as soon as it is due.
  setenv("VARNEL_NODEBUILDER", "none", 1);
  SetRecoveryDelays(0, 0);
  std::error_code ec;
  fs::remove(EditTarget(dir), ec);
  fs::remove(dir / "edit.autosave.wad", ec);
  OpenInputFiles(SplitFiles(data, wadSize), dir);

  // The first level of the master directory, as EDIT would name it: ExMy,
  // or MAPnn with a DOOM II main WAD (episode 0).
  int game = -1, map = 0;
  for (MDirPtr n = MasterDir; n && game < 0; n = n->next) {
    const char* m = n->dir.name;
    if (FindMasterDir(MasterDir, Name8(m).c_str()) != n) continue;
    if (m[0] == 'E' && m[1] >= '1' && m[1] <= '9' && m[2] == 'M' && m[3] >= '1' && m[3] <= '9' &&
        m[4] == '\0') {
      game = m[1] - '0';
      map = m[3] - '0';
    } else if (MapLevels && MapNumber(m)) {
      game = 0;
      map = MapNumber(m);
    }
  }
  if (game < 0) {
    CloseWadFiles();
    return;
  }
  QueueEditorSession(script);
  // EditLevel keeps its own copy of the name for the open file the patch
  // becomes.
  EditLevel(int16_t(game), int16_t(map), EditTarget(dir).c_str());
  if (std::getenv("VARNEL_FUZZ_VERBOSE"))
    std::fprintf(stderr, "editor: %zu of %zu events fed, %d beeps, %s\n", detail::Feed().next,
                 detail::Feed().events.size(), headless::BeepCount(),
                 fs::exists(EditTarget(dir), ec) ? "saved" : "not saved");
  // A saved patch (Q or Ctrl-S) is laid over the master directory: the
  // level loads from it again.
  if (fs::exists(EditTarget(dir), ec)) {
    ReadLevelData(int16_t(game), int16_t(map));
    ForgetLevelData();
  }
  CloseWadFiles();
}

// After a run that may have ended in a fatal error: no temporary is left
// (the recovery copy is no temporary: a fatal error keeps it), and a patch
// the editor wrote is a whole WAD file of one level.
inline void CheckEditorAftermath(const fs::path& dir) {
  auto left = LeftoverTemporaries(dir);
  if (!left.empty()) Finding("temporary file left behind: " + left.front());
  std::error_code ec;
  if (!fs::exists(EditTarget(dir), ec)) return;
  fixture::ReadWad w;
  try {
    w = fixture::ParseWad(ReadBytesFrom(EditTarget(dir)));
  } catch (const std::exception& e) {
    Finding(std::string("the saved patch is broken: ") + e.what());
  }
  if (w.type != "PWAD" || w.dirsize != 11) Finding("the saved patch is no patch of one level");
}

// ---------------------------------------------------------------------------
// The names of wall textures and flats of a main WAD, and the preview of
// each: the input is the main WAD (and patches).
// ---------------------------------------------------------------------------

inline constexpr int MaxPreviewsPerList = 48;

namespace detail {

inline void CheckNameList(const PicName* list, int count, const char* what) {
  if (count < 0 || (count > 0 && !list)) Finding(std::string(what) + " list lost its count");
  for (int i = 0; i < count; i++) {
    const char* n = list[i].name;
    if (n[0] == '\0') Finding(std::string("an empty name in the ") + what + " list");
    bool ended = false;
    for (int k = 0; k < 8; k++) {
      if (n[k] == '\0') ended = true;
      if (ended && n[k] != '\0') Finding(std::string("a name not NUL-padded in the ") + what);
      if (n[k] >= 'a' && n[k] <= 'z') Finding(std::string("a lower-case name in the ") + what);
    }
  }
}

}  // namespace detail

inline void RunTextures(const uint8_t* data, size_t size, const fs::path& dir) {
  OpenInputFiles(SplitFiles(data, size), dir);
  ReadTextureNames();
  detail::CheckNameList(WallTextures, NumWallTextures, "wall texture");
  detail::CheckNameList(Flats, NumFlats, "flat");
  if (NumWallTextures == 1) Finding("a wall texture list of \"-\" alone");

  headless::Reset();
  InitGfx();
  // Each preview draws inside its box and the size line under it, nowhere
  // else: the rest of the screen stays as cleared.
  const int x0 = 100, y0 = 50;
  cleardevice();
  for (int flat = 0; flat < 2; flat++) {
    int count = flat ? NumFlats : NumWallTextures;
    for (int k = 0; k < count && k < MaxPreviewsPerList; k++) {
      // Spread over the list, its first and last names included.
      int n = count <= MaxPreviewsPerList
                  ? k
                  : int(int64_t(k) * (count - 1) / (MaxPreviewsPerList - 1));
      DrawPicturePreview(flat != 0, n, x0, y0);
    }
  }
  for (int y = 0; y < ScreenHeight; y++)
    for (int x = 0; x < ScreenWidth; x++) {
      bool inside = x >= x0 && x < x0 + PreviewWidth && y >= y0 && y < y0 + PreviewHeight + 13;
      if (!inside && FramePixel(x, y) != 0) Finding("a preview drew outside its box");
    }
  TermGfx();
  ForgetTextureNames();
  if (WallTextures || Flats || NumWallTextures || NumFlats) Finding("names left after forgetting");
  CloseWadFiles();
}

// ---------------------------------------------------------------------------
// The command prompt: the input is standard input, over a small main WAD.
// ---------------------------------------------------------------------------

// The main WADs of the prompt runs. The DOOM one: two levels with a few
// records, a long entry and an entry whose name has 8 characters.
inline Bytes PromptMainWad() {
  fixture::Wad w;
  w.Add("PLAYPAL", Bytes(40, 7));
  w.AddLevel(
      "E1M1", fixture::Things({{0, 0, 90, 1, 7}, {64, 64, 180, 3004, 7}}),
      fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1}}),
      fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0}}), fixture::Vertexes({{0, 0}, {128, 0}}),
      fixture::Segs({{0, 1, 0, 0, 0, 0}}), Bytes{1, 0, 0, 0}, Bytes(28, 0),
      fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}), Bytes(1, 0), Bytes(8, 0));
  w.AddLevel("E1M2", fixture::Things({{-32, -32, 0, 2, 7}}));
  w.Add("LONGNAME", Bytes(700, 0xAB));
  w.Add("ENDOOM", Bytes(33, 1));
  return w.Build();
}

// The DOOM II one, so that levels are named by map number (EDIT 1, PLAY 32):
// MAP01 with a few records and things only DOOM II has, MAP02 and MAP32 with
// a thing each, and the same long and 8-character entries.
inline Bytes PromptDoom2MainWad() {
  fixture::Wad w;
  w.Add("PLAYPAL", Bytes(40, 7));
  w.AddLevel(
      "MAP01", fixture::Things({{0, 0, 90, 1, 7}, {64, 64, 180, 65, 7}, {-64, 0, 0, 64, 4}}),
      fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1}}),
      fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0}}), fixture::Vertexes({{0, 0}, {128, 0}}),
      fixture::Segs({{0, 1, 0, 0, 0, 0}}), Bytes{1, 0, 0, 0}, Bytes(28, 0),
      fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}), Bytes(1, 0), Bytes(8, 0));
  w.AddLevel("MAP02", fixture::Things({{-32, -32, 0, 2, 7}}));
  w.AddLevel("MAP32", fixture::Things({{16, 16, 270, 88, 7}}));
  w.Add("LONGNAME", Bytes(700, 0xAB));
  w.Add("ENDOOM", Bytes(33, 1));
  return w.Build();
}

// A script may begin with lines that set up the run (unknown commands to
// the prompt, in any order): "#doom2" opens the DOOM II main WAD in place of
// the DOOM one, "#save" makes each EDIT save (see RunPrompt).
inline constexpr std::string_view Doom2ScriptTag = "#doom2\n";
inline constexpr std::string_view SaveScriptTag = "#save\n";

struct PromptTags {
  bool doom2 = false, save = false;
};

inline PromptTags ReadPromptTags(std::string_view script) {
  PromptTags tags;
  for (;;) {
    if (script.substr(0, Doom2ScriptTag.size()) == Doom2ScriptTag) {
      tags.doom2 = true;
      script.remove_prefix(Doom2ScriptTag.size());
    } else if (script.substr(0, SaveScriptTag.size()) == SaveScriptTag) {
      tags.save = true;
      script.remove_prefix(SaveScriptTag.size());
    } else {
      return tags;
    }
  }
}

// The main WAD a script runs over.
inline const Bytes& PromptWadFor(const PromptTags& tags) {
  static const Bytes doom = PromptMainWad(), doom2 = PromptDoom2MainWad();
  return tags.doom2 ? doom2 : doom;
}

inline constexpr const char* PromptWadName = "MAIN.WAD";
// The folder the commands run in; holds MAIN.WAD, the only open WAD file.
inline fs::path PromptWorkDir(const fs::path& dir) { return dir / "work"; }

// Typed names cannot leave the working folder: a slash becomes an
// underscore, so every file a command writes lands in the working folder.
inline std::string PromptScript(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  std::replace(s.begin(), s.end(), '/', '_');
  return s;
}

// Other names of the main WAD in the work folder: a symbolic link and a hard
// link. Output to either must be refused as output to the open file.
inline constexpr const char* PromptSymlinkName = "LINK.WAD";
inline constexpr const char* PromptHardLinkName = "HARD.WAD";
inline constexpr const char* PromptDeviceName = "NULL.DEV";

inline void PreparePromptDir(const fs::path& dir, const Bytes& wad) {
  fs::path work = PromptWorkDir(dir);
  fs::create_directories(work);
  std::error_code ec;
  for (auto& e : fs::directory_iterator(work, ec))
    if (e.path().filename() != PromptWadName) fs::remove_all(e.path(), ec);
  if (ReadBytesFrom(work / PromptWadName) != wad) {
    fs::remove(work / PromptWadName, ec);
    WriteBytesTo(work / PromptWadName, wad);
  }
  fs::create_symlink(PromptWadName, work / PromptSymlinkName, ec);
  fs::create_hard_link(work / PromptWadName, work / PromptHardLinkName, ec);
  // Output targets of other kinds: a link to a file not yet made, and a
  // device, which is written in place. The device is a null device node of
  // the folder's own (made where the harness may), so that a fault could
  // never replace the system's /dev/null.
  fs::create_symlink("OUT.TXT", work / "OUT.LNK", ec);
  mknod((work / PromptDeviceName).c_str(), S_IFCHR | 0666, makedev(1, 3));
}

inline void RunPrompt(const uint8_t* data, size_t size, const fs::path& dir) {
  std::string script = PromptScript(data, size);
  const PromptTags tags = ReadPromptTags(script);
  PreparePromptDir(dir, PromptWadFor(tags));
  fs::path in = dir / "stdin.txt";
  WriteBytesTo(in, Bytes(script.begin(), script.end()));
  if (!std::freopen(in.c_str(), "r", stdin)) Finding("harness cannot open its standard input");

  // The editor leaves at once on Esc: one for every line that might be EDIT.
  // A script with the tag "#save" inserts a thing and leaves with Q instead,
  // so that each EDIT saves its patch and lays it over the master directory.
  headless::Reset();
  size_t lines = size_t(std::count(script.begin(), script.end(), '\n')) + 1;
  for (size_t i = 0; i < lines; i++) {
    if (tags.save) {
      headless::PushKey(KeyIns);
      headless::PushKey(0x1071);  // q
    } else {
      headless::PushKey(KeyEsc);
    }
  }

  // Back to where the run began however it ends, so that the fuzzer's own
  // files are not written into the work folder.
  struct InFolder {
    fs::path before = fs::current_path();
    explicit InFolder(const fs::path& to) {
      if (chdir(to.c_str()) != 0) Finding("harness cannot enter its work folder");
    }
    ~InFolder() {
      if (chdir(before.c_str()) != 0) Finding("harness cannot leave its work folder");
    }
  } folder(PromptWorkDir(dir));
  static std::string name = PromptWadName;
  char* argv[] = {name.data()};
  OpenWadFiles(1, argv);
  MainLoop();
  CloseWadFiles();
}

inline void CheckPromptAftermath(const uint8_t* data, size_t size, const fs::path& dir) {
  std::string script = PromptScript(data, size);
  const Bytes& wad = PromptWadFor(ReadPromptTags(script));
  fs::path work = PromptWorkDir(dir);
  if (ReadBytesFrom(work / PromptWadName) != wad) Finding("the open main WAD file was overwritten");
  std::error_code ec;
  if (!fs::is_symlink(work / PromptSymlinkName, ec) ||
      fs::read_symlink(work / PromptSymlinkName, ec) != PromptWadName)
    Finding("a symbolic link to the open main WAD file was overwritten");
  if (!fs::equivalent(work / PromptWadName, work / PromptHardLinkName, ec))
    Finding("a hard link to the open main WAD file was overwritten");
  if (fs::exists(work / PromptDeviceName, ec) &&
      !fs::is_character_file(work / PromptDeviceName, ec))
    Finding("a device named as an output file was replaced by a file");
  std::string upper = script;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  auto left = LeftoverTemporaries(PromptWorkDir(dir), script + "\n" + upper);
  if (!left.empty()) Finding("temporary file left behind: " + left.front());

  // Every file the commands wrote is whole: a WAD file that reads back, or
  // a listing from its banner to its closing line.
  for (auto& e : fs::directory_iterator(PromptWorkDir(dir), ec)) {
    std::string n = e.path().filename().string();
    if (n == PromptWadName || n == PromptSymlinkName || n == PromptHardLinkName ||
        n == PromptDeviceName || !e.is_regular_file())
      continue;
    Bytes b = ReadBytesFrom(e.path());
    std::string text(b.begin(), b.end());
    if (text.rfind("IWAD", 0) == 0 || text.rfind("PWAD", 0) == 0) {
      try {
        fixture::ParseWad(b);
      } catch (const std::exception& x) {
        Finding("written WAD file " + e.path().filename().string() + " is broken: " + x.what());
      }
    } else if (text.rfind("New Varnel", 0) != 0 || text.size() < 14 ||
               text.compare(text.size() - 14, 14, "\nEnd of file.\n") != 0) {
      Finding("written file " + e.path().filename().string() + " is incomplete");
    }
  }
}

}  // namespace fuzzdrv
