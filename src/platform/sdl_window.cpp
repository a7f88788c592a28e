// The SDL2 window: the program's own screen for the map editor. It shows the
// 640x480 frame in the standard palette, scaled by a whole factor and
// letterboxed, and turns SDL's events into BIOS key codes and the mouse
// driver's position and buttons.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl_backend.h"
#include "platform/sdl_keys.h"

namespace {

using Clock = std::chrono::steady_clock;
// One display frame: the display's own refresh period once the window is
// open, 60 Hz where the display does not tell.
std::chrono::microseconds FrameTime(16667);
Clock::time_point LastPresent;        // when a frame was last shown
constexpr size_t KeyBufferSize = 64;  // keys typed ahead beyond this are dropped

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
uint32_t Pixels[ScreenWidth * ScreenHeight];
uint32_t ShownGeneration = 0;
bool NeedPresent = true;
Clock::time_point NextFrame;

// Typed keys with whether Shift was held.
struct TypedKey {
  uint16_t code;
  bool shifted;
};
std::deque<TypedKey> Keys;
bool LastShifted = false;
int MouseX = 0, MouseY = 0;
bool MouseInside = false;  // the pointer over the window
int HeldButtons = 0;
int PressedButtons = 0;  // pressed since the last read, so a quick click is seen
bool Focused = false;
bool LostFocus = false;  // had the focus and lost it

int ButtonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

// Mouse events carry positions in the frame's pixels already (the renderer's
// logical size); the driver confines them to the screen.
void MoveTo(int x, int y) {
  MouseX = std::clamp(x, 0, ScreenWidth - 1);
  MouseY = std::clamp(y, 0, ScreenHeight - 1);
}

// Whether the frame position (x, y) of a mouse event lies inside the window:
// while a button is held the window keeps getting the pointer's motion past
// its edges. Positions in the letterbox bars are inside.
bool InWindow(int x, int y) {
  int wx = 0, wy = 0, w = 0, h = 0;
  SDL_RenderLogicalToWindow(Renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
  SDL_GetWindowSize(Window, &w, &h);
  return wx >= 0 && wx < w && wy >= 0 && wy < h;
}

// A mouse event at (x, y): the new position, kept to the screen, and whether
// the pointer is over the window.
void MouseEventAt(int x, int y) {
  MoveTo(x, y);
  MouseInside = SDL_GetMouseFocus() == Window && InWindow(x, y);
}

void PushKey(uint16_t code, bool shifted = false) {
  if (code != 0 && Keys.size() < KeyBufferSize) Keys.push_back({code, shifted});
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      PushKey(KeyEsc);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          PushKey(KeyEsc);  // the close button acts as Esc
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Focused = true;
          LostFocus = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (Focused) LostFocus = true;
          Focused = false;
          break;
        case SDL_WINDOWEVENT_ENTER:
          MouseInside = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          MouseInside = false;  // the position stays where it left
          break;
        default:
          NeedPresent = true;  // exposed, resized, restored, ...
          break;
      }
      break;
    case SDL_KEYDOWN:
      // A held key repeats, but its repeats do not pile up behind keys not
      // yet read, so the editor stops when the key is let go.
      if (e.key.repeat && !Keys.empty()) break;
      PushKey(sdlkeys::Translate(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod),
              (e.key.keysym.mod & KMOD_SHIFT) != 0);
      break;
    case SDL_MOUSEMOTION:
      MouseEventAt(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      MouseEventAt(e.button.x, e.button.y);
      HeldButtons |= ButtonBit(e.button.button);
      PressedButtons |= ButtonBit(e.button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      MouseEventAt(e.button.x, e.button.y);
      HeldButtons &= ~ButtonBit(e.button.button);
      break;
    default:
      break;
  }
}

void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

// Shows the frame if it changed or the window needs repainting. A changed
// frame is shown at most once per display frame unless `now` is set, so that
// a loop redrawing on every mouse motion (dragging) does not spend its time
// uploading pictures nobody can see; the last one is shown at the next frame.
void Present(bool now = false) {
  if (!Renderer || (!NeedPresent && ShownGeneration == platform::FrameGeneration)) return;
  auto t = Clock::now();
  if (!now && !NeedPresent && t < LastPresent + FrameTime - std::chrono::milliseconds(1)) return;
  LastPresent = t;
  const uint8_t* frame = FramePixels();
  for (int i = 0; i < ScreenWidth * ScreenHeight; i++)
    Pixels[i] = 0xFF000000u | platform::Palette[frame[i] & 15];
  SDL_UpdateTexture(Texture, nullptr, Pixels, ScreenWidth * 4);
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
  SDL_RenderPresent(Renderer);
  ShownGeneration = platform::FrameGeneration;
  NeedPresent = false;
}

// Waits for the next event at most `ms` milliseconds and handles it.
void WaitEvent(int ms) {
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, std::max(ms, 1))) HandleEvent(e);
  Pump();
}

// The largest whole factor by which the 640x480 screen fits the desktop.
int ScaleFactor() {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
  return std::max(1, std::min(r.w / ScreenWidth, r.h / ScreenHeight));
}

