// Menus and number input. (Skeleton: to be built.)
#include "varnel.h"

void DisplayMenuText(int, int, int, const char*) {}
int DisplayMenuArray(int, int, const char*, int, const char*[]) { return 0; }
int DisplayMenu(int, int, const char*, ...) { return 0; }
int DisplayThingsMenu(int, int, const char*, ...) { return -1; }
int InputIntegerValue(int, int, int, int, int) { return -32768; }
void NotImplemented() {}
