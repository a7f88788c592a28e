// The property editors of things, line definitions, side definitions and
// sectors, driven end to end by scripted keys on a small level held in the
// level arrays, and on Freedoom's first level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/mouse.h"
#include "level/edit.h"
#include "level/level.h"
#include "level/records.h"
#include "level/textures.h"
#include "level/undo.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/level_arrays.h"
#include "support/records.h"
#include "support/reset.h"
#include "support/screen.h"
#include "wad/masterdir.h"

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

using fixture::Sect;
using fixture::SetName;
using fixture::Side;

// The choosers of textures and flats take these two keys to jump in their list. Home followed by
// Enter has to store the list's first name, "-" for a wall texture and AQF001 for a flat; End
// appears in cases that leave with Esc.
constexpr uint16_t KeyHome = 0x4700, KeyEnd = 0x4F00;

// The records the editors work on. Record 1 of each kind is the one edited
// in most cases; record 0 shows that its neighbours stay untouched.
struct LevelRecords {
  std::vector<LineDef> lines{{0, 1, 1, 2, 3, 0, -1}, {1, 2, 0, 0, 0, 1, 2}};
  // After the two offsets come the upper, lower and normal texture, then the sector. Side 1 has a
  // different name in each texture field, so a line of the menu that read or wrote the wrong one
  // shows. Its y offset of 12 takes two Backspaces to clear.
  std::vector<SideDef> sides{Side(1, 2, "-", "-", "STARTAN3", 0),
                             Side(0, 12, "BIGDOOR2", "STEP1", "-", 1)};
  // The order is floor height, ceiling height, floor flat, ceiling flat, light, special, tag.
  // Sector 1's ceiling of 128 and light of 160 have three digits each, hence the three Backspaces
  // in the scripts that replace them.
  std::vector<Sector> sectors{Sect(8, 72, "FLOOR4_8", "CEIL3_5", 160, 9, 1),
                              Sect(0, 128, "NUKAGE1", "F_SKY1", 160, 0, 0)};
  // Three vertexes make 2 the highest index a line's end may take; the refused entry of 3 and the
  // prompt "between 0 and 2" both rest on this count.
  std::vector<Vertex> vertexes{{0, 0}, {64, 0}, {64, 64}};
};

// Compares whole arrays, so a write to the wrong record or the wrong field fails a test as surely
// as a missing one. The vertexes are left out: a change to them would go unnoticed here.
bool SameRecords(const LevelRecords& a, const LevelRecords& b) {
  return a.lines == b.lines && a.sides == b.sides && a.sectors == b.sectors;
}

class EditInfoTest : public testing::Test {
 protected:
  int savedX = 0, savedY = 0;  // the menus write the mouse position here
  // The pointer position is read before the program state is reset, so TearDown puts back what it
  // held when the test began. The level's arrays are attached after the reset.
  void SetUp() override {
    savedX = PointerX;
    savedY = PointerY;
    fixture::ResetProgramState();  // the fixture's records take the place of any level
    // LastObject picks the record the editors work on, while CurObject decides the title: with
    // CurObject at -1 the menu says "Last" or "Default" instead of "Selected". Tests that need
    // another record or title change one of the two after this.
    CurObject = 1;
    LastObject = 1;
    InitGfx();
    ClearScreen();
    // The level points straight into the vectors of the fixture, so the editors change `level`
    // itself and the tests compare that. A vector that grew during a test could move its records
    // and leave these pointers dangling.
    TheLevel.LineDefs = level.lines.data();
    TheLevel.NumLineDefs = int16_t(level.lines.size());
    TheLevel.SideDefs = level.sides.data();
    TheLevel.NumSideDefs = int16_t(level.sides.size());
    TheLevel.Sectors = level.sectors.data();
    TheLevel.NumSectors = int16_t(level.sectors.size());
    TheLevel.Vertexes = level.vertexes.data();
    TheLevel.NumVertexes = int16_t(level.vertexes.size());
  }
  void TearDown() override {
    PointerX = savedX;
    PointerY = savedY;
    // Checked after each test built on this fixture. A script must therefore end exactly where the
    // editor stops reading: a spare Esc is a failure, just as an editor that returns too early is.
    EXPECT_TRUE(headless::QueueEmpty()) << "the editor left scripted input unread";
    TermGfx();
    // The vectors own this memory and die with the fixture object, so the level has to let go of
    // them here, and the counts go to 0 along with the pointers.
    TheLevel.LineDefs = nullptr;
    TheLevel.SideDefs = nullptr;
    TheLevel.Sectors = nullptr;
    TheLevel.Vertexes = nullptr;
    TheLevel.NumLineDefs = TheLevel.NumSideDefs = TheLevel.NumSectors = TheLevel.NumVertexes = 0;
    CurObject = LastObject = -1;
  }
  // Google Test builds a new fixture object for each test, so every test starts from the records
  // as written above, whatever the one before did to them.
  LevelRecords level;
};

// ---------------------------------------------------------------------------
// Line definitions, side definitions, sectors
// ---------------------------------------------------------------------------

struct RecordCase {
  const char* name;
  void (*editor)();
  // The keys from the main menu to the end of the editor call. A refused number keeps its entry
  // open, so such a script goes on with an Esc, or with a corrected number and Enter.
  Script script;
  // Left null where the records must come out as they went in, which covers Esc, refused values
  // and choosing the current value again.
  std::function<void(LevelRecords&)> change;  // applied to a copy: what must differ
  // Compared with the full beep count, not with a difference, so the beeps of the whole script add
  // up here.
  int beeps;
  bool names = false;  // with the wall texture and flat names of Freedoom's IWAD
};

// The texture and flat choosers need names to choose from: Freedoom's, read
// from its IWAD as EDIT reads them; the level stays the fixture's.
void ReadFreedoomNames() {
  // The main WAD has to be open before the names can be read from it. The ASSERT macros return
  // from the function they stand in, which is why this helper returns void; a failure here is
  // recorded, but the calling test still goes on.
  OpenMainWad(FREEDOOM_WAD);
  ReadTextureNames();
  ASSERT_GT(NumWallTextures, 0);
  ASSERT_GT(NumFlats, 0);
}

// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the fixture. The three tests written on this class run for the cases of
// all three suites below, so one new RecordCase is checked for its result and for its undo, with
// and without the arrays watched.
class RecordCases : public EditInfoTest, public testing::WithParamInterface<RecordCase> {};

// Builds the expected records from a copy, runs the script on the real ones and compares the two
// sets. A case without a change takes the same path, with the untouched copy as its expectation.
TEST_P(RecordCases, ChangesOneField) {
  const RecordCase& c = GetParam();
  if (c.names) ReadFreedoomNames();
  LevelRecords expected = level;
  if (c.change) c.change(expected);
  Push(c.script);
  c.editor();
  EXPECT_TRUE(SameRecords(level, expected));
  EXPECT_EQ(headless::BeepCount(), c.beeps);
}

// One answer of an editor in an undo step, as the editor loop opens it: the
// change is noted in the step, counted once and marks the level changed, and
// undo gives back every record byte for byte; an answer that changes nothing
// leaves no step and no mark. `watched`: the loop also watches the three
// arrays; the step is the same either way.
void ExpectOneUndoableStep(const RecordCase& c, LevelRecords& level, bool watched) {
  if (c.names) ReadFreedoomNames();
  const LevelRecords original = level;
  LevelRecords expected = level;
  if (c.change) c.change(expected);
  // Taken from the records and not from whether the case has a change function, so a change that
  // set a field to the value it already has would count as none. The return values and counters
  // below all hang on this flag.
  const bool changes = !SameRecords(expected, original);
  // MadeChanges is set to 0 so that it can be compared with 1 afterwards. LevelEdits is a running
  // count that is not reset, so its value is kept and the growth is checked instead.
  MadeChanges = 0;
  const unsigned edits = LevelEdits();
  BeginUndoStep();
  // The watches come after the step is opened and before the first key, so they see the records as
  // they were. All three arrays are watched whichever editor runs, which shows that watching
  // untouched records adds nothing to the step.
  if (watched) {
    WatchRecords(RecordType::LineDef);
    WatchRecords(RecordType::SideDef);
    WatchRecords(RecordType::Sector);
  }
  Push(c.script);
  c.editor();
  // Closing the step tells whether it holds a change. This must come before the undo below, which
  // works on finished steps.
  EXPECT_EQ(EndUndoStep(), changes);
  EXPECT_TRUE(SameRecords(level, expected));
  EXPECT_EQ(MadeChanges, changes ? 1 : 0);
  EXPECT_EQ(LevelEdits(), edits + (changes ? 1u : 0u));
  EXPECT_EQ(UndoLastStep(), changes);
  EXPECT_TRUE(SameRecords(level, original));
  // After a change this second undo must find nothing, which proves that one answer made one step
  // and not two. Without a change the undo before it has already returned false, and this one must
  // too.
  EXPECT_FALSE(UndoLastStep()) << "one step at most";
}

