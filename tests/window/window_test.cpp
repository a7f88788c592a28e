// The real SDL window under a virtual X server: it opens titled and scaled,
// shows the frame in the palette, takes synthetic keys and mouse input as the
// right codes and button bits, pauses without the focus, closes by its close
// button as Esc, and fails to open with the graphics error where there is no
// display.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/display_module.h"
#include "platform/sdl_backend.h"
#include "support/shell.h"

// Last: its macros (None, Bool, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/menus.h"
#include "editor/mouse.h"
#include "level/records.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

using fixture::HaveDisplay;
using fixture::Shell;

// Every test here uses the SDL backend linked into the tests.
class SdlDisplay : public testing::Environment {
 public:
  void SetUp() override { backend::InstallDisplay(varnel_display_module()); }
};
const testing::Environment* const InstalledSdlDisplay =
    testing::AddGlobalTestEnvironment(new SdlDisplay);

// Polls the keyboard the way the editor does until `count` keys came or
// `seconds` passed.
std::vector<uint16_t> CollectKeys(size_t count, int seconds = 5) {
  std::vector<uint16_t> keys;
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (keys.size() < count && Clock::now() < end)
    if (KeyWaiting()) keys.push_back(ReadKey());
  return keys;
}

// Reads the mouse until `pred` holds or two seconds passed; returns the last reading.
template <typename Pred>
MouseRegs MouseUntil(Pred pred) {
  MouseRegs r{};
  auto end = Clock::now() + std::chrono::seconds(2);
  do {
    r = MouseRegs{3, 0, 0, 0};
    MouseInterrupt(&r);
    if (pred(r)) break;
    KeyWaiting();
  } while (Clock::now() < end);
  return r;
}

// The few Xlib calls the tests make, looked up at run time from the library
// SDL uses, so that the tests need no X11 link of their own.
struct Xlib {
  Xlib() {
    lib = dlopen("libX11.so.6", RTLD_NOW);
    if (!lib) return;
    open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(lib, "XInternAtom"));
    send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(
        dlsym(lib, "XSendEvent"));
    focus = reinterpret_cast<int (*)(Display*, Window, int, Time)>(dlsym(lib, "XSetInputFocus"));
    flush = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XFlush"));
    close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    root = reinterpret_cast<Window (*)(Display*)>(dlsym(lib, "XDefaultRootWindow"));
    select = reinterpret_cast<int (*)(Display*, Window, long)>(dlsym(lib, "XSelectInput"));
    sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(lib, "XSync"));
    pending = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XPending"));
    next = reinterpret_cast<int (*)(Display*, XEvent*)>(dlsym(lib, "XNextEvent"));
    display = open(nullptr);
  }
  ~Xlib() {
    if (display) close(display);
  }
  void* lib = nullptr;
  Display* display = nullptr;
  Display* (*open)(const char*) = nullptr;
  Atom (*atom)(Display*, const char*, Bool) = nullptr;
  Status (*send)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*focus)(Display*, Window, int, Time) = nullptr;
  int (*flush)(Display*) = nullptr;
  int (*close)(Display*) = nullptr;
  Window (*root)(Display*) = nullptr;
  int (*select)(Display*, Window, long) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  int (*pending)(Display*) = nullptr;
  int (*next)(Display*, XEvent*) = nullptr;
};

