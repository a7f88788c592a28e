// Menus, number entry and the texture and flat chooser.
#pragma once

#include <limits>

void DisplayMenuText(int x0, int y0, int line, const char* text);
int DisplayMenuArray(int x0, int y0, const char* menutitle, int numitems, const char* menustr[]);
int DisplayMenu(int x0, int y0, const char* menutitle, ...);        // texts, then nullptr
int DisplayThingsMenu(int x0, int y0, const char* menutitle, ...);  // types, then 0
int DisplayThingsMenuArray(int x0, int y0, const char* menutitle, int numtypes, const int types[]);
// Number entry: gives the value entered, from minv to maxv, or InputCancelled
// for Esc. Magnitudes up to 32768 can be typed, so that every 16-bit value
// can be entered; InputCancelled lies outside that range, so no value
// entered reads as Esc.
inline constexpr int InputCancelled = std::numeric_limits<int>::min();
int InputIntegerValue(int x0, int y0, int minv, int maxv, int defv);
// The chooser of a wall texture (`flat` false) or a flat: stores the chosen
// name in `name` and returns true, or returns false and changes nothing.
bool InputTextureName(int x0, int y0, const char* title, bool flat, char name[8]);
void NotImplemented();