// The plain form, in which the editors have to note their changes in the step without help from a
// watch.
TEST_P(RecordCases, UndoGivesTheRecordsBack) { ExpectOneUndoableStep(GetParam(), level, false); }

TEST_P(RecordCases, UndoGivesTheRecordsBackWithTheArraysWatched) {
  ExpectOneUndoableStep(GetParam(), level, true);
}

// The first character of a script picks a menu line and the rest answers it. Digits are added
// behind the current value. In the first case flags1 starts at 0, 32768 is typed, Enter finds it
// above 32767 and beeps, Backspace leaves 3276 and the second Enter stores that. A shortcut past
// the last line beeps and keeps the menu open, so an Esc follows it.
INSTANTIATE_TEST_SUITE_P(
    LineDefs, RecordCases,
    testing::Values(
        RecordCase{"Flags1RefusedAboveTheLimitThenStored", EditLineDefInfo,
                   T("1") + T("32768") + K(KeyEnter) + K(KeyBackspace) + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].flags1 = 3276; }, 1},
        RecordCase{"Flags1ShownOnTheAutomap", EditLineDefInfo, T("1") + T("257") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].flags1 = 257; }, 0},
        RecordCase{"Flags1Highest", EditLineDefInfo, T("1") + T("32767") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].flags1 = 32767; }, 0},
        RecordCase{"Flags2", EditLineDefInfo, T("2") + T("255") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].flags2 = 255; }, 0},
        RecordCase{"Flags2Highest", EditLineDefInfo, T("2") + T("32767") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].flags2 = 32767; }, 0},
        RecordCase{"Flags2AboveTheLimitRefused", EditLineDefInfo,
                   T("2") + T("32768") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"SectorTagOfABossDeath", EditLineDefInfo, T("3") + T("666") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].tag = 666; }, 0},
        RecordCase{"SectorTagHighest", EditLineDefInfo, T("3") + T("32767") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].tag = 32767; }, 0},
        RecordCase{"SectorTagAboveTheLimitRefused", EditLineDefInfo,
                   T("3") + T("32768") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"Flags2EscIsSilent", EditLineDefInfo, T("2") + T("3") + K(KeyEsc), nullptr, 0},
        RecordCase{"SectorTag", EditLineDefInfo,
                   K(KeyDown) + K(KeyDown) + K(KeyEnter) + T("7") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].tag = 7; }, 0},
        RecordCase{"SectorTagEscIsSilent", EditLineDefInfo, T("3") + T("7") + K(KeyEsc), nullptr,
                   0},
        RecordCase{"NumberEntryEscChangesNothing", EditLineDefInfo, T("1") + T("5") + K(KeyEsc),
                   nullptr, 0},
        // The fixture has 3 vertexes and 2 side definitions; the
        // value shown first is the current one, so Backspace
        // clears its digit before a new one is typed.
        RecordCase{"StartingVertexLastOne", EditLineDefInfo,
                   T("4") + K(KeyBackspace) + T("2") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].start = 2; }, 0},
        RecordCase{"StartingVertexEscIsSilent", EditLineDefInfo,
                   T("4") + K(KeyBackspace) + T("2") + K(KeyEsc), nullptr, 0},
        RecordCase{"StartingVertexPastTheLastRefused", EditLineDefInfo,
                   T("4") + K(KeyBackspace) + T("3") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"StartingVertexNegativeRefused", EditLineDefInfo,
                   T("4") + T("-") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"EndingVertexFirstOne", EditLineDefInfo,
                   T("5") + K(KeyBackspace) + T("0") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].end = 0; }, 0},
        RecordCase{"EndingVertexEscIsSilent", EditLineDefInfo, T("5") + T("0") + K(KeyEsc), nullptr,
                   0},
        RecordCase{"FirstSideDefChanged", EditLineDefInfo,
                   T("6") + K(KeyBackspace) + T("0") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].sidedef1 = 0; }, 0},
        RecordCase{"FirstSideDefEscIsSilent", EditLineDefInfo,
                   T("6") + K(KeyBackspace) + T("0") + K(KeyEsc), nullptr, 0},
        RecordCase{"FirstSideDefPastTheLastRefused", EditLineDefInfo,
                   T("6") + K(KeyBackspace) + T("2") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"FirstSideDefNoneRefused", EditLineDefInfo,
                   T("6") + K(KeyBackspace) + T("-1") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"SecondSideDefNone", EditLineDefInfo,
                   T("7") + K(KeyBackspace) + T("-1") + K(KeyEnter),
                   [](LevelRecords& l) { l.lines[1].sidedef2 = -1; }, 0},
        RecordCase{"SecondSideDefBelowNoneRefused", EditLineDefInfo,
                   T("7") + K(KeyBackspace) + T("-2") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"SecondSideDefPastTheLastRefused", EditLineDefInfo,
                   T("7") + K(KeyBackspace) + T("2") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"SecondSideDefEscIsSilent", EditLineDefInfo, T("7") + T("-") + K(KeyEsc),
                   nullptr, 0},
        RecordCase{"EscIsSilent", EditLineDefInfo, K(KeyEsc), nullptr, 0},
        RecordCase{"ShortcutPastTheLastLineBeeps", EditLineDefInfo, T("8") + K(KeyEsc), nullptr,
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// A minus sign inverts the number in the entry, wherever it is typed: the y offset of 12 followed
// by "-" and Enter gives -12. With a 0 in the entry, "-5" first inverts nothing and then adds the
// 5. The texture lines without names need no Esc, since the editor ends after the beep, whereas an
// opened chooser takes Enter or Esc.
INSTANTIATE_TEST_SUITE_P(
    SideDefs, RecordCases,
    testing::Values(
        RecordCase{"XOffsetNegative", EditSideDefInfo, T("1") + T("-5") + K(KeyEnter),
                   [](LevelRecords& l) { l.sides[1].xoff = -5; }, 0},
        RecordCase{"YOffsetSignInverted", EditSideDefInfo, T("2") + T("-") + K(KeyEnter),
                   [](LevelRecords& l) { l.sides[1].yoff = -12; }, 0},
        RecordCase{"XOffsetLowerLimitStored", EditSideDefInfo, T("1") + T("-9999") + K(KeyEnter),
                   [](LevelRecords& l) { l.sides[1].xoff = -9999; }, 0},
        RecordCase{"XOffsetAboveTheLimitRefused", EditSideDefInfo,
                   T("1") + T("10000") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"XOffsetEscIsSilent", EditSideDefInfo, T("1") + T("-5") + K(KeyEsc), nullptr, 0},
        RecordCase{"YOffsetUpperLimitStored", EditSideDefInfo,
                   T("2") + K(KeyBackspace) + K(KeyBackspace) + T("9999") + K(KeyEnter),
                   [](LevelRecords& l) { l.sides[1].yoff = 9999; }, 0},
        RecordCase{"YOffsetEscIsSilent", EditSideDefInfo, T("2") + T("-") + K(KeyEsc), nullptr, 0},
        // The fixture's master directory has no texture names: the
        // texture lines beep and change nothing.
        RecordCase{"NormalTextureWithoutNamesBeeps", EditSideDefInfo, T("3"), nullptr, 1},
        RecordCase{"UpperTextureWithoutNamesBeeps", EditSideDefInfo, T("4"), nullptr, 1},
        RecordCase{"LowerTextureWithoutNamesBeeps", EditSideDefInfo, T("5"), nullptr, 1},
        // With Freedoom's names: a name typed, the list's first ("-", no
        // texture) and the one after the current name.
        RecordCase{"NormalTextureTyped", EditSideDefInfo, T("3") + T("COMPSTA1") + K(KeyEnter),
                   [](LevelRecords& l) { SetName(l.sides[1].tex3, "COMPSTA1"); }, 0, true},
        RecordCase{"NormalTextureEscIsSilent", EditSideDefInfo, T("3") + T("COMP") + K(KeyEsc),
                   nullptr, 0, true},
        RecordCase{"UpperTextureNone", EditSideDefInfo, T("4") + K(KeyHome) + K(KeyEnter),
                   [](LevelRecords& l) { SetName(l.sides[1].tex1, "-"); }, 0, true},
        RecordCase{"UpperTextureEscIsSilent", EditSideDefInfo, T("4") + K(KeyHome) + K(KeyEsc),
                   nullptr, 0, true},
        RecordCase{"LowerTextureTyped", EditSideDefInfo, T("5") + T("STARG3") + K(KeyEnter),
                   [](LevelRecords& l) { SetName(l.sides[1].tex2, "STARG3"); }, 0, true},
        RecordCase{"LowerTextureEscIsSilent", EditSideDefInfo, T("5") + K(KeyEnd) + K(KeyEsc),
                   nullptr, 0, true},
        RecordCase{"LowerTextureKeptWhenChosenAgain", EditSideDefInfo, T("5") + K(KeyEnter),
                   nullptr, 0, true},
        RecordCase{"SectorChanged", EditSideDefInfo,
                   T("6") + K(KeyBackspace) + T("0") + K(KeyEnter),
                   [](LevelRecords& l) { l.sides[1].sector = 0; }, 0},
        RecordCase{"SectorPastTheLastRefused", EditSideDefInfo,
                   T("6") + K(KeyBackspace) + T("2") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"SectorNegativeRefused", EditSideDefInfo,
                   T("6") + T("-") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"SectorEscIsSilent", EditSideDefInfo, T("6") + T("0") + K(KeyEsc), nullptr, 0},
        RecordCase{"EscIsSilent", EditSideDefInfo, K(KeyEsc), nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The two limits act at different moments. In "-32769" the last digit is refused as it is typed,
// with one beep, so Enter then stores -3276; 32768 is accepted into the entry and refused at
// Enter. A light of 160 with a 0 added reads 1600, above 255. A flat name typed in small letters
// is stored in capitals, and the special menu's decimal line answers to both "A" and "a".
INSTANTIATE_TEST_SUITE_P(
    Sectors, RecordCases,
    testing::Values(
        // -32768 is also the lowest height, and entered it is no Esc.
        RecordCase{"FloorAtTheLowerLimit", EditSectorInfo, T("1") + T("-32768") + K(KeyEnter),
                   [](LevelRecords& l) { l.sectors[1].floorh = -32768; }, 0},
        RecordCase{"FloorDigitBelowTheLimitRefused", EditSectorInfo,
                   T("1") + T("-32769") + K(KeyEnter),
                   [](LevelRecords& l) { l.sectors[1].floorh = -3276; }, 1},
        RecordCase{"FloorBelowTheOldLimit", EditSectorInfo, T("1") + T("-280") + K(KeyEnter),
                   [](LevelRecords& l) { l.sectors[1].floorh = -280; }, 0},
        RecordCase{"FloorEscIsSilent", EditSectorInfo, T("1") + T("-8") + K(KeyEsc), nullptr, 0},
        RecordCase{
            "CeilingReplaced", EditSectorInfo,
            T("2") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) + T("200") + K(KeyEnter),
            [](LevelRecords& l) { l.sectors[1].ceilh = 200; }, 0},
        RecordCase{
            "CeilingAsInFreedoomsE1M1", EditSectorInfo,
            T("2") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) + T("336") + K(KeyEnter),
            [](LevelRecords& l) { l.sectors[1].ceilh = 336; }, 0},
        RecordCase{
            "CeilingAtTheUpperLimit", EditSectorInfo,
            T("2") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) + T("32767") + K(KeyEnter),
            [](LevelRecords& l) { l.sectors[1].ceilh = 32767; }, 0},
        RecordCase{"CeilingAboveTheLimitRefused", EditSectorInfo,
                   T("2") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) + T("32768") +
                       K(KeyEnter) + K(KeyEsc),
                   nullptr, 1},
        RecordCase{"CeilingEscIsSilent", EditSectorInfo, T("2") + T("-") + K(KeyEsc), nullptr, 0},
        RecordCase{"FloorTextureWithoutNamesBeeps", EditSectorInfo, T("3"), nullptr, 1},
        RecordCase{"CeilingTextureWithoutNamesBeeps", EditSectorInfo, T("4"), nullptr, 1},
        RecordCase{"FloorTextureTyped", EditSectorInfo, T("3") + T("floor4_8") + K(KeyEnter),
                   [](LevelRecords& l) { SetName(l.sectors[1].floort, "FLOOR4_8"); }, 0, true},
        RecordCase{"FloorTextureEscIsSilent", EditSectorInfo, T("3") + T("F") + K(KeyEsc), nullptr,
                   0, true},
        RecordCase{"CeilingTextureFirst", EditSectorInfo, T("4") + K(KeyHome) + K(KeyEnter),
                   [](LevelRecords& l) { SetName(l.sectors[1].ceilt, "AQF001"); }, 0, true},
        RecordCase{"CeilingTextureEscIsSilent", EditSectorInfo, T("4") + K(KeyEnd) + K(KeyEsc),
                   nullptr, 0, true},
        RecordCase{
            "LightLevel", EditSectorInfo,
            T("5") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) + T("255") + K(KeyEnter),
            [](LevelRecords& l) { l.sectors[1].light = 255; }, 0},
        RecordCase{"LightAboveTheLimitRefused", EditSectorInfo,
                   T("5") + T("0") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"LightEscIsSilent", EditSectorInfo, T("5") + K(KeyBackspace) + K(KeyEsc),
                   nullptr, 0},
        RecordCase{"SpecialFivePercentHealth", EditSectorInfo, T("6") + T("7"),
                   [](LevelRecords& l) { l.sectors[1].special = 7; }, 0},
        RecordCase{"SpecialDecimalSix", EditSectorInfo, T("6") + T("A") + T("6") + K(KeyEnter),
                   [](LevelRecords& l) { l.sectors[1].special = 6; }, 0},
        RecordCase{"SpecialDecimalEscIsSilent", EditSectorInfo, T("6") + T("a") + K(KeyEsc),
                   nullptr, 0},
        RecordCase{"SpecialDecimalHighest", EditSectorInfo,
                   T("6") + T("A") + T("32767") + K(KeyEnter),
                   [](LevelRecords& l) { l.sectors[1].special = 32767; }, 0},
        RecordCase{"SpecialDecimalAboveTheLimitRefused", EditSectorInfo,
                   T("6") + T("A") + T("32768") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"SpecialMenuEscIsSilent", EditSectorInfo, T("6") + K(KeyEsc), nullptr, 0},
        RecordCase{"LineDefTag", EditSectorInfo, T("7") + T("12") + K(KeyEnter),
                   [](LevelRecords& l) { l.sectors[1].tag = 12; }, 0},
        RecordCase{"LineDefTagOfABossDeath", EditSectorInfo, T("7") + T("667") + K(KeyEnter),
                   [](LevelRecords& l) { l.sectors[1].tag = 667; }, 0},
        RecordCase{"LineDefTagAboveTheLimitRefused", EditSectorInfo,
                   T("7") + T("32768") + K(KeyEnter) + K(KeyEsc), nullptr, 1},
        RecordCase{"LineDefTagEscIsSilent", EditSectorInfo, T("7") + T("12") + K(KeyEsc), nullptr,
                   0},
        RecordCase{"EscIsSilent", EditSectorInfo, K(KeyEsc), nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditInfoTest, SpecialMenuValuesInOrder) {
  // Line k of the special menu stores these; no line stores 6.
  const int values[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
  for (int k = 1; k <= 9; k++) {
    level.sectors[1].special = 100;
    Push(T("6") + T(std::to_string(k)));
    EditSectorInfo();
    EXPECT_EQ(level.sectors[1].special, values[k - 1]) << "line " << k;
  }
  EXPECT_EQ(headless::BeepCount(), 0);
}

// The indices tried are the one below the first record, the first one past the two records and the
// highest a 16-bit index can hold. No keys are pushed, because the editors have to return before
// they open a menu.
TEST_F(EditInfoTest, WithoutARecordTheEditorsBeepAndShowNothing) {
  for (int last : {-1, 2, 32767}) {
    for (void (*editor)() : {EditLineDefInfo, EditSideDefInfo, EditSectorInfo}) {
      LastObject = last;
      // The count runs on through the nine calls, so each call is measured from here and must add
      // exactly one beep.
      int before = headless::BeepCount();
      LevelRecords original = level;
      editor();
      EXPECT_EQ(headless::BeepCount(), before + 1) << "LastObject " << last;
      EXPECT_TRUE(SameRecords(level, original));
    }
  }
  // ClearScreen left each pixel at 0. One snapshot after the loops is enough, since a box drawn by
  // one of the calls would still be on the screen.
  auto f = Snapshot();
  EXPECT_EQ(std::count(f.begin(), f.end(), 0), ScreenWidth * ScreenHeight) << "nothing drawn";
}

TEST_F(EditInfoTest, AnIndexIntoAnEmptyArrayBeepsAndOpensNoEntry) {
  // Nothing to choose: no vertexes for a line's ends, no side definitions
  // for its first side, no sectors for a side. The second side can still be
  // set to none (-1).
  TheLevel.NumVertexes = 0;
  TheLevel.NumSideDefs = 0;
  LevelRecords original = level;
  for (const char* line : {"4", "5", "6"}) {
    int before = headless::BeepCount();
    // The shortcut is the whole script: after the beep the editor ends by itself, and an Esc would
    // be left unread.
    Push(T(line));
    EditLineDefInfo();
    EXPECT_EQ(headless::BeepCount(), before + 1) << "line " << line;
  }
  // The side definitions have to come back first, or the side editor would beep for want of a
  // record and not for want of a sector. This fourth beep is added to the three of the loop.
  TheLevel.NumSideDefs = 2;
  TheLevel.NumSectors = 0;
  Push(T("6"));
  EditSideDefInfo();
  EXPECT_EQ(headless::BeepCount(), 4);
  EXPECT_TRUE(SameRecords(level, original));
  // With no side definitions the second side's range shrinks to -1 alone, and the entry must still
  // open for it. The record comparison stands before this step because this answer does change the
  // line; the beep count has to stay at 4.
  TheLevel.NumSideDefs = 0;
  Push(T("7") + K(KeyBackspace) + T("-1") + K(KeyEnter));
  EditLineDefInfo();
  EXPECT_EQ(level.lines[1].sidedef2, -1);
  EXPECT_EQ(headless::BeepCount(), 4);
}

// Index 0 would be good in an array with one record, so the editors have to look at the count, or
// at the array, and not just for a negative index.
TEST_F(EditInfoTest, WithoutLevelArraysTheEditorsBeep) {
  TheLevel.LineDefs = nullptr;
  TheLevel.SideDefs = nullptr;
  TheLevel.Sectors = nullptr;
  TheLevel.NumLineDefs = TheLevel.NumSideDefs = TheLevel.NumSectors = 0;
  LastObject = 0;
  EditLineDefInfo();
  EditSideDefInfo();
  EditSectorInfo();
  EXPECT_EQ(headless::BeepCount(), 3);
}

TEST_F(EditInfoTest, LineDefMenuShowsCurrentValues) {
  // All seven values differ, so two lines of the menu that swapped their fields would be found.
  // Several lie outside the level, such as vertex 17 of three: the menu shows what the record
  // holds, and limits apply to what is typed.
  level.lines[1] = {17, -3, 4, 0, 255, 5, -1};
  Push(K(KeyEsc));
  EditLineDefInfo();
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 10, 38, "Edit Selected LineDef", 15));
  const char* lines[] = {
      "1 - Change Flags 1            (Current: 4)",   "2 - Change Flags 2            (Current: 0)",
      "3 - Change Sector tag         (Current: 255)", "4 - Change Starting Vertex    (Current: 17)",
      "5 - Change Ending Vertex      (Current: -3)",  "6 - Change 1st SideDef number (Current: 5)",
      "7 - Change 2nd SideDef number (Current: -1)"};
  for (int i = 0; i < 7; i++) EXPECT_TRUE(TextAt(f, 10, 54 + 10 * i, lines[i], 0)) << i;
}

