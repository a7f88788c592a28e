// `cmake --install` puts the program, its window module and its manual page
// under the prefix given, and the installed program finds its module there;
// the manual page describes every command of the prompt's help.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "support/console_text.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fixture::TempDir("install");
    prefix = dir / "prefix";
    auto r = fixture::RunProgram(CMAKE_COMMAND, {"--install", TEST_BUILD_DIR, "--prefix", prefix},
                                 "", dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Wad w;
    w.Add("PLAYPAL", Bytes(17, 0xAB));
    w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}), Bytes(14, 1), Bytes(30, 2),
               fixture::Vertexes({{0, 0}, {64, 0}}));
    w.Write(dir / "main.wad");
  }
  void TearDown() override { fs::remove_all(dir); }

  // EDIT under a video driver SDL does not have: the window module, once
  // loaded, fails to open the display with SDL's own complaint.
  fixture::RunResult EditWith(const std::string& program) {
    return fixture::RunProgram(
        program, {"main.wad"}, "E 1 1 patch.wad\n", dir,
        {"SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  }

  fs::path dir, prefix;
};

TEST_F(InstallTest, PutsProgramModuleAndManualPageUnderThePrefix) {
  EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / "varnel"));
  EXPECT_TRUE(fs::is_regular_file(prefix / VARNEL_MODULE_INSTALL_DIR / "varnel-sdl.so"));
  EXPECT_EQ(fixture::ReadFile(prefix / "share" / "man" / "man6" / "varnel.6"),
            fixture::ReadFile(fs::path(SOURCE_DIR) / "docs" / "varnel.6"));
  auto r = fixture::RunProgram((prefix / "bin" / "varnel").string(), {"--version"}, "", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, fixture::VersionLine);
}

TEST_F(InstallTest, InstalledProgramLoadsItsModuleFromTheModuleFolder) {
  const std::string installed = (prefix / "bin" / "varnel").string();
  auto built = EditWith(fixture::VarnelBinary());
  auto r = EditWith(installed);
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_NE(r.out.find("graphics error: Graphics hardware not detected ("), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("cannot load"), std::string::npos) << r.out;
  // Word for word what the program in the build tree, with the module beside
  // it, answers.
  EXPECT_EQ(r.out, built.out);

  // Without the installed module the program has none to load, and says
  // where it looked: the module folder under the prefix, not bin/.
  fs::remove(prefix / VARNEL_MODULE_INSTALL_DIR / "varnel-sdl.so");
  auto without = EditWith(installed);
  EXPECT_EQ(without.status, 5);
  const std::string looked = (prefix / VARNEL_MODULE_INSTALL_DIR / "varnel-sdl.so").string();
  EXPECT_NE(without.out.find("(cannot load " + looked + ": "), std::string::npos) << without.out;
  EXPECT_EQ(without.out.find("bin/varnel-sdl.so"), std::string::npos) << without.out;
}

}  // namespace

namespace {

// The manual page describes every command the prompt's help lists, under the
// same abbreviation: "B[uild] <WadFile>" in the help is ".BR B [ UILD ]".
TEST(ManualPage, DescribesEveryCommandOfTheHelp) {
  const Bytes page = fixture::ReadFile(fs::path(SOURCE_DIR) / "docs" / "varnel.6");
  const std::string man(page.begin(), page.end());
  const fs::path dir = fixture::TempDir("manual");
  Wad w;
  w.Add("PLAYPAL", Bytes(17, 0xAB));
  w.Write(dir / "main.wad");
  auto r = fixture::RunProgram(fixture::VarnelBinary(), {"main.wad"}, "?\nQ\n", dir);
  fs::remove_all(dir);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string begin = "[? for help]> \n", end = "\n[? for help]>";
  size_t from = r.out.find(begin);
  ASSERT_NE(from, std::string::npos) << r.out;
  from += begin.size();
  const std::string help = r.out.substr(from, r.out.find(end, from) - from);
  int commands = 0;
  size_t at = 0;
  while (at < help.size()) {
    size_t eol = help.find('\n', at);
    if (eol == std::string::npos) eol = help.size();
    const std::string line = help.substr(at, eol - at);
    at = eol + 1;
    const std::string word = line.substr(0, line.find(' '));
    if (word.empty()) continue;  // the continuation of a description
    std::string needle;
    if (word == "?") {
      needle = "\n.B ?\n";
    } else {
      const size_t open = word.find('['), close = word.find(']');
      ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << line;
      std::string rest = word.substr(open + 1, close - open - 1);
      for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      needle = "\n.BR " + word.substr(0, open) + " [ " + rest + " ]";
    }
    EXPECT_NE(man.find(needle), std::string::npos) << "no " << needle << " for: " << line;
    commands++;
  }
  EXPECT_GE(commands, 7) << help;
}

}  // namespace
