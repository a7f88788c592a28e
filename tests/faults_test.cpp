// Faults while writing and reading files: a full disk, an output folder that
// disappears, a source WAD cut short after it was opened. Each must end with
// its fatal message and status 5, leave the target absent or as it was, and
// leave no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/preview.h"
#include "level/level.h"
#include "level/textures.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/console_text.h"
#include "support/level_files.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/screen.h"
#include "support/session.h"
#include "support/terminal.h"
#include "support/texture_fixture.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/output.h"

namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

using fixture::Banner;
using fixture::Fatal;
using fixture::Loading;
using fixture::Prompt;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A main WAD whose every output is well beyond 64 KiB: many small entries
// (long listings, a long build), a large entry (a long dump) and a level.
fixture::Wad LargeWad(int smallEntries = 2500) {
  fixture::Wad w;
  w.AddLevel("E1M1", fixture::Things({{0, 0, 90, 1, 7}, {64, 64, 0, 3004, 7}}),
             fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1}}),
             fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0}}),
             fixture::Vertexes({{0, 0}, {128, 0}}), fixture::Segs({{0, 1, 0, 0, 0, 0}}),
             Bytes{1, 0, 0, 0}, Bytes(20000, 0x4E),
             fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}), Bytes(3000, 0x52),
             Bytes(100000, 0x42));
  w.Add("BIG", Bytes(100000, 0xB1));
  for (int i = 0; i < smallEntries; i++) {
    std::string name = std::to_string(100000 + i);
    name[0] = 'S';
    w.Add(name, Bytes{uint8_t(i), uint8_t(i >> 8), 1, 2});
  }
  return w;
}

// Where the data of the first entry named `name` begins in `wad`. A file
// is cut beyond the first 64 KiB, past anything a read buffer may hold.
int32_t StartOf(const fixture::Wad& wad, const std::string& name) {
  for (auto& e : fixture::ParseWad(wad.Build()).entries)
    if (e.name == name) return e.start;
  throw std::runtime_error("no entry " + name);
}

// A small file system of its own, mounted for one test. Mounting needs
// privileges; without them the test is skipped.
class TinyFs {
 public:
  explicit TinyFs(const fs::path& where, const std::string& size = "64k") : dir_(where) {
    fs::create_directories(dir_);
    std::string opts = "size=" + size;
    mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~TinyFs() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string error_;
};

#define REQUIRE_TINY_FS(tiny)                                              \
  if (!(tiny).mounted())                                                   \
  GTEST_SKIP() << "cannot mount a small tmpfs to fill (" << (tiny).error() \
               << "); the full-disk case needs the privilege to mount"

using fixture::Session;

// What a command prints before it writes its file.
struct OutputCommand {
  const char* label;
  std::string (*line)(const std::string& target);
  std::string (*announce)(const std::string& target);
  const char* openError;  // the fatal error when the file cannot be made
};

const std::vector<OutputCommand>& OutputCommands() {
  static const std::vector<OutputCommand> commands = {
      {"BUILD", [](const std::string& t) { return "B " + t; },
       [](const std::string& t) {
         return "Building a new Main Wad file \"" + t + "\" (size approx 10000K)\n";
       },
       "unable to open file \"%s\""},
      {"LIST", [](const std::string& t) { return "L main.wad " + t; },
       [](const std::string& t) {
         return "Outputting directory of \"main.wad\" to \"" + t + "\".\n";
       },
       "error opening output file \"%s\""},
      {"MASTER", [](const std::string& t) { return "M " + t; },
       [](const std::string& t) { return "Outputting master directory to \"" + t + "\".\n"; },
       "error opening output file \"%s\""},
      {"DUMP", [](const std::string& t) { return "D BIG " + t; },
       [](const std::string& t) { return "Outputting directory entry data to \"" + t + "\".\n"; },
       "error opening output file \"%s\""},
  };
  return commands;
}

std::string Format(const char* fmt, const std::string& arg) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, arg.c_str());
  return buf;
}

