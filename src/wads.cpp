// WAD files, the master directory, listings and dump, building a main WAD.
#include <limits.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform.h"
#include "varnel.h"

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

// Stream buffers larger than stdio's default: entries are read and written
// in pieces of up to 32 KiB, and a large buffer turns them into few system
// calls. A buffer lives as long as its stream.
constexpr size_t WadStreamBuffer = 64 * 1024;
constexpr size_t OutputStreamBuffer = 256 * 1024;
struct StreamBuffer {
  FILE* stream;
  std::unique_ptr<char[]> bytes;
};
std::vector<StreamBuffer> WadBuffers;

void GiveBuffer(std::vector<StreamBuffer>& list, FILE* stream, size_t size) {
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
  if (bytes && setvbuf(stream, bytes.get(), _IOFBF, size) == 0)
    list.push_back({stream, std::move(bytes)});
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading WAD files
// ---------------------------------------------------------------------------

WadPtr BasicWadOpen(const char* filename) {
  // The record is in the list before anything can fail, so that the fatal
  // error's clean-up finds and releases whatever part of it exists.
  WadPtr wad = static_cast<WadPtr>(GetMemory(sizeof(WadFileInfo)));
  std::memset(wad, 0, sizeof(WadFileInfo));
  wad->filename = filename;
  WadPtr* tail = &WadFileList;
  while (*tail) tail = &(*tail)->next;
  *tail = wad;

  wad->fileinfo = std::fopen(filename, "rb");
  if (!wad->fileinfo) ProgError("error opening \"%s\"", filename);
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

void WriteBytes(FILE* file, const void* addr, int32_t size) {
  if (size < 0) ProgError("error writing to file");
  if (size == 0) return;
  if (std::fwrite(addr, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
    ProgError("error writing to file");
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

void OpenMainWad(const char* filename) {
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

void OpenPatchWad(const char* filename) {
  std::printf("Loading patch WAD file: %s...\n", filename);
  WadPtr wad = BasicWadOpen(filename);
  if (std::memcmp(wad->type, "PWAD", 4) != 0) ProgError("\"%s\" is not a patch WAD file", filename);
  // One level of the main WAD's kind: MAP01 … MAP32 over a DOOM II main WAD,
  // E?M? over a DOOM one.
  if (wad->dirsize != 11) ProgError("%s\" is not a understandable PWAD file", filename);
  const char* marker = wad->directory[0].name;
  if (MapLevels ? MapNumber(marker) == 0
                : marker[0] != 'E' || marker[2] != 'M' || marker[4] != '\0')
    ProgError("%s\" is not a understandable PWAD file", filename);

  // The level's node and the ten after it are overwritten one for one; all
  // eleven must exist before anything is changed.
  WadName level(wad->directory[0].name);
  MDirPtr first = FindMasterDir(MasterDir, level.c_str());
  if (!first) ProgError("level %s of \"%s\" is not in the main WAD file", level.c_str(), filename);
  MDirPtr node = first;
  for (int n = 0; n < 10; n++) {
    node = node->next;
    if (!node)
      ProgError("level %s of \"%s\" has fewer than ten entries after it in the master directory",
                level.c_str(), filename);
  }
  node = first;
  for (int32_t n = 0; n < 11; n++, node = node->next) {
    node->wadfile = wad;
    node->dir = wad->directory[n];
  }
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
    FreeMemory(node);
    node = next;
  }
  MapLevels = false;
  NumEpisodes = 3;
}

MDirPtr FindMasterDir(MDirPtr from, const char* name) {
  for (MDirPtr node = from; node; node = node->next)
    if (std::strncmp(node->dir.name, name, 8) == 0) return node;
  return nullptr;
}

WadPtr FindOpenWadFile(const char* name) {
  struct stat named;
  bool exists = stat(name, &named) == 0;
  for (WadPtr wad = WadFileList; wad; wad = wad->next) {
    if (wad->filename && strcasecmp(wad->filename, name) == 0) return wad;
    struct stat open;
    if (exists && wad->fileinfo && fstat(fileno(wad->fileinfo), &open) == 0 &&
        open.st_dev == named.st_dev && open.st_ino == named.st_ino)
      return wad;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Output files, written beside their target and renamed into place
// ---------------------------------------------------------------------------

namespace {

struct OutputFile {
  FILE* file;
  std::string temp;
  std::string target;
  int slot;  // its place in TempFiles, -1 for none
};
std::vector<OutputFile> OutputFiles;
std::vector<StreamBuffer> OutputBuffers;
// Scratch files for other programs to write, each name in a block of its
// own so that the names handed out stay where they are.
struct ScratchFile {
  std::unique_ptr<std::string> name;
  int slot;  // its place in TempFiles
};
std::vector<ScratchFile> ScratchFiles;

// The names of the temporary files not yet renamed into place, where a stop
// signal's handler can read them: fixed storage, no allocation. Slots change
// only while the stop signals are blocked, so the handler never sees one
// half made.
constexpr int MaxTempFiles = 8;
struct TempFile {
  volatile sig_atomic_t used;
  char path[PATH_MAX];
};
TempFile TempFiles[MaxTempFiles];

// Takes a slot for `path`; -1 when every slot is taken (or the name is too
// long for any file system call to accept).
int TakeTempSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < MaxTempFiles; i++) {
    if (TempFiles[i].used) continue;
    std::memcpy(TempFiles[i].path, path.c_str(), path.size() + 1);
    TempFiles[i].used = 1;
    return i;
  }
  return -1;
}

void FreeTempSlot(int slot) {
  if (slot >= 0 && slot < MaxTempFiles) TempFiles[slot].used = 0;
}

// Takes the buffer of a stream about to be closed: it must outlive the close.
std::unique_ptr<char[]> TakeBuffer(std::vector<StreamBuffer>& list, FILE* stream) {
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].stream == stream) {
      std::unique_ptr<char[]> bytes = std::move(list[i].bytes);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return bytes;
    }
  return nullptr;
}

}  // namespace

// The file a path names once its symbolic links are followed (the path
// itself when it is not a link), also when the last link points to a file
// that does not exist yet. A chain of more than 40 links is left as it is.
static std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; hops++) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::vector<char> buffer(static_cast<size_t>(link.st_size > 0 ? link.st_size : 255) + 2);
    ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (n <= 0) return path;
    std::string to(buffer.data(), static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (to[0] != '/' && slash != std::string::npos) to = path.substr(0, slash + 1) + to;
    path = to;
  }
  return path;
}

// The temporary name beside `path` (links followed), made by mkstemp: an
// open descriptor, the name and its slot in TempFiles, or -1. The file is
// made and its name put where a stop signal's handler finds it with no
// signal in between, so that a stop never leaves it behind.
static int MakeTempBeside(const std::string& target, std::string& temp, int& slot) {
  std::string path = FollowLinks(target);
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.size() > 200) base = "varnel";  // leave room for the temporary name
  std::string pattern = folder + "." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  sigset_t saved;
  BlockStopSignals(&saved);
  int fd = mkstemp(name.data());
  slot = fd >= 0 ? TakeTempSlot(name.data()) : -1;
  if (fd >= 0 && slot < 0) {
    close(fd);
    unlink(name.data());
    fd = -1;
  }
  RestoreStopSignals(&saved);
  if (fd >= 0) temp = name.data();
  return fd;
}