// Asks the window to close as a window manager's close button does.
void SendCloseRequest(unsigned long window) {
  Xlib x;
  ASSERT_NE(x.display, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = x.atom(x.display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(x.atom(x.display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  x.send(x.display, window, False, NoEventMask, &e);
  x.flush(x.display);
}

// Takes the keyboard focus away from every window.
void DropFocus() {
  Xlib x;
  ASSERT_NE(x.display, nullptr);
  x.focus(x.display, None, RevertToNone, CurrentTime);
  x.flush(x.display);
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    InitGfx();
    window_ = Shell("xdotool search --sync --name '^Varnel$' | head -1");
    ASSERT_FALSE(window_.empty());
    Shell("xdotool windowfocus --sync " + window_);
    for (int i = 0; i < 20; i++) KeyWaiting();  // take in the focus events
  }
  void TearDown() override {
    TermGfx();
    if (HaveDisplay()) {
      EXPECT_EQ(Shell("xdotool search --name '^Varnel$'"), "");
    }
  }
  std::string window_;
};

TEST_F(WindowTest, OpensTitledAndScaledByAWholeFactor) {
  EXPECT_EQ(Shell("xdotool getwindowname " + window_), "Varnel");
  // The virtual screen is 1280x1024: the factor is 2.
  std::string geometry = Shell("xdotool getwindowgeometry " + window_ + " | grep Geometry");
  EXPECT_EQ(geometry, "  Geometry: 1280x960");
}

TEST_F(WindowTest, ShowsTheFrameInThePalette) {
  for (int c = 0; c < 16; c++) {
    setfillstyle(SolidFill, c);
    bar(c * 40, 0, c * 40 + 39, 239);
  }
  setcolor(14);
  line(0, 300, 639, 300);
  KeyWaiting();  // an idle key test shows the new drawing
  std::string shot = "/tmp/varnel_window_" + std::to_string(getpid()) + ".png";
  Shell("import -window " + window_ + " " + shot);
  std::string format, expected;
  const char* hex[16] = {"000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA",
                         "AA5500", "AAAAAA", "555555", "5555FF", "55FF55", "55FFFF",
                         "FF5555", "FF55FF", "FFFF55", "FFFFFF"};
  for (int c = 0; c < 16; c++) {
    // Window pixels of frame pixel (c * 40 + 1, 100): twice the coordinates.
    format += "%[hex:p{" + std::to_string((c * 40 + 1) * 2) + ",200}] ";
    expected += std::string(hex[c]) + " ";
  }
  // The one-pixel line covers two window rows, and nothing around it.
  format += "%[hex:p{7,599}] %[hex:p{7,600}] %[hex:p{8,601}] %[hex:p{7,602}]";
  expected += "000000 FFFF55 FFFF55 000000";
  EXPECT_EQ(Shell("convert " + shot + " -format '" + format + "' info:"), expected);
  std::remove(shot.c_str());
}

TEST_F(WindowTest, ResizedWindowIsLetterboxedAndMouseStaysInScreenPixels) {
  // 1000x700 holds the screen once: it sits in the middle with black bars.
  Shell("xdotool windowsize --sync " + window_ + " 1000 700");
  setfillstyle(SolidFill, 15);
  bar(0, 0, 639, 479);
  for (int i = 0; i < 10; i++) KeyWaiting();
  std::string shot = "/tmp/varnel_window_" + std::to_string(getpid()) + "_resized.png";
  Shell("import -window " + window_ + " " + shot);
  EXPECT_EQ(Shell("convert " + shot +
                  " -format '%[hex:p{179,300}] %[hex:p{180,300}] %[hex:p{819,300}] "
                  "%[hex:p{820,300}] %[hex:p{500,109}] %[hex:p{500,110}] %[hex:p{500,589}] "
                  "%[hex:p{500,590}]' info:"),
            "000000 FFFFFF FFFFFF 000000 000000 FFFFFF FFFFFF 000000");
  std::remove(shot.c_str());
  CheckMouseDriver();
  Shell("xdotool mousemove --window " + window_ + " 280 160");
  MouseRegs r = MouseUntil([](const MouseRegs& m) { return m.cx == 100 && m.dx == 50; });
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 50);
  // In the bars the pointer is confined to the screen's edge.
  Shell("xdotool mousemove --window " + window_ + " 5 695");
  r = MouseUntil([](const MouseRegs& m) { return m.cx == 0 && m.dx == 479; });
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 479);
}

TEST_F(WindowTest, SyntheticKeysGiveTheirCodes) {
  Shell(
      "xdotool key --delay 30 a shift+a q Escape Return Tab shift+Tab BackSpace space F1 Up "
      "Down Left Right Insert Delete KP_Enter minus plus equal underscore shift+k 3 ctrl+a");
  const std::vector<uint16_t> expected = {
      0x1E61,   0x1E41, 0x1071, KeyEsc,  KeyEnter, KeyTab,   KeyShiftTab, KeyBackspace,
      KeySpace, KeyF1,  KeyUp,  KeyDown, KeyLeft,  KeyRight, KeyIns,      KeyDel,
      KeyEnter, 0x0C2D, 0x0D2B, 0x0D3D,  0x0C5F,   0x254B,   0x0433,      0x1E01};
  std::vector<uint16_t> keys = CollectKeys(expected.size());
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); i++)
    EXPECT_EQ(keys[i], expected[i]) << "key " << i << ": 0x" << std::hex << keys[i];
}

