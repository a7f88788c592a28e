// Laying a patch WAD over the master directory as DOOM engines merge a PWAD
// into the main WAD. A patch is read as a sequence of parts: levels (a
// marker and its entries), namespaces of flats, sprites and patches, and
// other entries. Each level takes the slot of the master directory's level
// of its name; a flat or a patch replaces the master directory's entry of its
// name in that namespace, or is added before the namespace's end; a sprite
// replaces the master directory's sprites of the frames and rotations it
// names; every other entry replaces the master directory's last entry of its
// name, or is added at the end.
//
// The patch is checked whole, and its levels looked up, before the master
// directory changes. The changes are then made in one pass over the master
// directory with the help of indexes by name, so that no step goes over
// every pair of entries.
#include "wad/merge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/memory.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

bool NameIs(const char name[8], const char* text) { return std::strncmp(name, text, 8) == 0; }

// A name as a key: its bytes up to the first NUL and zeros after them, so
// that bytes after a terminator never tell two names apart.
uint64_t NameKey(const char name[8]) {
  char clean[8] = {};
  for (int i = 0; i < 8 && name[i]; i++) clean[i] = name[i];
  uint64_t key;
  std::memcpy(&key, clean, 8);
  return key;
}

// Markers inside a namespace, such as F1_START and F2_END, are no members.
bool IsMarkerName(const char name[8]) {
  size_t len = strnlen(name, 8);
  return (len >= 6 && std::memcmp(name + len - 6, "_START", 6) == 0) ||
         (len >= 4 && std::memcmp(name + len - 4, "_END", 4) == 0);
}

// Names that belong to levels only: a patch holding one of them outside a
// level cannot be understood.
bool IsLevelEntryName(const char name[8]) {
  for (int n = EntryThings; n < LevelEntries; n++)
    if (NameIs(name, LevelEntryNames[n])) return true;
  return NameIs(name, "BEHAVIOR") || NameIs(name, "TEXTMAP") || NameIs(name, "ENDMAP");
}

// Hexen's entries after the ten of a DOOM level.
bool IsHexenExtra(const char name[8]) {
  return NameIs(name, "BEHAVIOR") || NameIs(name, "SCRIPTS");
}

bool OpensLevel(const char name[8]) { return NameIs(name, "THINGS") || NameIs(name, "TEXTMAP"); }

// A level of the main WAD's kind: MAPnn over a DOOM II main WAD, E?M? over a
// DOOM one.
bool OfTheMainWadsKind(const char name[8]) {
  return MapLevels ? MapNumber(name) != 0 : name[0] == 'E' && name[2] == 'M' && name[4] == '\0';
}

struct NamespaceNames {
  Namespace space;
  const char* starts[2];
  const char* ends[2];
};
constexpr NamespaceNames Namespaces[] = {
    {Namespace::FlatSpace, {"F_START", "FF_START"}, {"F_END", "FF_END"}},
    {Namespace::SpriteSpace, {"S_START", "SS_START"}, {"S_END", "SS_END"}},
    {Namespace::PatchSpace, {"P_START", "PP_START"}, {"P_END", "PP_END"}},
};
constexpr int SpaceCount = 3;
int SpaceIndex(Namespace space) { return static_cast<int>(space) - 1; }

// An index from names (as NameKey makes them) to numbers, by open
// addressing; numbers are 0 or more.
class NameIndex {
 public:
  explicit NameIndex(size_t expected) { Resize(expected); }
  int32_t Find(uint64_t key) const {
    for (size_t s = Slot(key);; s = (s + 1) & mask_) {
      if (values_[s] < 0) return -1;
      if (keys_[s] == key) return values_[s];
    }
  }
  void Set(uint64_t key, int32_t value) {
    if (2 * (used_ + 1) > keys_.size()) Grow();
    for (size_t s = Slot(key);; s = (s + 1) & mask_) {
      if (values_[s] < 0) {
        keys_[s] = key;
        values_[s] = value;
        used_++;
        return;
      }
      if (keys_[s] == key) {
        values_[s] = value;
        return;
      }
    }
  }