// Removes a temporary file and forgets its slot, with no stop signal in
// between.
static void RemoveTemp(const std::string& temp, int slot) {
  sigset_t saved;
  BlockStopSignals(&saved);
  unlink(temp.c_str());
  FreeTempSlot(slot);
  RestoreStopSignals(&saved);
}

FILE* CreateOutputFile(const char* target, bool text) {
  std::string path = target;
  struct stat st;
  bool exists = stat(target, &st) == 0;
  if (path.empty() || path.back() == '/' || (exists && S_ISDIR(st.st_mode))) return nullptr;

  // A device or a pipe (such as /dev/null) is written as it is: there is
  // nothing to put in its place.
  if (exists && !S_ISREG(st.st_mode)) {
    FILE* file = std::fopen(target, text ? "w" : "wb");
    if (file) OutputFiles.push_back({file, std::string(), path, -1});
    return file;
  }
  // Writing to a symbolic link replaces the file it points to, as writing
  // through it would, and keeps the link; a link to a file not yet made
  // creates that file.
  path = FollowLinks(path);
  std::string temp;
  int slot = -1;
  int fd = MakeTempBeside(path, temp, slot);
  if (fd < 0) return nullptr;

  // An overwritten file keeps its owner and group where the system allows
  // (the owner only for a privileged user; the group also for its owner
  // when the owner belongs to it), and its permissions, set after the owner
  // since changing the owner may clear the set-user-ID and set-group-ID
  // bits. A new file gets the owner and permissions of any newly created
  // file.
  mode_t mode;
  if (exists) {
    bool owned =
        fchown(fd, st.st_uid, st.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    (void)owned;  // where neither is allowed, the file becomes the writer's
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);

  FILE* file = fdopen(fd, text ? "w" : "wb");
  if (!file) {
    close(fd);
    RemoveTemp(temp, slot);
    return nullptr;
  }
  OutputFiles.push_back({file, temp, path, slot});
  GiveBuffer(OutputBuffers, file, OutputStreamBuffer);
  return file;
}

bool TryCommitOutputFile(FILE* file) {
  for (size_t i = 0; i < OutputFiles.size(); i++) {
    if (OutputFiles[i].file != file) continue;
    OutputFile out = OutputFiles[i];
    OutputFiles.erase(OutputFiles.begin() + static_cast<std::ptrdiff_t>(i));
    std::unique_ptr<char[]> buffer = TakeBuffer(OutputBuffers, file);
    bool failed = std::fflush(file) != 0 || std::ferror(file);
    failed = std::fclose(file) != 0 || failed;
    buffer.reset();
    if (!failed && !out.temp.empty()) {
      // Renamed and forgotten with no stop signal in between.
      sigset_t saved;
      BlockStopSignals(&saved);
      failed = std::rename(out.temp.c_str(), out.target.c_str()) != 0;
      if (!failed) FreeTempSlot(out.slot);
      RestoreStopSignals(&saved);
    }
    if (!failed) return true;
    if (!out.temp.empty()) RemoveTemp(out.temp, out.slot);
    return false;
  }
  // Not one of ours: an ordinary stream.
  return !file || std::fclose(file) == 0;
}

void CommitOutputFile(FILE* file) {
  if (!TryCommitOutputFile(file)) ProgError("error writing to file");
}

void DiscardOutputFile(FILE* file) {
  for (size_t i = 0; i < OutputFiles.size(); i++) {
    if (OutputFiles[i].file != file) continue;
    OutputFile out = OutputFiles[i];
    OutputFiles.erase(OutputFiles.begin() + static_cast<std::ptrdiff_t>(i));
    std::unique_ptr<char[]> buffer = TakeBuffer(OutputBuffers, file);
    std::fclose(file);
    if (!out.temp.empty()) RemoveTemp(out.temp, out.slot);
    return;
  }
}

void DiscardOutputFiles() {
  std::vector<OutputFile> files;
  files.swap(OutputFiles);
  for (auto& out : files) {
    if (out.file) std::fclose(out.file);
    if (!out.temp.empty()) RemoveTemp(out.temp, out.slot);
  }
  OutputBuffers.clear();
  std::vector<ScratchFile> scratch;
  scratch.swap(ScratchFiles);
  for (auto& file : scratch) RemoveTemp(*file.name, file.slot);
}

const char* OutputFileTempName(FILE* file) {
  for (const OutputFile& out : OutputFiles)
    if (out.file == file) return out.temp.empty() ? nullptr : out.temp.c_str();
  return nullptr;
}

const char* CreateScratchFile(const char* target) {
  std::string temp;
  int slot = -1;
  int fd = MakeTempBeside(target, temp, slot);
  if (fd < 0) return nullptr;
  close(fd);
  ScratchFiles.push_back({std::make_unique<std::string>(temp), slot});
  return ScratchFiles.back().name->c_str();
}

void RemoveScratchFile(const char* name) {
  for (size_t i = 0; i < ScratchFiles.size(); i++)
    if (ScratchFiles[i].name->c_str() == name) {
      RemoveTemp(*ScratchFiles[i].name, ScratchFiles[i].slot);
      ScratchFiles.erase(ScratchFiles.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void RemoveTemporaryOutputFiles() {
  for (TempFile& temp : TempFiles)
    if (temp.used) unlink(temp.path);
}

// ---------------------------------------------------------------------------
// Listings and dump
// ---------------------------------------------------------------------------

namespace {

// What the user answered at a listing's pause.
enum class ListingAnswer { Continue, SkipEntry, Abort };

// One line of a listing on the console: after the screen is full, wait for a
// key. Q or q ends the listing; where `skip` offers it (the dump, entry by
// entry), S or s skips the rest of this entry.
ListingAnswer ListingPause(FILE* file, int& lines, bool skip = false) {
  if (file != stdout) return ListingAnswer::Continue;
  if (lines++ <= 21) return ListingAnswer::Continue;
  lines = 0;
  const char* prompt = skip ? "[Q to abort, S to skip this entry, any other key to continue]"
                            : "[Q to abort, any other key to continue]";
  std::printf("%s", prompt);
  std::fflush(stdout);
  int key = ConsoleReadKey();
  // The prompt is wiped with as many spaces.
  std::printf("\r%*s\r", static_cast<int>(std::strlen(prompt)), "");
  if (key == 'Q' || key == 'q') return ListingAnswer::Abort;
  if (skip && (key == 'S' || key == 's')) return ListingAnswer::SkipEntry;
  return ListingAnswer::Continue;
}

}  // namespace

void ListMasterDirectory(FILE* file) {
  std::fprintf(file, "The Master Directory\n");
  std::fprintf(file, "====================\n\n");
  std::fprintf(file, "NAME____  FILE________________  SIZE__  START____\n");
  int lines = 3;
  for (MDirPtr node = MasterDir; node; node = node->next) {
    WadName name(node->dir.name);
    std::fprintf(file, "%-8s  %-20s  %6ld  x%08lx\n", name.c_str(), node->wadfile->filename,
                 static_cast<long>(node->dir.size),
                 static_cast<unsigned long>(static_cast<uint32_t>(node->dir.start)));
    if (ListingPause(file, lines) == ListingAnswer::Abort) return;
  }
}

void ListFileDirectory(FILE* file, WadPtr wad) {
  std::fprintf(file, "WAD File Directory\n");
  std::fprintf(file, "==================\n\n");
  std::fprintf(file, "Wad File: %s\n\n", wad->filename);
  std::fprintf(file, "NAME____  SIZE__  START____  END______\n");
  int lines = 5;
  for (int32_t i = 0; i < wad->dirsize; i++) {
    const Directory& d = wad->directory[i];
    WadName name(d.name);
    // The offset of the entry's last byte, in 32 bits: an empty entry at
    // offset 0 ends at xffffffff.
    uint32_t end = static_cast<uint32_t>(int64_t(d.start) + int64_t(d.size) - 1);
    std::fprintf(file, "%-8s  %6ld  x%08lx  x%08lx\n", name.c_str(), static_cast<long>(d.size),
                 static_cast<unsigned long>(static_cast<uint32_t>(d.start)),
                 static_cast<unsigned long>(end));
    if (ListingPause(file, lines) == ListingAnswer::Abort) return;
  }
}

void DumpDirectoryEntry(FILE* file, const char* entryname) {
  bool found = false;
  int lines = 5;
  for (MDirPtr node = MasterDir; node; node = node->next) {
    if (strncasecmp(node->dir.name, entryname, 8) != 0) continue;
    found = true;
    WadName name(node->dir.name);
    std::fprintf(file, "Contents of entry %s (size = 0x%08lx):\n", name.c_str(),
                 static_cast<unsigned long>(static_cast<uint32_t>(node->dir.size)));
    BasicWadSeek(node->wadfile, node->dir.start);
    for (int32_t n = 0; n < node->dir.size;) {
      for (int col = 0; col < 16 && n < node->dir.size; col++, n++) {
        unsigned char byte;
        BasicWadRead(node->wadfile, &byte, 1);
        std::fprintf(file, " %02X", byte);
      }
      std::fprintf(file, "\n");
      ListingAnswer answer = ListingPause(file, lines, true);
      if (answer == ListingAnswer::SkipEntry) break;
      if (answer == ListingAnswer::Abort) return;
    }
  }
  if (!found) std::printf("[Entry not in master directory]\n");
}

// ---------------------------------------------------------------------------
// Building a new main WAD
// ---------------------------------------------------------------------------

void BuildNewMainWad(const char* filename) {
  std::printf("Building a new Main Wad file \"%s\" (size approx 10000K)\n", filename);
  FILE* file = CreateOutputFile(filename, false);
  if (!file) ProgError("unable to open file \"%s\"", filename);

  WriteWadHeader(file, "IWAD", WadFileList ? WadFileList->dirsize : 0, 12);

  CopyBuffer copy;
  // Offsets in a WAD file are signed 32-bit: a total beyond that cannot be
  // written as a valid file.
  int64_t total = 12;
  for (MDirPtr node = MasterDir; node; node = node->next) {
    total += node->dir.size;
    if (total > INT32_MAX) ProgError("error writing to file");
    CopyEntry(file, node, copy.bytes);
    std::printf("Size: %dK\r", static_cast<int>(total / 1024));
  }
  int32_t dirstart = static_cast<int32_t>(total);

  int32_t offset = 12;
  int index = 0;
  for (MDirPtr node = MasterDir; node; node = node->next, index++) {
    if (index % 100 == 0) std::printf("Outputting directory %04d...\r", index);
    uint8_t entry[16];
    // Every entry with data is named by its offset in the new file. Only an
    // empty entry at start 0 keeps its 0: for one with data, 0 would name
    // the new file's header instead of the bytes copied for it.
    PutDirectoryEntry(entry, node->dir.start == 0 && node->dir.size == 0 ? 0 : offset,
                      node->dir.size, node->dir.name);
    WriteBytes(file, entry, 16);
    offset += node->dir.size;
  }

  WriteDirectoryStart(file, dirstart);
  std::printf("                            \r");
  CommitOutputFile(file);
}
