// Drawing new lines into the level: the drawn segments are put into the
// planar graph of the level's lines (split where they cross or touch lines,
// merged where they run along one), the areas they close are traced as faces
// of that graph, and the sides and sectors follow from the faces.
//
// An operation works in two passes. The first works everything out on a
// model of its own (the level's records stay as they are): the pieces of
// the drawing and of the lines it splits, the faces they bound and the
// sector of each face. The second checks the record counts and only then
// writes the records through the level-edit layer, as one undo step, in an
// order that depends on the geometry alone (so a shape drawn either way
// round gives the same records).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "level/edit.h"
#include "level/level.h"
#include "level/shapes.h"
#include "level/textures.h"
#include "level/undo.h"

namespace {

constexpr int16_t ImpassableFlag = 1, TwoSidedFlag = 4;

MapPoint PointOf(const Vertex& v) { return {v.x, v.y}; }

bool InMapRange(MapPoint p) {
  return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
}

uint64_t PositionKey(MapPoint p) {
  return (uint64_t(uint32_t(p.x)) << 32) | uint64_t(uint32_t(p.y));
}

bool LessPoint(MapPoint a, MapPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }

void SetName(char (&field)[8], const char* name) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name, std::min(std::strlen(name), sizeof field));
}

bool NameIs(const char (&field)[8], const char* name) {
  return std::strncmp(field, name, sizeof field) == 0;
}

// `name` when the list holds it (or when there is no list), else the list's
// first name that is not "-".
const char* NameFromList(const char* name, const PicName* list, int count) {
  if (!list || count <= 0) return name;
  for (int i = 0; i < count; i++)
    if (NameIs(list[i].name, name)) return name;
  for (int i = 0; i < count; i++)
    if (!NameIs(list[i].name, "-")) {
      static char first[9];
      std::memcpy(first, list[i].name, 8);
      first[8] = '\0';
      return first;
    }
  return name;
}

// The texture of a new wall: STARTAN3, or the first wall texture when the
// master directory has none of that name.
void WallTextureName(char (&field)[8]) {
  SetName(field, NameFromList(NewWallTexture, WallTextures, NumWallTextures));
}

int16_t RoundedLength(MapPoint a, MapPoint b) {
  const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
  return static_cast<int16_t>(std::lround(len));
}

int16_t Advanced(int16_t offset, int16_t by) {
  return static_cast<int16_t>(static_cast<uint16_t>(offset + by));
}

bool SideInRange(int side) { return side == -1 || (side >= 0 && side < TheLevel.NumSideDefs); }

// A side the drawing can change: none, or one whose sector exists.
bool SideUsable(int side) {
  if (side == -1) return true;
  if (!SideInRange(side)) return false;
  const int sector = TheLevel.SideDefs[side].sector;
  return sector >= 0 && sector < TheLevel.NumSectors;
}

bool LineUsable(int line) {
  if (line < 0 || line >= TheLevel.NumLineDefs) return false;
  const LineDef& ld = TheLevel.LineDefs[line];
  return ld.start >= 0 && ld.start < TheLevel.NumVertexes && ld.end >= 0 &&
         ld.end < TheLevel.NumVertexes && ld.start != ld.end;
}

// Splits line `line` at vertex `vertex` (not one of its ends): the line
// keeps the part from its start, a new line takes the rest with copies of
// its sides. Offsets advance so that the textures run on across the split:
// the new front by the first part's length, the kept back by the second
// part's (the back runs from end to start). Gives the new line.
int SplitLineAtVertex(int line, int vertex) {
  const LineDef old = TheLevel.LineDefs[line];
  const MapPoint a = PointOf(TheLevel.Vertexes[old.start]);
  const MapPoint m = PointOf(TheLevel.Vertexes[vertex]);
  const MapPoint b = PointOf(TheLevel.Vertexes[old.end]);
  const int16_t firstLength = RoundedLength(a, m), secondLength = RoundedLength(m, b);
  LineDef second = old;
  second.start = static_cast<int16_t>(vertex);
  if (old.sidedef1 >= 0) {
    SideDef front = TheLevel.SideDefs[old.sidedef1];
    front.xoff = Advanced(front.xoff, firstLength);
    second.sidedef1 = static_cast<int16_t>(AddRecord(front));
  }
  if (old.sidedef2 >= 0) {
    const SideDef back = TheLevel.SideDefs[old.sidedef2];
    second.sidedef2 = static_cast<int16_t>(AddRecord(back));
    SideDef kept = back;
    kept.xoff = Advanced(kept.xoff, secondLength);
    ChangeRecord(old.sidedef2, kept);
  }
  LineDef first = old;
  first.end = static_cast<int16_t>(vertex);
  ChangeRecord(line, first);
  return AddRecord(second);
}

// ---- The model of one operation ----

// A piece of the graph that is not a line of the level as it is: a drawn
// piece (`line` -1) or a part of a level line the drawing splits, running
// the line's way. A part that lies along its line as it was (`inPlace`)
// meets nothing the line did not, and needs no search of its own.
struct Piece {
  int32_t v0, v1;
  int32_t line;
  bool alive;
  bool inPlace;
};

// Exact orientation sort of directions round a vertex: anticlockwise from
// the +x axis.
bool AngleBefore(MapPoint da, MapPoint db) {
  const int ha = (da.y < 0 || (da.y == 0 && da.x < 0)) ? 1 : 0;
  const int hb = (db.y < 0 || (db.y == 0 && db.x < 0)) ? 1 : 0;
  if (ha != hb) return ha < hb;
  return Orient({0, 0}, da, db) > 0;
}

struct Walk {
  int64_t area2 = 0;                    // twice the signed area, negative round an area
  int32_t existing = -1;                // a half-edge along a level line
  int32_t drawn = -1;                   // a half-edge of the drawing
  int32_t sectorBefore = -1;            // the sector it lay in before
  int32_t sector = -1;                  // the sector it gets; -1 the void
  int32_t newSector = -1;               // index among the new sectors, -1 when not new
  int32_t firstFaced = -1;              // the sector its first level line faces
  bool oneFaced = true;                 // its level lines all face that one
  bool broken = false;                  // a level line's side is out of range
  MapPoint keyFrom{0, 0}, keyTo{0, 0};  // its least half-edge, for ordering
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::vector<int32_t> halfEdges;
};

// The grid of the level's lines, kept from one operation to the next while
// the lines and vertexes stay as they were: the editor asks
// DrawingClosesArea at every point of a drawing, and a grid over the
// largest level takes longer to build than the rest of the question.
struct GridCache {
  LineGrid grid;
  uint64_t key = 0;
  bool built = false;
};

