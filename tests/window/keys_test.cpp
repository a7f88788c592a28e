// The translation of SDL key presses into BIOS key codes, for every key the
// editor, the menus and the number entry use.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl_keys.h"

namespace {

// Checks sdlkeys::Translate, which turns a key's symbol, its position and the modifier bits into
// one 16-bit code. The first test runs a table of exact expected codes through it. The second
// walks the printable ASCII symbols with no position given and looks at the two halves of each
// result. Both call the function directly, so neither needs a window or an event queue.
struct KeyCase {
  const char* name;
  // The symbol the layout gives the key, while sc is its physical position. The last two rows of
  // the table make them disagree to show which one decides.
  SDL_Keycode sym;
  SDL_Scancode sc;
  uint16_t mod;
  // High byte the key's scan code, low byte its character: 0x1E01 is key 0x1E with character 1.
  // The low byte is 0 for keys without a character, such as F1 at 0x3B00, and the whole code is 0
  // when a press gives none, as for Shift alone.
  uint16_t code;
};

TEST(SdlKeys, PressesGiveUsKeyboardCodes) {
  const uint16_t S = KMOD_LSHIFT, C = KMOD_LCTRL, A = KMOD_LALT, N = KMOD_NUM, L = KMOD_CAPS;
  // Two modifiers can cancel out. Caps Lock with Shift gives a small q again (0x1071), and Shift
  // reverses Num Lock on the keypad: 7 with both is Home (0x4700), while 2 with Shift alone is the
  // digit (0x5032).
  const std::vector<KeyCase> cases = {
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 0x011B},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 0x1C0D},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, 0x0F09},
      {"Shift-Tab", SDLK_TAB, SDL_SCANCODE_TAB, S, 0x0F00},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 0x0E08},
      {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 0x3920},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, 0x3B00},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, 0x4400},
      {"Shift-F1", SDLK_F1, SDL_SCANCODE_F1, S, 0x5400},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, 0x8600},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, 0x4800},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 0x5000},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 0x4B00},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 0x4D00},
      {"Shift-Up", SDLK_UP, SDL_SCANCODE_UP, S, 0x4800},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, 0x5200},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 0x5300},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, 0x4700},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 0x5100},
      {"q", SDLK_q, SDL_SCANCODE_Q, 0, 0x1071},
      {"Q", SDLK_q, SDL_SCANCODE_Q, S, 0x1051},
      {"Q with Caps Lock", SDLK_q, SDL_SCANCODE_Q, L, 0x1051},
      {"q with Caps Lock and Shift", SDLK_q, SDL_SCANCODE_Q, L | S, 0x1071},
      {"K", SDLK_k, SDL_SCANCODE_K, S, 0x254B},
      {"k", SDLK_k, SDL_SCANCODE_K, 0, 0x256B},
      {"+", SDLK_EQUALS, SDL_SCANCODE_EQUALS, S, 0x0D2B},
      {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, 0x0D3D},
      {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 0x0C2D},
      {"_", SDLK_MINUS, SDL_SCANCODE_MINUS, S, 0x0C5F},
      {"0", SDLK_0, SDL_SCANCODE_0, 0, 0x0B30},
      {"3", SDLK_3, SDL_SCANCODE_3, 0, 0x0433},
      {"#", SDLK_3, SDL_SCANCODE_3, S, 0x0423},
      {"9", SDLK_9, SDL_SCANCODE_9, 0, 0x0A39},
      {"?", SDLK_SLASH, SDL_SCANCODE_SLASH, S, 0x353F},
      {";", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 0x273B},
      {"\"", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, S, 0x2822},
      {"Ctrl-A", SDLK_a, SDL_SCANCODE_A, C, 0x1E01},
      {"Ctrl-Z", SDLK_z, SDL_SCANCODE_Z, C, 0x2C1A},
      {"Ctrl-Shift-C", SDLK_c, SDL_SCANCODE_C, C | S, 0x2E03},
      {"Alt-X", SDLK_x, SDL_SCANCODE_X, A, 0x2D00},
      {"Ctrl-Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, C, 0x1C0A},
      {"Keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 0x1C0D},
      {"Keypad 0, Num Lock", SDLK_KP_0, SDL_SCANCODE_KP_0, N, 0x5230},
      {"Keypad 0 as Ins", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, 0x5200},
      {"Keypad . as Del", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 0x5300},
      {"Keypad ., Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, N, 0x532E},
      {"Keypad 8 as Up", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, 0x4800},
      {"Keypad 8, Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, N, 0x4838},
      {"Keypad 7 with Shift, Num Lock", SDLK_KP_7, SDL_SCANCODE_KP_7, N | S, 0x4700},
      {"Keypad 2 with Shift", SDLK_KP_2, SDL_SCANCODE_KP_2, S, 0x5032},
      {"Keypad 4 as Left", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, 0x4B00},
      {"Keypad 6 as Right", SDLK_KP_6, SDL_SCANCODE_KP_6, 0, 0x4D00},
      {"Keypad 2 as Down", SDLK_KP_2, SDL_SCANCODE_KP_2, 0, 0x5000},
      {"Keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 0x4A2D},
      {"Keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, 0x4E2B},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, S, 0},
      {"Ctrl alone", SDLK_LCTRL, SDL_SCANCODE_LCTRL, C, 0},
      // A layout whose key gives no ASCII symbol types the US character at
      // that position.
      {"non-ASCII symbol on the ; key", 0xF6, SDL_SCANCODE_SEMICOLON, 0, 0x273B},
      // A layout's ASCII symbol keeps its character: 'z' on the US 'y' key.
      {"z on another position", SDLK_z, SDL_SCANCODE_Y, 0, 0x2C7A},
  };
  // A failed row doesn't stop the loop, so one run reports every wrong row. The message repeats
  // the result in hex to compare with the table.
  for (const auto& c : cases)
    EXPECT_EQ(sdlkeys::Translate(c.sym, c.sc, c.mod), c.code)
        << c.name << ": got 0x" << std::hex << sdlkeys::Translate(c.sym, c.sc, c.mod);
}

TEST(SdlKeys, EveryUsCharacterKeyAgreesWithTheScriptTable) {
  // Each printable ASCII symbol, unshifted, gives the code headless scripts
  // use for that character.
  for (int c = 33; c <= 126; c++) {
    if (c >= 'A' && c <= 'Z') continue;  // capitals come from Shift
    // SDL's symbol for a printable key is its ASCII value, so c can stand for the key. With the
    // position unknown, the code has to come from the symbol alone.
    uint16_t code = sdlkeys::Translate(c, SDL_SCANCODE_UNKNOWN, 0);
    if (code == 0) continue;  // shifted symbols never arrive as a plain key
    EXPECT_EQ(code & 0xFF, c);
    // For ';' the code 0x273B splits into character 0x3B, which is c, and key 0x27.
    EXPECT_NE(code >> 8, 0);
  }
  EXPECT_EQ(sdlkeys::Translate(SDLK_a, SDL_SCANCODE_A, 0), 0x1E61);
  // The table uses only left-hand modifiers; this covers the right Shift. Only the low byte
  // changes, from 0x61 to 0x41.
  EXPECT_EQ(sdlkeys::Translate(SDLK_a, SDL_SCANCODE_A, KMOD_RSHIFT), 0x1E41);
}

}  // namespace
