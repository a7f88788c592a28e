// The listings of the master directory and of a WAD file's directory, and
// the hexadecimal dump of entries. On the console (`file` is stdout) they
// pause after each screenful; to another file they are written whole.
#pragma once

#include <cstdio>
#include <vector>

#include "level/check.h"
#include "wad/wadfile.h"

void ListMasterDirectory(FILE* file);
void ListFileDirectory(FILE* file, WadPtr wad);
void DumpDirectoryEntry(FILE* file, const char* entryname);
// The problems the check found in level `level` (its marker's name): a line
// naming the level, one line a problem, and the count line. `paged` pauses
// after each screenful on the console, as the other listings do.
void ListProblems(FILE* file, const char* level, const std::vector<Problem>& problems, bool paged);
