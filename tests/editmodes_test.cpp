// The table of editing modes: the Tab cycle, the modes it holds and the
// array each mode's objects are records of.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "editor/editor.h"
#include "editor/modes.h"
#include "level/level.h"
#include "level/records.h"
#include "support/level_arrays.h"
#include "support/reset.h"

namespace {

using fixture::SetArray;

TEST(ModeTable, TabStepsThroughTheSixModesInOrderAndShiftTabBack) {
  const std::vector<ObjectType> cycle = {OBJ_THINGS,   OBJ_LINEDEFS, OBJ_SIDEDEFS,
                                         OBJ_VERTEXES, OBJ_SEGS,     OBJ_SECTORS};
  for (size_t n = 0; n < cycle.size(); n++) {
    SCOPED_TRACE(n);
    EXPECT_EQ(NextMode(cycle[n]), cycle[(n + 1) % cycle.size()]);
    EXPECT_EQ(PreviousMode(cycle[n]), cycle[(n + cycle.size() - 1) % cycle.size()]);
  }
}

TEST(ModeTable, EveryModeHasItsEntriesAndNoOtherTypeIsAMode) {
  std::set<const EditingMode*> modes;
  for (int type = -5; type <= 8; type++) {
    SCOPED_TRACE(type);
    const EditingMode* mode = FindMode(static_cast<ObjectType>(type));
    if (type < OBJ_THINGS || type > OBJ_SECTORS) {
      EXPECT_EQ(mode, nullptr);
      continue;
    }
    ASSERT_NE(mode, nullptr);
    modes.insert(mode);
    EXPECT_EQ(mode->type, type);
    // DrawMap and GetCurObject call these without asking.
    EXPECT_NE(mode->pick, nullptr);
    EXPECT_NE(mode->drawMap, nullptr);
    EXPECT_NE(mode->drawInfo, nullptr);
    EXPECT_TRUE(mode->records.has_value());
  }
  EXPECT_EQ(modes.size(), 6u);
}

// Every array a different size: an object number names a record of the
// mode's own array exactly when it is below that array's count.
TEST(ModeTable, TheCurrentObjectIsARecordOfTheModesArray) {
  fixture::ResetProgramState();
  SetArray(TheLevel.Things, TheLevel.NumThings, std::vector<Thing>(1));
  SetArray(TheLevel.LineDefs, TheLevel.NumLineDefs, std::vector<LineDef>(2));
  SetArray(TheLevel.SideDefs, TheLevel.NumSideDefs, std::vector<SideDef>(3));
  SetArray(TheLevel.Vertexes, TheLevel.NumVertexes, std::vector<Vertex>(4));
  SetArray(TheLevel.Segs, TheLevel.NumSegs, std::vector<Seg>(5));
  SetArray(TheLevel.Sectors, TheLevel.NumSectors, std::vector<Sector>(6));
  const struct {
    ObjectType mode;
    int count;
  } cases[] = {{OBJ_THINGS, 1},   {OBJ_LINEDEFS, 2}, {OBJ_SIDEDEFS, 3},
               {OBJ_VERTEXES, 4}, {OBJ_SEGS, 5},     {OBJ_SECTORS, 6}};
  const ObjectType saved = EditMode;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EditMode = c.mode;
    CurObject = c.count - 1;
    LastObject = c.count;
    EXPECT_TRUE(CurrentObjectExists());
    EXPECT_FALSE(LastObjectExists());
    CurObject = -1;
    LastObject = 0;
    EXPECT_FALSE(CurrentObjectExists());
    EXPECT_TRUE(LastObjectExists());
  }
  EditMode = static_cast<ObjectType>(7);
  CurObject = LastObject = 0;
  EXPECT_FALSE(CurrentObjectExists()) << "no mode, no record";
  EditMode = saved;
  CurObject = LastObject = -1;
  ForgetLevelData();
}

}  // namespace
