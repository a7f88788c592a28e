// The check of the loaded level: each check is a function that adds the
// problems it finds, in the order of ProblemCheck; the list is then sorted by
// check and object numbers. Records come from files nobody checked: every
// index is tested before it is followed. Searches by place go through the
// grid of lines (level/linegrid.h), never over every pair of lines or things.
#include "level/check.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

#include "level/level.h"
#include "level/linegrid.h"
#include "level/records.h"
#include "level/textures.h"
#include "level/things.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/wadfile.h"

namespace {

struct CheckInfo {
  ProblemCheck check;
  ProblemKind kind;
  const char* text;
};
constexpr ProblemKind Error = ProblemKind::Error;
constexpr ProblemKind Warning = ProblemKind::Warning;
// In the order of ProblemCheck.
constexpr CheckInfo Checks[] = {
    {ProblemCheck::LineVertexOutOfRange, Error, "line's vertex out of range"},
    {ProblemCheck::LineSideOutOfRange, Error, "line's side out of range"},
    {ProblemCheck::SideSectorOutOfRange, Error, "side's sector out of range"},
    {ProblemCheck::NoFrontSide, Error, "line without a front side"},
    {ProblemCheck::ZeroLength, Error, "zero-length line"},
    {ProblemCheck::SameVertexes, Error, "lines join the same two vertexes"},
    {ProblemCheck::LinesCross, Error, "lines cross"},
    {ProblemCheck::SectorNotClosed, Error, "sector's lines do not close"},
    {ProblemCheck::FacesAway, Error, "one-sided line faces away from its sector"},
    {ProblemCheck::TwoSidedFlag, Error, "two-sided flag does not match the sides"},
    {ProblemCheck::MissingMiddle, Error, "missing middle texture"},
    {ProblemCheck::MissingUpper, Error, "missing upper texture"},
    {ProblemCheck::MissingLower, Error, "missing lower texture"},
    {ProblemCheck::UnknownTexture, Error, "unknown wall texture"},
    {ProblemCheck::UnknownFlat, Error, "unknown flat"},
    {ProblemCheck::UnknownThing, Error, "unknown thing type"},
    {ProblemCheck::NoPlayerStart, Error, "no player 1 start"},
    {ProblemCheck::NodesDisagree, Error, "nodes put a point in another sector"},
    {ProblemCheck::TooManyNodes, Error, "more nodes than vanilla engines take"},
    {ProblemCheck::BlockmapTooLarge, Error, "blockmap too large for vanilla engines"},
    {ProblemCheck::UnusedVertex, Warning, "unused vertex"},
    {ProblemCheck::UnusedSide, Warning, "unused side"},
    {ProblemCheck::UnusedSector, Warning, "unused sector"},
    {ProblemCheck::ThingOutside, Warning, "thing outside every sector"},
    {ProblemCheck::ThingInWall, Warning, "player or monster overlaps an impassable line"},
    {ProblemCheck::SpecialWithoutTag, Warning, "special needs a tag"},
    {ProblemCheck::TagWithoutSector, Warning, "no sector has the line's tag"},
    {ProblemCheck::SectorTagUnused, Warning, "no line uses the sector's tag"},
    {ProblemCheck::ExtraPlayerStart, Warning, "more than one player 1 start"},
    {ProblemCheck::LockedWithoutKey, Warning, "locked door without its key"},
    {ProblemCheck::TeleportWithoutLanding, Warning, "teleport without a landing"},
};
static_assert(std::size(Checks) == NumProblemChecks);
constexpr bool ChecksInOrder() {
  for (size_t i = 0; i < std::size(Checks); i++)
    if (static_cast<size_t>(Checks[i].check) != i) return false;
  return true;
}
static_assert(ChecksInOrder());

// The line specials of DOOM and DOOM II that act on the sectors tagged like
// the line: every special but the doors that open the sector behind the line
// (1, 26 to 28, 31 to 34, 117, 118), the exits (11, 51, 52, 124) and the
// scrolling wall (48). 78 and 85 are none of the games' specials.
constexpr int16_t TaggedSpecials[] = {
    2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  13,  14,  15,  16,  17,  18,  19,  20,
    21,  22,  23,  24,  25,  29,  30,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,
    46,  47,  49,  50,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,
    67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  79,  80,  81,  82,  83,  84,  86,
    87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104,
    105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 119, 120, 121, 122, 123, 125,
    126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141,
};

// The manual doors of DOOM and DOOM II: they open the sector behind the
// line (plain, blue, yellow, red; again or once; and the fast ones).
constexpr int16_t ManualDoorSpecials[] = {1, 26, 27, 28, 31, 32, 33, 34, 117, 118};

// The locked doors of DOOM and DOOM II by the colour of their key, and the
// two things that open them: the key card and the skull key of that colour.
struct LockedDoors {
  int16_t specials[4];
  int16_t card, skull;
};
constexpr LockedDoors LockedByColour[] = {
    {{26, 32, 99, 133}, 5, 40},    // blue
    {{28, 33, 134, 135}, 13, 38},  // red
    {{27, 34, 136, 137}, 6, 39},   // yellow
};

// The teleport lines (players and monsters, once and again; monsters only,
// once and again): each goes to the teleport landing in a sector tagged like
// the line.
constexpr int16_t TeleportSpecials[] = {39, 97, 125, 126};
constexpr int16_t TeleportLanding = 14;

// Sector tags that the games act on without a line: the floors and doors
// that move when the last boss of a level dies (666, and 667 in MAP07).
constexpr int16_t BossDeathTags[] = {666, 667};

constexpr int16_t Player1Start = 1;
// A thing's flags of the skills it appears at (1 and 2, 3, 4 and 5).
constexpr int16_t SkillFlags = 0x07;

// A thing stands at whole map units, as vertexes do: the sector it is in is
// looked for a quarter unit above it, so that the ray passes through no
// vertex.
constexpr double RayNudge = 0.25;

// Line flags: the line blocks players and monsters; it has two sides.
constexpr int16_t ImpassableFlag = 0x01;
constexpr int16_t TwoSidedFlag = 0x04;

// The points at which the nodes are compared with the lines: about this many
// over the level, at least this far from every line (where the rounding of
// a node builder's split points cannot move them to the next sub-sector).
constexpr double NodePoints = 3000;
constexpr double NodeMargin = 8;

template <size_t N>
bool InTable(const int16_t (&table)[N], int16_t value) {
  return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

// A table of specials as a set for lookups line by line: whether each
// number from 0 to 255 is in it (no special of the games is larger).
struct SpecialSet {
  bool in[256] = {};
  bool Holds(int16_t special) const { return special >= 0 && special < 256 && in[special]; }
};
template <size_t N>
constexpr SpecialSet SetOf(const int16_t (&table)[N]) {
  SpecialSet set;
  for (int16_t special : table) set.in[special] = true;
  return set;
}
constexpr SpecialSet Tagged = SetOf(TaggedSpecials);
// The colour of each locked door special (its place in LockedByColour), -1
// for a special that is none.
struct ColourOfSpecial {
  int8_t colour[256];
  constexpr ColourOfSpecial() : colour() {
    for (int8_t& s : colour) s = -1;
    for (size_t k = 0; k < std::size(LockedByColour); k++)
      for (int16_t special : LockedByColour[k].specials) colour[special] = int8_t(k);
  }
  constexpr int8_t operator[](int16_t special) const { return colour[special]; }
};
constexpr ColourOfSpecial LockedColourOf;
constexpr SpecialSet ManualDoors = SetOf(ManualDoorSpecials);
constexpr SpecialSet Teleports = SetOf(TeleportSpecials);

constexpr MapPoint NoPlace{INT32_MIN, INT32_MIN};

struct Extent {
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  void Take(MapPoint p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
};

// Each line's ends and the sectors of its sides, looked up once for the
// checks that go over the same lines again and again.
struct LineFacts {
  MapPoint a{0, 0}, b{0, 0};
  int front = -1, back = -1;  // SectorOfSide of its sides
  bool valid = false;         // both vertexes in range
};

// A line's extent, for the search for crossings; line -1 for one left out
// (a vertex out of range, zero length).
struct LineBox {
  int32_t minX, maxX, minY, maxY;
  int32_t line;
};

// What the checks look up, made before they run and only read while they
// run: the level, its grid of lines, each line's facts, the extent of the
// lines of each sector, and the line by which the editor finds each side and
// sector (the first line with that side, the first whose front side is in
// that sector; -1: none).
struct LevelFacts {
  LevelView level;
  LineGrid grid;
  std::vector<LineFacts> lineFacts;
  std::vector<LineBox> lineBoxes;
  std::vector<Extent> sectorExtent;
  Extent linesExtent;  // of every line with its vertexes in range
  std::vector<int> lineOfSide, lineOfSector;
};

// A check under way: the facts it reads and the problems it finds. Checks
// that run side by side each have their own.
struct Checker {
  explicit Checker(const LevelFacts& facts)
      : level(facts.level),
        grid(facts.grid),
        lineFacts(facts.lineFacts),
        lineBoxes(facts.lineBoxes),
        sectorExtent(facts.sectorExtent),
        linesExtent(facts.linesExtent),
        lineOfSide(facts.lineOfSide),
        lineOfSector(facts.lineOfSector) {}
  const LevelView& level;
  const LineGrid& grid;
  const std::vector<LineFacts>& lineFacts;
  const std::vector<LineBox>& lineBoxes;
  const std::vector<Extent>& sectorExtent;
  const Extent& linesExtent;
  const std::vector<int>&lineOfSide, &lineOfSector;
  std::vector<Problem> problems;
  std::vector<int32_t> near;  // scratch for the grid's searches

  void Add(ProblemCheck check, std::initializer_list<ProblemObject> objects, MapPoint at = NoPlace,
           const char* detail = "") {
    Problem p{};
    p.placed = !(at == NoPlace);
    p.check = check;
    p.kind = Checks[static_cast<size_t>(check)].kind;
    for (const ProblemObject& o : objects)
      if (p.numObjects < 2) p.objects[p.numObjects++] = o;
    p.at = at;
    std::snprintf(p.detail, sizeof p.detail, "%s", detail);
    problems.push_back(p);
  }

  bool ValidVertex(int v) const { return v >= 0 && v < level.numVertexes; }
  bool ValidSide(int s) const { return s >= 0 && s < level.numSideDefs; }
  bool ValidSector(int s) const { return s >= 0 && s < level.numSectors; }
  MapPoint VertexAt(int v) const { return {level.vertexes[v].x, level.vertexes[v].y}; }
  // The sector of side `s`, -1 when the side or its sector is out of range.
  int SectorOfSide(int s) const {
    if (!ValidSide(s)) return -1;
    const int sector = level.sideDefs[s].sector;
    return ValidSector(sector) ? sector : -1;
  }
  // Whether line `n` has both vertexes in range; then its ends.
  bool Ends(int n, MapPoint& a, MapPoint& b) const {
    const LineDef& ld = level.lineDefs[n];
    if (!ValidVertex(ld.start) || !ValidVertex(ld.end)) return false;
    a = VertexAt(ld.start);
    b = VertexAt(ld.end);
    return true;
  }
  // The middle of line `n`; NoPlace for none.
  MapPoint Middle(int n) const {
    MapPoint a, b;
    if (n < 0 || n >= level.numLineDefs || !Ends(n, a, b)) return NoPlace;
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
  MapPoint SidePlace(int side) const { return Middle(lineOfSide[size_t(side)]); }
  MapPoint SectorPlace(int sector) const { return Middle(lineOfSector[size_t(sector)]); }
};

ProblemObject LineObj(int n) { return {RecordType::LineDef, n}; }
ProblemObject SideObj(int n) { return {RecordType::SideDef, n}; }
ProblemObject SectorObj(int n) { return {RecordType::Sector, n}; }
ProblemObject ThingObj(int n) { return {RecordType::Thing, n}; }
ProblemObject VertexObj(int n) { return {RecordType::Vertex, n}; }

// A texture or flat name as the lists hold it: upper case, NUL-padded.
void NormalName(const char* from, char name[8]) {
  bool ended = false;
  for (int i = 0; i < 8; i++) {
    char c = ended ? '\0' : from[i];
    if (c == '\0') ended = true;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name[i] = c;
  }
}

// Whether `list` (sorted by name from `first` on) holds the name. Sides
// repeat a few names many times: the answers are kept in a small table by
// the name's bytes.
struct NameLookup {
  const PicName* list;
  int count, first;
  struct Slot {
    uint64_t name;
    bool used, holds;
  };
  std::vector<Slot> slots = std::vector<Slot>(1024);

  // The answer for a name is kept under its bytes as the record holds them,
  // so that a name met again is not put into the lists' form again.
  bool Holds(const char* rawName) {
    uint64_t raw;
    std::memcpy(&raw, rawName, 8);
    Slot& slot = slots[size_t((raw * 0x9E3779B97F4A7C15ull) >> 54)];
    if (slot.used && slot.name == raw) return slot.holds;
    char name[8];
    NormalName(rawName, name);
    bool holds = false;
    if (list && count > first) {
      const PicName* end = list + count;
      const PicName* at = std::lower_bound(
          list + first, end, name,
          [](const PicName& p, const char* n) { return std::memcmp(p.name, n, 8) < 0; });
      holds = at != end && std::memcmp(at->name, name, 8) == 0;
    }
    slot = {raw, true, holds};
    return holds;
  }
};

// A name of 8 bytes as the list shows it, in quotes.
void QuotedName(const char* raw, char out[12]) {
  char name[9] = {};
  std::memcpy(name, raw, 8);
  std::snprintf(out, 12, "\"%s\"", name);
}

bool NoTexture(const char name[8]) { return name[0] == '-'; }
// A name in the lists' form as one number: names are the same when their
// numbers are.
uint64_t NameNumber(const char raw[8]) {
  char name[8];
  NormalName(raw, name);
  uint64_t number;
  std::memcpy(&number, name, 8);
  return number;
}

void CheckReferences(Checker& c) {
  const LevelView& l = c.level;
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    if (!c.lineFacts[size_t(n)].valid)
      c.Add(ProblemCheck::LineVertexOutOfRange, {LineObj(n)},
            c.ValidVertex(ld.start) ? c.VertexAt(ld.start)
                                    : (c.ValidVertex(ld.end) ? c.VertexAt(ld.end) : NoPlace));
    const bool badFront = ld.sidedef1 != -1 && !c.ValidSide(ld.sidedef1);
    const bool badBack = ld.sidedef2 != -1 && !c.ValidSide(ld.sidedef2);
    if (badFront || badBack) c.Add(ProblemCheck::LineSideOutOfRange, {LineObj(n)}, c.Middle(n));
    if (ld.sidedef1 == -1) c.Add(ProblemCheck::NoFrontSide, {LineObj(n)}, c.Middle(n));
  }
  for (int n = 0; n < l.numSideDefs; n++)
    if (!c.ValidSector(l.sideDefs[n].sector))
      c.Add(ProblemCheck::SideSectorOutOfRange, {SideObj(n)}, c.SidePlace(n));
}

void CheckVertexes(Checker& c) {
  const LevelView& l = c.level;
  // Zero length.
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineFacts& f = c.lineFacts[size_t(n)];
    if (f.valid && f.a == f.b) c.Add(ProblemCheck::ZeroLength, {LineObj(n)}, f.a);
  }
  // The same two vertexes: the lines by their lower vertex, in line order;
  // within each vertex's lines, each line is reported with the first line
  // before it that ends at the same higher vertex.
  {
    std::vector<uint32_t> start(size_t(l.numVertexes) + 1, 0);
    auto valid = [&](int n) {
      return c.lineFacts[size_t(n)].valid && l.lineDefs[n].start != l.lineDefs[n].end;
    };
    for (int n = 0; n < l.numLineDefs; n++)
      if (const LineDef& ld = l.lineDefs[n]; valid(n))
        start[size_t(std::min(ld.start, ld.end)) + 1]++;
    for (size_t v = 0; v < size_t(l.numVertexes); v++) start[v + 1] += start[v];
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    std::vector<int32_t> byVertex(start.back());
    for (int n = 0; n < l.numLineDefs; n++)
      if (const LineDef& ld = l.lineDefs[n]; valid(n))
        byVertex[fill[size_t(std::min(ld.start, ld.end))]++] = n;
    auto higher = [&](int32_t n) { return std::max(l.lineDefs[n].start, l.lineDefs[n].end); };
    // A vertex with many lines has them sorted by their higher vertex, then
    // line, so that no vertex's lines are gone over pair by pair.
    constexpr uint32_t FewLines = 16;
    std::vector<uint64_t> many;
    for (size_t v = 0; v < size_t(l.numVertexes); v++) {
      if (start[v + 1] - start[v] <= FewLines) {
        for (uint32_t i = start[v] + 1; i < start[v + 1]; i++)
          for (uint32_t j = start[v]; j < i; j++)
            if (higher(byVertex[j]) == higher(byVertex[i])) {
              c.Add(ProblemCheck::SameVertexes, {LineObj(byVertex[j]), LineObj(byVertex[i])},
                    c.VertexAt(int(v)));
              break;
            }
        continue;
      }
      many.clear();
      for (uint32_t i = start[v]; i < start[v + 1]; i++)
        many.push_back(uint64_t(higher(byVertex[i])) << 32 | uint64_t(byVertex[i]));
      std::sort(many.begin(), many.end());
      for (size_t i = 1, first = 0; i < many.size(); i++) {
        if (many[i] >> 32 != many[first] >> 32) {
          first = i;
          continue;
        }
        c.Add(ProblemCheck::SameVertexes,
              {LineObj(int(many[first] & 0xFFFFFFFF)), LineObj(int(many[i] & 0xFFFFFFFF))},
              c.VertexAt(int(v)));
      }
    }
  }
}

// Two lines that cross, and where.
struct Crossing {
  int n, m;
  MapPoint at;
};

// The crossings in the cells of the grid from `firstCell` up to `endCell`:
// each pair of lines that meet but at an end of both, from its lower line,
// once for every cell that finds it.
std::vector<Crossing> FindCrossings(const Checker& c, size_t firstCell, size_t endCell) {
  const LevelView& l = c.level;
  std::vector<Crossing> crossings;
  // The lines of each cell against each other: a line is listed in every
  // cell it passes through, so two lines that meet share a cell. A pair on
  // the same two vertexes is CheckVertexes's.
  //
  // Each pair is tested with its lower line first, whichever cell finds it.
  const LineGrid& g = c.grid;
  // Two lines whose extents overlap: whether they meet elsewhere than at an
  // end of both.
  auto test = [&](int32_t line1, int32_t line2) {
    const int n = std::min(line1, line2), m = std::max(line1, line2);
    const LineFacts& fn = c.lineFacts[size_t(n)];
    const LineFacts& fm = c.lineFacts[size_t(m)];
    const MapPoint a = fn.a, b = fn.b, p = fm.a, q = fm.b;
    // Lines with an end in common meet only there, unless they run along
    // one line (those on the same two vertexes are CheckVertexes's).
    if (a == p || b == p) {
      if (Orient(a, b, q) != 0) return;
    } else if (a == q || b == q) {
      if (Orient(a, b, p) != 0) return;
    }
    const LineDef& ln = l.lineDefs[n];
    const LineDef& lm = l.lineDefs[m];
    if (std::min(ln.start, ln.end) == std::min(lm.start, lm.end) &&
        std::max(ln.start, ln.end) == std::max(lm.start, lm.end))
      return;
    const SegmentMeet meet = HowSegmentsMeet(a, b, p, q);
    if (meet == SegmentMeet::Apart || meet == SegmentMeet::AtEnds) return;
    MapPoint at;
    if (meet == SegmentMeet::Cross)
      at = CrossingPoint(a, b, p, q);
    else if (OnSegment(p, a, b) && p != a && p != b)
      at = p;
    else if (OnSegment(q, a, b) && q != a && q != b)
      at = q;
    else
      at = OnSegment(a, p, q) && a != p && a != q ? a : b;
    crossings.push_back({n, m, at});
  };
  auto overlap = [](const LineBox& p, const LineBox& q) {
    return p.minX <= q.maxX && q.minX <= p.maxX && p.minY <= q.maxY && q.minY <= p.maxY;
  };
  // A cell of a few lines has each pair's extents compared; a fuller one has
  // its lines sorted by least x, so that each line meets only those whose x
  // range starts within its own.
  constexpr size_t FewLines = 12;
  std::vector<LineBox> inCell;
  for (size_t cell = firstCell; cell < endCell; cell++) {
    inCell.clear();
    for (uint32_t i = g.cellStart[cell]; i < g.cellStart[cell + 1]; i++)
      if (const LineBox& box = c.lineBoxes[size_t(g.cellLines[i])]; box.line >= 0)
        inCell.push_back(box);
    if (inCell.size() <= FewLines) {
      for (size_t i = 0; i < inCell.size(); i++)
        for (size_t j = i + 1; j < inCell.size(); j++)
          if (overlap(inCell[i], inCell[j])) test(inCell[i].line, inCell[j].line);
      continue;
    }
    std::sort(inCell.begin(), inCell.end(), [](const LineBox& p, const LineBox& q) {
      return p.minX != q.minX ? p.minX < q.minX : p.line < q.line;
    });
    for (size_t i = 0; i < inCell.size(); i++)
      for (size_t j = i + 1; j < inCell.size() && inCell[j].minX <= inCell[i].maxX; j++)
        if (inCell[j].minY <= inCell[i].maxY && inCell[j].maxY >= inCell[i].minY)
          test(inCell[i].line, inCell[j].line);
  }
  return crossings;
}

// The crossings of the lists that FindCrossings gave, each pair once.
void AddCrossings(Checker& c, std::vector<Crossing>& crossings) {
  std::sort(crossings.begin(), crossings.end(), [](const Crossing& x, const Crossing& y) {
    return x.n != y.n ? x.n < y.n : x.m < y.m;
  });
  for (size_t i = 0; i < crossings.size(); i++)
    if (i == 0 || crossings[i].n != crossings[i - 1].n || crossings[i].m != crossings[i - 1].m)
      c.Add(ProblemCheck::LinesCross, {LineObj(crossings[i].n), LineObj(crossings[i].m)},
            crossings[i].at);
}

// Each vertex's place: the number of the first vertex at its position, so
// that vertexes on the same spot count as one.
std::vector<int32_t> PlacesOfVertexes(const LevelView& l) {
  int bits = 4;
  while ((size_t(1) << bits) < 2 * size_t(l.numVertexes)) bits++;
  const size_t size = size_t(1) << bits;
  std::vector<int32_t> table(size, -1), place(size_t(l.numVertexes));
  for (int v = 0; v < l.numVertexes; v++) {
    const Vertex p = l.vertexes[v];
    const uint32_t key = uint32_t(uint16_t(p.x)) << 16 | uint16_t(p.y);
    // The product's top bits, which every bit of the position moves.
    for (size_t h = (key * 0x9E3779B1u) >> (32 - bits);; h = (h + 1) & (size - 1)) {
      if (table[h] < 0) table[h] = v;
      const int32_t w = table[h];
      if (l.vertexes[w].x == p.x && l.vertexes[w].y == p.y) {
        place[size_t(v)] = w;
        break;
      }
    }
  }
  return place;
}

// A sector's lines close when, going round it with the sector on the right
// (a front side from start to end, a back side from end to start), every
// vertex position is left as often as it is reached. A sector that does not
// close is reported once, at the first such position by x and then y.
void CheckSectorsClose(Checker& c) {
  const LevelView& l = c.level;
  const std::vector<int32_t> place = PlacesOfVertexes(l);
  // The ends of the ways round each sector, the sectors one after another:
  // each its place and whether the way leaves it (1) or reaches it (0).
  std::vector<uint32_t> perSector(size_t(l.numSectors) + 1, 0);
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineFacts& f = c.lineFacts[size_t(n)];
    if (!f.valid || f.a == f.b) continue;
    if (f.front >= 0) perSector[size_t(f.front) + 1] += 2;
    if (f.back >= 0) perSector[size_t(f.back) + 1] += 2;
  }
  for (size_t s = 0; s < size_t(l.numSectors); s++) perSector[s + 1] += perSector[s];
  std::vector<uint32_t> fill(perSector.begin(), perSector.end() - 1);
  std::vector<uint32_t> ends(perSector.back());
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineFacts& f = c.lineFacts[size_t(n)];
    if (!f.valid || f.a == f.b) continue;
    const LineDef& ld = l.lineDefs[n];
    const uint32_t from = uint32_t(place[size_t(ld.start)]), to = uint32_t(place[size_t(ld.end)]);
    if (f.front >= 0) {
      ends[fill[size_t(f.front)]++] = from << 1 | 1;
      ends[fill[size_t(f.front)]++] = to << 1;
    }
    if (f.back >= 0) {
      ends[fill[size_t(f.back)]++] = to << 1 | 1;
      ends[fill[size_t(f.back)]++] = from << 1;
    }
  }
  std::vector<int32_t> balance(size_t(l.numVertexes), 0);
  for (int s = 0; s < l.numSectors; s++) {
    const uint32_t first = perSector[size_t(s)], last = perSector[size_t(s) + 1];
    for (uint32_t i = first; i < last; i++) balance[ends[i] >> 1] += ends[i] & 1 ? 1 : -1;
    int32_t open = -1;  // the first place by x and y that does not balance
    for (uint32_t i = first; i < last; i++) {
      const int32_t p = int32_t(ends[i] >> 1);
      if (balance[size_t(p)] == 0) continue;
      const Vertex &v = l.vertexes[p], &o = l.vertexes[open < 0 ? p : open];
      if (open < 0 || v.x < o.x || (v.x == o.x && v.y < o.y)) open = p;
    }
    for (uint32_t i = first; i < last; i++) balance[ends[i] >> 1] = 0;
    if (open >= 0) c.Add(ProblemCheck::SectorNotClosed, {SectorObj(s)}, c.VertexAt(open));
  }
}

