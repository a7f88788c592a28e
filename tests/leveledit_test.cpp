// The level-edit layer: every kind of record added, removed and changed, with
// the array, its count, the undo step, the changed marks and the record
// limit kept by the layer; undo and redo of each give the records back byte
// for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "level/edit.h"
#include "level/level.h"
#include "level/records.h"
#include "level/undo.h"
#include "support/level_arrays.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fixture::SetArray;

// Every array of the level, as bytes.
std::vector<Bytes> Snapshot() {
  // One entry per record type, in enum order, so two snapshots compare equal only when the counts
  // and contents of all the arrays agree.
  std::vector<Bytes> all;
  for (int t = 0; t < NumRecordTypes; t++) {
    const auto type = static_cast<RecordType>(t);
    const uint8_t* first = RecordAt(type, 0);
    const size_t bytes = static_cast<size_t>(RecordCount(type)) * RecordSize(type);
    // An array without records has no first record to point at, so it is stored as an empty entry
    // instead of building a range from null.
    all.push_back(first ? Bytes(first, first + bytes) : Bytes());
  }
  return all;
}

// A record of `type` whose bytes all differ from those of the fixture's.
Bytes Pattern(RecordType type, uint8_t seed) {
  Bytes b(RecordSize(type));
  // The cast wraps past 255. From seed 0x41 the bytes run 65, 72, 79 and so on; as 7 is odd, no
  // value repeats within 256 bytes.
  for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<uint8_t>(seed + 7 * i);
  return b;
}

// What differs between the record kinds, so that one set of tests serves them all. The tests index
// records by raw byte offset and never name a field.
struct Case {
  const char* name;
  RecordType type;
  bool addIsGeometry;    // adding or removing one changes what the nodes depend on
  size_t geometryField;  // a byte offset whose change touches the geometry, or
  size_t propertyField;  // one whose change does not (SIZE_MAX: none)
};
constexpr size_t None = static_cast<size_t>(-1);
// GoogleTest finds this by argument lookup and prints the case's name in messages instead of a
// dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each test starts from two records per kind, no pending changes and no undo steps. The level is
// global, so it is cleared again afterwards.
class LevelEditTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    fixture::ClearLevel();
    // Two records of every kind, numbered so that each is a valid level.
    SetArray(TheLevel.Things, TheLevel.NumThings, {{0, 0, 90, 1, 7}, {64, 64, 0, 3004, 7}});
    SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, {{0, 0}, {64, 0}});
    // Both lines join vertexes 0 and 1, in opposite directions, each with its own front side (0
    // and 1) and -1 for no back side.
    SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs,
             {{0, 1, 1, 0, 0, 0, -1}, {1, 0, 1, 0, 0, 1, -1}});
    SideDef side{};
    std::memcpy(side.tex3, "STARTAN3", 8);
    SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, {side, side});
    SetArray(TheLevel.Segs, TheLevel.NumSegs, {{0, 1, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}});
    SetArray(TheLevel.SSectors, TheLevel.NumSSectors, {{2, 0}, {0, 2}});
    Sector sector{};
    sector.ceilh = 128;
    SetArray(TheLevel.Sectors, TheLevel.NumSectors, {sector, sector});
    // Cleared after the arrays are filled, so that the marks and steps a test sees come from its
    // own edits alone.
    MadeChanges = 0;
    ForgetUndoSteps();
  }
  void TearDown() override { fixture::ClearLevel(); }

  // Runs `change` as one undo step; checks the marks it leaves, then that
  // undo gives back the records as they were and redo the changed ones.
  void CheckStep(const std::vector<Bytes>& before, bool geometry, void (*change)(RecordType),
                 RecordType type) {
    // Taken before the step because the checks below compare the counters with these values, not
    // with fixed numbers.
    const unsigned edits = LevelEdits(), geometryEdits = LevelGeometryEdits();
    BeginUndoStep();
    change(type);
    // A fatal failure here leaves only this helper; the calling test carries on after it.
    ASSERT_TRUE(EndUndoStep());
    const std::vector<Bytes> after = Snapshot();
    // Without this, a change that did nothing would pass the undo and redo comparisons trivially.
    EXPECT_NE(after, before);
    // A test may call this helper twice without clearing the mark, and 1 is expected both times:
    // it tells that there are changes, not how many.
    EXPECT_EQ(MadeChanges, 1);
    EXPECT_GT(LevelEdits(), edits);
    // Compares two truth values, so a step that should leave the geometry alone fails if its
    // counter moves.
    EXPECT_EQ(LevelGeometryEdits() > geometryEdits, geometry);
    ASSERT_TRUE(UndoLastStep());
    EXPECT_EQ(Snapshot(), before) << "undo gives the records back byte for byte";
    // The step ends redone, so the level is left in its changed state for whatever the caller does
    // next.
    ASSERT_TRUE(RedoNextStep());
    EXPECT_EQ(Snapshot(), after);
  }
};

