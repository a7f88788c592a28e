// Wall textures and flats on Freedoom's IWADs: the name lists read when EDIT
// starts, the chooser driven by scripted keys and clicks, the ten property
// lines as the saved patch shows them, and the preview compared pixel by
// pixel with the test's own decoding of the same pictures.
#include "level/textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "editor/preview.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/screen.h"
#include "support/texture_fixture.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"

using fixture::At;
using fixture::Input;
using fixture::K;
using fixture::M;
using fixture::Push;
using fixture::Script;
using fixture::Snapshot;
using fixture::T;
using fixture::TextAt;
namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

constexpr uint16_t KeyPgUp = 0x4900, KeyPgDn = 0x5100, KeyHome = 0x4700, KeyEnd = 0x4F00;
const std::string Freedoom2 = "/usr/share/games/doom/freedoom2.wad";

// The bound of 8 matters because a name that fills its field has no NUL after it: "STARTAN3" takes
// all 8 bytes, and a plain string constructor would read on into the next field.
std::string Name(const char name[8]) { return std::string(name, strnlen(name, 8)); }

// ---------------------------------------------------------------------------
// The test's own reading of a WAD's textures, flats and palette
// ---------------------------------------------------------------------------

struct RefWad {
  fixture::ReadWad wad;
  std::map<std::string, size_t> last;  // entry name -> index of its last entry

  // A later entry overwrites the index of an earlier one with the same name, so every lookup
  // through `last` gets the later data. With FLATB at entries 12 and 17, `last` holds 17.
  explicit RefWad(const std::string& path) : wad(fixture::ReadWadFile(path)) {
    for (size_t i = 0; i < wad.entries.size(); i++) last[wad.entries[i].name] = i;
  }
  // A name that is not in the WAD throws from `last.at`, so a wrong name ends the test instead of
  // giving empty data. The reference points into `wad` and lives as long as this object.
  const Bytes& Lump(const std::string& name) const { return wad.entries.at(last.at(name)).data; }

  // The texture names in TEXTURE1 then TEXTURE2 order, each name once.
  std::vector<std::string> TextureNames() const {
    std::vector<std::string> names;
    for (const char* t : {"TEXTURE1", "TEXTURE2"}) {
      // A WAD may do without one of the two entries. The check comes before Lump, which would
      // throw for it.
      if (!last.count(t)) continue;
      const Bytes& b = Lump(t);
      for (int i = 0; i < fixture::Get32(b, 0); i++) {
        // After the 4-byte count comes one 4-byte offset per texture, counted from the start of
        // the entry. With three textures the table fills bytes 4 to 15, and the first definition
        // can start at 16.
        size_t at = size_t(fixture::Get32(b, 4 + 4 * size_t(i)));
        std::string n(reinterpret_cast<const char*>(&b[at]), strnlen((const char*)&b[at], 8));
        // Keeps the order of first appearance. The comparison is by exact bytes, so names that
        // differ in case count as two.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
      }
    }
    return names;
  }
  // Gives the names in file order, each at its first appearance; the caller sorts them.
  // Sub-markers such as F1_START lie inside the range: they are left out by their names and do not
  // end it.
  std::vector<std::string> FlatNames() const {
    std::vector<std::string> names;
    bool in = false;
    for (const auto& e : wad.entries) {
      if (e.name == "F_START" || e.name == "FF_START") {
        in = true;
      } else if (e.name == "F_END" || e.name == "FF_END") {
        in = false;
      } else if (in && e.name.find("_START") == std::string::npos &&
                 e.name.find("_END") == std::string::npos &&
                 std::find(names.begin(), names.end(), e.name) == names.end()) {
        names.push_back(e.name);
      }
    }
    return names;
  }

