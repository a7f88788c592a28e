// The help screen. (Skeleton: to be built.)
#include "varnel.h"

void DisplayHelp() {}
