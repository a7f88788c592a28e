// Menus, thing menus, number entry and the not-implemented box, driven by
// scripted keys and mouse states on the headless screen.
#include "editor/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/reset.h"
#include "support/screen.h"

using fixture::At;
using fixture::Input;
using fixture::K;
using fixture::M;
using fixture::Push;
using fixture::Script;
using fixture::Snapshot;
using fixture::T;
using fixture::TextAt;

namespace {

// Shared fixture for the menu, thing menu and number entry tests. A test queues its scripted input
// with Push, calls the function under test, which reads that queue, and then checks the answer,
// the beeps and a snapshot of the screen. The boxes stay drawn after the call returns, which is
// why snapshots are taken afterwards.
class MenuTest : public testing::Test {
 protected:
  int savedX = 0, savedY = 0;  // the menus write the mouse position here
  // The pointer position is saved before anything else, since the lines below set it to zero.
  // ClearScreen comes after InitGfx, so each test starts on an empty screen and can expect colour
  // 0 outside its box.
  void SetUp() override {
    savedX = PointerX;
    savedY = PointerY;
    fixture::ResetProgramState();
    PointerX = PointerY = 0;
    InitGfx();
    ClearScreen();
  }
  void TearDown() override {
    PointerX = savedX;
    PointerY = savedY;
    // Catches a call that returned too early: it would still give the right answer, but with keys
    // or mouse states left in the queue. A test that leaves input on purpose must read it itself
    // before it ends.
    EXPECT_TRUE(headless::QueueEmpty()) << "the call left scripted input unread";
    TermGfx();
    // UseTheMouse turns this on for single tests; resetting it here keeps the mouse off for the
    // next one.
    UseMouse = 0;
  }
  // A failed ASSERT returns only from this helper, so the calling test would still go on, with the
  // failure recorded.
  void UseTheMouse() {
    CheckMouseDriver();
    ASSERT_EQ(UseMouse, 1);
  }
};

// A menu of n lines "Line 1" ... at (X0, Y0); the widest text, "Pick a line",
// has 11 characters, so the box ends at X0 + 53 + 8 * 7.
constexpr int X0 = 100, Y0 = 50, XEnd = X0 + 53 + 8 * 7;
// Height of the text of a menu line, with lines counted from 0 although the menu's answers count
// from 1: RowY(0) is 74 and belongs to answer 1, RowY(2) is 94 and belongs to answer 3.
int RowY(int line) { return Y0 + 24 + 10 * line; }

// Runs the menu with n generated lines and returns its answer. With n = 0 the menu gets an empty
// array, a case the tests use too.
int RunLineMenu(int n) {
  static std::vector<std::string> texts;
  texts.clear();
  for (int i = 1; i <= n; i++) texts.push_back("Line " + std::to_string(i));
  std::vector<const char*> ptrs;
  // The pointers are taken only once all texts are in place: a push_back that grows the vector
  // moves the strings and would leave earlier pointers dangling.
  for (auto& t : texts) ptrs.push_back(t.c_str());
  return DisplayMenuArray(X0, Y0, "Pick a line", n, ptrs.data());
}

// One scripted run of the line menu. The expected answer is the line's number from 1, or 0 when
// nothing was chosen. The name becomes part of the test's name, so it must be unique within its
// group and hold only letters and digits.
struct MenuCase {
  const char* name;
  int lines;
  bool mouse;
  Script script;
  int expected;
  int beeps;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuCases : public MenuTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuCases, Answer) {
  const MenuCase& c = GetParam();
  if (c.mouse) UseTheMouse();
  // Taken after the mouse is set up and before the menu runs, so the comparison at the end covers
  // the menu's own hides and shows and nothing else.
  int level = headless::MouseShowLevel();
  Push(c.script);
  EXPECT_EQ(RunLineMenu(c.lines), c.expected);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
  EXPECT_EQ(headless::MouseShowLevel(), level) << "hides and shows must pair";
}

// A valid shortcut answers at once, without Enter. The current line starts at 1 and may go one
// past the end: with three lines, three Downs pass 2 and 3 and reach the empty place, where Enter
// gives 0 without a beep; a fourth Down beeps and stays. With no lines the menu starts in that
// empty place, so "1" and Down both beep and Enter gives 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuCases,
    testing::Values(
        MenuCase{"EnterTakesTheFirstLine", 3, false, K(KeyEnter), 1, 0},
        MenuCase{"ShortcutDigit", 3, false, T("3"), 3, 0},
        MenuCase{"DigitPastTheLastLineBeeps", 3, false, T("4") + T("2"), 2, 1},
        MenuCase{"ZeroIsNoShortcut", 3, false, T("0") + K(KeyEsc), 0, 1},
        MenuCase{"DownThenEnter", 3, false, K(KeyDown) + K(KeyEnter), 2, 0},
        MenuCase{"DownPastTheEndGivesNothing", 3, false,
                 K(KeyDown) + K(KeyDown) + K(KeyDown) + K(KeyEnter), 0, 0},
        MenuCase{"DownStopsOnePastTheEnd", 3, false,
                 K(KeyDown) + K(KeyDown) + K(KeyDown) + K(KeyDown) + K(KeyEnter), 0, 1},
        MenuCase{"UpFromPastTheEndBringsBackTheLastLine", 3, false,
                 K(KeyDown) + K(KeyDown) + K(KeyDown) + K(KeyUp) + K(KeyEnter), 3, 0},
        MenuCase{"UpAtTheFirstLineBeeps", 3, false, K(KeyUp) + K(KeyEnter), 1, 1},
        MenuCase{"EscGivesNothing", 3, false, K(KeyDown) + K(KeyEsc), 0, 0},
        MenuCase{"OtherKeysBeep", 3, false, K(KeyF1) + K(KeyTab) + T("x") + K(KeyEnter), 1, 3},
        MenuCase{"LetterAIsTheTenthLine", 10, false, T("A"), 10, 0},
        MenuCase{"LetterLowerAIsTheTenthLine", 10, false, T("a"), 10, 0},
        MenuCase{"LetterBBeyondTenLinesBeeps", 10, false, T("B") + T("b") + K(KeyEsc), 0, 2},
        MenuCase{"LowerCaseLetterForTheTwelfthLine", 12, false, T("c"), 12, 0},
        MenuCase{"NoLinesEnterGivesNothing", 0, false, T("1") + K(KeyDown) + K(KeyEnter), 0, 2},
        MenuCase{"KeysWorkWithTheMouseOn", 3, true, K(KeyDown) + K(KeyEnter), 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The last argument of M is the button state: 1 is left, 2 right, 3 both, 0 released. A press
// picks the line, moving with the button held changes it, and the release accepts. The rows fit (y
// - RowY(0)) / 10 truncated toward zero: -9 gives 0, the first line, while -10 gives -1 and 30
// gives 3, neither a line of this menu. Left or right of the box the current line is kept, so a
// drag to (600, 400) still answers 2.
INSTANTIATE_TEST_SUITE_P(
    Mouse, MenuCases,
    testing::Values(
        MenuCase{"RightButtonGivesNothing", 3, true, M(X0 + 20, RowY(1), 2), 0, 0},
        MenuCase{"RightWithLeftHeldGivesNothing", 3, true, M(X0 + 20, RowY(1), 3), 0, 0},
        MenuCase{"ClickOnALine", 3, true, M(X0 + 20, RowY(2) + 3, 1) + M(X0 + 20, RowY(2) + 3, 0),
                 3, 0},
        MenuCase{
            "PressJustAboveLineZeroSelectsIt", 3, true,
            M(X0 + 20, RowY(1) + 2, 1) + M(X0 + 20, RowY(0) - 9, 1) + M(X0 + 20, RowY(0) - 9, 0), 1,
            0},
        MenuCase{"PressTenAboveLineZeroSelectsNothing", 3, true,
                 M(X0 + 20, RowY(0) - 10, 1) + M(X0 + 20, RowY(0) - 10, 0), 0, 0},
        MenuCase{"PressBelowTheLastLineSelectsNothing", 3, true,
                 M(X0 + 20, RowY(3), 1) + M(X0 + 20, RowY(3), 0), 0, 0},
        MenuCase{"DragThenRelease", 3, true,
                 M(X0 + 20, RowY(2), 1) + M(X0 + 20, RowY(1), 1) + M(X0 + 20, RowY(1), 0), 2, 0},
        MenuCase{"RightEdgeOfTheBoxCounts", 3, true, M(XEnd, RowY(2), 1) + M(XEnd, RowY(2), 0), 3,
                 0},
        MenuCase{"PressBesideTheBoxKeepsTheLineAndAccepts", 3, true,
                 M(XEnd + 1, RowY(2), 1) + M(X0 - 1, RowY(2), 1) + M(XEnd + 1, RowY(2), 0), 1, 0},
        MenuCase{"ReleaseAnywhereAccepts", 3, true,
                 M(X0 + 20, RowY(1), 1) + M(600, 400, 1) + M(600, 400, 0), 2, 0},
        MenuCase{"OnlyAPlainLeftPressCounts", 3, true,
                 M(X0 + 20, RowY(2), 5) + M(X0 + 20, RowY(2), 0) + M(X0 + 20, RowY(2), 4) +
                     M(X0 + 20, RowY(2), 0) + K(KeyEnter),
                 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, WithoutTheMouseNoMouseServiceIsUsed) {
  // Values other than the zeros of SetUp, so that any write to the pointer would show.
  PointerX = 123;
  PointerY = 234;
  Push(K(KeyEnter));
  EXPECT_EQ(RunLineMenu(3), 1);
  EXPECT_EQ(PointerX, 123);
  EXPECT_EQ(PointerY, 234);
  EXPECT_EQ(headless::MouseShowLevel(), 0);
}

TEST_F(MenuTest, MousePositionIsKeptInThePointer) {
  UseTheMouse();
  // Press and release differ by one pixel each way, which shows that the position kept is that of
  // the last state read, not of the press.
  Push(M(X0 + 30, RowY(1), 1) + M(X0 + 31, RowY(1) + 1, 0));
  EXPECT_EQ(RunLineMenu(3), 2);
  EXPECT_EQ(PointerX, X0 + 31);
  EXPECT_EQ(PointerY, RowY(1) + 1);
}

// The box's right edge is x + 53 + 8 * maxlen and its bottom y + 28 + 10 * lines. A title counts
// four characters less than its length, as much as the "1 - " before each line takes. Here the
// title gives 12 - 4 = 8 and "NorthEast" 9, so the edges are 42 + 53 + 72 = 167 and 74 + 28 + 80 =
// 182.
TEST_F(MenuTest, AngleMenuBoxAndLines) {
  Push(K(KeyEsc));
  // The lines end at the nullptr; leaving it out would make the call read past its arguments.
  EXPECT_EQ(DisplayMenu(42, 74, "Select Angle", "North", "NorthEast", "East", "SouthEast", "South",
                        "SouthWest", "West", "NorthWest", nullptr),
            0);
  auto f = Snapshot();
  // The panel spans (42, 74)-(167, 182): white top and left, dark bottom and
  // right, the top-right and bottom-left corners white.
  EXPECT_EQ(At(f, 42, 74), 15);
  EXPECT_EQ(At(f, 167, 74), 15);
  EXPECT_EQ(At(f, 42, 182), 15);
  EXPECT_EQ(At(f, 167, 182), 8);
  EXPECT_EQ(At(f, 100, 182), 8);
  EXPECT_EQ(At(f, 167, 120), 8);
  EXPECT_EQ(At(f, 160, 175), 7);
  EXPECT_EQ(At(f, 41, 100), 0);
  EXPECT_EQ(At(f, 168, 100), 0);
  EXPECT_EQ(At(f, 100, 73), 0);
  EXPECT_EQ(At(f, 100, 183), 0);
  EXPECT_TRUE(TextAt(f, 52, 82, "Select Angle", 15));
  EXPECT_TRUE(TextAt(f, 52, 98, "1 - North", 0));
  EXPECT_TRUE(TextAt(f, 52, 108, "2 - NorthEast", 0));
  EXPECT_TRUE(TextAt(f, 52, 168, "8 - NorthWest", 0));
}

// Colour 14 marks the current line, 0 the others and 15 the title.
TEST_F(MenuTest, HighlightFollowsTheCurrentLine) {
  Push(K(KeyEnter));
  EXPECT_EQ(RunLineMenu(3), 1);
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, X0 + 10, Y0 + 8, "Pick a line", 15));
  EXPECT_TRUE(TextAt(f, X0 + 10, RowY(0), "1 - Line 1", 14));
  EXPECT_TRUE(TextAt(f, X0 + 10, RowY(1), "2 - Line 2", 0));

  // Wipes the first run's menu, so that the next snapshot can only show what the second run drew.
  ClearScreen();
  Push(K(KeyDown) + K(KeyDown) + K(KeyEnter));
  EXPECT_EQ(RunLineMenu(3), 3);
  f = Snapshot();
  EXPECT_TRUE(TextAt(f, X0 + 10, RowY(0), "1 - Line 1", 0));
  EXPECT_TRUE(TextAt(f, X0 + 10, RowY(1), "2 - Line 2", 0));
  EXPECT_TRUE(TextAt(f, X0 + 10, RowY(2), "3 - Line 3", 14));

  // One past the last line nothing is lit.
  ClearScreen();
  Push(K(KeyDown) + K(KeyDown) + K(KeyDown) + K(KeyEnter));
  EXPECT_EQ(RunLineMenu(3), 0);
  f = Snapshot();
  for (int i = 0; i < 3; i++)
    EXPECT_TRUE(
        TextAt(f, X0 + 10, RowY(i), std::to_string(i + 1) + " - Line " + std::to_string(i + 1), 0))
        << "line " << i;
}

TEST_F(MenuTest, TenthLineAndBeyondUseLetters) {
  Push(T("A"));
  EXPECT_EQ(RunLineMenu(12), 10);
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, X0 + 10, RowY(8), "9 - Line 9", 0));
  EXPECT_TRUE(TextAt(f, X0 + 10, RowY(9), "A - Line 10", 14));
  EXPECT_TRUE(TextAt(f, X0 + 10, RowY(11), "C - Line 12", 0));
}

// With maxlen 1 and one line the edges lie at 10 + 53 + 8 = 71 and 10 + 28 + 10 = 48.
TEST_F(MenuTest, ShortTitleSizesTheBoxFromItsLines) {
  // "Ab" counts as nothing; the one-character line makes maxlen 1.
  Push(K(KeyEnter));
  EXPECT_EQ(DisplayMenu(10, 10, "Ab", "X", nullptr), 1);
  auto f = Snapshot();
  EXPECT_EQ(At(f, 10 + 61, 10), 15);
  EXPECT_EQ(At(f, 10 + 61, 10 + 38), 8);
  EXPECT_EQ(At(f, 10 + 62, 20), 0);

  // An empty title and no lines: the smallest box.
  ClearScreen();
  Push(K(KeyEnter));
  // With maxlen 0 and no lines, 53 and 28 are all that is added to the corner: the edges are at
  // 253 and 228. Enter has no line to take and gives 0.
  EXPECT_EQ(DisplayMenu(200, 200, "", nullptr), 0);
  f = Snapshot();
  EXPECT_EQ(At(f, 253, 228), 8);
  EXPECT_EQ(At(f, 253, 200), 15);
  EXPECT_EQ(At(f, 254, 210), 0);
  EXPECT_EQ(At(f, 220, 229), 0);
}

// Shortcuts 1 to 9 and then A to U make 9 + 21 = 30 lines. The 31st text is passed but dropped, so
// "V" beeps and "U" answers 30.
TEST_F(MenuTest, ArgumentListStopsAtThirtyLines) {
  std::vector<std::string> t;
  for (int i = 1; i <= 31; i++) t.push_back(std::string("L") + std::to_string(i));
  Push(T("V") + T("U"));
  int r = DisplayMenu(0, 0, "Thirty", t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(),
                      t[4].c_str(), t[5].c_str(), t[6].c_str(), t[7].c_str(), t[8].c_str(),
                      t[9].c_str(), t[10].c_str(), t[11].c_str(), t[12].c_str(), t[13].c_str(),
                      t[14].c_str(), t[15].c_str(), t[16].c_str(), t[17].c_str(), t[18].c_str(),
                      t[19].c_str(), t[20].c_str(), t[21].c_str(), t[22].c_str(), t[23].c_str(),
                      t[24].c_str(), t[25].c_str(), t[26].c_str(), t[27].c_str(), t[28].c_str(),
                      t[29].c_str(), t[30].c_str(), nullptr);
  EXPECT_EQ(r, 30);
  EXPECT_EQ(headless::BeepCount(), 1) << "a 31st line would have made V a shortcut";
  auto f = Snapshot();
  EXPECT_EQ(At(f, 20, 28 + 300), 8) << "box bottom for 30 lines";
  EXPECT_EQ(At(f, 20, 28 + 301), 0);
  EXPECT_TRUE(TextAt(f, 10, 24 + 290, "U - L30", 14));
}

// The thing menu takes type numbers up to a closing 0 and answers with the chosen type, not its
// line: "5" gives 11, the fifth number. Esc gives -1 here, where the plain menu gives 0.
TEST_F(MenuTest, ThingsMenuReturnsTypeNumbers) {
  struct Case {
    Script script;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{T("5"), 11},
                                         {T("1"), 1},
                                         {K(KeyEsc), -1},
                                         {K(KeyDown) + K(KeyDown) + K(KeyEnter), 3},
                                         {T("6") + K(KeyEnter), 1}}) {
    ClearScreen();
    Push(c.script);
    EXPECT_EQ(DisplayThingsMenu(84, 98, "Select Start Position Type", 1, 2, 3, 4, 11, 0),
              c.expected);
  }
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 94, 106, "Select Start Position Type", 15));
  EXPECT_TRUE(TextAt(f, 94, 122, "1 - Player 1 Start", 14));
  EXPECT_TRUE(TextAt(f, 94, 162, "5 - DEATHMATCH Start", 0));
  // The title is wider than every name and sizes the box.
  EXPECT_EQ(At(f, 84 + 53 + 8 * 22, 98), 15);
  // The title has 26 characters and counts as 26 - 4 = 22.
  EXPECT_EQ(At(f, 84 + 53 + 8 * 22 + 1, 98), 0);
  // Five lines: the box ends below the fifth.
  EXPECT_EQ(At(f, 100, 98 + 28 + 50), 8);
  EXPECT_EQ(At(f, 100, 98 + 28 + 51), 0);
}

