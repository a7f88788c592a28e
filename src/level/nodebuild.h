// Node building. After the patch of the loaded level has been written to
// `patch` (an output file, not yet committed), runs the node builder on it
// and replaces the file's contents with the rebuilt level.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The builder is `zdbsp`, or the program VARNEL_NODEBUILDER names; "none"
// skips the step. On any failure the file stays as written and one console
// line says why. Returns true when the file now holds the rebuilt level;
// then the loaded level's Vertexes (with the split points after the
// others), Segs and SSectors are those of the file.
bool RebuildLevelNodes(FILE* patch, const char* outfile, const char* levelName);
// How long the node builder may run, in milliseconds, before it is killed.
extern int NodeBuilderTimeLimit;
// When set, called in place of running the builder, with the argument
// vector it would be given ("-o" and the output file among them): it writes
// the output file and returns what the run gives, the cause of a failure or
// an empty text. The fuzzing harness feeds the builder's output through it;
// the program leaves it unset.
extern std::string (*NodeBuilderStandIn)(const std::vector<std::string>& args);