// BUILD prints its progress ("Size: %dK\r", "Outputting directory %04d...\r")
// between its announcement and the error: only such text may stand there.
void ExpectOutput(const std::string& out, const std::string& head, const std::string& tail,
                  bool progress) {
  ASSERT_GE(out.size(), head.size() + tail.size()) << out;
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  std::string middle = out.substr(head.size(), out.size() - head.size() - tail.size());
  if (progress) {
    // Piece by piece: one regular expression over the whole text would
    // recurse once per character.
    static const std::regex piece("Size: [0-9]+K|Outputting directory [0-9]{4}\\.\\.\\.| {28}");
    size_t from = 0;
    for (size_t cr; (cr = middle.find('\r', from)) != std::string::npos; from = cr + 1)
      ASSERT_TRUE(std::regex_match(middle.substr(from, cr - from), piece))
          << "unexpected output: " << middle.substr(from, cr - from);
    EXPECT_EQ(middle.substr(from), "");
  } else
    EXPECT_EQ(middle, "");
}

class FaultsTest : public testing::Test {
 protected:
  void SetUp() override { dir = fixture::TempDir("faults"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

// ---------------------------------------------------------------------------
// A full disk
// ---------------------------------------------------------------------------

TEST_F(FaultsTest, FullDiskEndsEveryOutputCommandWithoutAHalfWrittenFile) {
  TinyFs tiny(dir / "tiny");
  REQUIRE_TINY_FS(tiny);
  LargeWad().Write(dir / "main.wad");

  for (const OutputCommand& c : OutputCommands()) {
    for (bool existed : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (existed ? ", over an existing file" : ", new file"));
      for (auto& n : Names(tiny.dir())) fs::remove(tiny.dir() / n);
      const std::string target = "tiny/out.dat";
      if (existed) fixture::Wad::WriteFile(dir / target, {'o', 'l', 'd'});

      auto r =
          fixture::RunProgram(fixture::VarnelBinary(), {"main.wad"}, c.line(target) + "\n", dir);
      EXPECT_EQ(r.status, 5);
      ExpectOutput(r.out, Banner + Loading("main.wad") + Prompt + "\n" + c.announce(target),
                   Fatal("error writing to file"), c.label == std::string("BUILD"));
      if (existed) {
        EXPECT_EQ(fixture::ReadFile(dir / target), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(Names(tiny.dir()), std::vector<std::string>{"out.dat"});
      } else {
        EXPECT_TRUE(Names(tiny.dir()).empty()) << Names(tiny.dir()).front();
      }
    }
  }
}

// The same file written to a file system with room for it succeeds: the
// failures above come from the full disk, not from the commands.
TEST_F(FaultsTest, OutputCommandsSucceedWhereThereIsRoom) {
  TinyFs tiny(dir / "roomy", "4m");
  REQUIRE_TINY_FS(tiny);
  LargeWad().Write(dir / "main.wad");
  for (const OutputCommand& c : OutputCommands()) {
    SCOPED_TRACE(c.label);
    auto r = fixture::RunProgram(fixture::VarnelBinary(), {"main.wad"},
                                 c.line("roomy/out.dat") + "\nQ\n", dir);
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    EXPECT_EQ(Names(tiny.dir()), std::vector<std::string>{"out.dat"});
    EXPECT_GT(fs::file_size(tiny.dir() / "out.dat"), 64u * 1024);
  }
}

// ---------------------------------------------------------------------------
// An output folder that disappears
// ---------------------------------------------------------------------------

TEST_F(FaultsTest, OutputFolderRemovedBeforeTheCommandCannotBeOpened) {
  LargeWad(20).Write(dir / "main.wad");
  for (const OutputCommand& c : OutputCommands()) {
    SCOPED_TRACE(c.label);
    fs::create_directories(dir / "gone");
    Session s({"main.wad"}, dir, Session::Options().QuietStderr());
    ASSERT_TRUE(s.WaitForEnd(Prompt)) << s.output();
    fs::remove_all(dir / "gone");
    s.Type(c.line("gone/out.dat"));
    auto r = s.Finish();
    EXPECT_EQ(r.status, 5);
    // The build announces itself before it opens its file; the listings
    // open theirs first.
    std::string head = Banner + Loading("main.wad") + Prompt + "\n" + c.announce("gone/out.dat");
    EXPECT_EQ(r.out, head + Fatal(Format(c.openError, "gone/out.dat")));
    EXPECT_FALSE(fs::exists(dir / "gone"));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"main.wad"});
  }
}

// BUILD shows its progress on the console. With a pipe of one page that the
// test does not read, the program blocks in the middle of its data pass;
// the folder of its output goes away right then. Putting the file in place
// fails, and that must be a fatal error, not a success.
TEST_F(FaultsTest, OutputFolderRemovedWhileBuildingIsAFatalError) {
  LargeWad(6000).Write(dir / "main.wad");
  fs::create_directories(dir / "gone");
  constexpr int PipeSize = 4096;
  Session s({"main.wad"}, dir, Session::Options().PipeSize(PipeSize).QuietStderr());
  ASSERT_TRUE(s.WaitForEnd(Prompt)) << s.output();
  s.Type("B gone/new.wad");
  ASSERT_TRUE(s.WaitForFullPipe(PipeSize));
  // The temporary file is there, the build is under way.
  auto during = Names(dir / "gone");
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].rfind(".new.wad.", 0), 0u) << during[0];
  fs::remove_all(dir / "gone");

  auto r = s.Finish();
  EXPECT_EQ(r.status, 5);
  ExpectOutput(r.out,
               Banner + Loading("main.wad") + Prompt + "\n" +
                   "Building a new Main Wad file \"gone/new.wad\" (size approx 10000K)\n",
               Fatal("error writing to file"), true);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"main.wad"});
}