// The lines that have a sector on one side only and are not level, by
// sector and by the rows their ends span: a slot for each row of
// each sector's extent, the slots of a sector one after another from
// rowSlot[sector] for its row firstRow[sector]; each slot's lines from
// slotStart[slot], as their ends.
struct SectorBoundaries {
  struct Line {
    int16_t ax, ay, bx, by;
  };
  int32_t originY = 0;
  int shift = 0, rows = 1;
  std::vector<uint32_t> rowSlot, slotStart;
  std::vector<int32_t> firstRow;
  std::vector<Line> lines;
  int RowOf(double y) const {
    const double r = std::floor((y - originY) / double(int64_t(1) << shift));
    return int(std::clamp(r, 0.0, double(rows - 1)));
  }
};

// The slots counted, then filled, line by line.
SectorBoundaries FindBoundaries(const Checker& c) {
  const LevelView& l = c.level;
  SectorBoundaries b;
  // Rows of 128 units or more over the sectors' extents, at most 512.
  int32_t minY = INT32_MAX, maxY = INT32_MIN;
  for (const Extent& e : c.sectorExtent)
    if (e.minY <= e.maxY) minY = std::min(minY, e.minY), maxY = std::max(maxY, e.maxY);
  if (minY > maxY) minY = maxY = 0;
  b.originY = minY;
  b.shift = 7;
  while (((maxY - minY) >> b.shift) >= 512) b.shift++;
  b.rows = ((maxY - minY) >> b.shift) + 1;
  const size_t sectors = size_t(l.numSectors);
  b.rowSlot.assign(sectors + 1, 0);
  b.firstRow.assign(sectors, 0);
  for (size_t s = 0; s < sectors; s++) {
    const Extent& e = c.sectorExtent[s];
    const bool used = e.minY <= e.maxY;
    b.firstRow[s] = used ? b.RowOf(e.minY) : 0;
    b.rowSlot[s + 1] = b.rowSlot[s] + uint32_t(used ? b.RowOf(e.maxY) - b.firstRow[s] + 1 : 0);
  }
  b.slotStart.assign(size_t(b.rowSlot[sectors]) + 1, 0);
  // Calls `take(slot, line facts)` for every slot of every boundary line.
  auto forSlots = [&](auto take) {
    for (int n = 0; n < l.numLineDefs; n++) {
      const LineFacts& f = c.lineFacts[size_t(n)];
      if (!f.valid || f.a.y == f.b.y || f.front == f.back) continue;
      const int r0 = b.RowOf(std::min(f.a.y, f.b.y)), r1 = b.RowOf(std::max(f.a.y, f.b.y));
      for (int sector : {f.front, f.back})
        if (sector >= 0) {
          const uint32_t first =
              b.rowSlot[size_t(sector)] + uint32_t(r0 - b.firstRow[size_t(sector)]);
          for (uint32_t slot = first; slot <= first + uint32_t(r1 - r0); slot++) take(slot, f);
        }
    }
  };
  forSlots([&](uint32_t slot, const LineFacts&) { b.slotStart[slot + 1]++; });
  for (size_t k = 0; k + 1 < b.slotStart.size(); k++) b.slotStart[k + 1] += b.slotStart[k];
  b.lines.resize(b.slotStart.back());
  std::vector<uint32_t> fill(b.slotStart.begin(), b.slotStart.end() - 1);
  forSlots([&](uint32_t slot, const LineFacts& f) {
    b.lines[fill[slot]++] = {int16_t(f.a.x), int16_t(f.a.y), int16_t(f.b.x), int16_t(f.b.y)};
  });
  return b;
}

