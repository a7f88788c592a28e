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
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/memory.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

// A name as a key: its bytes up to the first NUL (the first in the lowest
// byte) and zeros after them, so that bytes after a terminator never tell
// two names apart, and names compare as one number.
inline uint64_t NameKey(const char name[8]) {
  uint64_t v;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, name, 8);
  } else {
    const auto* p = reinterpret_cast<const uint8_t*>(name);
    v = 0;
    for (int i = 0; i < 8; i++) v |= uint64_t{p[i]} << (8 * i);
  }
  // The lowest bit set here is the top bit of the first zero byte; the name
  // is the bytes below that byte, or all eight when there is none.
  const uint64_t zero = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
  return v & (((zero & (0 - zero)) >> 7) - 1);
}
constexpr uint64_t Key(std::string_view text) {
  uint64_t k = 0;
  for (size_t i = 0; i < text.size() && i < 8; i++) k |= uint64_t{uint8_t(text[i])} << (8 * i);
  return k;
}
int KeyLength(uint64_t key) { return (64 - std::countl_zero(key) + 7) / 8; }

bool NameIs(const char name[8], uint64_t key) { return NameKey(name) == key; }

constexpr uint64_t ThingsKey = Key("THINGS"), TextMapKey = Key("TEXTMAP"),
                   EndMapKey = Key("ENDMAP"), BehaviorKey = Key("BEHAVIOR"),
                   ScriptsKey = Key("SCRIPTS");
// The keys of the ten entries after a level's marker, by position.
constexpr uint64_t LevelEntryKeys[LevelEntries] = {
    0,
    Key(LevelEntryNames[1]),
    Key(LevelEntryNames[2]),
    Key(LevelEntryNames[3]),
    Key(LevelEntryNames[4]),
    Key(LevelEntryNames[5]),
    Key(LevelEntryNames[6]),
    Key(LevelEntryNames[7]),
    Key(LevelEntryNames[8]),
    Key(LevelEntryNames[9]),
    Key(LevelEntryNames[10]),
};

