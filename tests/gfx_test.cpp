// The graphics layer and the frame under it: the map-to-screen transform,
// vectors with their dart heads, raised boxes, text, the exclusive-or
// pointer, clipped lines, angles, and opening and closing the screen.
#include "editor/gfx.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "level/level.h"
#include "level/records.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "wad/masterdir.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Screen pixels whose colour differs from `background`.
PixelSet Lit(uint8_t background = 0) {
  // The set holds a pixel once however often it was drawn, so two drawings compare equal exactly
  // when they light the same places. Colour is left out of the comparison; tests that care about
  // it read FramePixel as well.
  PixelSet s;
  for (int y = 0; y < ScreenHeight; y++)
    for (int x = 0; x < ScreenWidth; x++)
      if (FramePixel(x, y) != background) s.insert({x, y});
  return s;
}

// The far corner belongs to the bar, hence the two subtractions. The fill style stays set to this
// colour afterwards.
void FillFrame(uint8_t colour) {
  setfillstyle(SolidFill, colour);
  bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
}

// Gives its tests an open, blank screen with known drawing state. Origin, scale, write mode and
// colour are globals that outlive a test, so SetUp puts them back instead of relying on what the
// test before left.
class GfxTest : public testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    // Closes a screen that an earlier test may have left open, so that InitGfx really opens a new
    // one. Closing when nothing is open does no harm.
    TermGfx();
    InitGfx();
    // Map point (0, 0) now falls on the centre pixel (319, 239), and ten map units make one pixel.
    // The expected coordinates in the tests below count from there unless a test sets its own
    // scale.
    OrigX = OrigY = 0;
    Scale = 10;
    setwritemode(CopyPut);
    setcolor(15);
  }
  void TearDown() override { TermGfx(); }
};

// ---------------------------------------------------------------------------
// Transform
// ---------------------------------------------------------------------------

struct TransformCase {
  int origX, origY, scale, mapX, mapY, x, y;
};

// The offset from the origin is divided by the scale with the fraction dropped, so at scale 10 the
// units -9 to 9 all share the centre pixel. For x = -19 the quotient is -1, which gives 318;
// rounding down would give 317. Screen y grows downward, so the y offset is taken as origin minus
// map.
TEST_F(GfxTest, MapToScreenTruncatesTowardZero) {
  const std::vector<TransformCase> cases = {
      {0, 0, 10, 0, 0, 319, 239},
      {0, 0, 10, 9, -9, 319, 239},
      {0, 0, 10, -9, 9, 319, 239},
      {0, 0, 10, 10, 0, 320, 239},
      {0, 0, 10, -10, 0, 318, 239},
      {0, 0, 10, 0, 10, 319, 238},
      {0, 0, 10, 0, -10, 319, 240},
      {0, 0, 10, -19, 19, 318, 238},
      {100, 50, 1, 420, -190, 639, 479},
      {100, 50, 1, 100 - 319, 50 + 239, 0, 0},
      {-32768, 32767, 1, 32767, -32768, 65854, 65774},
      {32767, -32768, 20, -32768, 32767, 319 - 3276, 239 - 3276},
  };
  // The last two cases use the ends of the 16-bit range. 32767 - (-32768) is 65535, and 65535 +
  // 319 is 65854, so neither the difference nor the result may be cut to 16 bits.
  for (const auto& c : cases) {
    OrigX = c.origX;
    OrigY = c.origY;
    Scale = c.scale;
    EXPECT_EQ(MapToScreenX(c.mapX), c.x)
        << c.mapX << " at origin " << c.origX << " scale " << c.scale;
    EXPECT_EQ(MapToScreenY(c.mapY), c.y)
        << c.mapY << " at origin " << c.origY << " scale " << c.scale;
  }
}

TEST_F(GfxTest, DrawMapLineUsesTheTransform) {
  Scale = 2;
  // Twenty units at scale 2 are ten pixels, and both ends are drawn, which makes eleven.
  DrawMapLine(0, 0, 20, 0);  // pixels 319..329 of row 239
  PixelSet expected;
  for (int x = 319; x <= 329; x++) expected.insert({x, 239});
  EXPECT_EQ(Lit(), expected);
}

