// Wall textures and flats: the lists of names that side definitions and
// sectors can use, read from the master directory when EDIT starts, and the
// pictures of one texture or flat composed for the chooser's preview.
//
// Every TEXTURE, PNAMES, picture and flat entry comes from a file the user
// may have downloaded, so every count, offset and size in one is checked
// against the entry before it is used. Nothing here is a fatal error: a
// TEXTURE entry that cannot be read gives no names, and a picture that
// cannot be drawn gives an empty preview with a note saying why.
#include "level/textures.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

PNPtr WallTextures = nullptr;
int NumWallTextures = 0;
PNPtr Flats = nullptr;
int NumFlats = 0;

namespace {

// Entries larger than this are not read: no TEXTURE, PNAMES or picture entry
// of a real WAD comes near it, and a broken size must not exhaust memory.
constexpr int32_t MaxEntrySize = 8 * 1024 * 1024;

// A flat is 64 by 64 pixels of palette indices, row by row.
constexpr int FlatSize = 64;

// The TEXTURE entries the wall texture list was read from, kept in memory
// for the preview.
struct TextureEntry {
  MDirPtr node;
  uint8_t* data;
  int32_t size;
};
TextureEntry TextureEntries[2] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}};

// What the preview reads once per editing run, on its first use: PNAMES,
// the patch entries its names resolve to, and PLAYPAL's colours mapped to
// the 16 of the screen.
bool PreviewDataRead = false;
uint8_t* PatchNames = nullptr;  // PNAMES data; nullptr when it cannot be used
int32_t NumPatchNames = 0;
MDirPtr* PatchEntries = nullptr;  // by patch number, looked up on first use
bool* PatchLookedUp = nullptr;
bool PaletteRead = false;
uint8_t ScreenColour[256];  // the nearest of the 16 colours, by palette index

// The standard 16-colour palette of the screen.
constexpr uint8_t StandardPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

int16_t GetLE16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// Whether `count` bytes from `at` lie inside an entry of `size` bytes; all
// in 64 bits, so no count or offset read from a file can wrap.
bool Inside(int64_t at, int64_t count, int64_t size) {
  return at >= 0 && count >= 0 && at + count <= size;
}

// A name as the level format keeps it: upper case up to its first NUL,
// NUL bytes after it. False for an empty name.
bool NormalName(const void* from, char name[8]) {
  const char* in = static_cast<const char*>(from);
  bool ended = false;
  for (int i = 0; i < 8; i++) {
    char c = ended ? '\0' : in[i];
    if (c == '\0') ended = true;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name[i] = c;
  }
  return name[0] != '\0';
}

uint64_t NameKey(const char name[8]) {
  uint64_t key;
  std::memcpy(&key, name, 8);
  return key;
}

bool NameIs(const char name[8], const char* text) { return std::strncmp(name, text, 8) == 0; }

// Markers inside the flat range, such as F1_START and F2_END, are no flats.
bool IsMarkerName(const char name[8]) {
  size_t len = strnlen(name, 8);
  return (len >= 6 && std::memcmp(name + len - 6, "_START", 6) == 0) ||
         (len >= 4 && std::memcmp(name + len - 4, "_END", 4) == 0);
}

// The whole data of an entry in a new block, or nullptr when it cannot be
// read (outside its file, or larger than any real one).
uint8_t* ReadEntryCopy(MDirPtr node, int32_t minimum) {
  if (!node || node->dir.size < minimum || node->dir.size > MaxEntrySize || node->dir.size == 0)
    return nullptr;
  auto* data = static_cast<uint8_t*>(GetMemory(static_cast<size_t>(node->dir.size)));
  if (!TryWadRead(node->wadfile, node->dir.start, data, node->dir.size)) {
    FreeMemory(data);
    return nullptr;
  }
  return data;
}