// A hash of what the grid is built from: the vertexes' positions and the
// lines' vertexes.
uint64_t ShapeKey(const LevelView& l) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(uint64_t(uint32_t(l.numVertexes)) << 32 | uint32_t(l.numLineDefs));
  for (int v = 0; v < l.numVertexes; v++)
    mix(uint64_t(uint16_t(l.vertexes[v].x)) << 16 | uint16_t(l.vertexes[v].y));
  for (int i = 0; i < l.numLineDefs; i++)
    mix(uint64_t(uint16_t(l.lineDefs[i].start)) << 16 | uint16_t(l.lineDefs[i].end));
  return h;
}

// The grid of the loaded level's lines, built when they changed.
LineGrid& GridOfLevel(const LevelView& l) {
  static GridCache cache;
  const uint64_t key = ShapeKey(l);
  if (!cache.built || cache.key != key) {
    BuildLineGrid(cache.grid, l);
    cache.key = key;
    cache.built = true;
  }
  cache.grid.added.clear();
  return cache.grid;
}

struct Model {
  LevelView level = ViewOfLoadedLevel();
  // The level's grid, with the pieces added while the model is worked out;
  // they are taken off again when it ends.
  LineGrid& grid = GridOfLevel(level);
  ~Model() { grid.added.clear(); }
  int baseVertexes = 0, baseLines = 0;
  std::vector<MapPoint> added;  // new vertexes, numbered from baseVertexes
  std::unordered_map<uint64_t, int32_t> vertexAt;
  int32_t knownMinX = 0, knownMinY = 0, knownMaxX = 0, knownMaxY = 0;
  std::vector<Piece> pieces;     // in the grid as baseLines + index
  std::vector<uint8_t> claimed;  // level lines replaced by pieces
  std::vector<int32_t> queue;
  std::vector<int32_t> near;
  bool refused = false;
  long budget = 0;

  MapPoint At(int32_t v) const {
    return v < baseVertexes ? PointOf(level.vertexes[v]) : added[size_t(v - baseVertexes)];
  }
  void EdgeEnds(int32_t id, int32_t& v0, int32_t& v1) const {
    if (id < baseLines) {
      v0 = level.lineDefs[id].start;
      v1 = level.lineDefs[id].end;
    } else {
      v0 = pieces[size_t(id - baseLines)].v0;
      v1 = pieces[size_t(id - baseLines)].v1;
    }
  }
  // The level line an edge is (part of), -1 for a drawn piece.
  int32_t LineOf(int32_t id) const {
    return id < baseLines ? id : pieces[size_t(id - baseLines)].line;
  }
  bool EdgeLive(int32_t id) const {
    if (id < baseLines) return !claimed[size_t(id)] && LineUsable(id);
    return pieces[size_t(id - baseLines)].alive;
  }
};

void StartModel(Model& m, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  m.baseVertexes = m.level.numVertexes;
  m.baseLines = m.level.numLineDefs;
  m.claimed.assign(size_t(std::max(m.baseLines, 0)), 0);
  // The vertexes by position where the drawing can put one: its box, with
  // a margin for rounding.
  m.knownMinX = minX - 8, m.knownMinY = minY - 8, m.knownMaxX = maxX + 8, m.knownMaxY = maxY + 8;
  for (int v = 0; v < m.baseVertexes; v++) {
    const MapPoint p = PointOf(m.level.vertexes[v]);
    if (p.x >= m.knownMinX && p.x <= m.knownMaxX && p.y >= m.knownMinY && p.y <= m.knownMaxY)
      m.vertexAt.emplace(PositionKey(p), v);
  }
}

int32_t FindVertex(Model& m, MapPoint p) {
  if (p.x < m.knownMinX || p.x > m.knownMaxX || p.y < m.knownMinY || p.y > m.knownMaxY) {
    for (int v = 0; v < m.baseVertexes; v++)
      if (PointOf(m.level.vertexes[v]) == p) return v;
    for (size_t i = 0; i < m.added.size(); i++)
      if (m.added[i] == p) return m.baseVertexes + int32_t(i);
    return -1;
  }
  auto it = m.vertexAt.find(PositionKey(p));
  return it == m.vertexAt.end() ? -1 : it->second;
}

int32_t NewVertex(Model& m, MapPoint p) {
  const int32_t id = m.baseVertexes + int32_t(m.added.size());
  m.added.push_back(p);
  m.vertexAt.emplace(PositionKey(p), id);
  return id;
}

// The vertex at `p`, made when there is none. With `snap`, a vertex within
// one unit either way is used instead (the nearest, then the least).
int32_t VertexFor(Model& m, MapPoint p, bool snap) {
  if (int32_t v = FindVertex(m, p); v >= 0) return v;
  if (snap) {
    int32_t best = -1;
    int bestDist = 3;
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        const int32_t v = FindVertex(m, {p.x + dx, p.y + dy});
        const int dist = dx * dx + dy * dy;
        if (v >= 0 && dist < bestDist) best = v, bestDist = dist;
      }
    if (best >= 0) return best;
  }
  return NewVertex(m, p);
}

// Adds a piece; one not in place is searched for what it meets.
int32_t AddPiece(Model& m, int32_t v0, int32_t v1, int32_t line, bool inPlace) {
  const int32_t index = int32_t(m.pieces.size());
  m.pieces.push_back({v0, v1, line, true, inPlace});
  AddLineToGrid(m.grid, m.baseLines + index, m.At(v0), m.At(v1));
  if (!inPlace) m.queue.push_back(index);
  return index;
}

// Splits edge `id` (a level line or a piece) at vertex `w`, not one of its
// ends. The halves are in place when the edge was and `w` lies on it;
// otherwise (a drawn piece, or a line that bends through `w`) they are
// searched again.
void SplitEdge(Model& m, int32_t id, int32_t w) {
  int32_t v0, v1;
  m.EdgeEnds(id, v0, v1);
  const bool bent = !OnSegment(m.At(w), m.At(v0), m.At(v1));
  const int32_t line = m.LineOf(id);
  bool inPlace = !bent && line >= 0;
  if (id < m.baseLines) {
    m.claimed[size_t(id)] = 1;
  } else {
    m.pieces[size_t(id - m.baseLines)].alive = false;
    inPlace = inPlace && m.pieces[size_t(id - m.baseLines)].inPlace;
  }
  AddPiece(m, v0, w, line, inPlace);
  AddPiece(m, w, v1, line, inPlace);
  if (--m.budget < 0) m.refused = true;
}