// ---------------------------------------------------------------------------
// Vectors
// ---------------------------------------------------------------------------

TEST_F(GfxTest, VectorHeadAtScaleOne) {
  Scale = 1;
  // The tip is at x 419. The barbs lie 32 pixels back and 16 to either side, at (387, 223) and
  // (387, 255), and the notch lies 16 back on the shaft at (403, 239). The other points checked
  // are middles of edges: (403, 231) halves barb to tip, (395, 231) halves barb to notch.
  DrawMapVector(0, 0, 100, 0);
  PixelSet lit = Lit();
  for (Pixel p :
       {Pixel{419, 239}, Pixel{387, 223}, Pixel{387, 255}, Pixel{403, 239}, Pixel{319, 239},
        Pixel{395, 231}, Pixel{395, 247}, Pixel{403, 231}, Pixel{403, 247}})
    EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
  // The dart: nothing left of the barbs but the shaft, nothing past the tip,
  // and the barbs are its widest point.
  for (Pixel p : lit) {
    EXPECT_LE(p.first, 419);
    EXPECT_GE(p.second, 223);
    EXPECT_LE(p.second, 255);
    // Left of the barbs only the shaft may be lit, and it runs along row 239.
    if (p.first < 387) {
      EXPECT_EQ(p.second, 239);
    }
  }
  // Inside the dart, between the barb-to-tip and barb-to-notch lines, the
  // frame stays clear.
  EXPECT_FALSE(lit.count({398, 230}));
  // This point lies behind the notch: in column 392 the barb-to-notch line passes through row 228
  // and the shaft through row 239, so row 236 touches neither.
  EXPECT_FALSE(lit.count({392, 236}));
}

TEST_F(GfxTest, VectorHeadAtScaleTen) {
  // At scale 10 the head's 32 and 16 units shrink to 3.2 and 1.6. The barbs are expected two
  // pixels back and one aside, at (327, 238) and (327, 240), so the 16 becomes 1 before it is
  // doubled; dividing 32 directly would put them at 326.
  DrawMapVector(0, 0, 100, 0);
  PixelSet lit = Lit();
  for (Pixel p : {Pixel{329, 239}, Pixel{327, 238}, Pixel{327, 240}, Pixel{328, 239}})
    EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
  for (Pixel p : lit) {
    EXPECT_TRUE(p.first >= 319 && p.first <= 329) << p.first;
    EXPECT_TRUE(p.second >= 238 && p.second <= 240) << p.second;
    // Rows 238 and 240 belong to the head alone, so nothing in them may lie left of the barbs at
    // 327.
    if (p.second != 239) {
      EXPECT_GE(p.first, 327);
    }
  }
  EXPECT_FALSE(lit.count({326, 238}));
}

// The head is built from steps of 16 map units. From scale 17 on such a step is less than one
// pixel and truncates to 0, so barbs and notch fall on the tip and the shaft is all that shows.
// Both scales give a shaft of 100 / scale = 5, from 319 to 324.
TEST_F(GfxTest, VectorHeadCollapsesOntoTheTipFromScaleSeventeen) {
  for (int scale : {17, 20}) {
    ClearScreen();
    Scale = scale;
    DrawMapVector(0, 0, 100, 0);  // the shaft from 319 to 319 + 100 / scale
    PixelSet expected;
    for (int x = 319; x <= 319 + 100 / scale; x++) expected.insert({x, 239});
    EXPECT_EQ(Lit(), expected) << "scale " << scale;
  }
}

TEST_F(GfxTest, VectorOfZeroLengthIsOnePixel) {
  // The offsets 3, 5 and -5 all truncate to 0 at scale 10, so the ends differ on the map but not
  // on the screen. A vector without length has no direction for a head to point in, and must still
  // draw its one pixel.
  DrawMapVector(3, 3, 5, -5);  // both ends on the centre pixel
  EXPECT_EQ(Lit(), PixelSet({{319, 239}}));
}