  // A picture as palette indices, -1 where nothing covers it.
  struct Picture {
    int w = 0, h = 0;
    std::vector<int> px;
  };
  // Composes a texture from its patches. The first definition of the name wins, TEXTURE1 before
  // TEXTURE2, because the search returns at the first match; the name must match in case too. A
  // name found in neither gives a picture of width 0, which the preview test checks for.
  Picture Texture(const std::string& name) const {
    const Bytes& pn = Lump("PNAMES");
    for (const char* t : {"TEXTURE1", "TEXTURE2"}) {
      const Bytes& b = Lump(t);
      for (int i = 0; i < fixture::Get32(b, 0); i++) {
        size_t at = size_t(fixture::Get32(b, 4 + 4 * size_t(i)));
        if (std::string((const char*)&b[at], strnlen((const char*)&b[at], 8)) != name) continue;
        Picture p;
        // Within a definition the name takes bytes 0 to 7, the width is at 12, the height at 14,
        // the number of patches at 20, and the patch records follow from 22. The bytes between are
        // not needed for drawing.
        p.w = fixture::Get16(b, at + 12);
        p.h = fixture::Get16(b, at + 14);
        p.px.assign(size_t(p.w * p.h), -1);
        // Patches are painted in the order of their records, so a later one covers an earlier one
        // where both have pixels.
        for (int k = 0; k < fixture::Get16(b, at + 20); k++) {
          // Each patch record is 10 bytes: x, y and the patch number, then two 16-bit values that
          // are skipped here. Record 2 starts at 22 + 20 = 42 bytes into the definition.
          size_t m = at + 22 + 10 * size_t(k);
          int ox = fixture::Get16(b, m), oy = fixture::Get16(b, m + 2);
          size_t pidx = size_t(fixture::Get16(b, m + 4));
          // PNAMES is a 4-byte count and then names of 8 bytes each, so patch 2 has its name at
          // byte 20.
          std::string pname((const char*)&pn[4 + 8 * pidx],
                            strnlen((const char*)&pn[4 + 8 * pidx], 8));
          // PNAMES may spell a name in lower case while the WAD's entry is in upper case, and Lump
          // compares exactly; without this the lookup would throw.
          for (char& c : pname) c = char(toupper(c));
          const Bytes& patch = Lump(pname);
          int pw = fixture::Get16(patch, 0);
          for (int x = 0; x < pw; x++) {
            // The patch header is 8 bytes (width, height, two offsets), then one 4-byte offset per
            // column, counted from the start of the patch.
            size_t col = size_t(fixture::Get32(patch, 8 + 4 * size_t(x)));
            // A column is a run of posts closed by the byte 0xFF. Rows that no post covers are not
            // touched, so they keep -1 or the pixel of an earlier patch.
            while (patch[col] != 0xFF) {
              int top = patch[col], len = patch[col + 1];
              for (int j = 0; j < len; j++) {
                int tx = ox + x, ty = oy + top + j;
                // A patch may hang over any edge of the texture, since its origin can be negative.
                // With oy = -8 the post's rows 0 to 7 fall above the texture and are dropped;
                // without the test they would be written outside `px`.
                if (tx >= 0 && tx < p.w && ty >= 0 && ty < p.h)
                  p.px[size_t(ty * p.w + tx)] = patch[col + 3 + size_t(j)];
              }
              // A post is its top row, its length, one unused byte, the pixels and one more unused
              // byte, that is, length + 4 bytes. A post of 4 pixels puts the next one 8 bytes on.
              col += size_t(len) + 4;
            }
          }
        }
        return p;
      }
    }
    return {};
  }
  // A flat has no header: its 4096 bytes are 64 rows of 64 palette indices. All of them are
  // covered, so -1 does not occur here.
  Picture Flat(const std::string& name) const {
    const Bytes& b = Lump(name);
    Picture p;
    p.w = p.h = 64;
    for (int i = 0; i < 4096; i++) p.px.push_back(b[size_t(i)]);
    return p;
  }
  // Palette index -> the nearest of the standard 16 colours.
  std::vector<int> ScreenColours() const {
    static const int std16[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    const Bytes& pal = Lump("PLAYPAL");
    std::vector<int> map;
    // Reads the first 768 bytes of PLAYPAL, one palette of 256 colours with 3 bytes each.
    for (int c = 0; c < 256; c++) {
      int best = 0, bestD = 1 << 30;
      for (int s = 0; s < 16; s++) {
        int d = 0;
        for (int k = 0; k < 3; k++) {
          // The shift is 16, 8 and 0 for k = 0, 1 and 2, which picks red, green and blue in the
          // order the palette stores them.
          int diff = pal[size_t(3 * c + k)] - ((std16[s] >> (16 - 8 * k)) & 0xFF);
          d += diff * diff;
        }
        // The strict comparison leaves a tie with the lower colour number. The starting distance,
        // 1 << 30, is above the largest possible one, 3 * 255 * 255 = 195075, so colour 0 always
        // replaces it.
        if (d < bestD) bestD = d, best = s;
      }
      map.push_back(best);
    }
    return map;
  }
};

// The WAD is read once, at the first call, and shared by the tests that follow. It is kept until
// the program ends, so references into it stay valid.
const RefWad& Doom1() {
  static const RefWad* w = new RefWad(FREEDOOM_WAD);
  return *w;
}

// The frame the preview must show in its box at (x0, y0): the picture at
// twice its size when that fits 256 x 240, else at its own size when that
// fits, else scaled down to fit; centred, black where nothing covers it.
std::vector<int> ExpectedBox(const RefWad::Picture& p, const std::vector<int>& colours) {
  const int bw = 256, bh = 240;
  int dw, dh;
  // The largest picture shown doubled is 128 x 120. The third test compares the proportions by
  // cross-multiplying, without fractions: a picture of 1024 x 128 gives 256 * 128 <= 240 * 1024,
  // so the width is the limit and the size becomes 256 x 32. The max keeps at least one row or
  // column of a very long, thin picture.
  if (2 * p.w <= bw && 2 * p.h <= bh)
    dw = 2 * p.w, dh = 2 * p.h;
  else if (p.w <= bw && p.h <= bh)
    dw = p.w, dh = p.h;
  else if (bw * p.h <= bh * p.w)
    dw = bw, dh = std::max(1, p.h * bw / p.w);
  else
    dh = bh, dw = std::max(1, p.w * bh / p.h);
  std::vector<int> box(size_t(bw * bh), 0);
  // A flat doubled to 128 x 128 gets 64 black columns on its left and 56 black rows above it.
  int left = (bw - dw) / 2, top = (bh - dh) / 2;
  for (int y = 0; y < dh; y++)
    for (int x = 0; x < dw; x++) {
      // Each shown pixel takes one source pixel by whole division, with no blending. At twice the
      // size, columns 0 and 1 both read source column 0; with 1024 columns shrunk to 256, column 1
      // reads source column 4.
      int c = p.px[size_t((y * p.h / dh) * p.w + x * p.w / dw)];
      if (c >= 0) box[size_t((top + y) * bw + left + x)] = colours[size_t(c)];
    }
  return box;
}

// ---------------------------------------------------------------------------
// Fixture: Freedoom's E1M1 loaded with its names, on the headless screen
// ---------------------------------------------------------------------------

class FreedoomTextures : public testing::Test {
 protected:
  // The order counts: the level and the names are read from the WAD opened before them, and the
  // screen is set up last. Each test gets a fresh level, so it may change records freely.
  void SetUp() override {
    fixture::ResetProgramState();
    OpenMainWad(FREEDOOM_WAD);
    ReadLevelData(1, 1);
    ReadTextureNames();
    InitGfx();
    ClearScreen();
    // The property editors work on the record that LastObject names, so tests that do not set it
    // edit record 0.
    CurObject = LastObject = 0;
  }
  void TearDown() override {
    // Input left over means the chooser closed earlier than the script expected. This is an
    // EXPECT, so that the cleanup below still runs when it fails.
    EXPECT_TRUE(headless::QueueEmpty()) << "the chooser left scripted input unread";
    TermGfx();
    ForgetLevelData();
    CloseWadFiles();
    CurObject = LastObject = -1;
    // The mouse tests turn this on through CheckMouseDriver; the keyboard tests after them must
    // start without it.
    UseMouse = 0;
  }
  // The name's place in the program's sorted list, or -1 when it is not there. Callers must check
  // for -1 before they use it as an index.
  int WallIndex(const std::string& name) {
    for (int i = 0; i < NumWallTextures; i++)
      if (Name(WallTextures[i].name) == name) return i;
    return -1;
  }
  int FlatIndex(const std::string& name) {
    for (int i = 0; i < NumFlats; i++)
      if (Name(Flats[i].name) == name) return i;
    return -1;
  }
};

// The names of TEXTURE1 and TEXTURE2 and those between the flat markers,
// each once, in alphabetical order (of the names' bytes: "-" and digits
// before letters, "_" after them); "-" for no texture first of all.
TEST_F(FreedoomTextures, NameListsAreTheTextureEntriesAndTheFlatsInAlphabeticalOrder) {
  std::vector<std::string> walls = Doom1().TextureNames();
  std::vector<std::string> flats = Doom1().FlatNames();
  std::sort(walls.begin(), walls.end());
  std::sort(flats.begin(), flats.end());
  // The fixed counts belong to the Freedoom release the tests run on and change with it. They are
  // asserted, so that the fixed indices below are not read from a shorter list.
  ASSERT_EQ(NumWallTextures, 904);
  ASSERT_EQ(NumFlats, 233);
  // The program's list has one name more than the WAD defines, the "-" at index 0; so texture i of
  // the sorted reference is at i + 1.
  ASSERT_EQ(size_t(NumWallTextures), walls.size() + 1);
  EXPECT_EQ(Name(WallTextures[0].name), "-");
  EXPECT_EQ(Name(WallTextures[1].name), "A-ASKIN1");
  EXPECT_EQ(Name(WallTextures[34].name), "A-MOSBK8");
  EXPECT_EQ(Name(WallTextures[57].name), "AASTINKY") << "TEXTURE1's first";
  EXPECT_EQ(Name(WallTextures[903].name), "ZZZFACE9");
  for (size_t i = 0; i < walls.size(); i++)
    ASSERT_EQ(Name(WallTextures[i + 1].name), walls[i]) << i;
  EXPECT_EQ(Name(Flats[0].name), "AQF001");
  EXPECT_EQ(Name(Flats[232].name), "TLITE6_6");
  for (size_t i = 0; i < flats.size(); i++) ASSERT_EQ(Name(Flats[i].name), flats[i]) << i;
  for (int i = 0; i < NumFlats; i++) {
    EXPECT_NE(Name(Flats[i].name).find("_START"), 0u);
    EXPECT_EQ(Name(Flats[i].name).find("_END"), std::string::npos) << "markers are no flats";
  }
}

// Runs without the fixture, so it first drops whatever level and WADs an earlier test may have
// left open, and cleans up after itself.
TEST(FreedoomTwo, OneTextureEntryGivesItsNames) {
  ForgetLevelData();
  CloseWadFiles();
  OpenMainWad(Freedoom2.c_str());
  ReadTextureNames();
  EXPECT_EQ(NumWallTextures, 904);
  EXPECT_EQ(Name(WallTextures[1].name), "A-ASKIN1");
  EXPECT_EQ(Name(WallTextures[903].name), "ZZZFACE9");
  EXPECT_EQ(NumFlats, 233);
  ForgetLevelData();
  EXPECT_EQ(WallTextures, nullptr) << "forgetting the level forgets the names";
  EXPECT_EQ(NumWallTextures, 0);
  EXPECT_EQ(NumFlats, 0);
  CloseWadFiles();
}

// Sorted, each name keeps the picture the game uses: a wall texture defined
// twice its first definition (WALLZ, 4x4 in TEXTURE1, not 2x2 in TEXTURE2),
// a flat of two entries its last (FLATB of colour 3, after the one of 12).
TEST(TextureOrder, SortedNamesKeepTheGamesPictures) {
  fixture::ResetProgramState();
  const fs::path dir = fixture::TempDir("textureorder");
  fixture::TextureWad tw;
  // Neither entry is in alphabetical order, so file order would not pass. The second WALLZ is in
  // lower case and must still count as the same name, and WALL must come before WALLM, which it
  // begins.
  tw.texture1 =
      fixture::TextureLump({{"WALLZ", 4, 4, {{0, 0, 0}, {2, 0, 0}}}, {"WALLM", 2, 4, {{0, 0, 0}}}});
  tw.texture2 = fixture::TextureLump({{"wallz", 2, 2, {{0, 0, 1}}}, {"WALL", 1, 2, {{0, 0, 1}}}});
  fixture::Wad w = tw.Build();
  // A second range of flats, after the one that Build wrote. AFLAT is read last but must be listed
  // first, and FLATB now has two entries.
  w.Add("FF_START");
  w.Add("FLATB", Bytes(4096, 3));
  w.Add("AFLAT", Bytes(4096, 5));
  w.Add("FF_END");
  const std::string path = (dir / "main.wad").string();
  w.Write(path);
  // Keeps what opening the WAD prints out of the test's own output.
  testing::internal::CaptureStdout();
  OpenMainWad(path.c_str());
  testing::internal::GetCapturedStdout();
  ReadTextureNames();

  ASSERT_EQ(NumWallTextures, 4);
  const char* walls[] = {"-", "WALL", "WALLM", "WALLZ"};
  const int wallSizes[][2] = {{0, 0}, {1, 2}, {2, 4}, {4, 4}};
  // Starts at 1 because "-" stands for no texture and has no picture to compose. The sizes tell
  // the definitions apart: 4 x 4 for WALLZ shows that the first was used, 2 x 2 would be the
  // second.
  for (int i = 1; i < 4; i++) {
    SCOPED_TRACE(walls[i]);
    EXPECT_EQ(Name(WallTextures[i].name), walls[i]);
    int pw = 0, ph = 0;
    EXPECT_EQ(ComposePicture(false, WallTextures[i], pw, ph), nullptr);
    EXPECT_EQ(pw, wallSizes[i][0]);
    EXPECT_EQ(ph, wallSizes[i][1]);
  }
  EXPECT_EQ(Name(WallTextures[0].name), "-");

  ASSERT_EQ(NumFlats, 3);
  const char* flats[] = {"AFLAT", "FLATA", "FLATB"};
  const int colours[] = {5, 10, 3};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(flats[i]);
    EXPECT_EQ(Name(Flats[i].name), flats[i]);
    int pw = 0, ph = 0;
    EXPECT_EQ(ComposePicture(true, Flats[i], pw, ph), nullptr);
    // ComposedPicture is read after each ComposePicture call, since it holds the latest result.
    // The two pixels are the first and the last (index 16383) of 128 x 128, which is the 64 x 64
    // flat at twice its size.
    EXPECT_EQ(ComposedPicture().pixels[0], colours[i]);
    EXPECT_EQ(ComposedPicture().pixels[127 * 128 + 127], colours[i]);
  }
  ForgetLevelData();
  CloseWadFiles();
  fs::remove_all(dir);
}

