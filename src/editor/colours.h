// The colours of the standard 16-colour palette that the editor's map, boxes
// and help are drawn in.
#pragma once

inline constexpr int Black = 0;
inline constexpr int LightGrey = 7;
inline constexpr int DarkGrey = 8;
inline constexpr int LightGreen = 10;
inline constexpr int LightCyan = 11;
inline constexpr int Yellow = 14;
inline constexpr int White = 15;
