// The scripted headless display backend, linked by the tests in place of the
// SDL window. Keys and mouse states come from one queue, in script order; the
// frame stays in memory (FramePixels in platform.h) and can be saved as an
// image; beeps are counted and take no time.
//
// Queue semantics:
// - a mouse read (service 3) first takes a mouse state waiting at the head of
//   the queue, if any, and then reports the current state;
// - KeyWaiting is true when a key is at the head; a mouse state at the head
//   is left for the next mouse read;
// - ReadKey takes the key at the head, first applying any mouse states before
//   it, so that a click queued while a box waits for a key leaves only its
//   last state for the next mouse read (the window throws such clicks away
//   the same way);
// - a ReadKey on an empty queue, or a long run of KeyWaiting calls with
//   nothing queued, fails the test with a clear message instead of hanging.
#pragma once

#include <cstdint>
#include <string>

namespace headless {

// Makes the headless backend the active display (what a test does before it
// uses the screen, the keyboard, the mouse or the speaker) and sets it back to
// the start: empty queue, counters 0, mouse present at (0, 0), no failure set.
void Reset();

void PushKey(uint16_t code, bool shifted = false);  // shifted: with a Shift key held
void PushSignal(int sig);                           // raised by the key test that reaches it
void PushKeys(const std::string& text);             // each character as the key that types it
// A mouse state; `inside` false: the pointer is outside the window, where it
// left it at (x, y).
void PushMouse(int x, int y, int buttons, bool inside = true);
bool QueueEmpty();

void SetMousePresent(bool present);        // whether the mouse reset finds a mouse
void SetOpenFailure(const char* message);  // the next initgraph fails with it; nullptr clears

int BeepCount();
int MouseShowLevel();  // shows minus hides since the last reset of the driver
bool GraphicsOpen();
bool PointerShown();  // whether the mouse driver's pointer is visible now

bool SavePng(const std::string& path);  // the current frame, in the standard palette

}  // namespace headless