// The crossing of two edges worked out the same whichever way round they
// are given, so that the rounding does not depend on the drawing's order.
MapPoint CanonicalCrossing(MapPoint a, MapPoint b, MapPoint c, MapPoint d) {
  if (LessPoint(b, a)) std::swap(a, b);
  if (LessPoint(d, c)) std::swap(c, d);
  if (LessPoint(c, a) || (c == a && LessPoint(d, b))) std::swap(a, c), std::swap(b, d);
  return CrossingPoint(a, b, c, d);
}

// Fits piece `index` into the graph: splits it and the edges it meets until
// it meets each only at shared ends, or drops it when it is the same as
// another edge.
void SettlePiece(Model& m, int32_t index) {
  const int32_t self = m.baseLines + index;
  for (bool again = true; again && !m.refused;) {
    again = false;
    const Piece e = m.pieces[size_t(index)];
    if (!e.alive) return;
    const MapPoint a = m.At(e.v0), b = m.At(e.v1);
    LinesNearSegment(m.grid, a, b, m.near);
    const std::vector<int32_t> candidates = m.near;
    for (int32_t f : candidates) {
      if (f == self || !m.EdgeLive(f)) continue;
      int32_t f0, f1;
      m.EdgeEnds(f, f0, f1);
      if ((f0 == e.v0 && f1 == e.v1) || (f0 == e.v1 && f1 == e.v0)) {
        // The same two vertexes: the drawn one goes.
        if (e.line < 0) {
          m.pieces[size_t(index)].alive = false;
          return;
        }
        if (m.LineOf(f) < 0) {
          m.pieces[size_t(f - m.baseLines)].alive = false;
          continue;
        }
        m.refused = true;  // two level lines would join the same vertexes
        return;
      }
      const MapPoint c = m.At(f0), d = m.At(f1);
      const SegmentMeet meet = HowSegmentsMeet(a, b, c, d);
      if (meet == SegmentMeet::Apart || meet == SegmentMeet::AtEnds) continue;
      if (meet == SegmentMeet::Cross) {
        const int32_t w = VertexFor(m, CanonicalCrossing(a, b, c, d), true);
        if (w != f0 && w != f1) SplitEdge(m, f, w);
        if (w != e.v0 && w != e.v1) {
          SplitEdge(m, self, w);
          return;
        }
        again = true;
        break;
      }
      // Touch or overlap: an end of one lies inside the other.
      auto inside = [](MapPoint p, MapPoint s, MapPoint t) {
        return p != s && p != t && OnSegment(p, s, t);
      };
      if (inside(c, a, b)) {
        SplitEdge(m, self, f0);
        return;
      }
      if (inside(d, a, b)) {
        SplitEdge(m, self, f1);
        return;
      }
      if (inside(a, c, d)) {
        SplitEdge(m, f, e.v0);
      } else if (inside(b, c, d)) {
        SplitEdge(m, f, e.v1);
      } else {
        continue;
      }
      again = true;
      break;
    }
  }
}

void SettleAll(Model& m) {
  while (!m.queue.empty() && !m.refused) {
    const int32_t index = m.queue.back();
    m.queue.pop_back();
    SettlePiece(m, index);
  }
}

// Where each drawing point is: its vertex id in the model, -1 when refused.
bool PlacePoints(Model& m, std::span<const DrawPoint> points, std::vector<int32_t>& ids) {
  ids.clear();
  for (const DrawPoint& p : points) {
    if (p.vertex >= 0) {
      if (p.vertex >= m.baseVertexes) return false;
      ids.push_back(p.vertex);
      continue;
    }
    if (p.line >= 0 && !LineUsable(p.line)) return false;
    const int32_t v = VertexFor(m, p.at, false);
    ids.push_back(v);
    if (p.line < 0) continue;
    // The line bends through the point when it does not lie on it; when it
    // does, settling the drawing splits it there.
    int32_t id = p.line;
    if (m.claimed[size_t(p.line)]) {
      // An earlier point split it already: its piece nearest the point.
      double best = 1e300;
      id = -1;
      for (size_t i = 0; i < m.pieces.size(); i++) {
        const Piece& q = m.pieces[i];
        if (!q.alive || q.line != p.line) continue;
        const double dist = DistanceToSegment(p.at.x, p.at.y, m.At(q.v0), m.At(q.v1));
        if (dist < best) best = dist, id = m.baseLines + int32_t(i);
      }
      if (id < 0) return false;
    }
    int32_t v0, v1;
    m.EdgeEnds(id, v0, v1);
    if (v != v0 && v != v1 && !OnSegment(p.at, m.At(v0), m.At(v1))) SplitEdge(m, id, v);
  }
  return true;
}

// Builds the model of drawing `points`: the pieces of the drawing and of
// the lines it splits, settled into a planar graph. False when refused.
bool ModelDrawing(Model& m, std::span<const DrawPoint> points) {
  if (points.size() < 2) return false;
  int32_t minX = points[0].at.x, minY = points[0].at.y, maxX = minX, maxY = minY;
  for (const DrawPoint& p : points) {
    if (!InMapRange(p.at)) return false;
    minX = std::min(minX, p.at.x), maxX = std::max(maxX, p.at.x);
    minY = std::min(minY, p.at.y), maxY = std::max(maxY, p.at.y);
  }
  StartModel(m, minX, minY, maxX, maxY);
  m.budget = 64L * long(points.size()) + 4L * long(m.baseLines) + 1024;
  std::vector<int32_t> ids;
  if (!PlacePoints(m, points, ids)) return false;
  // A vertex's own position counts, not the one the editor passed.
  const bool closed = points.front().at == points.back().at || ids.front() == ids.back();
  if (closed) ids.back() = ids.front();
  for (size_t i = 0; i + 1 < ids.size(); i++)
    if (ids[i] != ids[i + 1]) AddPiece(m, ids[i], ids[i + 1], -1, false);
  SettleAll(m);
  return !m.refused;
}

// ---- Union of vertexes, for telling whether a drawing closes an area ----

int32_t Root(std::vector<int32_t>& parent, int32_t v) {
  while (parent[size_t(v)] != v) {
    parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
    v = parent[size_t(v)];
  }
  return v;
}

// ---- Faces ----

struct Faces {
  std::vector<uint32_t> start;  // per vertex, into out
  std::vector<int32_t> out;     // half-edges leaving each vertex
  std::vector<int32_t> head;    // per half-edge, the vertex it runs to
  std::vector<uint8_t> sorted;  // per vertex: out sorted by angle
  std::vector<int32_t> walkOf;  // per half-edge, -1 not walked
  std::vector<Walk> walks;
};

