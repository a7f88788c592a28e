// The object property editors. (Skeleton: to be built.)
#include "varnel.h"

void EditThingInfo(int*, int*, int*) {}
void EditLineDefInfo() {}
void EditSideDefInfo() {}
void EditSectorInfo() {}
