// Reshaping the level: lines flipped, vertexes merged, and vertexes, lines
// and sectors deleted with what they joined put together again; the records
// left unused afterwards removed and every reference renumbered.
//
// Each operation checks everything it needs first and plans the level as it
// will be: copies of the lines, sides and segments, changed as the operation
// needs, and the lines it drops. A refusal has changed nothing. The plan is
// then committed through the level-edit layer in one order: the lines it
// drops, then the sides, sectors and vertexes nothing uses any more, each
// array from its highest index down, and only then the records that change,
// at their final indices. The undo history reads a changed record at its
// index when the step ends, so no record may move after it changed.
//
// Segments are the node builder's: a vertex that a segment of a line kept
// names counts as used (the builder's split points are vertexes only
// segments name), and the segments' numbers follow the renumbering. A
// segment of a line that goes names line -1, and a vertex that goes -1,
// until the next save builds the nodes again.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "level/edit.h"
#include "level/level.h"
#include "level/linegrid.h"
#include "level/shapes.h"
#include "level/undo.h"

namespace {

constexpr int16_t ImpassableFlag = 1, TwoSidedFlag = 4;

// Opens an undo step unless one is open, and closes the step it opened.
class StepScope {
 public:
  StepScope() : opened_(!UndoStepOpen()) {
    if (opened_) BeginUndoStep();
  }
  ~StepScope() {
    if (opened_) EndUndoStep();
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  bool opened_;
};

bool ValidVertex(int v) { return v >= 0 && v < TheLevel.NumVertexes; }
bool ValidLine(int l) { return l >= 0 && l < TheLevel.NumLineDefs; }
bool ValidSector(int s) { return s >= 0 && s < TheLevel.NumSectors; }

MapPoint PointOf(int v) { return {TheLevel.Vertexes[v].x, TheLevel.Vertexes[v].y}; }

// A side number a line may hold: none (-1), or a side whose sector exists.
bool SoundSide(int side) {
  if (side == -1) return true;
  return side >= 0 && side < TheLevel.NumSideDefs && ValidSector(TheLevel.SideDefs[side].sector);
}

// A line an operation may use: its vertexes exist and differ, it has a front
// side, and its sides and their sectors exist.
bool SoundLine(const LineDef& ld) {
  return ValidVertex(ld.start) && ValidVertex(ld.end) && ld.start != ld.end && ld.sidedef1 >= 0 &&
         SoundSide(ld.sidedef1) && SoundSide(ld.sidedef2);
}

int SectorOfSide(int side) { return side >= 0 ? TheLevel.SideDefs[side].sector : -1; }

// The vertex at the other end of a line from `v`.
int OtherEnd(const LineDef& ld, int v) { return ld.start == v ? ld.end : ld.start; }

// Whether a texture field names a texture ("-" and an empty name do not).
bool NamesTexture(const char (&name)[8]) {
  return name[0] != '\0' && !(name[0] == '-' && name[1] == '\0');
}

void SetTexture(char (&field)[8], const char* name) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name, std::min(std::strlen(name), sizeof field));
}

void CopyTexture(char (&field)[8], const char (&from)[8]) {
  std::memcpy(field, from, sizeof field);
}

// A side that faced a wall now faces an opening: its wall texture moves to
// its upper and lower textures where they name none, and the opening shows
// no middle texture.
void OpenSide(SideDef& side) {
  if (!NamesTexture(side.tex3)) return;
  if (!NamesTexture(side.tex1)) CopyTexture(side.tex1, side.tex3);
  if (!NamesTexture(side.tex2)) CopyTexture(side.tex2, side.tex3);
  SetTexture(side.tex3, "-");
}

// A side that faced an opening now faces a wall: the wall shows its upper
// texture, or else its lower one, or else the new wall texture.
void CloseSide(SideDef& side) {
  if (NamesTexture(side.tex1))
    CopyTexture(side.tex3, side.tex1);
  else if (NamesTexture(side.tex2))
    CopyTexture(side.tex3, side.tex2);
  else
    SetTexture(side.tex3, NewWallTexture);
}

// The level as an operation leaves it, before the unused records go.
struct Plan {
  std::vector<LineDef> lines;
  std::vector<bool> dropLine;
  std::vector<SideDef> sides;
  std::vector<Seg> segs;
};

template <class T>
std::vector<T> CopyOf(const T* records, int16_t count) {
  return count > 0 ? std::vector<T>(records, records + count) : std::vector<T>();
}

