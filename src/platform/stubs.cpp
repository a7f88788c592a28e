// Placeholder platform services so that the program links while the real
// layer is built. (Skeleton: to be replaced by the platform layer.)
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform.h"

static uint8_t Frame[ScreenWidth * ScreenHeight];
void initgraph(int*, int*, const char*) {}
int graphresult() { return GfxOk; }
const char* grapherrormsg(int) { return "no display"; }
void closegraph() {}
void cleardevice() {}
void setlinestyle(int, unsigned, int) {}
void setbkcolor(int) {}
void settextstyle(int, int, int) {}
void setcolor(int) {}
int getcolor() { return 0; }
void setfillstyle(int, int) {}
void bar(int, int, int, int) {}
void line(int, int, int, int) {}
void outtextxy(int, int, const char*) {}
void setwritemode(int) {}
const uint8_t* FramePixels() { return Frame; }
uint8_t FramePixel(int, int) { return 0; }
bool KeyWaiting() { return false; }
uint16_t ReadKey() { return KeyEsc; }
void MouseInterrupt(MouseRegs* regs) { regs->ax = 0; }
void SpeakerTone(unsigned, unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
int ConsoleReadKey() {
  int c = std::getchar();
  return c == EOF ? 'q' : c;
}