// Whether (px, py) lies inside the lines of `sector`: a ray along x from it
// to the nearer side of the sector's extent crosses an odd number of the
// lines that have the sector on one side only (a line with it on both sides
// crosses in and out at once). It goes by the lines alone, whichever way
// each faces, so a line that faces the wrong way misleads it no more than
// any other. `py` must be off the vertexes' rows, at half units.
//
// The lines it looks at are the sector's boundary lines of the row that
// holds py.
bool InsideSector(const Checker& c, const SectorBoundaries& b, int sector, double px, double py) {
  const Extent& e = c.sectorExtent[size_t(sector)];
  if (px < e.minX || px > e.maxX || py < e.minY || py > e.maxY) return false;
  const bool right = e.maxX - px <= px - e.minX;
  const uint32_t slot =
      b.rowSlot[size_t(sector)] + uint32_t(b.RowOf(py) - b.firstRow[size_t(sector)]);
  // For a whole y, y > py just when y > the floor of py.
  const int32_t below = int32_t(std::floor(py));
  bool inside = false;
  for (uint32_t i = b.slotStart[slot]; i < b.slotStart[slot + 1]; i++) {
    const SectorBoundaries::Line& line = b.lines[i];
    if ((line.ay > below) == (line.by > below)) continue;
    const double x = XOnLineAt({line.ax, line.ay}, {line.bx, line.by}, py);
    if (right ? x > px : x < px) inside = !inside;
  }
  return inside;
}