Plan PlanOfLevel() {
  Plan p;
  p.lines = CopyOf(TheLevel.LineDefs, TheLevel.NumLineDefs);
  p.dropLine.assign(p.lines.size(), false);
  p.sides = CopyOf(TheLevel.SideDefs, TheLevel.NumSideDefs);
  p.segs = CopyOf(TheLevel.Segs, TheLevel.NumSegs);
  return p;
}

// New numbers of the records kept, -1 for those that go.
std::vector<int> Numbering(const std::vector<bool>& kept) {
  std::vector<int> map(kept.size(), -1);
  int next = 0;
  for (size_t n = 0; n < kept.size(); n++)
    if (kept[n]) map[n] = next++;
  return map;
}

// A reference renumbered; one that names no record (out of range, or -1) is
// left as it is.
int16_t Renumbered(int16_t ref, const std::vector<int>& map) {
  if (ref < 0 || static_cast<size_t>(ref) >= map.size()) return ref;
  return static_cast<int16_t>(map[static_cast<size_t>(ref)]);
}

void Mark(std::vector<bool>& used, int16_t ref) {
  if (ref >= 0 && static_cast<size_t>(ref) < used.size()) used[static_cast<size_t>(ref)] = true;
}

template <class T>
void RemoveUnmarked(const std::vector<bool>& kept) {
  for (size_t n = kept.size(); n-- > 0;)
    if (!kept[n]) RemoveRecord<T>(static_cast<int>(n));
}

template <class T>
void ChangeIfDifferent(int index, const T& record, const T* now) {
  if (std::memcmp(&now[index], &record, sizeof(T)) != 0) ChangeRecord(index, record);
}

// Puts the plan in the level: see the order at the top of this file.
void Commit(const Plan& p) {
  std::vector<bool> lineKept(p.lines.size()), sideUsed(p.sides.size());
  std::vector<bool> sectorUsed(static_cast<size_t>(std::max<int16_t>(TheLevel.NumSectors, 0)));
  std::vector<bool> vertexUsed(static_cast<size_t>(std::max<int16_t>(TheLevel.NumVertexes, 0)));
  for (size_t n = 0; n < p.lines.size(); n++) {
    if (p.dropLine[n]) continue;
    lineKept[n] = true;
    Mark(sideUsed, p.lines[n].sidedef1);
    Mark(sideUsed, p.lines[n].sidedef2);
    Mark(vertexUsed, p.lines[n].start);
    Mark(vertexUsed, p.lines[n].end);
  }
  for (size_t n = 0; n < p.sides.size(); n++)
    if (sideUsed[n]) Mark(sectorUsed, p.sides[n].sector);
  for (const Seg& seg : p.segs)
    if (seg.linedef >= 0 && static_cast<size_t>(seg.linedef) < lineKept.size() &&
        lineKept[static_cast<size_t>(seg.linedef)]) {
      Mark(vertexUsed, seg.start);
      Mark(vertexUsed, seg.end);
    }
  const std::vector<int> lineMap = Numbering(lineKept), sideMap = Numbering(sideUsed);
  const std::vector<int> sectorMap = Numbering(sectorUsed), vertexMap = Numbering(vertexUsed);

  RemoveUnmarked<LineDef>(lineKept);
  RemoveUnmarked<SideDef>(sideUsed);
  RemoveUnmarked<Sector>(sectorUsed);
  RemoveUnmarked<Vertex>(vertexUsed);

  for (size_t n = 0; n < p.lines.size(); n++) {
    if (!lineKept[n]) continue;
    LineDef ld = p.lines[n];
    ld.start = Renumbered(ld.start, vertexMap);
    ld.end = Renumbered(ld.end, vertexMap);
    ld.sidedef1 = Renumbered(ld.sidedef1, sideMap);
    ld.sidedef2 = Renumbered(ld.sidedef2, sideMap);
    ChangeIfDifferent(lineMap[n], ld, TheLevel.LineDefs);
  }
  for (size_t n = 0; n < p.sides.size(); n++) {
    if (!sideUsed[n]) continue;
    SideDef sd = p.sides[n];
    sd.sector = Renumbered(sd.sector, sectorMap);
    ChangeIfDifferent(sideMap[n], sd, TheLevel.SideDefs);
  }
  for (size_t n = 0; n < p.segs.size(); n++) {
    Seg seg = p.segs[n];
    seg.start = Renumbered(seg.start, vertexMap);
    seg.end = Renumbered(seg.end, vertexMap);
    seg.linedef = Renumbered(seg.linedef, lineMap);
    ChangeIfDifferent(static_cast<int>(n), seg, TheLevel.Segs);
  }
}