 private:
  size_t Slot(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  void Resize(size_t expected) {
    size_t n = 16;
    while (n < 2 * expected + 2) n *= 2;
    keys_.assign(n, 0);
    values_.assign(n, -1);
    mask_ = n - 1;
    used_ = 0;
  }
  void Grow() {
    std::vector<uint64_t> keys = std::move(keys_);
    std::vector<int32_t> values = std::move(values_);
    Resize(keys.size());
    for (size_t s = 0; s < keys.size(); s++)
      if (values[s] >= 0) Set(keys[s], values[s]);
  }
  std::vector<uint64_t> keys_;
  std::vector<int32_t> values_;
  size_t mask_ = 0, used_ = 0;
};

// A map from names to master directory nodes on top of NameIndex.
struct NodeIndex {
  NameIndex index;
  std::vector<MDirPtr> nodes;
  explicit NodeIndex(size_t expected) : index(expected) { nodes.reserve(expected); }
  MDirPtr Find(const char name[8]) const {
    int32_t at = index.Find(NameKey(name));
    return at < 0 ? nullptr : nodes[static_cast<size_t>(at)];
  }
  void Set(const char name[8], MDirPtr node) {
    const uint64_t key = NameKey(name);
    int32_t at = index.Find(key);
    if (at >= 0) {
      nodes[static_cast<size_t>(at)] = node;
      return;
    }
    index.Set(key, static_cast<int32_t>(nodes.size()));
    nodes.push_back(node);
  }
};

// ---------------------------------------------------------------------------
// Reading a patch into its parts
// ---------------------------------------------------------------------------

enum class PartKind { Level, Member, Plain, SpaceStart, SpaceEnd };
struct Part {
  PartKind kind;
  int32_t first;  // its first entry in the patch's directory
  int32_t count;  // the number of entries it has
  Namespace space;
};

[[noreturn]] void NotUnderstood(const char* filename) {
  ProgError("%s\" is not a understandable PWAD file", filename);
}

// The number of entries of the level whose marker is entry `i` of the
// patch; 0 when they are not all there. A text map runs to ENDMAP; a DOOM
// level is the marker and the ten entries in their order, with Hexen's after
// them. A patch of eleven entries in all is one level as EDIT saves it: its
// ten entries are taken by position, whatever their names.
int32_t PatchLevelLength(const Directory* dir, int32_t count, int32_t i, bool oneLevel) {
  if (i + 1 < count && NameIs(dir[i + 1].name, "TEXTMAP")) {
    for (int32_t j = i + 2; j < count; j++) {
      if (NameIs(dir[j].name, "ENDMAP")) return j - i + 1;
      if (IsLevelMarker(dir[j].name)) break;
    }
    return 0;
  }
  if (count - i < LevelEntries) return 0;
  if (!oneLevel)
    for (int n = EntryThings; n < LevelEntries; n++)
      if (!NameIs(dir[i + n].name, LevelEntryNames[n])) return 0;
  int32_t length = LevelEntries;
  while (i + length < count && IsHexenExtra(dir[i + length].name)) length++;
  return length;
}

// The parts of the patch in file order. Whatever cannot be understood is a
// fatal error: a level of the other kind of main WAD or with entries
// missing, level entries outside a level, a namespace without its end, an
// end without its start, a namespace inside another.
std::vector<Part> ScanPatch(WadPtr wad) {
  const Directory* dir = wad->directory;
  const int32_t count = wad->dirsize;
  const char* file = wad->filename;
  if (count == 0) NotUnderstood(file);
  std::vector<Part> parts;
  parts.reserve(static_cast<size_t>(count));
  Namespace open = Namespace::None;
  int32_t openAt = 0;
  for (int32_t i = 0; i < count;) {
    const char* name = dir[i].name;
    Namespace space;
    bool start;
    if (NamespaceMarker(name, space, start)) {
      if (start && open != Namespace::None)
        ProgError("\"%s\" has %s inside %s", file, WadName(dir[i].name).c_str(),
                  WadName(dir[openAt].name).c_str());
      if (!start && open != space)
        ProgError("\"%s\" has %s without %s before it", file, WadName(dir[i].name).c_str(),
                  Namespaces[SpaceIndex(space)].starts[0]);
      parts.push_back({start ? PartKind::SpaceStart : PartKind::SpaceEnd, i, 1, space});
      open = start ? space : Namespace::None;
      openAt = i;
      i++;
      continue;
    }
    if (open != Namespace::None) {
      if (!IsMarkerName(name)) parts.push_back({PartKind::Member, i, 1, open});
      i++;
      continue;
    }
    const bool oneLevel = count == LevelEntries && i == 0 && OfTheMainWadsKind(name);
    if (oneLevel || IsLevelMarker(name) || (i + 1 < count && OpensLevel(dir[i + 1].name))) {
      if (!OfTheMainWadsKind(name)) NotUnderstood(file);
      int32_t length = PatchLevelLength(dir, count, i, oneLevel);
      if (length == 0) NotUnderstood(file);
      parts.push_back({PartKind::Level, i, length, Namespace::None});
      i += length;
      continue;
    }
    if (IsLevelEntryName(name)) NotUnderstood(file);
    parts.push_back({PartKind::Plain, i, 1, Namespace::None});
    i++;
  }
  if (open != Namespace::None) {
    const NamespaceNames& n = Namespaces[SpaceIndex(open)];
    ProgError("\"%s\" has %s without %s after it", file, WadName(dir[openAt].name).c_str(),
              n.ends[0]);
  }
  return parts;
}

// ---------------------------------------------------------------------------
// Sprites: frames and rotations
// ---------------------------------------------------------------------------

// A sprite entry's name is four letters, a frame and a rotation (0 for every
// rotation), and may name a second frame and rotation that are drawn
// mirrored: TROOA1, TROOA2A8.
struct SpriteView {
  char frame, rotation;
};
int SpriteViews(const char name[8], SpriteView views[2]) {
  const size_t len = strnlen(name, 8);
  if (len < 6) return 0;
  views[0] = {name[4], name[5]};
  if (len < 8) return 1;
  views[1] = {name[6], name[7]};
  return 2;
}
// A patch's view takes the place of the master directory's view of the same
// frame at the same rotation; a view of rotation 0 stands for all of them.
bool Covers(SpriteView patch, SpriteView master) {
  return patch.frame == master.frame &&
         (patch.rotation == master.rotation || patch.rotation == '0' || master.rotation == '0');
}
uint64_t FrameKey(const char name[8], char frame) {
  char key[8] = {};
  std::memcpy(key, name, 4);
  key[4] = frame;
  uint64_t k;
  std::memcpy(&k, key, 8);
  return k;
}

// ---------------------------------------------------------------------------
// The merge
// ---------------------------------------------------------------------------

// What the master directory holds, by name, before a patch is merged, and
// the changes the patch makes, applied at the end in one pass.
struct Merge {
  WadPtr wad;
  // Every name: its first node (where a level of that name is found, as
  // FindMasterDir finds it) and its last (which a lookup by name finds),
  // and whether that last one is outside levels and namespaces.
  struct Named {
    MDirPtr first, last;
    bool lastPlain;
  };
  NameIndex names;
  std::vector<Named> named;
  // The members of each namespace by name; sprites also by frame.
  NodeIndex members[SpaceCount];
  NameIndex frames;  // FrameKey -> first link of that frame
  struct FrameLink {
    MDirPtr node;
    int32_t next;
  };
  std::vector<FrameLink> frameLinks;
  MDirPtr spaceEnd[SpaceCount] = {};  // each namespace's last end marker
  // The changes: nodes dropped, new nodes to go before a node, or at the
  // end, and namespaces new to the master directory.
  std::unordered_set<MDirPtr> dropped;
  std::unordered_map<MDirPtr, std::vector<MDirPtr>> before;
  std::vector<MDirPtr> atEnd;
  std::vector<MDirPtr> newSpace[SpaceCount];
  MDirPtr newSpaceMarks[SpaceCount][2] = {};