// A set of names, to keep only the first of each in a list: open addressing
// over the names' bytes.
class NameSet {
 public:
  explicit NameSet(size_t expected) {
    size_t n = 16;
    shift_ = 60;
    while (n < 2 * expected) {
      n *= 2;
      shift_--;
    }
    slots_.assign(n, 0);
  }
  // True when the name was not in the set yet (it is now).
  bool Insert(const char name[8], size_t& slot) {
    uint64_t key = NameKey(name);  // never 0: names are not empty
    size_t mask = slots_.size() - 1;
    slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    while (slots_[slot] != 0) {
      if (slots_[slot] == key) return false;
      slot = (slot + 1) & mask;
    }
    slots_[slot] = key;
    return true;
  }
  size_t Slots() const { return slots_.size(); }

 private:
  std::vector<uint64_t> slots_;
  int shift_;  // the top bits of the hash pick the slot
};

// Appends the names of one TEXTURE entry. A texture whose name cannot be
// read is left out; an entry whose count cannot be believed gives nothing.
void AddTextureNames(const TextureEntry& t, std::vector<PicName>& list, NameSet& seen) {
  if (!t.data || t.size < 4) return;
  int32_t count = GetLE32(t.data);
  if (count < 0 || !Inside(4, 4 * int64_t{count}, t.size)) return;
  for (int32_t i = 0; i < count; i++) {
    int32_t at = GetLE32(t.data + 4 + 4 * i);
    PicName p;
    if (!Inside(at, 8, t.size) || !NormalName(t.data + at, p.name)) continue;
    size_t slot;
    // The first texture of a name is the one used, as in the game.
    if (!seen.Insert(p.name, slot)) continue;
    p.entry = t.node;
    p.offset = at;
    list.push_back(p);
  }
}

// Puts the names from `first` on in alphabetical order (the bytes of the
// upper-case names, so a shorter name comes before the longer ones it
// begins), for the chooser's typed-prefix jump. Each name keeps its picture.
void SortByName(std::vector<PicName>& list, size_t first) {
  if (list.size() <= first) return;
  std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
            [](const PicName& a, const PicName& b) { return std::memcmp(a.name, b.name, 8) < 0; });
}

template <class T>
T* CopyToBlock(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  auto* block = static_cast<T*>(GetMemory(v.size() * sizeof(T)));
  std::memcpy(block, v.data(), v.size() * sizeof(T));
  return block;
}

// The last entry of `name` (a name as NormalName makes it) in the master
// directory, as the game finds one.
MDirPtr FindLastEntry(const char name[8]) {
  MDirPtr found = nullptr;
  const uint64_t key = NameKey(name);
  for (MDirPtr n = MasterDir; n; n = n->next) {
    char other[8];
    if (n->dir.name[0] == name[0] && NormalName(n->dir.name, other) && NameKey(other) == key)
      found = n;
  }
  return found;
}

// ---------------------------------------------------------------------------
// The preview
// ---------------------------------------------------------------------------

void ReadPreviewData() {
  if (PreviewDataRead) return;
  PreviewDataRead = true;

  char name[8];
  NormalName("PNAMES", name);
  MDirPtr pnamesEntry = FindLastEntry(name);
  uint8_t* pnames = ReadEntryCopy(pnamesEntry, 4);
  if (pnames) {
    int32_t count = GetLE32(pnames);
    if (count >= 0 && Inside(4, 8 * int64_t{count}, pnamesEntry->dir.size)) {
      PatchNames = pnames;
      NumPatchNames = count;
      PatchEntries = static_cast<MDirPtr*>(GetMemory(sizeof(MDirPtr) * size_t(count)));
      PatchLookedUp = static_cast<bool*>(GetMemory(sizeof(bool) * size_t(count)));
      for (int32_t i = 0; i < count; i++) PatchLookedUp[i] = false;
    } else {
      FreeMemory(pnames);
    }
  }

  NormalName("PLAYPAL", name);
  uint8_t* palette = ReadEntryCopy(FindLastEntry(name), 768);
  if (palette) {
    // Each colour of the game's first palette becomes the nearest of the
    // 16, by the sum of the squared differences; the lower number of two
    // equally near ones.
    for (int c = 0; c < 256; c++) {
      int best = 0;
      long bestDistance = -1;
      for (int s = 0; s < 16; s++) {
        long d = 0;
        for (int k = 0; k < 3; k++) {
          long diff = long{palette[3 * c + k]} - StandardPalette[s][k];
          d += diff * diff;
        }
        if (bestDistance < 0 || d < bestDistance) {
          best = s;
          bestDistance = d;
        }
      }
      ScreenColour[c] = static_cast<uint8_t>(best);
    }
    PaletteRead = true;
    FreeMemory(palette);
  }
}