// Whether the line `other` meets the segment a-b at most at a common end.
bool MeetsOnlyAtEnds(int other, MapPoint a, MapPoint b) {
  const LineDef& ld = TheLevel.LineDefs[other];
  if (!ValidVertex(ld.start) || !ValidVertex(ld.end) || ld.start == ld.end) return true;
  const SegmentMeet meet = HowSegmentsMeet(a, b, PointOf(ld.start), PointOf(ld.end));
  return meet == SegmentMeet::Apart || meet == SegmentMeet::AtEnds;
}

// The lines that name vertex `v`, by a pass over the lines' numbers (a
// reference, not a place: a line whose other vertex is out of range is in
// no grid). False when one of them cannot be used.
bool LinesOfVertex(int v, std::vector<int>& lines) {
  lines.clear();
  for (int n = 0; n < TheLevel.NumLineDefs; n++) {
    const LineDef& ld = TheLevel.LineDefs[n];
    if (ld.start != v && ld.end != v) continue;
    if (!SoundLine(ld)) return false;
    lines.push_back(n);
  }
  return true;
}

void ReplaceVertex(LineDef& ld, int from, int to) {
  if (ld.start == from) ld.start = static_cast<int16_t>(to);
  if (ld.end == from) ld.end = static_cast<int16_t>(to);
}

void ReplaceSegVertex(std::vector<Seg>& segs, int from, int to) {
  for (Seg& seg : segs) {
    if (seg.start == from) seg.start = static_cast<int16_t>(to);
    if (seg.end == from) seg.end = static_cast<int16_t>(to);
  }
}

// Line `gone`, moved so that it joins the same two vertexes as line `kept`,
// becomes one line with it: `kept` keeps its record and its sides, and takes
// the side of `gone` that faces the way its own missing side would; a line
// that so gets a second side becomes two-sided.
void MergeLines(Plan& p, int kept, int gone) {
  LineDef& k = p.lines[static_cast<size_t>(kept)];
  const LineDef& g = p.lines[static_cast<size_t>(gone)];
  p.dropLine[static_cast<size_t>(gone)] = true;
  if (k.sidedef2 >= 0) return;
  const bool sameWay = g.start == k.start;
  const int16_t back = sameWay ? g.sidedef2 : g.sidedef1;
  if (back < 0) return;
  k.sidedef2 = back;
  k.flags1 = static_cast<int16_t>((k.flags1 | TwoSidedFlag) & ~ImpassableFlag);
  OpenSide(p.sides[static_cast<size_t>(k.sidedef1)]);
  if (g.sidedef2 < 0) OpenSide(p.sides[static_cast<size_t>(back)]);
}

}  // namespace

bool FlipLineDef(int line) {
  if (!ValidLine(line)) return false;
  LineDef ld = TheLevel.LineDefs[line];
  if (!SoundLine(ld) || ld.sidedef2 < 0) return false;
  std::swap(ld.start, ld.end);
  std::swap(ld.sidedef1, ld.sidedef2);
  StepScope step;
  ChangeRecord(line, ld);
  return true;
}

