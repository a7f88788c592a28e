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

// What a row does while a drawing is under way (editor/drawing.cpp): it acts
// as at any other time; it is refused with a beep, being a key that would
// change the level or the mode, or leave the editor; or it is one of the
// drawing's own rows, which are tried before every other row then and
// never at any other time.
enum class WhileDrawing : uint8_t { Acts, Refused, Only };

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
  WhileDrawing drawing = WhileDrawing::Acts;
};

// The rows, in the order they are tried.
std::span<const EditorKey> EditorKeys();

// Handles one key: the first row that matches it and whose condition holds
// acts; a key that no row takes beeps. While a drawing is under way the
// drawing's rows come first, and a key of a refused row beeps. False when
// the editor ends.
bool HandleKey(uint16_t key);

// While Ins or the left button holds an object, the loop calls this on every
// pass, before the map is redrawn: the object follows the pointer as the
// current mode moves it, and the level counts as changed.
void DragCurrentObject();
