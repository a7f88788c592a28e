// The thing catalogue: a table from thing type number to its name and class
// (player, enemy, weapon, bonus, decoration), whose colour the map draws the
// thing in; a type missing from the table is named "Unknown <nnnn>" and drawn
// white. Also the names of the angles and of the appearance flags, for the
// information box and the thing menu.
#include <cstdio>
#include <cstring>

#include "varnel.h"

namespace {

// Each class is drawn in a colour of its own.
enum ThingClass { Player = 2, Enemy = 12, Weapon = 6, Bonus = 10, Decoration = 15 };
constexpr int UnknownColour = 15;

struct ThingInfo {
  int16_t type;
  const char* name;
  ThingClass cls;
};

// By class, in the order in which each class's selection menu lists them.
constexpr ThingInfo Catalogue[] = {
    {1, "Player 1 Start", Player},
    {2, "Player 2 Start", Player},
    {3, "Player 3 Start", Player},
    {4, "Player 4 Start", Player},
    {11, "DEATHMATCH Start", Player},
    {3004, "Trooper", Enemy},
    {9, "Sargeant", Enemy},
    {3001, "Imp", Enemy},
    {3002, "Demon", Enemy},
    {58, "Spector", Enemy},
    {3003, "Baron", Enemy},
    {3006, "Lost Soul", Enemy},
    {3005, "Cocademon", Enemy},
    {7, "Spider Boss", Enemy},
    {16, "Cyber Demon", Enemy},
    {2001, "Shotgun", Weapon},
    {2002, "Chaingun", Weapon},
    {2003, "Rocket Launcher", Weapon},
    {2004, "Plasma Gun", Weapon},
    {2005, "Chainsaw", Weapon},
    {2008, "Shells", Weapon},
    {2007, "Ammo Clip", Weapon},
    {2010, "Rocket", Weapon},
    {2047, "Energy Cell", Weapon},
    {2006, "BFG9000", Weapon},
    {2049, "Box of Shells", Weapon},
    {2048, "Box of Ammo", Weapon},
    {2046, "Box of Rockets", Weapon},
    {17, "Energy Pack", Weapon},
    {8, "Backpack", Weapon},
    {13, "Red Card", Bonus},
    {6, "Yellow Card", Bonus},
    {5, "Blue Card", Bonus},
    {2015, "Armour Helmet", Bonus},
    {2018, "Green Armour", Bonus},
    {2019, "Blue Armour", Bonus},
    {2014, "Health Potion", Bonus},
    {2011, "Stim Pack", Bonus},
    {2012, "Medical Kit", Bonus},
    {2013, "Soul Sphere", Bonus},
    {2024, "Blur Sphere", Bonus},
    {2026, "Computer Map", Bonus},
    {2025, "Radiation Suit", Bonus},
    {2023, "Beserk Sphere", Bonus},
    {2022, "Invulnerability", Bonus},
    {2045, "Lite Amp. Goggles", Bonus},
    {2035, "Barrel", Decoration},
    {10, "Guts and Bones", Decoration},
    {12, "Guts and Bones 2", Decoration},
    {15, "Dead Guy (Green)", Decoration},
    {24, "Pool of Blood", Decoration},
    {34, "Candle", Decoration},
    {2028, "Lamp", Decoration},
    {35, "Candlestick", Decoration},
    {46, "Torch", Decoration},
    {48, "Technical Column", Decoration},
};
static_assert(sizeof Catalogue / sizeof Catalogue[0] == 56);

const ThingInfo* FindThing(int16_t type) {
  for (const ThingInfo& t : Catalogue)
    if (t.type == type) return &t;
  return nullptr;
}

struct AngleName {
  int16_t angle;
  const char* name;
};
constexpr AngleName AngleNames[] = {
    {0, "West"},   {45, "NorthWest"},  {90, "North"},  {135, "NorthEast"},
    {180, "East"}, {225, "SouthEast"}, {270, "South"}, {315, "SouthWest"},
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
  return t ? t->cls : UnknownColour;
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
