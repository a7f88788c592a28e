// The platform layer under the headless backend: key codes of typed
// characters, the script queue, the mouse driver's services and pointer
// counter, the speaker, the PNG snapshot and the console keystroke.

#include "platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "platform/display_module.h"
#include "platform/headless.h"
#include "support/run_program.h"
#include "support/shell.h"
#include "support/terminal.h"

namespace {

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

struct KeyCase {
  char c;
  uint16_t code;
};

TEST(HeadlessKeys, CharactersBecomeTheKeysThatTypeThem) {
  const std::vector<KeyCase> cases = {
      {'3', 0x0433},    {'a', 0x1E61},    {'A', 0x1E41},    {'-', 0x0C2D},        {'_', 0x0C5F},
      {'\r', KeyEnter}, {'\n', KeyEnter}, {'\x1b', KeyEsc}, {'\b', KeyBackspace}, {'\t', KeyTab},
      {' ', KeySpace},  {'q', 0x1071},    {'Q', 0x1051},    {'K', 0x254B},        {'k', 0x256B},
      {'+', 0x0D2B},    {'=', 0x0D3D},    {'0', 0x0B30},    {'9', 0x0A39},        {'!', 0x0221},
      {'@', 0x0340},    {')', 0x0B29},    {'z', 0x2C7A},    {'m', 0x326D},        {';', 0x273B},
      {':', 0x273A},    {'\'', 0x2827},   {'"', 0x2822},    {'`', 0x2960},        {'~', 0x297E},
      {'\\', 0x2B5C},   {'|', 0x2B7C},    {',', 0x332C},    {'<', 0x333C},        {'.', 0x342E},
      {'>', 0x343E},    {'/', 0x352F},    {'?', 0x353F},    {'[', 0x1A5B},        {'{', 0x1A7B},
      {']', 0x1B5D},    {'}', 0x1B7D},    {'\x01', 0x1E01}, {'\x1a', 0x2C1A},     {'\x11', 0x1011},
  };
  headless::Reset();
  for (const auto& c : cases) headless::PushKeys(std::string(1, c.c));
  for (const auto& c : cases) {
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), c.code) << "character 0x" << std::hex << int(c.c);
  }
  EXPECT_TRUE(headless::QueueEmpty());
}

TEST(HeadlessKeys, EveryPrintableCharacterHasItsOwnKey) {
  headless::Reset();
  for (int c = 32; c <= 126; c++) headless::PushKeys(std::string(1, char(c)));
  std::vector<bool> seen(65536);
  for (int c = 32; c <= 126; c++) {
    uint16_t code = ReadKey();
    EXPECT_EQ(code & 0xFF, c);
    EXPECT_NE(code >> 8, 0) << "no scan code for '" << char(c) << "'";
    EXPECT_FALSE(seen[code]);
    seen[code] = true;
  }
}

TEST(HeadlessKeysDeathTest, UntypeableCharacterFailsTheScript) {
  headless::Reset();
  EXPECT_DEATH(headless::PushKeys("\x80"), "no key types the character 0x80");
}

// ---------------------------------------------------------------------------
// The script queue
// ---------------------------------------------------------------------------

TEST(HeadlessQueue, MouseStatesAndKeysComeInScriptOrder) {
  headless::Reset();
  headless::PushMouse(10, 20, 1);
  headless::PushKey(KeyF1);
  headless::PushMouse(30, 40, 0);
  headless::PushMouse(50, 60, 2);
  headless::PushKey(KeyDel);

  // A mouse state at the head hides the key behind it until it is read.
  EXPECT_FALSE(KeyWaiting());
  int x = -1, y = -1, b = -1;
  GetMouseCoords(&x, &y, &b);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(b, 1);
  EXPECT_TRUE(KeyWaiting());
  // A mouse read with a key at the head reports the current state again.
  GetMouseCoords(&x, &y, &b);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(ReadKey(), KeyF1);
  // ReadKey applies the mouse states before its key.
  EXPECT_EQ(ReadKey(), KeyDel);
  GetMouseCoords(&x, &y, &b);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(headless::QueueEmpty());
  EXPECT_FALSE(KeyWaiting());
}

