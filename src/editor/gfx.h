// The editor's graphics layer: opening and closing the screen, the
// map-to-screen transform of the current view and its inverse at the
// pointer, and the drawing primitives the editor uses.
#pragma once

#include <cstdint>

extern int GfxMode;

void InitGfx();
void TermGfx();
void ClearScreen();
void DrawMapLine(int mapXstart, int mapYstart, int mapXend, int mapYend);
void DrawMapVector(int mapXstart, int mapYstart, int mapXend, int mapYend);
void DrawScreenLine(int Xstart, int Ystart, int Xend, int Yend);
void DrawScreenBox(int Xstart, int Ystart, int Xend, int Yend);
void DrawScreenBox3D(int Xstart, int Ystart, int Xend, int Yend);
void DrawScreenText(int Xstart, int Ystart, const char* msg, ...)
    __attribute__((format(printf, 3, 4)));
void DrawPointer();
int ComputeAngle(int dx, int dy);
// The screen pixel at which the view's centre (OrigX, OrigY) is shown, and
// where the pointer starts.
inline constexpr int ScreenCentreX = 319;
inline constexpr int ScreenCentreY = 239;
// The map-to-screen transform for the current view: Scale map units to the
// pixel, map y upwards and screen y downwards.
int MapToScreenX(int mapX);
int MapToScreenY(int mapY);
// Its inverse at the pointer: the pointer's map position (picking, insertion
// and dragging all use it).
int16_t PointerMapX();
int16_t PointerMapY();
