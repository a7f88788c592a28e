// Checking levels as the master directory holds them: CHECK at the prompt
// and the --check run of the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level/check.h"

// The exit status of --check when a level has an error (or cannot be
// loaded); 0 when none has.
inline constexpr int CheckErrorsStatus = 3;

// Loads the level named by `game` and `level` (as ReadLevelData names it)
// from the master directory with its texture and flat names, checks it and
// forgets it. False, with the one-line reason, when it cannot be loaded.
bool CheckStoredLevel(int16_t game, int16_t level, std::vector<Problem>& problems,
                      std::string& reason);

// The line that says why a level cannot be checked.
void PrintUncheckedLevel(FILE* file, const char* level, const std::string& reason);

// --check: the list of every level that comes from a patch WAD file, or of
// every level of the main WAD when no patch is open, without pauses, each
// under a line naming the level. Gives the exit status.
int CheckLevelsOfWads();
