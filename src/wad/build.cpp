// BUILD: a new main WAD holding every entry of the master directory, or a
// patch WAD for release holding what the patches bring.
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "core/error.h"
#include "wad/masterdir.h"
#include "wad/merge.h"
#include "wad/output.h"
#include "wad/wadwrite.h"

void BuildNewMainWad(const char* filename) {
  std::printf("Building a new Main Wad file \"%s\" (size approx 10000K)\n", filename);
  FILE* file = CreateOutputFile(filename, false);
  if (!file) ProgError("unable to open file \"%s\"", filename);

  WadWriter wad;
  StartWad(wad, file, "IWAD");
  // Every entry with data is named by its offset in the new file. Only an
  // empty entry at start 0 keeps its 0: for one with data, 0 would name the
  // new file's header instead of the bytes copied for it. Offsets in a WAD
  // file are signed 32-bit: a total beyond that cannot be written as a
  // valid file, and the writer refuses it before copying the entry.
  for (MDirPtr node = MasterDir; node; node = node->next) {
    CopyWadEntry(wad, node, true);
    std::printf("Size: %dK\r", static_cast<int>(wad.size / 1024));
  }
  FinishWad(wad, [](int32_t index) {
    if (index % 100 == 0) std::printf("Outputting directory %04d...\r", index);
  });
  std::printf("                            \r");
  CommitOutputFile(file);
}

namespace {

// Whether `node` was laid over the master directory by a patch.
bool FromPatch(MDirPtr node) { return node->wadfile != WadFileList; }

// Calls `take` with each entry a patch brought, in the order of a patch
// WAD for release: the levels that come from a patch in the master
// directory's order, then every other entry a patch added or replaced, then
// the members each namespace got from patches (`space` tells which).
template <typename Take>
void PatchEntries(Take take) {
  for (MDirPtr n = MasterDir; n;) {
    if (!StartsMasterLevel(n)) {
      n = n->next;
      continue;
    }
    const bool patched = FromPatch(n);
    for (int k = MasterLevelLength(n); k > 0 && n; k--, n = n->next)
      if (patched) take(n, Namespace::None);
  }
  for (Namespace space :
       {Namespace::None, Namespace::FlatSpace, Namespace::SpriteSpace, Namespace::PatchSpace}) {
    Namespace inside = Namespace::None;
    for (MDirPtr n = MasterDir; n;) {
      if (inside == Namespace::None && StartsMasterLevel(n)) {
        for (int k = MasterLevelLength(n); k > 0 && n; k--) n = n->next;
        continue;
      }
      Namespace marked;
      bool start;
      if (NamespaceMarker(n->dir.name, marked, start))
        inside = start ? marked : (inside == marked ? Namespace::None : inside);
      else if (inside == space && FromPatch(n))
        take(n, space);
      n = n->next;
    }
  }
}

}  // namespace

bool BuildNewPatchWad(const char* filename) {
  bool any = false;
  PatchEntries([&any](MDirPtr, Namespace) { any = true; });
  if (!any) return false;
  std::printf("Building a new Patch Wad file \"%s\"\n", filename);
  FILE* file = CreateOutputFile(filename, false);
  if (!file) ProgError("unable to open file \"%s\"", filename);

  WadWriter wad;
  StartWad(wad, file, "PWAD");
  // Each namespace's members between doubled markers, which engines that
  // merge namespaces take, and which leave the main WAD's own flats and
  // sprites in view of an engine that does not.
  constexpr char Marks[4][2][9] = {
      {"", ""}, {"FF_START", "FF_END"}, {"SS_START", "SS_END"}, {"PP_START", "PP_END"}};
  Namespace open = Namespace::None;
  auto close = [&] {
    if (open != Namespace::None) AddWadEntry(wad, Marks[static_cast<int>(open)][1], nullptr, 0);
    open = Namespace::None;
  };
  PatchEntries([&](MDirPtr node, Namespace space) {
    if (space != open) {
      close();
      open = space;
      if (open != Namespace::None) AddWadEntry(wad, Marks[static_cast<int>(open)][0], nullptr, 0);
    }
    CopyWadEntry(wad, node);
    std::printf("Size: %dK\r", static_cast<int>(wad.size / 1024));
  });
  close();
  FinishWad(wad, [](int32_t index) {
    if (index % 100 == 0) std::printf("Outputting directory %04d...\r", index);
  });
  std::printf("                            \r");
  CommitOutputFile(file);
  return true;
}