// Whether a name holds an underscore, as every marker's does: one test of all
// eight bytes, which sets most names aside before any closer look.
bool HasUnderscore(uint64_t key) {
  const uint64_t x = key ^ 0x5F5F5F5F5F5F5F5Full;
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// Markers inside a namespace, such as F1_START and F2_END, are no members.
// Most names hold no underscore and are set aside by that test alone.
bool EndsLikeMarker(uint64_t key) {
  const int len = KeyLength(key);
  constexpr uint64_t start = Key("_START"), end = Key("_END");
  return (len >= 6 && (key >> (8 * (len - 6))) == start) ||
         (len >= 4 && (key >> (8 * (len - 4))) == end);
}
bool IsMarkerKey(uint64_t key) { return HasUnderscore(key) && EndsLikeMarker(key); }

// Names that belong to levels only: a patch holding one of them outside a
// level cannot be understood. Their first letters, as bits, set most names
// aside with one test.
constexpr uint32_t InitialBit(uint64_t key) { return uint32_t{1} << (key & 31); }
constexpr uint32_t LevelEntryInitials = [] {
  uint32_t bits = InitialBit(BehaviorKey) | InitialBit(TextMapKey) | InitialBit(EndMapKey);
  for (int n = EntryThings; n < LevelEntries; n++) bits |= InitialBit(LevelEntryKeys[n]);
  return bits;
}();
bool IsLevelEntryKey(uint64_t key) {
  if ((LevelEntryInitials & InitialBit(key)) == 0) return false;
  for (int n = EntryThings; n < LevelEntries; n++)
    if (key == LevelEntryKeys[n]) return true;
  return key == BehaviorKey || key == TextMapKey || key == EndMapKey;
}

// Hexen's entries after the ten of a DOOM level.
bool IsHexenExtra(const char name[8]) {
  const uint64_t key = NameKey(name);
  return key == BehaviorKey || key == ScriptsKey;
}

bool OpensLevel(const char name[8]) {
  const uint64_t key = NameKey(name);
  return key == ThingsKey || key == TextMapKey;
}

// A level of the main WAD's kind: MAPnn over a DOOM II main WAD, E?M? over a
// DOOM one.
bool OfTheMainWadsKind(const char name[8]) {
  return MapLevels ? MapNumber(name) != 0 : name[0] == 'E' && name[2] == 'M' && name[4] == '\0';
}

struct NamespaceNames {
  Namespace space;
  const char* starts[2];
  const char* ends[2];
  uint64_t startKeys[2], endKeys[2];
};
constexpr NamespaceNames Namespaces[] = {
    {Namespace::FlatSpace,
     {"F_START", "FF_START"},
     {"F_END", "FF_END"},
     {Key("F_START"), Key("FF_START")},
     {Key("F_END"), Key("FF_END")}},
    {Namespace::SpriteSpace,
     {"S_START", "SS_START"},
     {"S_END", "SS_END"},
     {Key("S_START"), Key("SS_START")},
     {Key("S_END"), Key("SS_END")}},
    {Namespace::PatchSpace,
     {"P_START", "PP_START"},
     {"P_END", "PP_END"},
     {Key("P_START"), Key("PP_START")},
     {Key("P_END"), Key("PP_END")}},
};

// NamespaceMarker for a name's key.
bool NamespaceMarkerKey(uint64_t key, Namespace& space, bool& start) {
  const char first = static_cast<char>(key & 0xFF);
  if ((first != 'F' && first != 'S' && first != 'P') || !HasUnderscore(key)) return false;
  for (const NamespaceNames& n : Namespaces)
    for (int k = 0; k < 2; k++)
      if (key == n.startKeys[k] || key == n.endKeys[k]) {
        space = n.space;
        start = key == n.startKeys[k];
        return true;
      }
  return false;
}
constexpr int SpaceCount = 3;
constexpr int SpriteIndex = 1;
int SpaceIndex(Namespace space) { return static_cast<int>(space) - 1; }

// An index of keys (names as NameKey makes them), each given the number of
// its first insertion, 0, 1, 2 ...: open addressing over a table kept at
// most five eighths full, the slot taken from the top bits of the key times
// the golden ratio, which every byte of the name changes.
class NameIndex {
 public:
  explicit NameIndex(size_t expected) { Resize(expected); }
  // The key's number, or -1 when it is not in the index.
  int32_t Find(uint64_t key) const {
    for (size_t s = Slot(key);; s = (s + 1) & mask_) {
      if (slots_[s].number < 0) return -1;
      if (slots_[s].key == key) return slots_[s].number;
    }
  }
  // The key's number, given it now when it had none.
  int32_t Insert(uint64_t key) {
    if (size_ == limit_) Grow();
    for (size_t s = Slot(key);; s = (s + 1) & mask_) {
      if (slots_[s].number < 0) {
        slots_[s] = {key, static_cast<int32_t>(size_++)};
        return slots_[s].number;
      }
      if (slots_[s].key == key) return slots_[s].number;
    }
  }
  size_t Size() const { return size_; }

 private:
  // A key and its number side by side, so that a probe reads one place; a
  // negative number marks a free slot.
  struct Entry {
    uint64_t key;
    int32_t number;
  };
  size_t Slot(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Resize(size_t expected) {
    size_t n = 16;
    shift_ = 60;
    while (5 * n < 8 * (expected + 1)) {
      n *= 2;
      shift_--;
    }
    slots_.assign(n, Entry{0, -1});
    mask_ = n - 1;
    limit_ = 5 * n / 8;
  }
  void Grow() {
    std::vector<Entry> old = std::move(slots_);
    Resize(2 * old.size());
    for (const Entry& e : old) {
      if (e.number < 0) continue;
      size_t s = Slot(e.key);
      while (slots_[s].number >= 0) s = (s + 1) & mask_;
      slots_[s] = e;
    }
  }
  std::vector<Entry> slots_;
  size_t mask_ = 0, size_ = 0;
  size_t limit_ = 0;  // the number of keys that fill the table five eighths
  int shift_ = 60;
};

// ---------------------------------------------------------------------------
// Reading a patch into its parts
// ---------------------------------------------------------------------------

enum class PartKind : uint8_t { Level, Member, Plain, SpaceStart, SpaceEnd };
struct Part {
  uint64_t key;   // the first entry's name
  int32_t first;  // its first entry in the patch's directory
  int32_t count;  // the number of entries it has
  PartKind kind;
  Namespace space;
  // The number of its name in the merge's index of names (Merge::names); -1
  // for a part the index does not hold (namespace markers, and names that
  // look like markers outside namespaces).
  int32_t named = -1;
};

[[noreturn]] void NotUnderstood(const char* filename) {
  ProgError("%s\" is not a understandable PWAD file", filename);
}

// The cheap first tests of names that may be level markers or open a level:
// IsLevelMarker and OpensLevel are asked only about the names they let by.
bool MayBeLevelMarker(const char name[8]) { return name[0] == 'E' || name[0] == 'M'; }
bool MayOpenLevel(const char name[8]) { return name[0] == 'T'; }

// The number of entries of the level whose marker is entry `i` of the
// patch; 0 when they are not all there. A text map runs to ENDMAP; a DOOM
// level is the marker and the ten entries in their order, with Hexen's after
// them. A patch of eleven entries in all is one level as EDIT saves it: its
// ten entries are taken by position, whatever their names.
int32_t PatchLevelLength(const Directory* dir, int32_t count, int32_t i, bool oneLevel) {
  if (i + 1 < count && NameIs(dir[i + 1].name, TextMapKey)) {
    for (int32_t j = i + 2; j < count; j++) {
      if (NameIs(dir[j].name, EndMapKey)) return j - i + 1;
      if (IsLevelMarker(dir[j].name)) break;
    }
    return 0;
  }
  if (count - i < LevelEntries) return 0;
  if (!oneLevel)
    for (int n = EntryThings; n < LevelEntries; n++)
      if (!NameIs(dir[i + n].name, LevelEntryKeys[n])) return 0;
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
  // At most one part for each entry: made in place, the unused ones cut off
  // at the end.
  std::vector<Part> parts(static_cast<size_t>(count));
  size_t made = 0;
  auto add = [&parts, &made](const Part& part) { parts[made++] = part; };
  Namespace open = Namespace::None;
  int32_t openAt = 0;
  for (int32_t i = 0; i < count;) {
    const char* name = dir[i].name;
    const uint64_t key = NameKey(name);
    // Every marker's name holds an underscore; most names hold none.
    const bool underscore = HasUnderscore(key);
    Namespace space;
    bool start;
    if (underscore && NamespaceMarkerKey(key, space, start)) {
      if (start && open != Namespace::None)
        ProgError("\"%s\" has %s inside %s", file, WadName(dir[i].name).c_str(),
                  WadName(dir[openAt].name).c_str());
      if (!start && open != space)
        ProgError("\"%s\" has %s without %s before it", file, WadName(dir[i].name).c_str(),
                  Namespaces[SpaceIndex(space)].starts[0]);
      add({key, i, 1, start ? PartKind::SpaceStart : PartKind::SpaceEnd, space});
      open = start ? space : Namespace::None;
      openAt = i;
      i++;
      continue;
    }
    if (open != Namespace::None) {
      if (!underscore || !EndsLikeMarker(key)) add({key, i, 1, PartKind::Member, open});
      i++;
      continue;
    }
    const bool oneLevel = count == LevelEntries && i == 0 && OfTheMainWadsKind(name);
    if (oneLevel || (MayBeLevelMarker(name) && IsLevelMarker(name)) ||
        (i + 1 < count && MayOpenLevel(dir[i + 1].name) && OpensLevel(dir[i + 1].name))) {
      if (!OfTheMainWadsKind(name)) NotUnderstood(file);
      int32_t length = PatchLevelLength(dir, count, i, oneLevel);
      if (length == 0) NotUnderstood(file);
      add({key, i, length, PartKind::Level, Namespace::None});
      i += length;
      continue;
    }
    if (IsLevelEntryKey(key)) NotUnderstood(file);
    add({key, i, 1, PartKind::Plain, Namespace::None});
    i++;
  }
  if (open != Namespace::None) {
    const NamespaceNames& n = Namespaces[SpaceIndex(open)];
    ProgError("\"%s\" has %s without %s after it", file, WadName(dir[openAt].name).c_str(),
              n.ends[0]);
  }
  parts.resize(made);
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
// Byte `i` of a name's key; 0 past the name's end.
char KeyByte(uint64_t key, int i) { return static_cast<char>((key >> (8 * i)) & 0xFF); }
// The views a sprite's name (as NameKey makes it) names. A key is zero from
// the name's end on, so its sixth and eighth bytes tell how long it is.
int SpriteViews(uint64_t key, SpriteView views[2]) {
  if (KeyByte(key, 5) == 0) return 0;
  views[0] = {KeyByte(key, 4), KeyByte(key, 5)};
  if (KeyByte(key, 7) == 0) return 1;
  views[1] = {KeyByte(key, 6), KeyByte(key, 7)};
  return 2;
}
// A patch's view takes the place of the master directory's view of the same
// frame at the same rotation; a view of rotation 0 stands for all of them.
bool Covers(SpriteView patch, SpriteView master) {
  return patch.frame == master.frame &&
         (patch.rotation == master.rotation || patch.rotation == '0' || master.rotation == '0');
}
// A sprite's four letters, as the low bytes of its key.
uint64_t SpriteLetters(uint64_t key) { return key & 0xFFFFFFFFull; }
// A sprite's four letters and one of its frames, as a key.
uint64_t FrameKey(uint64_t key, char frame) {
  return SpriteLetters(key) | uint64_t{static_cast<uint8_t>(frame)} << 32;
}

// ---------------------------------------------------------------------------
// The merge
// ---------------------------------------------------------------------------

// A node the merge drops is marked so until the master directory is linked
// anew: it names no WAD file.
bool Dropped(MDirPtr node) { return node->wadfile == nullptr; }

// The merge of one patch. The names the patch holds are indexed first; one
// pass over the master directory then notes, for those names only, where
// the master directory has them. The changes are made with what was noted:
// nodes overwritten in place, dropped, or new ones put before a node or at
// the end. New members go in right before their namespace's end; the master
// directory is linked anew in one more pass only when anything is dropped or
// put before a node of a level.
struct Merge {
  WadPtr wad;
  // Every name of the patch: the first master node of that name (where a
  // level of that name is found, as FindMasterDir finds it) and the last
  // (which a lookup by name finds), whether that last one is outside levels
  // and namespaces, and the last of that name in each namespace. Each part
  // holds the number of its name (Part::named), so that laying it in looks
  // nothing up again.
  struct Named {
    MDirPtr first = nullptr, last = nullptr;
    bool lastPlain = false;
    MDirPtr member[SpaceCount] = {};
  };
  NameIndex names;
  std::vector<Named> named;
  // The frames the patch's sprites name (FrameKey): the master's sprite
  // nodes of each, linked.
  NameIndex frames;
  struct FrameLink {
    MDirPtr node;
    int32_t next;
  };
  std::vector<int32_t> frameFirst;
  std::vector<FrameLink> frameLinks;
  MDirPtr spaceEnd[SpaceCount] = {};      // each namespace's last end marker
  MDirPtr spaceEndPrev[SpaceCount] = {};  // the node before it; none at the head
  MDirPtr masterTail = nullptr;
  // The changes.
  bool anyDropped = false;
  std::vector<MDirPtr> beforeEnd[SpaceCount];  // new members, before each namespace's end
  std::unordered_map<MDirPtr, std::vector<MDirPtr>> before;  // other entries of levels
  std::vector<MDirPtr> atEnd;
  std::vector<MDirPtr> newSpace[SpaceCount];
  // The patch's entries that start and end each namespace new to the master
  // directory; -1 when the patch has none.
  int32_t newSpaceMarks[SpaceCount][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  std::vector<MDirPtr> covered;  // the sprites one sprite of the patch covers
  std::vector<MDirPtr> slot;     // the nodes of the level being laid in

  Merge(WadPtr w, std::vector<Part>& parts, const size_t counts[SpaceCount + 1])
      : wad(w),
        names(counts[0] + counts[1] + counts[2] + counts[SpaceCount]),
        frames(2 * counts[SpriteIndex]) {
    for (Part& part : parts) {
      if (part.kind == PartKind::Level || part.kind == PartKind::Member ||
          (part.kind == PartKind::Plain && !IsMarkerKey(part.key)))
        part.named = names.Insert(part.key);
      if (part.kind != PartKind::Member || part.space != Namespace::SpriteSpace) continue;
      SpriteView views[2];
      for (int v = 0, n = SpriteViews(part.key, views); v < n; v++)
        frames.Insert(FrameKey(part.key, views[v].frame));
    }
    named.resize(names.Size());
    for (int k = 0; k < SpaceCount; k++) beforeEnd[k].reserve(counts[k]);
    atEnd.reserve(counts[SpaceCount]);
    frameFirst.assign(frames.Size(), -1);
    frameLinks.reserve(2 * frames.Size());
  }

  // Notes the node under its name; `space`: the namespace it is a member of.
  void NoteName(MDirPtr node, uint64_t key, bool plain, Namespace space = Namespace::None) {
    int32_t at = names.Find(key);
    if (at < 0) return;
    Named& n = named[static_cast<size_t>(at)];
    if (!n.first) n.first = node;
    n.last = node;
    n.lastPlain = plain;
    if (space != Namespace::None) n.member[SpaceIndex(space)] = node;
  }
  // Links the node under each frame its name names (its fifth and seventh
  // bytes, as SpriteViews reads them) that the patch's sprites name too;
  // once under a frame both its views show (TROOA2A8).
  void NoteFrames(MDirPtr node, uint64_t key) {
    if (frames.Size() == 0 || KeyByte(key, 5) == 0) return;
    LinkFrame(node, FrameKey(key, KeyByte(key, 4)));
    if (KeyByte(key, 7) != 0 && KeyByte(key, 6) != KeyByte(key, 4))
      LinkFrame(node, FrameKey(key, KeyByte(key, 6)));
  }
  void LinkFrame(MDirPtr node, uint64_t frameKey) {
    const int32_t at = frames.Find(frameKey);
    if (at < 0) return;
    frameLinks.push_back({node, frameFirst[static_cast<size_t>(at)]});
    frameFirst[static_cast<size_t>(at)] = static_cast<int32_t>(frameLinks.size() - 1);
  }

  // One pass over the master directory: levels are skipped whole, and
  // namespaces are followed as the engines follow them. Each name's key is
  // made once: the next node's, which tells whether a level begins, is kept
  // for the next step.
  void ReadMaster() {
    Namespace inside = Namespace::None;
    MDirPtr n = MasterDir;
    uint64_t key = n ? NameKey(n->dir.name) : 0;
    while (n) {
      MDirPtr next = n->next;
      const uint64_t nextKey = next ? NameKey(next->dir.name) : 0;
      // StartsMasterLevel, with the keys at hand.
      if (inside == Namespace::None &&
          ((MayBeLevelMarker(n->dir.name) && IsLevelMarker(n->dir.name)) ||
           (next && (nextKey == ThingsKey || nextKey == TextMapKey)))) {
        for (int k = MasterLevelLength(n); k > 0 && n; k--, n = n->next) {
          NoteName(n, NameKey(n->dir.name), false);
          masterTail = n;
        }
        key = n ? NameKey(n->dir.name) : 0;
        continue;
      }
      const bool underscore = HasUnderscore(key);
      Namespace space;
      bool start;
      if (underscore && NamespaceMarkerKey(key, space, start)) {
        NoteName(n, key, false);
        if (start) {
          inside = space;
        } else {
          spaceEnd[SpaceIndex(space)] = n;
          spaceEndPrev[SpaceIndex(space)] = masterTail;
          if (inside == space) inside = Namespace::None;
        }
      } else if (underscore && EndsLikeMarker(key)) {
        NoteName(n, key, false);
      } else if (inside == Namespace::None) {
        NoteName(n, key, true);
      } else {
        NoteName(n, key, false, inside);
        if (inside == Namespace::SpriteSpace) NoteFrames(n, key);
      }
      masterTail = n;
      n = next;
      key = nextKey;
    }
  }

  MDirPtr NewNode(int32_t entry) {
    MDirPtr node = NewPatchNode();
    node->next = nullptr;
    node->wadfile = wad;
    node->dir = wad->directory[entry];
    return node;
  }
  void Overwrite(MDirPtr node, int32_t entry) {
    node->wadfile = wad;
    node->dir = wad->directory[entry];
  }
  void Drop(MDirPtr node) {
    node->wadfile = nullptr;
    anyDropped = true;
  }
  void InsertBefore(MDirPtr anchor, MDirPtr node) {
    if (anchor)
      before[anchor].push_back(node);
    else
      atEnd.push_back(node);
  }

  void LayLevel(const Part& part, MDirPtr marker) {
    if (!marker) {
      // A level new to the master directory: at its end.
      for (int32_t k = 0; k < part.count; k++) atEnd.push_back(NewNode(part.first + k));
      return;
    }
    slot.clear();
    MDirPtr n = marker;
    for (int k = MasterLevelLength(marker); k > 0 && n; k--, n = n->next) slot.push_back(n);
    const size_t count = static_cast<size_t>(part.count);
    const size_t same = std::min(slot.size(), count);
    for (size_t k = 0; k < same; k++) Overwrite(slot[k], part.first + static_cast<int32_t>(k));
    for (size_t k = same; k < slot.size(); k++) Drop(slot[k]);
    MDirPtr anchor = slot.back()->next;
    for (size_t k = same; k < count; k++)
      InsertBefore(anchor, NewNode(part.first + static_cast<int32_t>(k)));
  }

  // A new member of a namespace: before its end, or into a namespace new to
  // the master directory, with the patch's own markers.
  MDirPtr AddMember(Namespace space, int32_t entry) {
    MDirPtr node = NewNode(entry);
    const int s = SpaceIndex(space);
    if (spaceEnd[s])
      beforeEnd[s].push_back(node);
    else
      newSpace[s].push_back(node);
    return node;
  }

  void LayMember(const Part& part) {
    MDirPtr& slotted = named[static_cast<size_t>(part.named)].member[SpaceIndex(part.space)];
    if (part.space != Namespace::SpriteSpace || KeyByte(part.key, 5) == 0) {
      // Flats, patches, and sprites whose names name no frame: by name.
      if (slotted && !Dropped(slotted))
        Overwrite(slotted, part.first);
      else
        slotted = AddMember(part.space, part.first);
      return;
    }
    SpriteView views[2];
    const int n = SpriteViews(part.key, views);
    covered.clear();
    for (int v = 0; v < n; v++) {
      const int32_t at = frames.Find(FrameKey(part.key, views[v].frame));
      for (int32_t link = at < 0 ? -1 : frameFirst[static_cast<size_t>(at)]; link >= 0;
           link = frameLinks[static_cast<size_t>(link)].next) {
        MDirPtr m = frameLinks[static_cast<size_t>(link)].node;
        if (Dropped(m)) continue;
        // The node's name now: it may have been overwritten since it was
        // linked.
        const uint64_t theirKey = NameKey(m->dir.name);
        if (SpriteLetters(theirKey) != SpriteLetters(part.key)) continue;
        if (std::find(covered.begin(), covered.end(), m) != covered.end()) continue;
        SpriteView theirs[2];
        const int t = SpriteViews(theirKey, theirs);
        bool hit = false;
        for (int k = 0; k < t; k++) hit = hit || Covers(views[v], theirs[k]);
        if (hit) covered.push_back(m);
      }
    }
    MDirPtr node;
    if (covered.empty()) {
      node = AddMember(part.space, part.first);
    } else {
      // The first sprite it covers gives its place; the others go.
      node = covered.front();
      Overwrite(node, part.first);
      for (size_t k = 1; k < covered.size(); k++) Drop(covered[k]);
    }
    slotted = node;
    NoteFrames(node, part.key);
  }

  void LayPlain(const Part& part) {
    Named* known = part.named < 0 ? nullptr : &named[static_cast<size_t>(part.named)];
    if (known && known->last && known->lastPlain && !Dropped(known->last)) {
      Overwrite(known->last, part.first);
      return;
    }
    MDirPtr node = NewNode(part.first);
    atEnd.push_back(node);
    if (known) {
      known->last = node;
      known->lastPlain = true;
    }
  }

  // The master directory in its new order: each node after the new nodes
  // that go before it, the dropped ones released, the new ones at the end. A
  // new sprite may itself be dropped, by a later sprite of the patch that
  // covers it.
  void Relink() {
    MDirPtr head = MasterDir;
    MDirPtr* tail = masterTail ? &masterTail->next : &head;
    auto emit = [&tail](MDirPtr node) {
      if (Dropped(node)) {
        FreeMasterNode(node);
        return;
      }
      *tail = node;
      tail = &node->next;
    };
    if (!anyDropped && before.empty()) {
      // Only new members before the namespaces' ends: each run is spliced in
      // after the node before its end, and the rest of the master directory
      // is left as it is.
      for (int s = 0; s < SpaceCount; s++) {
        if (beforeEnd[s].empty()) continue;
        MDirPtr* link = spaceEndPrev[s] ? &spaceEndPrev[s]->next : &head;
        for (MDirPtr m : beforeEnd[s]) {
          *link = m;
          link = &m->next;
        }
        *link = spaceEnd[s];
      }
    } else {
      head = nullptr;
      tail = &head;
      for (MDirPtr n = MasterDir, next; n; n = next) {
        next = n->next;
        if (n == spaceEnd[0] || n == spaceEnd[1] || n == spaceEnd[2])
          for (int s = 0; s < SpaceCount; s++)
            if (n == spaceEnd[s])
              for (MDirPtr m : beforeEnd[s]) emit(m);
        if (!before.empty())
          if (auto it = before.find(n); it != before.end())
            for (MDirPtr m : it->second) emit(m);
        emit(n);
      }
    }
    for (MDirPtr m : atEnd) emit(m);
    for (int s = 0; s < SpaceCount; s++) {
      if (newSpace[s].empty()) continue;
      emit(NewNode(newSpaceMarks[s][0]));
      for (MDirPtr m : newSpace[s]) emit(m);
      emit(NewNode(newSpaceMarks[s][1]));
    }
    *tail = nullptr;
    MasterDir = head;
  }
};

}  // namespace

bool NamespaceMarker(const char name[8], Namespace& space, bool& start) {
  return NamespaceMarkerKey(NameKey(name), space, start);
}

bool StartsMasterLevel(MDirPtr node) {
  return IsLevelMarker(node->dir.name) || (node->next && OpensLevel(node->next->dir.name));
}

int MasterLevelLength(MDirPtr marker) {
  if (marker->next && NameIs(marker->next->dir.name, TextMapKey)) {
    int length = 2;
    for (MDirPtr n = marker->next->next; n && !IsLevelMarker(n->dir.name); n = n->next) {
      length++;
      if (NameIs(n->dir.name, EndMapKey)) return length;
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
    if (NameIs(node->dir.name, BehaviorKey))
      return "BEHAVIOR";
    else if (NameIs(node->dir.name, TextMapKey))
      return "TEXTMAP";
  return nullptr;
}

void MergePatchWad(WadPtr wad, bool newLevels) {
  std::vector<Part> parts = ScanPatch(wad);
  // The members of each namespace, and the other names, size the indexes.
  size_t counts[SpaceCount + 1] = {};
  for (const Part& part : parts)
    counts[part.kind == PartKind::Member ? SpaceIndex(part.space) : SpaceCount]++;
  Merge merge(wad, parts, counts);
  merge.ReadMaster();

  // Each level of the patch in its slot, the latest of a name taking it;
  // every slot found and whole before anything changes.
  std::vector<std::pair<const Part*, MDirPtr>> levels;
  NameIndex levelAt(64);
  for (const Part& part : parts) {
    if (part.kind != PartKind::Level) continue;
    WadName level(wad->directory[part.first].name);
    MDirPtr marker = merge.named[static_cast<size_t>(part.named)].first;
    if (!marker && !newLevels)
      ProgError("level %s of \"%s\" is not in the main WAD file", level.c_str(), wad->filename);
    if (marker && MasterLevelLength(marker) < LevelEntries &&
        !(marker->next && NameIs(marker->next->dir.name, TextMapKey)))
      ProgError("level %s of \"%s\" has fewer than ten entries after it in the master directory",
                level.c_str(), wad->filename);
    const size_t at = static_cast<size_t>(levelAt.Insert(part.key));
    if (at < levels.size())
      levels[at].first = &part;
    else
      levels.push_back({&part, marker});
  }

  // The markers of namespaces the master directory lacks come from the
  // patch's first start and last end of each.
  for (const Part& part : parts) {
    if (part.kind != PartKind::SpaceStart && part.kind != PartKind::SpaceEnd) continue;
    const int s = SpaceIndex(part.space);
    if (merge.spaceEnd[s]) continue;
    int32_t& mark = merge.newSpaceMarks[s][part.kind == PartKind::SpaceStart ? 0 : 1];
    if (part.kind == PartKind::SpaceStart && mark >= 0) continue;
    mark = part.first;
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
