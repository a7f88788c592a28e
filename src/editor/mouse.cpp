/*
 * Every function here puts a request number, 0 to 4, in the first register and reads any answer
 * back from the same registers.
 */
#include "editor/mouse.h"

#include "platform/platform.h"
// The mouse services: one call of the mouse driver for each operation.

int UseMouse = 0;

void CheckMouseDriver() {
  MouseRegs regs{0, 0, 0, 0};
  MouseInterrupt(&regs);
  UseMouse = regs.ax == 0xFFFF ? 1 : 0;
}

void ShowMousePointer() {
  MouseRegs regs{1, 0, 0, 0};
  MouseInterrupt(&regs);
}

void HideMousePointer() {
  MouseRegs regs{2, 0, 0, 0};
  MouseInterrupt(&regs);
}

void GetMouseCoords(int* x, int* y, int* buttons) {
  MouseRegs regs{3, 0, 0, 0};
  MouseInterrupt(&regs);
  // A register of 0xFFFF comes out as -1, not 65535; a null pointer skips its value.
  if (x) *x = static_cast<int16_t>(regs.cx);
  if (y) *y = static_cast<int16_t>(regs.dx);
  if (buttons) *buttons = regs.bx;
}

void SetMouseCoords(int x, int y) {
  // Only the low 16 bits are passed, so -1 goes as 0xFFFF.
  MouseRegs regs{4, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
  MouseInterrupt(&regs);
}
