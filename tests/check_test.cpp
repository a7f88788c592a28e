// The level check: a small level broken one way at a time, each fault found
// once with its objects and kind, and nothing found once it is mended; broken
// records that must not be read past; and every level of Freedoom's IWADs.
#include "level/check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/textures.h"
#include "support/check_level.h"
#include "support/level_arrays.h"
#include "support/level_files.h"
#include "wad/levelentries.h"

namespace {

using fixture::CheckedLevel;
using PC = ProblemCheck;
constexpr ProblemKind E = ProblemKind::Error;
constexpr ProblemKind W = ProblemKind::Warning;
constexpr RecordType Thing_ = RecordType::Thing, Line = RecordType::LineDef,
                     Side = RecordType::SideDef, Vert = RecordType::Vertex,
                     Sect = RecordType::Sector;

// A problem as the table expects it.
struct Expected {
  // Of these fields, `objects` must be in the order the check gives them, since the comparison is
  // made on text.
  PC check;
  ProblemKind kind;
  std::vector<ProblemObject> objects;
  // Left empty where the problem has no detail. Describe then leaves it out, so only the unknown
  // texture, flat and thing cases fill it in.
  std::string detail = "";
};

// Both forms of Described go through here, so found and expected problems are compared as text and
// a failure prints readable lines. The place of a problem is not part of the text: a wrong place
// passes this comparison and has to be tested apart.
std::string Describe(PC check, ProblemKind kind, const std::vector<ProblemObject>& objects,
                     const std::string& detail) {
  std::string s = std::string(kind == E ? "E " : "W ") + ProblemText(check);
  if (!detail.empty()) s += " " + detail;
  for (const ProblemObject& o : objects)
    s += std::string(" ") + ProblemObjectName(o.type) + " " + std::to_string(o.number);
  return s;
}
std::vector<std::string> Described(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  // Only the first numObjects entries of the array are taken, so unused ones never reach the text.
  // The order of the list is kept, which makes each comparison a test of the sorting too.
  for (const Problem& p : problems)
    out.push_back(Describe(p.check, p.kind,
                           std::vector<ProblemObject>(p.objects, p.objects + p.numObjects),
                           p.detail));
  return out;
}
std::vector<std::string> Described(const std::vector<Expected>& expected) {
  std::vector<std::string> out;
  for (const Expected& e : expected) out.push_back(Describe(e.check, e.kind, e.objects, e.detail));
  return out;
}

// One row of the table. Both functions work on the same level, so the numbers in `mend` count what
// `breakIt` has added before it.
struct BreakCase {
  const char* name;
  std::function<void(CheckedLevel&)> breakIt;
  std::vector<Expected> found;
  std::function<void(CheckedLevel&)> mend;  // applied after breakIt: nothing is found then
};
// GoogleTest finds this by the type of its argument and prints a row by its name. Without it a
// failing row would be shown as raw bytes.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

// A stub line inside sector 0, from (32, 32) to (32, 96), vertexes 6 and 7.
void AddStub(CheckedLevel& l, int front, int back, int flags) {
  // The numbers 6 and 7 hold only while the level has just its own six vertexes, so a case calls
  // this before it adds others. `front` and `back` are put in unchecked, which lets a case pass -1
  // for no side or a number past the end.
  l.vertexes.push_back({32, 32});
  l.vertexes.push_back({32, 96});
  // The order is start, end, flags, special, tag, front side, back side. In the flags 1 is
  // impassable and 4 is two-sided.
  l.lines.push_back({6, 7, flags, 0, 0, front, back});
}
void SetDivider(CheckedLevel& l, int special, int tag) {
  l.lines[6][3] = special;
  l.lines[6][4] = tag;
}

const BreakCase BreakCases[] = {
    {"LineVertexOutOfRange",
     [](CheckedLevel& l) {
       // Only the end vertex is wrong. Vertex 0 and side 0 exist, so a single problem is expected.
       l.lines.push_back({0, 99, 1, 0, 0, 0, -1});
     },
     {{PC::LineVertexOutOfRange, E, {{Line, 7}}}},
     [](CheckedLevel& l) { l.lines.pop_back(); }},
    {"LineSideOutOfRange",
     [](CheckedLevel& l) { AddStub(l, 50, -1, 1); },
     {{PC::LineSideOutOfRange, E, {{Line, 7}}}},
     [](CheckedLevel& l) {
       // These become sides 8 and 9. The texture names stand in the order upper, lower, middle. A
       // two-sided line within one sector has no step in floor or ceiling, so "-" will do for all
       // three.
       l.sides.push_back({0, 0, "-", "-", "WALL", 0});
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.lines[7] = {6, 7, 4, 0, 0, 8, 9};  // a line with sector 0 on both sides
     }},
    {"SideSectorOutOfRange",
     [](CheckedLevel& l) {
       l.sides.push_back({0, 0, "-", "-", "WALL", 9});
       AddStub(l, 8, -1, 1);
     },
     {{PC::SideSectorOutOfRange, E, {{Side, 8}}}},
     [](CheckedLevel& l) {
       // A right sector number is not enough to mend this: a one-sided line standing alone in
       // sector 0 would leave the outline of that sector open. The line gets a back side in the
       // same sector as well.
       l.sides[8].sector = 0;
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.lines[7] = {6, 7, 4, 0, 0, 8, 9};
     }},
    {"NoFrontSide",
     [](CheckedLevel& l) { AddStub(l, -1, -1, 1); },
     {{PC::NoFrontSide, E, {{Line, 7}}}},
     [](CheckedLevel& l) {
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.lines[7] = {6, 7, 4, 0, 0, 8, 9};
     }},
    {"ZeroLength",
     [](CheckedLevel& l) {
       l.vertexes.push_back({32, 32});
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.lines.push_back({6, 6, 4, 0, 0, 8, 9});
     },
     {{PC::ZeroLength, E, {{Line, 7}}}},
     [](CheckedLevel& l) {
       l.vertexes.push_back({32, 96});
       l.lines[7][1] = 7;
     }},
    {"SameVertexesEitherWay",
     [](CheckedLevel& l) {
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.lines.push_back({1, 0, 4, 0, 0, 8, 9});  // line 0 backwards, sector 0 both sides
     },
     {{PC::SameVertexes, E, {{Line, 0}, {Line, 7}}}},
     [](CheckedLevel& l) {
       // The mended line still ends on vertex 2, which other lines use. Sharing one vertex is no
       // fault; only the same pair is.
       l.vertexes.push_back({32, 32});
       l.lines[7] = {6, 2, 4, 0, 0, 8, 9};
     }},
    // A vertex with more lines than most, two of them on the same vertexes
    // as another: vertex 6 in sector 0, lines 7 to 26 out to 20 vertexes
    // round it, line 27 line 10 backwards, line 28 a copy of line 17.
    {"SameVertexesAtAVertexOfManyLines",
     [](CheckedLevel& l) {
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.vertexes.push_back({40, 40});
       for (int k = 0; k < 20; k++) {
         const double angle = k * 3.14159265358979 / 10;
         l.vertexes.push_back({40 + int(std::lround(30 * std::cos(angle))),
                               40 + int(std::lround(30 * std::sin(angle)))});
         l.lines.push_back({6, 7 + k, 4, 0, 0, 8, 9});
       }
       l.lines.push_back({10, 6, 4, 0, 0, 8, 9});
       l.lines.push_back({6, 17, 4, 0, 0, 8, 9});
     },
     {{PC::SameVertexes, E, {{Line, 10}, {Line, 27}}},
      {PC::SameVertexes, E, {{Line, 17}, {Line, 28}}}},
     [](CheckedLevel& l) {
       // The 20 spokes stay, all meeting at vertex 6, and must give no problem: neither a crossing
       // nor a shared pair.
       l.lines.pop_back();
       l.lines.pop_back();
     }},
    {"LinesCross",
     [](CheckedLevel& l) {
       l.vertexes.insert(l.vertexes.end(), {{32, 16}, {96, 112}, {32, 112}, {96, 16}});
       for (int i = 0; i < 4; i++) l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.lines.push_back({6, 7, 4, 0, 0, 8, 9});
       l.lines.push_back({8, 9, 4, 0, 0, 10, 11});
     },
     {{PC::LinesCross, E, {{Line, 7}, {Line, 8}}}},
     [](CheckedLevel& l) {
       l.vertexes[9] = {40, 104};
     }},
    {"LineEndInsideAnotherCounts",
     [](CheckedLevel& l) {
       l.vertexes.insert(l.vertexes.end(), {{32, 16}, {32, 112}, {64, 64}});
       for (int i = 0; i < 4; i++) l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.lines.push_back({6, 7, 4, 0, 0, 8, 9});
       l.lines.push_back({8, 5, 4, 0, 0, 10, 11});  // from (64, 64) to v5
       l.vertexes[8] = {32, 64};                    // its start on line 7
     },
     {{PC::LinesCross, E, {{Line, 7}, {Line, 8}}}},
     [](CheckedLevel& l) {
       // One unit aside is enough: the check must not take a near miss for a touch.
       l.vertexes[8] = {33, 64};
     }},
    {"CollinearOverlap",
     [](CheckedLevel& l) {
       // Lines on top of one another have no single crossing point, and share no vertex here
       // either, but are reported as crossing all the same.
       l.vertexes.insert(l.vertexes.end(), {{0, 32}, {0, 96}});
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.sides.push_back({0, 0, "-", "-", "-", 0});
       l.lines.push_back({6, 7, 4, 0, 0, 8, 9});  // along line 0 and past it
     },
     {{PC::LinesCross, E, {{Line, 0}, {Line, 7}}}},
     [](CheckedLevel& l) {
       l.vertexes[6] = {32, 32};
       l.vertexes[7] = {32, 96};
     }},
    {"SectorNotClosed",
     [](CheckedLevel& l) {
       l.lines[2][1] = 6, l.vertexes.push_back({64, 0});
     },
     {{PC::SectorNotClosed, E, {{Sect, 0}}}},
     [](CheckedLevel& l) {
       l.sides.push_back({0, 0, "-", "-", "WALL", 0});
       l.lines.push_back({6, 0, 1, 0, 0, 8, -1});
     }},
    {"FacesAway",
     [](CheckedLevel& l) { l.lines[0] = {1, 0, 1, 0, 0, 0, -1}; },
     {{PC::SectorNotClosed, E, {{Sect, 0}}}, {PC::FacesAway, E, {{Line, 0}}}},
     [](CheckedLevel& l) { l.lines[0] = {0, 1, 1, 0, 0, 0, -1}; }},
    {"FacesAwayTowardsPlusX",
     [](CheckedLevel& l) { l.lines[4] = {4, 3, 1, 0, 0, 4, -1}; },
     // The imp is outside by the lines: its ray meets the back of line 4.
     {{PC::SectorNotClosed, E, {{Sect, 1}}},
      {PC::FacesAway, E, {{Line, 4}}},
      {PC::ThingOutside, W, {{Thing_, 1}}}},
     [](CheckedLevel& l) { l.lines[4] = {3, 4, 1, 0, 0, 4, -1}; }},
    {"TwoSidedFlagWithoutBack",
     [](CheckedLevel& l) { l.lines[0][2] = 1 | 4; },
     {{PC::TwoSidedFlag, E, {{Line, 0}}}},
     [](CheckedLevel& l) { l.lines[0][2] = 1; }},
    {"BackWithoutTwoSidedFlag",
     [](CheckedLevel& l) { l.lines[6][2] = 0; },
     {{PC::TwoSidedFlag, E, {{Line, 6}}}},
     [](CheckedLevel& l) { l.lines[6][2] = 4; }},
    {"MissingMiddle",
     [](CheckedLevel& l) { l.sides[0].tex3 = "-"; },
     {{PC::MissingMiddle, E, {{Line, 0}, {Side, 0}}}},
     [](CheckedLevel& l) { l.sides[0].tex3 = "WALL2"; }},
    {"MissingUpperOfTheHigherCeiling",
     [](CheckedLevel& l) {
       // The ceiling of sector 1 comes down to 96, so the wall above the opening is seen from
       // sector 0 and its texture is wanted on side 6, not on side 7.
       l.sectors[1].ceilh = 96;
       // The flat is changed along with the height because a step between equal flats may be let
       // pass, as the mend of MissingLowerOfTheBackSide shows for floors.
       l.sectors[1].ceilt = "CEIL2";
     },
     {{PC::MissingUpper, E, {{Line, 6}, {Side, 6}}}},
     [](CheckedLevel& l) { l.sides[6].tex1 = "WALL"; }},
    {"MissingUpperUnderSkyShowsUnlessBothAreSky",
     [](CheckedLevel& l) {
       // Here sector 0 is the lower one, so the missing texture is on side 7. Sky on one side
       // alone does not excuse it; once both ceilings are sky, no upper texture is asked for.
       l.sectors[0].ceilh = 96;
       l.sectors[1].ceilt = "F_SKY1";
     },
     {{PC::MissingUpper, E, {{Line, 6}, {Side, 7}}}},
     [](CheckedLevel& l) { l.sectors[0].ceilt = "F_SKY1"; }},
    {"MissingLowerOfTheLowerFloor",
     [](CheckedLevel& l) {
       // The step up to 32 is seen from the lower floor, in sector 0, so side 6 needs the texture.
       // The next case raises sector 0 instead and the fault moves to side 7.
       l.sectors[1].floorh = 32;
       l.sectors[1].floort = "FLOOR2";
     },
     {{PC::MissingLower, E, {{Line, 6}, {Side, 6}}}},
     [](CheckedLevel& l) { l.sides[6].tex2 = "WALL"; }},
    {"MissingLowerOfTheBackSide",
     [](CheckedLevel& l) {
       l.sectors[0].floorh = 32;
       l.sectors[0].floort = "FLOOR2";
     },
     {{PC::MissingLower, E, {{Line, 6}, {Side, 7}}}},
     [](CheckedLevel& l) { l.sectors[0].floort = "FLOOR"; }},  // the same flat runs on
    {"MissingMiddleInAClosedSectorThatMoves",
     [](CheckedLevel& l) {
       // With floor and ceiling both at 0 the sector has no height, and its walls would be left
       // alone if nothing moved it. Special 1 opens the sector behind the line without a tag, so
       // the wall on side 4 will show. The lowered ceiling also bares the upper part of side 6,
       // hence two problems.
       l.sectors[1].ceilh = 0;  // a door: sector 1 behind a manual door line
       l.sectors[1].ceilt = "CEIL2";
       SetDivider(l, 1, 0);
       l.sides[4].tex3 = "-";
     },
     {{PC::MissingMiddle, E, {{Line, 4}, {Side, 4}}},
      {PC::MissingUpper, E, {{Line, 6}, {Side, 6}}}},
     [](CheckedLevel& l) {
       l.sides[4].tex3 = "WALL";
       l.sides[6].tex1 = "WALL";
     }},
    {"UnknownTexture",
     [](CheckedLevel& l) { l.sides[3].tex3 = "NOSUCH"; },
     {{PC::UnknownTexture, E, {{Side, 3}}, "\"NOSUCH\""}},
     [](CheckedLevel& l) { l.sides[3].tex3 = "wall2"; }},  // names in any case
    {"UnknownFlat",
     [](CheckedLevel& l) { l.sectors[1].floort = "NOFLAT"; },
     {{PC::UnknownFlat, E, {{Sect, 1}}, "\"NOFLAT\""}},
     [](CheckedLevel& l) { l.sectors[1].floort = "FLOOR2"; }},
    {"UnknownThing",
     [](CheckedLevel& l) { l.things[1][3] = 65; },  // DOOM II's chaingunner
     {{PC::UnknownThing, E, {{Thing_, 1}}, "65"}},
     [](CheckedLevel& l) { l.things[1][4] = 0; }},  // at no skill: never spawned
    {"NoPlayerStart",
     [](CheckedLevel& l) { l.things[0][3] = 2; },
     {{PC::NoPlayerStart, E, {}}},
     [](CheckedLevel& l) {
       l.things.push_back({64, 96, 0, 1, 0});
     }},  // flags do not matter
    {"NodesSwapped",
     [](CheckedLevel& l) { l.nodes = fixture::NodeRecord(128, 128, 0, -128, 0x8001, 0x8000); },
     {{PC::NodesDisagree, E, {{Sect, 0}}}, {PC::NodesDisagree, E, {{Sect, 1}}}},
     [](CheckedLevel& l) { l.nodes = fixture::NodeRecord(128, 0, 0, 128, 0x8001, 0x8000); }},
    {"TooManyNodes",
     [](CheckedLevel& l) {
       // 32768 nodes in all, each the one partition: the last, the root, leads
       // to the two sub-sectors.
       const fixture::Bytes n = fixture::NodeRecord(128, 128, 0, -128, 0x8000, 0x8001);
       // The level has one node already, so 32767 more make 32768, the first count that is too
       // many. The top bit of a child number marks a sub-sector, which leaves 15 bits for a node.
       // A record is 28 bytes, and the mend cuts off just one.
       for (int i = 0; i < 32767; i++) l.nodes.insert(l.nodes.end(), n.begin(), n.end());
     },
     {{PC::TooManyNodes, E, {}}},
     [](CheckedLevel& l) { l.nodes.resize(28 * 32767); }},
    {"BlockmapOffsetPastVanilla",
     [](CheckedLevel& l) {
       l.blockmap.clear();
       // The words are the origin, one column, one row and the offset of the only block. 40000 is
       // above 32767, the largest value of a signed 16-bit number.
       for (int v : {0, 0, 1, 1, 40000}) fixture::Put16(l.blockmap, v);
     },
     {{PC::BlockmapTooLarge, E, {}}},
     [](CheckedLevel& l) {
       l.blockmap.clear();
       // Four words of header and one offset put the block's list at word 5. It holds the leading
       // 0 and the closing -1, so it is an empty list.
       for (int v : {0, 0, 1, 1, 5, 0, -1}) fixture::Put16(l.blockmap, v);
     }},
    {"UnusedVertex",
     [](CheckedLevel& l) {
       l.vertexes.push_back({32, 32});
     },
     {{PC::UnusedVertex, W, {{Vert, 6}}}},
     [](CheckedLevel& l) {
       // A seg that names the vertex is enough to make it used, even though no line does.
       l.segs.push_back({6, 0, 0, 0, 0, 0});
     }},  // a split point
    {"UnusedSide",
     [](CheckedLevel& l) {
       l.sides.push_back({0, 0, "-", "-", "WALL", 0});
     },
     {{PC::UnusedSide, W, {{Side, 8}}}},
     [](CheckedLevel& l) { l.sides.pop_back(); }},
    {"UnusedSector",
     [](CheckedLevel& l) {
       l.sectors.push_back({0, 128, "FLOOR", "CEIL", 160, 0, 0});
     },
     {{PC::UnusedSector, W, {{Sect, 2}}}},
     [](CheckedLevel& l) { l.sectors.pop_back(); }},
    {"ThingOutside",
     [](CheckedLevel& l) {
       l.things.push_back({-100, -100, 0, 2015, 7});
     },
     {{PC::ThingOutside, W, {{Thing_, 2}}}},
     [](CheckedLevel& l) {
       l.things[2] = {100, 100, 0, 2015, 7};
     }},
    {"MonsterInAWall",
     [](CheckedLevel& l) {
       l.things[1] = {245, 64, 0, 3001, 7};
     },  // an imp, radius 20
     {{PC::ThingInWall, W, {{Thing_, 1}, {Line, 4}}}},
     [](CheckedLevel& l) { l.things[1][0] = 236; }},  // its box touches the wall, no more
    {"PlayerAcrossAnImpassableTwoSidedLine",
     [](CheckedLevel& l) {
       // The line stands at x = 128 and a player's box, of radius 16, reaches from 104 to 136. The
       // mend leaves the player there and clears only the impassable flag: a two-sided line that
       // can be walked through may run through a thing.
       l.lines[6][2] = 4 | 1;
       l.things[0][0] = 120;
     },
     {{PC::ThingInWall, W, {{Thing_, 0}, {Line, 6}}}},
     [](CheckedLevel& l) { l.lines[6][2] = 4; }},
    {"SpecialWithoutTag",
     [](CheckedLevel& l) { SetDivider(l, 23, 0); },  // S1 floor lower to lowest
     {{PC::SpecialWithoutTag, W, {{Line, 6}}}},
     [](CheckedLevel& l) {
       // Line and sector get the tag together. The tag on one of them alone would be a fault of
       // its own, TagWithoutSector or SectorTagUnused.
       SetDivider(l, 23, 5);
       l.sectors[1].tag = 5;
     }},
    {"TagWithoutSector",
     [](CheckedLevel& l) { SetDivider(l, 23, 7); },
     {{PC::TagWithoutSector, W, {{Line, 6}}}},
     [](CheckedLevel& l) { l.sectors[0].tag = 7; }},
    {"SectorTagUnused",
     [](CheckedLevel& l) { l.sectors[1].tag = 9; },
     {{PC::SectorTagUnused, W, {{Sect, 1}}}},
     [](CheckedLevel& l) { l.sectors[1].tag = 666; }},  // a boss's death acts on it
    {"ExtraPlayerStart",
     [](CheckedLevel& l) {
       // The start that comes later in the list is the one reported, thing 2 and not thing 0.
       l.things.push_back({96, 96, 0, 1, 7});
     },
     {{PC::ExtraPlayerStart, W, {{Thing_, 2}}}},
     [](CheckedLevel& l) { l.things[2][3] = 2; }},
    {"LockedDoorWithoutItsKey",
     [](CheckedLevel& l) { SetDivider(l, 26, 0); },  // blue
     {{PC::LockedWithoutKey, W, {{Line, 6}}}},
     [](CheckedLevel& l) {
       l.things.push_back({32, 96, 0, 40, 7});
     }},  // a blue skull key
    {"LockedDoorWithAnotherKey",
     [](CheckedLevel& l) {
       // The key must be of the door's colour. Card or skull is all the same: the case above is
       // mended with a skull, this one with a card.
       SetDivider(l, 28, 0);                   // red
       l.things.push_back({32, 96, 0, 5, 7});  // a blue card
     },
     {{PC::LockedWithoutKey, W, {{Line, 6}}}},
     [](CheckedLevel& l) { l.things[2][3] = 13; }},  // the red card
    {"TeleportWithoutLanding",
     [](CheckedLevel& l) {
       // Line and sector agree on tag 3, so the tag checks have nothing to say. The landing at x =
       // 64 is in sector 0, while the tag leads to sector 1; moving it to x = 192 puts it there.
       SetDivider(l, 97, 3);
       l.sectors[1].tag = 3;
       l.things.push_back({64, 32, 0, 14, 7});  // a landing, in the other sector
     },
     {{PC::TeleportWithoutLanding, W, {{Line, 6}}}},
     [](CheckedLevel& l) { l.things[2][0] = 192; }},
    {"ErrorsFirstThenWarningsEachByCheckAndNumber",
     [](CheckedLevel& l) {
       // The faults are made out of order on purpose. The thing comes first here and last in the
       // list, and side 5 is broken before side 2 but reported after it.
       l.things.push_back({96, 96, 0, 1, 7});
       l.vertexes.push_back({32, 32});
       l.sides[5].tex3 = "-";
       l.sides[1].tex3 = "NOSUCH";
       l.sides[2].tex3 = "-";
     },
     {{PC::MissingMiddle, E, {{Line, 2}, {Side, 2}}},
      {PC::MissingMiddle, E, {{Line, 5}, {Side, 5}}},
      {PC::UnknownTexture, E, {{Side, 1}}, "\"NOSUCH\""},
      {PC::UnusedVertex, W, {{Vert, 6}}},
      {PC::ExtraPlayerStart, W, {{Thing_, 2}}}},
     [](CheckedLevel& l) {
       l.things.pop_back();
       l.vertexes.pop_back();
       l.sides[5].tex3 = l.sides[1].tex3 = l.sides[2].tex3 = "WALL";
     }},
};

// Sends a level the whole way the program takes: written to a file, opened, loaded and then
// checked, so the reading of the records is tested as well.
class CheckTest : public fixture::LevelFilesTest {
 protected:
  // Checks the level written as E1M1 of a main WAD of its own.
  std::vector<Problem> Check(const CheckedLevel& level, const std::string& file) {
    // The loaded level and the open files are shared by the whole program, and a test may call
    // this more than once. What an earlier call or test left is dropped before the next WAD is
    // opened.
    ForgetLevelData();
    CloseWadFiles();
    OpenMain(Write(file, fixture::CheckWad(level).Build()));
    Load(1, 1);
    // Has to follow the opening of the WAD and come before CheckLevel, as in the Freedoom test.
    ReadTextureNames();
    std::vector<Problem> problems = CheckLevel();
    ForgetLevelData();
    return problems;
  }
};

// The ground for the table: if this fails, look at TwoRooms or the check as a whole before any
// single case, since each mend also expects an empty list.
TEST_F(CheckTest, TheLevelAsBuiltChecksClean) {
  EXPECT_EQ(Described(Check(fixture::TwoRooms(), "clean.wad")), std::vector<std::string>{});
}

class CheckBreakTest : public CheckTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(CheckBreakTest, FindsTheFaultOnceAndNothingWhenMended) {
  const BreakCase& c = GetParam();
  CheckedLevel level = fixture::TwoRooms();
  c.breakIt(level);
  const std::vector<Problem> found = Check(level, "broken.wad");
  EXPECT_EQ(Described(found), Described(c.found));
  // A problem of a thing, a line or a vertex has its place on the map.
  for (const Problem& p : found) {
    // Only the first object decides. The count is tested first because some problems, such as a
    // missing player start, have no object at all. Sides and sectors are not required to have a
    // place here.
    const bool placeable = p.numObjects > 0 && (p.objects[0].type == RecordType::Thing ||
                                                p.objects[0].type == RecordType::LineDef ||
                                                p.objects[0].type == RecordType::Vertex);
    EXPECT_TRUE(!placeable || p.placed) << ProblemLine(p);
  }
  c.mend(level);
  EXPECT_EQ(Described(Check(level, "mended.wad")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, CheckBreakTest, testing::ValuesIn(BreakCases),
                         [](const testing::TestParamInfo<BreakCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and each must be unique, so the names in the table have to keep to
                           // that.
                           return std::string(info.param.name);
                         });

// The places given: where two lines cross, the end that lies inside the
// other line, a thing's own place.
TEST_F(CheckTest, GivesWhereEachFaultIs) {
  struct Case {
    const char* name;
    int breakCase;  // index in BreakCases
    MapPoint at;
  };
  // Looks a row up by name so that rows can be added or moved freely. A renamed row gives -1,
  // which the ASSERT_GE below stops before it is used as an index.
  auto index = [](const char* name) {
    for (size_t i = 0; i < std::size(BreakCases); i++)
      if (std::strcmp(BreakCases[i].name, name) == 0) return int(i);
    return -1;
  };
  const Case cases[] = {
      {"crossing", index("LinesCross"), {64, 64}},
      {"touching", index("LineEndInsideAnotherCounts"), {32, 64}},
      {"a thing", index("ThingOutside"), {-100, -100}},
      {"an unused vertex", index("UnusedVertex"), {32, 32}},
      {"the open end of a sector", index("SectorNotClosed"), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.breakCase, 0);
    CheckedLevel level = fixture::TwoRooms();
    BreakCases[c.breakCase].breakIt(level);
    const std::vector<Problem> found = Check(level, "placed.wad");
    // This must be an ASSERT, since found[0] is read next and an empty list would be read past its
    // end.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].placed);
    EXPECT_EQ(found[0].at, c.at);
  }
}

// What would show, but never does: the walls of a sector that has no height
// and never moves, a thing of any type that appears at no skill.
TEST_F(CheckTest, LeavesAloneWhatNeverShows) {
  // Sector 1 is shut with its ceiling on the floor and no line moves it, so the missing middle
  // texture on side 4 is not reported.
  CheckedLevel level = fixture::TwoRooms();
  level.sectors[1].ceilh = 0;
  level.sectors[1].ceilt = "CEIL2";
  level.sides[4].tex3 = "-";
  level.sides[6].tex1 = "WALL";  // seen from sector 0, it shows
  level.things.push_back({192, 32, 0, 9999, 0});
  EXPECT_EQ(Described(Check(level, "unseen.wad")), std::vector<std::string>{});
  // The same sector raised by a line tagged like it: its walls show.
  level.sectors[1].tag = 4;
  // Only the special and the two tags are new; side 4 has been without its texture all along. That
  // the sector can now move is what turns it into a fault.
  level.lines[6][3] = 91;  // WR floor up to the lowest ceiling
  level.lines[6][4] = 4;
  EXPECT_EQ(Described(Check(level, "seen.wad")),
            Described(std::vector<Expected>{{PC::MissingMiddle, E, {{Line, 4}, {Side, 4}}}}));
}

TEST_F(CheckTest, ListLinesNameTheKindTheObjectsAndThePlace) {
  // One problem with a detail and a place, one with neither objects nor place, and one warning
  // cover the forms a line of the list can take.
  CheckedLevel level = fixture::TwoRooms();
  level.sides[3].tex3 = "NOSUCH";
  level.things[0][3] = 2;
  level.vertexes.push_back({32, 32});
  std::vector<std::string> lines;
  for (const Problem& p : Check(level, "lines.wad")) lines.push_back(ProblemLine(p));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Error: unknown wall texture \"NOSUCH\" (side 3) at (192, 128)",
                       "Error: no player 1 start",
                       "Warning: unused vertex (vertex 6) at (32, 32)",
                   }));
  // The singular is for exactly one: zero takes the plural, as the second line shows.
  EXPECT_EQ(ProblemCountsText({2, 1}), "2 errors, 1 warning");
  EXPECT_EQ(ProblemCountsText({1, 0}), "1 error, 0 warnings");
}

