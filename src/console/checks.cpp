// Checking levels as the master directory holds them, for CHECK and
// --check.
#include "console/checks.h"

#include <cstdio>
#include <vector>

#include "console/listings.h"
#include "level/level.h"
#include "level/textures.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

bool CheckStoredLevel(int16_t game, int16_t level, std::vector<Problem>& problems,
                      std::string& reason) {
  if (!TryReadLevelData(game, level, reason)) return false;
  ReadTextureNames();
  problems = CheckLevel();
  ForgetLevelData();  // and the texture names
  return true;
}

void PrintUncheckedLevel(FILE* file, const char* level, const std::string& reason) {
  std::fprintf(file, "[Level %s cannot be checked: %s.]\n", level, reason.c_str());
}

namespace {

// The episode and map of a level marker's name (game 0 for MAPnn).
bool MarkerNumbers(const char name[8], int16_t& game, int16_t& level) {
  if (!IsLevelMarker(name)) return false;
  if (name[0] == 'E') {
    game = static_cast<int16_t>(name[1] - '0');
    level = static_cast<int16_t>(name[3] - '0');
  } else {
    game = 0;
    level = static_cast<int16_t>((name[3] - '0') * 10 + (name[4] - '0'));
  }
  return true;
}

}  // namespace

int CheckLevelsOfWads() {
  const bool patches = WadFileList && WadFileList->next;
  // The markers first: loading a level reads the master directory, which
  // stays as it is.
  std::vector<MDirPtr> markers;
  for (MDirPtr node = MasterDir; node; node = node->next)
    if (IsLevelMarker(node->dir.name) && (!patches || node->wadfile != WadFileList))
      markers.push_back(node);
  if (markers.empty()) std::printf("[No level comes from a patch WAD file.]\n");
  bool errors = false;
  for (MDirPtr marker : markers) {
    int16_t game = 0, level = 0;
    MarkerNumbers(marker->dir.name, game, level);
    const LevelName name(game, level);
    std::printf("\n");
    std::vector<Problem> problems;
    std::string reason;
    if (!CheckStoredLevel(game, level, problems, reason)) {
      std::printf("Level %s:\n", name.c_str());
      PrintUncheckedLevel(stdout, name.c_str(), reason);
      errors = true;
      continue;
    }
    ListProblems(stdout, name.c_str(), problems, false);
    if (CountProblems(problems).errors > 0) errors = true;
  }
  std::fflush(stdout);
  return errors ? CheckErrorsStatus : 0;
}