// A one-sided line faces away from its sector when the point just in front
// of it lies outside the sector's lines and the point just behind it
// inside. The points are taken half a unit off the vertexes' rows (every
// vertex has a whole y).
void CheckFacing(Checker& c) {
  const LevelView& l = c.level;
  const SectorBoundaries boundaries = FindBoundaries(c);
  constexpr double Nudge = 0.25;
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    if (ld.sidedef2 != -1) continue;
    const int sector = c.SectorOfSide(ld.sidedef1);
    MapPoint a, b;
    if (sector < 0 || !c.Ends(n, a, b) || a == b) continue;
    double fx, fy, bx, by;  // in front, behind
    if (a.y == b.y) {
      // The front is below a line running towards +x, above one running back.
      const double side = b.x > a.x ? -0.5 : 0.5;
      fx = bx = (double(a.x) + b.x) / 2;
      fy = a.y + side;
      by = a.y - side;
    } else {
      const double y = std::floor((double(a.y) + b.y) / 2) + 0.5;
      const double x = XOnLineAt(a, b, y);
      // A line running towards +y has its front towards +x.
      const double side = b.y > a.y ? Nudge : -Nudge;
      fx = x + side;
      bx = x - side;
      fy = by = y;
    }
    // The point behind is looked at only when the one in front is outside.
    if (!InsideSector(c, boundaries, sector, fx, fy) && InsideSector(c, boundaries, sector, bx, by))
      c.Add(ProblemCheck::FacesAway, {LineObj(n)}, c.Middle(n));
  }
}

