// The thing catalogue and the names of the object types.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "level/records.h"
#include "level/things.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"

namespace {

struct KnownThing {
  int type;
  const char* name;
  int colour;
};

// The DOOM catalogue by what it is for: a class menu for each class of
// things, listing its types in catalogue order, and every type drawn in its
// class's colour.
struct ThingClass {
  const char* name;
  const char* title;
  int colour;
  std::vector<int> types;
};
const std::vector<ThingClass> kDoomClasses = {
    {"Player", "Select Start Position Type", 2, {1, 2, 3, 4, 11}},
    {"Enemy", "Select Enemy", 12, {3004, 9, 3001, 3002, 58, 3003, 3006, 3005, 7, 16}},
    {"Weapon",
     "Select Weapon",
     6,
     {2001, 2002, 2003, 2004, 2005, 2008, 2007, 2010, 2047, 2006, 2049, 2048, 2046, 17, 8}},
    {"Bonus",
     "Select Bonus",
     10,
     {13, 6, 5, 2015, 2018, 2019, 2014, 2011, 2012, 2013, 2024, 2026, 2025, 2023, 2022, 2045}},
    {"Decoration", "Select Decoration", 15, {2035, 10, 12, 15, 24, 34, 2028, 35, 46, 48}},
};

// Every type of the DOOM catalogue.
std::set<int> DoomTypes() {
  std::set<int> types;
  for (const auto& c : kDoomClasses) types.insert(c.types.begin(), c.types.end());
  return types;
}

// Names of the DOOM catalogue, as the menus and the map display show them:
// the first and last of each class, and the catalogue's own spellings.
const std::vector<KnownThing> kDoomNames = {
    {1, "Player 1 Start", 2}, {11, "DEATHMATCH Start", 2},  {3004, "Trooper", 12},
    {9, "Sargeant", 12},      {3005, "Cocademon", 12},      {16, "Cyber Demon", 12},
    {2001, "Shotgun", 6},     {2006, "BFG9000", 6},         {8, "Backpack", 6},
    {13, "Red Card", 10},     {2023, "Beserk Sphere", 10},  {2045, "Lite Amp. Goggles", 10},
    {2035, "Barrel", 15},     {15, "Dead Guy (Green)", 15}, {48, "Technical Column", 15},
};

// Every type of the DOOM catalogue has a name of its own and its class's
// colour; the names above are exact.
void ExpectDoomCatalogue() {
  std::set<std::string> names;
  for (const auto& c : kDoomClasses)
    for (int type : c.types) {
      SCOPED_TRACE(type);
      const std::string name = GetThingName(int16_t(type));
      EXPECT_EQ(name.rfind("Unknown <", 0), std::string::npos) << name;
      EXPECT_TRUE(names.insert(name).second) << "two types named " << name;
      EXPECT_EQ(GetThingColour(int16_t(type)), c.colour);
    }
  for (const auto& t : kDoomNames) {
    SCOPED_TRACE(t.type);
    EXPECT_STREQ(GetThingName(int16_t(t.type)), t.name);
    EXPECT_EQ(GetThingColour(int16_t(t.type)), t.colour);
  }
}

TEST(ThingTest, KnowsEveryTypeWithItsNameAndColour) {
  ASSERT_EQ(DoomTypes().size(), 56u);
  ExpectDoomCatalogue();
}

TEST(ThingTest, EveryOtherTypeIsUnknownAndWhite) {
  const std::set<int> known = DoomTypes();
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

// Angles as the game reads them: 0 faces east (the map's x axis), 90 north.
TEST(ThingTest, NamesTheEightAngles) {
  struct Case {
    int angle;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{0, "East"},
                                         {45, "NorthEast"},
                                         {90, "North"},
                                         {135, "NorthWest"},
                                         {180, "West"},
                                         {225, "SouthWest"},
                                         {270, "South"},
                                         {315, "SouthEast"},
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
  const ObjectType saved = EditMode;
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
    EditMode = static_cast<ObjectType>(c.mode);
    EXPECT_STREQ(GetEditObjectType(), c.name);
  }
  EditMode = saved;
}

// ---------------------------------------------------------------------------
// The DOOM II catalogue, known with a DOOM II main WAD
// ---------------------------------------------------------------------------

// The types DOOM II adds to the catalogue, with the colours of their classes.
const std::vector<KnownThing> kDoom2Additions = {
    {14, "Teleport Landing", 2},  {65, "Chaingunner", 12},      {69, "Hell Knight", 12},
    {66, "Revenant", 12},         {67, "Mancubus", 12},         {68, "Arachnotron", 12},
    {71, "Pain Elemental", 12},   {64, "Arch-Vile", 12},        {84, "Wolfenstein SS", 12},
    {72, "Commander Keen", 12},   {88, "Boss Brain", 12},       {89, "Boss Shooter", 12},
    {87, "Boss Spawn Spot", 12},  {82, "Super Shotgun", 6},     {38, "Red Skull Key", 10},
    {39, "Yellow Skull Key", 10}, {40, "Blue Skull Key", 10},   {83, "MegaSphere", 10},
    {70, "Burning Barrel", 15},   {44, "Blue Torch", 15},       {45, "Green Torch", 15},
    {57, "Low Red Torch", 15},    {55, "Low Blue Torch", 15},   {56, "Low Green Torch", 15},
    {85, "Tall Tech Lamp", 15},   {86, "Low Tech Lamp", 15},    {30, "Green Pillar", 15},
    {31, "Low Green Pillar", 15}, {32, "Red Pillar", 15},       {33, "Low Red Pillar", 15},
    {36, "Heart on Pillar", 15},  {37, "Skull on Pillar", 15},  {41, "Evil Eye", 15},
    {42, "Floating Skulls", 15},  {43, "Burnt Tree", 15},       {54, "Big Brown Tree", 15},
    {47, "Stalagmite", 15},       {18, "Dead Trooper", 15},     {19, "Dead Sargeant", 15},
    {20, "Dead Imp", 15},         {21, "Dead Demon", 15},       {22, "Dead Cocademon", 15},
    {23, "Dead Lost Soul", 15},   {79, "Pool of Blood 2", 15},  {80, "Pool of Blood 3", 15},
    {81, "Pool of Brains", 15},   {25, "Impaled Human", 15},    {26, "Impaled Twitcher", 15},
    {27, "Skull on a Pole", 15},  {28, "Skull Kebab", 15},      {29, "Pile of Skulls", 15},
    {49, "Hanging Twitcher", 15}, {50, "Hanging Body", 15},     {51, "Hanging One-leg", 15},
    {52, "Hanging Legs", 15},     {53, "Hanging Leg", 15},      {63, "Twitch Overhead", 15},
    {59, "Body Overhead", 15},    {61, "One-leg Overhead", 15}, {60, "Legs Overhead", 15},
    {62, "Leg Overhead", 15},     {73, "Hanging Gutted", 15},   {74, "Hanging No Brain", 15},
    {75, "Torso Head Down", 15},  {76, "Torso Open Skull", 15}, {77, "Torso Head Up", 15},
    {78, "Torso No Brain", 15},   {32000, "Editor Camera", 15},
};

bool IsUnknownName(const char* name) { return std::string(name).rfind("Unknown <", 0) == 0; }

// Every type with a name in the catalogue of the open main WAD.
std::set<int> KnownTypes() {
  std::set<int> known;
  for (int type = -32768; type <= 32767; type++)
    if (!IsUnknownName(GetThingName(int16_t(type)))) known.insert(type);
  return known;
}

// The types of each class menu of the open main WAD.
std::vector<std::vector<int>> ClassMenus() {
  std::vector<std::vector<int>> menus;
  for (int c = 0; c < GetThingClassCount(); c++) {
    int types[64];
    int n = GetThingClassTypes(c, types, 64);
    menus.emplace_back(types, types + n);
  }
  return menus;
}

// A main WAD of each kind, opened for the catalogue to follow it.
class CatalogueTest : public testing::Test {
 protected:
  void SetUp() override { CloseWadFiles(); }
  void TearDown() override { CloseWadFiles(); }
  void Open(const char* path) {
    testing::internal::CaptureStdout();
    OpenMainWad(path);
    testing::internal::GetCapturedStdout();
  }
};

TEST_F(CatalogueTest, ADoomMainWadKeepsTheDoomCatalogueAndMenus) {
  Open(FREEDOOM_WAD);  // a DOOM main WAD with episode 4
  ASSERT_FALSE(MapLevels);
  ExpectDoomCatalogue();
  EXPECT_EQ(KnownTypes(), DoomTypes());
  for (const auto& t : kDoom2Additions) EXPECT_EQ(GetThingColour(int16_t(t.type)), 15) << t.type;
  // The five class menus, each listing its class in catalogue order.
  ASSERT_EQ(GetThingClassCount(), 5);
  std::vector<std::vector<int>> menus;
  for (const auto& c : kDoomClasses) menus.push_back(c.types);
  EXPECT_EQ(ClassMenus(), menus);
  for (int c = 0; c < 5; c++) {
    EXPECT_STREQ(GetThingClassName(c), kDoomClasses[size_t(c)].name);
    EXPECT_STREQ(GetThingClassTitle(c), kDoomClasses[size_t(c)].title);
  }
}

TEST_F(CatalogueTest, ADoom2MainWadAddsDoom2sTypes) {
  Open(FREEDOOM_WAD);
  std::map<int, std::string> doomNames;
  for (int type : DoomTypes()) doomNames[type] = GetThingName(int16_t(type));
  CloseWadFiles();
  Open(FREEDOOM2_WAD);
  ASSERT_TRUE(MapLevels);
  ExpectDoomCatalogue();
  std::set<int> known = DoomTypes();
  std::set<std::string> names;
  for (int type : known) {
    EXPECT_EQ(GetThingName(int16_t(type)), doomNames[type]) << "DOOM's names are kept";
    names.insert(GetThingName(int16_t(type)));
  }
  for (const auto& t : kDoom2Additions) {
    SCOPED_TRACE(t.type);
    known.insert(t.type);
    EXPECT_STREQ(GetThingName(int16_t(t.type)), t.name);
    EXPECT_EQ(GetThingColour(int16_t(t.type)), t.colour);
    EXPECT_TRUE(names.insert(t.name).second) << "two types named " << t.name;
    // The name fits the thing box of the map display beside "Type:  ".
    EXPECT_LE(std::string(t.name).size(), 16u) << t.name;
  }
  EXPECT_EQ(KnownTypes(), known);
  EXPECT_EQ(GetThingColour(0), 15);
  EXPECT_STREQ(GetThingName(90), "Unknown <0090>");
}

TEST_F(CatalogueTest, Doom2MenusExtendDoomsAndOfferEveryGameType) {
  Open(FREEDOOM_WAD);
  const auto doomMenus = ClassMenus();
  CloseWadFiles();
  Open(FREEDOOM2_WAD);
  const auto menus = ClassMenus();
  ASSERT_EQ(menus.size(), 7u);
  EXPECT_STREQ(GetThingClassName(5), "Gore");
  EXPECT_STREQ(GetThingClassTitle(5), "Select Gore");
  EXPECT_STREQ(GetThingClassName(6), "Hanging");
  EXPECT_STREQ(GetThingClassTitle(6), "Select Hanging Body");
  std::set<int> offered;
  for (size_t c = 0; c < menus.size(); c++) {
    SCOPED_TRACE(GetThingClassName(int(c)));
    // A menu holds at most 30 lines; a DOOM menu's lines come first, under
    // the same shortcuts.
    EXPECT_LE(menus[c].size(), 30u);
    if (c < doomMenus.size()) {
      ASSERT_GE(menus[c].size(), doomMenus[c].size());
      EXPECT_TRUE(std::equal(doomMenus[c].begin(), doomMenus[c].end(), menus[c].begin()));
    }
    for (int type : menus[c]) {
      EXPECT_TRUE(offered.insert(type).second) << type << " is in two menus";
      // Drawn in its class's colour: the classes share colours only among
      // the decorations.
      EXPECT_EQ(GetThingColour(int16_t(type)), GetThingColour(int16_t(menus[c][0]))) << type;
    }
  }
  // Every known type is offered, but for the editor's camera, which the game
  // would refuse to spawn.
  std::set<int> expected = KnownTypes();
  expected.erase(32000);
  EXPECT_EQ(offered, expected);
}

// The measure of the DOOM II catalogue: no thing of any level of Freedoom's
// DOOM II IWAD is unknown.
TEST_F(CatalogueTest, EveryThingOfFreedoom2IsKnown) {
  const fixture::ReadWad wad = fixture::ReadWadFile(FREEDOOM2_WAD);
  std::set<int> used;
  int levels = 0;
  for (size_t i = 1; i < wad.entries.size(); i++) {
    if (wad.entries[i].name != "THINGS" || MapNumber(wad.entries[i - 1].rawname.c_str()) == 0)
      continue;
    levels++;
    const fixture::Bytes& things = wad.entries[i].data;
    for (size_t at = 0; at + 10 <= things.size(); at += 10)
      used.insert(fixture::Get16(things, at + 6));
  }
  EXPECT_EQ(levels, 32);
  ASSERT_GT(used.size(), 100u);
  Open(FREEDOOM2_WAD);
  for (int type : used) EXPECT_FALSE(IsUnknownName(GetThingName(int16_t(type)))) << type;
  // With a DOOM main WAD, DOOM II's things in those levels are unknown.
  CloseWadFiles();
  Open(FREEDOOM_WAD);
  int unknown = 0;
  for (int type : used) unknown += IsUnknownName(GetThingName(int16_t(type)));
  EXPECT_EQ(unknown, int(used.size()) - 56);
}

}  // namespace