// Half-edge 2 id runs the edge's way, 2 id + 1 the other way.
int32_t FromOf(const Model& m, int32_t h) {
  int32_t v0, v1;
  m.EdgeEnds(h / 2, v0, v1);
  return h % 2 ? v1 : v0;
}
int32_t ToOf(const Model& m, int32_t h) {
  int32_t v0, v1;
  m.EdgeEnds(h / 2, v0, v1);
  return h % 2 ? v0 : v1;
}

void BuildFaces(const Model& m, Faces& f) {
  const size_t vertexes = size_t(m.baseVertexes) + m.added.size();
  const int32_t edges = m.baseLines + int32_t(m.pieces.size());
  f.start.assign(vertexes + 1, 0);
  for (int32_t id = 0; id < edges; id++) {
    if (!m.EdgeLive(id)) continue;
    int32_t v0, v1;
    m.EdgeEnds(id, v0, v1);
    f.start[size_t(v0) + 1]++;
    f.start[size_t(v1) + 1]++;
  }
  for (size_t v = 0; v < vertexes; v++) f.start[v + 1] += f.start[v];
  f.out.assign(f.start[vertexes], 0);
  std::vector<uint32_t> fill(f.start.begin(), f.start.end() - 1);
  for (int32_t id = 0; id < edges; id++) {
    if (!m.EdgeLive(id)) continue;
    int32_t v0, v1;
    m.EdgeEnds(id, v0, v1);
    f.out[fill[size_t(v0)]++] = 2 * id;
    f.out[fill[size_t(v1)]++] = 2 * id + 1;
  }
  f.head.assign(size_t(edges) * 2, -1);
  for (int32_t id = 0; id < edges; id++) {
    if (!m.EdgeLive(id)) continue;
    int32_t v0, v1;
    m.EdgeEnds(id, v0, v1);
    f.head[size_t(2 * id)] = v1;
    f.head[size_t(2 * id + 1)] = v0;
  }
  f.sorted.assign(vertexes, 0);
  f.walkOf.assign(size_t(edges) * 2, -1);
  f.walks.clear();
}

// The half-edge after h on the face to its right: at h's end, the first
// half-edge anticlockwise after the way back.
int32_t NextHalfEdge(const Model& m, Faces& f, int32_t h) {
  const int32_t v = f.head[size_t(h)];
  const auto first = f.out.begin() + f.start[size_t(v)];
  const auto last = f.out.begin() + f.start[size_t(v) + 1];
  // Two half-edges or fewer are in order whichever way round.
  if (!f.sorted[size_t(v)] && last - first > 2) {
    const MapPoint at = m.At(v);
    std::sort(first, last, [&](int32_t x, int32_t y) {
      const MapPoint px = m.At(f.head[size_t(x)]), py = m.At(f.head[size_t(y)]);
      return AngleBefore({px.x - at.x, px.y - at.y}, {py.x - at.x, py.y - at.y});
    });
    f.sorted[size_t(v)] = 1;
  }
  const auto back = std::find(first, last, h ^ 1);
  return back + 1 == last ? *first : *(back + 1);
}

bool SectorOnSide(const Model& m, int32_t h, int32_t& sector);

// Walks the face to the right of half-edge h0; gives its walk, -1 when the
// walk does not close (broken data).
int32_t WalkFace(const Model& m, Faces& f, int32_t h0) {
  if (f.walkOf[size_t(h0)] >= 0) return f.walkOf[size_t(h0)];
  const int32_t id = int32_t(f.walks.size());
  f.walks.emplace_back();
  Walk w;
  const MapPoint p0 = m.At(FromOf(m, h0));
  w.minX = w.maxX = p0.x, w.minY = w.maxY = p0.y;
  w.keyFrom = p0, w.keyTo = m.At(ToOf(m, h0));
  int32_t h = h0;
  size_t steps = 0;
  do {
    if (f.walkOf[size_t(h)] >= 0 || ++steps > f.out.size()) return -1;
    f.walkOf[size_t(h)] = id;
    w.halfEdges.push_back(h);
    const MapPoint a = m.At(f.head[size_t(h ^ 1)]), b = m.At(f.head[size_t(h)]);
    w.area2 += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
    w.minX = std::min(w.minX, b.x), w.maxX = std::max(w.maxX, b.x);
    w.minY = std::min(w.minY, b.y), w.maxY = std::max(w.maxY, b.y);
    if (LessPoint(a, w.keyFrom) || (a == w.keyFrom && LessPoint(b, w.keyTo)))
      w.keyFrom = a, w.keyTo = b;
    if (m.LineOf(h / 2) >= 0) {
      int32_t sector;
      if (!SectorOnSide(m, h, sector)) w.broken = true;
      if (w.existing < 0) w.existing = h, w.firstFaced = sector;
      w.oneFaced = w.oneFaced && sector == w.firstFaced;
    } else if (w.drawn < 0) {
      w.drawn = h;
    }
    h = NextHalfEdge(m, f, h);
  } while (h != h0);
  f.walks[size_t(id)] = std::move(w);
  return id;
}

// Whether point q (in doubled coordinates) lies inside the walk, by the
// crossings of a ray towards +x (each half-edge taken half-open).
bool InsideWalk(const Model& m, const Walk& w, MapPoint q) {
  bool inside = false;
  for (int32_t h : w.halfEdges) {
    MapPoint a = m.At(FromOf(m, h)), b = m.At(ToOf(m, h));
    a = {a.x * 2, a.y * 2}, b = {b.x * 2, b.y * 2};
    if ((a.y > q.y) == (b.y > q.y)) continue;
    const int64_t o = Orient(a, b, q);
    if (b.y > a.y ? o > 0 : o < 0) inside = !inside;
  }
  return inside;
}

// The sector of the side of level line `line` that half-edge h runs along
// (the front when it runs the line's way); -1 the void. False when the
// records are out of range.
bool SectorOnSide(const Model& m, int32_t h, int32_t& sector) {
  const LineDef& ld = m.level.lineDefs[m.LineOf(h / 2)];
  const int side = h % 2 ? ld.sidedef2 : ld.sidedef1;
  sector = -1;
  if (side == -1) return true;
  if (side < 0 || side >= m.level.numSideDefs) return false;
  sector = m.level.sideDefs[side].sector;
  return sector >= 0 && sector < m.level.numSectors;
}