void CheckTwoSidedFlag(Checker& c) {
  const LevelView& l = c.level;
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    if (((ld.flags1 & TwoSidedFlag) != 0) != (ld.sidedef2 != -1))
      c.Add(ProblemCheck::TwoSidedFlag, {LineObj(n)}, c.Middle(n));
  }
}

// The sectors whose floor or ceiling a line moves: those tagged like a line
// whose special acts on tagged sectors, and those behind a manual door.
std::vector<bool> MovingSectors(const Checker& c) {
  const LevelView& l = c.level;
  std::vector<bool> tagMoves(65536, false), moves(size_t(l.numSectors), false);
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    if (Tagged.Holds(ld.flags2)) tagMoves[uint16_t(ld.tag)] = true;
    if (ManualDoors.Holds(ld.flags2))
      if (int s = c.SectorOfSide(ld.sidedef2); s >= 0) moves[size_t(s)] = true;
  }
  for (int n = 0; n < l.numSectors; n++)
    if (l.sectors[n].tag != 0 && tagMoves[uint16_t(l.sectors[n].tag)]) moves[size_t(n)] = true;
  return moves;
}

// The textures that show: a one-sided line's middle; the upper texture of
// the side whose sector's ceiling is higher than the other's, the lower
// texture of the side whose sector's floor is lower. Where both ceilings (or
// both floors) are the same flat, the game fills the missing upper (lower)
// texture with that flat running on, seamlessly: both ceilings sky (F_SKY1)
// over a wall, deep water and other floors drawn lower than they are. In a
// sector that never moves and has no height (its ceiling at its floor or
// below) nothing of its walls shows.
void CheckMissingTextures(Checker& c) {
  const LevelView& l = c.level;
  const std::vector<bool> moves = MovingSectors(c);
  // Each sector's flats as numbers, and whether its walls can show.
  struct Look {
    uint64_t floor, ceiling;
    bool open;
  };
  std::vector<Look> look(size_t(l.numSectors));
  for (int n = 0; n < l.numSectors; n++) {
    const Sector& s = l.sectors[n];
    look[size_t(n)] = {NameNumber(s.floort), NameNumber(s.ceilt),
                       moves[size_t(n)] || s.ceilh > s.floorh};
  }
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    const LineFacts& f = c.lineFacts[size_t(n)];
    if (f.front < 0) continue;
    if (ld.sidedef2 == -1) {
      if (look[size_t(f.front)].open && NoTexture(l.sideDefs[ld.sidedef1].tex3))
        c.Add(ProblemCheck::MissingMiddle, {LineObj(n), SideObj(ld.sidedef1)}, c.Middle(n));
      continue;
    }
    if (f.back < 0) continue;
    for (int side : {ld.sidedef1, ld.sidedef2}) {
      const bool isFront = side == ld.sidedef1;
      const int ownSector = isFront ? f.front : f.back, otherSector = isFront ? f.back : f.front;
      if (!look[size_t(ownSector)].open) continue;
      const Sector& own = l.sectors[ownSector];
      const Sector& other = l.sectors[otherSector];
      const SideDef& sd = l.sideDefs[side];
      if (other.ceilh < own.ceilh && NoTexture(sd.tex1) &&
          look[size_t(ownSector)].ceiling != look[size_t(otherSector)].ceiling)
        c.Add(ProblemCheck::MissingUpper, {LineObj(n), SideObj(side)}, c.Middle(n));
      if (other.floorh > own.floorh && NoTexture(sd.tex2) &&
          look[size_t(ownSector)].floor != look[size_t(otherSector)].floor)
        c.Add(ProblemCheck::MissingLower, {LineObj(n), SideObj(side)}, c.Middle(n));
      if (ld.sidedef1 == ld.sidedef2) break;
    }
  }
}

void CheckNames(Checker& c) {
  const LevelView& l = c.level;
  char shown[12];
  NameLookup walls{WallTextures, NumWallTextures, 1}, flats{Flats, NumFlats, 0};
  for (int n = 0; n < l.numSideDefs; n++) {
    const SideDef& sd = l.sideDefs[n];
    for (const char* tex : {sd.tex1, sd.tex2, sd.tex3})
      if (!NoTexture(tex) && !walls.Holds(tex)) {
        QuotedName(tex, shown);
        c.Add(ProblemCheck::UnknownTexture, {SideObj(n)}, c.SidePlace(n), shown);
      }
  }
  for (int n = 0; n < l.numSectors; n++) {
    const Sector& s = l.sectors[n];
    for (const char* flat : {s.floort, s.ceilt})
      if (!flats.Holds(flat)) {
        QuotedName(flat, shown);
        c.Add(ProblemCheck::UnknownFlat, {SectorObj(n)}, c.SectorPlace(n), shown);
      }
  }
}

