// The mouse services, with the register interface of the DOS mouse driver.
// The pointer follows the driver's rule: an internal counter, the pointer
// visible while it is 0; hide decrements it, show increments it up to 0, and
// a reset sets it to -1 (hidden).
#include <algorithm>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {
int PointerCounter = -1;
int ShowBalance = 0;        // shows minus hides since the last reset
bool PointerInside = true;  // at the last position read
}  // namespace

namespace platform {
int MouseShowBalance() { return ShowBalance; }
void ResetMouseDriver() {
  PointerCounter = -1;
  ShowBalance = 0;
  PointerInside = true;
}
}  // namespace platform

void MouseInterrupt(MouseRegs* regs) {
  if (!regs) return;
  switch (regs->ax) {
    case 0:  // reset and status
      if (!backend::Display().mousePresent()) {
        regs->ax = 0;
        regs->bx = 0;
        return;
      }
      PointerCounter = -1;
      ShowBalance = 0;
      backend::Display().setPointerVisible(false);
      regs->ax = 0xFFFF;
      regs->bx = 3;  // number of buttons
      break;
    case 1:  // show the pointer
      ShowBalance++;
      if (PointerCounter < 0) PointerCounter++;
      backend::Display().setPointerVisible(PointerCounter == 0);
      break;
    case 2:  // hide the pointer
      ShowBalance--;
      if (PointerCounter > -32768) PointerCounter--;
      backend::Display().setPointerVisible(false);
      break;
    case 3: {  // position and buttons
      int x = 0, y = 0, buttons = 0;
      bool inside = true;
      backend::Display().readMouse(x, y, buttons, inside);
      PointerInside = inside;
      regs->cx = static_cast<uint16_t>(std::clamp(x, 0, ScreenWidth - 1));
      regs->dx = static_cast<uint16_t>(std::clamp(y, 0, ScreenHeight - 1));
      regs->bx = static_cast<uint16_t>(buttons & 7);
      break;
    }
    case 4: {  // place the pointer, confined to the screen
      int x = std::clamp<int>(static_cast<int16_t>(regs->cx), 0, ScreenWidth - 1);
      int y = std::clamp<int>(static_cast<int16_t>(regs->dx), 0, ScreenHeight - 1);
      backend::Display().placeMouse(x, y);
      break;
    }
    default:
      break;
  }
}

bool MouseInWindow() { return PointerInside; }
