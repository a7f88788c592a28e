// Output files are written to a temporary file in the target's folder and
// renamed over the target only when complete. A fatal error on the way
// removes the temporary file, so the target is never left half-written.
#pragma once

#include <cstdio>

// CreateOutputFile returns nullptr when the temporary file cannot be made.
FILE* CreateOutputFile(const char* target, bool text);
void CommitOutputFile(FILE* file);  // closes the file and renames it into place
// As CommitOutputFile, but a failure removes the temporary file and gives
// false instead of a fatal error.
bool TryCommitOutputFile(FILE* file);
void DiscardOutputFile(FILE* file);  // closes one and removes its temporary file
void DiscardOutputFiles();           // closes and removes every uncommitted one (and scratch files)
// The temporary name an output file is written under until it is committed;
// nullptr for a device, and for the program's own standard output or
// standard error (same device and inode), which are written in place.
const char* OutputFileTempName(FILE* file);
// A new empty scratch file in the folder of `target`, for another program to
// write; it is removed by RemoveScratchFile, or by DiscardOutputFiles on a
// fatal error (and by the stop signals' clean-up, StopCleanup). Returns
// its name, or nullptr when it cannot be made.
const char* CreateScratchFile(const char* target);
void RemoveScratchFile(const char* name);
