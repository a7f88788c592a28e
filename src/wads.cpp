// WAD files, the master directory, listings and dump, building a main WAD.
// (Skeleton: to be built.)
#include "varnel.h"

WadPtr WadFileList = nullptr;
MDirPtr MasterDir = nullptr;

WadPtr BasicWadOpen(const char*) { return nullptr; }
void BasicWadRead(WadPtr, void*, int32_t) {}
void BasicWadSeek(WadPtr, int32_t) {}
void WriteBytes(FILE*, const void*, int32_t) {}
void OpenWadFiles(int, char*[]) {}
void OpenMainWad(const char*) {}
void OpenPatchWad(const char*) {}
void CloseWadFiles() {}
MDirPtr FindMasterDir(MDirPtr, const char*) { return nullptr; }
WadPtr FindOpenWadFile(const char*) { return nullptr; }
FILE* CreateOutputFile(const char*, bool) { return nullptr; }
void CommitOutputFile(FILE*) {}
void DiscardOutputFiles() {}
void ListMasterDirectory(FILE*) {}
void ListFileDirectory(FILE*, WadPtr) {}
void DumpDirectoryEntry(FILE*, const char*) {}
void BuildNewMainWad(const char*) {}
