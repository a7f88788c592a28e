// The graphics operations over the in-memory 640x480 frame of colour indices:
// opening and closing the screen through the display backend, colours and
// styles, solid bars, clipped lines (copy or exclusive-or) and 8x8 text.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
uint32_t FrameGeneration = 0;
}

namespace {

// Result codes of initgraph and their descriptions.
constexpr int GfxNotDetected = -2;
constexpr int GfxInvalidMode = -10;

uint8_t Frame[ScreenWidth * ScreenHeight];
int DrawColour = 15;
int BackColour = 0;
int FillColour = 15;
int FillPattern = SolidFill;
int WriteMode = CopyPut;
int LastResult = GfxOk;
bool DisplayOpen = false;
std::string LastError;  // description of LastResult, with the backend's own text

void Changed() { platform::FrameGeneration++; }

__extension__ typedef __int128 Wide;

// Division rounding toward minus and plus infinity; d > 0.
Wide FloorDiv(Wide n, Wide d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
Wide CeilDiv(Wide n, Wide d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

// Draws `count` + 1 pixels from frame index `at`: each step moves `major`
// along the long axis, and `minor` across it whenever the error term reaches
// `limit`.
template <bool Xor>
void Run(int at, int count, int major, int minor, int64_t err, int64_t inc, int64_t limit,
         uint8_t colour) {
  uint8_t* frame = Frame;
  for (int i = 0;; i++) {
    if constexpr (Xor)
      frame[at] ^= colour;
    else
      frame[at] = colour;
    if (i == count) break;
    err += inc;
    if (err >= limit) {
      err -= limit;
      at += minor;
    }
    at += major;
  }
}

}  // namespace

namespace platform {
uint8_t* FrameBuffer() { return Frame; }
}  // namespace platform

void initgraph(int* graphdriver, int* graphmode, const char*) {
  if (!graphdriver || !graphmode || *graphdriver != GfxDriverVga || *graphmode != GfxModeVgaHi) {
    LastResult = GfxInvalidMode;
    LastError = "Invalid graphics mode for selected driver";
    if (graphdriver) *graphdriver = LastResult;
    return;
  }
  if (!DisplayOpen) {
    std::string why;
    if (!backend::Display().openDisplay(why)) {
      LastResult = GfxNotDetected;
      LastError = "Graphics hardware not detected";
      if (!why.empty()) LastError += " (" + why + ")";
      *graphdriver = LastResult;
      return;
    }
    DisplayOpen = true;
  }
  LastResult = GfxOk;
  LastError.clear();
  DrawColour = 15;
  BackColour = 0;
  FillColour = 15;
  FillPattern = SolidFill;
  WriteMode = CopyPut;
  std::memset(Frame, 0, sizeof Frame);
  Changed();
}

int graphresult() {
  int r = LastResult;
  LastResult = GfxOk;
  return r;
}

const char* grapherrormsg(int errorcode) {
  if (errorcode == GfxOk) return "No error";
  if (!LastError.empty() && (errorcode == GfxNotDetected || errorcode == GfxInvalidMode))
    return LastError.c_str();
  if (errorcode == GfxNotDetected) return "Graphics hardware not detected";
  if (errorcode == GfxInvalidMode) return "Invalid graphics mode for selected driver";
  return "Graphics error";
}

void closegraph() {
  if (DisplayOpen) backend::Display().closeDisplay();
  DisplayOpen = false;
}

void cleardevice() {
  std::memset(Frame, BackColour, sizeof Frame);
  Changed();
}

void setlinestyle(int, unsigned, int) {}  // only solid lines of normal width are drawn
void setbkcolor(int color) { BackColour = color & 15; }
void settextstyle(int, int, int) {}  // only the 8x8 font, horizontal, size 1
void setcolor(int color) { DrawColour = color & 15; }
int getcolor() { return DrawColour; }

void setfillstyle(int pattern, int color) {
  FillPattern = pattern;
  FillColour = color & 15;
}

void setwritemode(int mode) { WriteMode = mode == XorPut ? XorPut : CopyPut; }

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, ScreenWidth - 1);
  bottom = std::min(bottom, ScreenHeight - 1);
  if (left > right || top > bottom) return;
  // The empty pattern fills with the background colour; every other pattern
  // is drawn solid.
  uint8_t colour = static_cast<uint8_t>(FillPattern == 0 ? BackColour : FillColour);
  for (int y = top; y <= bottom; y++)
    std::memset(Frame + y * ScreenWidth + left, colour, static_cast<size_t>(right - left + 1));
  Changed();
}