// Broken records of every kind, and a level of nothing: the check gives
// problems that name records that exist, and reads nothing outside an array
// (the sanitizer build sees every read).
TEST_F(CheckTest, RunsOnBrokenRecordsWithoutReadingPastThem) {
  // A fixed seed, so that a failing round fails again on the next run with the same library.
  std::mt19937 random(20261220);
  auto small = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const char* names[] = {"-", "WALL", "NOSUCH", "", "F_SKY1", "FLOOR"};
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE(round);
    CheckedLevel l;
    const int vertexes = small(0, 12), lines = small(0, 16), sides = small(0, 12),
              sectors = small(0, 4);
    for (int i = 0; i < vertexes; i++) l.vertexes.push_back({small(-64, 64), small(-64, 64)});
    // References run from -3 to two past the count. With 12 vertexes, 0 to 11 exist and the
    // numbers drawn are -3 to 14, so good ones, negative ones and ones past the end all turn up.
    for (int i = 0; i < lines; i++)
      l.lines.push_back({small(-3, vertexes + 2), small(-3, vertexes + 2), small(-2, 8),
                         small(0, 140), small(-1, 3), small(-3, sides + 2), small(-3, sides + 2)});
    for (int i = 0; i < sides; i++)
      l.sides.push_back({0, 0, names[small(0, 5)], names[small(0, 5)], names[small(0, 5)],
                         small(-3, sectors + 2)});
    // Both heights are drawn from -8 to 8 independently, so a ceiling can lie below its floor.
    for (int i = 0; i < sectors; i++)
      l.sectors.push_back(
          {small(-8, 8), small(-8, 8), names[small(0, 5)], names[small(0, 5)], 0, 0, small(-1, 3)});
    // The limit is drawn anew on each pass, so the loop ends at the first draw that is not above
    // i. There are at most four segs, and fewer are likelier. The loops below for sub-sectors,
    // nodes and things work the same way.
    for (int i = 0; i < small(0, 4); i++)
      l.segs.push_back({small(-3, vertexes + 2), small(-3, vertexes + 2), 0, small(-3, lines + 2),
                        small(-1, 2), 0});
    for (int i = 0; i < small(0, 3); i++) l.ssectors.push_back({small(-1, 3), small(-3, 6)});
    for (int i = 0; i < small(0, 3); i++) {
      // A child can be any 16-bit number: a node or a sub-sector, nearly always one that does not
      // exist, and possibly the node itself.
      fixture::Bytes n = fixture::NodeRecord(small(-64, 64), small(-64, 64), small(-64, 64),
                                             small(-64, 64), small(0, 0xFFFF), small(0, 0xFFFF));
      l.nodes.insert(l.nodes.end(), n.begin(), n.end());
    }
    for (int i = 0; i < small(0, 5); i++)
      l.things.push_back({small(-80, 80), small(-80, 80), 0, small(-2, 3010), small(0, 7)});
    // About half of the rounds have no blockmap. The others get one offset whatever their size, so
    // a map of 3 by 3 blocks has eight offsets too few.
    if (small(0, 1))
      for (int v : {0, 0, small(0, 3), small(0, 3), small(0, 0xFFFF)})
        fixture::Put16(l.blockmap, v);
    const std::vector<Problem> found = Check(l, "random.wad");
    // Indexed by the number of the record type, so the order here must be that of RecordType:
    // things, lines, sides, vertexes, segs, sub-sectors, sectors.
    const int counts[] = {int(l.things.size()),   int(l.lines.size()), int(l.sides.size()),
                          int(l.vertexes.size()), int(l.segs.size()),  int(l.ssectors.size()),
                          int(l.sectors.size())};
    for (const Problem& p : found)
      for (int i = 0; i < p.numObjects; i++) {
        // Which problems are found does not matter here, only that each names records that exist.
        // A line with a bad vertex is named by its own number, never by the vertex it asks for.
        EXPECT_GE(p.objects[i].number, 0) << ProblemLine(p);
        EXPECT_LT(p.objects[i].number, counts[int(p.objects[i].type)]) << ProblemLine(p);
      }
  }
  EXPECT_EQ(Described(Check(CheckedLevel{}, "empty.wad")),
            Described(std::vector<Expected>{{PC::NoPlayerStart, E, {}}}));
}

