// The editor's keys: one table that the key handler reads in order and the
// help lists from, and the drag that Ins starts.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"

// How a row of the key table tells its key: by the character it types,
// whatever its scan code (Esc, Tab, Enter, the letters, the Ctrl letters),
// or by its scan code, whatever its character (F1, the arrows, Ins, Del).
// `alt` is a second character the row takes too, 0 for none.
struct KeyMatch {
  enum By : uint8_t { Char, Scan } by;
  uint8_t code, alt;
};
constexpr KeyMatch ByChar(int c, int alt = 0) {
  return {KeyMatch::Char, static_cast<uint8_t>(c), static_cast<uint8_t>(alt)};
}
constexpr KeyMatch ByScan(int scan) { return {KeyMatch::Scan, static_cast<uint8_t>(scan), 0}; }
constexpr bool KeyMatches(KeyMatch m, uint16_t key) {
  const int code = m.by == KeyMatch::Char ? CharCode(key) : ScanCode(key);
  return code == m.code || (m.alt != 0 && code == m.alt);
}

// Whether a key is one of the original editor's, or one added beyond them
// (the help lists these on its second page).
enum class KeyOrigin : uint8_t { Original, Added };

struct EditorKey {
  KeyMatch match;
  // The condition under which the row acts, nullptr for always. A key whose
  // condition fails goes on to the rows below it.
  bool (*when)();
  // What it does. False ends the editor.
  bool (*act)();
  const char* name;  // the key as the help names it
  const char* help;  // what it does, as the help says it
  KeyOrigin origin;
};

// The rows, in the order they are tried.
std::span<const EditorKey> EditorKeys();

// Handles one key: the first row that matches it and whose condition holds
// acts; a key that no row takes beeps. False when the editor ends.
bool HandleKey(uint16_t key);

// While Ins or the left button holds an object, the loop calls this on every
// pass, before the map is redrawn: the object follows the pointer as the
// current mode moves it, and the level counts as changed.
void DragCurrentObject();