// A point just to the right of half-edge h, off every vertex's row, for
// the ray that finds the sector there.
void PointRightOf(const Model& m, int32_t h, double& px, double& py) {
  const MapPoint a = m.At(FromOf(m, h)), b = m.At(ToOf(m, h));
  constexpr double Nudge = 1.0 / 4096;
  if (a.y == b.y) {
    px = (a.x + b.x) / 2.0;
    py = a.y + (b.x > a.x ? -Nudge : Nudge);
    return;
  }
  // A row half-way between two rows of vertexes, near the middle.
  const int32_t lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
  py = std::floor((lo + hi) / 2.0) + 0.5;
  if (py >= hi) py = (lo + hi) / 2.0;
  px = XOnLineAt(a, b, py);
  px += b.y > a.y ? Nudge : -Nudge;
}

// The order of walks by their least half-edge: the same whichever way the
// drawing ran.
bool WalkKeyLess(const Walk& a, const Walk& b) {
  if (a.keyFrom != b.keyFrom) return LessPoint(a.keyFrom, b.keyFrom);
  return LessPoint(a.keyTo, b.keyTo);
}

// ---- The plan, and writing it ----

struct NewLine {
  int32_t v0, v1;  // model vertexes, front to the right
  int32_t front, back;
};

struct Plan {
  std::vector<int32_t> vertexIndex;    // per new model vertex: its record, -1 unused
  std::vector<int32_t> newSectorFrom;  // per new sector: the sector it copies, -1 a new one
  std::vector<NewLine> lines;
  // Level lines and their pieces in order along them, with the sectors on
  // their right and left (-1 the void, -2 unchanged).
  struct Chain {
    int32_t line;
    std::vector<int32_t> vertexes;  // model vertexes, start to end
    std::vector<int32_t> right, left;
  };
  std::vector<Chain> chains;
};

int32_t SectorOfWalk(const Faces& f, int32_t h, int baseSectors) {
  const Walk& w = f.walks[size_t(f.walkOf[size_t(h)])];
  return w.newSector >= 0 ? baseSectors + w.newSector : w.sector;
}

Sector NewSectorRecord(int32_t copyOf) {
  if (copyOf >= 0) return TheLevel.Sectors[copyOf];
  Sector s{};
  s.floorh = NewSectorFloor;
  s.ceilh = NewSectorCeiling;
  s.light = NewSectorLight;
  SetName(s.floort, NameFromList(NewSectorFloorFlat, Flats, NumFlats));
  SetName(s.ceilt, NameFromList(NewSectorCeilingFlat, Flats, NumFlats));
  return s;
}

// The texture for the upper and lower parts of a line that became two-sided:
// its remaining side's (middle, else upper or lower), else the new wall's.
void TextureOfSides(const SideDef* a, const SideDef* b, char (&field)[8]) {
  for (const SideDef* side : {a, b}) {
    if (!side) continue;
    for (const char* name : {side->tex3, side->tex1, side->tex2})
      if (name[0] != '\0' && !(name[0] == '-' && name[1] == '\0')) {
        std::memcpy(field, name, 8);
        return;
      }
  }
  WallTextureName(field);
}

// Sets upper and lower textures on a side of a two-sided line between
// sectors `mine` and `other` where their heights differ, leaving names
// already there.
void SetUpperLower(SideDef& s, int mine, int other, const char (&texture)[8]) {
  const Sector& a = TheLevel.Sectors[mine];
  const Sector& b = TheLevel.Sectors[other];
  if (a.ceilh != b.ceilh && NameIs(s.tex1, "-")) std::memcpy(s.tex1, texture, 8);
  if (a.floorh != b.floorh && NameIs(s.tex2, "-")) std::memcpy(s.tex2, texture, 8);
}

SideDef BlankSide(int sector) {
  SideDef s{};
  SetName(s.tex1, "-");
  SetName(s.tex2, "-");
  SetName(s.tex3, "-");
  s.sector = static_cast<int16_t>(sector);
  return s;
}

// How many lines use each side, counted when first needed.
struct SideUses {
  std::vector<uint16_t> count;
  bool Shared(int side) {
    if (count.empty()) {
      count.assign(size_t(TheLevel.NumSideDefs), 0);
      for (int i = 0; i < TheLevel.NumLineDefs; i++)
        for (int s : {TheLevel.LineDefs[i].sidedef1, TheLevel.LineDefs[i].sidedef2})
          if (s >= 0 && s < TheLevel.NumSideDefs) count[size_t(s)]++;
    }
    // Sides made since the count are each used once.
    return size_t(side) < count.size() && count[size_t(side)] > 1;
  }
};

// Gives level line `line` the sectors `front` and `back` (-1 the void, -2
// as it is): sides change sector, and a line with the void on one side that
// gets a sector there becomes two-sided.
void SetLineSectors(int line, int front, int back, SideUses& uses) {
  LineDef ld = TheLevel.LineDefs[line];
  bool retargeted = false;
  auto retarget = [&](int16_t& side, int sector) {
    if (sector < 0 || side < 0 || TheLevel.SideDefs[side].sector == sector) return;
    retargeted = true;
    SideDef s = TheLevel.SideDefs[side];
    s.sector = static_cast<int16_t>(sector);
    if (uses.Shared(side))
      side = static_cast<int16_t>(AddRecord(s));
    else
      ChangeRecord(side, s);
  };
  retarget(ld.sidedef1, front);
  retarget(ld.sidedef2, back);
  const bool gainsFront = ld.sidedef1 < 0 && front >= 0 && ld.sidedef2 >= 0;
  const bool gainsBack = ld.sidedef2 < 0 && back >= 0 && ld.sidedef1 >= 0;
  if (gainsFront || gainsBack) {
    int16_t& kept = gainsBack ? ld.sidedef1 : ld.sidedef2;
    int16_t& made = gainsBack ? ld.sidedef2 : ld.sidedef1;
    SideDef old = TheLevel.SideDefs[kept];
    char texture[8];
    TextureOfSides(&old, nullptr, texture);
    SideDef fresh = BlankSide(gainsBack ? back : front);
    SetUpperLower(old, old.sector, fresh.sector, texture);
    SetUpperLower(fresh, fresh.sector, old.sector, texture);
    SetName(old.tex3, "-");
    if (uses.Shared(kept))
      kept = static_cast<int16_t>(AddRecord(old));
    else
      ChangeRecord(kept, old);
    made = static_cast<int16_t>(AddRecord(fresh));
    ld.flags1 = static_cast<int16_t>((ld.flags1 | TwoSidedFlag) & ~ImpassableFlag);
  } else if (retargeted && ld.sidedef1 >= 0 && ld.sidedef2 >= 0) {
    // Its sectors changed: upper and lower textures where their heights
    // now differ.
    SideDef one = TheLevel.SideDefs[ld.sidedef1], two = TheLevel.SideDefs[ld.sidedef2];
    char texture[8];
    TextureOfSides(&one, &two, texture);
    SetUpperLower(one, one.sector, two.sector, texture);
    SetUpperLower(two, two.sector, one.sector, texture);
    ChangeRecord(ld.sidedef1, one);
    ChangeRecord(ld.sidedef2, two);
  }
  ChangeRecord(line, ld);
}

