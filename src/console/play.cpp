// PLAY: tries a level of the master directory in a real DOOM engine. The
// engine gets the main WAD, every open patch WAD in the order it was opened
// (engines lay later files over earlier ones, as the master directory does)
// and the level to start on; Varnel waits until it ends.
#include "console/play.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/process.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

// The engines looked for, in this order, when VARNEL_ENGINE is not set.
constexpr const char* EngineNames[] = {"chocolate-doom", "crispy-doom", "dsda-doom"};

bool IsProgramFile(const std::string& name) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(name.c_str(), X_OK) == 0;
}

// The words of `text` between spaces; runs of spaces make no empty words.
std::vector<std::string> SplitAtSpaces(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = text;; c++) {
    if (*c == ' ' || *c == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word += *c;
    }
  }
  return words;
}

// `name` as the engine must be given it: a relative name is made absolute
// against Varnel's working folder, so that the engine's own working folder
// does not matter (and a name beginning with '-' is not read as an option).
std::string Resolved(const char* name, const std::string& folder) {
  if (name[0] == '/') return name;
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

std::string WorkingFolder() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return buffer.data();
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

constexpr const char* ChooseEngine =
    "install chocolate-doom, crispy-doom or dsda-doom, or name an engine in VARNEL_ENGINE";

}  // namespace

const char* GamesFolder = "/usr/games";

const char* FindEngineProgram(const char* path, const char* gamesdir) {
  static std::string found;
  // PATH's folders, then the games folder. Only absolute folders count: an
  // empty or relative entry of PATH would run whatever program of that name
  // lies in (or under) the working folder, beside the WAD files being edited.
  std::vector<std::string> folders;
  std::string folder;
  for (const char* c = path ? path : "";; c++) {
    if (*c == ':' || *c == '\0') {
      if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
      folder.clear();
      if (*c == '\0') break;
    } else {
      folder += *c;
    }
  }
  if (gamesdir) folders.push_back(gamesdir);
  for (const char* name : EngineNames)
    for (const std::string& f : folders) {
      std::string candidate = f + "/" + name;
      if (IsProgramFile(candidate)) {
        found = candidate;
        return found.c_str();
      }
    }
  return nullptr;
}

#ifndef VARNEL_FUZZING
void RunEngine(char* const argv[]) {
  // The engine's output is its own; Ctrl-C and Ctrl-\ typed into it reach
  // Varnel too, as the same terminal's foreground, and are meant for the
  // engine only. A stop from elsewhere (kill, the terminal closed) ends the
  // engine first, then Varnel as that stop ends it.
  const ChildResult result =
      RunChild({argv, ChildOutput::Passed, NoTimeLimit, ChildStops::PassStopsOn});
  switch (result.end) {
    case ChildEnd::NotStarted:
      std::printf("[Cannot start \"%s\": %s; %s.]\n", argv[0], std::strerror(result.error),
                  ChooseEngine);
      break;
    case ChildEnd::Lost:
      std::printf("[Lost track of \"%s\": %s.]\n", argv[0], std::strerror(result.error));
      break;
    case ChildEnd::Exited:
      if (result.status != 0)
        std::printf("[\"%s\" ended with status %d.]\n", argv[0], result.status);
      break;
    case ChildEnd::Signalled:
      std::printf("[\"%s\" was ended by signal %d (%s).]\n", argv[0], result.status,
                  strsignal(result.status));
      break;
    case ChildEnd::TimedOut:  // not without a time limit; a stop ends Varnel
    case ChildEnd::Stopped:
      break;
  }
}
#endif

void PlayLevel(int16_t game, int16_t level) {
  const LevelName levelName(game, level);
  const char* name = levelName.c_str();
  if (!FindMasterDir(MasterDir, name)) {
    std::printf("[Level %s is not in the master directory.]\n", name);
    return;
  }

  std::vector<std::string> words;
  const char* chosen = std::getenv("VARNEL_ENGINE");
  if (chosen) words = SplitAtSpaces(chosen);
  if (words.empty()) {
    const char* found = FindEngineProgram(std::getenv("PATH"), GamesFolder);
    if (!found) {
      std::printf("[No DOOM engine found: %s.]\n", ChooseEngine);
      return;
    }
    words.push_back(found);
  }

  std::string folder = WorkingFolder();
  if (folder.empty()) {
    std::printf("[Cannot tell the working folder: %s.]\n", std::strerror(errno));
    return;
  }
  WadPtr wad = WadFileList;
  if (!wad) return;
  words.push_back("-iwad");
  words.push_back(Resolved(wad->filename, folder));
  if (wad->next) {
    words.push_back("-file");
    for (wad = wad->next; wad; wad = wad->next) words.push_back(Resolved(wad->filename, folder));
  }
  // The engine's -warp takes the episode and the level, or a DOOM II map's
  // number alone.
  words.push_back("-warp");
  if (game != 0) words.push_back(std::to_string(game));
  words.push_back(std::to_string(level));

  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::printf("Playing level %s with \"%s\".\n", name, argv[0]);
  RunEngine(argv.data());
}
