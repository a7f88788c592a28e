// The scripted headless display backend that the tests link in place of the
// SDL window. Keys and mouse states come from one queue in script order, the
// frame stays in memory, beeps are counted and take no time, and a read that
// would wait forever fails loudly instead of hanging the test.
#include "platform/headless.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

struct Event {
  bool isKey;
  uint16_t key;
  int x, y, buttons;
  bool shifted = false;
  int signal = 0;      // a signal to raise instead of a key
  bool inside = true;  // a mouse state: the pointer over the window
};

// How many KeyWaiting calls in a row may find no key while nothing changes in
// the queue before the script is taken to be stuck.
constexpr int IdlePollLimit = 100000;

std::deque<Event> Queue;
bool HaveMouse = true;
int MouseX = 0, MouseY = 0, MouseButtons = 0;
bool MouseInside = true;
bool PointerVisible = false;
int Beeps = 0;
int IdlePolls = 0;
bool Open = false;
bool LastShifted = false;
std::string OpenFailure;
bool FailNextOpen = false;

[[noreturn]] void Stuck(const char* what) {
  std::fprintf(stderr,
               "\nheadless: %s: the script has no more keys (%zu events left in the queue)\n", what,
               Queue.size());
  std::fflush(stderr);
  std::abort();
}

void ApplyMouse(const Event& e) {
  MouseX = e.x;
  MouseY = e.y;
  MouseButtons = e.buttons;
  MouseInside = e.inside;
}

}  // namespace

namespace headless {
namespace {

// The backend's entry points, in the display table.
bool OpenDisplay(std::string& error) {
  if (FailNextOpen) {
    FailNextOpen = false;
    error = OpenFailure;
    OpenFailure.clear();
    return false;
  }
  Open = true;
  return true;
}

void CloseDisplay() { Open = false; }

bool MousePresent() { return HaveMouse; }

void ReadMouse(int& x, int& y, int& buttons, bool& inside) {
  if (!Queue.empty() && !Queue.front().isKey) {
    ApplyMouse(Queue.front());
    Queue.pop_front();
    IdlePolls = 0;
  }
  x = MouseX;
  y = MouseY;
  buttons = MouseButtons;
  inside = MouseInside;
}

void PlaceMouse(int x, int y) {
  MouseX = x;
  MouseY = y;
}

void SetPointerVisible(bool visible) { PointerVisible = visible; }

bool KeyWaiting() {
  if (!Queue.empty() && Queue.front().signal) {
    const int sig = Queue.front().signal;
    Queue.pop_front();
    IdlePolls = 0;
    std::raise(sig);
    platform::KeyWaitTick();
    return false;
  }
  if (!Queue.empty() && Queue.front().isKey) {
    IdlePolls = 0;
    return true;
  }
  if (++IdlePolls >= IdlePollLimit) {
    IdlePolls = 0;
    Stuck(Queue.empty() ? "KeyWaiting polled 100000 times with nothing queued"
                        : "KeyWaiting polled 100000 times with only an unread mouse state queued");
  }
  return false;
}

uint16_t ReadKey() {
  // A signal met while waiting is raised, and the wait hook runs, as in
  // the window's wait.
  while (!Queue.empty() && (!Queue.front().isKey || Queue.front().signal)) {
    const Event e = Queue.front();
    Queue.pop_front();
    if (e.signal) {
      std::raise(e.signal);
      platform::KeyWaitTick();
    } else {
      ApplyMouse(e);
    }
  }
  if (Queue.empty()) Stuck("ReadKey on an empty queue");
  uint16_t key = Queue.front().key;
  LastShifted = Queue.front().shifted;
  Queue.pop_front();
  IdlePolls = 0;
  return key;
}

bool KeyShifted() { return LastShifted; }

void SpeakerTone(unsigned, unsigned) { Beeps++; }

constexpr backend::DisplayModule Table = {
    backend::DisplayModuleVersion,
    OpenDisplay,
    CloseDisplay,
    MousePresent,
    ReadMouse,
    PlaceMouse,
    SetPointerVisible,
    KeyWaiting,
    ReadKey,
    KeyShifted,
    SpeakerTone,
};

}  // namespace

void Reset() {
  backend::InstallDisplay(&Table);
  Queue.clear();
  HaveMouse = true;
  MouseX = MouseY = MouseButtons = 0;
  MouseInside = true;
  PointerVisible = false;
  Beeps = 0;
  IdlePolls = 0;
  FailNextOpen = false;
  OpenFailure.clear();
  platform::ResetMouseDriver();
}

void PushKey(uint16_t code, bool shifted) {
  Queue.push_back({true, code, 0, 0, 0, shifted});
  IdlePolls = 0;
}

void PushSignal(int sig) {
  Queue.push_back({true, 0, 0, 0, 0, false, sig});
  IdlePolls = 0;
}

void PushKeys(const std::string& text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    uint16_t code = platform::KeyCodeForChar(c);
    if (code == 0) {
      std::fprintf(stderr, "headless: no key types the character 0x%02X\n", c);
      std::abort();
    }
    PushKey(code);
  }
}

void PushMouse(int x, int y, int buttons, bool inside) {
  Event e{false, 0, x, y, buttons};
  e.inside = inside;
  Queue.push_back(e);
  IdlePolls = 0;
}

bool QueueEmpty() { return Queue.empty(); }

void SetMousePresent(bool present) { HaveMouse = present; }

void SetOpenFailure(const char* message) {
  FailNextOpen = message != nullptr;
  OpenFailure = message ? message : "";
}

int BeepCount() { return Beeps; }
int MouseShowLevel() { return platform::MouseShowBalance(); }
bool GraphicsOpen() { return Open; }
bool PointerShown() { return PointerVisible; }

}  // namespace headless