void AddDrawnLine(const NewLine& nl, const Plan& plan, int baseVertexes) {
  auto index = [&](int32_t v) {
    return static_cast<int16_t>(v < baseVertexes ? v : plan.vertexIndex[size_t(v - baseVertexes)]);
  };
  LineDef ld{};
  ld.start = index(nl.v0);
  ld.end = index(nl.v1);
  ld.sidedef2 = -1;
  if (nl.back < 0) {
    SideDef s = BlankSide(nl.front);
    WallTextureName(s.tex3);
    ld.flags1 = ImpassableFlag;
    ld.sidedef1 = static_cast<int16_t>(AddRecord(s));
  } else {
    char texture[8];
    WallTextureName(texture);
    SideDef f = BlankSide(nl.front), b = BlankSide(nl.back);
    SetUpperLower(f, nl.front, nl.back, texture);
    SetUpperLower(b, nl.back, nl.front, texture);
    ld.flags1 = TwoSidedFlag;
    ld.sidedef1 = static_cast<int16_t>(AddRecord(f));
    ld.sidedef2 = static_cast<int16_t>(AddRecord(b));
  }
  AddRecord(ld);
}

bool FitsLimit(int count, size_t more) { return size_t(count) + more <= size_t(MaxLevelRecords); }

// Works out what the drawing makes: false when it is refused.
bool PlanDrawing(Model& m, Faces& f, Plan& plan, bool& closedNothing) {
  closedNothing = false;
  BuildFaces(m, f);
  // The faces on both sides of every piece.
  std::vector<int32_t> touched;
  for (size_t i = 0; i < m.pieces.size(); i++) {
    if (!m.pieces[i].alive) continue;
    const int32_t id = m.baseLines + int32_t(i);
    for (int32_t h : {2 * id, 2 * id + 1}) {
      if (f.walkOf[size_t(h)] >= 0) continue;
      const int32_t w = WalkFace(m, f, h);
      if (w < 0) return false;
      touched.push_back(w);
    }
  }
  // The sector each face lay in before: the one most of the level lines
  // round it face (rounded crossings can bend a line across a corner of
  // another sector), else the one a ray finds from beside a drawn line.
  std::vector<std::pair<int32_t, int32_t>> votes;
  for (int32_t w : touched) {
    Walk& walk = f.walks[size_t(w)];
    if (walk.broken) return false;
    if (walk.existing >= 0 && walk.oneFaced) {
      walk.sectorBefore = walk.firstFaced;
    } else if (walk.existing >= 0) {
      votes.clear();
      for (int32_t h : walk.halfEdges) {
        if (m.LineOf(h / 2) < 0) continue;
        int32_t sector;
        if (!SectorOnSide(m, h, sector)) return false;
        auto it =
            std::find_if(votes.begin(), votes.end(),
                         [&](const std::pair<int32_t, int32_t>& v) { return v.first == sector; });
        if (it == votes.end())
          votes.push_back({sector, 1});
        else
          it->second++;
      }
      walk.sectorBefore = std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                          })->first;
    } else {
      double px, py;
      PointRightOf(m, walk.drawn, px, py);
      walk.sectorBefore = SectorAtPoint(m.grid, m.level, px, py);
    }
    walk.sector = walk.sectorBefore;
  }
  // Areas: of the areas a sector is split into, the largest keeps it and the
  // others get copies of it, unless the sector goes on round the drawing (a
  // shape drawn inside it): then all get copies. The void likewise: an area
  // closed in the void round which the void goes on becomes a new sector;
  // of a hole in the level that the drawing splits, the largest part stays
  // void.
  std::vector<int32_t> fresh;
  for (int32_t w : touched) {
    const Walk& walk = f.walks[size_t(w)];
    if (walk.area2 >= 0) continue;
    bool around = false, largest = true;
    for (int32_t o : touched) {
      const Walk& other = f.walks[size_t(o)];
      if (o == w || other.sectorBefore != walk.sectorBefore) continue;
      if (other.area2 >= 0)
        around = true;
      else if (other.area2 < walk.area2 || (other.area2 == walk.area2 && WalkKeyLess(other, walk)))
        largest = false;
    }
    if (around || !largest) fresh.push_back(w);
  }
  std::sort(fresh.begin(), fresh.end(), [&](int32_t x, int32_t y) {
    return WalkKeyLess(f.walks[size_t(x)], f.walks[size_t(y)]);
  });
  for (size_t i = 0; i < fresh.size(); i++) {
    Walk& walk = f.walks[size_t(fresh[i])];
    walk.newSector = int32_t(i);
    plan.newSectorFrom.push_back(walk.sectorBefore);
  }
  // Islands: outlines of level lines inside an area that changed sector,
  // which faced the area's old sector (or the void) and now face its new one.
  std::vector<int32_t> near;
  for (size_t i = 0; i < fresh.size(); i++) {
    const int32_t area = fresh[i];
    const int32_t before = f.walks[size_t(area)].sectorBefore;
    LinesNearBox(m.grid, f.walks[size_t(area)].minX, f.walks[size_t(area)].minY,
                 f.walks[size_t(area)].maxX, f.walks[size_t(area)].maxY, near);
    for (int32_t line : near) {
      if (line >= m.baseLines || !m.EdgeLive(line)) continue;
      if (f.walkOf[size_t(2 * line)] >= 0 && f.walkOf[size_t(2 * line + 1)] >= 0) continue;
      const MapPoint a = m.At(m.level.lineDefs[line].start), b = m.At(m.level.lineDefs[line].end);
      if (!InsideWalk(m, f.walks[size_t(area)], {a.x + b.x, a.y + b.y})) continue;
      for (int32_t h : {2 * line, 2 * line + 1}) {
        if (f.walkOf[size_t(h)] >= 0) continue;
        int32_t sector;
        if (!SectorOnSide(m, h, sector)) return false;
        if (sector != before) continue;
        const int32_t w = WalkFace(m, f, h);
        if (w < 0) return false;
        Walk& island = f.walks[size_t(w)];
        if (island.area2 <= 0) continue;
        island.sector = before;
        island.newSector = int32_t(i);
      }
    }
  }
  // The level lines round every area that changed sector change with it,
  // and those round an area that keeps its sector face it when they did not.
  std::vector<int32_t> retargetLines;
  for (const Walk& walk : f.walks) {
    if (walk.broken) return false;
    if (walk.newSector < 0 &&
        (walk.sector < 0 || (walk.oneFaced && walk.firstFaced == walk.sector)))
      continue;
    for (int32_t h : walk.halfEdges) {
      if (h / 2 >= m.baseLines) continue;
      int32_t sector;
      if (!SectorOnSide(m, h, sector)) return false;
      if (walk.newSector >= 0 || sector != walk.sector) retargetLines.push_back(h / 2);
    }
  }
  // Sectors on each side of each piece; drawn pieces with the void on both
  // sides are left out.
  const int baseSectors = m.level.numSectors;
  std::vector<uint8_t> keep(m.pieces.size(), 0);
  std::vector<int32_t> degree(m.added.size(), 0);
  bool anyDrawn = false;
  for (size_t i = 0; i < m.pieces.size(); i++) {
    const Piece& p = m.pieces[i];
    if (!p.alive) continue;
    const int32_t id = m.baseLines + int32_t(i);
    const int32_t right = SectorOfWalk(f, 2 * id, baseSectors);
    const int32_t left = SectorOfWalk(f, 2 * id + 1, baseSectors);
    if (p.line < 0 && right < 0 && left < 0) continue;
    keep[i] = 1;
    if (p.line < 0) anyDrawn = true;
    for (int32_t v : {p.v0, p.v1})
      if (v >= m.baseVertexes) degree[size_t(v - m.baseVertexes)]++;
  }
  if (!anyDrawn) {
    closedNothing = true;
    return true;
  }
  // Chains of the level lines split, in line order.
  std::vector<int32_t> splitLines;
  for (size_t i = 0; i < m.pieces.size(); i++)
    if (m.pieces[i].alive && m.pieces[i].line >= 0) splitLines.push_back(m.pieces[i].line);
  splitLines.insert(splitLines.end(), retargetLines.begin(), retargetLines.end());
  std::sort(splitLines.begin(), splitLines.end());
  splitLines.erase(std::unique(splitLines.begin(), splitLines.end()), splitLines.end());
  std::unordered_map<int32_t, std::vector<int32_t>> piecesFrom;  // by line, pieces by start vertex
  for (size_t i = 0; i < m.pieces.size(); i++)
    if (m.pieces[i].alive && m.pieces[i].line >= 0)
      piecesFrom[m.pieces[i].line].push_back(int32_t(i));
  for (int32_t line : splitLines) {
    Plan::Chain chain;
    chain.line = line;
    const LineDef& ld = m.level.lineDefs[line];
    if (!SideUsable(ld.sidedef1) || !SideUsable(ld.sidedef2)) return false;
    if (!m.claimed[size_t(line)]) {
      // A whole line round an area that changed sector: its sectors from
      // its walks.
      chain.vertexes = {ld.start, ld.end};
      for (int32_t h : {2 * line, 2 * line + 1}) {
        const int32_t w = f.walkOf[size_t(h)];
        const int32_t s =
            w >= 0 && SectorOfWalk(f, h, baseSectors) >= 0 ? SectorOfWalk(f, h, baseSectors) : -2;
        (h % 2 ? chain.left : chain.right).push_back(s);
      }
      plan.chains.push_back(std::move(chain));
      continue;
    }
    const std::vector<int32_t>& mine = piecesFrom[line];
    int32_t at = ld.start;
    chain.vertexes.push_back(at);
    while (at != ld.end) {
      int32_t next = -1;
      for (int32_t i : mine)
        if (m.pieces[size_t(i)].v0 == at) next = i;
      if (next < 0 || chain.vertexes.size() > mine.size() + 1) return false;
      const int32_t id = m.baseLines + next;
      chain.right.push_back(SectorOfWalk(f, 2 * id, baseSectors));
      chain.left.push_back(SectorOfWalk(f, 2 * id + 1, baseSectors));
      at = m.pieces[size_t(next)].v1;
      chain.vertexes.push_back(at);
    }
    // A split that nothing else uses (what met it went) is taken back, when
    // the line runs straight through it.
    for (size_t k = 1; k + 1 < chain.vertexes.size();) {
      const int32_t v = chain.vertexes[k];
      const bool unused = v >= m.baseVertexes && degree[size_t(v - m.baseVertexes)] <= 2;
      if (unused && chain.right[k - 1] == chain.right[k] && chain.left[k - 1] == chain.left[k] &&
          OnSegment(m.At(v), m.At(chain.vertexes[k - 1]), m.At(chain.vertexes[k + 1]))) {
        degree[size_t(v - m.baseVertexes)] = 0;
        chain.vertexes.erase(chain.vertexes.begin() + long(k));
        chain.right.erase(chain.right.begin() + long(k));
        chain.left.erase(chain.left.begin() + long(k));
      } else {
        k++;
      }
    }
    plan.chains.push_back(std::move(chain));
  }
  // The new vertexes in use, numbered by position.
  std::vector<int32_t> used;
  for (size_t i = 0; i < m.added.size(); i++)
    if (degree[i] > 0) used.push_back(int32_t(i));
  std::sort(used.begin(), used.end(), [&](int32_t x, int32_t y) {
    return LessPoint(m.added[size_t(x)], m.added[size_t(y)]);
  });
  plan.vertexIndex.assign(m.added.size(), -1);
  for (size_t k = 0; k < used.size(); k++)
    plan.vertexIndex[size_t(used[k])] = m.baseVertexes + int32_t(k);
  // The drawn lines: front to the right; a two-sided one from its lesser
  // end; in order of their ends.
  for (size_t i = 0; i < m.pieces.size(); i++) {
    const Piece& p = m.pieces[i];
    if (!keep[i] || p.line >= 0) continue;
    const int32_t id = m.baseLines + int32_t(i);
    NewLine nl{p.v0, p.v1, SectorOfWalk(f, 2 * id, baseSectors),
               SectorOfWalk(f, 2 * id + 1, baseSectors)};
    if (nl.front < 0 || (nl.back >= 0 && LessPoint(m.At(nl.v1), m.At(nl.v0))))
      std::swap(nl.v0, nl.v1), std::swap(nl.front, nl.back);
    plan.lines.push_back(nl);
  }
  std::sort(plan.lines.begin(), plan.lines.end(), [&](const NewLine& x, const NewLine& y) {
    if (m.At(x.v0) != m.At(y.v0)) return LessPoint(m.At(x.v0), m.At(y.v0));
    return LessPoint(m.At(x.v1), m.At(y.v1));
  });
  // Counts: refused when any would pass the limit. A level line split in k
  // pieces copies its sides to k - 1 new lines; each piece may gain the side
  // it lacked, or a copy of a side it shares with another line.
  size_t moreLines = plan.lines.size(), moreSides = 2 * plan.lines.size();
  SideUses uses;
  for (const Plan::Chain& c : plan.chains) {
    const LineDef& ld = m.level.lineDefs[c.line];
    const size_t pieces = c.vertexes.size() - 1;
    size_t perPiece = 0;
    for (int side : {ld.sidedef1, ld.sidedef2})
      perPiece += (side < 0 || uses.Shared(side)) ? 1u : 0u;
    moreLines += pieces - 1;
    moreSides += (pieces - 1) * size_t((ld.sidedef1 >= 0) + (ld.sidedef2 >= 0)) + pieces * perPiece;
  }
  return FitsLimit(TheLevel.NumVertexes, used.size()) &&
         FitsLimit(TheLevel.NumLineDefs, moreLines) && FitsLimit(TheLevel.NumSideDefs, moreSides) &&
         FitsLimit(TheLevel.NumSectors, plan.newSectorFrom.size());
}