TEST_P(LevelEditTest, AddAppendsTheRecordAndUndoTakesItOut) {
  const Case& c = GetParam();
  const std::vector<Bytes> before = Snapshot();
  CheckStep(
      before, c.addIsGeometry,
      [](RecordType type) {
        const Bytes record = Pattern(type, 0x41);
        // The fixture holds records 0 and 1, so the new one gets index 2. Its patterned bytes are
        // stored as given, even where they would refer to other records.
        EXPECT_EQ(AddRecord(type, record.data()), 2);
        ASSERT_EQ(RecordCount(type), 3);
        EXPECT_EQ(std::memcmp(RecordAt(type, 2), record.data(), record.size()), 0);
      },
      c.type);
}

TEST_P(LevelEditTest, RemoveMovesTheRestDownAndUndoPutsItBack) {
  const Case& c = GetParam();
  const std::vector<Bytes> before = Snapshot();
  CheckStep(
      before, c.addIsGeometry,
      [](RecordType type) {
        // Copied out first, since removing record 0 moves this one down and the old pointer would
        // no longer lead to it.
        const Bytes second(RecordAt(type, 1), RecordAt(type, 1) + RecordSize(type));
        EXPECT_TRUE(RemoveRecord(type, 0));
        ASSERT_EQ(RecordCount(type), 1);
        EXPECT_EQ(std::memcmp(RecordAt(type, 0), second.data(), second.size()), 0);
        // Only index 0 is left by now. The two refused calls fall inside the open step, so undo
        // must still restore exactly the two original records.
        EXPECT_FALSE(RemoveRecord(type, 1)) << "no such record";
        EXPECT_FALSE(RemoveRecord(type, -1));
      },
      c.type);
}

TEST_P(LevelEditTest, RemovingEveryRecordEmptiesTheArrayAndAddMakesItAgain) {
  const Case& c = GetParam();
  // The last record goes first, so index 0 is still valid for the second call. No undo step is
  // open here.
  EXPECT_TRUE(RemoveRecord(c.type, 1));
  EXPECT_TRUE(RemoveRecord(c.type, 0));
  EXPECT_EQ(RecordCount(c.type), 0);
  EXPECT_EQ(RecordAt(c.type, 0), nullptr);
  const Bytes record = Pattern(c.type, 9);
  EXPECT_EQ(AddRecord(c.type, record.data()), 0);
  EXPECT_EQ(std::memcmp(RecordAt(c.type, 0), record.data(), record.size()), 0);
}

TEST_P(LevelEditTest, ChangeOfEachFieldKindMarksTheGeometryOnlyWhereItCounts) {
  const Case& c = GetParam();
  for (size_t field : {c.geometryField, c.propertyField}) {
    if (field == None) continue;
    SCOPED_TRACE("byte " + std::to_string(field));
    const std::vector<Bytes> before = Snapshot();
    // Static because CheckStep takes a plain function pointer: the lambda can't capture, but it
    // can read a variable of static storage.
    static size_t changing;
    changing = field;
    CheckStep(
        before, field == c.geometryField,
        [](RecordType type) {
          Bytes record(RecordAt(type, 1), RecordAt(type, 1) + RecordSize(type));
          // XOR with a nonzero value always alters the byte, whatever it held: 1 becomes 0x5B.
          record[changing] ^= 0x5A;
          EXPECT_TRUE(ChangeRecord(type, 1, record.data()));
          EXPECT_EQ(std::memcmp(RecordAt(type, 1), record.data(), record.size()), 0);
        },
        c.type);
  }
}

TEST_P(LevelEditTest, ChangeToTheSameValueIsNoChange) {
  const Case& c = GetParam();
  const Bytes same(RecordAt(c.type, 0), RecordAt(c.type, 0) + RecordSize(c.type));
  BeginUndoStep();
  // True means that the record exists, not that anything was altered; the next call gets false for
  // index 2 of a two-record array.
  EXPECT_TRUE(ChangeRecord(c.type, 0, same.data()));
  EXPECT_FALSE(ChangeRecord(c.type, 2, same.data())) << "no such record";
  EXPECT_FALSE(EndUndoStep()) << "no step is kept";
  EXPECT_EQ(MadeChanges, 0);
  EXPECT_EQ(LevelEdits(), 0u);
}

TEST_P(LevelEditTest, AFullArrayRefusesAnotherRecord) {
  const Case& c = GetParam();
  const Bytes record = Pattern(c.type, 3);
  // Starts at the fixture's count of 2, and each add must return the next index up to the limit.
  for (int n = RecordCount(c.type); n < MaxLevelRecords; n++)
    ASSERT_EQ(AddRecord(c.type, record.data()), n);
  ASSERT_EQ(RecordCount(c.type), MaxLevelRecords);
  // Filling the array set the mark and moved the counter, so both baselines are taken afresh
  // before the refused add.
  MadeChanges = 0;
  const unsigned edits = LevelEdits();
  BeginUndoStep();
  EXPECT_EQ(AddRecord(c.type, record.data()), -1);
  EXPECT_FALSE(EndUndoStep());
  EXPECT_EQ(RecordCount(c.type), MaxLevelRecords);
  EXPECT_EQ(MadeChanges, 0);
  EXPECT_EQ(LevelEdits(), edits);
}

