// The thing catalogue and the names of the object types.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "varnel.h"

namespace {

struct KnownThing {
  int type;
  const char* name;
  int colour;
};

// Every known type, with its name and the colour of its class.
const std::vector<KnownThing> kCatalogue = {
    {1, "Player 1 Start", 2},
    {2, "Player 2 Start", 2},
    {3, "Player 3 Start", 2},
    {4, "Player 4 Start", 2},
    {11, "DEATHMATCH Start", 2},
    {3004, "Trooper", 12},
    {9, "Sargeant", 12},
    {3001, "Imp", 12},
    {3002, "Demon", 12},
    {58, "Spector", 12},
    {3003, "Baron", 12},
    {3006, "Lost Soul", 12},
    {3005, "Cocademon", 12},
    {7, "Spider Boss", 12},
    {16, "Cyber Demon", 12},
    {2001, "Shotgun", 6},
    {2002, "Chaingun", 6},
    {2003, "Rocket Launcher", 6},
    {2004, "Plasma Gun", 6},
    {2005, "Chainsaw", 6},
    {2008, "Shells", 6},
    {2007, "Ammo Clip", 6},
    {2010, "Rocket", 6},
    {2047, "Energy Cell", 6},
    {2006, "BFG9000", 6},
    {2049, "Box of Shells", 6},
    {2048, "Box of Ammo", 6},
    {2046, "Box of Rockets", 6},
    {17, "Energy Pack", 6},
    {8, "Backpack", 6},
    {13, "Red Card", 10},
    {6, "Yellow Card", 10},
    {5, "Blue Card", 10},
    {2015, "Armour Helmet", 10},
    {2018, "Green Armour", 10},
    {2019, "Blue Armour", 10},
    {2014, "Health Potion", 10},
    {2011, "Stim Pack", 10},
    {2012, "Medical Kit", 10},
    {2013, "Soul Sphere", 10},
    {2024, "Blur Sphere", 10},
    {2026, "Computer Map", 10},
    {2025, "Radiation Suit", 10},
    {2023, "Beserk Sphere", 10},
    {2022, "Invulnerability", 10},
    {2045, "Lite Amp. Goggles", 10},
    {2035, "Barrel", 15},
    {10, "Guts and Bones", 15},
    {12, "Guts and Bones 2", 15},
    {15, "Dead Guy (Green)", 15},
    {24, "Pool of Blood", 15},
    {34, "Candle", 15},
    {2028, "Lamp", 15},
    {35, "Candlestick", 15},
    {46, "Torch", 15},
    {48, "Technical Column", 15},
};

TEST(ThingTest, KnowsEveryTypeWithItsNameAndColour) {
  ASSERT_EQ(kCatalogue.size(), 56u);
  for (const auto& t : kCatalogue) {
    SCOPED_TRACE(t.type);
    EXPECT_STREQ(GetThingName(int16_t(t.type)), t.name);
    EXPECT_EQ(GetThingColour(int16_t(t.type)), t.colour);
  }
}

TEST(ThingTest, EveryOtherTypeIsUnknownAndWhite) {
  std::set<int> known;
  for (const auto& t : kCatalogue) known.insert(t.type);
  int unknown = 0;
  for (int type = -32768; type <= 32767; type++) {
    if (known.count(type)) continue;
    unknown++;
    ASSERT_EQ(GetThingColour(int16_t(type)), 15) << type;
    ASSERT_EQ(std::string(GetThingName(int16_t(type))).rfind("Unknown <", 0), 0u) << type;
  }
  EXPECT_EQ(unknown, 65536 - 56);
}

TEST(ThingTest, UnknownTypesAreNumberedWithFourDigitsAtLeast) {
  struct Case {
    int type;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{0, "Unknown <0000>"},
                                         {14, "Unknown <0014>"},
                                         {3007, "Unknown <3007>"},
                                         {9999, "Unknown <9999>"},
                                         {12345, "Unknown <12345>"},
                                         {-5, "Unknown <-005>"},
                                         {-32768, "Unknown <-32768>"},
                                         {32767, "Unknown <32767>"}}) {
    SCOPED_TRACE(c.type);
    EXPECT_STREQ(GetThingName(int16_t(c.type)), c.name);
  }
}

TEST(ThingTest, BuiltTextsShareTheirFunctionsBuffer) {
  const char* first = GetThingName(14);
  const char* second = GetThingName(-5);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Unknown <-005>");
  // A known type's name is constant text and leaves the buffer alone.
  EXPECT_STREQ(GetThingName(3004), "Trooper");
  EXPECT_STREQ(first, "Unknown <-005>");

  const char* flags = GetWhenName(31);
  EXPECT_EQ(GetWhenName(2), flags);
  EXPECT_STREQ(flags, "D3 ");
  // The two functions keep separate buffers.
  GetThingName(3007);
  EXPECT_STREQ(flags, "D3 ");
}

TEST(ThingTest, NamesTheEightAngles) {
  struct Case {
    int angle;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{0, "West"},
                                         {45, "NorthWest"},
                                         {90, "North"},
                                         {135, "NorthEast"},
                                         {180, "East"},
                                         {225, "SouthEast"},
                                         {270, "South"},
                                         {315, "SouthWest"},
                                         {30, "<ILLEGAL ANGLE>"},
                                         {1, "<ILLEGAL ANGLE>"},
                                         {360, "<ILLEGAL ANGLE>"},
                                         {405, "<ILLEGAL ANGLE>"},
                                         {-90, "<ILLEGAL ANGLE>"},
                                         {-32768, "<ILLEGAL ANGLE>"}}) {
    SCOPED_TRACE(c.angle);
    EXPECT_STREQ(GetAngleName(int16_t(c.angle)), c.name);
  }
}

TEST(ThingTest, NamesTheFiveAppearanceFlagsInBitOrder) {
  struct Case {
    int when;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{0, ""},
                                         {1, "D12 "},
                                         {2, "D3 "},
                                         {4, "D4 "},
                                         {5, "D12 D4 "},
                                         {7, "D12 D3 D4 "},
                                         {8, "Net? "},
                                         {16, "Reg? "},
                                         {24, "Net? Reg? "},
                                         {31, "D12 D3 D4 Net? Reg? "},
                                         {32, ""},
                                         {-1, "D12 D3 D4 Net? Reg? "},
                                         {-32768 + 6, "D3 D4 "}}) {
    SCOPED_TRACE(c.when);
    EXPECT_STREQ(GetWhenName(int16_t(c.when)), c.name);
  }
  // Emptied on every call, not appended to.
  GetWhenName(31);
  EXPECT_STREQ(GetWhenName(0), "");
}

TEST(ThingTest, NamesTheObjectTypes) {
  struct Case {
    int mode;
    const char* name;
  };
  const int saved = EditMode;
  for (const Case& c : std::vector<Case>{{1, "Things"},
                                         {2, "LineDefs"},
                                         {3, "SideDefs"},
                                         {4, "Vertexes"},
                                         {5, "Segments"},
                                         {6, "Sectors"},
                                         {-1, "Sub-sectors"},
                                         {-2, "Nodes"},
                                         {-3, "Reject data"},
                                         {-4, "Blockmap"},
                                         {0, "< Bug! >"},
                                         {7, "< Bug! >"},
                                         {-5, "< Bug! >"}}) {
    SCOPED_TRACE(c.mode);
    EditMode = c.mode;
    EXPECT_STREQ(GetEditObjectType(), c.name);
  }
  EditMode = saved;
}

}  // namespace