// ---------------------------------------------------------------------------
// A stop by a signal
// ---------------------------------------------------------------------------

// A main WAD of `hugeBytes` + 16 * (small + 1) bytes, sparse: its first entry
// HUGE holds `hugeBytes` zeros that take no room on the disk; `small` entries
// of 4 bytes after it (each reading the start of HUGE) make BUILD print one
// progress text each.
void WriteSparseWad(const fs::path& path, int64_t hugeBytes, int small) {
  Bytes dir;
  fixture::Put32(dir, 12);
  fixture::Put32(dir, hugeBytes);
  fixture::PutName(dir, "HUGE");
  for (int i = 0; i < small; i++) {
    fixture::Put32(dir, 12);
    fixture::Put32(dir, 4);
    fixture::PutName(dir, "S" + std::to_string(10000 + i).substr(1));
  }
  Bytes head{'I', 'W', 'A', 'D'};
  fixture::Put32(head, small + 1);
  fixture::Put32(head, 12 + hugeBytes);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(head.data(), 1, head.size(), f), head.size());
  ASSERT_EQ(fseeko(f, off_t(12 + hugeBytes), SEEK_SET), 0);
  ASSERT_EQ(std::fwrite(dir.data(), 1, dir.size(), f), dir.size());
  ASSERT_EQ(std::fclose(f), 0);
}

// The size of the temporary file of `target` in `folder`, -1 while there is
// none.
int64_t TempSize(const fs::path& folder, const std::string& target) {
  for (auto& name : Names(folder))
    if (name.rfind("." + target + ".", 0) == 0) {
      std::error_code ec;
      auto size = fs::file_size(folder / name, ec);
      return ec ? 0 : int64_t(size);
    }
  return -1;
}

// SIGINT, SIGTERM or SIGHUP in the middle of writing an output file: the
// program ends as the signal ends it (a shell shows 128 + the signal), the
// temporary file of several hundred megabytes is gone and the file it was
// to replace is as it was.
TEST_F(FaultsTest, StopSignalWhileWritingRemovesTheTemporaryFile) {
  constexpr int64_t Huge = 300LL << 20;
  constexpr int PipeSize = 4096;
  struct Case {
    const char* label;
    int sig;
    std::string line, announce;
    bool build;  // BUILD: stopped while its progress output is blocked
  };
  const std::vector<Case> cases = {
      {"BUILD, SIGINT", SIGINT, "B new.wad",
       "Building a new Main Wad file \"new.wad\" (size approx 10000K)\n", true},
      {"BUILD, SIGTERM", SIGTERM, "B new.wad",
       "Building a new Main Wad file \"new.wad\" (size approx 10000K)\n", true},
      {"DUMP, SIGHUP", SIGHUP, "D HUGE new.wad",
       "Outputting directory entry data to \"new.wad\".\n", false},
  };
  WriteSparseWad(dir / "big.wad", Huge, 3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (auto& n : Names(dir))
      if (n != "big.wad") fs::remove(dir / n);
    fixture::Wad::WriteFile(dir / "new.wad", {'o', 'l', 'd'});
    Session s({"big.wad"}, dir, Session::Options().PipeSize(PipeSize).QuietStderr());
    ASSERT_TRUE(s.WaitForEnd(Prompt)) << s.output();
    s.Type(c.line);
    if (c.build) {
      // Past HUGE, among the small entries, the progress output fills the
      // pipe and the build waits with the whole of HUGE in its file.
      ASSERT_TRUE(s.WaitForFullPipe(PipeSize));
      EXPECT_GT(TempSize(dir, "new.wad"), Huge / 2);
    } else {
      // The dump writes three bytes per byte: it is well under way when its
      // file has grown past a megabyte, and far from done.
      bool growing = false;
      for (int ms = 0; ms < 20000 && !growing; ms++) {
        growing = TempSize(dir, "new.wad") > (1 << 20);
        if (!growing) usleep(1000);
      }
      ASSERT_TRUE(growing) << "the dump's temporary file did not grow";
    }
    s.Signal(c.sig);
    auto r = s.Finish();
    EXPECT_EQ(s.TermSignal(), c.sig);
    EXPECT_EQ(r.status, 128 + c.sig);
    // The dump's announcement may still be in the program's output buffer,
    // which a stop does not write out.
    const std::string head =
        Banner + Loading("big.wad") + Prompt + (c.build ? "\n" + c.announce : "");
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"big.wad", "new.wad"}));
    EXPECT_EQ(fixture::ReadFile(dir / "new.wad"), (Bytes{'o', 'l', 'd'}));
  }
}

