// Node building. After the patch of the loaded level has been written to
// `patch` (an output file, not yet committed), runs the node builder on it
// and replaces the file's contents with the rebuilt level.
#pragma once

#include <cstdio>

// The builder is `zdbsp`, or the program VARNEL_NODEBUILDER names; "none"
// skips the step. On any failure the file stays as written and one console
// line says why. Returns true when the file now holds the rebuilt level;
// then the loaded level's Vertexes (with the split points after the
// others), Segs and SSectors are those of the file.
bool RebuildLevelNodes(FILE* patch, const char* outfile, const char* levelName);
// How long the node builder may run, in milliseconds, before it is killed.
extern int NodeBuilderTimeLimit;
