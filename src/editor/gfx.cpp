// The graphics layer: opening and closing the 640x480, 16-colour screen, the
// map-to-screen transform of the current view and its inverse at the pointer,
// and the drawing primitives every screen of the editor uses.
#include "editor/gfx.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/error.h"
#include "editor/editor.h"
#include "platform/platform.h"

int GfxMode = 0;

void InitGfx() {
  // Closed before a fatal error's message, so that the message is seen.
  AtFatalError(TermGfx, FatalCleanupTime::BeforeMessage);
  int driver = GfxDriverVga, mode = GfxModeVgaHi;
  initgraph(&driver, &mode, nullptr);
  int code = graphresult();
  if (code != GfxOk) ProgError("graphics error: %s", grapherrormsg(code));
  setlinestyle(SolidLine, 0, NormalWidth);
  setbkcolor(0);
  settextstyle(DefaultFont, HorizontalDir, 1);
  GfxMode = 1;
}

void TermGfx() {
  if (GfxMode) {
    closegraph();
    GfxMode = 0;
  }
}

void ClearScreen() { cleardevice(); }

// The transform works in 64 bits and saturates to int, so a view far from the
// drawn point gives a point far off the screen rather than a wrapped one.
static int SaturateToInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

int MapToScreenX(int mapX) {
  return SaturateToInt((int64_t{mapX} - OrigX) / Scale + ScreenCentreX);
}
int MapToScreenY(int mapY) {
  return SaturateToInt((int64_t{OrigY} - mapY) / Scale + ScreenCentreY);
}

// The inverse works in int, and map coordinates are signed 16-bit, so the
// result is taken modulo 65536.
int16_t PointerMapX() { return static_cast<int16_t>((PointerX - ScreenCentreX) * Scale + OrigX); }
int16_t PointerMapY() { return static_cast<int16_t>((ScreenCentreY - PointerY) * Scale + OrigY); }

void DrawMapLine(int mapXstart, int mapYstart, int mapXend, int mapYend) {
  line(MapToScreenX(mapXstart), MapToScreenY(mapYstart), MapToScreenX(mapXend),
       MapToScreenY(mapYend));
}

void DrawMapVector(int mapXstart, int mapYstart, int mapXend, int mapYend) {
  const int64_t xs = MapToScreenX(mapXstart), ys = MapToScreenY(mapYstart);
  const int64_t xe = MapToScreenX(mapXend), ye = MapToScreenY(mapYend);
  const int64_t r = std::llabs(xs - xe) + std::llabs(ys - ye);
  int64_t ox = 0, oy = 0;
  if (r != 0) {
    ox = ((xs - xe) * 16 / r) / Scale;
    oy = ((ys - ye) * 16 / r) / Scale;
  }
  const int64_t bx = xe + 2 * ox, by = ye + 2 * oy;
  const int p1x = SaturateToInt(bx - oy), p1y = SaturateToInt(by + ox);
  const int p2x = SaturateToInt(bx + oy), p2y = SaturateToInt(by - ox);
  const int nx = SaturateToInt(xe + ox), ny = SaturateToInt(ye + oy);
  const int txe = static_cast<int>(xe), tye = static_cast<int>(ye);
  line(static_cast<int>(xs), static_cast<int>(ys), txe, tye);
  line(p1x, p1y, txe, tye);
  line(p2x, p2y, txe, tye);
  line(p1x, p1y, nx, ny);
  line(p2x, p2y, nx, ny);
}

void DrawScreenLine(int Xstart, int Ystart, int Xend, int Yend) {
  line(Xstart, Ystart, Xend, Yend);
}

void DrawScreenBox(int Xstart, int Ystart, int Xend, int Yend) {
  setfillstyle(SolidFill, getcolor());
  bar(Xstart, Ystart, Xend, Yend);
}

void DrawScreenBox3D(int Xstart, int Ystart, int Xend, int Yend) {
  setfillstyle(SolidFill, 7);
  bar(Xstart + 1, Ystart + 1, Xend - 1, Yend - 1);
  setcolor(8);
  line(Xstart, Yend, Xend, Yend);
  line(Xend, Ystart, Xend, Yend);
  if (Xend - Xstart > 20 && Yend - Ystart > 20) {
    line(Xstart + 1, Yend - 1, Xend - 1, Yend - 1);
    line(Xend - 1, Ystart + 1, Xend - 1, Yend - 1);
    setcolor(15);
    line(Xstart + 1, Ystart + 1, Xstart + 1, Yend - 1);
    line(Xstart + 1, Ystart + 1, Xend - 1, Ystart + 1);
  }
  setcolor(15);
  line(Xstart, Ystart, Xend, Ystart);
  line(Xstart, Ystart, Xstart, Yend);
  setcolor(0);
}

void DrawScreenText(int Xstart, int Ystart, const char* msg, ...) {
  char temp[120];
  va_list args;
  va_start(args, msg);
  vsnprintf(temp, sizeof temp, msg, args);  // longer texts are cut to 119 characters
  va_end(args);
  outtextxy(Xstart, Ystart, temp);
}

void DrawPointer() {
  setwritemode(XorPut);
  setcolor(14);
  line(PointerX - 15, PointerY - 15, PointerX + 15, PointerY + 15);
  line(PointerX - 15, PointerY + 15, PointerX + 15, PointerY - 15);
  setwritemode(CopyPut);
}

int ComputeAngle(int dx, int dy) {
  return static_cast<int16_t>(static_cast<int>(std::atan2(dy, dx) * 10430.37835));
}