// A stop at a listing's pause on a terminal, which Varnel has made raw for
// the key: the terminal gets its line editing and echo back, and the program
// ends by the signal.
TEST_F(FaultsTest, StopSignalAtAPauseRestoresTheTerminal) {
  WriteSparseWad(dir / "big.wad", 64, 100);
  fixture::Terminal t({"big.wad"}, dir);
  // Whatever the program writes is read on, so that it never waits on it.
  t.ReadUntil("[? for help]> ");
  ASSERT_FALSE(t.Raw());
  t.Type("m\n");
  ASSERT_TRUE(t.WaitUntilRaw()) << t.output();
  const std::string pause = "[Q to abort, any other key to continue]";
  EXPECT_TRUE(t.ReadUntil(pause)) << t.output();
  t.Signal(SIGINT);
  t.Wait();
  EXPECT_EQ(t.TermSignal(), SIGINT);
  EXPECT_TRUE(t.Settings().c_lflag & ICANON);
  EXPECT_TRUE(t.Settings().c_lflag & ECHO);
}

// ---------------------------------------------------------------------------
// A source WAD cut short after it was opened
// ---------------------------------------------------------------------------

TEST_F(FaultsTest, SourceTruncatedAfterOpeningEndsTheReadingCommands) {
  struct Case {
    const char* label;
    std::string line;
    std::string announce;
    bool progress;
  };
  const std::vector<Case> cases = {
      {"BUILD", "B out.dat", "Building a new Main Wad file \"out.dat\" (size approx 10000K)\n",
       true},
      {"DUMP", "D BIG out.dat", "Outputting directory entry data to \"out.dat\".\n", false},
  };
  for (const Case& c : cases) {
    for (bool existed : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (existed ? ", over an existing file" : ", new file"));
      for (auto& n : Names(dir)) fs::remove_all(dir / n);
      LargeWad(20).Write(dir / "main.wad");
      if (existed) fixture::Wad::WriteFile(dir / "out.dat", {'o', 'l', 'd'});

      Session s({"main.wad"}, dir, Session::Options().QuietStderr());
      ASSERT_TRUE(s.WaitForEnd(Prompt)) << s.output();
      // Cut in the middle of BIG, the level's data still whole.
      fs::resize_file(dir / "main.wad", StartOf(LargeWad(20), "BIG") + 300);
      s.Type(c.line);
      auto r = s.Finish();
      EXPECT_EQ(r.status, 5);
      ExpectOutput(r.out, Banner + Loading("main.wad") + Prompt + "\n" + c.announce,
                   Fatal("error reading from \"main.wad\""), c.progress);
      if (existed) {
        EXPECT_EQ(fixture::ReadFile(dir / "out.dat"), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"main.wad", "out.dat"}));
      } else {
        EXPECT_EQ(Names(dir), std::vector<std::string>{"main.wad"});
      }
    }
  }
}

