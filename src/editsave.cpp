// Saving the loaded level as a patch WAD. (Skeleton: to be built.)
#include "varnel.h"

void SaveLevelData(const char*) {}
