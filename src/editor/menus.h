// Menus, number entry and the texture and flat chooser.
#pragma once

void DisplayMenuText(int x0, int y0, int line, const char* text);
int DisplayMenuArray(int x0, int y0, const char* menutitle, int numitems, const char* menustr[]);
int DisplayMenu(int x0, int y0, const char* menutitle, ...);        // texts, then nullptr
int DisplayThingsMenu(int x0, int y0, const char* menutitle, ...);  // types, then 0
int DisplayThingsMenuArray(int x0, int y0, const char* menutitle, int numtypes, const int types[]);
// Number entry: gives the value entered, from minv to maxv, or InputCancelled
// for Esc. No magnitude above 32749 can be typed, so whatever the limits only
// a default of -32768 entered unchanged gives the same number, and then the
// field it came from keeps its value either way.
inline constexpr int InputCancelled = -32768;
int InputIntegerValue(int x0, int y0, int minv, int maxv, int defv);
// The chooser of a wall texture (`flat` false) or a flat: stores the chosen
// name in `name` and returns true, or returns false and changes nothing.
bool InputTextureName(int x0, int y0, const char* title, bool flat, char name[8]);
void NotImplemented();
