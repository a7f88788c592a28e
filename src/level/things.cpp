// The thing catalogue: a table from thing type number to its name and class
// (player, enemy, weapon, bonus, decoration), whose colour the map draws the
// thing in; a type missing from the table is named "Unknown <nnnn>" and drawn
// white. Also the names of the angles and of the appearance flags, for the
// information box and the thing menu.
#include "level/things.h"

#include <cstdio>
#include <cstring>

#include "wad/masterdir.h"

namespace {

// The classes of the thing editor's menus. Each class is drawn in a colour of
// its own; DOOM II's remains and hanging bodies are decorations, drawn in
// the decorations' white, with menus of their own so that no menu holds more
// than its 30 lines.
enum ThingClass { Player, Enemy, Weapon, Bonus, Decoration, Gore, Hanging, NoClass };
struct ClassInfo {
  const char* name;   // the line of the class menu
  const char* title;  // the title of the class's selection menu
  int colour;
};
constexpr ClassInfo Classes[] = {
    {"Player", "Select Start Position Type", 2},
    {"Enemy", "Select Enemy", 12},
    {"Weapon", "Select Weapon", 6},
    {"Bonus", "Select Bonus", 10},
    {"Decoration", "Select Decoration", 15},
    {"Gore", "Select Gore", 15},
    {"Hanging", "Select Hanging Body", 15},
};
constexpr int DoomClasses = 5;
constexpr int Doom2Classes = 7;
constexpr int UnknownColour = 15;

struct ThingInfo {
  int16_t type;
  const char* name;
  ThingClass cls;
  bool doom2;  // known only with a DOOM II main WAD
};
constexpr bool D1 = false, D2 = true;

// By class, in the order in which each class's selection menu lists them.
// DOOM's 56 types come first in each class, so that a DOOM II menu begins
// with the DOOM menu's lines, under the same shortcuts; DOOM II's types follow.
// Their numbers are those of DOOM II's things; monsters and pick-ups are
// named as the game calls them (its cast of monsters, its pick-up messages),
// decorations by what they show.
constexpr ThingInfo Catalogue[] = {
    {1, "Player 1 Start", Player, D1},
    {2, "Player 2 Start", Player, D1},
    {3, "Player 3 Start", Player, D1},
    {4, "Player 4 Start", Player, D1},
    {11, "DEATHMATCH Start", Player, D1},
    {14, "Teleport Landing", Player, D2},
    {3004, "Trooper", Enemy, D1},
    {9, "Sargeant", Enemy, D1},
    {3001, "Imp", Enemy, D1},
    {3002, "Demon", Enemy, D1},
    {58, "Spector", Enemy, D1},
    {3003, "Baron", Enemy, D1},
    {3006, "Lost Soul", Enemy, D1},
    {3005, "Cocademon", Enemy, D1},
    {7, "Spider Boss", Enemy, D1},
    {16, "Cyber Demon", Enemy, D1},
    {65, "Chaingunner", Enemy, D2},
    {69, "Hell Knight", Enemy, D2},
    {66, "Revenant", Enemy, D2},
    {67, "Mancubus", Enemy, D2},
    {68, "Arachnotron", Enemy, D2},
    {71, "Pain Elemental", Enemy, D2},
    {64, "Arch-Vile", Enemy, D2},
    {84, "Wolfenstein SS", Enemy, D2},
    {72, "Commander Keen", Enemy, D2},
    {88, "Boss Brain", Enemy, D2},
    {89, "Boss Shooter", Enemy, D2},
    {87, "Boss Spawn Spot", Enemy, D2},
    {2001, "Shotgun", Weapon, D1},
    {2002, "Chaingun", Weapon, D1},
    {2003, "Rocket Launcher", Weapon, D1},
    {2004, "Plasma Gun", Weapon, D1},
    {2005, "Chainsaw", Weapon, D1},
    {2008, "Shells", Weapon, D1},
    {2007, "Ammo Clip", Weapon, D1},
    {2010, "Rocket", Weapon, D1},
    {2047, "Energy Cell", Weapon, D1},
    {2006, "BFG9000", Weapon, D1},
    {2049, "Box of Shells", Weapon, D1},
    {2048, "Box of Ammo", Weapon, D1},
    {2046, "Box of Rockets", Weapon, D1},
    {17, "Energy Pack", Weapon, D1},
    {8, "Backpack", Weapon, D1},
    {82, "Super Shotgun", Weapon, D2},
    {13, "Red Card", Bonus, D1},
    {6, "Yellow Card", Bonus, D1},
    {5, "Blue Card", Bonus, D1},
    {2015, "Armour Helmet", Bonus, D1},
    {2018, "Green Armour", Bonus, D1},
    {2019, "Blue Armour", Bonus, D1},
    {2014, "Health Potion", Bonus, D1},
    {2011, "Stim Pack", Bonus, D1},
    {2012, "Medical Kit", Bonus, D1},
    {2013, "Soul Sphere", Bonus, D1},
    {2024, "Blur Sphere", Bonus, D1},
    {2026, "Computer Map", Bonus, D1},
    {2025, "Radiation Suit", Bonus, D1},
    {2023, "Beserk Sphere", Bonus, D1},
    {2022, "Invulnerability", Bonus, D1},
    {2045, "Lite Amp. Goggles", Bonus, D1},
    {38, "Red Skull Key", Bonus, D2},
    {39, "Yellow Skull Key", Bonus, D2},
    {40, "Blue Skull Key", Bonus, D2},
    {83, "MegaSphere", Bonus, D2},
    {2035, "Barrel", Decoration, D1},
    {10, "Guts and Bones", Decoration, D1},
    {12, "Guts and Bones 2", Decoration, D1},
    {15, "Dead Guy (Green)", Decoration, D1},
    {24, "Pool of Blood", Decoration, D1},
    {34, "Candle", Decoration, D1},
    {2028, "Lamp", Decoration, D1},
    {35, "Candlestick", Decoration, D1},
    {46, "Torch", Decoration, D1},
    {48, "Technical Column", Decoration, D1},
    {70, "Burning Barrel", Decoration, D2},
    {44, "Blue Torch", Decoration, D2},
    {45, "Green Torch", Decoration, D2},
    {57, "Low Red Torch", Decoration, D2},
    {55, "Low Blue Torch", Decoration, D2},
    {56, "Low Green Torch", Decoration, D2},
    {85, "Tall Tech Lamp", Decoration, D2},
    {86, "Low Tech Lamp", Decoration, D2},
    {30, "Green Pillar", Decoration, D2},
    {31, "Low Green Pillar", Decoration, D2},
    {32, "Red Pillar", Decoration, D2},
    {33, "Low Red Pillar", Decoration, D2},
    {36, "Heart on Pillar", Decoration, D2},
    {37, "Skull on Pillar", Decoration, D2},
    {41, "Evil Eye", Decoration, D2},
    {42, "Floating Skulls", Decoration, D2},
    {43, "Burnt Tree", Decoration, D2},
    {54, "Big Brown Tree", Decoration, D2},
    {47, "Stalagmite", Decoration, D2},
    {18, "Dead Trooper", Gore, D2},
    {19, "Dead Sargeant", Gore, D2},
    {20, "Dead Imp", Gore, D2},
    {21, "Dead Demon", Gore, D2},
    {22, "Dead Cocademon", Gore, D2},
    {23, "Dead Lost Soul", Gore, D2},
    {79, "Pool of Blood 2", Gore, D2},
    {80, "Pool of Blood 3", Gore, D2},
    {81, "Pool of Brains", Gore, D2},
    {25, "Impaled Human", Gore, D2},
    {26, "Impaled Twitcher", Gore, D2},
    {27, "Skull on a Pole", Gore, D2},
    {28, "Skull Kebab", Gore, D2},
    {29, "Pile of Skulls", Gore, D2},
    // The bodies that block the way, then their copies hung high enough to
    // walk under ("Overhead"), then DOOM II's own.
    {49, "Hanging Twitcher", Hanging, D2},
    {50, "Hanging Body", Hanging, D2},
    {51, "Hanging One-leg", Hanging, D2},
    {52, "Hanging Legs", Hanging, D2},
    {53, "Hanging Leg", Hanging, D2},
    {63, "Twitch Overhead", Hanging, D2},
    {59, "Body Overhead", Hanging, D2},
    {61, "One-leg Overhead", Hanging, D2},
    {60, "Legs Overhead", Hanging, D2},
    {62, "Leg Overhead", Hanging, D2},
    {73, "Hanging Gutted", Hanging, D2},
    {74, "Hanging No Brain", Hanging, D2},
    {75, "Torso Head Down", Hanging, D2},
    {76, "Torso Open Skull", Hanging, D2},
    {77, "Torso Head Up", Hanging, D2},
    {78, "Torso No Brain", Hanging, D2},
    // A level editor's camera mark, left in some levels: the game never
    // spawns it (and stops on one that appears at some skill), so no menu
    // offers it.
    {32000, "Editor Camera", NoClass, D2},
};
constexpr int CountTypes(bool doom2) {
  int n = 0;
  for (const ThingInfo& t : Catalogue)
    if (doom2 || !t.doom2) n++;
  return n;
}
static_assert(CountTypes(false) == 56);

// The catalogue of the open main WAD: DOOM's, or DOOM II's, which holds
// DOOM's and more.
bool Known(const ThingInfo& t) { return MapLevels || !t.doom2; }

const ThingInfo* FindThing(int16_t type) {
  for (const ThingInfo& t : Catalogue)
    if (t.type == type && Known(t)) return &t;
  return nullptr;
}

// The types whose pictures only DOOM II's main WAD holds: its monsters,
// weapon, pick-ups and decorations. A DOOM main WAD's game spawns every other
// type of the catalogue, also those its menus leave to DOOM II (the skull
// keys, the teleport landing, the later decorations of the registered game).
constexpr int16_t DoomIIOnlyTypes[] = {64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
                                       77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89};

// The radius of the things that move or block, in map units, as the game
// gives them; the others take DefaultThingRadius.
struct ThingRadius {
  int16_t type;
  int16_t radius;
};
constexpr ThingRadius ThingRadii[] = {
    {1, 16},    {2, 16},    {3, 16},  {4, 16},    {11, 16},   {3004, 20}, {9, 20},
    {3001, 20}, {3002, 30}, {58, 30}, {3003, 24}, {3006, 16}, {3005, 31}, {7, 128},
    {16, 40},   {65, 20},   {69, 24}, {66, 20},   {67, 48},   {68, 64},   {71, 31},
    {64, 20},   {84, 20},   {72, 16}, {88, 16},   {2035, 10}, {70, 16},   {48, 16},
    {30, 16},   {31, 16},   {32, 16}, {33, 16},   {36, 16},   {37, 16},   {41, 16},
    {42, 16},   {43, 16},   {54, 32}, {47, 16},   {85, 16},   {86, 16},   {2028, 16},
    {35, 16},   {46, 16},   {44, 16}, {45, 16},   {55, 16},   {56, 16},   {57, 16},
};

struct AngleName {
  int16_t angle;
  const char* name;
};
// As the game reads a thing's angle: degrees anticlockwise from east, the
// map's x axis, so 90 faces north (up the map's y axis).
constexpr AngleName AngleNames[] = {
    {0, "East"},   {45, "NorthEast"},  {90, "North"},  {135, "NorthWest"},
    {180, "West"}, {225, "SouthWest"}, {270, "South"}, {315, "SouthEast"},
};

// The appearance flags with names, in bit order from bit 0.
constexpr const char* WhenNames[] = {"D12 ", "D3 ", "D4 ", "Net? ", "Reg? "};

// The results built as text; the next call of the same function overwrites
// them.
char UnknownName[20];
char WhenText[40];

}  // namespace