// The chooser on side definition 0's normal texture or sector 0's floor.
struct ChooserCase {
  const char* name;
  bool flat;
  std::string start;  // the field's name before
  Script script;
  std::string result;  // the field's name after
  // the beeps expected from the whole script
  int beeps;
};
// Lets a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.name; }

class ChooserCases : public FreedoomTextures, public testing::WithParamInterface<ChooserCase> {};

// Clears the field before copying, so that no letters of a longer earlier name remain. A name of 8
// characters fills the field and leaves no NUL; a longer one is cut.
void SetName(char field[8], const std::string& name) {
  std::memset(field, 0, 8);
  std::memcpy(field, name.data(), std::min<size_t>(8, name.size()));
}

// The chooser at (42, 84): name rows at y 124 + 10 * row, from x 52.
Script Click(int row) { return M(60, 127 + 10 * row, 1) + M(60, 127 + 10 * row, 0); }

// The row numbers in the cases follow from the list's 24 rows. STARTAN3 (701) opens in row 12, so
// row 0 shows 689, SP_FACE2, and row 13 shows 702, STEP1. Page Down from 0 lands on 24, A-CAMO5.
TEST_P(ChooserCases, StoresTheChosenName) {
  const ChooserCase& c = GetParam();
  char* field = c.flat ? TheLevel.Sectors[0].floort : TheLevel.SideDefs[0].tex3;
  SetName(field, c.start);
  // The mouse is turned on just for scripts that begin with a mouse event, so the key cases run as
  // they would without a mouse.
  if (c.script.size() && c.script[0].kind == Input::Mouse) {
    CheckMouseDriver();
    ASSERT_EQ(UseMouse, 1);
  }
  // "3" picks the third line of either property box, the normal texture or the floor, and that
  // opens the chooser; the rest of the script goes to the chooser.
  Push(T("3") + c.script);
  if (c.flat)
    EditSectorInfo();
  else
    EditSideDefInfo();
  // Compares all 8 bytes. When STEP1 replaces STARTAN3, the last three bytes must be zero and not
  // the old "AN3".
  EXPECT_EQ(std::string(field, 8), std::string(c.result.c_str(), c.result.size()) +
                                       std::string(8 - c.result.size(), '\0'));
  EXPECT_EQ(headless::BeepCount(), c.beeps);
}