// The pixels of a line are those of the step-by-step rasterisation from
// (x1, y1) to (x2, y2): along the longer axis one pixel per step (the x axis
// when both are equal), and across it the nearest position, rounding halves
// away from the start. Clipping only selects which of those pixels are on the
// screen, so a line looks the same however far its ends lie outside. The
// clipping arithmetic is wide enough for any int endpoints.
void line(int x1, int y1, int x2, int y2) {
  Changed();
  const uint8_t colour = static_cast<uint8_t>(DrawColour);
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const bool xMajor = ax >= ay;
  // Major axis a, minor axis b.
  const int64_t a0 = xMajor ? x1 : y1, b0 = xMajor ? y1 : x1;
  const int64_t da = xMajor ? ax : ay, db = xMajor ? ay : ax;
  const int sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t aMax = xMajor ? ScreenWidth - 1 : ScreenHeight - 1;
  const int64_t bMax = xMajor ? ScreenHeight - 1 : ScreenWidth - 1;

  auto inside = [](int x, int y) {
    return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
  };
  if (da == 0) {
    if (inside(x1, y1)) {
      uint8_t& p = Frame[y1 * ScreenWidth + x1];
      p = WriteMode == XorPut ? static_cast<uint8_t>(p ^ colour) : colour;
    }
    return;
  }

  int64_t t0 = 0, t1 = da, k0 = 0, err = da;
  if (!inside(x1, y1) || !inside(x2, y2)) {
    // Steps t whose major coordinate a0 + sa*t is on the screen.
    int64_t lo = sa > 0 ? -a0 : a0 - aMax;
    int64_t hi = sa > 0 ? aMax - a0 : a0;
    t0 = std::max<int64_t>(0, lo);
    t1 = std::min<int64_t>(da, hi);
    if (t0 > t1) return;
    // Minor offsets k (b = b0 + sb*k) that are on the screen, and the steps
    // whose offset k(t) = floor((2*t*db + da) / (2*da)) lies among them.
    int64_t kMin = sb > 0 ? -b0 : b0 - bMax;
    int64_t kMax = sb > 0 ? bMax - b0 : b0;
    if (db == 0) {
      if (kMin > 0 || kMax < 0) return;
    } else {
      Wide twoDa = Wide{2} * da, twoDb = Wide{2} * db;
      Wide tMin = CeilDiv(twoDa * kMin - da, twoDb);
      Wide tMax = CeilDiv(twoDa * (Wide{kMax} + 1) - da, twoDb) - 1;
      if (tMin > t0) t0 = tMin > t1 ? t1 + 1 : static_cast<int64_t>(tMin);
      if (tMax < t1) t1 = tMax < t0 ? t0 - 1 : static_cast<int64_t>(tMax);
      if (t0 > t1) return;
    }
    Wide num = Wide{2} * t0 * db + da;
    k0 = static_cast<int64_t>(FloorDiv(num, Wide{2} * da));
    err = static_cast<int64_t>(num - Wide{k0} * 2 * da);
  }
  const int a = static_cast<int>(a0 + sa * t0), b = static_cast<int>(b0 + sb * k0);
  const int x = xMajor ? a : b, y = xMajor ? b : a;
  const int major = xMajor ? sa : sa * ScreenWidth;
  const int minor = xMajor ? sb * ScreenWidth : sb;
  const int count = static_cast<int>(t1 - t0);
  if (WriteMode == XorPut)
    Run<true>(y * ScreenWidth + x, count, major, minor, err, 2 * db, 2 * da, colour);
  else
    Run<false>(y * ScreenWidth + x, count, major, minor, err, 2 * db, 2 * da, colour);
}

void outtextxy(int x, int y, const char* text) {
  if (!text) return;
  Changed();
  const uint8_t colour = static_cast<uint8_t>(DrawColour);
  int64_t cx = x;
  for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; s++, cx += 8) {
    if (cx >= ScreenWidth) break;
    if (cx + 8 <= 0 || int64_t{y} + 8 <= 0 || y >= ScreenHeight) continue;
    const uint8_t* rows = platform::Font.rows[*s];
    const bool whole = cx >= 0 && cx + 8 <= ScreenWidth && y >= 0 && y + 8 <= ScreenHeight;
    for (int r = 0; r < 8; r++) {
      int py = y + r;
      if (!whole && (py < 0 || py >= ScreenHeight)) continue;
      uint8_t bits = rows[r];
      for (int c = 0; bits; c++, bits = static_cast<uint8_t>(bits << 1)) {
        if (!(bits & 0x80)) continue;
        int64_t px = cx + c;
        if (!whole && (px < 0 || px >= ScreenWidth)) continue;
        Frame[py * ScreenWidth + static_cast<int>(px)] = colour;
      }
    }
  }
}

void putpixel(int x, int y, int color) {
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
  Frame[y * ScreenWidth + x] = static_cast<uint8_t>(color & 15);
  Changed();
}

const uint8_t* FramePixels() { return Frame; }

uint8_t FramePixel(int x, int y) {
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return 0;
  return Frame[y * ScreenWidth + x];
}