TEST(HeadlessQueue, KeyWaitingDoesNotTakeTheKey) {
  headless::Reset();
  headless::PushKeys("ab");
  for (int i = 0; i < 5; i++) EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 0x1E61);
  EXPECT_EQ(ReadKey(), 0x3062);
}

TEST(HeadlessQueueDeathTest, ReadKeyOnAnEmptyQueueFails) {
  headless::Reset();
  headless::PushMouse(1, 2, 0);
  EXPECT_DEATH(ReadKey(), "ReadKey on an empty queue");
}

TEST(HeadlessQueueDeathTest, EndlessPollingFails) {
  headless::Reset();
  EXPECT_DEATH(
      {
        for (;;) KeyWaiting();
      },
      "KeyWaiting polled 100000 times with nothing queued");
}

TEST(HeadlessQueueDeathTest, PollingPastAnUnreadMouseStateFails) {
  headless::Reset();
  headless::PushMouse(1, 2, 0);
  headless::PushKey(KeyEsc);
  EXPECT_DEATH(
      {
        for (;;) KeyWaiting();
      },
      "only an unread mouse state");
}

TEST(HeadlessQueue, PollingThatGetsKeysNeverFails) {
  headless::Reset();
  // 150000 idle polls in all, but never 100000 in a row.
  for (int round = 0; round < 3; round++) {
    for (int i = 0; i < 50000; i++) ASSERT_FALSE(KeyWaiting());
    headless::PushKey(KeySpace);
    ASSERT_TRUE(KeyWaiting());
    ReadKey();
  }
}

// ---------------------------------------------------------------------------
// Mouse driver
// ---------------------------------------------------------------------------

TEST(Mouse, DriverFoundOrNot) {
  headless::Reset();
  headless::SetMousePresent(false);
  UseMouse = 1;
  CheckMouseDriver();
  EXPECT_EQ(UseMouse, 0);
  headless::SetMousePresent(true);
  CheckMouseDriver();
  EXPECT_EQ(UseMouse, 1);
  MouseRegs regs{0, 0, 0, 0};
  MouseInterrupt(&regs);
  EXPECT_EQ(regs.ax, 0xFFFF);
}

TEST(Mouse, PointerCounterFollowsTheDriver) {
  struct Step {
    char op;  // 'r' reset, 's' show, 'h' hide
    bool shown;
    int level;
  };
  const std::vector<Step> steps = {
      {'r', false, 0},  {'s', true, 1},  {'s', true, 2},  {'h', false, 1}, {'s', true, 2},
      {'h', false, 1},  {'h', false, 0}, {'s', false, 1}, {'s', true, 2},  {'r', false, 0},
      {'h', false, -1}, {'s', false, 0}, {'s', true, 1},
  };
  headless::Reset();
  for (size_t i = 0; i < steps.size(); i++) {
    switch (steps[i].op) {
      case 'r':
        CheckMouseDriver();
        break;
      case 's':
        ShowMousePointer();
        break;
      case 'h':
        HideMousePointer();
        break;
    }
    EXPECT_EQ(headless::PointerShown(), steps[i].shown) << "step " << i;
    EXPECT_EQ(headless::MouseShowLevel(), steps[i].level) << "step " << i;
  }
}

TEST(Mouse, CoordsSkipNullDestinations) {
  headless::Reset();
  headless::PushMouse(100, 200, 3);
  int x = 0, y = 0;
  GetMouseCoords(&x, &y, nullptr);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  int b = 0;
  GetMouseCoords(nullptr, nullptr, &b);
  EXPECT_EQ(b, 3);
  GetMouseCoords(nullptr, nullptr, nullptr);
}

