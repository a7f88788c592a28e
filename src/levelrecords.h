// The file layout of the level records, shared by loading and saving.
//
// In memory each record holds the fields of the file in the same order and
// widths, with no padding, so records move between file and memory as they
// are. Integer fields are little-endian in the file; on a big-endian host
// their bytes are swapped on the way (a swap that works in both directions).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "varnel.h"

static_assert(offsetof(SideDef, tex1) == 4 && offsetof(SideDef, tex2) == 12 &&
              offsetof(SideDef, tex3) == 20 && offsetof(SideDef, sector) == 28);
static_assert(offsetof(Sector, floort) == 4 && offsetof(Sector, ceilt) == 12 &&
              offsetof(Sector, light) == 20 && offsetof(Sector, special) == 22 &&
              offsetof(Sector, tag) == 24);

namespace levelrecords {

// The offsets of each record's integer fields; the other bytes are names.
template <class T>
struct IntFields;
template <>
struct IntFields<Thing> {
  static constexpr size_t at[] = {0, 2, 4, 6, 8};
};
template <>
struct IntFields<LineDef> {
  static constexpr size_t at[] = {0, 2, 4, 6, 8, 10, 12};
};
template <>
struct IntFields<SideDef> {
  static constexpr size_t at[] = {0, 2, 28};
};
template <>
struct IntFields<Vertex> {
  static constexpr size_t at[] = {0, 2};
};
template <>
struct IntFields<Seg> {
  static constexpr size_t at[] = {0, 2, 4, 6, 8, 10};
};
template <>
struct IntFields<SSector> {
  static constexpr size_t at[] = {0, 2};
};
template <>
struct IntFields<Sector> {
  static constexpr size_t at[] = {0, 2, 20, 22, 24};
};

// Puts the integer fields of `count` records at `records` between file order
// and host order. Nothing to do on a little-endian host.
template <class T>
void SwapFileOrder(void* records, size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    auto* bytes = static_cast<uint8_t*>(records);
    for (size_t n = 0; n < count; n++)
      for (size_t at : IntFields<T>::at) {
        uint8_t* field = bytes + n * sizeof(T) + at;
        uint8_t low = field[0];
        field[0] = field[1];
        field[1] = low;
      }
  } else {
    (void)records, (void)count;
  }
}

}  // namespace levelrecords
