// Varnel's platform layer: the drawing, keyboard, mouse, speaker and console
// functions the prompt and the editor call, in the calling conventions of the
// PC graphics and mouse services (BGI-style drawing calls on a 640x480,
// 16-colour screen; 16-bit key codes with the scan code in the high byte; the
// mouse driver's register interface). Nothing above this layer includes SDL. The screen, keyboard,
// mouse and speaker go to the active display backend (display_module.h): the SDL2 window (the
// program's own) or a scripted headless one (the tests').
#pragma once

#include <cstdint>

// Makes the program's display the SDL2 window of the module varnel-sdl.so,
// loaded when the screen, a key, the mouse or the speaker is first used; where
// it cannot be loaded, opening the screen fails with the cause. The program
// calls it first thing; the tests install a backend of their own instead.
void UseWindowModule();

// ---------------------------------------------------------------------------
// Graphics: an in-memory frame of 640x480 colour indices 0 to 15.
// ---------------------------------------------------------------------------

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

// Driver and mode numbers asked for by the graphics layer.
inline constexpr int GfxDriverVga = 9;
inline constexpr int GfxModeVgaHi = 2;  // 640x480, 16 colours
inline constexpr int GfxOk = 0;
// Styles and modes.
inline constexpr int SolidLine = 0;
inline constexpr int NormalWidth = 1;
inline constexpr int DefaultFont = 0;
inline constexpr int HorizontalDir = 0;
inline constexpr int SolidFill = 1;
inline constexpr int CopyPut = 0;
inline constexpr int XorPut = 1;

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();  // result of the last initgraph, GfxOk or an error code
const char* grapherrormsg(int errorcode);
void closegraph();
void cleardevice();
void setlinestyle(int linestyle, unsigned upattern, int thickness);
void setbkcolor(int color);
void settextstyle(int font, int direction, int charsize);
void setcolor(int color);
int getcolor();
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);  // solid, corners included
void line(int x1, int y1, int x2, int y2);           // clipped to the screen
void outtextxy(int x, int y, const char* text);      // glyph pixels only
void setwritemode(int mode);                         // CopyPut or XorPut
void putpixel(int x, int y, int color);              // one pixel, copied; nothing off the screen

// The frame as it is now: ScreenWidth * ScreenHeight colour indices, row by row.
const uint8_t* FramePixels();
uint8_t FramePixel(int x, int y);  // 0 outside the screen

// ---------------------------------------------------------------------------
// Keyboard: 16-bit codes, scan code (PC set 1) in the high byte, character in
// the low byte, as a US PC keyboard gives them.
// ---------------------------------------------------------------------------

inline constexpr uint16_t KeyEsc = 0x011B;
inline constexpr uint16_t KeyEnter = 0x1C0D;
inline constexpr uint16_t KeyTab = 0x0F09;
inline constexpr uint16_t KeyShiftTab = 0x0F00;
inline constexpr uint16_t KeyBackspace = 0x0E08;
inline constexpr uint16_t KeySpace = 0x3920;
inline constexpr uint16_t KeyF1 = 0x3B00;
inline constexpr uint16_t KeyUp = 0x4800;
inline constexpr uint16_t KeyDown = 0x5000;
inline constexpr uint16_t KeyLeft = 0x4B00;
inline constexpr uint16_t KeyRight = 0x4D00;
inline constexpr uint16_t KeyIns = 0x5200;
inline constexpr uint16_t KeyDel = 0x5300;
inline constexpr uint16_t KeyHome = 0x4700;
inline constexpr uint16_t KeyEnd = 0x4F00;
inline constexpr uint16_t KeyPgUp = 0x4900;
inline constexpr uint16_t KeyPgDn = 0x5100;
inline constexpr uint16_t KeyCtrlS = 0x1F13;
inline constexpr uint16_t KeyCtrlY = 0x1519;
inline constexpr uint16_t KeyCtrlZ = 0x2C1A;

// The two halves of a key code. A key may be matched by either alone: by its
// character whatever the scan code (Enter is 0x0D from the keyboard and from
// a mouse button), or by its scan code whatever the character (the cursor
// keys of the keypad and the grey ones share their scan codes).
inline constexpr int CharCode(uint16_t key) { return key & 0xFF; }
inline constexpr int ScanCode(uint16_t key) { return key >> 8; }
// The character of the grey cursor keys of an enhanced keyboard, where the
// keypad's give 0: either marks a key that types no character.
inline constexpr int CharExtended = 0xE0;

// True when a key is waiting; does not wait for one. When nothing is waiting,
// shows any new drawing and sleeps until the next event, at most one frame.
bool KeyWaiting();
// Waits for a key and removes it.
uint16_t ReadKey();
// Whether a Shift key was held when the key last returned by ReadKey was
// pressed, as the keyboard's shift flags tell (Ctrl-Z and Ctrl-Shift-Z give
// the same code).
bool KeyShifted();
// A function that a read waiting for a key, and a key test (which waits up
// to one display frame), call at least once per display frame while they
// wait; nullptr for none. The editor acts on a stop signal through it, in
// its own loop and in every menu and box.
void SetKeyWaitHook(void (*hook)());

// ---------------------------------------------------------------------------
// Mouse driver: the register interface of the DOS mouse services.
// Service 0 reset (ax = 0xFFFF when a mouse is present), 1 show, 2 hide,
// 3 read (cx = x, dx = y, bx = buttons: 1 left, 2 right, 4 middle),
// 4 place (cx = x, dx = y). Positions are in 640x480 screen pixels.
// ---------------------------------------------------------------------------

struct MouseRegs {
  uint16_t ax, bx, cx, dx;
};
void MouseInterrupt(MouseRegs* regs);
// Whether the pointer was over the window when service 3 last read it. A
// pointer that left the window is reported where it left it; this tells the
// two apart (the DOS screen had no outside).
bool MouseInWindow();

// ---------------------------------------------------------------------------
// Speaker: a tone of a given frequency; the caller is held until it ends.
// ---------------------------------------------------------------------------

void SpeakerTone(unsigned frequency, unsigned milliseconds);

// ---------------------------------------------------------------------------
// Console: one keystroke without echo. At the end of standard input it reads
// as 'q', so that a paused listing ends instead of waiting forever.
// ---------------------------------------------------------------------------

int ConsoleReadKey();
// Puts the terminal back in the mode it had before ConsoleReadKey made it raw;
// does nothing when it is not raw now. Async-signal-safe.
void RestoreConsoleMode();