TEST(Mouse, PlacedPointerIsReportedUntilTheMouseMoves) {
  headless::Reset();
  headless::PushMouse(5, 6, 0);
  GetMouseCoords(nullptr, nullptr, nullptr);
  SetMouseCoords(319, 239);
  int x = 0, y = 0;
  GetMouseCoords(&x, &y, nullptr);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 239);
  headless::PushMouse(7, 8, 0);
  GetMouseCoords(&x, &y, nullptr);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST(Mouse, PositionsStayOnTheScreen) {
  struct Case {
    int x, y, ex, ey;
  };
  const std::vector<Case> cases = {
      {-5, -5, 0, 0}, {700, 500, 639, 479}, {639, 479, 639, 479}, {0, 0, 0, 0}};
  headless::Reset();
  for (const auto& c : cases) {
    SetMouseCoords(c.x, c.y);
    int x = -1, y = -1;
    GetMouseCoords(&x, &y, nullptr);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
    headless::PushMouse(c.x, c.y, 0);
    GetMouseCoords(&x, &y, nullptr);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
  }
}

// ---------------------------------------------------------------------------
// Speaker
// ---------------------------------------------------------------------------

TEST(Speaker, BeepsAreCountedAndInstant) {
  headless::Reset();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; i++) Beep();
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(headless::BeepCount(), 50);
  EXPECT_LT(elapsed, std::chrono::seconds(2));  // 50 real beeps would take 5 s
  headless::Reset();
  EXPECT_EQ(headless::BeepCount(), 0);
}

// ---------------------------------------------------------------------------
// The active display table
// ---------------------------------------------------------------------------

// The display the program falls back to when its window module cannot be
// loaded: it cannot open, has no mouse, reads Esc and waits out its pauses.
TEST(NoDisplay, FailsToOpenWithItsReasonHasNoMouseAndReadsEsc) {
  using Clock = std::chrono::steady_clock;
  backend::InstallNoDisplay("cannot load the module");
  MouseRegs regs{0, 0, 0, 0};
  MouseInterrupt(&regs);
  EXPECT_EQ(regs.ax, 0);
  EXPECT_EQ(ReadKey(), KeyEsc);
  auto start = Clock::now();
  for (int i = 0; i < 3; i++) EXPECT_FALSE(KeyWaiting());
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));  // a frame each, no spinning
  start = Clock::now();
  SpeakerTone(640, 60);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
  EXPECT_EXIT(
      {
        dup2(2, 1);
        InitGfx();
      },
      testing::ExitedWithCode(5),
      "graphics error: Graphics hardware not detected \\(cannot load the module\\)");
  headless::Reset();  // the headless display again
  Beep();
  EXPECT_EQ(headless::BeepCount(), 1);
}

TEST(DisplayTableDeathTest, UsingTheDisplayBeforeAnyIsInstalledEndsTheProgram) {
  EXPECT_DEATH(
      {
        backend::InstallDisplay(nullptr);
        KeyWaiting();
      },
      "the display is used before a display backend is installed");
}

// ---------------------------------------------------------------------------
// PNG snapshot, checked by ImageMagick
// ---------------------------------------------------------------------------

using fixture::Shell;