  Merge(WadPtr w, size_t expected)
      : wad(w),
        names(expected),
        members{NodeIndex(512), NodeIndex(1024), NodeIndex(1024)},
        frames(1024) {
    named.reserve(expected);
  }

  Named* FindNamed(const char name[8]) {
    int32_t at = names.Find(NameKey(name));
    return at < 0 ? nullptr : &named[static_cast<size_t>(at)];
  }
  void NoteName(MDirPtr node, bool plain) {
    const uint64_t key = NameKey(node->dir.name);
    int32_t at = names.Find(key);
    if (at < 0) {
      names.Set(key, static_cast<int32_t>(named.size()));
      named.push_back({node, node, plain});
      return;
    }
    named[static_cast<size_t>(at)].last = node;
    named[static_cast<size_t>(at)].lastPlain = plain;
  }
  void NoteFrames(MDirPtr node) {
    SpriteView views[2];
    int n = SpriteViews(node->dir.name, views);
    for (int v = 0; v < n; v++) {
      const uint64_t key = FrameKey(node->dir.name, views[v].frame);
      frameLinks.push_back({node, frames.Find(key)});
      frames.Set(key, static_cast<int32_t>(frameLinks.size() - 1));
    }
  }
  void NoteMember(Namespace space, MDirPtr node) {
    members[SpaceIndex(space)].Set(node->dir.name, node);
    if (space == Namespace::SpriteSpace) NoteFrames(node);
  }

