// Wall textures and flats: the names a side definition or a sector can use,
// read from the master directory when EDIT starts, and their pictures.
#pragma once

#include <cstdint>

#include "wad/masterdir.h"

// One name of a list, as the level format keeps it (8 bytes, NUL-padded,
// upper case), and where its picture is.
struct PicName {
  char name[8];
  MDirPtr entry;   // wall texture: its TEXTURE entry; flat: its own entry; "-": nullptr
  int32_t offset;  // wall texture: where its definition starts in that entry
};
using PNPtr = PicName*;

// Wall textures of TEXTURE1 and TEXTURE2 in alphabetical order, after "-"
// (no texture); flats between the flat markers in alphabetical order. Each
// name is listed once, with the picture the game uses for it: a wall
// texture's first definition, a flat's last entry. Both are empty when the
// master directory has none.
extern PNPtr WallTextures;
extern int NumWallTextures;
extern PNPtr Flats;
extern int NumFlats;

void ReadTextureNames();
void ForgetTextureNames();  // also called by ForgetLevelData

// The preview's picture box: a picture is composed at the size it is shown
// in it.
inline constexpr int PreviewWidth = 256;
inline constexpr int PreviewHeight = 240;
// A composed picture: palette indices, or Transparent where nothing covers
// a pixel.
inline constexpr int16_t Transparent = -1;
struct PreviewPicture {
  int width, height;  // the picture's own size
  int dw, dh;         // the size it is shown at
  int16_t pixels[PreviewWidth * PreviewHeight];
};
// Composes `p`, a wall texture (`flat` false) or a flat of its list, into
// the picture that ComposedPicture gives: nullptr, or a note that says why
// it cannot be drawn. `w` and `h` are the picture's own size, 0 when it is
// unknown.
const char* ComposePicture(bool flat, const PicName& p, int& w, int& h);
const PreviewPicture& ComposedPicture();
// The nearest of the screen's 16 colours to a colour of the game's palette.
uint8_t ScreenColourOf(int16_t c);
