// The check of a level: everything that keeps the loaded level from playing
// right (errors) or that looks like a mistake (warnings), as a list of
// problems, each naming the objects involved and a map position. It reads
// the loaded level only, and runs on broken data without reading outside an
// array: broken levels are what it is for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level/edit.h"
#include "level/linegrid.h"

enum class ProblemKind : uint8_t { Error, Warning };

// The checks, in the order the list gives their problems: the errors first,
// then the warnings. Each has its kind and its fixed text (ProblemText).
enum class ProblemCheck : uint8_t {
  // Errors.
  LineVertexOutOfRange,
  LineSideOutOfRange,
  SideSectorOutOfRange,
  NoFrontSide,
  ZeroLength,
  SameVertexes,
  LinesCross,
  SectorNotClosed,
  FacesAway,
  TwoSidedFlag,
  MissingMiddle,
  MissingUpper,
  MissingLower,
  UnknownTexture,
  UnknownFlat,
  UnknownThing,
  NoPlayerStart,
  NodesDisagree,
  TooManyNodes,
  BlockmapTooLarge,
  // Warnings.
  UnusedVertex,
  UnusedSide,
  UnusedSector,
  ThingOutside,
  ThingInWall,
  SpecialWithoutTag,
  TagWithoutSector,
  SectorTagUnused,
  ExtraPlayerStart,
  LockedWithoutKey,
  TeleportWithoutLanding,
};
inline constexpr int NumProblemChecks = static_cast<int>(ProblemCheck::TeleportWithoutLanding) + 1;

ProblemKind KindOfCheck(ProblemCheck check);
// The fixed text of a check's problems: what is wrong, in a few words.
const char* ProblemText(ProblemCheck check);

// An object of the level by type and number.
struct ProblemObject {
  RecordType type;
  int number;
};

struct Problem {
  ProblemCheck check;
  ProblemKind kind;
  int numObjects;  // 0 to 2; the first is the one the editor goes to
  ProblemObject objects[2];
  bool placed;      // whether it has a place on the map
  MapPoint at;      // where on the map
  char detail[12];  // a name or number that the text refers to ("" for none)
};

// Checks the loaded level (TheLevel, with the master directory's texture and
// flat lists, level/textures.h, as ReadTextureNames made them): every
// problem found, errors first, then warnings, each by check and then by its
// objects' numbers.
std::vector<Problem> CheckLevel();

struct ProblemCounts {
  int errors, warnings;
};
ProblemCounts CountProblems(const std::vector<Problem>& problems);

// One line of the list, without its end:
//   Error: lines cross (line 3, line 7) at (64, -32)
//   Error: unknown wall texture "FOO" (side 2) at (0, 16)
// (" at" left out for a problem with no place).
std::string ProblemLine(const Problem& problem);
// "2 errors, 1 warning"
std::string ProblemCountsText(ProblemCounts counts);
// The name of an object type as the list gives it: "line", "side", ...
const char* ProblemObjectName(RecordType type);

// The limits of vanilla engines that the check holds a level to.
inline constexpr int VanillaMaxNodes = 32767;          // a child's number keeps bit 15 for a leaf
inline constexpr int VanillaMaxBlockmapBytes = 65536;  // offsets are signed 16-bit words