void CheckThingTypes(Checker& c) {
  char shown[12];
  int starts = 0;
  // The answers of ThingTypeInGame by type: a level repeats a few types.
  struct Known {
    int16_t type = 0;
    int8_t inGame = -1;  // -1: not asked yet
  };
  Known known[256];
  auto inGame = [&](int16_t type) {
    Known& k = known[uint8_t(type)];
    if (k.inGame < 0 || k.type != type) k = {type, int8_t(ThingTypeInGame(type) ? 1 : 0)};
    return k.inGame == 1;
  };
  for (int n = 0; n < TheLevel.NumThings; n++) {
    const Thing& t = TheLevel.Things[n];
    // A thing that appears at no skill is never spawned, whatever its type;
    // player starts are, whatever their flags.
    if ((t.when & SkillFlags) != 0 && !inGame(t.type)) {
      std::snprintf(shown, sizeof shown, "%d", t.type);
      c.Add(ProblemCheck::UnknownThing, {ThingObj(n)}, {t.xpos, t.ypos}, shown);
    }
    if (t.type == Player1Start && ++starts > 1)
      c.Add(ProblemCheck::ExtraPlayerStart, {ThingObj(n)}, {t.xpos, t.ypos});
  }
  if (starts == 0) c.Add(ProblemCheck::NoPlayerStart, {});
}

// NODES, and BLOCKMAP, as the level has them now: rebuilt at a save of this
// edit, or else the master directory's entries after the level's marker.
std::vector<uint8_t> DerivedEntry(LevelEntry which) {
  std::vector<uint8_t> bytes;
  if (TheLevel.RebuiltEntries.held) {
    const HeldEntry& e =
        which == EntryNodes ? TheLevel.RebuiltEntries.nodes : TheLevel.RebuiltEntries.blockmap;
    if (e.bytes && e.size > 0) bytes.assign(e.bytes, e.bytes + e.size);
    return bytes;
  }
  MDirPtr nodes[LevelEntries];
  if (!TheLevel.Level || !FindLevelEntries(TheLevel.Level, nodes)) return bytes;
  const MDirPtr node = nodes[which];
  if (std::strncmp(node->dir.name, LevelEntryNames[which], 8) != 0 || node->dir.size <= 0)
    return bytes;
  bytes.resize(size_t(node->dir.size));
  if (!TryWadRead(node->wadfile, node->dir.start, bytes.data(), node->dir.size)) bytes.clear();
  return bytes;
}

int Get16(const std::vector<uint8_t>& b, size_t at) {
  return int(int16_t(uint16_t(b[at] | (b[at + 1] << 8))));
}
unsigned GetU16(const std::vector<uint8_t>& b, size_t at) {
  return unsigned(b[at] | (b[at + 1] << 8));
}

// A node as the walk down the tree uses it: its partition line from (x, y)
// along (dx, dy), and its children on the right and on the left.
struct PartitionNode {
  double x, y, dx, dy;
  unsigned right, left;
};
std::vector<PartitionNode> PartitionNodes(const std::vector<uint8_t>& nodes) {
  constexpr size_t NodeSize = 28;
  std::vector<PartitionNode> out(nodes.size() / NodeSize);
  for (size_t n = 0; n < out.size(); n++) {
    const size_t at = n * NodeSize;
    out[n] = {double(Get16(nodes, at)),     double(Get16(nodes, at + 2)),
              double(Get16(nodes, at + 4)), double(Get16(nodes, at + 6)),
              GetU16(nodes, at + 24),       GetU16(nodes, at + 26)};
  }
  return out;
}

// The sector the nodes put the point in, as an engine walks them: the
// partition lines down to a sub-sector, its first segment, that segment's
// line and side. -1 where a number leads nowhere.
int SectorByNodes(const std::vector<PartitionNode>& nodes, double px, double py) {
  const size_t count = nodes.size();
  unsigned child = count == 0 ? 0x8000u : unsigned(count - 1);
  for (size_t depth = 0; !(child & 0x8000u); depth++) {
    if (child >= count || depth > count) return -1;
    const PartitionNode& node = nodes[child];
    // The right child when the point is on the right of the partition line.
    const double cross = node.dx * (py - node.y) - node.dy * (px - node.x);
    child = cross < 0 ? node.right : node.left;
  }
  const int sub = int(child & 0x7FFFu);
  if (sub >= TheLevel.NumSSectors) return -1;
  const int first = TheLevel.SSectors[sub].first;
  if (first < 0 || first >= TheLevel.NumSegs) return -1;
  const Seg& seg = TheLevel.Segs[first];
  if (seg.linedef < 0 || seg.linedef >= TheLevel.NumLineDefs) return -1;
  if (seg.flip != 0 && seg.flip != 1) return -1;
  const LineDef& ld = TheLevel.LineDefs[seg.linedef];
  const int side = seg.flip == 0 ? ld.sidedef1 : ld.sidedef2;
  if (side < 0 || side >= TheLevel.NumSideDefs) return -1;
  return TheLevel.SideDefs[side].sector;
}

// The nodes against the lines, at points over the level at half units (no
// ray passes through a vertex) away from every line; one problem for each
// sector the lines give where the nodes give another, at its first point.
// The points go row by row: the lines across each row, in order along it,
// give each point's sector by the lines in one walk.
void CheckNodes(Checker& c, const std::vector<uint8_t>& nodeBytes) {
  const LevelView& l = c.level;
  const Extent& e = c.linesExtent;
  if (e.minX > e.maxX) return;
  const double minx = e.minX, maxx = e.maxX, miny = e.minY, maxy = e.maxY;
  const std::vector<PartitionNode> nodes = PartitionNodes(nodeBytes);
  const double step =
      std::max(8.0, std::floor(std::sqrt((maxx - minx) * (maxy - miny) / NodePoints)));
  std::vector<bool> reported(size_t(std::max(l.numSectors, 0)), false);
  std::vector<RowCrossing> across;
  const double first = std::floor(step / 2) + 0.5;  // a whole step keeps the halves
  for (double y = miny + first; y < maxy; y += step) {
    LinesAcrossRow(c.grid, l, y, across);
    size_t next = 0;  // the first line across the row to the right of x
    for (double x = minx + first; x < maxx; x += step) {
      while (next < across.size() && across[next].x <= x) next++;
      int byLines = -1;
      if (next + 1 < across.size() && across[next + 1].x == across[next].x) {
        byLines = SectorAtPoint(c.grid, l, x, y);  // a tie: the ray's own order
      } else if (next < across.size()) {
        const LineFacts& f = c.lineFacts[size_t(across[next].line)];
        byLines = SectorOfHit(l, {across[next].line, OnFrontSide(f.a, f.b, x, y)});
      }
      if (byLines < 0 || reported[size_t(byLines)] || SectorByNodes(nodes, x, y) == byLines)
        continue;
      LinesNearBox(c.grid, int32_t(std::floor(x - NodeMargin)), int32_t(std::floor(y - NodeMargin)),
                   int32_t(std::ceil(x + NodeMargin)), int32_t(std::ceil(y + NodeMargin)), c.near);
      bool close = false;
      for (int32_t m : c.near) {
        MapPoint a, b;
        if (m < l.numLineDefs && c.Ends(m, a, b) && DistanceToSegment(x, y, a, b) < NodeMargin) {
          close = true;
          break;
        }
      }
      if (close) continue;
      reported[size_t(byLines)] = true;
      c.Add(ProblemCheck::NodesDisagree, {SectorObj(byLines)},
            {int32_t(std::floor(x)), int32_t(std::floor(y))});
    }
  }
}

