// The map display. (Skeleton: to be built.)
#include "varnel.h"

void DrawMap() { RedrawMap = 0; }
