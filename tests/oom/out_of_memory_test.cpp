// Memory running out inside the standard library (a vector or a string that
// cannot grow) is a fatal error with its clean-ups, never std::terminate.
//
// This program replaces operator new with one that can be told to fail the
// k-th allocation from now, once; it is a program of its own so that the
// other tests keep the sanitizer's own operator new and its checks. Each
// case runs in a child: every allocation inside the texture name lists, and
// the first ones of the node builder's rewrite, made to fail in turn. An
// exception that escaped would end the child as it ends the program, through
// std::terminate.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/memory.h"
#include "editor/editor.h"
#include "level/level.h"
#include "level/textures.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "support/console_text.h"
#include "support/rooms.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"

namespace {

// Allocations made so far; with FailIn at k > 0, the k-th allocation from
// then on fails, once. SIGUSR1 sets FailIn to FailInOnSignal and notes the
// count.
std::atomic<long> Allocations{0};
std::atomic<long> FailIn{0};
std::atomic<long> FailInOnSignal{0};
std::atomic<long> AllocationsAtSignal{-1};

// As the standard operator new: a failure calls the new handler, and tries
// again when the handler returns.
void* Allocate(std::size_t size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  bool fail = FailIn.load(std::memory_order_relaxed) > 0 && FailIn.fetch_sub(1) == 1;
  for (;;) {
    void* block = fail ? nullptr : std::malloc(size ? size : 1);
    if (block) return block;
    fail = false;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

const std::string OutOfMemory = fixture::Fatal("out of memory (cannot allocate working memory)");

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The number the child printed last, on a line of its own.
long LastNumber(const std::string& out) {
  size_t at = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
  return std::strtol(out.c_str() + (at == std::string::npos ? 0 : at + 1), nullptr, 10);
}

class OutOfMemoryTest : public testing::Test {
 protected:
  void SetUp() override { dir = fs::absolute(fixture::TempDir("oom")); }
  void TearDown() override {
    fs::remove_all(dir);
    if (!bin.empty()) fs::remove_all(bin);
  }
  fs::path dir, bin;
};

// Opens Freedoom's IWAD and loads E1M1 in the child; then the texture name
// lists are read with the k-th allocation failing (none for 0).
void ReadNamesFailing(long k) {
  InstallOutOfMemoryHandler();
  headless::Reset();
  OpenMainWad(FREEDOOM_WAD);
  ReadLevelData(1, 1);
  const long before = Allocations;
  FailIn = k;
  ReadTextureNames();
  std::printf("%ld walls %d flats %d\n", Allocations - before, NumWallTextures, NumFlats);
}

TEST_F(OutOfMemoryTest, EveryAllocationOfTheTextureNameListsIsAFatalError) {
  const std::string start = fixture::Loading(FREEDOOM_WAD) + "Reading data for level E1M1.\n";
  auto probe = fixture::RunInChild(dir, "", []() noexcept { ReadNamesFailing(0); });
  ASSERT_EQ(probe.status, 0) << probe.out;
  ASSERT_EQ(probe.out.compare(0, start.size(), start), 0) << probe.out;
  const long count = LastNumber(probe.out);
  // The lists of Freedoom's textures and flats grow past what they reserve.
  EXPECT_GE(count, 5) << probe.out;
  for (long k = 1; k <= count; k++) {
    SCOPED_TRACE(k);
    auto r = fixture::RunInChild(dir, "", [k]() noexcept { ReadNamesFailing(k); });
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, start + OutOfMemory);
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"stdin.txt", "stdout.txt"}));
  }
}

// An edit in the child: the square's corner dragged 100 map units west, and
// Q, which saves and so runs the node builder. The builder tells the child
// with SIGUSR1 when it has written its output; from there the k-th
// allocation fails (none for 0). The allocations made from the signal to the
// end of the edit are printed last.
void EditFailingAfterTheBuilder(long k) {
  InstallOutOfMemoryHandler();
  headless::Reset();
  FailInOnSignal = k;
  signal(SIGUSR1, [](int) {
    AllocationsAtSignal = Allocations.load();
    FailIn = FailInOnSignal.load();
  });
  std::printf("%s", "");  // the console stream's buffer before anything is counted
  OpenMainWad("main.wad");
  for (int n = 0; n < 3; n++) headless::PushKey(KeyTab);  // vertexes
  headless::PushMouse(319, 239, 1);
  headless::PushMouse(314, 239, 1);
  headless::PushMouse(309, 239, 1);
  headless::PushMouse(309, 239, 0);
  headless::PushKey(0x1071);  // q
  EditLevel(1, 1, "out.wad");
  std::printf("%ld\n", Allocations - AllocationsAtSignal);
}

TEST_F(OutOfMemoryTest, TheNodeBuildersRewriteEndsInAFatalErrorThatKeepsTheEdit) {
  fixture::RoomWithASquare().Write(dir / "main.wad");
  bin = dir.string() + "_bin";
  fs::create_directories(bin);
  const fs::path builder = bin / "builder";
  std::ofstream(builder) << "#!/bin/sh\nzdbsp \"$@\" || exit $?\nkill -USR1 $PPID\n";
  chmod(builder.c_str(), 0755);
  setenv("VARNEL_NODEBUILDER", builder.c_str(), 1);
  struct Unset {
    ~Unset() { unsetenv("VARNEL_NODEBUILDER"); }
  } unset;
  const std::string start =
      "Loading main WAD file: main.wad...\nReading data for level E1M1.\n"
      "Saving data to \"out.wad\"...\nBuilding nodes for level E1M1...\n";

  // Without a failure the edit is saved with its new nodes and laid over
  // the master directory; the builder's signal came while it ran.
  auto probe = fixture::RunInChild(dir, "", []() noexcept { EditFailingAfterTheBuilder(0); });
  ASSERT_EQ(probe.status, 0) << probe.out;
  const std::string saved =
      start +
      "Check: 8 errors, 0 warnings (CHECK 1 1 lists them).\nLoading patch WAD file: out.wad...\n";
  ASSERT_EQ(probe.out.compare(0, saved.size(), saved), 0) << probe.out;
  // Reading the builder's output and taking its entries apart: a vector
  // each, all before anything else of the save.
  const long count = LastNumber(probe.out);
  ASSERT_GE(count, 11) << probe.out;
  fs::remove(dir / "out.wad");

  for (long k = 1; k <= 11; k++) {
    SCOPED_TRACE(k);
    auto r = fixture::RunInChild(dir, "", [k]() noexcept { EditFailingAfterTheBuilder(k); });
    EXPECT_EQ(r.status, 5);
    // The unsaved edit is kept in the recovery copy; the patch and every
    // temporary file (the patch's, the builder's output) are gone.
    EXPECT_EQ(r.out, start + OutOfMemory +
                         "The unsaved changes of the edit are in \"out.autosave.wad\".\n");
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"main.wad", "out.autosave.wad", "stdin.txt",
                                                      "stdout.txt"}));
    auto copy = fixture::ReadWadFile(dir / "out.autosave.wad");
    ASSERT_EQ(copy.entries.size(), 11u);
    EXPECT_EQ(copy.entries[0].name, "E1M1");
    ASSERT_EQ(copy.entries[4].name, "VERTEXES");
    ASSERT_EQ(copy.entries[4].data.size(), 8u * 4);
    EXPECT_EQ(fixture::Get16(copy.entries[4].data, 4 * 4), -100);  // the corner as dragged
    EXPECT_EQ(fixture::Get16(copy.entries[4].data, 4 * 4 + 2), 0);
    fs::remove(dir / "out.autosave.wad");
  }
}

}  // namespace
