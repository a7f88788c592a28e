// The program loads its window and sound library (the module varnel-sdl.so
// next to it) only when EDIT or a beep needs it: started for the prompt it maps
// neither the module nor SDL, it builds and lists without the module, and
// where the module is missing or broken EDIT fails with the graphics error
// naming the cause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/session.h"
#include "support/wad_fixture.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

Wad MainWad() {
  Wad w;
  w.Add("PLAYPAL", Bytes(17, 0xAB));
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}), Bytes(14, 1), Bytes(30, 2),
             fixture::Vertexes({{0, 0}, {64, 0}}));
  w.Add("ENDOOM", Bytes(40, 0x20));
  return w;
}

class DisplayLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fixture::TempDir("loader");
    MainWad().Write(dir / "main.wad");
    // The program alone in a folder of its own: no module beside it.
    fs::create_directories(dir / "bin");
    lone = dir / "bin" / "varnel";
    fs::copy_file(fixture::VarnelBinary(), lone);
  }
  void TearDown() override { fs::remove_all(dir); }

  fixture::RunResult RunLone(const std::string& input) {
    return fixture::RunProgram(lone.string(), {"main.wad"}, input, dir,
                               {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  }

  fs::path dir, lone;
};

TEST_F(DisplayLoaderTest, BuildNeedsNoWindowModule) {
  auto alone = RunLone("B alone.wad\nQ\n");
  EXPECT_EQ(alone.status, 0) << alone.out << alone.err;
  auto beside =
      fixture::RunProgram(fixture::VarnelBinary(), {"main.wad"}, "B beside.wad\nQ\n", dir);
  EXPECT_EQ(beside.status, 0) << beside.out << beside.err;
  EXPECT_EQ(alone.out.substr(0, alone.out.find("alone.wad")),
            beside.out.substr(0, beside.out.find("beside.wad")));
  EXPECT_EQ(fixture::ReadFile(dir / "alone.wad"), fixture::ReadFile(dir / "beside.wad"));
  EXPECT_EQ(fixture::ReadFile(dir / "alone.wad"), MainWad().Build());
}

TEST_F(DisplayLoaderTest, EditWithoutTheModuleIsAGraphicsErrorNamingIt) {
  auto r = RunLone("E 1 1 patch.wad\n");
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  const std::string expected = "graphics error: Graphics hardware not detected (cannot load " +
                               (dir / "bin" / "varnel-sdl.so").string() + ": ";
  EXPECT_NE((r.out + r.err).find(expected), std::string::npos) << r.out << r.err;
  EXPECT_FALSE(fs::exists(dir / "patch.wad"));
}

TEST_F(DisplayLoaderTest, EditWithABrokenModuleIsAGraphicsErrorNamingIt) {
  Wad::WriteFile(dir / "bin" / "varnel-sdl.so", Bytes(100, 'x'));
  auto r = RunLone("E 1 1 patch.wad\n");
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  const std::string expected = "graphics error: Graphics hardware not detected (cannot load " +
                               (dir / "bin" / "varnel-sdl.so").string() + ": ";
  EXPECT_NE((r.out + r.err).find(expected), std::string::npos) << r.out << r.err;
}

// The libraries the program has mapped while it waits at its prompt.
TEST_F(DisplayLoaderTest, ThePromptMapsNeitherTheModuleNorSdl) {
  fixture::Session s({"main.wad"}, dir);
  const std::string seen = s.ReadUntil("[? for help]> ");
  EXPECT_NE(seen.find("[? for help]> "), std::string::npos) << seen;
  std::string maps;
  {
    std::ifstream f("/proc/" + std::to_string(s.pid()) + "/maps");
    maps.assign(std::istreambuf_iterator<char>(f), {});
  }
  EXPECT_NE(maps.find("libc.so"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("varnel-sdl.so"), std::string::npos) << maps;
  s.Type("Q");
  EXPECT_EQ(s.Finish().status, 0);  // exited by itself, with status 0
}

}  // namespace
