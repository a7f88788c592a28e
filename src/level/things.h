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
