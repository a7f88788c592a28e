// The preview of a wall texture or flat in the chooser: the picture composed
// by the texture module, drawn in the 16 colours of the screen.
#include "editor/preview.h"

#include "editor/gfx.h"
#include "level/textures.h"
#include "platform/platform.h"

void DrawPicturePreview(bool flat, int n, int x0, int y0) {
  setcolor(0);
  DrawScreenBox(x0, y0, x0 + PreviewWidth - 1, y0 + PreviewHeight - 1);
  // The size line under the box.
  setcolor(7);
  DrawScreenBox(x0, y0 + PreviewHeight + 4, x0 + PreviewWidth - 1, y0 + PreviewHeight + 12);
  const int count = flat ? NumFlats : NumWallTextures;
  const PNPtr list = flat ? Flats : WallTextures;
  if (n < 0 || n >= count || !list) {
    setcolor(15);
    DrawScreenText(x0 + 8, y0 + 8, "Not in the list");
    return;
  }
  const PicName& p = list[n];
  if (!flat && !p.entry) {
    setcolor(15);
    DrawScreenText(x0 + 8, y0 + 8, "No texture");
    return;
  }
  int w = 0, h = 0;
  const char* note = ComposePicture(flat, p, w, h);
  if (w > 0 && h > 0) {
    setcolor(0);
    DrawScreenText(x0, y0 + PreviewHeight + 4, "%dx%d", w, h);
  }
  if (note) {
    setcolor(15);
    DrawScreenText(x0 + 8, y0 + 8, "Cannot draw this picture:");
    DrawScreenText(x0 + 8, y0 + 20, "%s", note);
    return;
  }
  const PreviewPicture& picture = ComposedPicture();
  // Centred in the box; what no patch covers stays black.
  const int left = x0 + (PreviewWidth - picture.dw) / 2;
  const int top = y0 + (PreviewHeight - picture.dh) / 2;
  for (int dy = 0; dy < picture.dh; dy++)
    for (int dx = 0; dx < picture.dw; dx++) {
      int16_t c = picture.pixels[dy * picture.dw + dx];
      if (c != Transparent) putpixel(left + dx, top + dy, ScreenColourOf(c));
    }
}