// BIGDOOR2 fills all eight bytes of its field and leaves no room for a terminating zero, so the
// menu has to stop after eight characters by itself.
TEST_F(EditInfoTest, SideDefMenuShowsWholeTextureNames) {
  // Changes the title to "Last". The values shown still come from record 1, which LastObject
  // names.
  CurObject = -1;
  Push(K(KeyEsc));
  EditSideDefInfo();
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 10, 38, "Edit Last SideDef", 15));
  const char* lines[] = {
      "1 - Change X offset (?)   (Current: 0)",     "2 - Change Y offset (?)   (Current: 12)",
      "3 - Change Normal texture (Current: -)",     "4 - Change Texture above  (Current: BIGDOOR2)",
      "5 - Change Texture below  (Current: STEP1)", "6 - Change Sector number  (Current: 1)"};
  for (int i = 0; i < 6; i++) EXPECT_TRUE(TextAt(f, 10, 54 + 10 * i, lines[i], 0)) << i;
}

// CurObject stays at 1 while LastObject goes to 0: the title still says "Selected", and the values
// must be those of sector 0.
TEST_F(EditInfoTest, SectorMenuShowsCurrentValues) {
  LastObject = 0;
  // The Down moves to the second line before Esc. All seven lines are then expected in colour 0,
  // although a line that was chosen stays on the screen in colour 14.
  Push(K(KeyDown) + K(KeyEsc));
  EditSectorInfo();
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 10, 38, "Edit Selected Sector", 15));
  const char* lines[] = {
      "1 - Change Floor height  (Current: 8)",        "2 - Change Ceil. height  (Current: 72)",
      "3 - Change Floor texture (Current: FLOOR4_8)", "4 - Change Ceil. texture (Current: CEIL3_5)",
      "5 - Change Light level   (Current: 160)",      "6 - Change Special flags (Current: 9)",
      "7 - Change LineDef tag   (Current: 1)"};
  for (int i = 0; i < 7; i++) EXPECT_TRUE(TextAt(f, 10, 54 + 10 * i, lines[i], 0)) << i;
}