void ForgetPreviewData() {
  PreviewDataRead = false;
  PaletteRead = false;
  NumPatchNames = 0;
  FreeMemory(PatchNames);
  PatchNames = nullptr;
  FreeMemory(PatchEntries);
  PatchEntries = nullptr;
  FreeMemory(PatchLookedUp);
  PatchLookedUp = nullptr;
}

MDirPtr PatchEntry(int n) {
  if (!PatchLookedUp[n]) {
    char name[8];
    PatchEntries[n] = NormalName(PatchNames + 4 + 8 * n, name) ? FindLastEntry(name) : nullptr;
    PatchLookedUp[n] = true;
  }
  return PatchEntries[n];
}

PreviewPicture Picture;  // the picture composed last

// The size a picture of w by h pixels is shown at: twice its size when that
// fits the box, else its own size when that fits, else scaled down to fit,
// keeping its proportions.
void ShownSize(int w, int h, int& dw, int& dh) {
  if (2 * w <= PreviewWidth && 2 * h <= PreviewHeight) {
    dw = 2 * w;
    dh = 2 * h;
  } else if (w <= PreviewWidth && h <= PreviewHeight) {
    dw = w;
    dh = h;
  } else if (int64_t{PreviewWidth} * h <= int64_t{PreviewHeight} * w) {
    dw = PreviewWidth;
    dh = static_cast<int>(int64_t{h} * PreviewWidth / w);
    if (dh < 1) dh = 1;
  } else {
    dh = PreviewHeight;
    dw = static_cast<int>(int64_t{w} * PreviewHeight / h);
    if (dw < 1) dw = 1;
  }
}

void StartPicture(int w, int h) {
  Picture.width = w;
  Picture.height = h;
  ShownSize(w, h, Picture.dw, Picture.dh);
  for (int i = 0; i < Picture.dw * Picture.dh; i++) Picture.pixels[i] = Transparent;
}

// The shown rows that show row `y` of the picture: those dy whose source row
// dy * height / dh is y.
void ShownRows(int y, int total, int shown, int& first, int& last) {
  first = static_cast<int>((int64_t{y} * shown + total - 1) / total);
  last = static_cast<int>((int64_t{y + 1} * shown + total - 1) / total) - 1;
}

// One patch picture, checked whole: its header, its column offsets and every
// post of every column lie inside the entry.
struct Patch {
  const uint8_t* data;
  int32_t size;
  int width, height;
};

bool CheckPatch(const uint8_t* data, int32_t size, Patch& p) {
  if (size < 8) return false;
  p.data = data;
  p.size = size;
  p.width = GetLE16(data);
  p.height = GetLE16(data + 2);
  if (p.width <= 0 || p.height <= 0 || !Inside(8, 4 * int64_t{p.width}, size)) return false;
  for (int x = 0; x < p.width; x++) {
    int64_t at = GetLE32(data + 8 + 4 * x);
    // Each post: top row, length, a pad byte, the pixels, a pad byte; the
    // column ends with a top row of 255. Every step moves on, so this ends.
    for (;;) {
      if (!Inside(at, 1, size)) return false;
      if (data[at] == 0xFF) break;
      if (!Inside(at, 4, size) || !Inside(at, 4 + int64_t{data[at + 1]}, size)) return false;
      at += 4 + data[at + 1];
    }
  }
  return true;
}