// ---------------------------------------------------------------------------
// Freedoom
// ---------------------------------------------------------------------------

struct FreedoomCounts {
  std::map<std::string, int> byText;  // "E missing lower texture" and so on
  int errors = 0, warnings = 0;
};

// Every level of both IWADs: the check runs on each, and the only errors it
// finds in the levels as shipped are missing textures where they show and
// these faults, each seen in the level's data: two lines on the same two
// vertexes in E3M6 (lines 845 and 863, from (-2080, 992) to (-2016, 949)), a
// one-sided line with the two-sided flag in E3M7 (line 2306), and in MAP20
// two lines that cross two others each near (2944, -192) and (2944, -480).
// The shipped nodes agree with the lines everywhere; every sector closes.
TEST(CheckFreedoom, EveryLevelOfBothIwads) {
  struct Known {
    std::string level, line;
  };
  // Compared by position, so the rows must stand in the order the levels are read and, within a
  // level, in the order CheckLevel lists its problems.
  const std::vector<Known> known = {
      {"E3M6", "Error: lines join the same two vertexes (line 845, line 863) at (-2080, 992)"},
      {"E3M7", "Error: two-sided flag does not match the sides (line 2306) at (544, 544)"},
      {"MAP20", "Error: lines cross (line 1575, line 1647) at (2952, -192)"},
      {"MAP20", "Error: lines cross (line 1590, line 1648) at (2936, -480)"},
      {"MAP20", "Error: lines cross (line 1595, line 1647) at (2936, -192)"},
      {"MAP20", "Error: lines cross (line 1596, line 1648) at (2952, -480)"},
  };
  const PC textures[] = {PC::MissingMiddle, PC::MissingUpper, PC::MissingLower};
  std::vector<Known> seen;
  FreedoomCounts counts[2];
  int levels = 0;
  for (int doom2 = 0; doom2 < 2; doom2++) {
    ForgetLevelData();
    CloseWadFiles();
    // Keeps what is printed while the IWAD opens out of the test's output; the captured text is
    // thrown away.
    testing::internal::CaptureStdout();
    OpenMainWad(doom2 ? FREEDOOM2_WAD : FREEDOOM_WAD);
    testing::internal::GetCapturedStdout();
    // DOOM II levels have game number 0 and maps 1 to 32; the other IWAD has episodes 1 to 4 with
    // nine maps each.
    for (int game = doom2 ? 0 : 1; game <= (doom2 ? 0 : 4); game++)
      for (int map = 1; map <= (doom2 ? 32 : 9); map++) {
        const LevelName name{int16_t(game), int16_t(map)};
        SCOPED_TRACE(name.c_str());
        std::string reason;
        ASSERT_TRUE(TryReadLevelData(int16_t(game), int16_t(map), reason)) << reason;
        ReadTextureNames();
        const std::vector<Problem> found = CheckLevel();
        ForgetLevelData();
        levels++;
        for (const Problem& p : found) {
          FreedoomCounts& c = counts[doom2];
          (p.kind == E ? c.errors : c.warnings)++;
          c.byText[std::string(p.kind == E ? "E " : "W ") + ProblemText(p.check)]++;
          // Everything has been counted by now. Warnings and missing textures stop here, so only
          // the other errors must match the known list.
          if (p.kind != E ||
              std::find(std::begin(textures), std::end(textures), p.check) != std::end(textures))
            continue;
          seen.push_back({name.c_str(), ProblemLine(p)});
        }
      }
  }
  CloseWadFiles();
  // 4 times 9 plus 32, which shows that neither loop ended early.
  EXPECT_EQ(levels, 68);
  // The loop below reads `seen` up to the size of `known`, so a difference in size has to end the
  // test here.
  ASSERT_EQ(seen.size(), known.size());
  for (size_t i = 0; i < known.size(); i++) {
    EXPECT_EQ(seen[i].level, known[i].level);
    EXPECT_EQ(seen[i].line, known[i].line);
  }
  // The counts by kind, for the record.
  for (int doom2 = 0; doom2 < 2; doom2++) {
    // Printed and not compared: a change in the number of warnings or missing textures does not
    // fail the test.
    std::printf("%s: %d errors, %d warnings\n", doom2 ? "freedoom2.wad" : "freedoom1.wad",
                counts[doom2].errors, counts[doom2].warnings);
    for (const auto& [text, n] : counts[doom2].byText) std::printf("  %5d  %s\n", n, text.c_str());
  }
}

}  // namespace