TEST_F(EditInfoTest, SpecialMenuShowsPercentSignsAsText) {
  Push(T("6") + K(KeyEsc));
  EditSectorInfo();
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 52, 178, "5 - Light pulsates and -20% health", 0));
  EXPECT_TRUE(TextAt(f, 52, 198, "7 - -5% health", 0));
  EXPECT_TRUE(TextAt(f, 52, 228, "A - Enter a decimal value", 0));
}

TEST_F(EditInfoTest, TextureLineWithoutNamesShowsNoBox) {
  // No Esc follows, because without flat names the line beeps and the editor ends.
  Push(T("4"));
  EditSectorInfo();
  auto f = Snapshot();
  // Only the main menu was drawn: nothing at the chooser's place below it.
  EXPECT_EQ(At(f, 300, 300), 0);
  EXPECT_EQ(At(f, 100, 200), 0);
  EXPECT_EQ(headless::BeepCount(), 1);
}

// Where each sub-menu and number entry opens, and with which title: the box
// drawn last is left on the screen by Esc.
struct BoxCase {
  const char* name;
  // Takes no arguments, so the thing editor, which wants three pointers, is wrapped in
  // EditBoxThing below.
  std::function<void()> editor;
  Script script;
  // The upper left corner of the box, in screen pixels.
  int x0, y0;
  const char* title;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxCases : public EditInfoTest, public testing::WithParamInterface<BoxCase> {};

// The script stops inside the box to be checked, and the Esc added here ends the editor while its
// picture stays. Beeps are not checked, since an Esc beeps in the thing menus and is silent in
// number entries.
void ExpectBoxAtItsPlace(const BoxCase& c) {
  Push(c.script + K(KeyEsc));
  c.editor();
  auto f = Snapshot();
  // The corner pixel must have the border's colour 15 and its diagonal neighbour outside must not,
  // so a box that begins one pixel too early fails as well.
  EXPECT_EQ(At(f, c.x0, c.y0), 15);
  EXPECT_NE(At(f, c.x0 - 1, c.y0 - 1), 15);
  EXPECT_TRUE(TextAt(f, c.x0 + 10, c.y0 + 8, c.title, 15));
}

TEST_P(BoxCases, OpensAtItsPlace) { ExpectBoxAtItsPlace(GetParam()); }

// They outlive the single case because the wrapper below has no arguments to take them from. The
// box scripts end with Esc and choose no value, so the three numbers stay the same for all cases
// that share them.
int BoxType = 3004, BoxAngle = 90, BoxWhen = 7;
void EditBoxThing() { EditThingInfo(&BoxType, &BoxAngle, &BoxWhen); }

INSTANTIATE_TEST_SUITE_P(
    Positions, BoxCases,
    testing::Values(
        BoxCase{"ThingMain", EditBoxThing, {}, 0, 30, "Edit Selected Thing"},
        BoxCase{"Class", EditBoxThing, T("1"), 42, 64, "Select Class"},
        BoxCase{"Player", EditBoxThing, T("11"), 84, 98, "Select Start Position Type"},
        BoxCase{"Enemy", EditBoxThing, T("12"), 84, 108, "Select Enemy"},
        BoxCase{"Weapon", EditBoxThing, T("13"), 84, 118, "Select Weapon"},
        BoxCase{"Bonus", EditBoxThing, T("14"), 84, 128, "Select Bonus"},
        BoxCase{"Decoration", EditBoxThing, T("15"), 84, 138, "Select Decoration"},
        BoxCase{"TypeNumber", EditBoxThing, T("16"), 84, 146,
                "Enter a decimal number between 0 and 9999:"},
        BoxCase{"Angle", EditBoxThing, T("2"), 42, 74, "Select Angle"},
        BoxCase{"Difficulty", EditBoxThing, T("3"), 42, 84, "Choose the difficulty level(s)"},
        BoxCase{"LineDefMain", EditLineDefInfo, {}, 0, 30, "Edit Selected LineDef"},
        BoxCase{"Flags1", EditLineDefInfo, T("1"), 42, 64,
                "Enter a decimal number between 0 and 32767:"},
        BoxCase{"Flags2", EditLineDefInfo, T("2"), 42, 74,
                "Enter a decimal number between 0 and 32767:"},
        BoxCase{"LineTag", EditLineDefInfo, T("3"), 42, 84,
                "Enter a decimal number between 0 and 32767:"},
        BoxCase{"StartingVertex", EditLineDefInfo, T("4"), 42, 94,
                "Enter a decimal number between 0 and 2:"},
        BoxCase{"EndingVertex", EditLineDefInfo, T("5"), 42, 104,
                "Enter a decimal number between 0 and 2:"},
        BoxCase{"FirstSideDef", EditLineDefInfo, T("6"), 42, 114,
                "Enter a decimal number between 0 and 1:"},
        BoxCase{"SecondSideDef", EditLineDefInfo, T("7"), 42, 124,
                "Enter a decimal number between -1 and 1:"},
        BoxCase{"SideSector", EditSideDefInfo, T("6"), 42, 114,
                "Enter a decimal number between 0 and 1:"},
        BoxCase{"XOffset", EditSideDefInfo, T("1"), 42, 64,
                "Enter a decimal number between -9999 and 9999:"},
        BoxCase{"YOffset", EditSideDefInfo, T("2"), 42, 74,
                "Enter a decimal number between -9999 and 9999:"},
        BoxCase{"Floor", EditSectorInfo, T("1"), 42, 64,
                "Enter a decimal number between -32768 and 32767:"},
        BoxCase{"Ceiling", EditSectorInfo, T("2"), 42, 74,
                "Enter a decimal number between -32768 and 32767:"},
        BoxCase{"Light", EditSectorInfo, T("5"), 42, 104,
                "Enter a decimal number between 0 and 255:"},
        BoxCase{"Special", EditSectorInfo, T("6"), 42, 114, "Choose a special behaviour"},
        BoxCase{"SpecialNumber", EditSectorInfo, T("6A"), 84, 238,
                "Enter a decimal number between 0 and 32767:"},
        BoxCase{"SectorTag", EditSectorInfo, T("7"), 42, 124,
                "Enter a decimal number between 0 and 32767:"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Things
// ---------------------------------------------------------------------------

struct ThingCase {
  const char* name;
  int type, angle, when;
  Script script;
  // The type, angle and difficulty bits expected afterwards. A case names all three, so an answer
  // that also touched one of the other two values fails.
  int etype, eangle, ewhen;
  int beeps;
};

void PrintTo(const ThingCase& c, std::ostream* os) { *os << c.name; }

class ThingCases : public EditInfoTest, public testing::WithParamInterface<ThingCase> {};

// Works for both catalogues, since the fixture of the calling test decides which one is offered.
// The editor writes through the pointers, so it gets local copies and the case stays as it is.
void ExpectThingEdit(const ThingCase& c) {
  int type = c.type, angle = c.angle, when = c.when;
  Push(c.script);
  EditThingInfo(&type, &angle, &when);
  EXPECT_EQ(type, c.etype);
  EXPECT_EQ(angle, c.eangle);
  EXPECT_EQ(when, c.ewhen);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
}

TEST_P(ThingCases, Edit) { ExpectThingEdit(GetParam()); }

// Scripts such as "123" go down the menus: change type, class 2, third enemy. From the tenth line
// on the shortcuts are letters in either case, so "A" is 10, "F" 15 and "G" 16. Esc in a menu
// beeps once and ends the whole editor, even from a nested one, while Esc in the number entry is
// silent. A difficulty choice replaces the whole value: 29, which is 16 + 8 + 5, becomes 5.
INSTANTIATE_TEST_SUITE_P(
    Choices, ThingCases,
    testing::Values(
        ThingCase{"TypeEnemyThirdIsImp", 3004, 90, 7, T("123"), 3001, 90, 7, 0},
        ThingCase{"TypeByArrowsAndEnter", 3004, 90, 7,
                  K(KeyEnter) + K(KeyDown) + K(KeyEnter) + K(KeyDown) + K(KeyDown) + K(KeyEnter),
                  3001, 90, 7, 0},
        ThingCase{"PlayerFifthIsDeathmatch", 1, 90, 7, T("115"), 11, 90, 7, 0},
        ThingCase{"EnemyTenthIsCyberDemon", 1, 90, 7, T("12A"), 16, 90, 7, 0},
        ThingCase{"WeaponFifteenthIsBackpack", 1, 90, 7, T("13F"), 8, 90, 7, 0},
        ThingCase{"WeaponTenthIsBFG", 1, 90, 7, T("13a"), 2006, 90, 7, 0},
        ThingCase{"BonusSixteenthIsGoggles", 1, 90, 7, T("14G"), 2045, 90, 7, 0},
        ThingCase{"BonusFirstIsRedCard", 1, 90, 7, T("141"), 13, 90, 7, 0},
        ThingCase{"DecorationTenthIsColumn", 1, 90, 7, T("15a"), 48, 90, 7, 0},
        ThingCase{"TypeNumberDigitsAppended", 30, 90, 7, T("16") + T("1") + K(KeyEnter), 301, 90, 7,
                  0},
        ThingCase{"TypeNumberReplaced", 3004, 90, 7,
                  T("16") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) +
                      T("42") + K(KeyEnter),
                  42, 90, 7, 0},
        ThingCase{"TypeNumberAboveTheLimitRefused", 3004, 90, 7,
                  T("16") + T("0") + K(KeyEnter) + K(KeyEsc), 3004, 90, 7, 1},
        ThingCase{"TypeNumberEscIsSilent", 3004, 90, 7, T("16") + K(KeyEsc), 3004, 90, 7, 0},
        ThingCase{"ThingsMenuEscBeeps", 3004, 90, 7, T("12") + K(KeyEsc), 3004, 90, 7, 1},
        ThingCase{"ClassMenuEscBeeps", 3004, 90, 7, T("1") + K(KeyEsc), 3004, 90, 7, 1},
        ThingCase{"AngleWest", 3004, 90, 7, T("27"), 3004, 180, 7, 0},
        ThingCase{"AngleNorthEast", 3004, 90, 7, T("22"), 3004, 45, 7, 0},
        ThingCase{"AngleNorthWest", 3004, 90, 7, T("28"), 3004, 135, 7, 0},
        ThingCase{"AngleEast", 3004, 90, 7, T("23"), 3004, 0, 7, 0},
        ThingCase{"AngleFromAnIllegalOne", 3004, 30, 7, T("21"), 3004, 90, 7, 0},
        ThingCase{"AngleEscBeeps", 3004, 90, 7, T("2") + K(KeyEsc), 3004, 90, 7, 1},
        ThingCase{"EasyAndHard", 3004, 90, 7, T("35"), 3004, 90, 5, 0},
        ThingCase{"EasyAndHardClearsBit8", 3004, 90, 13, T("35"), 3004, 90, 5, 0},
        ThingCase{"EasyAndHardClearsBit16", 3004, 90, 29, T("35"), 3004, 90, 5, 0},
        ThingCase{"AllDifficulties", 3004, 90, 0, T("37"), 3004, 90, 7, 0},
        ThingCase{"DifficultyEscBeeps", 3004, 90, 7, T("3") + K(KeyEsc), 3004, 90, 7, 1},
        ThingCase{"MainMenuEscBeeps", 3004, 90, 7, K(KeyEsc), 3004, 90, 7, 1},
        ThingCase{"MainMenuPastTheEndBeeps", 3004, 90, 7,
                  K(KeyDown) + K(KeyDown) + K(KeyDown) + K(KeyEnter), 3004, 90, 7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// With a DOOM II main WAD the thing editor offers DOOM II's catalogue: the
// DOOM menus' lines first, DOOM II's types after them, and two more classes.
class Doom2EditInfoTest : public EditInfoTest {
 protected:
  // MapLevels is switched on after the base class has reset the program state and switched off
  // again before the base class cleans up, so tests of the plain catalogue do not inherit it.
  void SetUp() override {
    EditInfoTest::SetUp();
    MapLevels = true;
  }
  void TearDown() override {
    MapLevels = false;
    EditInfoTest::TearDown();
  }
};

// A TEST_P belongs to the fixture it names, so the second catalogue needs a class of its own,
// though the cases have the same type and the check is the same function.
class Doom2ThingCases : public Doom2EditInfoTest, public testing::WithParamInterface<ThingCase> {};
TEST_P(Doom2ThingCases, Edit) { ExpectThingEdit(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Choices, Doom2ThingCases,
    testing::Values(
        ThingCase{"EnemyThirdIsStillImp", 3004, 90, 7, T("123"), 3001, 90, 7, 0},
        ThingCase{"EnemyEleventhIsChaingunner", 1, 90, 7, T("12B"), 65, 90, 7, 0},
        ThingCase{"EnemySeventeenthIsArchVile", 1, 90, 7, T("12h"), 64, 90, 7, 0},
        ThingCase{"EnemyLastIsBossSpawnSpot", 1, 90, 7, T("12M"), 87, 90, 7, 0},
        ThingCase{"EnemyPastTheLastBeeps", 1, 90, 7, T("12N") + K(KeyEsc), 1, 90, 7, 2},
        ThingCase{"PlayerSixthIsTeleportLanding", 1, 90, 7, T("116"), 14, 90, 7, 0},
        ThingCase{"WeaponSixteenthIsSuperShotgun", 1, 90, 7, T("13G"), 82, 90, 7, 0},
        ThingCase{"BonusTwentiethIsMegaSphere", 1, 90, 7, T("14K"), 83, 90, 7, 0},
        ThingCase{"DecorationEleventhIsBurningBarrel", 1, 90, 7, T("15B"), 70, 90, 7, 0},
        ThingCase{"GoreFirstIsDeadTrooper", 1, 90, 7, T("161"), 18, 90, 7, 0},
        ThingCase{"HangingLastIsTorsoNoBrain", 1, 90, 7, T("17G"), 78, 90, 7, 0},
        ThingCase{"TypeNumberIsTheEighthLine", 30, 90, 7, T("18") + T("1") + K(KeyEnter), 301, 90,
                  7, 0},
        ThingCase{"ClassMenuPastTheEndBeeps", 3004, 90, 7, T("19") + K(KeyEsc), 3004, 90, 7, 2}),
    [](const auto& info) { return std::string(info.param.name); });

class Doom2BoxCases : public Doom2EditInfoTest, public testing::WithParamInterface<BoxCase> {};
TEST_P(Doom2BoxCases, OpensAtItsPlace) { ExpectBoxAtItsPlace(GetParam()); }

// The classes shared with DOOM keep their places, the two added ones follow at steps of 10 pixels,
// and the number entry moves down by the same two lines, from 146 to 166.
INSTANTIATE_TEST_SUITE_P(
    Positions, Doom2BoxCases,
    testing::Values(BoxCase{"Enemy", EditBoxThing, T("12"), 84, 108, "Select Enemy"},
                    BoxCase{"Decoration", EditBoxThing, T("15"), 84, 138, "Select Decoration"},
                    BoxCase{"Gore", EditBoxThing, T("16"), 84, 148, "Select Gore"},
                    BoxCase{"Hanging", EditBoxThing, T("17"), 84, 158, "Select Hanging Body"},
                    BoxCase{"TypeNumber", EditBoxThing, T("18"), 84, 166,
                            "Enter a decimal number between 0 and 9999:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Doom2EditInfoTest, ClassMenuListsSevenClassesAndTheNumberEntry) {
  int type = 1, angle = 0, when = 7;
  Push(T("1") + K(KeyEsc));
  EditThingInfo(&type, &angle, &when);
  auto f = Snapshot();
  const char* lines[] = {"Player",     "Enemy", "Weapon",  "Bonus",
                         "Decoration", "Gore",  "Hanging", "Enter a decimal value"};
  // The class box at (42, 64) puts its lines at x 52, from y 88 on.
  for (int i = 0; i < 8; i++)
    EXPECT_TRUE(TextAt(f, 52, 88 + 10 * i, std::to_string(i + 1) + " - " + lines[i], 0))
        << lines[i];
  EXPECT_EQ(headless::BeepCount(), 1);
}

TEST_F(Doom2EditInfoTest, EnemyMenuAddsDoom2sMonstersAfterDooms) {
  int type = 1, angle = 0, when = 7;
  Push(T("12") + K(KeyEsc));
  EditThingInfo(&type, &angle, &when);
  auto f = Snapshot();
  const char* names[] = {"Trooper",        "Sargeant",    "Imp",
                         "Demon",          "Spector",     "Baron",
                         "Lost Soul",      "Cocademon",   "Spider Boss",
                         "Cyber Demon",    "Chaingunner", "Hell Knight",
                         "Revenant",       "Mancubus",    "Arachnotron",
                         "Pain Elemental", "Arch-Vile",   "Wolfenstein SS",
                         "Commander Keen", "Boss Brain",  "Boss Shooter",
                         "Boss Spawn Spot"};
  for (int i = 0; i < 22; i++) {
    std::string prefix = i < 9 ? std::to_string(i + 1) : std::string(1, char('A' + i - 9));
    EXPECT_TRUE(TextAt(f, 94, 132 + 10 * i, prefix + " - " + names[i], 0)) << names[i];
  }
}

TEST_F(EditInfoTest, ThingMenuShowsNamesOfTheCurrentValues) {
  int type = 3004, angle = 90, when = 7;
  Push(K(KeyEsc));
  EditThingInfo(&type, &angle, &when);
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 10, 38, "Edit Selected Thing", 15));
  EXPECT_TRUE(TextAt(f, 10, 54, "1 - Change Type          (Current: Trooper)", 0));
  EXPECT_TRUE(TextAt(f, 10, 64, "2 - Change Angle         (Current: North)", 0));
  EXPECT_TRUE(TextAt(f, 10, 74, "3 - Change When Appears  (Current: D12 D3 D4 )", 0));
  // The widest line (42 characters, 46 with its prefix) sizes the box.
  EXPECT_EQ(At(f, 53 + 8 * 42, 30), 15);
  // 53 + 8 * 42 is 389, the last lit pixel of the box's top edge, and 390 must still be blank. The
  // two checks together pin the width, so a box that is too narrow or too wide fails.
  EXPECT_EQ(At(f, 53 + 8 * 42 + 1, 30), 0);
}

// Each line of the angle menu, in its order from North clockwise, stores the
// angle the game reads as that direction (0 east, 90 north, counting
// anticlockwise), and the thing menu then names it as the line did.
TEST_F(EditInfoTest, AngleMenuStoresTheDirectionItNames) {
  struct Line {
    const char* name;
    int angle;
  };
  const Line lines[] = {{"North", 90},  {"NorthEast", 45},  {"East", 0},   {"SouthEast", 315},
                        {"South", 270}, {"SouthWest", 225}, {"West", 180}, {"NorthWest", 135}};
  for (int k = 0; k < 8; k++) {
    SCOPED_TRACE(lines[k].name);
    // 30 is none of the eight directions, so a line that stored nothing would be found in each
    // round.
    int type = 1, angle = 30, when = 7;
    Push(T("2") + T(std::to_string(k + 1)));
    EditThingInfo(&type, &angle, &when);
    EXPECT_EQ(angle, lines[k].angle);
    auto f = Snapshot();
    // The angle box at (42, 74) has its first line at y 98. Colour 14 marks the line that was
    // chosen, so this also proves that the key lit the line whose name is tested.
    EXPECT_TRUE(TextAt(f, 52, 98 + 10 * k, std::to_string(k + 1) + " - " + lines[k].name, 14));
    // Wipes the first picture, whose main menu was drawn while the angle was still 30. What is
    // read next can then come only from the second call, which shows the stored angle.
    ClearScreen();
    Push(K(KeyEsc));
    EditThingInfo(&type, &angle, &when);
    f = Snapshot();
    EXPECT_TRUE(TextAt(
        f, 10, 64, std::string("2 - Change Angle         (Current: ") + lines[k].name + ")", 0));
  }
  EXPECT_EQ(headless::BeepCount(), 8);  // the Esc of each thing menu
}

TEST_F(EditInfoTest, DefaultThingTitle) {
  CurObject = -1;
  // These globals belong to the program and the fixture's TearDown does not put them back, so the
  // test keeps them and restores them at its end.
  int saveType = DefType, saveAngle = DefAngle, saveWhen = DefWhen;
  DefType = 3004;
  DefAngle = 270;
  DefWhen = 7;
  Push(T("27"));
  EditThingInfo(&DefType, &DefAngle, &DefWhen);
  auto f = Snapshot();
  EXPECT_EQ(DefAngle, 180);
  EXPECT_EQ(DefType, 3004);
  EXPECT_EQ(DefWhen, 7);
  EXPECT_TRUE(TextAt(f, 10, 38, "Edit Default Thing", 15));
  // The main menu was drawn before the choice, so it still names the old angle, 270, although
  // DefAngle is already 180. The line stands in colour 14 because it was the one chosen.
  EXPECT_TRUE(TextAt(f, 10, 64, "2 - Change Angle         (Current: South)", 14));
  DefType = saveType;
  DefAngle = saveAngle;
  DefWhen = saveWhen;
}

TEST_F(EditInfoTest, EnemyMenuListsTheCatalogueNamesInOrder) {
  int type = 1, angle = 0, when = 7;
  Push(T("12") + K(KeyEsc));
  EditThingInfo(&type, &angle, &when);
  auto f = Snapshot();
  const char* names[] = {"Trooper", "Sargeant",  "Imp",       "Demon",       "Spector",
                         "Baron",   "Lost Soul", "Cocademon", "Spider Boss", "Cyber Demon"};
  for (int i = 0; i < 10; i++) {
    // DOOM's ten enemies need one letter, "A" for the tenth. The DOOM II menu above must begin
    // with these same ten names.
    std::string prefix = i < 9 ? std::to_string(i + 1) : "A";
    EXPECT_TRUE(TextAt(f, 94, 132 + 10 * i, prefix + " - " + names[i], 0)) << names[i];
  }
}

TEST_F(EditInfoTest, MouseChoosesThroughTheMenus) {
  CheckMouseDriver();
  // Stops before anything is pushed: without a mouse the clicks would stay in the queue unread.
  ASSERT_EQ(UseMouse, 1);
  // This local hides the fixture's records of the same name. It holds the pointer's show level,
  // which has to be the same after the menus, so that each hiding of the pointer was matched by a
  // showing.
  int level = headless::MouseShowLevel();
  int type = 3004, angle = 90, when = 7;
  // Main menu at (0, 30): line 2 at y 64. Angle menu at (42, 74): line 7 at
  // y 158.
  Push(M(20, 66, 1) + M(20, 66, 0) + M(60, 160, 1) + M(60, 160, 0));
  EditThingInfo(&type, &angle, &when);
  EXPECT_EQ(angle, 180);
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_EQ(headless::MouseShowLevel(), level);
  UseMouse = 0;
}

// The thing editor on a thing of the level, reached as the user reaches it:
// the pointer over the thing, Enter, the answer, Q. What the editor changed
// is one step of the undo history.
//
//   things: t0 (-300, 300), t1 (300, -300); the view shows the map point
//   (x, y) at the pixel (319 + x / 10, 239 - y / 10)
struct ThingRowCase {
  const char* name;
  // Just the part typed inside the thing editor; the test puts the pointer move and Enter before
  // it and Q after it.
  Script answer;
  std::function<void(Thing&)> change;  // applied to a copy of t0: what must differ
  int beeps;
};

void PrintTo(const ThingRowCase& c, std::ostream* os) { *os << c.name; }

// Stands apart from EditInfoTest because the editor loop runs here as a whole. It needs a complete
// small level with bounds, and it opens the undo step by itself.
class ThingRowCases : public testing::TestWithParam<ThingRowCase> {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    // The fields are x, y, angle, type and when. The two things lie in opposite corners, far from
    // each other, so the pointer over t0 cannot pick t1.
    fixture::SetArray(TheLevel.Things, TheLevel.NumThings,
                      {{-300, 300, 90, 3004, 7}, {300, -300, 0, 1, 7}});
    fixture::SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, {{100, 0}, {300, 0}});
    fixture::SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs, {{0, 1, 0, 0, 0, 0, -1}});
    fixture::SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, {SideDef{}});
    fixture::SetArray(TheLevel.Sectors, TheLevel.NumSectors, {Sector{}});
    TheLevel.MinX = TheLevel.MinY = -1000;
    TheLevel.MaxX = TheLevel.MaxY = 1000;
  }
  void TearDown() override {
    ForgetLevelData();
    CurObject = LastObject = -1;
  }
};

TEST_P(ThingRowCases, ChangesTheThingAsOneUndoableStep) {
  const ThingRowCase& c = GetParam();
  // Copies, because the loop changes the records in place and the undo at the end is compared with
  // what stood here before.
  const Thing t0 = TheLevel.Things[0], t1 = TheLevel.Things[1];
  Thing expected = t0;
  if (c.change) c.change(expected);
  const bool changes = expected != t0;
  // t0 at (-300, 300) is drawn at 319 - 30 = 289 and 239 - 30 = 209. The move has no button down,
  // so it just puts the pointer over the thing for Enter. Q must come last, since it ends the
  // loop.
  Push(M(319 - 30, 239 - 30, 0) + K(KeyEnter) + c.answer + K(0x1071));  // Q
  // The mouse has to be reported as present before the driver is checked, or the loop would not
  // follow the scripted pointer.
  headless::SetMousePresent(true);
  InitGfx();
  CheckMouseDriver();
  EditorLoop();
  TermGfx();
  EXPECT_TRUE(headless::QueueEmpty()) << "the loop ended before the script did";
  EXPECT_EQ(TheLevel.Things[0], expected);
  EXPECT_EQ(TheLevel.Things[1], t1);
  EXPECT_EQ(MadeChanges, changes ? 1 : 0);
  EXPECT_EQ(headless::BeepCount(), c.beeps);
  // The history outlives the loop, so the step can be undone after Q. With no change this must
  // return false: the loop may not leave an empty step behind.
  EXPECT_EQ(UndoLastStep(), changes);
  EXPECT_EQ(TheLevel.Things[0], t0);
  EXPECT_EQ(TheLevel.Things[1], t1);
}

// Choosing the current value again, as "121" does for type 3004 and "21" for the angle of 90, is
// no change: no step, no mark and no beep. Esc in a menu beeps here as it does when the editor is
// called directly.
INSTANTIATE_TEST_SUITE_P(
    Rows, ThingRowCases,
    testing::Values(ThingRowCase{"TypeFromAClassMenu", T("123"), [](Thing& t) { t.type = 3001; },
                                 0},
                    ThingRowCase{"TypeTyped",
                                 T("16") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) +
                                     K(KeyBackspace) + T("42") + K(KeyEnter),
                                 [](Thing& t) { t.type = 42; }, 0},
                    ThingRowCase{"TypeClassMenuEscBeeps", T("1") + K(KeyEsc), nullptr, 1},
                    ThingRowCase{"TypeThingsMenuEscBeeps", T("14") + K(KeyEsc), nullptr, 1},
                    ThingRowCase{"TypeNumberEscIsSilent", T("16") + T("1") + K(KeyEsc), nullptr, 0},
                    ThingRowCase{"TypeChosenAgainIsNoChange", T("121"), nullptr, 0},
                    ThingRowCase{"Angle", T("27"), [](Thing& t) { t.angle = 180; }, 0},
                    ThingRowCase{"AngleEscBeeps", T("2") + K(KeyEsc), nullptr, 1},
                    ThingRowCase{"AngleChosenAgainIsNoChange", T("21"), nullptr, 0},
                    ThingRowCase{"WhenAppears", T("35"), [](Thing& t) { t.when = 5; }, 0},
                    ThingRowCase{"WhenAppearsEscBeeps", T("3") + K(KeyEsc), nullptr, 1},
                    ThingRowCase{"MainMenuEscBeeps", K(KeyEsc), nullptr, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Real data: Freedoom's first level
// ---------------------------------------------------------------------------

class FreedoomEditTest : public testing::Test {
 protected:
  // The WAD is opened before the level is read from it. Texture names are not read here; the test
  // that opens a chooser does that itself.
  void SetUp() override {
    fixture::ResetProgramState();
    OpenMainWad(FREEDOOM_WAD);
    ReadLevelData(1, 1);
    InitGfx();
    ClearScreen();
  }
  void TearDown() override {
    TermGfx();
    ForgetLevelData();
    CloseWadFiles();
    CurObject = LastObject = -1;
  }
};

TEST_F(FreedoomEditTest, SideDefWithEightCharacterTextureShowsItWhole) {
  ASSERT_GT(TheLevel.NumSideDefs, 0);
  int found = -1;
  // Looks for a name without a zero in its eight bytes, which is a name that uses the whole field.
  // The loop stops at the first one.
  for (int i = 0; i < TheLevel.NumSideDefs && found < 0; i++)
    if (std::memchr(TheLevel.SideDefs[i].tex3, 0, 8) == nullptr) found = i;
  ASSERT_GE(found, 0) << "no side definition with an 8-character normal texture";
  // The length is given because the field has no terminator; a string built from the pointer alone
  // would read on into the next bytes of the record.
  std::string tex(TheLevel.SideDefs[found].tex3, 8);
  CurObject = LastObject = found;
  SideDef before = TheLevel.SideDefs[found];
  ReadTextureNames();
  Push(T("3") + K(KeyEsc));
  EditSideDefInfo();
  EXPECT_EQ(std::memcmp(&before, &TheLevel.SideDefs[found], sizeof before), 0);
  EXPECT_EQ(headless::BeepCount(), 0);
  // The chosen line stays lit above the chooser.
  auto f = Snapshot();
  EXPECT_TRUE(TextAt(f, 10, 74, "3 - Change Normal texture (Current: " + tex + ")", 14));
}

// The extremes of Freedoom's first level can be typed in again: its lowest
// floor and highest ceiling, its line flags and specials and its tags of
// the largest values. Each field is set to 0 first, so that the value typed
// is seen to be stored.
TEST_F(FreedoomEditTest, EveryExtremeValueOfTheLevelCanBeEntered) {
  struct Extreme {
    const char* what;
    void (*editor)();
    const char* line;
    // Gives the address of the field in record n, so one loop can search, clear and check any of
    // the six. The lambdas capture nothing and read the level when called, which lets them convert
    // to a plain function pointer.
    int16_t* (*field)(int n);
    int count;
    // True picks the smallest value and false the largest.
    bool lowest;
  };
  const Extreme extremes[] = {
      {"floor", EditSectorInfo, "1", [](int n) { return &TheLevel.Sectors[n].floorh; },
       TheLevel.NumSectors, true},
      {"ceiling", EditSectorInfo, "2", [](int n) { return &TheLevel.Sectors[n].ceilh; },
       TheLevel.NumSectors, false},
      {"sector tag", EditSectorInfo, "7", [](int n) { return &TheLevel.Sectors[n].tag; },
       TheLevel.NumSectors, false},
      {"line flags", EditLineDefInfo, "1", [](int n) { return &TheLevel.LineDefs[n].flags1; },
       TheLevel.NumLineDefs, false},
      {"line special", EditLineDefInfo, "2", [](int n) { return &TheLevel.LineDefs[n].flags2; },
       TheLevel.NumLineDefs, false},
      {"line tag", EditLineDefInfo, "3", [](int n) { return &TheLevel.LineDefs[n].tag; },
       TheLevel.NumLineDefs, false},
  };
  for (const Extreme& e : extremes) {
    int best = 0;
    // The comparison is strict, so the first record wins among equals.
    for (int n = 1; n < e.count; n++)
      if (e.lowest ? *e.field(n) < *e.field(best) : *e.field(n) > *e.field(best)) best = n;
    // Copied out before the field is cleared, since the same memory is about to be set to 0. With
    // 0 in the entry no Backspace is needed, and the minus sign of a negative value inverts the
    // number as its digits follow.
    const int16_t value = *e.field(best);
    SCOPED_TRACE(std::string(e.what) + " " + std::to_string(value));
    CurObject = LastObject = best;
    *e.field(best) = 0;
    Push(T(e.line) + T(std::to_string(value)) + K(KeyEnter));
    e.editor();
    EXPECT_EQ(*e.field(best), value);
    // The count is not reset between the rounds, so a value refused in one of them also fails
    // those after it.
    EXPECT_EQ(headless::BeepCount(), 0);
  }
}

TEST_F(FreedoomEditTest, SectorFloorAndLightChanged) {
  ASSERT_GT(TheLevel.NumSectors, 1);
  CurObject = LastObject = 1;
  Sector before = TheLevel.Sectors[1];
  // An entry begun and left with Esc must not touch the sector. The comparison covers all its
  // bytes, not just the floor.
  Push(T("1") + T("-") + K(KeyEsc));
  EditSectorInfo();
  EXPECT_EQ(std::memcmp(&before, &TheLevel.Sectors[1], sizeof before), 0);

  Push(T("5") + K(KeyBackspace) + K(KeyBackspace) + K(KeyBackspace) + T("96") + K(KeyEnter));
  EditSectorInfo();
  EXPECT_EQ(TheLevel.Sectors[1].light, 96);
  // The copy from before gets the new light, and comparing all bytes again then shows that nothing
  // else in the sector changed.
  before.light = 96;
  EXPECT_EQ(std::memcmp(&before, &TheLevel.Sectors[1], sizeof before), 0);
}

}  // namespace
