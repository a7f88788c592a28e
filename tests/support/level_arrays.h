// Test support for filling the level arrays directly, without a WAD file:
// records copied into blocks allocated as the loader allocates them, so that
// ForgetLevelData frees them like a loaded level, and a reset of every array.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "level/level.h"

namespace fixture {

// Copies records into a level array allocated as the loader allocates it.
template <class T>
void SetArray(T*& array, int16_t& count, const std::vector<T>& records) {
  array = static_cast<T*>(GetMemory(records.size() * sizeof(T)));
  if (!records.empty()) std::memcpy(array, records.data(), records.size() * sizeof(T));
  count = static_cast<int16_t>(records.size());
}

// Frees a level array and empties it.
template <class T>
void Release(T*& array, int16_t& count) {
  FreeMemory(array);
  array = nullptr;
  count = 0;
}

// Empties the level whatever state a previous test left it in. The names are
// qualified: this namespace also has functions called Things, LineDefs and so
// on that build lumps.
inline void ClearLevel() {
  ForgetLevelData();
  TheLevel.Level = nullptr;
  Release(TheLevel.Things, TheLevel.NumThings);
  Release(TheLevel.LineDefs, TheLevel.NumLineDefs);
  Release(TheLevel.SideDefs, TheLevel.NumSideDefs);
  Release(TheLevel.Vertexes, TheLevel.NumVertexes);
  Release(TheLevel.Segs, TheLevel.NumSegs);
  Release(TheLevel.SSectors, TheLevel.NumSSectors);
  Release(TheLevel.Sectors, TheLevel.NumSectors);
}

}  // namespace fixture
