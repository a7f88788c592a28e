// The editing run behind the EDIT command. (Skeleton: to be built.)
#include "varnel.h"

void EditLevel(int16_t, int16_t, const char*) {}