int GetThingColour(int16_t type) {
  const ThingInfo* t = FindThing(type);
  return t && t->cls != NoClass ? Classes[t->cls].colour : UnknownColour;
}

const char* GetThingName(int16_t type) {
  if (const ThingInfo* t = FindThing(type)) return t->name;
  std::snprintf(UnknownName, sizeof UnknownName, "Unknown <%04d>", type);
  return UnknownName;
}

const char* GetAngleName(int16_t angle) {
  for (const AngleName& a : AngleNames)
    if (a.angle == angle) return a.name;
  return "<ILLEGAL ANGLE>";
}

const char* GetWhenName(int16_t when) {
  WhenText[0] = '\0';
  for (int bit = 0; bit < 5; bit++)
    if (when & (1 << bit)) std::strcat(WhenText, WhenNames[bit]);
  return WhenText;
}

int GetThingClassCount() { return MapLevels ? Doom2Classes : DoomClasses; }

const char* GetThingClassName(int cls) {
  return cls >= 0 && cls < GetThingClassCount() ? Classes[cls].name : "";
}

const char* GetThingClassTitle(int cls) {
  return cls >= 0 && cls < GetThingClassCount() ? Classes[cls].title : "";
}

int GetThingClassTypes(int cls, int types[], int max) {
  int n = 0;
  if (cls < 0 || cls >= GetThingClassCount()) return 0;
  for (const ThingInfo& t : Catalogue)
    if (t.cls == cls && Known(t) && n < max) types[n++] = t.type;
  return n;
}

bool ThingTypeInGame(int16_t type) {
  bool listed = false;
  for (const ThingInfo& t : Catalogue)
    if (t.type == type && t.cls != NoClass) listed = true;
  if (!listed) return false;
  if (MapLevels) return true;
  for (int16_t only : DoomIIOnlyTypes)
    if (only == type) return false;
  return true;
}

int GetThingRadius(int16_t type) {
  for (const ThingRadius& r : ThingRadii)
    if (r.type == type) return r.radius;
  return DefaultThingRadius;
}

bool ThingIsActor(int16_t type) {
  if (type == 14 || type == 87 || type == 88 || type == 89) return false;
  for (const ThingInfo& t : Catalogue)
    if (t.type == type) return t.cls == Player || t.cls == Enemy;
  return false;
}