void WritePlan(const Model& m, const Plan& plan) {
  std::vector<int32_t> order(plan.vertexIndex.size());
  for (size_t i = 0; i < plan.vertexIndex.size(); i++)
    if (plan.vertexIndex[i] >= 0) order[size_t(plan.vertexIndex[i] - m.baseVertexes)] = int32_t(i);
  const size_t usedCount = size_t(std::count_if(plan.vertexIndex.begin(), plan.vertexIndex.end(),
                                                [](int32_t v) { return v >= 0; }));
  for (size_t k = 0; k < usedCount; k++) {
    const MapPoint p = m.added[size_t(order[k])];
    AddRecord(Vertex{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)});
  }
  for (int32_t from : plan.newSectorFrom) AddRecord(NewSectorRecord(from));
  auto index = [&](int32_t v) {
    return v < m.baseVertexes ? v : plan.vertexIndex[size_t(v - m.baseVertexes)];
  };
  SideUses uses;
  for (const Plan::Chain& c : plan.chains) {
    int line = c.line;
    std::vector<int> records{line};
    for (size_t k = 1; k + 1 < c.vertexes.size(); k++) {
      line = SplitLineAtVertex(line, index(c.vertexes[k]));
      records.push_back(line);
    }
    for (size_t k = 0; k < records.size(); k++)
      SetLineSectors(records[k], c.right[k], c.left[k], uses);
  }
  for (const NewLine& nl : plan.lines) AddDrawnLine(nl, plan, m.baseVertexes);
}

