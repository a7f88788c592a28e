// The thing catalogue. (Skeleton: to be built.)
#include "varnel.h"

int GetThingColour(int16_t) { return 15; }
const char* GetThingName(int16_t) { return ""; }
const char* GetAngleName(int16_t) { return ""; }
const char* GetWhenName(int16_t) { return ""; }