  // One pass over the master directory: levels are skipped whole, and
  // namespaces are followed as the engines follow them.
  void ReadMaster() {
    Namespace inside = Namespace::None;
    for (MDirPtr n = MasterDir; n;) {
      if (inside == Namespace::None && StartsMasterLevel(n)) {
        for (int k = MasterLevelLength(n); k > 0 && n; k--, n = n->next) NoteName(n, false);
        continue;
      }
      Namespace space;
      bool start;
      if (NamespaceMarker(n->dir.name, space, start)) {
        NoteName(n, false);
        if (start) {
          inside = space;
        } else {
          spaceEnd[SpaceIndex(space)] = n;
          if (inside == space) inside = Namespace::None;
        }
      } else {
        const bool marker = IsMarkerName(n->dir.name);
        NoteName(n, inside == Namespace::None && !marker);
        if (inside != Namespace::None && !marker) NoteMember(inside, n);
      }
      n = n->next;
    }
  }

  MDirPtr NewNode(int32_t entry) {
    auto* node = static_cast<MDirPtr>(GetMemory(sizeof(MasterDirectory)));
    node->next = nullptr;
    node->wadfile = wad;
    node->dir = wad->directory[entry];
    return node;
  }
  void Overwrite(MDirPtr node, int32_t entry) {
    node->wadfile = wad;
    node->dir = wad->directory[entry];
  }
  void InsertBefore(MDirPtr anchor, MDirPtr node) {
    if (anchor)
      before[anchor].push_back(node);
    else
      atEnd.push_back(node);
  }

  // The slot of a level: its nodes in the master directory.
  std::vector<MDirPtr> Slot(MDirPtr marker) {
    std::vector<MDirPtr> slot;
    MDirPtr n = marker;
    for (int k = MasterLevelLength(marker); k > 0 && n; k--, n = n->next) slot.push_back(n);
    return slot;
  }

  void LayLevel(const Part& part, MDirPtr marker) {
    std::vector<MDirPtr> slot = Slot(marker);
    const size_t count = static_cast<size_t>(part.count);
    const size_t same = std::min(slot.size(), count);
    for (size_t k = 0; k < same; k++) Overwrite(slot[k], part.first + static_cast<int32_t>(k));
    for (size_t k = same; k < slot.size(); k++) dropped.insert(slot[k]);
    MDirPtr anchor = slot.back()->next;
    for (size_t k = same; k < count; k++)
      InsertBefore(anchor, NewNode(part.first + static_cast<int32_t>(k)));
  }

