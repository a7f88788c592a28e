// Test support for the level records: equality and a printer for each kind,
// so that a record is checked in one line and a difference shows every
// field, and side and sector definitions made from their texts.
#pragma once

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "level/records.h"

namespace fixture {

// An 8-byte name field, NUL-padded; a name of 8 characters has no terminator.
inline void SetName(char (&field)[8], const char* name) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name, std::min(std::strlen(name), sizeof field));
}

// The text of an 8-byte name field.
inline std::string NameOf(const char (&field)[8]) {
  return std::string(field, strnlen(field, sizeof field));
}

inline SideDef Side(int xoff, int yoff, const char* above, const char* below, const char* normal,
                    int sector) {
  SideDef s{};
  s.xoff = static_cast<int16_t>(xoff);
  s.yoff = static_cast<int16_t>(yoff);
  SetName(s.tex1, above);
  SetName(s.tex2, below);
  SetName(s.tex3, normal);
  s.sector = static_cast<int16_t>(sector);
  return s;
}

inline Sector Sect(int floorh, int ceilh, const char* floort, const char* ceilt, int light,
                   int special, int tag) {
  Sector s{};
  s.floorh = static_cast<int16_t>(floorh);
  s.ceilh = static_cast<int16_t>(ceilh);
  SetName(s.floort, floort);
  SetName(s.ceilt, ceilt);
  s.light = static_cast<int16_t>(light);
  s.special = static_cast<int16_t>(special);
  s.tag = static_cast<int16_t>(tag);
  return s;
}

}  // namespace fixture

// The records are plain structures without padding: equal when every byte
// is, the name fields' padding included.
#define FIXTURE_RECORD_EQUALITY(Type)                    \
  inline bool operator==(const Type& a, const Type& b) { \
    return std::memcmp(&a, &b, sizeof(Type)) == 0;       \
  }                                                      \
  inline bool operator!=(const Type& a, const Type& b) { return !(a == b); }
FIXTURE_RECORD_EQUALITY(Thing)
FIXTURE_RECORD_EQUALITY(LineDef)
FIXTURE_RECORD_EQUALITY(SideDef)
FIXTURE_RECORD_EQUALITY(Vertex)
FIXTURE_RECORD_EQUALITY(Seg)
FIXTURE_RECORD_EQUALITY(SSector)
FIXTURE_RECORD_EQUALITY(Sector)
#undef FIXTURE_RECORD_EQUALITY

// Printers, found by GoogleTest for the records in a failed check.
inline void PrintTo(const Thing& t, std::ostream* os) {
  *os << "Thing{x " << t.xpos << ", y " << t.ypos << ", angle " << t.angle << ", type " << t.type
      << ", when " << t.when << "}";
}
inline void PrintTo(const LineDef& l, std::ostream* os) {
  *os << "LineDef{" << l.start << " to " << l.end << ", flags " << l.flags1 << " " << l.flags2
      << ", tag " << l.tag << ", sides " << l.sidedef1 << " " << l.sidedef2 << "}";
}
inline void PrintTo(const SideDef& s, std::ostream* os) {
  *os << "SideDef{offsets " << s.xoff << " " << s.yoff << ", \"" << fixture::NameOf(s.tex1)
      << "\" \"" << fixture::NameOf(s.tex2) << "\" \"" << fixture::NameOf(s.tex3) << "\", sector "
      << s.sector << "}";
}
inline void PrintTo(const Vertex& v, std::ostream* os) {
  *os << "Vertex{" << v.x << ", " << v.y << "}";
}
inline void PrintTo(const Seg& s, std::ostream* os) {
  *os << "Seg{" << s.start << " to " << s.end << ", angle " << s.angle << ", linedef " << s.linedef
      << ", flip " << s.flip << ", flags " << s.flags << "}";
}
inline void PrintTo(const SSector& s, std::ostream* os) {
  *os << "SSector{" << s.num << " from " << s.first << "}";
}
inline void PrintTo(const Sector& s, std::ostream* os) {
  *os << "Sector{heights " << s.floorh << " " << s.ceilh << ", \"" << fixture::NameOf(s.floort)
      << "\" \"" << fixture::NameOf(s.ceilt) << "\", light " << s.light << ", special " << s.special
      << ", tag " << s.tag << "}";
}