// Names by their place in Freedoom's lists: walls "-" (0), A-ASKIN1 (1),
// A-CAMO5 (24), SP_FACE1 (688), SP_FACE2 (689), STARBR2 (693), STARG1
// (694), STARTAN2 (700), STARTAN3 (701), STEP1 (702) ... ZZZFACE9 (903);
// flats AQF001 (0) ... FLOOR4_8 (150), NUKAGE1 (180) ... TLITE6_6 (232).
INSTANTIATE_TEST_SUITE_P(
    Freedoom, ChooserCases,
    testing::Values(
        ChooserCase{"EscKeepsTheName", false, "STARTAN3", K(KeyDown) + K(KeyEsc), "STARTAN3", 0},
        ChooserCase{"EnterTakesTheCurrentOne", false, "STARTAN3", K(KeyEnter), "STARTAN3", 0},
        ChooserCase{"DownThenEnter", false, "STARTAN3", K(KeyDown) + K(KeyEnter), "STEP1", 0},
        ChooserCase{"UpThenEnter", false, "STARTAN3", K(KeyUp) + K(KeyEnter), "STARTAN2", 0},
        ChooserCase{"PrefixJumpsToTheFirstInAlphabeticalOrder", false, "-", T("STAR") + K(KeyEnter),
                    "STARBR2", 0},
        ChooserCase{"PrefixIgnoresCase", false, "-", T("startan3") + K(KeyEnter), "STARTAN3", 0},
        ChooserCase{"PrefixMatchingNothingBeeps", false, "-", T("STARQ") + K(KeyEnter), "STARBR2",
                    1},
        ChooserCase{
            "BackspaceTakesALetterBack", false, "-",
            T("STARTAN") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) + K(KeyEnter),
            "STARBR2", 0},
        ChooserCase{"BackspaceWithNothingTypedBeeps", false, "STARTAN3",
                    K(KeyBackspace) + K(KeyEnter), "STARTAN3", 1},
        ChooserCase{"HomeIsNoTexture", false, "STARTAN3", K(KeyHome) + K(KeyEnter), "-", 0},
        ChooserCase{"EndIsTheLastName", false, "STARTAN3", K(KeyEnd) + K(KeyEnter), "ZZZFACE9", 0},
        ChooserCase{"UpAtTheTopBeeps", false, "-", K(KeyUp) + K(KeyEnter), "-", 1},
        ChooserCase{"PageDownMovesByAPage", false, "-", K(KeyPgDn) + K(KeyEnter), "A-CAMO5", 0},
        ChooserCase{"PageUpMovesByAPage", false, "-",
                    K(KeyPgDn) + K(KeyPgDn) + K(KeyPgUp) + K(KeyEnter), "A-CAMO5", 0},
        ChooserCase{"NameNotInTheListHighlightsNothing", false, "NOSUCH", K(KeyEnter) + K(KeyEsc),
                    "NOSUCH", 1},
        ChooserCase{"NameNotInTheListThenDown", false, "NOSUCH", K(KeyDown) + K(KeyEnter), "-", 0},
        ChooserCase{"LowerCaseNameIsFoundAndStoredUpperCase", false, "startan3",
                    K(KeyDown) + K(KeyEnter), "STEP1", 0},
        // STARTAN3 (701) is shown in the middle row (12) of the list.
        ChooserCase{"ClickOnANameTakesIt", false, "STARTAN3", Click(13), "STEP1", 0},
        ChooserCase{"ClickOnTheFirstRow", false, "STARTAN3", Click(0), "SP_FACE2", 0},
        ChooserCase{"RightButtonLeaves", false, "STARTAN3", M(60, 127, 2), "STARTAN3", 0},
        ChooserCase{"FlatByPrefix", true, "FLOOR4_8", T("NUK") + K(KeyEnter), "NUKAGE1", 0},
        ChooserCase{"FlatHome", true, "FLOOR4_8", K(KeyHome) + K(KeyEnter), "AQF001", 0},
        ChooserCase{"FlatEscKeeps", true, "FLOOR4_8", T("NUK") + K(KeyEsc), "FLOOR4_8", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FreedoomTextures, ChooserShowsTheTypedTextTheHighlightAndTheSize) {
  // The current name, STARG1 (694), opens in the middle row of the list.
  // Typing its beginning jumps to the first name of each prefix: S to
  // SFALL1 (609) and ST to STARBR2 (693) bring each to the middle row, and
  // STARG ends one row below STARBR2.
  SetName(TheLevel.SideDefs[0].tex3, "STARG1");
  Push(T("3") + T("starg") + K(KeyEsc));
  EditSideDefInfo();
  // Esc has already closed the chooser, but its last picture is still on the screen and can be
  // checked.
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 52, 92, "Select Normal texture", 15));
  EXPECT_TRUE(TextAt(f, 55, 107, "starg", 15));
  EXPECT_TRUE(TextAt(f, 52, 124 + 10 * 13, "STARG1", 14));
  EXPECT_TRUE(TextAt(f, 52, 124 + 10 * 12, "STARBR2", 0));
  EXPECT_TRUE(TextAt(f, 52, 124 + 10 * 14, "STARG2", 0));
  // The place is counted from 1: index 694 shows as 695.
  EXPECT_TRUE(TextAt(f, 52, 124 + 10 * 24 + 4, "695/904", 0));
  RefWad::Picture p = Doom1().Texture("STARG1");
  // The size stands 244 pixels below the top of the preview box, 4 below its 240 rows;
  // PreviewCases finds it at the same distance.
  EXPECT_TRUE(TextAt(f, 133, 105 + 244, std::to_string(p.w) + "x" + std::to_string(p.h), 0));
}