TEST_F(GfxTest, DiagonalVectorHeadIsSymmetric) {
  Scale = 1;
  DrawMapVector(0, 0, 100, 100);  // up and to the right: tip at (419, 139)
  PixelSet lit = Lit();
  // r = 200, ox = -8, oy = 8: base (403, 155), barbs (395, 147) and (411, 163),
  // notch (411, 147).
  for (Pixel p : {Pixel{419, 139}, Pixel{395, 147}, Pixel{411, 163}, Pixel{411, 147}})
    EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
  // The shaft's line satisfies x + y = 558, and mirroring in it swaps the coordinates. The barb
  // (395, 147) goes to (558 - 147, 558 - 395) = (411, 163), the other barb, while the tip (419,
  // 139) stays where it is.
  for (Pixel p : lit) {
    // Mirror in the shaft's line x - 319 = 239 - y: (x, y) -> (558 - y, 558 - x).
    EXPECT_TRUE(lit.count({558 - p.second, 558 - p.first})) << p.first << "," << p.second;
  }
}

// ---------------------------------------------------------------------------
// Boxes
// ---------------------------------------------------------------------------

TEST_F(GfxTest, ScreenBoxIncludesBothCornersAndKeepsTheColour) {
  setcolor(4);
  // Three columns by two rows, six pixels, since both corners belong to the box. The drawing
  // colour must survive the call, unlike with DrawScreenBox3D, which leaves it at 0.
  DrawScreenBox(10, 20, 12, 21);
  EXPECT_EQ(getcolor(), 4);
  PixelSet expected;
  for (int y = 20; y <= 21; y++)
    for (int x = 10; x <= 12; x++) expected.insert({x, y});
  EXPECT_EQ(Lit(), expected);
  EXPECT_EQ(FramePixel(12, 21), 4);
}

// One pixel of a raised box and the colour wanted there: 15 on the lit top and left edges, 8 on
// the shaded bottom and right edges, 7 on the face and 0 outside the box.
struct BevelCase {
  int x, y, colour;
};

