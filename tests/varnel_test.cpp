// Start-up services: the banner, memory, the beep and the fatal error with
// its clean-up from any state.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "core/error.h"
#include "core/memory.h"
#include "editor/editor.h"
#include "editor/gfx.h"
#include "editor/recovery.h"
#include "level/level.h"
#include "platform/headless.h"
#include "support/console_text.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/output.h"
#include "wad/wadfile.h"

namespace fs = std::filesystem;

namespace {

class VarnelTest : public testing::Test {
 protected:
  void SetUp() override { fixture::ResetProgramState(); }
  void TearDown() override {
    TermGfx();
    ForgetLevelData();
    CloseWadFiles();
    DiscardOutputFiles();
  }
};

TEST_F(VarnelTest, CreditsWritesTheBannerBlock) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  ASSERT_NE(f, nullptr);
  Credits(f);
  fclose(f);
  std::string banner(text, size);
  free(text);
  EXPECT_EQ(banner, fixture::Banner);
}

TEST_F(VarnelTest, EmptyBlocksAreNoError) {
  EXPECT_EQ(GetMemory(0), nullptr);
  // An empty block grows into a usable one, keeps its contents when resized
  // and becomes empty again at 0 bytes.
  auto* p = static_cast<uint8_t*>(ResizeMemory(nullptr, 10));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 10; i++) p[i] = uint8_t(i);
  p = static_cast<uint8_t*>(ResizeMemory(p, 100000));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 10; i++) EXPECT_EQ(p[i], i);
  p[99999] = 1;
  p = static_cast<uint8_t*>(ResizeMemory(p, 3));
  EXPECT_EQ(p[2], 2);
  EXPECT_EQ(ResizeMemory(p, 0), nullptr);
  FreeMemory(nullptr);
}

TEST_F(VarnelTest, BlocksAreNotLimitedTo64KiB) {
  auto* p = static_cast<uint8_t*>(GetMemory(300000));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 300000);
  EXPECT_EQ(p[299999], 0x5A);
  FreeMemory(p);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(VarnelTest, ExhaustedMemoryIsFatal) {
  // More than any address space holds.
  size_t huge = SIZE_MAX / 2;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        GetMemory(huge);
      },
      testing::ExitedWithCode(5),
      "\nProgram Error: \\*\\*\\* out of memory \\(cannot allocate " + std::to_string(huge) +
          " bytes\\) \\*\\*\\*\n");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        void* p = GetMemory(16);
        ResizeMemory(p, huge);
      },
      testing::ExitedWithCode(5),
      "\nProgram Error: \\*\\*\\* out of memory \\(cannot reallocate " + std::to_string(huge) +
          " bytes\\) \\*\\*\\*\n");
}
#endif

TEST_F(VarnelTest, BeepIsOneTone) {
  Beep();
  EXPECT_EQ(headless::BeepCount(), 1);
}

// What the fatal error left behind, reported from the exit path of the
// dying process.
void ReportStateAtExit() {
  std::fprintf(stderr, "[state gfx=%d window=%d wads=%d master=%d level=%d things=%d beeps=%d]\n",
               GfxMode, headless::GraphicsOpen() ? 1 : 0, WadFileList ? 1 : 0, MasterDir ? 1 : 0,
               TheLevel.Level ? 1 : 0, TheLevel.Things ? 1 : 0, headless::BeepCount());
}

TEST_F(VarnelTest, FatalErrorFramesItsMessageAndCleansUp) {
  auto dir = fixture::TempDir("fatal");
  fixture::Wad w;
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}), {}, {}, fixture::Vertexes({{0, 0}}));
  w.Write(dir / "main.wad");
  std::string name = (dir / "main.wad").string();
  std::string out = (dir / "out.wad").string();
  EXPECT_EXIT(
      {
        dup2(2, 1);
        OpenMainWad(name.c_str());
        ReadLevelData(1, 1);
        InitGfx();
        FILE* f = CreateOutputFile(out.c_str(), false);
        if (!f) _exit(3);
        std::atexit(ReportStateAtExit);
        ProgError("something %s at %d", "broke", 42);
      },
      testing::ExitedWithCode(5),
      "\nProgram Error: \\*\\*\\* something broke at 42 \\*\\*\\*\n"
      "\\[state gfx=0 window=0 wads=0 master=0 level=0 things=0 beeps=1\\]");
  // The unfinished output file is gone; the WAD file is untouched.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(fixture::ReadFile(dir / "main.wad"), w.Build());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST_F(VarnelTest, FatalErrorBeforeAnythingWasOpened) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        std::atexit(ReportStateAtExit);
        ProgError("early");
      },
      testing::ExitedWithCode(5),
      "^\nProgram Error: \\*\\*\\* early \\*\\*\\*\n"
      "\\[state gfx=0 window=0 wads=0 master=0 level=0 things=0 beeps=1\\]\n$");
}