// The number is padded to four digits, so 14 appears as 0014, while the answer is the plain type
// number.
TEST_F(MenuTest, ThingsMenuShowsEveryUnknownTypeByItsOwnNumber) {
  Push(T("2"));
  EXPECT_EQ(DisplayThingsMenu(0, 0, "Odd ones", 14, 3007, 0), 3007);
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 10, 24, "1 - Unknown <0014>", 0));
  EXPECT_TRUE(TextAt(f, 10, 34, "2 - Unknown <3007>", 14));
}

// Number entry at (N0x, N0y).
constexpr int N0x = 42, N0y = 64;

// One scripted number entry. The shown text is checked apart from the answer because they can
// differ: a minus typed at zero shows "-0" but gives 0, and after Esc the field still holds what
// was typed.
struct EntryCase {
  const char* name;
  int minv, maxv, defv;
  Script script;
  int expected;
  int beeps;
  const char* shown;  // the value in the field when the entry ended
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryCases : public MenuTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryCases, Answer) {
  const EntryCase& c = GetParam();
  Push(c.script);
  EXPECT_EQ(InputIntegerValue(N0x, N0y, c.minv, c.maxv, c.defv), c.expected);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, N0x + 13, N0y + 31, c.shown, 15));
}

// The limits are tested only on Enter: 20 with "55" becomes 2055, Enter beeps, Backspace leaves
// 205 and Enter takes it. A digit is refused as it is typed only if the magnitude would pass
// 32768: 3276 and "9" would make 32769, so it beeps and 3276 stays. With "8" the field holds
// 32768, which Enter refuses as above 32767 until "-" turns it into -32768. The sign is kept apart
// from the digits, so -12 loses only its 2 on Backspace.
INSTANTIATE_TEST_SUITE_P(
    Typing, EntryCases,
    testing::Values(
        EntryCase{"EnterTakesTheValueShown", 0, 255, 20, K(KeyEnter), 20, 0, "20"},
        EntryCase{"DigitsAreAppended", 0, 255, 20, T("5") + K(KeyEnter), 205, 0, "205"},
        EntryCase{"AboveTheLimitEnterBeeps", 0, 255, 20,
                  T("55") + K(KeyEnter) + K(KeyBackspace) + K(KeyEnter), 205, 1, "205"},
        EntryCase{"ThreeHundredRefusedThenThirty", 0, 255, 0,
                  T("300") + K(KeyEnter) + K(KeyBackspace) + K(KeyEnter), 30, 1, "30"},
        EntryCase{"MinusInvertsTheSign", -9999, 9999, -12, T("-") + K(KeyEnter), 12, 0, "12"},
        EntryCase{"MinusTypedFirst", -264, 264, 0, T("-264") + K(KeyEnter), -264, 0, "-264"},
        EntryCase{"BelowTheLowerLimitBeeps", -264, 264, 0, T("-265") + K(KeyEnter) + K(KeyEsc),
                  InputCancelled, 1, "-265"},
        EntryCase{"BackspaceKeepsTheSign", -9999, 9999, -12, K(KeyBackspace) + K(KeyEnter), -1, 0,
                  "-1"},
        EntryCase{"BackspaceAtZeroBeeps", 0, 255, 7,
                  K(KeyBackspace) + K(KeyBackspace) + K(KeyEnter), 0, 1, "0"},
        EntryCase{"MinusZeroIsZero", 0, 255, 0, T("-") + K(KeyEnter), 0, 0, "-0"},
        EntryCase{"DigitAfter3274IsTaken", -32767, 32767, 0, T("32749") + K(KeyEnter), 32749, 0,
                  "32749"},
        // Every 16-bit value can be typed: magnitudes up to 32768, that of
        // the lowest one; a digit past it beeps.
        EntryCase{"DigitAfter3275IsTaken", -32768, 32767, 3275, T("0") + K(KeyEnter), 32750, 0,
                  "32750"},
        EntryCase{"HighestSixteenBitValue", -32768, 32767, 0, T("32767") + K(KeyEnter), 32767, 0,
                  "32767"},
        EntryCase{"LowestSixteenBitValueIsNoEsc", -32768, 32767, 0, T("-32768") + K(KeyEnter),
                  -32768, 0, "-32768"},
        EntryCase{"LowestSixteenBitValueShownFirst", -32768, 32767, -32768, K(KeyEnter), -32768, 0,
                  "-32768"},
        EntryCase{"DigitPast32768Beeps", -32768, 32767, 3276, T("9") + K(KeyEnter), 3276, 1,
                  "3276"},
        EntryCase{"MagnitudeLimitAlsoWhenNegative", -32768, 32767, -3276, T("9") + K(KeyEnter),
                  -3276, 1, "-3276"},
        EntryCase{"PositiveMagnitude32768RefusedByTheLimit", -32768, 32767, 3276,
                  T("8") + K(KeyEnter) + T("-") + K(KeyEnter), -32768, 1, "-32768"},
        EntryCase{"EscGivesTheCancelValue", 0, 255, 20, T("1") + K(KeyEsc), InputCancelled, 0,
                  "201"},
        EntryCase{"EscWithTheSignSet", -9999, 9999, 5, T("-") + K(KeyEsc), InputCancelled, 0, "-5"},
        EntryCase{"EscAtTheLowestValue", -32768, 32767, -32768, K(KeyEsc), InputCancelled, 0,
                  "-32768"},
        EntryCase{"ValueShownFirstOutsideTheLimits", 0, 255, 300,
                  K(KeyEnter) + K(KeyBackspace) + K(KeyEnter), 30, 1, "30"},
        EntryCase{"OtherKeysBeep", 0, 255, 1, T("x") + K(KeyUp) + K(KeyF1) + T("+") + K(KeyEnter),
                  1, 4, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, NumberEntryBoxAndField) {
  UseTheMouse();
  int level = headless::MouseShowLevel();
  Push(T("4") + K(KeyEnter));
  // The typed digit is appended to the value offered: 12 and "4" make 124.
  EXPECT_EQ(InputIntegerValue(N0x, N0y, -9999, 9999, 12), 124);
  EXPECT_EQ(headless::MouseShowLevel(), level);
  auto f = Snapshot();
  EXPECT_EQ(At(f, N0x, N0y), 15);
  // The question has 46 characters here, and 10 + 8 * 46 + 2 = 380.
  EXPECT_EQ(At(f, N0x + 380, N0y + 55), 8);
  EXPECT_EQ(At(f, N0x + 381, N0y + 20), 0);
  // The sunken field: dark top-left frame, white bottom-right, black inside.
  EXPECT_EQ(At(f, N0x + 10, N0y + 28), 8);
  EXPECT_EQ(At(f, N0x + 71, N0y + 41), 15);
  EXPECT_EQ(At(f, N0x + 71, N0y + 30), 15);
  EXPECT_EQ(At(f, N0x + 11, N0y + 29), 0);
  EXPECT_EQ(At(f, N0x + 70, N0y + 40), 0);
  EXPECT_TRUE(TextAt(f, N0x + 10, N0y + 8, "Enter a decimal number between -9999 and 9999:", 15));
}

// The question of the widest range, -32768 to 32767, is 48 characters: the
// box widens to hold it, and the field holds "-32768".
TEST_F(MenuTest, NumberEntryBoxHoldsTheWidestRange) {
  Push(T("-32768") + K(KeyEnter));
  EXPECT_EQ(InputIntegerValue(N0x, N0y, -32768, 32767, 0), -32768);
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, N0x + 10, N0y + 8, "Enter a decimal number between -32768 and 32767:", 15));
  // 42 + 10 + 384 + 2 = 438, which is 16 pixels, or two characters, further right than the box for
  // -9999 to 9999.
  const int right = N0x + 10 + 8 * 48 + 2;  // two pixels past the colon's column, as at 380
  EXPECT_EQ(At(f, right, N0y + 55), 8);
  EXPECT_EQ(At(f, right, N0y + 20), 8);
  EXPECT_EQ(At(f, right + 1, N0y + 20), 0);
  // Scans x from 412 to 436, over the end of the question. A box still 380 wide would have its
  // edge at 422 and be caught here.
  for (int x = N0x + 10 + 8 * 45; x < right - 1; x++)  // the edge is two pixels wide
    EXPECT_NE(At(f, x, N0y + 20), 8) << "the box's edge crosses the question at " << x;
  EXPECT_TRUE(TextAt(f, N0x + 13, N0y + 31, "-32768", 15));
  EXPECT_EQ(At(f, N0x + 71, N0y + 41), 15) << "the field's frame is where it was";
}

TEST_F(MenuTest, NotImplementedBoxWaitsForOneKey) {
  // The second key is there to be left over, which proves that the box takes just one.
  Push(T("x") + K(KeyEnter));
  NotImplemented();
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_FALSE(headless::QueueEmpty()) << "only one key is taken";
  auto f = Snapshot();
  EXPECT_EQ(At(f, 140, 220), 15);
  EXPECT_EQ(At(f, 500, 260), 8);
  EXPECT_EQ(At(f, 501, 240), 0);
  EXPECT_TRUE(TextAt(f, 150, 230, "This function is not implemented... Yet!", 4));
  EXPECT_TRUE(TextAt(f, 150, 245, "Press any key to return to the editor...", 14));
  // Takes the leftover Enter, since TearDown fails a test that ends with input in the queue.
  ReadKey();
}

}  // namespace