// An X server drops now and then a connection made while it is busy taking
// down others (a window closed just before, short-lived clients), and SDL
// then reports its X11 driver as not available. Where there is an X display
// to connect to, the driver is tried again for a moment before that counts
// as a failure; without one the first answer stands.
bool InitVideoDriver(const std::string& name) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  const char* display = std::getenv("DISPLAY");
  if (name != "x11" || !display || !*display) return false;
  for (int pause = 10; pause <= 320; pause *= 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

// Starts SDL's video on a real display. Unless the user names a driver
// (SDL_VIDEODRIVER), the drivers that show nothing (offscreen, dummy) are
// passed over: without a display the editor must fail to open, not run in a
// window nobody can see.
bool StartVideo(std::string& error) {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) {
    if (InitVideoDriver(chosen)) return true;
    error = SDL_GetError();
    return false;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    // A Wayland display is found through one of these; without both there is
    // none, and asking would only print the library's complaint.
    if (name == "wayland" && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR"))
      continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
    bool started = InitVideoDriver(name);
    if (!started && error.empty()) error = SDL_GetError();
    if (started) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
      error.clear();
      return true;
    }
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  if (error.empty()) error = "no display available";
  return false;
}

void Destroy() {
  if (Texture) SDL_DestroyTexture(Texture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Texture = nullptr;
  Renderer = nullptr;
  Window = nullptr;
}

}  // namespace

namespace sdl {

bool OpenDisplay(std::string& error) {
  if (Window) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the terminal's
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!StartVideo(error)) return false;
  int f = ScaleFactor();
  // Made hidden and shown once its renderer is ready: making the renderer
  // can replace the window by a new one (an OpenGL renderer needs a window
  // made for it), and a window shown before would appear, vanish and come
  // back under another id, which is what window tools would have found.
  Window =
      SDL_CreateWindow("Varnel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * f,
                       ScreenHeight * f, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (Window) {
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (Renderer && SDL_RenderSetLogicalSize(Renderer, ScreenWidth, ScreenHeight) == 0 &&
      SDL_RenderSetIntegerScale(Renderer, SDL_TRUE) == 0)
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                ScreenWidth, ScreenHeight);
  if (!Texture) {
    error = SDL_GetError();
    Destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  Keys.clear();
  HeldButtons = PressedButtons = 0;
  Focused = LostFocus = false;
  NeedPresent = true;
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(Window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 &&
      mode.refresh_rate <= 240)
    FrameTime = std::chrono::microseconds(1000000 / mode.refresh_rate);
  else
    FrameTime = std::chrono::microseconds(16667);
  NextFrame = Clock::now();
  SDL_StopTextInput();  // keys are read as key presses; no input method in between
  SDL_ShowWindow(Window);
  SDL_RaiseWindow(Window);
  // Where the pointer already is: the polled state is in window pixels.
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(Renderer, wx, wy, &lx, &ly);
  MoveTo(static_cast<int>(lx), static_cast<int>(ly));
  MouseInside = SDL_GetMouseFocus() == Window;
  Pump();
  Present();
  return true;
}

void CloseDisplay() {
  if (!Window) return;
  Destroy();
  Keys.clear();
  SDL_ShowCursor(SDL_ENABLE);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool MousePresent() { return Window != nullptr; }

void ReadMouse(int& x, int& y, int& buttons, bool& inside) {
  if (Window) Pump();
  x = MouseX;
  y = MouseY;
  inside = Window && MouseInside;
  buttons = HeldButtons | PressedButtons;
  PressedButtons = 0;
}

void PlaceMouse(int x, int y) {
  if (!Window) return;
  Pump();  // motion from before the placing is stale now
  MoveTo(x, y);
  if (SDL_GetMouseFocus() == Window) {
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(Renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(Window, wx, wy);
  }
}

void SetPointerVisible(bool visible) {
  if (Window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool KeyWaiting() {
  if (!Window) {
    std::this_thread::sleep_for(FrameTime);
    platform::KeyWaitTick();
    return false;
  }
  Pump();
  if (!Keys.empty()) return true;
  Present();
  // Away from the window the editor pauses until the focus comes back.
  while (LostFocus && !Focused && Keys.empty() && Window) {
    WaitEvent(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(FrameTime).count()));
    Present();
    platform::KeyWaitTick();
  }
  if (!Keys.empty()) return true;
  // Sleep until the next event, at most until the next display frame. Frames
  // follow each other at a steady rate; a frame already begun (or less than a
  // millisecond away) gives way to the one after it.
  auto now = Clock::now();
  if (NextFrame <= now + std::chrono::milliseconds(1)) {
    NextFrame += FrameTime;
    if (NextFrame <= now) NextFrame = now + FrameTime;
  }
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(NextFrame - now).count();
  WaitEvent(static_cast<int>(wait));
  Present();  // a frame held back above is due by now
  platform::KeyWaitTick();
  return !Keys.empty();
}

uint16_t ReadKey() {
  if (!Window) return KeyEsc;
  // A box that waits for a key (the help, a question, the number entry)
  // takes no clicks: button presses and releases while it waits are thrown
  // away, so that the next mouse read gives the buttons as they are then and
  // a click on the box is never acted on after it closed. A press seen
  // before the wait began still counts.
  Pump();
  const int pressedBefore = PressedButtons;
  for (;;) {
    if (!Keys.empty()) {
      const TypedKey key = Keys.front();
      Keys.pop_front();
      LastShifted = key.shifted;
      PressedButtons = pressedBefore;
      return key.code;
    }
    Present(true);
    WaitEvent(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(FrameTime).count()));
    platform::KeyWaitTick();
    Pump();
  }
}

bool KeyShifted() { return LastShifted; }

}  // namespace sdl
