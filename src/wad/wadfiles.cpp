// WAD files and the master directory: finding and opening the main WAD,
// opening the patches and laying each over the master directory
// (wad/merge.cpp), reading their directories and entries.
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/memory.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/merge.h"
#include "wad/output.h"
#include "wad/streams.h"
#include "wad/wadfile.h"

WadPtr WadFileList = nullptr;
MDirPtr MasterDir = nullptr;
bool MapLevels = false;
int16_t NumEpisodes = 3;

namespace {

// The size of the open file, or -1 when it cannot be told.
int64_t StreamSize(FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::vector<StreamBuffer> WadBuffers;  // the open WAD files' stream buffers

// The blocks of the nodes that patches add to the master directory, the
// newest first, and the pooled nodes taken out of it since, linked by `next`.
constexpr size_t NodesPerBlock = 512;
struct NodeBlock {
  NodeBlock* next;
  size_t used;
  MasterDirectory nodes[NodesPerBlock];
};
NodeBlock* NodeBlocks = nullptr;
MDirPtr SpareNodes = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Reading WAD files
// ---------------------------------------------------------------------------

// Registered the other way round, as the last registered runs first.
void StartWadCleanups() {
  AtFatalError(DiscardOutputFiles);
  AtFatalError(CloseWadFiles);
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A patch saved over an open patch of just the same level (EDIT of the level
// it holds) replaces it once the new file is opened: the record of the old
// file, whose name now names the new one while its stream still reads the
// file that was there, leaves the list and is closed, so that nothing reads
// it again. The master directory's entries it gave are read from the new
// file, at the same place of its directory, until the new file is laid over.
void RetireReplacedPatches(WadPtr wad) {
  struct stat opened;
  if (std::memcmp(wad->type, "PWAD", 4) != 0 || wad->dirsize != LevelEntries ||
      fstat(fileno(wad->fileinfo), &opened) != 0)
    return;
  for (WadPtr* link = &WadFileList; *link;) {
    WadPtr old = *link;
    struct stat named, reads;
    if (old == wad || !HoldsJustLevel(old, wad->directory[0].name) ||
        stat(old->filename, &named) != 0 || !SameFile(named, opened) ||
        fstat(fileno(old->fileinfo), &reads) != 0 || SameFile(reads, opened)) {
      link = &old->next;
      continue;
    }
    for (MDirPtr node = MasterDir; node; node = node->next) {
      if (node->wadfile != old) continue;
      int32_t at = 0;
      while (at < LevelEntries - 1 &&
             std::memcmp(&old->directory[at], &node->dir, sizeof(Directory)) != 0)
        at++;
      node->wadfile = wad;
      node->dir = wad->directory[at];
    }
    *link = old->next;
    BufferBytes buffer = TakeBuffer(WadBuffers, old->fileinfo);
    std::fclose(old->fileinfo);
    FreeMemory(old->directory);
    FreeMemory(old);
  }
}

}  // namespace

WadPtr BasicWadOpen(const char* filename) {
  StartWadCleanups();
  // The record is in the list before anything can fail, so that the fatal
  // error's clean-up finds and releases whatever part of it exists.
  WadPtr wad = static_cast<WadPtr>(GetMemory(sizeof(WadFileInfo)));
  std::memset(wad, 0, sizeof(WadFileInfo));
  wad->filename = filename;
  WadPtr* tail = &WadFileList;
  while (*tail) tail = &(*tail)->next;
  *tail = wad;

  // Only a regular file is read: a FIFO or a device could block the reads
  // (or, for a FIFO, the open itself, which O_NONBLOCK prevents) and cannot
  // seek. The kind is checked on the open descriptor, so it is the file read.
  const int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ProgError("error opening \"%s\"", filename);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    ProgError("\"%s\" is not a regular file", filename);
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      !(wad->fileinfo = fdopen(fd, "rb"))) {
    close(fd);
    ProgError("error opening \"%s\"", filename);
  }
  GiveBuffer(WadBuffers, wad->fileinfo, WadStreamBuffer);

  BasicWadRead(wad, wad->type, 4);
  if (std::memcmp(wad->type, "IWAD", 4) != 0 && std::memcmp(wad->type, "PWAD", 4) != 0)
    ProgError("\"%s\" is not a valid WAD file", filename);
  uint8_t header[8];
  BasicWadRead(wad, header, 8);
  int32_t dirsize = GetLE32(header);
  int32_t dirstart = GetLE32(header + 4);

  // A directory must lie inside the file: tested before allocating, so that
  // a broken count can neither exhaust memory nor be taken as negative.
  int64_t filesize = StreamSize(wad->fileinfo);
  if (dirsize < 0 || dirstart < 0 ||
      (filesize >= 0 && int64_t(dirstart) + 16 * int64_t(dirsize) > filesize))
    ProgError("error reading from \"%s\"", filename);
  wad->dirsize = dirsize;
  wad->dirstart = dirstart;

  int64_t bytes = 16 * int64_t(dirsize);
  if (bytes > INT32_MAX) ProgError("error reading from \"%s\"", filename);
  BasicWadSeek(wad, dirstart);
  wad->directory = static_cast<DirPtr>(GetMemory(static_cast<size_t>(bytes)));
  BasicWadRead(wad, wad->directory, static_cast<int32_t>(bytes));
  for (int32_t i = 0; i < dirsize; i++) {
    Directory& d = wad->directory[i];
    d.start = GetLE32(reinterpret_cast<const uint8_t*>(&d.start));
    d.size = GetLE32(reinterpret_cast<const uint8_t*>(&d.size));
    // Negative offsets and sizes mean nothing; every reader and writer
    // relies on them being absent.
    if (d.start < 0 || d.size < 0) ProgError("error reading from \"%s\"", filename);
  }
  RetireReplacedPatches(wad);
  return wad;
}

void BasicWadRead(WadPtr wadfile, void* addr, int32_t size) {
  if (size < 0) ProgError("error reading from \"%s\"", wadfile->filename);
  if (size == 0) return;
  if (std::fread(addr, 1, static_cast<size_t>(size), wadfile->fileinfo) !=
      static_cast<size_t>(size))
    ProgError("error reading from \"%s\"", wadfile->filename);
}

bool TryWadRead(WadPtr wadfile, int32_t offset, void* addr, int32_t size) {
  if (offset < 0 || size < 0) return false;
  // Read past the stream's buffer and position (pread moves neither), so
  // that one call costs one read of exactly these bytes.
  const int fd = fileno(wadfile->fileinfo);
  auto* to = static_cast<char*>(addr);
  size_t left = static_cast<size_t>(size);
  off_t at = offset;
  while (left > 0) {
    ssize_t got = pread(fd, to, left, at);
    if (got <= 0) return false;
    to += got;
    left -= static_cast<size_t>(got);
    at += got;
  }
  return true;
}

void BasicWadSeek(WadPtr wadfile, int32_t offset) {
  if (offset < 0) ProgError("error reading from \"%s\"", wadfile->filename);
  FILE* f = wadfile->fileinfo;
  if (!std::ferror(f) && !std::feof(f) && ftello(f) == offset) return;
  if (std::fseek(wadfile->fileinfo, offset, SEEK_SET) != 0)
    ProgError("error reading from \"%s\"", wadfile->filename);
}

// ---------------------------------------------------------------------------
// The master directory
// ---------------------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ExMy with both digits from 1 to 9: a level of DOOM's episodes.
bool IsEpisodeLevel(const char name[8]) {
  return name[0] == 'E' && name[1] >= '1' && name[1] <= '9' && name[2] == 'M' && name[3] >= '1' &&
         name[3] <= '9' && name[4] == '\0';
}

}  // namespace

bool IsLevelMarker(const char name[8]) {
  return (name[0] == 'E' && IsDigit(name[1]) && name[2] == 'M' && IsDigit(name[3]) &&
          name[4] == '\0') ||
         (name[0] == 'M' && name[1] == 'A' && name[2] == 'P' && IsDigit(name[3]) &&
          IsDigit(name[4]) && name[5] == '\0');
}

int MapNumber(const char name[8]) {
  if (name[0] != 'M' || name[1] != 'A' || name[2] != 'P' || !IsDigit(name[3]) ||
      !IsDigit(name[4]) || name[5] != '\0')
    return 0;
  int map = (name[3] - '0') * 10 + (name[4] - '0');
  return map >= 1 && map <= 32 ? map : 0;
}

void OpenWadFiles(int number, char* list[]) {
  if (number < 1) return;
  OpenMainWad(list[0]);
  for (int n = 1; n < number; n++) OpenPatchWad(list[n]);
}

namespace {

// The file a main WAD named without a folder was found in, when it was not
// in the current folder; the record of the open file borrows it.
std::string MainWadFound;

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

const char* FindMainWadFile(const char* name) {
  struct stat st;
  if (std::strchr(name, '/') || name[0] == '\0' || stat(name, &st) == 0) return name;
  // The folders DOOM engines look for IWADs in, in their order.
  std::vector<std::string> folders;
  if (const char* dir = std::getenv("DOOMWADDIR"); dir && *dir) folders.push_back(dir);
  if (const char* path = std::getenv("DOOMWADPATH")) {
    std::string folder;
    for (const char* c = path;; c++) {
      if (*c == ':' || *c == '\0') {
        if (!folder.empty()) folders.push_back(folder);
        folder.clear();
        if (*c == '\0') break;
      } else {
        folder += *c;
      }
    }
  }
  folders.push_back("/usr/local/share/games/doom");
  folders.push_back("/usr/share/games/doom");
  if (const char* home = std::getenv("HOME"); home && *home)
    folders.push_back(std::string(home) + "/.local/share/games/doom");
  for (const std::string& folder : folders) {
    std::string candidate = folder;
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (IsRegularFile(candidate)) {
      MainWadFound = candidate;
      return MainWadFound.c_str();
    }
  }
  return name;
}

void OpenMainWad(const char* named) {
  const char* filename = FindMainWadFile(named);
  std::printf("Loading main WAD file: %s...\n", filename);
  WadPtr wad = BasicWadOpen(filename);
  if (std::memcmp(wad->type, "IWAD", 4) != 0)
    ProgError("\"%s\" is not the main WAD file", filename);
  MDirPtr* tail = &MasterDir;
  while (*tail) tail = &(*tail)->next;
  for (int32_t i = 0; i < wad->dirsize; i++) {
    MDirPtr node = static_cast<MDirPtr>(GetMemory(sizeof(MasterDirectory)));
    node->next = nullptr;
    node->wadfile = wad;
    node->dir = wad->directory[i];
    node->pooled = false;
    *tail = node;
    tail = &node->next;
  }

  // The levels it holds decide how levels are named at the prompt and which
  // patches it takes. A main WAD with any ExMy level stays a DOOM main WAD.
  bool maps = false, episodes = false, fourth = false;
  for (int32_t i = 0; i < wad->dirsize; i++) {
    const char* name = wad->directory[i].name;
    if (MapNumber(name)) maps = true;
    if (IsEpisodeLevel(name)) {
      episodes = true;
      if (name[1] == '4') fourth = true;
    }
  }
  MapLevels = maps && !episodes;
  NumEpisodes = fourth ? 4 : 3;
}

void OpenPatchWad(const char* filename, bool newLevels) {
  std::printf("Loading patch WAD file: %s...\n", filename);
  WadPtr wad = BasicWadOpen(filename);
  if (std::memcmp(wad->type, "PWAD", 4) != 0) ProgError("\"%s\" is not a patch WAD file", filename);
  MergePatchWad(wad, newLevels);
}

void CloseWadFiles() {
  // The globals are emptied first, so that this may run again at any time,
  // also from the fatal error's clean-up while a record is half made.
  WadPtr wad = WadFileList;
  WadFileList = nullptr;
  while (wad) {
    WadPtr next = wad->next;
    if (wad->fileinfo) std::fclose(wad->fileinfo);
    FreeMemory(wad->directory);
    FreeMemory(wad);
    wad = next;
  }
  WadBuffers.clear();
  MDirPtr node = MasterDir;
  MasterDir = nullptr;
  while (node) {
    MDirPtr next = node->next;
    if (!node->pooled) FreeMemory(node);
    node = next;
  }
  SpareNodes = nullptr;
  while (NodeBlocks) {
    NodeBlock* next = NodeBlocks->next;
    FreeMemory(NodeBlocks);
    NodeBlocks = next;
  }
  MapLevels = false;
  NumEpisodes = 3;
  MainWadFound.clear();
}

MDirPtr NewPatchNode() {
  MDirPtr node = SpareNodes;
  if (node) {
    SpareNodes = node->next;
  } else {
    if (!NodeBlocks || NodeBlocks->used == NodesPerBlock) {
      auto* block = static_cast<NodeBlock*>(GetMemory(sizeof(NodeBlock)));
      block->next = NodeBlocks;
      block->used = 0;
      NodeBlocks = block;
    }
    node = &NodeBlocks->nodes[NodeBlocks->used++];
  }
  node->pooled = true;
  return node;
}

void FreeMasterNode(MDirPtr node) {
  if (!node->pooled) {
    FreeMemory(node);
    return;
  }
  node->next = SpareNodes;
  SpareNodes = node;
}

MDirPtr FindMasterDir(MDirPtr from, const char* name) {
  for (MDirPtr node = from; node; node = node->next)
    if (std::strncmp(node->dir.name, name, 8) == 0) return node;
  return nullptr;
}

WadPtr FindOpenWadFile(const char* name, WadFileMatch match) {
  struct stat named;
  bool exists = stat(name, &named) == 0;
  for (WadPtr wad = WadFileList; wad; wad = wad->next) {
    if (match == WadFileMatch::NameOrSameFile && wad->filename &&
        strcasecmp(wad->filename, name) == 0)
      return wad;
    struct stat open;
    if (exists && wad->fileinfo && fstat(fileno(wad->fileinfo), &open) == 0 &&
        open.st_dev == named.st_dev && open.st_ino == named.st_ino)
      return wad;
  }
  return nullptr;
}
