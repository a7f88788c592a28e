// The thing catalogue: names, colours and the classes of the thing editor's
// menus, for DOOM and DOOM II main WADs.
#pragma once

#include <cstdint>

int GetThingColour(int16_t type);
const char* GetThingName(int16_t type);
const char* GetAngleName(int16_t angle);
const char* GetWhenName(int16_t when);

// The classes of the thing editor's menus for the open main WAD, numbered
// from 0 in menu order: five for DOOM, seven for DOOM II.
int GetThingClassCount();
const char* GetThingClassName(int cls);   // the line of the class menu
const char* GetThingClassTitle(int cls);  // the title of its selection menu
// The types of class `cls` in the order its selection menu lists them, at
// most `max`; gives their number.
int GetThingClassTypes(int cls, int types[], int max);

// Whether the game of the open main WAD spawns things of `type`: a type of
// the catalogue, and for a DOOM main WAD none of DOOM II's own. The editor's
// camera mark is never spawned.
bool ThingTypeInGame(int16_t type);
// The radius of a thing of `type` in map units: the game's for the things
// that move or block, DefaultThingRadius for the others.
inline constexpr int DefaultThingRadius = 20;
int GetThingRadius(int16_t type);
// Whether things of `type` move about the level and are stopped by walls:
// the player starts (co-operative and deathmatch) and the monsters, but for
// the teleport landing and DOOM II's boss brain, its shooter and its spots.
bool ThingIsActor(int16_t type);