// The listings read no entry data, so a source cut short does not stop
// them: they list the directory read when the file was opened.
TEST_F(FaultsTest, ListingsOfATruncatedSourceStillComplete) {
  LargeWad(20).Write(dir / "main.wad");
  Session s({"main.wad"}, dir, Session::Options().QuietStderr());
  ASSERT_TRUE(s.WaitForEnd(Prompt)) << s.output();
  fs::resize_file(dir / "main.wad", 100);
  s.Type("L main.wad list.txt");
  s.Type("M master.txt");
  s.Type("Q");
  auto r = s.Finish();
  EXPECT_EQ(r.status, 0);
  Bytes bytes = fixture::ReadFile(dir / "list.txt");
  std::string list(bytes.begin(), bytes.end());
  EXPECT_NE(list.find("S00019"), std::string::npos);
  EXPECT_EQ(list.substr(list.size() - 14), "\nEnd of file.\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"list.txt", "main.wad", "master.txt"}));
}

// ---------------------------------------------------------------------------
// Saving a level as a patch WAD
// ---------------------------------------------------------------------------

// The level is loaded, the fault is made, and the save must end the process
// with the message; the test then looks at what the save left.
class PatchSaveFaults : public FaultsTest {
 protected:
  void SetUp() override {
    FaultsTest::SetUp();
    fixture::ResetProgramState();
    mainWad = (dir / "main.wad").string();
    LargeWad(20).Write(mainWad);
  }
  void TearDown() override {
    ForgetLevelData();
    CloseWadFiles();
    DiscardOutputFiles();
    FaultsTest::TearDown();
  }
  // Loads E1M1, runs `fault`, saves to `target`; in a child process.
  template <typename Fault>
  void SaveAfter(Fault fault, const std::string& target, const std::string& message) {
    EXPECT_EXIT(
        {
          dup2(2, 1);
          char* argv[] = {mainWad.data()};
          OpenWadFiles(1, argv);
          ReadLevelData(1, 1);
          fault();
          SaveLevelData(target.c_str());
          std::exit(0);
        },
        testing::ExitedWithCode(5), "Program Error: \\*\\*\\* " + message + " \\*\\*\\*");
  }
  std::string mainWad;
};

TEST_F(PatchSaveFaults, FullDisk) {
  TinyFs tiny(dir / "tiny", "16k");
  REQUIRE_TINY_FS(tiny);
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over an existing file" : "new file");
    if (existed) fixture::Wad::WriteFile(tiny.dir() / "p.wad", {'o', 'l', 'd'});
    SaveAfter([] {}, (tiny.dir() / "p.wad").string(), "error writing to file");
    if (existed) {
      EXPECT_EQ(fixture::ReadFile(tiny.dir() / "p.wad"), (Bytes{'o', 'l', 'd'}));
      EXPECT_EQ(Names(tiny.dir()), std::vector<std::string>{"p.wad"});
    } else {
      EXPECT_TRUE(Names(tiny.dir()).empty());
    }
  }
}

TEST_F(PatchSaveFaults, FolderRemovedBeforeSaving) {
  fs::create_directories(dir / "gone");
  std::string gone = (dir / "gone").string();
  SaveAfter([gone] { fs::remove_all(gone); }, gone + "/p.wad",
            "Unable to open file \"" + gone + "/p.wad\"");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"main.wad"});
}

TEST_F(PatchSaveFaults, SourceTruncatedAfterLoading) {
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over an existing file" : "new file");
    if (existed) fixture::Wad::WriteFile(dir / "p.wad", {'o', 'l', 'd'});
    std::string wad = mainWad;
    // BLOCKMAP (copied from the source) is cut in the middle.
    int32_t cut = StartOf(LargeWad(20), "BLOCKMAP") + 50000;
    SaveAfter([wad, cut] { fs::resize_file(wad, cut); }, (dir / "p.wad").string(),
              "error reading from \"" + mainWad + "\"");
    LargeWad(20).Write(mainWad);
    if (existed) {
      EXPECT_EQ(fixture::ReadFile(dir / "p.wad"), (Bytes{'o', 'l', 'd'}));
      EXPECT_EQ(Names(dir), (std::vector<std::string>{"main.wad", "p.wad"}));
    } else {
      EXPECT_EQ(Names(dir), std::vector<std::string>{"main.wad"});
    }
  }
}