TEST_F(VarnelTest, FatalErrorAfterTheLevelWasDiscarded) {
  auto dir = fixture::TempDir("fatal2");
  fixture::Wad w;
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}));
  w.Write(dir / "main.wad");
  std::string name = (dir / "main.wad").string();
  EXPECT_EXIT(
      {
        dup2(2, 1);
        OpenMainWad(name.c_str());
        ReadLevelData(1, 1);
        ForgetLevelData();
        ProgError("late");
      },
      testing::ExitedWithCode(5), "\nProgram Error: \\*\\*\\* late \\*\\*\\*\n");
  fs::remove_all(dir);
}

// Clean-ups of the registry tests: each prints its name when it runs.
void CleanupA() { std::printf("[a]"); }
void CleanupB() { std::printf("[b]"); }
void CleanupC() { std::printf("[c]"); }
void CleanupBefore() { std::printf("[before]"); }
// The beep sounds between the clean-ups before it and those after it.
void CleanupBeforeBeep() { std::printf("[save beeps=%d]", headless::BeepCount()); }
void CleanupAfterBeep() { std::printf("[release beeps=%d]", headless::BeepCount()); }
void CleanupThatFails() {
  std::printf("[fails]");
  ProgError("inside the clean-up");
}
void ReportOpenState() {
  std::printf("[gfx=%d wads=%d level=%d]", GfxMode, WadFileList ? 1 : 0, TheLevel.Level ? 1 : 0);
}

TEST_F(VarnelTest, FatalErrorRunsTheRegisteredCleanupsLastFirstOnceEach) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        AtFatalError(CleanupAfterBeep);
        AtFatalError(CleanupA);
        AtFatalError(CleanupB);
        AtFatalError(CleanupBefore, FatalCleanupTime::BeforeMessage);
        AtFatalError(CleanupC);
        AtFatalError(CleanupBeforeBeep, FatalCleanupTime::BeforeBeep);
        // Registered again: each keeps its first place and runs once.
        AtFatalError(CleanupA);
        AtFatalError(CleanupB);
        AtFatalError(CleanupBefore, FatalCleanupTime::BeforeMessage);
        AtFatalError(CleanupBeforeBeep, FatalCleanupTime::BeforeBeep);
        ProgError("stop");
      },
      testing::ExitedWithCode(5),
      "^\\[before\\]\nProgram Error: \\*\\*\\* stop \\*\\*\\*\n\\[save beeps=0\\]"
      "\\[c\\]\\[b\\]\\[a\\]\\[release beeps=1\\]$");
}

TEST_F(VarnelTest, FatalErrorInsideACleanupEndsAtOnce) {
  // The failing clean-up runs once, the second message is not printed, and
  // the clean-up registered before it does not run: the program ends.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        AtFatalError(CleanupA);
        AtFatalError(CleanupThatFails);
        AtFatalError(CleanupC);
        ProgError("outer");
      },
      testing::ExitedWithCode(5),
      "^\nProgram Error: \\*\\*\\* outer \\*\\*\\*\n\\[c\\]\\[fails\\]$");
}

TEST_F(VarnelTest, ModulesRegisterTheirCleanupsWhenTheyStart) {
  // A clean-up registered once the modules have started runs before theirs:
  // it finds the WAD files and the level still there, the graphics (closed
  // before the message) already closed, and the recovery copy of the edit
  // written right after the message; at the exit all are gone.
  auto dir = fixture::TempDir("fatal3");
  fixture::Wad w;
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}), {}, {}, fixture::Vertexes({{0, 0}}));
  w.Write(dir / "main.wad");
  std::string name = (dir / "main.wad").string();
  std::string out = (dir / "out.wad").string();
  EXPECT_EXIT(
      {
        dup2(2, 1);
        OpenMainWad(name.c_str());
        ReadLevelData(1, 1);
        InitGfx();
        if (!CreateOutputFile(out.c_str(), false)) _exit(3);
        StartRecovery(out.c_str());
        MadeChanges = true;
        AtFatalError(ReportOpenState);
        std::atexit(ReportStateAtExit);
        std::printf("<started>");
        ProgError("stop");
      },
      testing::ExitedWithCode(5),
      "<started>\nProgram Error: \\*\\*\\* stop \\*\\*\\*\n"
      "The unsaved changes of the edit are in \"[^\"]*/out\\.autosave\\.wad\"\\.\n"
      "\\[gfx=0 wads=1 level=1\\]"
      "\\[state gfx=0 window=0 wads=0 master=0 level=0 things=0 beeps=1\\]\n$");
  EXPECT_FALSE(fs::exists(out));
  const fixture::ReadWad kept = fixture::ReadWadFile((dir / "out.autosave.wad").string());
  ASSERT_EQ(kept.entries.size(), 11u);
  EXPECT_EQ(kept.entries[0].name, "E1M1");
  // The main WAD file and the recovery copy, no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  fs::remove_all(dir);
}

}  // namespace
