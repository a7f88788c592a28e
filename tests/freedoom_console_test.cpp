// The console commands on real data: Freedoom's IWAD, a main WAD nobody here
// wrote, with thousands of entries and entries far beyond 64 KiB. Written
// files are read back with the tests' own reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

// Drives the built console program with scripted commands on Freedoom's IWAD and checks both what
// it prints and what it writes. The IWAD is parsed once for the suite into `source`, which the
// tests only read and take as the expected result. Each test gets a fresh directory, starts the
// program there through Run, and compares the text or WAD left behind with `source`. If the IWAD
// is missing, `source` stays null and SetUp skips the test.
class FreedoomConsole : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(FREEDOOM_WAD)) return;
    source = new fixture::ReadWad(fixture::ReadWadFile(FREEDOOM_WAD));
  }
  static void TearDownTestSuite() {
    delete source;
    source = nullptr;
  }
  void SetUp() override {
    if (!source) GTEST_SKIP() << "Freedoom's IWAD is not installed at " << FREEDOOM_WAD;
    dir = fixture::TempDir("freedoom");
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp; `dir` is then still empty and there is nothing to
    // remove.
    if (!dir.empty()) fs::remove_all(dir);
  }
  fixture::RunResult Run(const std::vector<std::string>& args, const std::string& input) {
    return fixture::RunProgram(fixture::VarnelBinary(), args, input, dir);
  }
  // getline drops the newline and adds no empty line after a final one, so for text ending in a
  // single newline back() is the last printed line.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::string Text(const fs::path& p) {
    Bytes b = fixture::ReadFile(p);
    return std::string(b.begin(), b.end());
  }
  // The index of the first entry named `name`.
  static size_t IndexOf(const std::string& name) {
    for (size_t i = 0; i < source->entries.size(); i++)
      if (source->entries[i].name == name) return i;
    throw std::runtime_error("no entry " + name);
  }

  static fixture::ReadWad* source;
  fs::path dir;
};
fixture::ReadWad* FreedoomConsole::source = nullptr;

// The line MASTER should print for one entry. Going through uint32_t keeps the start to eight hex
// digits where long has 64 bits.
std::string MasterLine(const fixture::ReadEntry& e, const std::string& file) {
  char line[200];
  std::snprintf(line, sizeof line, "%-8s  %-20s  %6ld  x%08lx", e.name.c_str(), file.c_str(),
                long(e.size), (unsigned long)(uint32_t)e.start);
  return line;
}

TEST_F(FreedoomConsole, MasterIntoFileListsEveryEntry) {
  auto r = Run({FREEDOOM_WAD}, "M master.txt\nQ\n");
  ASSERT_EQ(r.status, 0) << r.out;
  auto lines = Lines(Text(dir / "master.txt"));
  ASSERT_EQ(source->entries.size(), 3081u);
  // Banner (3 lines and an empty one), 3 heading lines and an empty one,
  // the entries, an empty line, "End of file.".
  ASSERT_EQ(lines.size(), 4 + 4 + 3081 + 2u);
  EXPECT_EQ(lines[4], "The Master Directory");
  for (size_t i = 0; i < 3081; i++)
    ASSERT_EQ(lines[8 + i], MasterLine(source->entries[i], FREEDOOM_WAD)) << i;
  EXPECT_EQ(lines.back(), "End of file.");
  // A listing sent to a file must not pause, or it would take the commands that follow as answers.
  EXPECT_EQ(r.out.find("[Q to abort"), std::string::npos);
}

TEST_F(FreedoomConsole, ListOnConsolePausesThroughTheWholeDirectory) {
  // Every pause answered with a space, then QUIT.
  int pauses = 1 + (3081 - 18 + 22) / 23;
  auto r = Run({FREEDOOM_WAD},
               "L " + std::string(FREEDOOM_WAD) + "\n" + std::string(size_t(pauses), ' ') + "Q\n");
  ASSERT_EQ(r.status, 0);
  size_t count = 0;
  // Stepping one past each match keeps find from returning the same prompt again.
  for (size_t at = 0;
       (at = r.out.find("[Q to abort, any other key to continue]", at)) != std::string::npos; at++)
    count++;
  // After the 18th entry, then after every 23rd.
  EXPECT_EQ(count, size_t(1 + (3081 - 18) / 23));
  // The last prompt comes after entry 18 + 133 * 23 = 3077, so finding entry 3081 shows that the
  // listing went on to its end.
  const auto& last = source->entries.back();
  char line[100];
  std::snprintf(line, sizeof line, "%-8s  %6ld  x%08lx  x%08lx\n", last.name.c_str(),
                long(last.size), (unsigned long)last.start,
                (unsigned long)(uint32_t)(last.start + last.size - 1));
  EXPECT_NE(r.out.find(line), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("\n[? for help]> \nGoodbye...\n"));
}