// The highlighted name stays in the list's 24 rows: a jump from far away
// brings it to the middle row, a step past the first or last row scrolls the
// list by one, and the end of the list stays at the bottom.
TEST_F(FreedoomTextures, ChooserKeepsTheHighlightedNameInView) {
  auto repeat = [](uint16_t key, int times) {
    Script s;
    for (int i = 0; i < times; i++) s = s + K(key);
    return s;
  };
  struct Case {
    const char* start;
    Script keys;
    const char* shown;
    int row;
  };
  // From "-", rows 0 to 23 show names 0 to 23, so the 24th Down scrolls by one and 24 lands in row
  // 23. From STARTAN3 in row 12, twelve Ups reach row 0 (689) and the 13th scrolls to 688. End
  // leaves 903 in row 23, with 880 at the top.
  const Case cases[] = {
      {"STARTAN3", T("COMP"), "COMP2", 12},            // 701 to 322
      {"-", repeat(KeyDown, 24), "A-CAMO5", 23},       // 0 to 24
      {"STARTAN3", repeat(KeyUp, 13), "SP_FACE1", 0},  // 701, in row 12, to 688
      {"STARTAN3", K(KeyEnd), "ZZZFACE9", 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    SetName(TheLevel.SideDefs[0].tex3, c.start);
    // Without this, a name left on the screen by the case before could satisfy the check.
    ClearScreen();
    Push(T("3") + c.keys + K(KeyEsc));
    EditSideDefInfo();
    auto f = Snapshot();
    EXPECT_TRUE(TextAt(f, 52, 124 + 10 * c.row, c.shown, 14));
  }
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST_F(FreedoomTextures, MousePointerShowsWhileTheChooserWaits) {
  CheckMouseDriver();
  ASSERT_EQ(UseMouse, 1);
  ShowMousePointer();  // as the editor shows it
  // The level must be the same after the chooser as before it: each hiding of the pointer has to
  // be matched by a showing, or the editor would go on with the pointer in the wrong state.
  int level = headless::MouseShowLevel();
  Push(T("3") + M(400, 400, 0) + K(KeyEsc));
  EditSideDefInfo();
  EXPECT_EQ(headless::MouseShowLevel(), level);
  EXPECT_TRUE(headless::PointerShown());
  EXPECT_EQ(PointerX, 400) << "the chooser read the mouse while it waited";
}

// ---------------------------------------------------------------------------
// Each of the ten lines, as the saved patch shows it
// ---------------------------------------------------------------------------

// Keys that clear the number shown and type `value` instead.
Script Retype(int current, int value) {
  // One Backspace per digit, so a current 0 gets none. "-" switches the sign and is typed when the
  // signs differ. Retype(305, -1) is three Backspaces, "-", "1" and Enter; from -1 to -2 it is one
  // Backspace, "2" and Enter.
  Script s;
  for (int m = std::abs(current); m > 0; m /= 10) s = s + K(KeyBackspace);
  if ((current < 0) != (value < 0)) s = s + T("-");
  return s + T(std::to_string(std::abs(value))) + K(KeyEnter);
}

TEST_F(FreedoomTextures, EveryLineChangesItsFieldInTheSavedPatch) {
  const fs::path dir = fixture::TempDir("textures");
  const std::string patch = (dir / "patch.wad").string();
  int line = 0;
  while (TheLevel.LineDefs[line].sidedef2 < 0) line++;  // a line with two sides
  // Neither is record 0, so an edit that went to the first record instead would show in the saved
  // bytes.
  const int side = 7, sector = 3;
  // `act` makes the change through the program's own dialogs, and `expect` makes the same change
  // directly on copies of the original records. The test passes when both give the same saved
  // bytes.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<void(LineDef&, SideDef&, Sector&)> expect;
  };
  // Copies from before the first edit. They restore the level between cases, and Retype needs
  // their numbers to know how many digits to clear.
  const LineDef ld = TheLevel.LineDefs[line];
  const SideDef sd = TheLevel.SideDefs[side];
  const Sector sc = TheLevel.Sectors[sector];
  // The highest numbers the editors must accept; one more is refused, as the next test shows.
  const int lastVertex = TheLevel.NumVertexes - 1, lastSide = TheLevel.NumSideDefs - 1,
            lastSector = TheLevel.NumSectors - 1;
  auto lineEdit = [&](const Script& s) {
    LastObject = line;
    Push(s);
    EditLineDefInfo();
  };
  auto sideEdit = [&](const Script& s) {
    LastObject = side;
    Push(s);
    EditSideDefInfo();
  };
  auto sectorEdit = [&](const Script& s) {
    LastObject = sector;
    Push(s);
    EditSectorInfo();
  };
  // The functions hold references to the locals above, so the list must not outlive this test.
  const std::vector<Case> cases = {
      {"starting vertex", [&] { lineEdit(T("4") + Retype(ld.start, lastVertex)); },
       [&](LineDef& l, SideDef&, Sector&) { l.start = int16_t(lastVertex); }},
      {"ending vertex", [&] { lineEdit(T("5") + Retype(ld.end, 0)); },
       [&](LineDef& l, SideDef&, Sector&) { l.end = 0; }},
      {"first side", [&] { lineEdit(T("6") + Retype(ld.sidedef1, lastSide)); },
       [&](LineDef& l, SideDef&, Sector&) { l.sidedef1 = int16_t(lastSide); }},
      {"second side", [&] { lineEdit(T("7") + Retype(ld.sidedef2, -1)); },
       [&](LineDef& l, SideDef&, Sector&) { l.sidedef2 = -1; }},
      {"normal texture", [&] { sideEdit(T("3") + T("COMPSTA1") + K(KeyEnter)); },
       [&](LineDef&, SideDef& s, Sector&) { SetName(s.tex3, "COMPSTA1"); }},
      {"texture above", [&] { sideEdit(T("4") + T("BIGDOOR2") + K(KeyEnter)); },
       [&](LineDef&, SideDef& s, Sector&) { SetName(s.tex1, "BIGDOOR2"); }},
      {"texture below", [&] { sideEdit(T("5") + T("STARG3") + K(KeyEnter)); },
       [&](LineDef&, SideDef& s, Sector&) { SetName(s.tex2, "STARG3"); }},
      {"sector", [&] { sideEdit(T("6") + Retype(sd.sector, lastSector)); },
       [&](LineDef&, SideDef& s, Sector&) { s.sector = int16_t(lastSector); }},
      {"floor", [&] { sectorEdit(T("3") + T("NUKAGE1") + K(KeyEnter)); },
       [&](LineDef&, SideDef&, Sector& s) { SetName(s.floort, "NUKAGE1"); }},
      {"ceiling", [&] { sectorEdit(T("4") + K(KeyEnd) + K(KeyEnter)); },
       [&](LineDef&, SideDef&, Sector& s) { SetName(s.ceilt, "TLITE6_6"); }},
  };
  const fixture::ReadWad source = fixture::ReadWadFile(FREEDOOM_WAD);
  Bytes lines0, sides0, sectors0;
  for (size_t i = 0; i + 1 < source.entries.size(); i++)
    if (source.entries[i].name == "E1M1") {
      // The level's entries follow its marker in a fixed order: LINEDEFS is 2 after it, SIDEDEFS 3
      // and SECTORS 8. The saved patch has its marker at entry 0, hence the same numbers 2, 3 and
      // 8 below.
      lines0 = source.entries[i + 2].data;
      sides0 = source.entries[i + 3].data;
      sectors0 = source.entries[i + 8].data;
    }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the case before, so that each patch differs from the source level in a single field.
    TheLevel.LineDefs[line] = ld;
    TheLevel.SideDefs[side] = sd;
    TheLevel.Sectors[sector] = sc;
    c.act();
    EXPECT_EQ(headless::BeepCount(), 0);
    LineDef el = ld;
    SideDef es = sd;
    Sector ec = sc;
    c.expect(el, es, ec);
    testing::internal::CaptureStdout();
    SaveLevelData(patch.c_str());
    testing::internal::GetCapturedStdout();
    const fixture::ReadWad saved = fixture::ReadWadFile(patch);
    // Starts from the source's bytes and replaces one record in each, then compares whole entries.
    // So the test also fails when saving changes a record that was not edited.
    Bytes lines = lines0, sides = sides0, sectors = sectors0;
    // Copying the struct as it is works because its layout in memory is the file's, without
    // padding; a field added to it would break both the offset and the bytes.
    std::memcpy(&lines[sizeof(LineDef) * line], &el, sizeof el);
    std::memcpy(&sides[sizeof(SideDef) * side], &es, sizeof es);
    std::memcpy(&sectors[sizeof(Sector) * sector], &ec, sizeof ec);
    EXPECT_EQ(saved.entries.at(2).data, lines);
    EXPECT_EQ(saved.entries.at(3).data, sides);
    EXPECT_EQ(saved.entries.at(8).data, sectors);
    headless::Reset();
  }
  fs::remove_all(dir);
}

