// Test support for the headless screen: scripted keys and mouse states, a
// snapshot of the frame, and texts checked by rendering them again with the
// same font at the same place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace fixture {

// One scripted input: a key, the keys that type a text, or a mouse state.
struct Input {
  enum Kind { Key, Text, Mouse } kind;
  uint16_t key = 0;
  std::string text;
  int x = 0, y = 0, buttons = 0;
};
using Script = std::vector<Input>;

inline Script K(uint16_t code) { return {Input{Input::Key, code, {}}}; }
inline Script T(const std::string& text) { return {Input{Input::Text, 0, text}}; }
inline Script M(int x, int y, int buttons) { return {Input{Input::Mouse, 0, {}, x, y, buttons}}; }
inline Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Queues a script for the headless backend.
inline void Push(const Script& script) {
  for (const Input& in : script) {
    switch (in.kind) {
      case Input::Key:
        headless::PushKey(in.key);
        break;
      case Input::Text:
        headless::PushKeys(in.text);
        break;
      case Input::Mouse:
        headless::PushMouse(in.x, in.y, in.buttons);
        break;
    }
  }
}

// A copy of the live frame, one palette index a pixel.
using Frame = std::vector<uint8_t>;

inline Frame Snapshot() {
  const uint8_t* p = FramePixels();
  return Frame(p, p + ScreenWidth * ScreenHeight);
}

// The pixel at (x, y); 0 outside the screen.
inline uint8_t At(const Frame& frame, int x, int y) {
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return 0;
  return frame[size_t(y) * ScreenWidth + size_t(x)];
}

// Whether `frame` shows `text` in `colour` with its top-left corner at
// (x, y): every pixel of the glyphs, rendered with the same font at the same
// place, has that colour, and no other pixel of the text's cells has it,
// whatever the background. The live screen is used as the scratch frame and
// is cleared.
inline testing::AssertionResult TextAt(const Frame& frame, int x, int y, const std::string& text,
                                       int colour) {
  cleardevice();
  setcolor(15);
  outtextxy(x, y, text.c_str());
  int lit = 0, wrong = 0;
  for (int yy = y; yy < y + 8; yy++)
    for (int xx = x; xx < x + 8 * static_cast<int>(text.size()); xx++) {
      if (xx < 0 || yy < 0 || xx >= ScreenWidth || yy >= ScreenHeight) continue;
      bool glyph = FramePixel(xx, yy) != 0;
      lit += glyph;
      bool has = frame[size_t(yy) * ScreenWidth + size_t(xx)] == colour;
      if (glyph != has) wrong++;
    }
  cleardevice();
  if (lit == 0)
    return testing::AssertionFailure() << "the font draws nothing for \"" << text << "\"";
  if (wrong != 0)
    return testing::AssertionFailure()
           << wrong << " pixels differ from \"" << text << "\" in colour " << colour << " at (" << x
           << ", " << y << ")";
  return testing::AssertionSuccess();
}

// Renders `text` with the platform's font in `fg` on a plain `bg` cell row at
// (x, y) of the live frame and counts the pixels of those cells in which the
// snapshot differs: 0 when the snapshot shows exactly that text on that
// background. The rendered text must have ink, so that an empty font or an
// empty text can never compare equal by accident: -1 then.
inline int TextDiff(const Frame& shot, int x, int y, const std::string& text, int fg, int bg = 7) {
  const int w = 8 * static_cast<int>(text.size());
  setwritemode(CopyPut);
  setfillstyle(SolidFill, bg);
  bar(x, y, x + w - 1, y + 7);
  setcolor(fg);
  outtextxy(x, y, text.c_str());
  int diffs = 0, ink = 0;
  for (int py = y; py < y + 8; py++)
    for (int px = x; px < x + w; px++) {
      if (FramePixel(px, py) == fg) ink++;
      if (FramePixel(px, py) != At(shot, px, py)) diffs++;
    }
  return ink > 0 ? diffs : -1;
}

}  // namespace fixture