// Vanilla engines number nodes with 15 bits, and read the blockmap's offsets
// as signed 16-bit words.
void CheckLimits(Checker& c, const std::vector<uint8_t>& nodes) {
  if (nodes.size() / 28 > size_t(VanillaMaxNodes)) c.Add(ProblemCheck::TooManyNodes, {});
  const std::vector<uint8_t> blockmap = DerivedEntry(EntryBlockmap);
  if (blockmap.size() < 8) return;
  const size_t cells = size_t(GetU16(blockmap, 4)) * GetU16(blockmap, 6);
  for (size_t i = 0; i < cells && 8 + 2 * i + 2 <= blockmap.size(); i++)
    if (GetU16(blockmap, 8 + 2 * i) > 32767) {
      c.Add(ProblemCheck::BlockmapTooLarge, {});
      return;
    }
}

void CheckUnused(Checker& c) {
  const LevelView& l = c.level;
  std::vector<uint8_t> vertexUsed(size_t(l.numVertexes), 0);
  std::vector<uint8_t> sideUsed(size_t(l.numSideDefs), 0);
  std::vector<uint8_t> sectorUsed(size_t(l.numSectors), 0);
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    for (int v : {ld.start, ld.end})
      if (c.ValidVertex(v)) vertexUsed[size_t(v)] = 1;
    for (int s : {ld.sidedef1, ld.sidedef2})
      if (c.ValidSide(s)) sideUsed[size_t(s)] = 1;
  }
  // The node builder's split points are vertexes of segments alone.
  for (int n = 0; n < TheLevel.NumSegs; n++)
    for (int v : {TheLevel.Segs[n].start, TheLevel.Segs[n].end})
      if (c.ValidVertex(v)) vertexUsed[size_t(v)] = 1;
  for (int n = 0; n < l.numSideDefs; n++)
    if (c.ValidSector(l.sideDefs[n].sector)) sectorUsed[size_t(l.sideDefs[n].sector)] = 1;
  for (int n = 0; n < l.numVertexes; n++)
    if (!vertexUsed[size_t(n)]) c.Add(ProblemCheck::UnusedVertex, {VertexObj(n)}, c.VertexAt(n));
  for (int n = 0; n < l.numSideDefs; n++)
    if (!sideUsed[size_t(n)]) c.Add(ProblemCheck::UnusedSide, {SideObj(n)});
  for (int n = 0; n < l.numSectors; n++)
    if (!sectorUsed[size_t(n)]) c.Add(ProblemCheck::UnusedSector, {SectorObj(n)});
}

// Whether the segment a-b has a point strictly inside the square of
// half-side r round (x, y): where a thing's box and a line overlap.
bool SegmentInBox(MapPoint a, MapPoint b, double x, double y, double r) {
  double t0 = 0, t1 = 1;
  const double d[2] = {double(b.x) - a.x, double(b.y) - a.y};
  const double from[2] = {double(a.x), double(a.y)};
  const double lo[2] = {x - r, y - r}, hi[2] = {x + r, y + r};
  for (int k = 0; k < 2; k++) {
    if (d[k] == 0) {
      if (from[k] <= lo[k] || from[k] >= hi[k]) return false;
      continue;
    }
    double ta = (lo[k] - from[k]) / d[k], tb = (hi[k] - from[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  return t0 < t1;
}

void CheckThingPlaces(Checker& c) {
  const LevelView& l = c.level;
  for (int n = 0; n < TheLevel.NumThings; n++) {
    const Thing& t = TheLevel.Things[n];
    if (SectorAtPoint(c.grid, l, t.xpos, t.ypos + RayNudge) < 0)
      c.Add(ProblemCheck::ThingOutside, {ThingObj(n)}, {t.xpos, t.ypos});
  }
  for (int n = 0; n < TheLevel.NumThings; n++) {
    const Thing& t = TheLevel.Things[n];
    if (!ThingIsActor(t.type)) continue;
    const int r = GetThingRadius(t.type);
    LinesNearBox(c.grid, t.xpos - r, t.ypos - r, t.xpos + r, t.ypos + r, c.near);
    for (int32_t m : c.near) {
      if (m >= l.numLineDefs) continue;
      const LineDef& ld = l.lineDefs[m];
      if (ld.sidedef2 != -1 && !(ld.flags1 & ImpassableFlag)) continue;
      MapPoint a, b;
      if (c.Ends(m, a, b) && SegmentInBox(a, b, t.xpos, t.ypos, r)) {
        c.Add(ProblemCheck::ThingInWall, {ThingObj(n), LineObj(m)}, {t.xpos, t.ypos});
        break;
      }
    }
  }
}

void CheckTagsAndKeys(Checker& c) {
  const LevelView& l = c.level;
  std::vector<bool> sectorTag(65536, false), lineTag(65536, false);
  for (int n = 0; n < l.numSectors; n++) sectorTag[uint16_t(l.sectors[n].tag)] = true;
  for (int n = 0; n < l.numLineDefs; n++) lineTag[uint16_t(l.lineDefs[n].tag)] = true;
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    if (ld.tag == 0 && Tagged.Holds(ld.flags2))
      c.Add(ProblemCheck::SpecialWithoutTag, {LineObj(n)}, c.Middle(n));
  }
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    if (ld.tag != 0 && !sectorTag[uint16_t(ld.tag)])
      c.Add(ProblemCheck::TagWithoutSector, {LineObj(n)}, c.Middle(n));
  }
  for (int n = 0; n < l.numSectors; n++) {
    const int16_t tag = l.sectors[n].tag;
    if (tag != 0 && !lineTag[uint16_t(tag)] && !InTable(BossDeathTags, tag))
      c.Add(ProblemCheck::SectorTagUnused, {SectorObj(n)}, c.SectorPlace(n));
  }
  // Keys on the level, and the sectors that hold a teleport landing.
  bool hasKey[std::size(LockedByColour)] = {};
  std::vector<bool> landing(size_t(std::max(l.numSectors, 0)), false);
  for (int n = 0; n < TheLevel.NumThings; n++) {
    const Thing& t = TheLevel.Things[n];
    for (size_t k = 0; k < std::size(LockedByColour); k++)
      if (t.type == LockedByColour[k].card || t.type == LockedByColour[k].skull) hasKey[k] = true;
    if (t.type == TeleportLanding)
      if (int s = SectorAtPoint(c.grid, l, t.xpos, t.ypos + RayNudge); s >= 0)
        landing[size_t(s)] = true;
  }
  for (int n = 0; n < l.numLineDefs; n++) {
    const int16_t special = l.lineDefs[n].flags2;
    if (special < 0 || special >= 256 || LockedColourOf[special] < 0) continue;
    if (!hasKey[size_t(LockedColourOf[special])])
      c.Add(ProblemCheck::LockedWithoutKey, {LineObj(n)}, c.Middle(n));
  }
  std::vector<bool> tagLanding(65536, false);
  for (int n = 0; n < l.numSectors; n++)
    if (landing[size_t(n)]) tagLanding[uint16_t(l.sectors[n].tag)] = true;
  for (int n = 0; n < l.numLineDefs; n++) {
    const LineDef& ld = l.lineDefs[n];
    if (Teleports.Holds(ld.flags2) && ld.tag != 0 && sectorTag[uint16_t(ld.tag)] &&
        !tagLanding[uint16_t(ld.tag)])
      c.Add(ProblemCheck::TeleportWithoutLanding, {LineObj(n)}, c.Middle(n));
  }
}

// The processors this program may run on.
size_t UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(CPU_COUNT(&set), 1));
  return std::max(std::thread::hardware_concurrency(), 1u);
}

