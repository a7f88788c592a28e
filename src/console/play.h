// PLAY: trying a level in a DOOM engine.
#pragma once

#include <cstdint>

// Runs a DOOM engine on the master directory's WAD files at level
// E<game>M<level> (with `game` 0, DOOM II's MAP<level>, two digits) and
// waits for it to end. A level that the master directory
// does not hold, a missing engine or one that fails: one line on the console.
void PlayLevel(int16_t game, int16_t level);
// The engine to use when VARNEL_ENGINE is not set: the first of
// chocolate-doom, crispy-doom and dsda-doom found in an absolute folder of
// `path` (a PATH value) or in `gamesdir`; nullptr when there is none. The
// name lives in a static buffer that the next call overwrites.
const char* FindEngineProgram(const char* path, const char* gamesdir);
// The folder searched after PATH: Debian's /usr/games.
extern const char* GamesFolder;
// Starts the command `argv` (a null-terminated vector; no shell) with
// standard input from /dev/null, waits for it and reports on the console a
// command that cannot start, ends with a non-zero status or by a signal. A
// fuzzing harness replaces it in its own build.
void RunEngine(char* const argv[]);