// Draws column `x` of a patch into the picture at (originx, originy), the
// parts outside the picture cut off, as the game composes a texture.
void DrawPatchColumn(const Patch& p, int x, int originy, int dx) {
  int64_t at = GetLE32(p.data + 8 + 4 * x);
  while (p.data[at] != 0xFF) {
    int top = originy + p.data[at];
    int length = p.data[at + 1];
    const uint8_t* pixels = p.data + at + 3;
    int from = top < 0 ? -top : 0;
    int to = top + length > Picture.height ? Picture.height - top : length;
    for (int i = from; i < to; i++) {
      int first, last;
      ShownRows(top + i, Picture.height, Picture.dh, first, last);
      for (int dy = first; dy <= last; dy++) Picture.pixels[dy * Picture.dw + dx] = pixels[i];
    }
    at += 4 + length;
  }
}

// Composes wall texture `n` into Picture; nullptr, or the note that says
// why it cannot be drawn.
const char* ComposeTexture(const PicName& t, int& w, int& h) {
  w = h = 0;
  const TextureEntry* e = nullptr;
  for (const TextureEntry& te : TextureEntries)
    if (te.node == t.entry && te.data) e = &te;
  if (!e) return "Not in TEXTURE1/2";
  // name, masked flag, width, height, column directory, patch count, and
  // then 10 bytes for each patch.
  if (!Inside(t.offset, 22, e->size)) return "Bad texture definition";
  const uint8_t* def = e->data + t.offset;
  w = GetLE16(def + 12);
  h = GetLE16(def + 14);
  int patches = GetLE16(def + 20);
  if (w <= 0 || h <= 0 || patches < 0 || !Inside(t.offset + 22, 10 * int64_t{patches}, e->size)) {
    w = h = 0;
    return "Bad texture definition";
  }
  if (!PatchNames) return "No PNAMES to draw with";

  StartPicture(w, h);
  // The patches of the texture, each read once; later ones over earlier.
  std::vector<int> readAs(static_cast<size_t>(NumPatchNames), -1);  // by patch number
  std::vector<uint8_t*> blocks;
  std::vector<Patch> read;
  const char* note = nullptr;
  for (int k = 0; k < patches && !note; k++) {
    int number = GetLE16(def + 22 + 10 * k + 4);
    if (number < 0 || number >= NumPatchNames) {
      note = "Patch number not in PNAMES";
      break;
    }
    if (readAs[static_cast<size_t>(number)] >= 0) continue;
    MDirPtr entry = PatchEntry(number);
    uint8_t* data = entry ? ReadEntryCopy(entry, 8) : nullptr;
    Patch p{};
    if (!data || !CheckPatch(data, entry->dir.size, p)) {
      FreeMemory(data);
      note = entry ? "Bad patch picture" : "Missing patch";
      break;
    }
    readAs[static_cast<size_t>(number)] = static_cast<int>(read.size());
    blocks.push_back(data);
    read.push_back(p);
  }
  if (!note) {
    for (int k = 0; k < patches; k++) {
      const uint8_t* mp = def + 22 + 10 * k;
      int originx = GetLE16(mp), originy = GetLE16(mp + 2), number = GetLE16(mp + 4);
      const Patch& p = read[static_cast<size_t>(readAs[static_cast<size_t>(number)])];
      // Only the columns that are shown are drawn.
      for (int dx = 0; dx < Picture.dw; dx++) {
        int x = static_cast<int>(int64_t{dx} * w / Picture.dw) - originx;
        if (x >= 0 && x < p.width) DrawPatchColumn(p, x, originy, dx);
      }
    }
  }
  for (uint8_t* b : blocks) FreeMemory(b);
  return note;
}

const char* ComposeFlat(const PicName& f, int& w, int& h) {
  w = h = FlatSize;
  uint8_t data[FlatSize * FlatSize];
  if (!f.entry || f.entry->dir.size < FlatSize * FlatSize ||
      !TryWadRead(f.entry->wadfile, f.entry->dir.start, data, FlatSize * FlatSize)) {
    w = h = 0;
    return "Bad flat";
  }
  StartPicture(FlatSize, FlatSize);
  for (int dy = 0; dy < Picture.dh; dy++)
    for (int dx = 0; dx < Picture.dw; dx++)
      Picture.pixels[dy * Picture.dw + dx] =
          data[(dy * FlatSize / Picture.dh) * FlatSize + dx * FlatSize / Picture.dw];
  return nullptr;
}

}  // namespace