TEST_F(WindowTest, MousePositionsAreScreenPixelsAndButtonsAreBits) {
  CheckMouseDriver();
  ASSERT_EQ(UseMouse, 1);
  Shell("xdotool mousemove --window " + window_ + " 200 100");
  MouseRegs r = MouseUntil([](const MouseRegs& m) { return m.cx == 100 && m.dx == 50; });
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 50);
  EXPECT_EQ(r.bx, 0);

  // A quick click is seen as pressed on one read and released on a later one.
  Shell("xdotool click 1");
  r = MouseUntil([](const MouseRegs& m) { return m.bx == 1; });
  EXPECT_EQ(r.bx, 1);
  r = MouseUntil([](const MouseRegs& m) { return m.bx == 0; });
  EXPECT_EQ(r.bx, 0);

  Shell("xdotool mousedown 1 mousedown 3");
  r = MouseUntil([](const MouseRegs& m) { return m.bx == 3; });
  EXPECT_EQ(r.bx, 3);
  Shell("xdotool mouseup 1 mouseup 3 mousedown 2");
  r = MouseUntil([](const MouseRegs& m) { return m.bx == 4; });
  EXPECT_EQ(r.bx, 4);
  Shell("xdotool mouseup 2");
  r = MouseUntil([](const MouseRegs& m) { return m.bx == 0; });
  EXPECT_EQ(r.bx, 0);

  // The far corner of the window is the screen's last pixel.
  Shell("xdotool mousemove --window " + window_ + " 1279 959");
  r = MouseUntil([](const MouseRegs& m) { return m.cx == 639 && m.dx == 479; });
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 479);
}

// The pointer leaving the window across an edge is read where it left it, at
// the screen's edge, and as outside the window until it comes back. The
// window is made smaller than the virtual screen and put at its top left
// corner, so that there is room beside it on the right and below it.
TEST_F(WindowTest, PointerOutsideTheWindowIsReadAsOutside) {
  Shell("xdotool windowsize --sync " + window_ + " 640 480");
  Shell("xdotool windowmove --sync " + window_ + " 0 0");
  for (int i = 0; i < 10; i++) KeyWaiting();
  CheckMouseDriver();
  ASSERT_EQ(UseMouse, 1);
  struct Case {
    const char* edge;
    int insideX, insideY;    // in the margin by the edge
    int outsideX, outsideY;  // past the edge, on the virtual screen
    int leftX, leftY;        // where the pointer is then read
  };
  const Case cases[] = {
      {"right", 630, 200, 700, 200, 639, 200},
      {"bottom", 300, 470, 300, 560, 300, 479},
      {"corner", 630, 470, 800, 700, 639, 479},
  };
  auto at = [](int x, int y) {
    return [x, y](const MouseRegs& m) { return m.cx == x && m.dx == y; };
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    Shell("xdotool mousemove --sync " + std::to_string(c.insideX) + " " +
          std::to_string(c.insideY));
    MouseUntil(at(c.insideX, c.insideY));
    EXPECT_TRUE(MouseInWindow());
    Shell("xdotool mousemove --sync " + std::to_string(c.outsideX) + " " +
          std::to_string(c.outsideY));
    MouseRegs r = MouseUntil([](const MouseRegs&) { return !MouseInWindow(); });
    EXPECT_FALSE(MouseInWindow());
    EXPECT_GE(r.cx, c.insideX);
    EXPECT_LE(r.cx, c.leftX);
    EXPECT_GE(r.dx, c.insideY);
    EXPECT_LE(r.dx, c.leftY);
    // Still outside a moment later, and where it was.
    for (int i = 0; i < 10; i++) KeyWaiting();
    MouseRegs later{3, 0, 0, 0};
    MouseInterrupt(&later);
    EXPECT_FALSE(MouseInWindow());
    EXPECT_EQ(later.cx, r.cx);
    EXPECT_EQ(later.dx, r.dx);
    // Back in the window, in the middle.
    Shell("xdotool mousemove --sync 320 240");
    r = MouseUntil(at(320, 240));
    EXPECT_EQ(r.cx, 320);
    EXPECT_TRUE(MouseInWindow());
  }
}

// A click on a box that waits for a key is thrown away: once the box has
// its key, the mouse reads as not pressed, so that the editor acts on
// nothing when it looks again.
TEST_F(WindowTest, ClickWhileABoxWaitsForAKeyIsThrownAway) {
  CheckMouseDriver();
  ASSERT_EQ(UseMouse, 1);
  struct Case {
    const char* label;
    void (*box)();
    const char* key;  // the key that closes it
  };
  const std::vector<Case> cases = {
      {"help screen", [] { DisplayHelp(); }, "a"},
      {"not implemented", [] { NotImplemented(); }, "a"},
      {"number entry", [] { InputIntegerValue(84, 146, 0, 9999, 3004); }, "Escape"},
  };
  EditMode = OBJ_THINGS;  // the help screen shows the things mode's keys
  CurObject = -1;
  Shell("xdotool mousemove --window " + window_ + " 300 300");
  MouseUntil([](const MouseRegs& m) { return m.cx == 150 && m.dx == 150; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The click, then the key, come while the box waits.
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Shell("xdotool click 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Shell(std::string("xdotool key ") + c.key);
    });
    c.box();
    user.join();
    MouseRegs r{3, 0, 0, 0};
    MouseInterrupt(&r);
    EXPECT_EQ(r.bx, 0) << "the click on the box is seen after it closed";
  }
  // A click with no box waiting is still seen.
  Shell("xdotool click 1");
  MouseRegs r = MouseUntil([](const MouseRegs& m) { return m.bx == 1; });
  EXPECT_EQ(r.bx, 1);
}