TEST_F(GfxTest, RaisedBoxHasAOnePixelBevelUpToTwentyWide) {
  setcolor(4);
  // The 20 is the difference between the corners, so the box covers columns 0 to 20. The cases
  // also settle who owns the shared corners: (20, 0) and (0, 100) are light, (20, 100) is dark.
  DrawScreenBox3D(0, 0, 20, 100);
  EXPECT_EQ(getcolor(), 0);
  const std::vector<BevelCase> cases = {
      {0, 0, 15},   {10, 0, 15},  {20, 0, 15}, {0, 50, 15},  {0, 100, 15}, {20, 50, 8},
      {10, 100, 8}, {20, 100, 8}, {1, 1, 7},   {1, 50, 7},   {19, 50, 7},  {10, 99, 7},
      {19, 99, 7},  {10, 50, 7},  {21, 50, 0}, {10, 101, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FramePixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(GfxTest, RaisedBoxHasATwoPixelBevelWhenLarger) {
  // One unit wider than the box before, which is enough for a second ring. The inner ring repeats
  // the outer one's corner rule: (20, 1) and (1, 99) are light, (20, 99) is dark, and the face
  // starts at (2, 2).
  DrawScreenBox3D(0, 0, 21, 100);
  const std::vector<BevelCase> cases = {
      {0, 0, 15},  {21, 0, 15}, {0, 100, 15}, {21, 100, 8}, {21, 50, 8}, {10, 100, 8},
      {1, 1, 15},  {10, 1, 15}, {20, 1, 15},  {1, 50, 15},  {1, 99, 15}, {20, 50, 8},
      {10, 99, 8}, {20, 99, 8}, {2, 2, 7},    {19, 98, 7},  {10, 50, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(FramePixel(c.x, c.y), c.colour) << c.x << "," << c.y;
  // Both directions must exceed 20: a box 100 wide and 20 high keeps 1 pixel.
  ClearScreen();
  // With a single-pixel bevel (1, 1) and (99, 19) already belong to the face. A second ring would
  // make them 15 and 8.
  DrawScreenBox3D(0, 0, 100, 20);
  EXPECT_EQ(FramePixel(1, 1), 7);
  EXPECT_EQ(FramePixel(99, 19), 7);
}

// ---------------------------------------------------------------------------
// Pointer and exclusive-or
// ---------------------------------------------------------------------------

TEST_F(GfxTest, PointerDrawnTwiceRestoresTheFrame) {
  // A busy background: stripes in every colour and a box.
  for (int y = 0; y < ScreenHeight; y++) {
    // The stripes give the pointer sixteen different colours to invert, so a pointer that painted
    // over the frame instead of combining with it could not restore it by drawing again.
    setcolor(y % 16);
    line(0, y, ScreenWidth - 1, y);
  }
  DrawScreenBox3D(300, 220, 340, 260);
  // The copy holds the frame row by row, one byte a pixel, so (x, y) is found at y * ScreenWidth +
  // x.
  std::vector<uint8_t> before(FramePixels(), FramePixels() + ScreenWidth * ScreenHeight);
  // The centre shows the whole pointer. At the other three places part of it falls off the screen,
  // and the part that is cut must be the same in both drawings or the second would not undo the
  // first.
  for (Pixel at : {Pixel{319, 239}, Pixel{0, 0}, Pixel{639, 479}, Pixel{5, 470}}) {
    PointerX = at.first;
    PointerY = at.second;
    DrawPointer();
    EXPECT_EQ(getcolor(), 14);
    if (at == Pixel{319, 239}) {
      // The two strokes cross at the pointer's position. That pixel is inverted by both, and v ^
      // 14 ^ 14 is v, so it keeps its colour. The strokes end 15 pixels away, at 304 and 334, and
      // column 303 is already untouched.
      EXPECT_EQ(FramePixel(319, 239), before[239 * ScreenWidth + 319]);  // covered twice
      EXPECT_EQ(FramePixel(304, 224), before[224 * ScreenWidth + 304] ^ 14);
      EXPECT_EQ(FramePixel(334, 224), before[224 * ScreenWidth + 334] ^ 14);
      EXPECT_EQ(FramePixel(303, 224), before[224 * ScreenWidth + 303]);
    }
    DrawPointer();
    EXPECT_EQ(0, std::memcmp(before.data(), FramePixels(), before.size()))
        << "at " << at.first << "," << at.second;
  }
  // The write mode is back to copying.
  setcolor(3);
  // The pixel is drawn twice on purpose. It holds 0 here, so one exclusive-or with 3 would also
  // give 3 and look like a copy; a second would bring back 0, while copying leaves 3.
  line(0, 0, 0, 0);
  line(0, 0, 0, 0);
  EXPECT_EQ(FramePixel(0, 0), 3);
}

// ---------------------------------------------------------------------------
// Lines and clipping
// ---------------------------------------------------------------------------

__extension__ typedef __int128 Wide;

// Division in C++ drops the fraction toward zero, so a quotient with a remainder and operands of
// unlike sign comes out one too high for a floor. For -7 and 2 it gives -3, and the correction
// makes it -4. The divisor must not be zero.
Wide FloorDivW(Wide n, Wide d) {
  Wide q = n / d;
  if ((n % d != 0) && ((n < 0) != (d < 0))) q--;
  return q;
}

// The line's pixels on the screen, found column by column (or row by row on
// steep lines): for each major coordinate the nearest minor coordinate, with
// halves rounded away from the start, in 128-bit arithmetic.
PixelSet ReferenceLine(int x1, int y1, int x2, int y2) {
  PixelSet s;
  // The ends may lie as far apart as INT_MIN and INT_MAX. Their distance, 2^32 - 1, does not fit
  // an int, and twice the product of two such distances does not fit 64 bits, so everything is
  // widened before subtracting.
  Wide dx = Wide{x2} - x1, dy = Wide{y2} - y1;
  Wide ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  bool xMajor = ax >= ay;
  // A single point has to leave here, because the rounding below divides by twice the major
  // length, which would be zero.
  if (ax == 0 && ay == 0) {
    if (x1 >= 0 && x1 < ScreenWidth && y1 >= 0 && y1 < ScreenHeight) s.insert({x1, y1});
    return s;
  }
  // The loop visits the screen's columns or rows, not the line's own steps, so a line of four
  // thousand million pixels costs at most 640 rounds.
  int limit = xMajor ? ScreenWidth : ScreenHeight;
  Wide a0 = xMajor ? x1 : y1, b0 = xMajor ? y1 : x1;
  Wide da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  for (int a = 0; a < limit; a++) {
    // The distance travelled from the start, positive in the line's own direction. Columns before
    // the start give a negative t and those past the end exceed the length; both are skipped.
    Wide t = (Wide{a} - a0) * (da < 0 ? -1 : 1);
    if (t < 0 || t > (da < 0 ? -da : da)) continue;
    Wide absDa = da < 0 ? -da : da, absDb = db < 0 ? -db : db;
    // Rounds t * absDb / absDa to the nearest whole number, halves upward. On the line from (10,
    // 10) to (20, 13) column 15 has t = 5, and (2 * 5 * 3 + 10) / 20 is 2, so the pixel is (15,
    // 12).
    Wide k = FloorDivW(2 * t * absDb + absDa, 2 * absDa);
    // The sign is applied after rounding, so a half goes away from the start whether the line
    // rises or falls.
    Wide b = b0 + (db < 0 ? -k : k);
    int other = xMajor ? ScreenHeight : ScreenWidth;
    if (b < 0 || b >= other) continue;
    if (xMajor)
      s.insert({a, static_cast<int>(b)});
    else
      s.insert({static_cast<int>(b), a});
  }
  return s;
}

// The same line stepped from end to end in 64-bit arithmetic, keeping the
// pixels on the screen. Only for lines of moderate length.
PixelSet SteppedLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  PixelSet s;
  int64_t dx = x2 - x1, dy = y2 - y1, ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int64_t x = x1, y = y1;
  auto keep = [&] {
    if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight)
      s.insert({static_cast<int>(x), static_cast<int>(y)});
  };
  if (ax >= ay) {
    // On the line from (10, 10) to (20, 13) err starts at 10 and gains 6 a step. After the second
    // pixel it is 22, reaches 20, drops to 2 and moves y, so (12, 11) follows (11, 10). Starting
    // at half a step makes the minor coordinate round to the nearest row, halves away from the
    // start, as ReferenceLine does.
    int64_t err = ax;  // error doubled, starting half a step in
    // Walks the whole length, off-screen parts included, and includes both ends. A zero-length
    // line makes one round and keeps its one pixel.
    for (int64_t i = 0; i <= ax; i++) {
      keep();
      err += 2 * ay;
      if (err >= 2 * ax) {
        err -= 2 * ax;
        y += sy;
      }
      x += sx;
    }
  } else {
    int64_t err = ay;
    for (int64_t i = 0; i <= ay; i++) {
      keep();
      err += 2 * ax;
      if (err >= 2 * ay) {
        err -= 2 * ay;
        x += sx;
      }
      y += sy;
    }
  }
  return s;
}

struct LineCase {
  int x1, y1, x2, y2;
};

TEST_F(GfxTest, LinesOnTheScreenMatchTheSteppedLine) {
  // One line appears in both directions because direction matters. From (10, 10) to (20, 13)
  // column 15 rounds 1.5 up to row 12; drawn back from (20, 13) the same half is counted from the
  // other end and gives row 11.
  const std::vector<LineCase> cases = {
      {0, 0, 639, 479}, {639, 0, 0, 479},     {10, 10, 20, 13},     {20, 13, 10, 10},
      {5, 5, 5, 400},   {0, 479, 639, 479},   {100, 100, 101, 300}, {300, 200, 310, 205},
      {7, 7, 7, 7},     {319, 239, 419, 255},
  };
  for (const auto& c : cases) {
    ClearScreen();
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Lit(), SteppedLine(c.x1, c.y1, c.x2, c.y2))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(GfxTest, LinesFarOutsideAreClippedToTheirOwnPixels) {
  // The distance from -big to big is 2^31, one more than an int can hold, so clipping has to
  // compute differences in a wider type.
  const int big = 1 << 30;
  // The list mixes lines that cross the screen, lines that graze a corner and lines that miss it.
  // For a miss, such as (2000, 2000) to (3000, 3000), the expected set is empty.
  const std::vector<LineCase> moderate = {
      {-5000, -3000, 5000, 4000}, {-100, 240, 800, 240},    {320, -1000, 320, 2000},
      {-300, 900, 900, -300},     {-1000, 10, 2000, 20},    {700, 100, -50, 130},
      {-20, -20, 700, 500},       {639, -1, 0, 480},        {-4000, 479, 4000, 478},
      {-1, -1, 640, 480},         {2000, 2000, 3000, 3000}, {-50, -2000, 100, 3000},
      {700, -100, 500, 600},      {-7, 13, 2, 1000},        {650, 470, 630, -9},
      {600, -100, 700, 600},      {100, 600, -100, -50},
  };
  for (const auto& c : moderate) {
    ClearScreen();
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Lit(), SteppedLine(c.x1, c.y1, c.x2, c.y2))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  const std::vector<LineCase> far = {
      {-big, -big, big, big},         {-big, 240, big, 240},
      {big, -big, -big, big},         {320, -big, 320, big},
      {-big, 100, 300, 200},          {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MIN, 0, INT_MAX, 479},     {0, INT_MAX, 639, INT_MIN},
      {-big, -big + 3, big, big - 7}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {-big, big, -big + 1, -big},    {100, 100, big, 101},
  };
  for (const auto& c : far) {
    ClearScreen();
    line(c.x1, c.y1, c.x2, c.y2);
    // Clipping must not move the line: its pixels are those of the unclipped line between the
    // original ends. Restarting the steps from a rounded entry point at the border would shift
    // some of them by one.
    PixelSet expected = ReferenceLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Lit(), expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  // The reference agrees with stepping where stepping is affordable.
  for (const auto& c : moderate)
    EXPECT_EQ(ReferenceLine(c.x1, c.y1, c.x2, c.y2), SteppedLine(c.x1, c.y1, c.x2, c.y2));
}

TEST_F(GfxTest, FarLinesThroughTheScreenStillCrossIt) {
  line(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30);  // the diagonal x = y
  for (int i = 0; i < ScreenHeight; i++) EXPECT_NE(FramePixel(i, i), 0) << i;
  // With the loop above this allows no pixel off the diagonal: 480 rows, one pixel in each.
  EXPECT_EQ(Lit().size(), size_t{ScreenHeight});
}

// Freedoom's levels drawn through the transform, for views near and far: the
// frame holds exactly the pixels of each line between the transformed ends,
// as the reference computes them.
TEST_F(GfxTest, FreedoomLevelLinesMatchTheReferenceInEveryView) {
  if (access(FREEDOOM_WAD, R_OK) != 0) GTEST_SKIP() << "no Freedoom IWAD";
  // The loaded level and the open WAD files are globals too, and SetUp does not touch them, so
  // both are cleared before this test opens its own.
  ForgetLevelData();
  CloseWadFiles();
  OpenMainWad(FREEDOOM_WAD);
  for (int level : {1, 8}) {
    ReadLevelData(1, static_cast<int16_t>(level));
    // Without line definitions both the frame and the expected set would be empty, and the
    // comparison would pass without testing anything.
    ASSERT_GT(TheLevel.NumLineDefs, 0);
    const int midX = (TheLevel.MinX + TheLevel.MaxX) / 2,
              midY = (TheLevel.MinY + TheLevel.MaxY) / 2;
    struct View {
      int origX, origY, scale;
    };
    // The views run from the level's middle, through one of its corners, to origins at the ends of
    // the 16-bit range, where transformed ends lie far off the screen.
    const std::vector<View> views = {{midX, midY, 10},
                                     {midX, midY, 1},
                                     {TheLevel.MinX, TheLevel.MaxY, 1},
                                     {midX + 300, midY - 200, 3},
                                     {32767, -32768, 1},
                                     {-32768, 32767, 20}};
    for (const View& v : views) {
      OrigX = v.origX;
      OrigY = v.origY;
      Scale = v.scale;
      ClearScreen();
      PixelSet expected;
      for (int i = 0; i < TheLevel.NumLineDefs; i++) {
        const LineDef& ld = TheLevel.LineDefs[i];
        // A line definition naming a vertex that does not exist has no ends to draw. It is left
        // out of the frame and of the expected set alike.
        if (ld.start < 0 || ld.start >= TheLevel.NumVertexes || ld.end < 0 ||
            ld.end >= TheLevel.NumVertexes)
          continue;
        const Vertex &a = TheLevel.Vertexes[ld.start], &b = TheLevel.Vertexes[ld.end];
        DrawMapLine(a.x, a.y, b.x, b.y);
        // The transform, written out: truncating division toward zero.
        auto sx = [&](int x) { return (x - v.origX) / v.scale + 319; };
        auto sy = [&](int y) { return (v.origY - y) / v.scale + 239; };
        PixelSet one = ReferenceLine(sx(a.x), sy(a.y), sx(b.x), sy(b.y));
        // Lines share vertexes and may overlap. The set merges their pixels, and in copy mode a
        // pixel drawn twice stays lit, so the order of the lines does not matter.
        expected.insert(one.begin(), one.end());
      }
      EXPECT_EQ(Lit(), expected) << "E1M" << level << " at " << v.origX << "," << v.origY
                                 << " scale " << v.scale;
    }
    ForgetLevelData();
  }
  CloseWadFiles();
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

TEST_F(GfxTest, TextPaintsGlyphPixelsOnly) {
  // A background other than black shows whether text paints its cells: a filled cell would leave
  // pixels that are neither 14 nor 1. Three characters of 8 by 8 span columns 100 to 123 and rows
  // 50 to 57.
  FillFrame(1);
  setcolor(14);
  outtextxy(100, 50, "Hg@");
  int glyph = 0;
  for (int y = 0; y < ScreenHeight; y++)
    for (int x = 0; x < ScreenWidth; x++) {
      uint8_t p = FramePixel(x, y);
      if (p == 14) {
        glyph++;
        EXPECT_TRUE(x >= 100 && x < 124 && y >= 50 && y < 58) << x << "," << y;
      } else {
        EXPECT_EQ(p, 1) << x << "," << y;
      }
    }
  EXPECT_GT(glyph, 30);
  EXPECT_LT(glyph, 3 * 40);  // far from filled cells
}

TEST_F(GfxTest, FontGlyphsAreDistinctAndSpaced) {
  // Every printable character draws something (but the space), no two
  // look alike, and column 7 stays clear so neighbours never touch.
  // Each glyph's cell as a string of its pixels (a set of byte vectors meets a
  // false warning of GCC 12 at -O3).
  std::set<std::string> seen;
  for (int c = 32; c <= 126; c++) {
    ClearScreen();
    char s[2] = {static_cast<char>(c), 0};
    outtextxy(0, 0, s);
    std::string cell;
    int lit = 0;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        // Colours become bytes of the string, zeros included, so it is 64 long for every character
        // and two cells are equal only when all their pixels are.
        cell.push_back(char(FramePixel(x, y)));
        lit += FramePixel(x, y) != 0;
      }
    // Counts the whole frame against the cell; a difference means that the glyph reached beyond
    // its 8 by 8 pixels.
    EXPECT_EQ(Lit().size(), size_t(lit)) << "'" << char(c) << "' draws outside its cell";
    if (c == ' ')
      EXPECT_EQ(lit, 0);
    else
      EXPECT_GT(lit, 0) << "'" << char(c) << "'";
    EXPECT_TRUE(seen.insert(cell).second) << "'" << char(c) << "' looks like another glyph";
    for (int y = 0; y < 8; y++) EXPECT_EQ(FramePixel(7, y), 0) << "'" << char(c) << "'";
  }
}

TEST_F(GfxTest, TextIsClippedAtEveryEdge) {
  // Near INT_MAX the position of the next character no longer fits an int, and INT_MIN is as far
  // off the other way. Neither may disturb the drawing.
  const std::vector<Pixel> places = {{-4, -4},          {636, 476},   {-100, 200},
                                     {639, 0},          {0, 479},     {INT_MIN, INT_MIN},
                                     {INT_MAX - 3, 10}, {10, INT_MAX}};
  for (Pixel at : places) {
    ClearScreen();
    outtextxy(at.first, at.second, "WWWW");
    for (Pixel p : Lit()) {
      // Pixels cut at an edge must not reappear at the opposite one: text starting at x 636 may
      // light columns 636 to 639 and none to their left.
      EXPECT_GE(p.first, at.first < 0 ? 0 : at.first);
      EXPECT_GE(p.second, at.second < 0 ? 0 : at.second);
    }
  }
  ClearScreen();
  outtextxy(-4, -4, "W");  // its right half and bottom half show
  EXPECT_FALSE(Lit().empty());
}

TEST_F(GfxTest, ScreenTextFormatsAndCutsLongTexts) {
  DrawScreenText(0, 0, "%d%s", 42, "x");
  ClearScreen();
  std::string reference = "42x";
  outtextxy(0, 100, reference.c_str());
  PixelSet ref = Lit();
  ClearScreen();
  DrawScreenText(0, 100, "%d%s", 42, "x");
  EXPECT_EQ(Lit(), ref);

  // 150 characters: the buffer keeps 119 and its terminator. Shifted left so
  // that the 119th character lands at x = 0 and the cut one would be at x = 8.
  std::string longText(150, 'H');
  ClearScreen();
  DrawScreenText(-118 * 8, 0, "%s", longText.c_str());
  PixelSet lit = Lit();
  EXPECT_FALSE(lit.empty());
  // Column 8 is where the 120th character would begin, so a lit pixel there would mean that the
  // text was cut too late.
  for (Pixel p : lit) EXPECT_LT(p.first, 8);
}

// ---------------------------------------------------------------------------
// Angles
// ---------------------------------------------------------------------------

TEST(ComputeAngle, CompassDirectionsComeOutOneShort) {
  // A full turn is 65536 units, so a quarter would be 16384 and a half 32768, which a signed
  // 16-bit number cannot hold; the results stop one short, at 16383 and 32767. Fractions are
  // dropped toward zero: (1000, 1) is about 10.4 and gives 10. No direction at all, (0, 0), gives
  // 0.
  struct Case {
    int dx, dy, angle;
  };
  const std::vector<Case> cases = {
      {1, 0, 0},    {0, 1, 16383},    {-1, 0, 32767},       {0, -1, -16383},
      {1, 1, 8191}, {-1, -1, -24575}, {1, -1, -8191},       {-1, 1, 24575},
      {0, 0, 0},    {1000, 1, 10},    {-32768, -1, -32767},
  };
  for (const auto& c : cases) EXPECT_EQ(ComputeAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

TEST(GfxMode, OpenAndCloseOnce) {
  headless::Reset();
  // These tests do without the fixture, so they close whatever is open themselves before looking
  // at GfxMode.
  TermGfx();
  EXPECT_EQ(GfxMode, 0);
  EXPECT_FALSE(headless::GraphicsOpen());
  InitGfx();
  EXPECT_EQ(GfxMode, 1);
  EXPECT_TRUE(headless::GraphicsOpen());
  EXPECT_EQ(getcolor(), 15);
  EXPECT_TRUE(Lit().empty());  // a fresh screen is black
  TermGfx();
  EXPECT_EQ(GfxMode, 0);
  EXPECT_FALSE(headless::GraphicsOpen());
  TermGfx();  // harmless a second time
  EXPECT_EQ(GfxMode, 0);
}

TEST(GfxMode, ClearScreenBlanksEverything) {
  headless::Reset();
  InitGfx();
  FillFrame(9);
  ClearScreen();
  EXPECT_TRUE(Lit().empty());
  TermGfx();
}

TEST(GfxModeDeathTest, FailureToOpenIsAGraphicsError) {
  headless::Reset();
  TermGfx();
  // The block runs in a child process, and EXPECT_EXIT matches the child's standard error only.
  // The dup2 sends standard output there too, so the message is seen whichever stream it is
  // written to.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        headless::SetOpenFailure("no display here");
        InitGfx();
      },
      testing::ExitedWithCode(5),
      "Program Error: \\*\\*\\* graphics error: Graphics hardware not detected \\(no display "
      "here\\) \\*\\*\\*");
  // The child's InitGfx cannot change this process, where the screen was closed before the test
  // began.
  EXPECT_EQ(GfxMode, 0);
}

}  // namespace