// Runs the jobs side by side and returns when all have ended: this thread
// and one more for each further processor the program may use (no more
// than there are jobs) each take the next job not yet taken until none is
// left. A job that ends in an exception (a fatal error, where it unwinds)
// has it thrown again here, once all have ended. Where a thread cannot be
// started, the others take its share.
void RunSideBySide(std::initializer_list<std::function<void()>> jobs) {
  std::vector<std::exception_ptr> failed(jobs.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k = next++; k < jobs.size(); k = next++) {
      try {
        jobs.begin()[k]();
      } catch (...) {
        failed[k] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  const size_t helpers = std::min(UsableProcessors(), jobs.size()) - 1;
  for (size_t t = 0; t < helpers; t++) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads started take its share
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

// One pass over the lines for what the checks look up line by line: all of
// LevelFacts but the grid.
void FindLineFacts(LevelFacts& facts) {
  const Checker look(facts);
  facts.lineFacts.resize(size_t(facts.level.numLineDefs));
  facts.lineBoxes.resize(size_t(facts.level.numLineDefs));
  facts.sectorExtent.assign(size_t(facts.level.numSectors), Extent{});
  facts.lineOfSide.assign(size_t(facts.level.numSideDefs), -1);
  facts.lineOfSector.assign(size_t(facts.level.numSectors), -1);
  for (int n = 0; n < facts.level.numLineDefs; n++) {
    const LineDef& ld = facts.level.lineDefs[n];
    LineFacts& f = facts.lineFacts[size_t(n)];
    f.a = f.b = {0, 0};
    f.valid = look.Ends(n, f.a, f.b);
    f.front = look.SectorOfSide(ld.sidedef1);
    f.back = look.SectorOfSide(ld.sidedef2);
    facts.lineBoxes[size_t(n)] = {std::min(f.a.x, f.b.x), std::max(f.a.x, f.b.x),
                                  std::min(f.a.y, f.b.y), std::max(f.a.y, f.b.y),
                                  f.valid && !(f.a == f.b) ? n : -1};
    if (f.valid) {
      facts.linesExtent.Take(f.a);
      facts.linesExtent.Take(f.b);
    }
    if (f.valid)
      for (int s : {f.front, f.back})
        if (s >= 0) {
          facts.sectorExtent[size_t(s)].Take(f.a);
          facts.sectorExtent[size_t(s)].Take(f.b);
        }
    for (int side : {ld.sidedef1, ld.sidedef2})
      if (look.ValidSide(side) && facts.lineOfSide[size_t(side)] < 0)
        facts.lineOfSide[size_t(side)] = n;
    if (f.front >= 0 && facts.lineOfSector[size_t(f.front)] < 0)
      facts.lineOfSector[size_t(f.front)] = n;
  }
}

}  // namespace

ProblemKind KindOfCheck(ProblemCheck check) { return Checks[static_cast<size_t>(check)].kind; }

const char* ProblemText(ProblemCheck check) { return Checks[static_cast<size_t>(check)].text; }

std::vector<Problem> CheckLevel() {
  LevelFacts facts;
  LevelView& level = facts.level;
  level = ViewOfLoadedLevel();
  // Counts below 0 hold no records.
  level.numVertexes = std::max(level.numVertexes, 0);
  level.numLineDefs = std::max(level.numLineDefs, 0);
  level.numSideDefs = std::max(level.numSideDefs, 0);
  level.numSectors = std::max(level.numSectors, 0);
  // The grid, and what the checks look up line by line, side by side.
  RunSideBySide({[&] { FindLineFacts(facts); }, [&] { BuildLineGrid(facts.grid, level); }});

  // The checks in groups side by side, each group with its own list. Only
  // the nodes' group reads the level's files.
  Checker references(facts), names(facts), closing(facts), facing(facts);
  Checker crossingsLow(facts), crossingsHigh(facts), nodeCheck(facts), things(facts);
  std::vector<Crossing> low, high;
  // The crossings in two halves of the grid's cells, by the lines they list.
  const std::vector<uint32_t>& start = facts.grid.cellStart;
  const size_t cells = start.size() - 1;
  const size_t middle = std::min(
      cells,
      size_t(std::lower_bound(start.begin(), start.end(), start.back() / 2) - start.begin()));
  // The longest first, so that the last to start do not end last.
  RunSideBySide({[&] { CheckFacing(facing); },
                 [&] {
                   const std::vector<uint8_t> nodes = DerivedEntry(EntryNodes);
                   CheckNodes(nodeCheck, nodes);
                   CheckLimits(nodeCheck, nodes);
                 },
                 [&] {
                   CheckReferences(references);
                   CheckVertexes(references);
                   CheckTwoSidedFlag(references);
                   CheckMissingTextures(references);
                 },
                 [&] { low = FindCrossings(crossingsLow, 0, middle); },
                 [&] { high = FindCrossings(crossingsHigh, middle, cells); },
                 [&] {
                   CheckNames(names);
                   CheckThingTypes(names);
                   CheckUnused(names);
                 },
                 [&] {
                   CheckThingPlaces(things);
                   CheckTagsAndKeys(things);
                 },
                 [&] { CheckSectorsClose(closing); }});
  low.insert(low.end(), high.begin(), high.end());
  AddCrossings(crossingsLow, low);
  // Each check's problems come from one group, in the order it found them:
  // the sort below gives the same list whatever order the groups' lists are
  // joined in.
  Checker& c = references;
  for (Checker* group : {&names, &closing, &facing, &crossingsLow, &nodeCheck, &things})
    c.problems.insert(c.problems.end(), group->problems.begin(), group->problems.end());
  std::stable_sort(c.problems.begin(), c.problems.end(), [](const Problem& p, const Problem& q) {
    if (p.check != q.check) return p.check < q.check;
    for (int i = 0; i < 2; i++) {
      const int a = i < p.numObjects ? p.objects[i].number : -1;
      const int b = i < q.numObjects ? q.objects[i].number : -1;
      if (a != b) return a < b;
    }
    return false;
  });
  return c.problems;
}

ProblemCounts CountProblems(const std::vector<Problem>& problems) {
  ProblemCounts counts{0, 0};
  for (const Problem& p : problems)
    (p.kind == ProblemKind::Error ? counts.errors : counts.warnings)++;
  return counts;
}

const char* ProblemObjectName(RecordType type) {
  switch (type) {
    case RecordType::Thing:
      return "thing";
    case RecordType::LineDef:
      return "line";
    case RecordType::SideDef:
      return "side";
    case RecordType::Vertex:
      return "vertex";
    case RecordType::Seg:
      return "segment";
    case RecordType::SSector:
      return "sub-sector";
    case RecordType::Sector:
      return "sector";
  }
  return "object";
}

std::string ProblemLine(const Problem& p) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely of a text put in
  // front of a string.
  std::string line = p.kind == ProblemKind::Error ? "Error: " : "Warning: ";
  line += ProblemText(p.check);
  if (p.detail[0]) {
    line += ' ';
    line += p.detail;
  }
  for (int i = 0; i < p.numObjects; i++) {
    line += i == 0 ? " (" : ", ";
    line += ProblemObjectName(p.objects[i].type);
    line += ' ';
    line += std::to_string(p.objects[i].number);
  }
  if (p.numObjects > 0) line += ')';
  if (p.placed) {
    line += " at (";
    line += std::to_string(p.at.x);
    line += ", ";
    line += std::to_string(p.at.y);
    line += ')';
  }
  return line;
}

std::string ProblemCountsText(ProblemCounts counts) {
  auto count = [](int n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
  };
  return count(counts.errors, "error") + ", " + count(counts.warnings, "warning");
}
