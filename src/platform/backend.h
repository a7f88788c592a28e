// What the platform layer's shared code (frame, drawing, mouse driver logic,
// key codes) and the display backends share: the table of the backend's entry
// points (display_module.h), and the frame, palette, font and key tables the
// backends draw and translate with. Nothing outside src/platform/ includes
// this header.
#pragma once

#include <cstdint>

#include "platform/display_module.h"

namespace platform {

// Bumped by every drawing operation, so that a backend can tell whether the
// frame changed since it last showed it.
extern uint32_t FrameGeneration;
// The frame itself, ScreenWidth * ScreenHeight colour indices.
uint8_t* FrameBuffer();

// The standard 16-colour palette as 0xRRGGBB.
inline constexpr uint32_t Palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The 8x8 font: 8 rows per character, the leftmost pixel in the top bit.
struct FontRows {
  uint8_t rows[256][8];
};
extern const FontRows Font;

// The key code a US PC keyboard gives for the character `c` typed on it
// (shifted characters with the scan code of their key, control characters as
// Ctrl with the letter); 0 when no key types it.
uint16_t KeyCodeForChar(unsigned char c);
// The character Shift gives on the US key that types `c` unshifted (`c` itself
// where Shift changes nothing or no such key exists).
unsigned char ShiftedCharacter(unsigned char c);

// Calls the hook set by SetKeyWaitHook, if any: for backends while they wait.
void KeyWaitTick();

// Shows minus hides since the last reset of the mouse driver.
int MouseShowBalance();
// Back to the state after start-up: counter -1 (hidden), balance 0.
void ResetMouseDriver();

}  // namespace platform
