// The map editor loop. (Skeleton: to be built.)
#include "varnel.h"

void EditorLoop() {}
