// Test support: the pieces of a WAD's textures and flats as bytes, so that a
// fixture (or a broken variant of one) shows its point in a few lines.
#pragma once

#include <string>
#include <vector>

#include "support/wad_fixture.h"

namespace fixture {

// A patch picture: columns of posts (top row, pixels), in the picture
// format: width, height, two offsets, the column offsets, the posts.
struct Post {
  int top;
  Bytes pixels;
};
inline Bytes Picture(int width, int height, const std::vector<std::vector<Post>>& columns) {
  Bytes b;
  Put16(b, width);
  Put16(b, height);
  Put16(b, 0);
  Put16(b, 0);
  size_t offsets = b.size();
  for (size_t x = 0; x < columns.size(); x++) Put32(b, 0);
  for (size_t x = 0; x < columns.size(); x++) {
    int64_t at = int64_t(b.size());
    for (int i = 0; i < 4; i++) b[offsets + 4 * x + size_t(i)] = uint8_t(at >> (8 * i));
    for (const Post& p : columns[x]) {
      b.push_back(uint8_t(p.top));
      b.push_back(uint8_t(p.pixels.size()));
      b.push_back(0);
      b.insert(b.end(), p.pixels.begin(), p.pixels.end());
      b.push_back(0);
    }
    b.push_back(0xFF);
  }
  return b;
}

inline Bytes PatchNames(const std::vector<std::string>& names) {
  Bytes b;
  Put32(b, int64_t(names.size()));
  for (auto& n : names) PutName(b, n);
  return b;
}

struct PatchPlace {
  int originx, originy, patch;
};
struct TextureDef {
  std::string name;
  int width, height;
  std::vector<PatchPlace> patches;
};
// A TEXTURE1 or TEXTURE2 entry: the count, the offsets, the definitions.
inline Bytes TextureLump(const std::vector<TextureDef>& defs) {
  Bytes b;
  Put32(b, int64_t(defs.size()));
  int64_t at = 4 + 4 * int64_t(defs.size());
  Bytes body;
  for (auto& d : defs) {
    Put32(b, at + int64_t(body.size()));
    PutName(body, d.name);
    Put32(body, 0);
    Put16(body, d.width);
    Put16(body, d.height);
    Put32(body, 0);
    Put16(body, int(d.patches.size()));
    for (auto& p : d.patches) {
      Put16(body, p.originx);
      Put16(body, p.originy);
      Put16(body, p.patch);
      Put16(body, 1);
      Put16(body, 0);
    }
  }
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// A palette whose colour i is (i, i, i), except the first few, which are the
// screen colours 0 to 15 themselves; so palette index i < 16 maps to screen
// colour i.
inline Bytes TestPalette() {
  static const int std16[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  Bytes b;
  for (int i = 0; i < 256; i++) {
    int rgb = i < 16 ? std16[i] : (i << 16 | i << 8 | i);
    b.push_back(uint8_t(rgb >> 16));
    b.push_back(uint8_t(rgb >> 8));
    b.push_back(uint8_t(rgb));
  }
  return b;
}

// A small main WAD with everything the chooser reads: a palette, PNAMES with
// two patches, TEXTURE1 with two textures and TEXTURE2 with one, and three
// flats between F_START and F_END (with a sub-marker).
struct TextureWad {
  Bytes playpal = TestPalette();
  Bytes pnames = PatchNames({"PATCHA", "patchb"});
  // PATCHA: 2 x 4, columns of colours 1 and 2; PATCHB: 1 x 2 of colour 4.
  Bytes patcha = Picture(2, 4, {{{0, {1, 1, 1, 1}}}, {{0, {2, 2}}, {3, {2}}}});
  Bytes patchb = Picture(1, 2, {{{0, {4, 4}}}});
  Bytes texture1 = TextureLump(
      {{"WALLA", 4, 4, {{0, 0, 0}, {2, 0, 0}}}, {"WALLB", 2, 4, {{0, 0, 0}, {1, 1, 1}}}});
  Bytes texture2 = TextureLump({{"WALLC", 2, 2, {{0, 0, 1}}}});
  Bytes flat1 = Bytes(4096, 10);
  Bytes flat2 = Bytes(4096, 12);
  bool withTexture2 = true;

  Wad Build() const {
    Wad w;
    w.Add("PLAYPAL", playpal);
    w.AddLevel("E1M1");
    w.Add("TEXTURE1", texture1);
    if (withTexture2) w.Add("TEXTURE2", texture2);
    w.Add("PNAMES", pnames);
    w.Add("P_START");
    w.Add("PATCHA", patcha);
    w.Add("PATCHB", patchb);
    w.Add("P_END");
    w.Add("F_START");
    w.Add("F1_START");
    w.Add("FLATA", flat1);
    w.Add("FLATB", flat2);
    w.Add("F1_END");
    w.Add("F_END");
    return w;
  }
};

}  // namespace fixture
