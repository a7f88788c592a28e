// Turning SDL key presses into the 16-bit key codes of a US PC keyboard.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdlkeys {

// The code of a key press with the modifiers in `mod` (SDL_Keymod bits); 0 for
// a key that gives no code of its own (a modifier alone, an unknown key).
uint16_t Translate(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);

}  // namespace sdlkeys