TEST_F(WindowTest, PlacedPointerIsReportedAtOnceAndMovesTheCursor) {
  CheckMouseDriver();
  Shell("xdotool mousemove --window " + window_ + " 600 400");
  MouseUntil([](const MouseRegs& m) { return m.cx == 300; });
  SetMouseCoords(319, 239);
  int x = 0, y = 0, b = -1;
  GetMouseCoords(&x, &y, &b);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 239);
  // The system cursor went there too: window pixel (638, 478).
  for (int i = 0; i < 5; i++) KeyWaiting();
  GetMouseCoords(&x, &y, &b);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 239);
  std::string where = Shell("xdotool getmouselocation --shell | head -2 | tr '\\n' ' '");
  std::string origin =
      Shell("xdotool getwindowgeometry --shell " + window_ + " | grep -E '^(X|Y)=' | tr '\\n' ' '");
  int wx = 0, wy = 0, ox = 0, oy = 0;
  ASSERT_EQ(sscanf(where.c_str(), "X=%d Y=%d", &wx, &wy), 2) << where;
  ASSERT_EQ(sscanf(origin.c_str(), "X=%d Y=%d", &ox, &oy), 2) << origin;
  EXPECT_EQ(wx - ox, 638);
  EXPECT_EQ(wy - oy, 478);
}

TEST_F(WindowTest, PointerShownAndHiddenByTheDriverCounter) {
  CheckMouseDriver();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);  // a reset hides it
  ShowMousePointer();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  HideMousePointer();
  HideMousePointer();
  ShowMousePointer();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  ShowMousePointer();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, CloseButtonActsAsEsc) {
  SendCloseRequest(std::stoul(window_));
  std::vector<uint16_t> keys = CollectKeys(1);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], KeyEsc);
}

TEST_F(WindowTest, IdleKeyTestSleepsAFrameAndPausesWithoutTheFocus) {
  auto start = Clock::now();
  for (int i = 0; i < 30; i++) ASSERT_FALSE(KeyWaiting());
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));  // not spinning

  // Take the focus away; the key test waits until it comes back (the X11
  // backend reports a focus change after a short delay).
  DropFocus();
  std::thread giveBack([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    Shell("xdotool windowfocus " + window_);
  });
  auto longest = Clock::duration::zero();
  auto end = Clock::now() + std::chrono::milliseconds(1600);
  while (Clock::now() < end) {
    auto t = Clock::now();
    KeyWaiting();
    longest = std::max(longest, Clock::now() - t);
  }
  giveBack.join();
  EXPECT_GE(longest, std::chrono::milliseconds(300));
}

// The window is shown once, when it is ready: a window mapped and then
// replaced (as making an OpenGL renderer does) would be found by window tools
// under an id that is gone a moment later.
TEST(WindowMapping, OpeningMapsOneWindowOnce) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X display";
  Xlib x;
  ASSERT_NE(x.display, nullptr);
  x.select(x.display, x.root(x.display), SubstructureNotifyMask);
  x.sync(x.display, False);
  std::string error;
  ASSERT_TRUE(sdl::OpenDisplay(error)) << error;
  x.sync(x.display, False);
  std::vector<unsigned long> mapped;
  while (x.pending(x.display)) {
    XEvent e;
    x.next(x.display, &e);
    if (e.type == MapNotify) mapped.push_back(e.xmap.window);
  }
  sdl::CloseDisplay();
  EXPECT_EQ(mapped.size(), 1u) << "windows mapped while opening";
}

// Opening the window again right after closing it, as every edit command
// does, connects to the X server anew each time; the server now and then
// drops a connection made while it is still taking down the last one, and
// that must not fail an edit with a graphics error.
TEST(WindowReopen, OpensEveryTimeRightAfterClosing) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X display";
  std::vector<std::string> failures;
  for (int i = 0; i < 100; i++) {
    std::string error;
    if (sdl::OpenDisplay(error))
      sdl::CloseDisplay();
    else
      failures.push_back(std::to_string(i) + ": " + error);
  }
  EXPECT_EQ(failures, std::vector<std::string>{});
}

TEST(Speaker, BeepHoldsTheCallerForItsLength) {
  auto start = Clock::now();
  SpeakerTone(640, 100);
  auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(100));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
}

TEST(NoDisplayDeathTest, OpeningIsAGraphicsError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        InitGfx();
      },
      testing::ExitedWithCode(5),
      "Program Error: \\*\\*\\* graphics error: Graphics hardware not detected \\(.+\\) \\*\\*\\*");
}

}  // namespace