  // A new member of a namespace: before its end, or into a namespace new to
  // the master directory, with the patch's own markers.
  void AddMember(Namespace space, int32_t entry, MDirPtr& node) {
    node = NewNode(entry);
    const int s = SpaceIndex(space);
    if (spaceEnd[s])
      InsertBefore(spaceEnd[s], node);
    else
      newSpace[s].push_back(node);
  }

  void LayMember(const Part& part) {
    const int s = SpaceIndex(part.space);
    const char* name = wad->directory[part.first].name;
    if (part.space != Namespace::SpriteSpace || strnlen(name, 8) < 6) {
      // Flats, patches, and sprites whose names name no frame: by name.
      MDirPtr node = members[s].Find(name);
      if (node && !dropped.count(node)) {
        Overwrite(node, part.first);
      } else {
        AddMember(part.space, part.first, node);
        members[s].Set(name, node);
      }
      return;
    }
    SpriteView views[2];
    const int n = SpriteViews(name, views);
    std::vector<MDirPtr> covered;
    for (int v = 0; v < n; v++)
      for (int32_t link = frames.Find(FrameKey(name, views[v].frame)); link >= 0;
           link = frameLinks[static_cast<size_t>(link)].next) {
        MDirPtr m = frameLinks[static_cast<size_t>(link)].node;
        if (dropped.count(m) || std::memcmp(m->dir.name, name, 4) != 0) continue;
        if (std::find(covered.begin(), covered.end(), m) != covered.end()) continue;
        SpriteView theirs[2];
        const int t = SpriteViews(m->dir.name, theirs);
        bool hit = false;
        for (int k = 0; k < t; k++) hit = hit || Covers(views[v], theirs[k]);
        if (hit) covered.push_back(m);
      }
    MDirPtr node;
    if (covered.empty()) {
      AddMember(part.space, part.first, node);
    } else {
      // The first sprite it covers gives its place; the others go.
      node = covered.front();
      Overwrite(node, part.first);
      for (size_t k = 1; k < covered.size(); k++) dropped.insert(covered[k]);
    }
    members[s].Set(name, node);
    NoteFrames(node);
  }

  void LayPlain(const Part& part) {
    const char* name = wad->directory[part.first].name;
    Named* known = IsMarkerName(name) ? nullptr : FindNamed(name);
    if (known && known->lastPlain && !dropped.count(known->last)) {
      Overwrite(known->last, part.first);
      return;
    }
    MDirPtr node = NewNode(part.first);
    atEnd.push_back(node);
    if (!IsMarkerName(name)) NoteName(node, true);
  }

  // The master directory in its new order: each node after the new nodes
  // that go before it, the dropped ones released, the new ones at the end.
  void Relink() {
    MDirPtr head = nullptr;
    MDirPtr* tail = &head;
    auto emit = [&tail](MDirPtr node) {
      *tail = node;
      tail = &node->next;
    };
    for (MDirPtr n = MasterDir, next; n; n = next) {
      next = n->next;
      if (auto it = before.find(n); it != before.end())
        for (MDirPtr m : it->second) emit(m);
      if (dropped.count(n))
        FreeMemory(n);
      else
        emit(n);
    }
    for (MDirPtr m : atEnd) emit(m);
    for (int s = 0; s < SpaceCount; s++) {
      if (newSpace[s].empty()) {
        FreeMemory(newSpaceMarks[s][0]);
        FreeMemory(newSpaceMarks[s][1]);
        continue;
      }
      emit(newSpaceMarks[s][0]);
      for (MDirPtr m : newSpace[s]) emit(m);
      emit(newSpaceMarks[s][1]);
    }
    *tail = nullptr;
    MasterDir = head;
  }
};

}  // namespace

bool NamespaceMarker(const char name[8], Namespace& space, bool& start) {
  if (name[0] != 'F' && name[0] != 'S' && name[0] != 'P') return false;
  for (const NamespaceNames& n : Namespaces)
    for (int k = 0; k < 2; k++) {
      if (NameIs(name, n.starts[k]) || NameIs(name, n.ends[k])) {
        space = n.space;
        start = NameIs(name, n.starts[k]);
        return true;
      }
    }
  return false;
}