TEST_F(FreedoomTextures, NumbersPastTheLevelsRecordsAreRefused) {
  LastObject = 5;
  const LineDef ld = TheLevel.LineDefs[5];
  const SideDef sd = TheLevel.SideDefs[5];
  // One past the last record: refused with a beep, then Esc.
  struct Case {
    const char* line;
    int current, tooFar;
    void (*editor)();
  } cases[] = {
      {"4", ld.start, TheLevel.NumVertexes, EditLineDefInfo},
      {"5", ld.end, TheLevel.NumVertexes, EditLineDefInfo},
      {"6", ld.sidedef1, TheLevel.NumSideDefs, EditLineDefInfo},
      {"7", ld.sidedef2, TheLevel.NumSideDefs, EditLineDefInfo},
      {"7", ld.sidedef2, -2, EditLineDefInfo},
      {"6", sd.sector, TheLevel.NumSectors, EditSideDefInfo},
  };
  int beeps = 0;
  for (const Case& c : cases) {
    // The Enter at the end of Retype is what gets refused. The number prompt then stays open, and
    // Esc leaves it without a change.
    Script s = T(c.line) + Retype(c.current, c.tooFar) + K(KeyEsc);
    Push(s);
    c.editor();
    // The count is not reset between cases, so it must grow by exactly one each time.
    EXPECT_EQ(headless::BeepCount(), ++beeps) << "line " << c.line << " value " << c.tooFar;
  }
  // Checked once, after all the cases: a refused number must leave the whole record as it was.
  EXPECT_EQ(std::memcmp(&TheLevel.LineDefs[5], &ld, sizeof ld), 0);
  EXPECT_EQ(std::memcmp(&TheLevel.SideDefs[5], &sd, sizeof sd), 0);
}

