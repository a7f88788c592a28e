// The mouse services. (Skeleton: to be built.)
#include "varnel.h"

void CheckMouseDriver() { UseMouse = 0; }
void ShowMousePointer() {}
void HideMousePointer() {}
void GetMouseCoords(int*, int*, int*) {}
void SetMouseCoords(int, int) {}