// Offsets follow the record layouts: in a LineDef byte 0 is in the start vertex and byte 4 in the
// flags. Sectors touch the geometry when added or removed, though no field of theirs is listed as
// doing so.
INSTANTIATE_TEST_SUITE_P(Records, LevelEditTest,
                         testing::Values(Case{"Things", RecordType::Thing, false, None, 6},
                                         Case{"LineDefs", RecordType::LineDef, true, 0, 4},
                                         Case{"SideDefs", RecordType::SideDef, true, 28, 20},
                                         Case{"Vertexes", RecordType::Vertex, true, 2, None},
                                         Case{"Segs", RecordType::Seg, false, None, 4},
                                         Case{"SSectors", RecordType::SSector, false, None, 0},
                                         Case{"Sectors", RecordType::Sector, true, None, 0}),
                         [](const testing::TestParamInfo<Case>& info) {
                           // Becomes the last part of the test's name, so it must be unique and
                           // hold only letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST(LevelEdit, TypedFormsNameTheirArrays) {
  fixture::ClearLevel();
  EXPECT_EQ(AddRecord(Thing{8, 16, 90, 3004, 7}), 0);
  EXPECT_EQ(AddRecord(Vertex{-5, 5}), 0);
  ASSERT_EQ(TheLevel.NumThings, 1);
  ASSERT_EQ(TheLevel.NumVertexes, 1);
  EXPECT_EQ(TheLevel.Things[0].type, 3004);
  EXPECT_TRUE(ChangeRecord(0, Vertex{6, 7}));
  EXPECT_EQ(TheLevel.Vertexes[0].x, 6);
  // The type is spelled out because an index alone doesn't tell which array is meant; the calls
  // above take it from their argument.
  EXPECT_TRUE(RemoveRecord<Thing>(0));
  EXPECT_EQ(TheLevel.NumThings, 0);
  EXPECT_EQ(TheLevel.Things, nullptr) << "an emptied array holds no block";
  fixture::ClearLevel();
  EXPECT_EQ(LevelEdits(), 0u) << "forgetting the level resets its marks";
}

// One step that changes records and removes or adds others in between: the
// changed records move when one before them goes, and undo and redo must
// still give each state back byte for byte.
TEST(LevelEditSteps, ChangesAroundRecordsThatMoveUndoAndRedoExactly) {
  // Each case runs on five vertexes numbered 0 to 4 by their coordinates, so the results below can
  // be traced by value.
  struct Mixed {
    const char* name;
    void (*run)();
  };
  const Mixed cases[] = {
      {"change, then remove one before it",
       [] {
         ChangeRecord(3, Vertex{333, 333});
         // Vertex 3 slides to index 2, leaving 0, 2, 333, 4. Undo must restore the old value to
         // the right record despite the shift.
         RemoveRecord<Vertex>(1);
       }},
      {"change, remove before it, change it again at its new place",
       [] {
         ChangeRecord(3, Vertex{333, 333});
         RemoveRecord<Vertex>(1);
         // Index 2 is now the vertex already set to 333, so one step alters it twice and undo must
         // go back to 3, not 333.
         ChangeRecord(2, Vertex{444, 444});
       }},
      {"change, remove it",
       [] {
         ChangeRecord(2, Vertex{222, 222});
         // Undo must bring back 2, the value from before the step, not the 222 it held when
         // removed.
         RemoveRecord<Vertex>(2);
       }},
      {"change, remove one after it, add one, change the added one",
       [] {
         ChangeRecord(0, Vertex{10, 10});
         RemoveRecord<Vertex>(4);
         // The new vertex takes index 4, just freed by the removal, so two different records use
         // one index within the step.
         const int added = AddRecord(Vertex{55, 55});
         ChangeRecord(added, Vertex{56, 56});
       }},
      {"remove, then change the one that moved into its place, then remove again",
       [] {
         RemoveRecord<Vertex>(0);
         ChangeRecord(0, Vertex{-1, -1});
         RemoveRecord<Vertex>(2);
         // The array goes 1, 2, 3, 4, then -1, 2, 3, 4, then -1, 2, 4, and ends as -1, 2, -2.
         ChangeRecord(2, Vertex{-2, -2});
       }},
  };
  for (const Mixed& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::ClearLevel();
    ForgetUndoSteps();
    SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    const std::vector<Bytes> before = Snapshot();
    BeginUndoStep();
    c.run();
    ASSERT_TRUE(EndUndoStep());
    const std::vector<Bytes> after = Snapshot();
    ASSERT_TRUE(UndoLastStep());
    EXPECT_EQ(Snapshot(), before);
    ASSERT_TRUE(RedoNextStep());
    EXPECT_EQ(Snapshot(), after);
    // A second undo shows that redo left the step whole and able to be undone again.
    ASSERT_TRUE(UndoLastStep());
    EXPECT_EQ(Snapshot(), before);
  }
  fixture::ClearLevel();
  ForgetUndoSteps();
}

}  // namespace