TEST_F(FreedoomConsole, DumpOfTheLargestEntryGivesItsBytes) {
  // The largest entry whose name is unique, far beyond 64 KiB.
  size_t best = 0;
  for (size_t i = 0; i < source->entries.size(); i++) {
    auto& e = source->entries[i];
    // IndexOf giving i rules out an earlier entry of this name, the loop below a later one. D is
    // given only a name, so a repeated name would not say which entry is meant.
    if (IndexOf(e.name) == i && e.size > source->entries[best].size) {
      bool unique = true;
      for (size_t j = i + 1; j < source->entries.size() && unique; j++)
        unique = source->entries[j].name != e.name;
      if (unique) best = i;
    }
  }
  const auto& entry = source->entries[best];
  ASSERT_GT(entry.size, 65536);
  auto r = Run({FREEDOOM_WAD}, "D " + entry.name + " dump.txt\nQ\n");
  ASSERT_EQ(r.status, 0) << r.out;
  auto lines = Lines(Text(dir / "dump.txt"));
  char head[100];
  std::snprintf(head, sizeof head, "Contents of entry %s (size = 0x%08lx):", entry.name.c_str(),
                (unsigned long)entry.size);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4], head);
  Bytes bytes;
  size_t i = 5;
  // A byte is a space and two hex digits, so 16 bytes fill the 48 characters of a full line; " 4e
  // 65" gives 0x4e and 0x65. The empty line ends the dump.
  for (; i < lines.size() && !lines[i].empty(); i++) {
    ASSERT_LE(lines[i].size(), 48u);
    ASSERT_EQ(lines[i].size() % 3, 0u);
    for (size_t at = 0; at < lines[i].size(); at += 3) {
      ASSERT_EQ(lines[i][at], ' ');
      bytes.push_back(uint8_t(std::stoi(lines[i].substr(at + 1, 2), nullptr, 16)));
    }
  }
  EXPECT_EQ(bytes, entry.data);
  // The loop must have stopped at the last line but one, so nothing but the closing line follows
  // the bytes.
  EXPECT_EQ(i, lines.size() - 2);
  EXPECT_EQ(lines.back(), "End of file.");
}

TEST_F(FreedoomConsole, BuildAloneCopiesEveryEntry) {
  auto r = Run({FREEDOOM_WAD}, "B new.wad\nQ\n");
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  auto built = fixture::ReadWadFile(dir / "new.wad");
  EXPECT_EQ(built.type, "IWAD");
  ASSERT_EQ(built.entries.size(), source->entries.size());
  // Data begins right after the 12-byte WAD header and is packed without gaps, so each start is 12
  // plus the sizes before it.
  int64_t offset = 12;
  for (size_t i = 0; i < built.entries.size(); i++) {
    const auto &b = built.entries[i], &s = source->entries[i];
    ASSERT_EQ(b.rawname, s.rawname) << i;
    ASSERT_EQ(b.size, s.size) << i;
    // An entry with both start and size 0 keeps start 0; other empty entries get the running
    // offset.
    ASSERT_EQ(b.start, s.start == 0 && s.size == 0 ? 0 : offset) << i;
    ASSERT_TRUE(b.data == s.data) << "entry " << i << " " << s.name;
    offset += s.size;
  }
  // The directory follows the data directly and, at 16 bytes an entry, ends the file.
  EXPECT_EQ(built.dirstart, offset);
  EXPECT_EQ(built.filesize, size_t(offset) + 16 * built.entries.size());
}

TEST_F(FreedoomConsole, BuildTakesAPatchedLevelFromItsPatch) {
  fixture::Wad patch;
  patch.type = "PWAD";
  patch.AddLevel("E1M4", fixture::Things({{1, 2, 90, 1, 7}, {64, 64, 0, 3004, 7}}),
                 fixture::LineDefs({{0, 1, 1, 0, 0, 0, -1}}),
                 fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 0}}),
                 fixture::Vertexes({{0, 0}, {64, 0}}), Bytes(12, 1), Bytes(4, 2), Bytes(28, 3),
                 fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}), Bytes(1, 0),
                 Bytes(10, 4));
  patch.Write(dir / "e1m4.wad");
  // Parsed from memory by the tests' reader, so the expected entries have the same form as those
  // read from the built file.
  auto p = fixture::ParseWad(patch.Build());
  auto r = Run({FREEDOOM_WAD, "e1m4.wad"}, "B built.wad\nQ\n");
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  auto built = fixture::ReadWadFile(dir / "built.wad");
  ASSERT_EQ(built.entries.size(), source->entries.size());
  size_t level = IndexOf("E1M4");
  for (size_t i = 0; i < built.entries.size(); i++) {
    // The marker and its ten data entries are picked by position, as names such as THINGS recur in
    // every level. Starts are not compared: the patch's entries have other sizes, which shift what
    // follows.
    bool patched = i >= level && i < level + 11;
    const auto& expected = patched ? p.entries[i - level] : source->entries[i];
    ASSERT_EQ(built.entries[i].rawname, expected.rawname) << i;
    ASSERT_EQ(built.entries[i].size, expected.size) << i;
    ASSERT_TRUE(built.entries[i].data == expected.data) << "entry " << i;
  }
  // WADS shows the patch with its level.
  r = Run({FREEDOOM_WAD, "e1m4.wad"}, "W\nQ\n");
  EXPECT_NE(r.out.find("e1m4.wad              PWAD  (Patch wad file for game 1 level 4)\n"),
            std::string::npos);
}

}  // namespace