TEST(Snapshot, PngHoldsTheFrameInThePalette) {
  if (system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  headless::Reset();
  InitGfx();
  for (int c = 0; c < 16; c++) {
    setfillstyle(SolidFill, c);
    bar(c * 40, 0, c * 40 + 39, 479);
  }
  setcolor(15);
  line(0, 479, 639, 479);
  auto dir = fixture::TempDir("png");
  auto path = (dir / "frame.png").string();
  ASSERT_TRUE(headless::SavePng(path));
  TermGfx();
  std::string size = Shell("identify -format '%w %h' " + path);
  EXPECT_EQ(size, "640 480");
  // One pixel of every stripe and of the bottom line, as ImageMagick decodes them.
  std::string format, expected;
  const char* hex[16] = {"000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA",
                         "AA5500", "AAAAAA", "555555", "5555FF", "55FF55", "55FFFF",
                         "FF5555", "FF55FF", "FFFF55", "FFFFFF"};
  for (int c = 0; c < 16; c++) {
    format += "%[hex:p{" + std::to_string(c * 40 + 17) + "," + std::to_string(c * 29) + "}] ";
    expected += std::string(hex[c]) + " ";
  }
  format += "%[hex:p{20,479}] %[hex:p{20,478}]";
  expected += "FFFFFF 000000";
  EXPECT_EQ(Shell("convert " + path + " -format '" + format + "' info:"), expected);
  std::filesystem::remove_all(dir);
}

TEST(Snapshot, UnwritablePathFails) {
  EXPECT_FALSE(headless::SavePng("/nonexistent-folder/frame.png"));
}

// ---------------------------------------------------------------------------
// Console keystroke
// ---------------------------------------------------------------------------

// Runs `body` in a child whose standard input is `input` (a file, not a
// terminal); returns what the child wrote on standard output.
std::string WithInput(const std::string& input, const std::function<void()>& body) {
  auto dir = fixture::TempDir("console");
  std::string out = fixture::RunInChild(dir, input, body).out;
  std::filesystem::remove_all(dir);
  return out;
}

TEST(Console, KeysComeFromTheSameStreamAsLines) {
  std::string out = WithInput("LIST\nxq", [] {
    char line[120];
    if (fgets(line, sizeof line, stdin)) printf("[%s]", line);
    printf("%c", ConsoleReadKey());
    printf("%c", ConsoleReadKey());
    printf("%c", ConsoleReadKey());  // end of input reads as q
    printf("%c", ConsoleReadKey());
  });
  EXPECT_EQ(out, "[LIST\n]xqqq");
}

TEST(Console, KeyThenLine) {
  std::string out = WithInput("sMASTER\n", [] {
    printf("%c", ConsoleReadKey());
    char line[120];
    if (fgets(line, sizeof line, stdin)) printf("[%s]", line);
  });
  EXPECT_EQ(out, "s[MASTER\n]");
}

// On a terminal the key arrives without Enter and without echo, and the
// terminal's settings are back afterwards.
TEST(Console, TerminalIsRawWhileReadingAndRestoredAfter) {
  fixture::Terminal t([] {
    struct termios before {};
    tcgetattr(0, &before);
    int key = ConsoleReadKey();
    struct termios after {};
    tcgetattr(0, &after);
    bool restored = before.c_lflag == after.c_lflag && before.c_cc[VMIN] == after.c_cc[VMIN];
    printf("<%c%s>", key, restored ? "R" : "X");
  });
  // Wait until the child is in raw mode, then type one key, no Enter.
  t.WaitUntilRaw();
  t.Type("z");
  t.ReadUntil(">");
  t.Wait();
  EXPECT_EQ(t.output(), "<zR>");  // no echo of the z
}

// A key the terminal sends as several bytes is one keystroke: an arrow key's
// escape sequence, a UTF-8 character of two, three or four bytes. The key
// typed after it is the next keystroke. A byte that cannot continue the
// character is a key of its own.
TEST(Console, KeySentAsSeveralBytesIsOneKeystroke) {
  struct Case {
    std::string bytes;
    std::string keys;  // what the reads give: first byte, then the next key
  };
  const std::vector<Case> cases = {
      {"\x1b[A", "<1b k>"},
      {"\xc3\xa9", "<c3 k>"},          // e acute
      {"\xe2\x82\xac", "<e2 k>"},      // euro sign
      {"\xf0\x9f\x98\x80", "<f0 k>"},  // an emoji
      {"\xc3z", "<c3 z>"},             // cut short: z is the next key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    fixture::Terminal t([] {
      int first = ConsoleReadKey();
      int second = ConsoleReadKey();
      printf("<%02x %c>", first, second);
    });
    t.WaitUntilRaw();
    t.Type(c.bytes);
    usleep(300000);
    t.Type("k");
    t.ReadUntil(">");
    t.Wait();
    // A k not read by the child is echoed after it has restored the terminal.
    const std::string& out = t.output();
    EXPECT_EQ(out.substr(0, out.find('>') + 1), c.keys);
  }
}

TEST(Console, SignalWhileReadingRestoresTheTerminal) {
  fixture::Terminal t([] { ConsoleReadKey(); });
  ASSERT_TRUE(t.WaitUntilRaw());
  t.Signal(SIGTERM);
  t.Wait();
  EXPECT_EQ(t.TermSignal(), SIGTERM);
  EXPECT_TRUE(t.Settings().c_lflag & ICANON);
  EXPECT_TRUE(t.Settings().c_lflag & ECHO);
}

}  // namespace