// Runs `write` in the undo step that is open, or in one of its own.
template <class Write>
void InUndoStep(Write write) {
  const bool own = !UndoStepOpen();
  if (own) BeginUndoStep();
  write();
  if (own) EndUndoStep();
}

}  // namespace

bool DrawingClosesArea(std::span<const DrawPoint> points) {
  Model m;
  if (!ModelDrawing(m, points)) return false;
  const size_t vertexes = size_t(m.baseVertexes) + m.added.size();
  std::vector<int32_t> parent(vertexes);
  for (size_t v = 0; v < vertexes; v++) parent[v] = int32_t(v);
  const int32_t edges = m.baseLines + int32_t(m.pieces.size());
  for (int32_t id = 0; id < edges; id++) {
    if (!m.EdgeLive(id) || m.LineOf(id) < 0) continue;
    int32_t v0, v1;
    m.EdgeEnds(id, v0, v1);
    parent[size_t(Root(parent, v0))] = Root(parent, v1);
  }
  // A drawn piece between two vertexes already joined closes an area.
  for (const Piece& p : m.pieces) {
    if (!p.alive || p.line >= 0) continue;
    const int32_t r0 = Root(parent, p.v0), r1 = Root(parent, p.v1);
    if (r0 == r1) return true;
    parent[size_t(r0)] = r1;
  }
  return false;
}

DrawOutcome DrawShape(std::span<const DrawPoint> points) {
  Model m;
  if (!ModelDrawing(m, points)) return DrawOutcome::Refused;
  Faces f;
  Plan plan;
  bool closedNothing = false;
  if (!PlanDrawing(m, f, plan, closedNothing)) return DrawOutcome::Refused;
  if (closedNothing) return DrawOutcome::ClosedNothing;
  InUndoStep([&] { WritePlan(m, plan); });
  return DrawOutcome::Drawn;
}

int SplitLineDef(int line, MapPoint at) {
  if (!LineUsable(line) || !InMapRange(at)) return -1;
  const LineDef& ld = TheLevel.LineDefs[line];
  if (!SideInRange(ld.sidedef1) || !SideInRange(ld.sidedef2)) return -1;
  const MapPoint a = PointOf(TheLevel.Vertexes[ld.start]), b = PointOf(TheLevel.Vertexes[ld.end]);
  if (at == a || at == b) return -1;
  int vertex = -1;
  for (int v = 0; v < TheLevel.NumVertexes && vertex < 0; v++)
    if (PointOf(TheLevel.Vertexes[v]) == at) vertex = v;
  const size_t sides = size_t(ld.sidedef1 >= 0) + size_t(ld.sidedef2 >= 0);
  if (!FitsLimit(TheLevel.NumLineDefs, 1) || !FitsLimit(TheLevel.NumSideDefs, sides) ||
      (vertex < 0 && !FitsLimit(TheLevel.NumVertexes, 1)))
    return -1;
  if (!OnSegment(at, a, b)) {
    // The line bends through the point: refused when a half would meet
    // another line anywhere but at a shared end.
    const LevelView level = ViewOfLoadedLevel();
    const LineGrid& grid = GridOfLevel(level);
    std::vector<int32_t> near;
    for (MapPoint end : {a, b}) {
      LinesNearSegment(grid, end, at, near);
      for (int32_t other : near) {
        if (other == line || !LineUsable(other)) continue;
        const LineDef& o = level.lineDefs[other];
        const MapPoint c = PointOf(level.vertexes[o.start]), d = PointOf(level.vertexes[o.end]);
        const SegmentMeet meet = HowSegmentsMeet(end, at, c, d);
        if (meet == SegmentMeet::Apart) continue;
        if (meet == SegmentMeet::AtEnds) continue;
        return -1;
      }
    }
  }
  int made = -1;
  InUndoStep([&] {
    if (vertex < 0)
      vertex = AddRecord(Vertex{static_cast<int16_t>(at.x), static_cast<int16_t>(at.y)});
    made = SplitLineAtVertex(line, vertex);
  });
  return made;
}
