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

// Empties the level whatever state a previous test left it in.
inline void ClearLevel() { ForgetLevelData(); }

}  // namespace fixture
