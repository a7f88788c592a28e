// Key codes of a US PC keyboard for the characters typed on it: the scan code
// (PC set 1) of the key in the high byte, the character in the low byte. The
// SDL window and the headless script both turn characters into keys here, so
// the two always agree.
#include <array>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

struct KeyChar {
  unsigned char plain, shifted;
  uint8_t scan;
};

// The character keys of a US keyboard, unshifted and shifted.
constexpr KeyChar CharacterKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
};

constexpr std::array<uint16_t, 256> BuildTable() {
  std::array<uint16_t, 256> t{};
  for (const KeyChar& k : CharacterKeys) {
    t[k.plain] = static_cast<uint16_t>(k.scan << 8 | k.plain);
    t[k.shifted] = static_cast<uint16_t>(k.scan << 8 | k.shifted);
  }
  // Ctrl with a letter gives the letter's scan code and character 1 to 26.
  for (unsigned char c = 'a'; c <= 'z'; c++)
    t[c - 'a' + 1] = static_cast<uint16_t>((t[c] & 0xFF00) | (c - 'a' + 1));
  // Keys of their own (these take precedence over Ctrl-H, Ctrl-I, Ctrl-J, Ctrl-M).
  t['\b'] = KeyBackspace;
  t['\t'] = KeyTab;
  t['\r'] = KeyEnter;
  t['\n'] = KeyEnter;
  t[0x1B] = KeyEsc;
  t[0x7F] = 0x0E7F;  // Ctrl-Backspace
  return t;
}

constexpr std::array<uint16_t, 256> CharTable = BuildTable();
static_assert(CharTable['3'] == 0x0433 && CharTable['a'] == 0x1E61 && CharTable['A'] == 0x1E41);
static_assert(CharTable['-'] == 0x0C2D && CharTable['\r'] == KeyEnter &&
              CharTable[' '] == KeySpace);

}  // namespace

namespace {
void (*KeyWaitHook)() = nullptr;
}  // namespace

void SetKeyWaitHook(void (*hook)()) { KeyWaitHook = hook; }

namespace platform {
void KeyWaitTick() {
  if (KeyWaitHook) KeyWaitHook();
}

uint16_t KeyCodeForChar(unsigned char c) { return CharTable[c]; }

unsigned char ShiftedCharacter(unsigned char c) {
  for (const KeyChar& k : CharacterKeys)
    if (k.plain == c) return k.shifted;
  return c;
}
}  // namespace platform