// Through the editing run: a thing inserted (Ins), then Q to save; the disk
// is full, so the run ends with the write error and nothing is left there.
// The unsaved change goes to a recovery copy in the current folder, which
// the console names.
TEST_F(PatchSaveFaults, EditRunSavingToAFullDisk) {
  TinyFs tiny(dir / "tiny", "16k");
  REQUIRE_TINY_FS(tiny);
  std::string target = (tiny.dir() / "p.wad").string();
  const fs::path cwd = dir / "cwd";
  fs::create_directories(cwd);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        if (chdir(cwd.c_str()) != 0) _exit(3);
        char* argv[] = {mainWad.data()};
        OpenWadFiles(1, argv);
        headless::Reset();
        headless::PushKey(KeyIns);
        headless::PushKey(0x1071);  // q
        EditLevel(1, 1, target.c_str());
        std::exit(0);
      },
      testing::ExitedWithCode(5),
      "Saving data to .*p.wad.*Program Error: \\*\\*\\* error writing to file \\*\\*\\*\n"
      "The unsaved changes of the edit are in \"p.autosave.wad\".\n");
  EXPECT_TRUE(Names(tiny.dir()).empty());
  EXPECT_EQ(Names(cwd), std::vector<std::string>{"p.autosave.wad"});
  const fixture::ReadWad copy = fixture::ReadWadFile(cwd / "p.autosave.wad");
  ASSERT_EQ(copy.entries.size(), 11u);
  ASSERT_EQ(copy.entries[1].name, "THINGS");
  EXPECT_EQ(copy.entries[1].data.size(),
            fixture::ReadWadFile(mainWad).entries.at(1).data.size() + 10)
      << "the thing inserted";
}

// ---------------------------------------------------------------------------
// Damaged textures, patch names, pictures and flats
// ---------------------------------------------------------------------------

// Each case breaks one count, offset or size of the small texture WAD. None
// is a fatal error: the names that can be read are listed, and a picture
// that cannot be drawn leaves an empty preview with a note.
struct TextureBoundsCase {
  const char* name;
  std::function<void(fixture::TextureWad&)> breakWad;
  int walls, flats;   // the names listed ("-" counts among the walls)
  const char* shown;  // the name previewed, nullptr for none
  bool flat;          //
  const char* note;   // its note, nullptr when it is drawn
  const char* size;   // the size written under it, nullptr for none
  std::function<void(fixture::Bytes&)> breakFile = nullptr;  // on the built file
};
void PrintTo(const TextureBoundsCase& c, std::ostream* os) { *os << c.name; }

void SetLE32(fixture::Bytes& b, size_t at, int64_t v) {
  for (int i = 0; i < 4; i++) b.at(at + size_t(i)) = uint8_t(v >> (8 * i));
}
void SetLE16(fixture::Bytes& b, size_t at, int v) {
  b.at(at) = uint8_t(v);
  b.at(at + 1) = uint8_t(v >> 8);
}
// In the fixture's TEXTURE1: WALLA's definition starts at 12, WALLB's at
// 12 + 22 + 20 = 54; a definition's width is at +12, height +14, patch count
// +20, and its first patch's number at +26.
constexpr size_t WallA = 12, WallB = 54;

