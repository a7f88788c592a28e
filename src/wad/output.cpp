// Output files: written to a temporary file beside their target and renamed
// over it only when complete, so that an error or a stop never leaves a
// half-written file; and scratch files for other programs to write.
#include "wad/output.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/signals.h"
#include "wad/streams.h"

namespace {

struct OutputFile {
  FILE* file;
  std::string temp;
  std::string target;
  int slot;  // its slot in the stop's table of names (core/signals.h), -1: none
};
std::vector<OutputFile> OutputFiles;
std::vector<StreamBuffer> OutputBuffers;
// Scratch files for other programs to write, each name in a block of its
// own so that the names handed out stay where they are.
struct ScratchFile {
  std::unique_ptr<std::string> name;
  int slot;  // its slot in the stop's table of names
};
std::vector<ScratchFile> ScratchFiles;

// The file a path names once its symbolic links are followed (the path
// itself when it is not a link), also when the last link points to a file
// that does not exist yet. A chain of more than 40 links is left as it is.
std::string FollowLinks(std::string path) {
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
// open descriptor, the name and its slot in the stop's table of names, or -1. The file is
// made and its name put where a stop signal's handler finds it with no
// signal in between, so that a stop never leaves it behind.
int MakeTempBeside(const std::string& target, std::string& temp, int& slot) {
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
void RemoveTemp(const std::string& temp, int slot) {
  sigset_t saved;
  BlockStopSignals(&saved);
  unlink(temp.c_str());
  FreeTempSlot(slot);
  RestoreStopSignals(&saved);
}

}  // namespace

FILE* CreateOutputFile(const char* target, bool text) {
  StartWadCleanups();
  std::string path = target;
  struct stat st;
  bool exists = stat(target, &st) == 0;
  if (path.empty() || path.back() == '/' || (exists && S_ISDIR(st.st_mode))) return nullptr;

  // The program's own standard output or standard error (such as
  // /dev/stdout, whatever it was redirected to) is written in place, through
  // a copy of its descriptor: at its present position, after what was
  // printed so far, which a file renamed over it or opened anew would lose.
  if (exists) {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      struct stat own;
      if (fstat(fd, &own) != 0 || own.st_dev != st.st_dev || own.st_ino != st.st_ino) continue;
      std::fflush(stdout);
      std::fflush(stderr);
      const int copy = dup(fd);
      FILE* file = copy >= 0 ? fdopen(copy, text ? "w" : "wb") : nullptr;
      if (!file) {
        if (copy >= 0) close(copy);
        return nullptr;
      }
      OutputFiles.push_back({file, std::string(), path, -1});
      return file;
    }
  }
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
    BufferBytes buffer = TakeBuffer(OutputBuffers, file);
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
    BufferBytes buffer = TakeBuffer(OutputBuffers, file);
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
  StartWadCleanups();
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
