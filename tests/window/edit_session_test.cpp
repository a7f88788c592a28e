// Editing sessions of the real program in a real window: varnel runs on
// Freedoom's IWAD with its prompt fed through a pipe, and the editor gets
// synthetic keys and clicks from xdotool under the virtual X server. The
// console output, the written files and what later commands see are checked.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/console_text.h"
#include "support/door_drawing.h"
#include "support/door_level_checks.h"
#include "support/run_program.h"
#include "support/session.h"
#include "support/shell.h"
#include "support/wad_fixture.h"

// Last: its macros (None, Bool, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

using fixture::Prompt;

using fixture::HaveDisplay;
using fixture::Shell;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Asks a window to close as a window manager's close button does, through
// the X library that SDL loads (looked up at run time: the tests need no X11
// link of their own).
bool SendCloseRequest(unsigned long window) {
  void* lib = dlopen("libX11.so.6", RTLD_NOW);
  if (!lib) return false;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
  auto atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(lib, "XInternAtom"));
  auto send =
      reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(lib, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XFlush"));
  auto close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
  Display* display = open ? open(nullptr) : nullptr;
  if (!display) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = atom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(atom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  send(display, window, False, NoEventMask, &e);
  flush(display);
  close(display);
  return true;
}

// The running program, its prompt fed through a pipe kept open between
// commands.
class Session : public fixture::Session {
 public:
  Session(const fs::path& cwd, const std::vector<std::string>& args)
      : fixture::Session(args, cwd, Options().Env({"SDL_AUDIODRIVER=dummy"})) {}
};

// The editor's window, found once it is on the screen, with the keyboard
// focus given to it. Positions are in the 640x480 screen's pixels and turned
// into window pixels by the window's whole scale factor and letterbox.
class EditorWindow {
 public:
  EditorWindow() {
    id_ = Shell("timeout 20 xdotool search --sync --onlyvisible --name '^Varnel$' | head -1");
    if (id_.empty()) return;
    Shell("xdotool windowfocus --sync " + id_);
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + id_);
    int w = 0, h = 0;
    for (const char* line = geometry.c_str(); line && *line;) {
      sscanf(line, "WIDTH=%d", &w);
      sscanf(line, "HEIGHT=%d", &h);
      line = strchr(line, '\n');
      if (line) line++;
    }
    scale_ = std::max(1, std::min(w / 640, h / 480));
    offX_ = (w - 640 * scale_) / 2;
    offY_ = (h - 480 * scale_) / 2;
    Pause(300);  // the editor places its pointer before the first input
  }
  bool Found() const { return !id_.empty(); }

  void MoveTo(int x, int y) {
    // --sync: the click that may follow must find the pointer there (it does
    // not wait when the pointer is there already).
    Shell("timeout 10 xdotool mousemove --sync --window " + id_ + " " +
          std::to_string(offX_ + x * scale_ + scale_ / 2) + " " +
          std::to_string(offY_ + y * scale_ + scale_ / 2));
    Pause(100);
  }
  void Click(int x, int y) {
    MoveTo(x, y);
    Shell("xdotool click 1");
    Pause(150);
  }
  void Drag(int x0, int y0, int x1, int y1) {
    MoveTo(x0, y0);
    Shell("xdotool mousedown 1");
    Pause(150);
    for (int i = 1; i <= 4; i++) MoveTo(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
    Shell("xdotool mouseup 1");
    Pause(150);
  }
  void Key(const std::string& keys) {
    Shell("xdotool key --delay 60 " + keys);
    Pause(150);
  }
  bool Close() const { return SendCloseRequest(std::stoul(id_)); }

  // Whether the window is still open, that is, the editor still runs.
  bool Open() const { return !Shell("xdotool search --onlyvisible --name '^Varnel$'").empty(); }

 private:
  std::string id_;
  int scale_ = 1, offX_ = 0, offY_ = 0;
};

// E1M1 of the source as the tests expect it after saving: the eleven
// entries from the marker on.
std::vector<fixture::ReadEntry> SourceLevel(const fixture::ReadWad& wad, const std::string& name) {
  for (size_t n = 0; n + 11 <= wad.entries.size(); n++)
    if (wad.entries[n].name == name)
      return {wad.entries.begin() + long(n), wad.entries.begin() + long(n) + 11};
  return {};
}

// The middle of a level's bounds: the map point under the editor's pointer
// when it starts. The bounds always take in the map point (0, 0).
void LevelMiddle(const fixture::ReadEntry& vertexes, int& x, int& y) {
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (size_t at = 0; at + 4 <= vertexes.data.size(); at += 4) {
    const int vx = fixture::Get16(vertexes.data, at), vy = fixture::Get16(vertexes.data, at + 2);
    minX = std::min(minX, vx);
    maxX = std::max(maxX, vx);
    minY = std::min(minY, vy);
    maxY = std::max(maxY, vy);
  }
  x = (minX + maxX) / 2;
  y = (minY + maxY) / 2;
}

class EditSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    if (!fs::exists(FREEDOOM_WAD)) GTEST_SKIP() << "no Freedoom IWAD";
    if (Shell("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool";
    dir_ = fixture::TempDir("edit_session");
    source_ = fixture::ReadWadFile(FREEDOOM_WAD);
    level_ = SourceLevel(source_, "E1M1");
    ASSERT_EQ(level_.size(), 11u);
    LevelMiddle(level_[4], midX_, midY_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The start of a session: banner, main WAD, first prompt.
  void Start(Session& s) {
    ASSERT_TRUE(s.Started());
    const std::string head = s.ReadUntil(Prompt);
    ASSERT_NE(head.find(std::string("Loading main WAD file: ") + FREEDOOM_WAD + "...\n" + Prompt),
              std::string::npos)
        << head;
  }

  static std::string EditOutput(const std::string& patch) {
    return "\nReading data for level E1M1.\nSaving data to \"" + patch +
           "\"...\nCheck: 0 errors, 0 warnings.\nLoading patch WAD file: " + patch + "...\n" +
           Prompt;
  }

  fs::path dir_;
  fixture::ReadWad source_;
  std::vector<fixture::ReadEntry> level_;
  int midX_ = 0, midY_ = 0;
};

TEST_F(EditSessionTest, InsertedThingIsSavedOverlaidBuiltAndEditedAgain) {
  Session s(dir_, {FREEDOOM_WAD});
  Start(s);

  // First run: a click over empty space in the middle of the map inserts
  // the default thing there; Q saves.
  s.Send("edit 1 1 new.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    w.Click(319, 239);
    w.Key("q");
  }
  EXPECT_EQ(s.ReadUntil(Prompt), EditOutput("new.wad"));

  const fixture::ReadWad saved = fixture::ReadWadFile(dir_ / "new.wad");
  EXPECT_EQ(saved.type, "PWAD");
  ASSERT_EQ(saved.entries.size(), 11u);
  for (size_t n = 0; n < 11; n++) {
    EXPECT_EQ(saved.entries[n].name, level_[n].name);
    if (n == 1) {
      Bytes expected = level_[1].data;
      Bytes extra = fixture::Things({{midX_, midY_, 270, 3004, 7}});
      expected.insert(expected.end(), extra.begin(), extra.end());
      EXPECT_EQ(saved.entries[1].data, expected) << "the source's things, then the new one";
    } else {
      EXPECT_EQ(saved.entries[n].data, level_[n].data) << level_[n].name;
    }
  }

  // File names left-aligned in 20 columns; a longer one is printed whole.
  EXPECT_EQ(s.Command("wads"), "\n" + std::string(FREEDOOM_WAD) + "  IWAD  (Main wad file)\n" +
                                   "new.wad" + std::string(13, ' ') +
                                   "  PWAD  (Patch wad file for game 1 level 1)\n" + Prompt);

  // Second run of E1M1: it starts from the saved data, so the thing just
  // inserted is under the pointer and the left button drags it 40 pixels
  // (400 map units) to the right. Had the run started from the source, the
  // press would have inserted a new thing instead, left in the middle.
  s.Send("edit 1 1 second.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    w.Drag(319, 239, 359, 239);
    w.Key("q");
  }
  EXPECT_EQ(s.ReadUntil(Prompt), EditOutput("second.wad"));
  const fixture::ReadWad second = fixture::ReadWadFile(dir_ / "second.wad");
  ASSERT_EQ(second.entries.size(), 11u);
  Bytes expected = level_[1].data;
  Bytes moved = fixture::Things({{midX_ + 400, midY_, 270, 3004, 7}});
  expected.insert(expected.end(), moved.begin(), moved.end());
  EXPECT_EQ(second.entries[1].data, expected);
  for (size_t n = 2; n < 11; n++) EXPECT_EQ(second.entries[n].data, level_[n].data);

  // BUILD: a main WAD whose E1M1 is the second run's and everything else the
  // source's.
  s.Send("build built.wad\n");
  const std::string build = s.ReadUntil(Prompt, 120);
  EXPECT_EQ(build.rfind("\nBuilding a new Main Wad file \"built.wad\" (size approx 10000K)\n", 0),
            0u)
      << build;
  const fixture::ReadWad built = fixture::ReadWadFile(dir_ / "built.wad");
  EXPECT_EQ(built.type, "IWAD");
  ASSERT_EQ(built.entries.size(), source_.entries.size());
  bool inLevel = false;
  size_t levelAt = 0;
  for (size_t n = 0; n < built.entries.size(); n++) {
    EXPECT_EQ(built.entries[n].name, source_.entries[n].name);
    if (built.entries[n].name == "E1M1") {
      inLevel = true;
      levelAt = n;
    }
    if (inLevel && n - levelAt < 11)
      EXPECT_EQ(built.entries[n].data, second.entries[n - levelAt].data) << n;
    else
      EXPECT_EQ(built.entries[n].data, source_.entries[n].data) << n;
  }

  s.Send("quit\n");
  EXPECT_EQ(s.ReadUntil("Goodbye...\n"), "\nGoodbye...\n");
  EXPECT_EQ(s.Finish().status, 0);
}

// Freedoom's DOOM II IWAD: EDIT takes one map number, and the saved patch is
// a MAPnn level, laid over the main WAD and shown as such.
TEST_F(EditSessionTest, Doom2MapIsEditedByItsNumberAndSavedAsMapLevel) {
  if (!fs::exists(FREEDOOM2_WAD)) GTEST_SKIP() << "no Freedoom DOOM II IWAD";
  const fixture::ReadWad source = fixture::ReadWadFile(FREEDOOM2_WAD);
  const auto level = SourceLevel(source, "MAP01");
  ASSERT_EQ(level.size(), 11u);
  int midX = 0, midY = 0;
  LevelMiddle(level[4], midX, midY);

  Session s(dir_, {FREEDOOM2_WAD});
  ASSERT_TRUE(s.Started());
  s.ReadUntil(Prompt);
  s.Send("edit 1 map01.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window";
    w.Click(319, 239);
    w.Key("q");
  }
  EXPECT_EQ(s.ReadUntil(Prompt),
            "\nReading data for level MAP01.\nSaving data to \"map01.wad\"...\n"
            "Check: 12 errors, 7 warnings (CHECK 1 lists them).\nLoading patch WAD "
            "file: map01.wad...\n" +
                Prompt);
  const fixture::ReadWad saved = fixture::ReadWadFile(dir_ / "map01.wad");
  ASSERT_EQ(saved.entries.size(), 11u);
  EXPECT_EQ(saved.entries[0].rawname, std::string("MAP01\0\0\0", 8));
  for (size_t n = 1; n < 11; n++) {
    Bytes expected = level[n].data;
    if (n == 1) {
      Bytes extra = fixture::Things({{midX, midY, 270, 3004, 7}});
      expected.insert(expected.end(), extra.begin(), extra.end());
    }
    EXPECT_EQ(saved.entries[n].data, expected) << level[n].name;
  }
  EXPECT_EQ(s.Command("w"), "\n" + std::string(FREEDOOM2_WAD) + "  IWAD  (Main wad file)\n" +
                                "map01.wad             PWAD  (Patch wad file for map 01)\n" +
                                Prompt);
  s.Send("quit\n");
  EXPECT_EQ(s.ReadUntil("Goodbye...\n"), "\nGoodbye...\n");
  EXPECT_EQ(s.Finish().status, 0);
}

TEST_F(EditSessionTest, EscAfterAChangeConfirmedWithYWritesNothing) {
  Session s(dir_, {FREEDOOM_WAD});
  Start(s);
  s.Send("edit 1 1 gone.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    w.Click(319, 239);
    w.Key("Escape");
    Pause(300);
    EXPECT_TRUE(w.Open()) << "Esc after a change asks before leaving";
    w.Key("y");
  }
  EXPECT_EQ(s.ReadUntil(Prompt), "\nReading data for level E1M1.\nEditing aborted...\n" + Prompt);
  EXPECT_FALSE(fs::exists(dir_ / "gone.wad"));
  EXPECT_EQ(s.Command("wads"),
            "\n" + std::string(FREEDOOM_WAD) + "  IWAD  (Main wad file)\n" + Prompt);
  s.Send("quit\n");
  s.ReadUntil("Goodbye...\n");
  EXPECT_EQ(s.Finish().status, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0)
      << "no temporary file is left behind";
}

TEST_F(EditSessionTest, DeclinedEscGoesBackToTheEditor) {
  // Esc after a change, answered with n: the editor goes on, and Q then
  // saves the change.
  Session s(dir_, {FREEDOOM_WAD});
  Start(s);
  s.Send("edit 1 1 kept.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    w.Click(319, 239);
    w.Key("Escape");
    w.Key("n");
    Pause(300);
    EXPECT_TRUE(w.Open()) << "n goes back to the editor";
    w.Key("q");
  }
  EXPECT_EQ(s.ReadUntil(Prompt), EditOutput("kept.wad"));
  EXPECT_EQ(fixture::ReadWadFile(dir_ / "kept.wad").entries.at(1).data.size(),
            level_[1].data.size() + 10);
  s.Send("quit\n");
  EXPECT_EQ(s.Finish().status, 0);
}

// A click while a box waits for a key does nothing, also after the box has
// closed: over empty space it inserts no thing.
TEST_F(EditSessionTest, ClickOnABoxThatWaitsForAKeyIsNotActedOn) {
  Session s(dir_, {FREEDOOM_WAD});
  Start(s);
  // The help screen: nothing changes, so nothing is saved.
  s.Send("edit 1 1 help.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    w.MoveTo(319, 239);
    w.Key("F1");
    w.Click(319, 239);
    w.Key("a");
    Pause(300);
    w.Key("q");
  }
  EXPECT_EQ(
      s.ReadUntil(Prompt),
      "\nReading data for level E1M1.\nNo changes made, file \"help.wad\" not saved.\n" + Prompt);
  EXPECT_FALSE(fs::exists(dir_ / "help.wad"));

  // The Esc question after a change, answered with n after a click 100
  // pixels (1000 map units) to the right, where no thing is: the one thing
  // inserted before is all that is saved.
  s.Send("edit 1 1 asked.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    w.Click(319, 239);
    w.MoveTo(419, 239);
    w.Key("Escape");
    w.Click(419, 239);
    w.Key("n");
    Pause(300);
    w.Key("q");
  }
  EXPECT_EQ(s.ReadUntil(Prompt), EditOutput("asked.wad"));
  Bytes expected = level_[1].data;
  Bytes extra = fixture::Things({{midX_, midY_, 270, 3004, 7}});
  expected.insert(expected.end(), extra.begin(), extra.end());
  EXPECT_EQ(fixture::ReadWadFile(dir_ / "asked.wad").entries.at(1).data, expected);

  s.Send("quit\n");
  EXPECT_EQ(s.Finish().status, 0);
}

TEST_F(EditSessionTest, QuitWithoutAChangeSavesNothing) {
  Session s(dir_, {FREEDOOM_WAD});
  Start(s);
  s.Send("edit 1 1 same.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    w.Key("Tab Tab minus plus space Right q");
  }
  EXPECT_EQ(
      s.ReadUntil(Prompt),
      "\nReading data for level E1M1.\nNo changes made, file \"same.wad\" not saved.\n" + Prompt);
  EXPECT_FALSE(fs::exists(dir_ / "same.wad"));
  s.Send("quit\n");
  EXPECT_EQ(s.Finish().status, 0);
}

}  // namespace

namespace {

TEST_F(EditSessionTest, CloseButtonActsAsEsc) {
  // Without a change the editor ends at once; after one, closing asks
  // first, and y abandons the edit.
  Session s(dir_, {FREEDOOM_WAD});
  Start(s);
  s.Send("edit 1 1 closed.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    ASSERT_TRUE(w.Close());
  }
  EXPECT_EQ(s.ReadUntil(Prompt), "\nReading data for level E1M1.\nEditing aborted...\n" + Prompt);

  s.Send("edit 1 1 closed.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
    w.Click(319, 239);
    ASSERT_TRUE(w.Close());
    Pause(300);
    EXPECT_TRUE(w.Open()) << "closing after a change asks first";
    w.Key("y");
  }
  EXPECT_EQ(s.ReadUntil(Prompt), "\nReading data for level E1M1.\nEditing aborted...\n" + Prompt);
  EXPECT_FALSE(fs::exists(dir_ / "closed.wad"));
  s.Send("quit\n");
  EXPECT_EQ(s.Finish().status, 0);
}

}  // namespace

namespace {

// The keys beyond the original's, as a user types them: Ctrl-Z, Ctrl-Y and
// Ctrl-Shift-Z take a thing in and out again, Ctrl-S saves it without leaving,
// and Esc then drops only the change made after the save.
TEST_F(EditSessionTest, UndoRedoAndSaveInPlaceWithTheRealKeys) {
  Session s(dir_, {FREEDOOM_WAD});
  Start(s);
  s.Send("edit 1 1 undo.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window";
    w.Click(319, 239);  // a thing in the middle
    w.Key("ctrl+z ctrl+y ctrl+z ctrl+shift+z");
    w.Key("ctrl+s");
    Pause(300);
    EXPECT_TRUE(w.Open()) << "Ctrl-S stays in the editor";
    w.Drag(319, 239, 359, 239);  // moved after the save
    w.Key("Escape");
    Pause(300);
    EXPECT_TRUE(w.Open()) << "a change since the save: Esc asks";
    w.Key("y");
  }
  EXPECT_EQ(s.ReadUntil(Prompt),
            "\nReading data for level E1M1.\nSaving data to \"undo.wad\"...\n"
            "Check: 0 errors, 0 warnings.\n"
            "Editing aborted...\nLoading patch WAD file: undo.wad...\n" +
                Prompt);
  const fixture::ReadWad saved = fixture::ReadWadFile(dir_ / "undo.wad");
  ASSERT_EQ(saved.entries.size(), 11u);
  Bytes expected = level_[1].data;
  Bytes extra = fixture::Things({{midX_, midY_, 270, 3004, 7}});
  expected.insert(expected.end(), extra.begin(), extra.end());
  EXPECT_EQ(saved.entries[1].data, expected) << "the thing as saved, where it was inserted";
  EXPECT_EQ(s.Command("wads"), "\n" + std::string(FREEDOOM_WAD) + "  IWAD  (Main wad file)\n" +
                                   "undo.wad" + std::string(12, ' ') +
                                   "  PWAD  (Patch wad file for game 1 level 1)\n" + Prompt);
  EXPECT_FALSE(fs::exists(dir_ / "undo.autosave.wad"));
  s.Send("quit\n");
  EXPECT_EQ(s.Finish().status, 0);
}

TEST_F(EditSessionTest, SigtermDuringAnEditLeavesARecoveryFile) {
  Session s(dir_, {FREEDOOM_WAD});
  Start(s);
  s.Send("edit 1 1 term.wad\n");
  {
    EditorWindow w;
    ASSERT_TRUE(w.Found()) << "no editor window";
    w.Click(319, 239);
    s.Signal(SIGTERM);
    EXPECT_EQ(s.ReadUntil("\"term.autosave.wad\".\n"),
              "\nReading data for level E1M1.\nThe unsaved changes of the edit are in "
              "\"term.autosave.wad\".\n");
  }
  EXPECT_EQ(s.Finish().status, 128 + SIGTERM) << "ended as the signal ends it";
  EXPECT_FALSE(fs::exists(dir_ / "term.wad"));
  const fixture::ReadWad kept = fixture::ReadWadFile(dir_ / "term.autosave.wad");
  EXPECT_EQ(kept.type, "PWAD");
  ASSERT_EQ(kept.entries.size(), 11u);
  EXPECT_EQ(kept.entries[0].name, "E1M1");
  EXPECT_EQ(kept.entries[1].data.size(), level_[1].data.size() + 10);
  for (size_t n = 2; n < 11; n++) EXPECT_EQ(kept.entries[n].data, level_[n].data) << n;
  // Only the recovery file is left: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace

namespace {

// NEW in the real program on Freedoom's IWADs: the editor opens on an empty
// level (a click in the middle puts the default thing at the map point
// (0, 0)), Q saves a patch holding the slot's marker and that thing alone,
// which WADS and MASTER show laid over and EDIT reads again; Q with nothing
// made writes nothing.
struct NewCase {
  const char* wad;
  std::string words;  // the level's words
  std::string level;  // its marker
  std::string wadsLine;
  std::string checkWords;  // the level as the save's check line names it
};

TEST_F(EditSessionTest, NewLevelIsMadeSavedLaidOverAndEditedAgain) {
  const NewCase cases[] = {
      {FREEDOOM_WAD, "1 1", "E1M1",
       "new.wad               PWAD  (Patch wad file for game 1 level 1)\n", "1 1"},
      {FREEDOOM2_WAD, "1", "MAP01", "new.wad               PWAD  (Patch wad file for map 01)\n",
       "1"},
  };
  for (const NewCase& c : cases) {
    SCOPED_TRACE(c.wad);
    if (!fs::exists(c.wad)) continue;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Session s(dir_, {c.wad});
    ASSERT_TRUE(s.Started());
    s.ReadUntil(Prompt);

    s.Send("new " + c.words + " nothing.wad\n");
    {
      EditorWindow w;
      ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
      w.Key("q");
    }
    EXPECT_EQ(s.ReadUntil(Prompt), "\nStarting an empty level " + c.level +
                                       ".\nNo changes made, file \"nothing.wad\" not saved.\n" +
                                       Prompt);
    EXPECT_FALSE(fs::exists(dir_ / "nothing.wad"));

    s.Send("N " + c.words + " new.wad\n");
    {
      EditorWindow w;
      ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
      w.Click(319, 239);
      w.Key("q");
    }
    EXPECT_EQ(s.ReadUntil(Prompt),
              "\nStarting an empty level " + c.level + ".\nSaving data to \"new.wad\"...\n" +
                  // the default thing alone: no player 1 start
                  // and outside every sector
                  "Check: 1 error, 1 warning (CHECK " + c.checkWords +
                  " lists them).\nLoading patch WAD file: new.wad...\n" + Prompt);
    const fixture::ReadWad saved = fixture::ReadWadFile(dir_ / "new.wad");
    fixture::Wad expected;
    expected.type = "PWAD";
    expected.AddLevel(c.level, fixture::Things({{0, 0, 270, 3004, 7}}));
    EXPECT_EQ(saved.type, "PWAD");
    ASSERT_EQ(saved.entries.size(), 11u);
    for (size_t n = 0; n < 11; n++) {
      EXPECT_EQ(saved.entries[n].name, expected.entries[n].name);
      EXPECT_EQ(saved.entries[n].data, expected.entries[n].data) << expected.entries[n].name;
    }
    EXPECT_EQ(s.Command("wads"),
              "\n" + std::string(c.wad) + "  IWAD  (Main wad file)\n" + c.wadsLine + Prompt);
    // MASTER: the level's eleven lines name the patch, at its offsets.
    EXPECT_EQ(s.Command("master master.txt"),
              "\nOutputting master directory to \"master.txt\".\n" + Prompt);
    const Bytes listed = fixture::ReadFile(dir_ / "master.txt");
    const std::string listing(listed.begin(), listed.end());
    std::string lines;
    for (const fixture::ReadEntry& e : saved.entries) {
      char line[96];
      std::snprintf(line, sizeof line, "%-8s  %-20s  %6ld  x%08lx\n", e.name.c_str(), "new.wad",
                    static_cast<long>(e.size), static_cast<unsigned long>(uint32_t(e.start)));
      lines += line;
    }
    EXPECT_NE(listing.find("\n" + lines), std::string::npos) << listing;

    // EDIT of the level reads the new one: the thing in the middle is there
    // to be dragged 40 pixels (400 map units) right.
    s.Send("edit " + c.words + " second.wad\n");
    {
      EditorWindow w;
      ASSERT_TRUE(w.Found()) << "no editor window";
      w.Drag(319, 239, 359, 239);
      w.Key("q");
    }
    EXPECT_EQ(s.ReadUntil(Prompt),
              "\nReading data for level " + c.level + ".\nSaving data to \"second.wad\"...\n" +
                  // the default thing alone: no player 1 start
                  // and outside every sector
                  "Check: 1 error, 1 warning (CHECK " + c.checkWords +
                  " lists them).\nLoading patch WAD file: second.wad...\n" + Prompt);
    const fixture::ReadWad second = fixture::ReadWadFile(dir_ / "second.wad");
    ASSERT_EQ(second.entries.size(), 11u);
    EXPECT_EQ(second.entries[1].data, fixture::Things({{400, 0, 270, 3004, 7}}));
    s.Send("quit\n");
    EXPECT_EQ(s.ReadUntil("Goodbye...\n"), "\nGoodbye...\n");
    EXPECT_EQ(s.Finish().status, 0);
  }
}

}  // namespace

namespace {

// xdotool's names of the keys a step types.
std::string KeyNames(const std::string& typed) {
  std::string names;
  for (char c : typed) {
    if (!names.empty()) names += ' ';
    switch (c) {
      case '\t':
        names += "Tab";
        break;
      case '\r':
        names += "Return";
        break;
      case '\b':
        names += "BackSpace";
        break;
      case '+':
        names += "plus";
        break;
      default:  // letters (in either case the editor takes them alike) and digits
        names += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
  return names;
}

// The steps sent to the window: the pointer moved to each step's point,
// then its keys, Ins or a click there.
void PlaySteps(EditorWindow& w, const std::vector<doorlevel::Step>& steps) {
  for (const doorlevel::Step& step : steps) {
    const int x = doorlevel::PixelX(step.at.x), y = doorlevel::PixelY(step.at.y);
    switch (step.press) {
      case doorlevel::Press::Keys:
        w.MoveTo(x, y);
        w.Key(KeyNames(step.keys));
        break;
      case doorlevel::Press::Ins:
        w.MoveTo(x, y);
        w.Key("Insert");
        break;
      case doorlevel::Press::Click:
        w.Click(x, y);
        break;
    }
  }
}

// The door level drawn from nothing in the real program's window, as the
// headless test in levelfromnothing_test.cpp draws it: NEW, the drawing and
// the property editors by xdotool's keys and clicks, Q; the save's check and
// CHECK find nothing, the patch holds the door level with the textures
// chosen, and the engines play it to its end.
TEST_F(EditSessionTest, TheDoorLevelDrawnInTheWindowPlaysToItsEnd) {
  for (const doorlevel::Slot& slot : doorlevel::Slots) {
    SCOPED_TRACE(slot.name);
    if (!fs::exists(slot.iwad)) continue;
    const std::string words = slot.game == 0
                                  ? std::to_string(slot.level)
                                  : std::to_string(slot.game) + " " + std::to_string(slot.level);
    const std::string name = std::string(slot.name) + ".wad";
    const fs::path dir = dir_ / slot.name;
    fs::create_directories(dir);
    Session s(dir, {slot.iwad});
    ASSERT_TRUE(s.Started());
    s.ReadUntil(Prompt);
    s.Send("new " + words + " " + name + "\n");
    {
      EditorWindow w;
      ASSERT_TRUE(w.Found()) << "no editor window; the program said: " << s.ReadUntil(Prompt, 1);
      PlaySteps(w, doorlevel::DoorLevelDrawing());
    }
    EXPECT_EQ(s.ReadUntil(Prompt, 60),
              "\nStarting an empty level " + std::string(slot.name) + ".\nSaving data to \"" +
                  name + "\"...\nBuilding nodes for level " + slot.name +
                  "...\nCheck: 0 errors, 0 warnings.\nLoading patch WAD file: " + name + "...\n" +
                  Prompt);
    EXPECT_EQ(s.Command("check " + words),
              "\nLevel " + std::string(slot.name) + ":\n0 errors, 0 warnings.\n" + Prompt);
    s.Send("quit\n");
    EXPECT_EQ(s.ReadUntil("Goodbye...\n"), "\nGoodbye...\n");
    EXPECT_EQ(s.Finish().status, 0);

    const fs::path patch = dir / name;
    doorlevel::ExpectHoldsTheDoorLevel(patch, slot.name);
    doorlevel::ExpectTheDrawnTextures(patch);
    doorlevel::ExpectDoorLevelPlaysToTheEnd(slot, patch);
  }
}

}  // namespace
