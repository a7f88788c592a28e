// Test support: a PWAD of the kind mappers release, built from Freedoom's
// DOOM II IWAD: three of its levels (MAP01 with the player's start turned,
// MAP02 with its first thing moved), a new wall texture NEWTEX drawn from a
// new patch NEWPATCH (in full texture and patch lists), a replaced flat
// FLOOR4_8, a new flat NEWFLAT and a replaced sprite frame POSSA1.
#pragma once

#include <stdexcept>
#include <string>

#include "support/texture_fixture.h"
#include "support/wad_fixture.h"

namespace fixture {

inline constexpr uint8_t NewPatchColour = 0xB0;  // every pixel of NEWPATCH
inline constexpr uint8_t NewFlatColour = 0x70;   // every pixel of NEWFLAT
inline constexpr uint8_t FloorColour = 0x20;     // every pixel of the new FLOOR4_8

inline const ReadEntry& EntryOf(const ReadWad& iwad, const std::string& name, size_t from = 0) {
  for (size_t i = from; i < iwad.entries.size(); i++)
    if (iwad.entries[i].name == name) return iwad.entries[i];
  throw std::runtime_error("no " + name + " in the IWAD");
}

inline size_t IndexOf(const ReadWad& iwad, const std::string& name) {
  for (size_t i = 0; i < iwad.entries.size(); i++)
    if (iwad.entries[i].name == name) return i;
  throw std::runtime_error("no " + name + " in the IWAD");
}

// A TEXTURE1 entry with one more definition at its end.
inline Bytes WithTexture(const Bytes& lump, const TextureDef& def) {
  const int32_t count = Get32(lump, 0);
  Bytes one = TextureLump({def});
  Bytes defBytes(one.begin() + 8, one.end());
  Bytes b;
  Put32(b, count + 1);
  const int64_t shift = 4;  // one more offset before the definitions
  for (int32_t i = 0; i < count; i++) Put32(b, Get32(lump, 4 + 4 * size_t(i)) + shift);
  Put32(b, int64_t(lump.size()) + shift);
  b.insert(b.end(), lump.begin() + 4 + 4 * count, lump.end());
  b.insert(b.end(), defBytes.begin(), defBytes.end());
  return b;
}

inline Wad Freedoom2Pwad(const ReadWad& iwad) {
  Wad w;
  w.type = "PWAD";
  for (const char* map : {"MAP01", "MAP02", "MAP03"}) {
    size_t at = IndexOf(iwad, map);
    for (size_t i = 0; i < 11; i++) w.Add(iwad.entries[at + i].name, iwad.entries[at + i].data);
  }
  // MAP01: the player's start turned a quarter to the left.
  Bytes& things1 = w.entries[1].data;
  for (size_t t = 0; t + 10 <= things1.size(); t += 10)
    if (Get16(things1, t + 6) == 1) {
      int angle = (Get16(things1, t + 4) + 90) % 360;
      things1[t + 4] = uint8_t(angle & 0xFF);
      things1[t + 5] = uint8_t(angle >> 8);
    }
  // MAP02: its first thing 16 units east.
  Bytes& things2 = w.entries[12].data;
  int x = Get16(things2, 0) + 16;
  things2[0] = uint8_t(x & 0xFF);
  things2[1] = uint8_t((x >> 8) & 0xFF);

  // The whole texture and patch lists with one texture and patch more.
  Bytes pnames = EntryOf(iwad, "PNAMES").data;
  const int32_t patches = Get32(pnames, 0);
  Bytes renumbered;
  Put32(renumbered, patches + 1);
  pnames.erase(pnames.begin(), pnames.begin() + 4);
  pnames.insert(pnames.begin(), renumbered.begin(), renumbered.end());
  PutName(pnames, "NEWPATCH");
  w.Add("TEXTURE1", WithTexture(EntryOf(iwad, "TEXTURE1").data,
                                {"NEWTEX", 32, 16, {{0, 0, patches}, {16, 0, patches}}}));
  w.Add("PNAMES", pnames);
  std::vector<std::vector<Post>> columns(16, {{0, Bytes(16, NewPatchColour)}});
  w.Add("PP_START").Add("NEWPATCH", Picture(16, 16, columns)).Add("PP_END");
  w.Add("FF_START")
      .Add("FLOOR4_8", Bytes(4096, FloorColour))
      .Add("NEWFLAT", Bytes(4096, NewFlatColour));
  w.Add("FF_END");
  // POSSA1 drawn as POSSB1 is.
  w.Add("SS_START").Add("POSSA1", EntryOf(iwad, "POSSB1").data).Add("SS_END");
  return w;
}

}  // namespace fixture
