// Builds the fixture writer against the reader: a round trip of a small WAD.
#include <gtest/gtest.h>

#include "support/wad_fixture.h"

TEST(WadFixture, WriterAndReaderAgree) {
  fixture::Wad w;
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}));
  auto r = fixture::ParseWad(w.Build());
  EXPECT_EQ(r.type, "IWAD");
  ASSERT_EQ(r.dirsize, 11);
  EXPECT_EQ(r.entries[0].name, "E1M1");
  EXPECT_EQ(r.entries[1].name, "THINGS");
  EXPECT_EQ(r.entries[1].size, 10);
  EXPECT_EQ(r.entries[1].start, 12);
  EXPECT_EQ(fixture::Get16(r.entries[1].data, 4), 90);
}