class TextureBounds : public testing::TestWithParam<TextureBoundsCase> {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir_ = fixture::TempDir("texturebounds");
    InitGfx();
  }
  void TearDown() override {
    TermGfx();
    ForgetLevelData();
    CloseWadFiles();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_P(TextureBounds, NamesAndPreviewSurvive) {
  const TextureBoundsCase& c = GetParam();
  fixture::TextureWad tw;
  if (c.breakWad) c.breakWad(tw);
  fixture::Bytes file = tw.Build().Build();
  if (c.breakFile) c.breakFile(file);
  std::string path = (dir_ / "main.wad").string();
  fixture::Wad::WriteFile(path, file);
  testing::internal::CaptureStdout();
  OpenMainWad(path.c_str());
  testing::internal::GetCapturedStdout();
  ReadTextureNames();
  EXPECT_EQ(NumWallTextures, c.walls);
  EXPECT_EQ(NumFlats, c.flats);
  if (!c.shown) return;
  int n = -1;
  const int count = c.flat ? NumFlats : NumWallTextures;
  const PicName* list = c.flat ? Flats : WallTextures;
  for (int i = 0; i < count; i++)
    if (std::string(list[i].name, strnlen(list[i].name, 8)) == c.shown) n = i;
  ASSERT_GE(n, 0) << c.shown << " is not listed";
  ClearScreen();
  DrawPicturePreview(c.flat, n, 100, 50);
  auto f = fixture::Snapshot();
  if (c.note) {
    EXPECT_TRUE(fixture::TextAt(f, 108, 58, "Cannot draw this picture:", 15));
    EXPECT_TRUE(fixture::TextAt(f, 108, 70, c.note, 15));
  } else {
    // Drawn: somewhere in the box is a colour other than black.
    int lit = 0;
    for (int y = 50; y < 290; y++)
      for (int x = 100; x < 356; x++) lit += FramePixel(x, y) != 0;
    EXPECT_GT(lit, 0) << "nothing drawn";
  }
  if (c.size) {
    EXPECT_TRUE(fixture::TextAt(f, 100, 294, c.size, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureBounds,
    testing::Values(
        TextureBoundsCase{"Whole", nullptr, 4, 2, "WALLA", false, nullptr, "4x4"},
        TextureBoundsCase{"TextureCountTooLarge", [](auto& t) { SetLE32(t.texture1, 0, 1000); }, 2,
                          2, "WALLC", false, nullptr, "2x2"},
        TextureBoundsCase{"TextureCountNegative", [](auto& t) { SetLE32(t.texture1, 0, -1); }, 2, 2,
                          nullptr, false, nullptr, nullptr},
        TextureBoundsCase{"TextureCountHuge", [](auto& t) { SetLE32(t.texture1, 0, 0x7FFFFFFF); },
                          2, 2, nullptr, false, nullptr, nullptr},
        TextureBoundsCase{"TextureEntryTooShort",
                          [](auto& t) {
                            t.texture1 = {1, 0};
                          },
                          2, 2, nullptr, false, nullptr, nullptr},
        TextureBoundsCase{"NoReadableTextureEntry",
                          [](auto& t) {
                            SetLE32(t.texture1, 0, -7);
                            t.withTexture2 = false;
                          },
                          0, 2, nullptr, false, nullptr, nullptr},
        TextureBoundsCase{"TextureOffsetPastTheEnd",
                          [](auto& t) { SetLE32(t.texture1, 8, int64_t(t.texture1.size()) - 4); },
                          3, 2, nullptr, false, nullptr, nullptr},
        TextureBoundsCase{"TextureOffsetNegative", [](auto& t) { SetLE32(t.texture1, 4, -12); }, 3,
                          2, nullptr, false, nullptr, nullptr},
        TextureBoundsCase{"DefinitionCutShort", [](auto& t) { t.texture1.resize(WallB + 30); }, 4,
                          2, "WALLB", false, "Bad texture definition", nullptr},
        TextureBoundsCase{"NegativeWidth", [](auto& t) { SetLE16(t.texture1, WallA + 12, -4); }, 4,
                          2, "WALLA", false, "Bad texture definition", nullptr},
        TextureBoundsCase{"NegativeHeight", [](auto& t) { SetLE16(t.texture1, WallA + 14, -1); }, 4,
                          2, "WALLA", false, "Bad texture definition", nullptr},
        TextureBoundsCase{"NegativePatchCount",
                          [](auto& t) { SetLE16(t.texture1, WallA + 20, -2); }, 4, 2, "WALLA",
                          false, "Bad texture definition", nullptr},
        TextureBoundsCase{"PatchCountPastTheEnd",
                          [](auto& t) { SetLE16(t.texture1, WallB + 20, 300); }, 4, 2, "WALLB",
                          false, "Bad texture definition", nullptr},
        TextureBoundsCase{"PatchNumberPastPatchNames",
                          [](auto& t) { SetLE16(t.texture1, WallA + 26, 2); }, 4, 2, "WALLA", false,
                          "Patch number not in PNAMES", "4x4"},
        TextureBoundsCase{"PatchNumberNegative",
                          [](auto& t) { SetLE16(t.texture1, WallA + 26, -1); }, 4, 2, "WALLA",
                          false, "Patch number not in PNAMES", "4x4"},
        TextureBoundsCase{"PatchNamesCountTooLarge", [](auto& t) { SetLE32(t.pnames, 0, 3); }, 4, 2,
                          "WALLA", false, "No PNAMES to draw with", "4x4"},
        TextureBoundsCase{"PatchNamesCountNegative", [](auto& t) { SetLE32(t.pnames, 0, -3); }, 4,
                          2, "WALLA", false, "No PNAMES to draw with", "4x4"},
        TextureBoundsCase{"PatchMissing",
                          [](auto& t) {
                            t.pnames = fixture::PatchNames({"PATCHA", "NOSUCH"});
                          },
                          4, 2, "WALLC", false, "Missing patch", "2x2"},
        TextureBoundsCase{"PictureNegativeWidth", [](auto& t) { SetLE16(t.patcha, 0, -2); }, 4, 2,
                          "WALLA", false, "Bad patch picture", "4x4"},
        TextureBoundsCase{"PictureNegativeHeight", [](auto& t) { SetLE16(t.patcha, 2, -4); }, 4, 2,
                          "WALLA", false, "Bad patch picture", "4x4"},
        TextureBoundsCase{"PictureWiderThanItsColumns", [](auto& t) { SetLE16(t.patcha, 0, 200); },
                          4, 2, "WALLA", false, "Bad patch picture", "4x4"},
        TextureBoundsCase{"PictureColumnOffsetPastTheEnd",
                          [](auto& t) { SetLE32(t.patcha, 12, int64_t(t.patcha.size())); }, 4, 2,
                          "WALLA", false, "Bad patch picture", "4x4"},
        TextureBoundsCase{"PictureColumnOffsetNegative",
                          [](auto& t) { SetLE32(t.patcha, 8, -100); }, 4, 2, "WALLA", false,
                          "Bad patch picture", "4x4"},
        TextureBoundsCase{"PostPastTheEnd", [](auto& t) { t.patchb[13] = 200; }, 4, 2, "WALLC",
                          false, "Bad patch picture", "2x2"},
        TextureBoundsCase{"ColumnWithoutItsEnd", [](auto& t) { t.patchb.pop_back(); }, 4, 2,
                          "WALLC", false, "Bad patch picture", "2x2"},
        // A post longer than its picture and placed above the texture's
        // top: drawn, cut to the texture.
        TextureBoundsCase{"ColumnRunsOffThePicture",
                          [](auto& t) {
                            t.patchb = fixture::Picture(1, 2, {{{0, fixture::Bytes(200, 4)}}});
                            t.texture2 = fixture::TextureLump({{"WALLC", 2, 2, {{1, -100, 1}}}});
                          },
                          4, 2, "WALLC", false, nullptr, "2x2"},
        TextureBoundsCase{"FlatTooShort", [](auto& t) { t.flat1.resize(100); }, 4, 2, "FLATA", true,
                          "Bad flat", nullptr},
        TextureBoundsCase{"NoPalette", [](auto& t) { t.playpal.resize(100); }, 4, 2, "WALLA", false,
                          "No PLAYPAL to draw with", "4x4"},
        TextureBoundsCase{
            "DuplicateNameKeepsTheFirst",
            [](auto& t) { t.texture2 = fixture::TextureLump({{"walla", 2, 2, {{0, 0, 1}}}}); }, 3,
            2, "WALLA", false, nullptr, "4x4"},
        // The TEXTURE1 entry (directory entry 12) said to be larger than
        // the file.
        TextureBoundsCase{"TextureEntryPastTheEndOfTheFile", nullptr, 2, 2, "WALLC", false, nullptr,
                          "2x2", [](fixture::Bytes& b) { fixture::SetEntrySize(b, 12, 100000); }},
        // FLATB (directory entry 22) said to start near the end of the file.
        TextureBoundsCase{
            "FlatPastTheEndOfTheFile", nullptr, 4, 2, "FLATB", true, "Bad flat", nullptr,
            [](fixture::Bytes& b) {
              SetLE32(b, size_t(fixture::Get32(b, 8)) + 16 * 22, int64_t(b.size()) - 100);
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture of the whole fixture, pixel by pixel: WALLA at twice its size
// in the middle of the box, PATCHA twice side by side; row 2 of PATCHA's
// second column has no post, so it stays black.
TEST_F(TextureBounds, CompositionOfTheFixture) {
  fixture::TextureWad tw;
  std::string path = (dir_ / "main.wad").string();
  tw.Build().Write(path);
  testing::internal::CaptureStdout();
  OpenMainWad(path.c_str());
  testing::internal::GetCapturedStdout();
  ReadTextureNames();
  ClearScreen();
  DrawPicturePreview(false, 1, 100, 50);
  const int expected[4][4] = {{1, 2, 1, 2}, {1, 2, 1, 2}, {1, 0, 1, 0}, {1, 2, 1, 2}};
  const int left = 100 + (256 - 8) / 2, top = 50 + (240 - 8) / 2;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(FramePixel(left + x, top + y), expected[y / 2][x / 2]) << x << "," << y;
  EXPECT_EQ(FramePixel(left - 1, top), 0);
  EXPECT_EQ(FramePixel(left + 8, top + 7), 0);
}

}  // namespace
