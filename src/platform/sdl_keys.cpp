// Key codes for SDL key presses, as a US PC keyboard's BIOS gives them: the
// scan code in the high byte and the character in the low byte. Characters
// come from the key's symbol in the user's layout and take the scan code of
// the US key that types them (the table shared with the headless script);
// keys whose symbol is not ASCII fall back to the US key at that position.
#include "platform/sdl_keys.h"

#include "platform/backend.h"
#include "platform/platform.h"

namespace sdlkeys {
namespace {

uint16_t Scan(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

// The US character at a key position, unshifted; 0 where there is none.
unsigned char UsCharacterAt(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<unsigned char>('a' + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<unsigned char>('1' + (sc - SDL_SCANCODE_1));
  switch (sc) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_MINUS:
      return '-';
    case SDL_SCANCODE_EQUALS:
      return '=';
    case SDL_SCANCODE_LEFTBRACKET:
      return '[';
    case SDL_SCANCODE_RIGHTBRACKET:
      return ']';
    case SDL_SCANCODE_BACKSLASH:
      return '\\';
    case SDL_SCANCODE_NONUSBACKSLASH:
      return '\\';
    case SDL_SCANCODE_SEMICOLON:
      return ';';
    case SDL_SCANCODE_APOSTROPHE:
      return '\'';
    case SDL_SCANCODE_GRAVE:
      return '`';
    case SDL_SCANCODE_COMMA:
      return ',';
    case SDL_SCANCODE_PERIOD:
      return '.';
    case SDL_SCANCODE_SLASH:
      return '/';
    default:
      return 0;
  }
}

// Function keys F1 to F10 (scan 3B to 44) and F11, F12 (85, 86), with the
// codes Shift, Ctrl and Alt give them.
uint16_t FunctionKey(int n, bool shift, bool ctrl, bool alt) {
  if (n <= 10) {
    uint8_t base = static_cast<uint8_t>(0x3B + n - 1);
    if (alt) return Scan(static_cast<uint8_t>(base + 0x2D));
    if (ctrl) return Scan(static_cast<uint8_t>(base + 0x23));
    if (shift) return Scan(static_cast<uint8_t>(base + 0x19));
    return Scan(base);
  }
  uint8_t base = static_cast<uint8_t>(0x85 + n - 11);
  if (alt) return Scan(static_cast<uint8_t>(base + 6));
  if (ctrl) return Scan(static_cast<uint8_t>(base + 4));
  if (shift) return Scan(static_cast<uint8_t>(base + 2));
  return Scan(base);
}

// The keypad: digits and point with Num Lock (or Shift without it), the
// cursor keys otherwise; Enter and the operators always.
uint16_t KeypadKey(SDL_Scancode sc, bool numbers, bool ctrl) {
  struct Pad {
    SDL_Scancode sc;
    uint8_t scan;
    char digit;
  };
  static constexpr Pad pads[] = {
      {SDL_SCANCODE_KP_7, 0x47, '7'},      {SDL_SCANCODE_KP_8, 0x48, '8'},
      {SDL_SCANCODE_KP_9, 0x49, '9'},      {SDL_SCANCODE_KP_4, 0x4B, '4'},
      {SDL_SCANCODE_KP_5, 0x4C, '5'},      {SDL_SCANCODE_KP_6, 0x4D, '6'},
      {SDL_SCANCODE_KP_1, 0x4F, '1'},      {SDL_SCANCODE_KP_2, 0x50, '2'},
      {SDL_SCANCODE_KP_3, 0x51, '3'},      {SDL_SCANCODE_KP_0, 0x52, '0'},
      {SDL_SCANCODE_KP_PERIOD, 0x53, '.'},
  };
  switch (sc) {
    case SDL_SCANCODE_KP_ENTER:
      return ctrl ? 0x1C0A : KeyEnter;
    case SDL_SCANCODE_KP_DIVIDE:
      return 0x352F;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 0x372A;
    case SDL_SCANCODE_KP_MINUS:
      return 0x4A2D;
    case SDL_SCANCODE_KP_PLUS:
      return 0x4E2B;
    default:
      break;
  }
  for (const Pad& p : pads)
    if (p.sc == sc) return numbers ? static_cast<uint16_t>(p.scan << 8 | p.digit) : Scan(p.scan);
  return 0;
}

}  // namespace

uint16_t Translate(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod) {
  const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
  const bool caps = mod & KMOD_CAPS, num = mod & KMOD_NUM;

  if (uint16_t pad = KeypadKey(scancode, num != shift, ctrl)) return pad;

  switch (sym) {
    case SDLK_ESCAPE:
      return KeyEsc;
    case SDLK_RETURN:
      return ctrl ? 0x1C0A : KeyEnter;
    case SDLK_TAB:
      return shift ? KeyShiftTab : KeyTab;
    case SDLK_BACKSPACE:
      return ctrl ? 0x0E7F : KeyBackspace;
    case SDLK_UP:
      return ctrl ? 0x8D00 : KeyUp;
    case SDLK_DOWN:
      return ctrl ? 0x9100 : KeyDown;
    case SDLK_LEFT:
      return ctrl ? 0x7300 : KeyLeft;
    case SDLK_RIGHT:
      return ctrl ? 0x7400 : KeyRight;
    case SDLK_HOME:
      return ctrl ? 0x7700 : KeyHome;
    case SDLK_END:
      return ctrl ? 0x7500 : KeyEnd;
    case SDLK_PAGEUP:
      return ctrl ? 0x8400 : KeyPgUp;
    case SDLK_PAGEDOWN:
      return ctrl ? 0x7600 : KeyPgDn;
    case SDLK_INSERT:
      return KeyIns;
    case SDLK_DELETE:
      return KeyDel;
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return FunctionKey(sym - SDLK_F1 + 1, shift, ctrl, alt);
  if (sym == SDLK_F11 || sym == SDLK_F12)
    return FunctionKey(sym == SDLK_F11 ? 11 : 12, shift, ctrl, alt);

  // Character keys: the layout's character where it is ASCII, else the US
  // character at that position.
  unsigned char c = 0;
  if (sym >= 32 && sym <= 126)
    c = static_cast<unsigned char>(sym);
  else
    c = UsCharacterAt(scancode);
  if (c == 0) return 0;
  if (c == ' ') return KeySpace;
  const bool letter = c >= 'a' && c <= 'z';
  const uint16_t plain = platform::KeyCodeForChar(c);
  if (plain == 0) return 0;
  if (alt) {
    if (letter) return static_cast<uint16_t>(plain & 0xFF00);
    if (c >= '1' && c <= '9') return Scan(static_cast<uint8_t>(0x78 + (c - '1')));
    if (c == '0') return 0x8100;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return 0;
  }
  if (ctrl) {
    if (letter) return platform::KeyCodeForChar(static_cast<unsigned char>(c - 'a' + 1));
    switch (c) {
      case '[':
        return 0x1A1B;
      case ']':
        return 0x1B1D;
      case '\\':
        return 0x2B1C;
      case '-':
        return 0x0C1F;
      case '2':
        return 0x0300;
      case '6':
        return 0x071E;
      default:
        return 0;
    }
  }
  if (letter)
    return platform::KeyCodeForChar(shift != caps ? static_cast<unsigned char>(c - 32) : c);
  if (shift) return platform::KeyCodeForChar(platform::ShiftedCharacter(c));
  return plain;
}

}  // namespace sdlkeys