bool MergeVertexes(int vertex, int onto) {
  if (!ValidVertex(vertex) || !ValidVertex(onto) || vertex == onto) return false;
  std::vector<int> moved, atOnto;
  if (!LinesOfVertex(vertex, moved) || !LinesOfVertex(onto, atOnto)) return false;
  Plan p = PlanOfLevel();
  const MapPoint to = PointOf(onto);
  // The lines between the two vanish; the others of `vertex` move to `onto`.
  std::erase_if(moved, [&](int l) {
    const bool between = OtherEnd(p.lines[size_t(l)], vertex) == onto;
    if (between) p.dropLine[size_t(l)] = true;
    return between;
  });
  LineGrid grid;
  BuildLineGrid(grid, ViewOfLoadedLevel());
  std::vector<int32_t> near;
  std::vector<std::pair<int, int>> merges;  // moved line, line it becomes
  for (int m : moved) {
    const int w = OtherEnd(p.lines[size_t(m)], vertex);
    const MapPoint far = PointOf(w);
    if (far == to) return false;  // it would have no length
    const auto same = std::find_if(atOnto.begin(), atOnto.end(), [&](int e) {
      return !p.dropLine[size_t(e)] && OtherEnd(p.lines[size_t(e)], onto) == w;
    });
    if (same != atOnto.end()) {
      merges.push_back({m, *same});
      continue;
    }
    LinesNearSegment(grid, to, far, near);
    for (int32_t c : near) {
      if (p.dropLine[size_t(c)] || std::find(moved.begin(), moved.end(), c) != moved.end())
        continue;
      if (!MeetsOnlyAtEnds(c, to, far)) return false;
    }
    // The moved lines against each other: they all start at `onto` now.
    for (int m2 : moved)
      if (m2 != m) {
        const MapPoint far2 = PointOf(OtherEnd(p.lines[size_t(m2)], vertex));
        if (HowSegmentsMeet(to, far, to, far2) != SegmentMeet::AtEnds) return false;
      }
  }
  for (int m : moved) ReplaceVertex(p.lines[size_t(m)], vertex, onto);
  for (const auto& [m, e] : merges) MergeLines(p, e, m);
  ReplaceSegVertex(p.segs, vertex, onto);
  StepScope step;
  Commit(p);
  return true;
}

bool DeleteVertexJoining(int vertex) {
  if (!ValidVertex(vertex)) return false;
  std::vector<int> lines;
  if (!LinesOfVertex(vertex, lines)) return false;
  Plan p = PlanOfLevel();
  if (lines.size() == 2) {
    // The first line runs on to the far end of the second, which goes.
    const int a = lines[0], b = lines[1];
    const int u = OtherEnd(p.lines[size_t(a)], vertex), w = OtherEnd(p.lines[size_t(b)], vertex);
    const MapPoint from = PointOf(u), to = PointOf(w);
    if (u == w || from == to) return false;
    // The joined line may cross no line, nor run along one (a line already
    // joining the two ends included).
    LineGrid grid;
    BuildLineGrid(grid, ViewOfLoadedLevel());
    std::vector<int32_t> near;
    LinesNearSegment(grid, from, to, near);
    for (int32_t c : near)
      if (c != a && c != b && !MeetsOnlyAtEnds(c, from, to)) return false;
    ReplaceVertex(p.lines[size_t(a)], vertex, w);
    p.dropLine[size_t(b)] = true;
  } else {
    for (int l : lines) p.dropLine[size_t(l)] = true;
  }
  ReplaceSegVertex(p.segs, vertex, -1);
  StepScope step;
  Commit(p);
  return true;
}

bool DeleteLineDefJoining(int line) {
  if (!ValidLine(line)) return false;
  const LineDef ld = TheLevel.LineDefs[line];
  if (!SoundLine(ld)) return false;
  Plan p = PlanOfLevel();
  p.dropLine[size_t(line)] = true;
  const int front = SectorOfSide(ld.sidedef1), back = SectorOfSide(ld.sidedef2);
  if (back >= 0 && back != front)
    for (SideDef& sd : p.sides)
      if (sd.sector == back) sd.sector = static_cast<int16_t>(front);
  StepScope step;
  Commit(p);
  return true;
}

bool DeleteSectorJoining(int sector) {
  if (!ValidSector(sector)) return false;
  Plan p = PlanOfLevel();
  auto inSector = [&](int side) {
    return side >= 0 && side < TheLevel.NumSideDefs && TheLevel.SideDefs[side].sector == sector;
  };
  for (size_t n = 0; n < p.lines.size(); n++) {
    LineDef& ld = p.lines[n];
    const bool front = inSector(ld.sidedef1), back = inSector(ld.sidedef2);
    if (!front && !back) continue;
    if (!SoundLine(ld)) return false;
    if (ld.sidedef2 < 0 || (front && back)) {
      p.dropLine[n] = true;
      continue;
    }
    // A line shared with another sector: a wall of that sector now, its
    // front facing it.
    if (front) {
      std::swap(ld.start, ld.end);
      ld.sidedef1 = ld.sidedef2;
    }
    ld.sidedef2 = -1;
    ld.flags1 = static_cast<int16_t>((ld.flags1 | ImpassableFlag) & ~TwoSidedFlag);
    CloseSide(p.sides[size_t(ld.sidedef1)]);
  }
  StepScope step;
  Commit(p);
  return true;
}

void RemoveUnusedRecords() {
  StepScope step;
  Commit(PlanOfLevel());
}
