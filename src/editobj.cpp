// Object picking, insertion and deletion. (Skeleton: to be built.)
#include "varnel.h"

void GetCurObject() {}
void InsertObject(int) {}
void DeleteObject(int, int) {}
