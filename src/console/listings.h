// The listings of the master directory and of a WAD file's directory, and
// the hexadecimal dump of entries. On the console (`file` is stdout) they
// pause after each screenful; to another file they are written whole.
#pragma once

#include <cstdio>

#include "wad/wadfile.h"

void ListMasterDirectory(FILE* file);
void ListFileDirectory(FILE* file, WadPtr wad);
void DumpDirectoryEntry(FILE* file, const char* entryname);
