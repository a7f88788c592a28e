// The level check in the editor (level/check.h): C runs it on the level being
// edited, the top bar shows the counts until the next change, and N visits
// the problems in the list's order, going round: it switches to the mode of
// the problem's first object, puts the view's centre and the pointer on it
// and shows the problem's line in the top bar.
#include "editor/problems.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/modes.h"
#include "editor/mouse.h"
#include "level/check.h"
#include "level/edit.h"
#include "level/level.h"
#include "platform/platform.h"

namespace {

// The last check: what it found, of which level, at which count of changes,
// and the problem N went to last (-1 before the first N).
std::vector<Problem> Found;
bool Checked = false;
MDirPtr CheckedLevel = nullptr;
unsigned EditsAtCheck = 0;
int Visited = -1;

constexpr int CharWidth = 8;

bool CheckStillHolds() {
  return Checked && CheckedLevel == TheLevel.Level && LevelEdits() == EditsAtCheck;
}

ObjectType ModeOfRecords(RecordType type) {
  switch (type) {
    case RecordType::Thing:
      return OBJ_THINGS;
    case RecordType::LineDef:
      return OBJ_LINEDEFS;
    case RecordType::SideDef:
      return OBJ_SIDEDEFS;
    case RecordType::Vertex:
      return OBJ_VERTEXES;
    case RecordType::Seg:
      return OBJ_SEGS;
    case RecordType::Sector:
    case RecordType::SSector:
      return OBJ_SECTORS;
  }
  return OBJ_THINGS;
}

bool VertexPlace(int v, int& x, int& y) {
  if (v < 0 || v >= TheLevel.NumVertexes) return false;
  x = TheLevel.Vertexes[v].x;
  y = TheLevel.Vertexes[v].y;
  return true;
}

// Where the mode picks the object: a thing or vertex at its place, a line at
// its start vertex, a side or a sector at the start vertex of the first line
// whose first side is it (or is in it). False when the mode cannot pick it.
bool PickPlace(const ProblemObject& o, int& x, int& y) {
  const int n = o.number;
  switch (o.type) {
    case RecordType::Thing:
      if (n < 0 || n >= TheLevel.NumThings) return false;
      x = TheLevel.Things[n].xpos;
      y = TheLevel.Things[n].ypos;
      return true;
    case RecordType::Vertex:
      return VertexPlace(n, x, y);
    case RecordType::LineDef:
      return n >= 0 && n < TheLevel.NumLineDefs && VertexPlace(TheLevel.LineDefs[n].start, x, y);
    case RecordType::SideDef:
    case RecordType::Sector:
      for (int l = 0; l < TheLevel.NumLineDefs; l++) {
        const int side = TheLevel.LineDefs[l].sidedef1;
        if (side < 0 || side >= TheLevel.NumSideDefs) continue;
        const bool match =
            o.type == RecordType::SideDef ? side == n : TheLevel.SideDefs[side].sector == n;
        if (match && VertexPlace(TheLevel.LineDefs[l].start, x, y)) return true;
      }
      return false;
    default:
      return false;
  }
}

// Text cut to `room` characters, its end shown as "..." when cut.
std::string Fit(std::string text, int room) {
  if (room <= 0) return {};
  if (static_cast<int>(text.size()) <= room) return text;
  if (room <= 3) return text.substr(0, static_cast<size_t>(room));
  return text.substr(0, static_cast<size_t>(room - 3)) + "...";
}

}  // namespace

void ForgetProblems() {
  Found.clear();
  Checked = false;
  CheckedLevel = nullptr;
  Visited = -1;
}

bool CheckLevelCommand() {
  Found = CheckLevel();
  Checked = true;
  CheckedLevel = TheLevel.Level;
  EditsAtCheck = LevelEdits();
  Visited = -1;
  RedrawMap = 1;
  return true;
}

bool ProblemsToVisit() { return CheckStillHolds() && !Found.empty() && !DragObject; }

bool NextProblemCommand() {
  Visited = (Visited + 1) % static_cast<int>(Found.size());
  const Problem& p = Found[static_cast<size_t>(Visited)];
  int x = 0, y = 0;
  bool place = false;
  if (p.numObjects > 0) {
    EditMode = ModeOfRecords(p.objects[0].type);
    LastObject = -1;
    place = PickPlace(p.objects[0], x, y);
  }
  if (!place && p.placed) {
    x = p.at.x;
    y = p.at.y;
    place = true;
  }
  if (place) {
    OrigX = x;
    OrigY = y;
    PointerX = ScreenCentreX;
    PointerY = ScreenCentreY;
    if (UseMouse) SetMouseCoords(PointerX, PointerY);
  }
  RedrawMap = 1;
  return true;
}

bool DrawProblemsInTopBar(int left, int right) {
  if (!CheckStillHolds()) return false;
  const int room = (right - left) / CharWidth;
  std::string text;
  if (Visited >= 0 && Visited < static_cast<int>(Found.size())) {
    // "3/15 E: lines cross (line 3, line 7)": the place is where the pointer is.
    const Problem& p = Found[static_cast<size_t>(Visited)];
    text = std::to_string(Visited + 1) + "/" + std::to_string(Found.size()) +
           (p.kind == ProblemKind::Error ? " E: " : " W: ") + ProblemText(p.check);
    if (p.detail[0]) text += std::string(" ") + p.detail;
    for (int i = 0; i < p.numObjects; i++)
      text += (i == 0 ? " (" : ", ") + std::string(ProblemObjectName(p.objects[i].type)) + " " +
              std::to_string(p.objects[i].number);
    if (p.numObjects > 0) text += ")";
  } else {
    text = "Check: " + ProblemCountsText(CountProblems(Found)) + (Found.empty() ? "" : " (N)");
  }
  setcolor(Black);
  DrawScreenText(left, 3, "%s", Fit(text, room).c_str());
  return true;
}

void PrintCheckAfterSave() {
  if (!TheLevel.Level) return;
  const std::vector<Problem> problems = CheckLevel();
  const ProblemCounts counts = CountProblems(problems);
  // The prompt's words for the level: "1 1" for E1M1, "7" for MAP07.
  const char* name = TheLevel.Level->dir.name;
  char words[16];
  if (name[0] == 'E')
    std::snprintf(words, sizeof words, "%c %c", name[1], name[3]);
  else
    std::snprintf(words, sizeof words, "%d", (name[3] - '0') * 10 + (name[4] - '0'));
  if (problems.empty())
    std::printf("Check: %s.\n", ProblemCountsText(counts).c_str());
  else
    std::printf("Check: %s (CHECK %s lists them).\n", ProblemCountsText(counts).c_str(), words);
}