void ReadTextureNames() {
  ForgetTextureNames();

  // One pass over the master directory: the last TEXTURE1 and TEXTURE2 (a
  // later entry of a name wins, as in the game) and the entries between the
  // flat markers.
  std::vector<MDirPtr> flatEntries;
  bool inFlats = false;
  flatEntries.reserve(512);
  for (MDirPtr n = MasterDir; n; n = n->next) {
    const char* m = n->dir.name;
    if (m[0] == 'T' && NameIs(m, "TEXTURE1")) {
      TextureEntries[0].node = n;
      continue;
    } else if (m[0] == 'T' && NameIs(m, "TEXTURE2")) {
      TextureEntries[1].node = n;
      continue;
    } else if (m[0] == 'F' && (NameIs(m, "F_START") || NameIs(m, "FF_START"))) {
      inFlats = true;
      continue;
    } else if (m[0] == 'F' && (NameIs(m, "F_END") || NameIs(m, "FF_END"))) {
      inFlats = false;
      continue;
    }
    if (inFlats && !IsMarkerName(m)) flatEntries.push_back(n);
  }

  for (TextureEntry& t : TextureEntries) {
    t.data = ReadEntryCopy(t.node, 4);
    t.size = t.data ? t.node->dir.size : 0;
  }
  std::vector<PicName> walls;
  walls.reserve(1024);
  NameSet seenWalls(1024);
  PicName none{{'-', 0, 0, 0, 0, 0, 0, 0}, nullptr, 0};
  size_t slot;
  seenWalls.Insert(none.name, slot);
  walls.push_back(none);
  for (const TextureEntry& t : TextureEntries) AddTextureNames(t, walls, seenWalls);
  SortByName(walls, 1);  // "-" stays first
  if (walls.size() > 1) {
    WallTextures = CopyToBlock(walls);
    NumWallTextures = static_cast<int>(walls.size());
  }

  // A flat listed once, at its first place; its picture is the last entry
  // of its name, as the game finds it.
  std::vector<PicName> flats;
  flats.reserve(flatEntries.size());
  NameSet seenFlats(flatEntries.size());
  std::vector<int> flatAt(seenFlats.Slots(), -1);  // list place by slot
  for (MDirPtr n : flatEntries) {
    PicName p;
    if (!NormalName(n->dir.name, p.name)) continue;
    p.entry = n;
    p.offset = 0;
    if (seenFlats.Insert(p.name, slot)) {
      flatAt[slot] = static_cast<int>(flats.size());
      flats.push_back(p);
    } else {
      flats[static_cast<size_t>(flatAt[slot])].entry = n;
    }
  }
  SortByName(flats, 0);
  Flats = CopyToBlock(flats);
  NumFlats = static_cast<int>(flats.size());
}

void ForgetTextureNames() {
  NumWallTextures = 0;
  FreeMemory(WallTextures);
  WallTextures = nullptr;
  NumFlats = 0;
  FreeMemory(Flats);
  Flats = nullptr;
  for (TextureEntry& t : TextureEntries) {
    FreeMemory(t.data);
    t = {nullptr, nullptr, 0};
  }
  ForgetPreviewData();
}

const char* ComposePicture(bool flat, const PicName& p, int& w, int& h) {
  ReadPreviewData();
  const char* note = flat ? ComposeFlat(p, w, h) : ComposeTexture(p, w, h);
  if (!note && !PaletteRead) note = "No PLAYPAL to draw with";
  return note;
}

const PreviewPicture& ComposedPicture() { return Picture; }

uint8_t ScreenColourOf(int16_t c) { return ScreenColour[static_cast<uint8_t>(c)]; }
