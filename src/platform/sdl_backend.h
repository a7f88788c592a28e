// The SDL2 backend's entry points, which sdl_module.cpp gathers in its
// display table: the window (sdl_window.cpp) and the speaker (sdl_audio.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace sdl {

bool OpenDisplay(std::string& error);
void CloseDisplay();
bool MousePresent();
void ReadMouse(int& x, int& y, int& buttons, bool& inside);
void PlaceMouse(int x, int y);
void SetPointerVisible(bool visible);
bool KeyWaiting();
uint16_t ReadKey();
bool KeyShifted();  // whether Shift was held for the key ReadKey gave last
void SpeakerTone(unsigned frequency, unsigned milliseconds);

}  // namespace sdl