// ---------------------------------------------------------------------------
// The preview, pixel by pixel
// ---------------------------------------------------------------------------

void ExpectBox(int x0, int y0, const std::vector<int>& expected) {
  // Counts the wrong pixels and keeps the place of the first, so that a bad picture gives one
  // message and not up to 61440. `wrong++` is reached just for a pixel that differs.
  int wrong = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 256; x++)
      if (FramePixel(x0 + x, y0 + y) != expected[size_t(y * 256 + x)] && wrong++ == 0)
        firstX = x, firstY = y;
  EXPECT_EQ(wrong, 0) << "first at (" << firstX << ", " << firstY << ")";
}

struct PreviewCase {
  const char* name;
  bool flat;
};
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }
class PreviewCases : public FreedoomTextures, public testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewCases, MatchesTheTestsOwnDecoding) {
  const PreviewCase& c = GetParam();
  int n = c.flat ? FlatIndex(c.name) : WallIndex(c.name);
  // Stops here for a name that is not in the list, so that -1 is not passed on as an index.
  ASSERT_GE(n, 0);
  RefWad::Picture p = c.flat ? Doom1().Flat(c.name) : Doom1().Texture(c.name);
  // Width 0 is what the reference decoder returns for a texture it cannot find; ExpectedBox would
  // have nothing to scale.
  ASSERT_GT(p.w, 0);
  ClearScreen();
  DrawPicturePreview(c.flat, n, 100, 50);
  ExpectBox(100, 50, ExpectedBox(p, Doom1().ScreenColours()));
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 100, 294, std::to_string(p.w) + "x" + std::to_string(p.h), 0));
}

// A texture of several patches at twice its size, one at its own size, a
// sky scaled down to a quarter, one with a patch above its top, and a flat
// at twice its size.
INSTANTIATE_TEST_SUITE_P(Freedoom, PreviewCases,
                         testing::Values(PreviewCase{"SW1COMP", false},
                                         PreviewCase{"COMPSTA1", false},
                                         PreviewCase{"T-SKY1", false},
                                         PreviewCase{"TEKWALL1", false},
                                         PreviewCase{"FLOOR4_8", true}),
                         [](const auto& info) {
                           std::string s = info.param.name;
                           // GoogleTest takes just letters, digits and underscores in these names,
                           // so T-SKY1 becomes T_SKY1.
                           std::replace(s.begin(), s.end(), '-', '_');
                           return s;
                         });

TEST_F(FreedoomTextures, NoTextureShowsANote) {
  ClearScreen();
  // Index 0 of the wall textures is "-", which has no picture. The note stands 8 pixels in from
  // the corner of the box at (100, 50).
  DrawPicturePreview(false, 0, 100, 50);
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 108, 58, "No texture", 15));
}

}  // namespace