bool StartsMasterLevel(MDirPtr node) {
  return IsLevelMarker(node->dir.name) || (node->next && OpensLevel(node->next->dir.name));
}

int MasterLevelLength(MDirPtr marker) {
  if (marker->next && NameIs(marker->next->dir.name, "TEXTMAP")) {
    int length = 2;
    for (MDirPtr n = marker->next->next; n && !IsLevelMarker(n->dir.name); n = n->next) {
      length++;
      if (NameIs(n->dir.name, "ENDMAP")) return length;
    }
  }
  int length = 0;
  MDirPtr n = marker;
  for (; n && length < LevelEntries; n = n->next) length++;
  for (; n && IsHexenExtra(n->dir.name); n = n->next) length++;
  return length;
}

const char* OtherLevelFormat(MDirPtr marker) {
  // The ten entries and the one after them, where Hexen's BEHAVIOR stands.
  MDirPtr node = marker->next;
  for (int n = EntryThings; n <= LevelEntries && node && !IsLevelMarker(node->dir.name);
       n++, node = node->next)
    for (const char* entry : {"BEHAVIOR", "TEXTMAP"})
      if (NameIs(node->dir.name, entry)) return entry;
  return nullptr;
}

void MergePatchWad(WadPtr wad) {
  const std::vector<Part> parts = ScanPatch(wad);

  size_t masterSize = 0;
  for (MDirPtr n = MasterDir; n; n = n->next) masterSize++;
  Merge merge(wad, masterSize + parts.size());
  merge.ReadMaster();

  // Each level of the patch in its slot, the latest of a name taking it;
  // every slot found and whole before anything changes.
  std::vector<std::pair<const Part*, MDirPtr>> levels;
  NameIndex levelAt(64);
  for (const Part& part : parts) {
    if (part.kind != PartKind::Level) continue;
    const char* name = wad->directory[part.first].name;
    WadName level(wad->directory[part.first].name);
    Merge::Named* known = merge.FindNamed(name);
    if (!known)
      ProgError("level %s of \"%s\" is not in the main WAD file", level.c_str(), wad->filename);
    MDirPtr marker = known->first;
    if (MasterLevelLength(marker) < LevelEntries &&
        !(marker->next && NameIs(marker->next->dir.name, "TEXTMAP")))
      ProgError("level %s of \"%s\" has fewer than ten entries after it in the master directory",
                level.c_str(), wad->filename);
    const uint64_t key = NameKey(name);
    int32_t at = levelAt.Find(key);
    if (at >= 0) {
      levels[static_cast<size_t>(at)].first = &part;
    } else {
      levelAt.Set(key, static_cast<int32_t>(levels.size()));
      levels.push_back({&part, marker});
    }
  }

  // The markers of namespaces the master directory lacks come from the
  // patch's first start and last end of each.
  for (const Part& part : parts) {
    if (part.kind != PartKind::SpaceStart && part.kind != PartKind::SpaceEnd) continue;
    const int s = SpaceIndex(part.space);
    if (merge.spaceEnd[s]) continue;
    MDirPtr& mark = merge.newSpaceMarks[s][part.kind == PartKind::SpaceStart ? 0 : 1];
    if (part.kind == PartKind::SpaceStart && mark) continue;
    FreeMemory(mark);
    mark = merge.NewNode(part.first);
  }

  for (auto& [part, marker] : levels) merge.LayLevel(*part, marker);
  for (const Part& part : parts) {
    if (part.kind == PartKind::Member) merge.LayMember(part);
    if (part.kind == PartKind::Plain) merge.LayPlain(part);
  }
  merge.Relink();
}

PatchContents ReadPatchContents(WadPtr wad) {
  PatchContents contents;
  const std::vector<Part> parts = ScanPatch(wad);
  contents.others = wad->dirsize;
  for (const Part& part : parts) {
    if (part.kind != PartKind::Level) continue;
    contents.levels.push_back(WadName(wad->directory[part.first].name).c_str());
    contents.others -= part.count;
  }
  contents.oneLevel =
      wad->dirsize == LevelEntries && contents.levels.size() == 1 && contents.others == 0;
  return contents;
}
