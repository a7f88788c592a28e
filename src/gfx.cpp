// The graphics layer. (Skeleton: to be built.)
#include "varnel.h"

int GfxMode = 0;

void InitGfx() {}
void TermGfx() {}
void ClearScreen() {}
void DrawMapLine(int, int, int, int) {}
void DrawMapVector(int, int, int, int) {}
void DrawScreenLine(int, int, int, int) {}
void DrawScreenBox(int, int, int, int) {}
void DrawScreenBox3D(int, int, int, int) {}
void DrawScreenText(int, int, const char*, ...) {}
void DrawPointer() {}
// The result is 0 whatever the two arguments are, (0, 0) included.
int ComputeAngle(int, int) { return 0; }
// Map units pass through unchanged, as in MapToScreenY: neither OrigX nor Scale enters, so map x
// 100 gives screen x 100.
int MapToScreenX(int mapX) { return mapX; }
int MapToScreenY(int mapY) { return mapY; }
