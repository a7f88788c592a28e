// The level records as a DOOM level's entries hold them, and their file
// layout.
//
// In memory each record holds the fields of the file in the same order and
// widths, with no padding, so records move between file and memory as they
// are. Integer fields are little-endian in the file; on a big-endian host
// their bytes are swapped on the way (a swap that works in both directions).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

struct Thing {
  int16_t xpos, ypos;  // position in map units
  int16_t angle;       // facing direction in degrees
  int16_t type;        // thing type number
  int16_t when;        // appearance flags
};
struct LineDef {
  int16_t start, end;          // vertex indices
  int16_t flags1, flags2;      // line flags
  int16_t tag;                 // sector tag
  int16_t sidedef1, sidedef2;  // side definition indices (-1: none)
};
struct SideDef {
  int16_t xoff, yoff;  // texture offsets
  char tex1[8];        // texture above
  char tex2[8];        // texture below
  char tex3[8];        // normal texture
  int16_t sector;      // sector index
};
struct Vertex {
  int16_t x, y;
};
struct Seg {
  int16_t start, end;  // vertex indices
  int16_t angle;       // direction, 65536 units to the full turn
  int16_t linedef;     // line definition index
  int16_t flip;        // bit 0: drawn in the other colour
  int16_t flags;
};
struct SSector {
  int16_t num;    // number of segments
  int16_t first;  // first segment
};
struct Sector {
  int16_t floorh, ceilh;  // heights
  char floort[8];         // floor texture
  char ceilt[8];          // ceiling texture
  int16_t light;          // light level
  int16_t special;        // special behaviour
  int16_t tag;            // line definition tag
};
static_assert(sizeof(Thing) == 10 && sizeof(LineDef) == 14 && sizeof(SideDef) == 30);
static_assert(sizeof(Vertex) == 4 && sizeof(Seg) == 12 && sizeof(SSector) == 4);
static_assert(sizeof(Sector) == 26);

using TPtr = Thing*;
using LDPtr = LineDef*;
using SDPtr = SideDef*;
using VPtr = Vertex*;
using SEPtr = Seg*;
using SSPtr = SSector*;
using SPtr = Sector*;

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
