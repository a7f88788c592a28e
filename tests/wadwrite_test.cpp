// The WAD writer: each case written into a file and into memory, both read
// back with the tests' own reader; and how each of the two meets a failure.
#include "wad/wadwrite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fatal.h"
#include "support/reset.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/output.h"
#include "wad/wadfile.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

// Bytes that differ from place to place, so that a chunk copied to the
// wrong place shows.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(seed + i * 13 + i / 509);
  return b;
}

// The entries copied from: one of a few bytes, an empty one at start 0, one
// larger than three copy chunks, and an empty one whose start is not 0.
Bytes SourceWad() {
  Wad w;
  w.Add("SMALL", Pattern(5, 1));
  w.Add("EMPTY0");
  w.Add("BIG", Pattern(3 * size_t(CopyChunk) + 1000, 2));
  w.Add("EMPTYAT");
  Bytes b = w.Build();
  // EMPTYAT starts at 12 in the directory; the builder leaves empty ones at 0.
  size_t at = size_t(fixture::Get32(b, 8)) + 3 * 16;
  b[at] = 12;
  return b;
}

MDirPtr Node(int index) {
  MDirPtr node = MasterDir;
  while (node && index-- > 0) node = node->next;
  return node;
}

struct Expected {
  std::string rawname;  // 8 bytes
  int32_t start;
  Bytes data;
};

std::string Raw(const std::string& name) { return name + std::string(8 - name.size(), '\0'); }

struct WriterCase {
  const char* label;
  const char* type;
  void (*write)(WadWriter& w);
  std::vector<Expected> entries;
};

const Bytes kSmall = Pattern(5, 1), kBig = Pattern(3 * size_t(CopyChunk) + 1000, 2);

const WriterCase kCases[] = {
    {"no entries", "PWAD", [](WadWriter&) {}, {}},
    {"entries from bytes, an empty one between them",
     "PWAD",
     [](WadWriter& w) {
       AddWadEntry(w, "E1M1\0\0\0\0", nullptr, 0);
       AddWadEntry(w, LevelEntryNames[EntryThings], "0123456789", 10);
       AddWadEntry(w, "EIGHTCHR", nullptr, 0);
       AddWadEntry(w, "SECTORS\0", "abc", 3);
     },
     {{Raw("E1M1"), 12, {}},
      {Raw("THINGS"), 12, Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
      {"EIGHTCHR", 22, {}},
      {Raw("SECTORS"), 22, Bytes{'a', 'b', 'c'}}}},
    {"data appended to the entry added last",
     "IWAD",
     [](WadWriter& w) {
       AddWadEntry(w, "ONE\0\0\0\0\0", "ab", 2);
       AppendWadData(w, "cde", 3);
       AppendWadData(w, nullptr, 0);
       AddWadEntry(w, "TWO\0\0\0\0\0", nullptr, 0);
       AppendWadData(w, "f", 1);
     },
     {{Raw("ONE"), 12, Bytes{'a', 'b', 'c', 'd', 'e'}}, {Raw("TWO"), 17, Bytes{'f'}}}},
    {"entries copied from a WAD file",
     "PWAD",
     [](WadWriter& w) {
       CopyWadEntry(w, Node(0));
       CopyWadEntry(w, Node(1));
       CopyWadEntry(w, Node(2));
       CopyWadEntry(w, Node(3));
       AddWadEntry(w, "LAST\0\0\0\0", "z", 1);
     },
     {{Raw("SMALL"), 12, kSmall},
      {Raw("EMPTY0"), 17, {}},
      {Raw("BIG"), 17, kBig},
      {Raw("EMPTYAT"), 17 + int32_t(kBig.size()), {}},
      {Raw("LAST"), 17 + int32_t(kBig.size()), Bytes{'z'}}}},
    {"copies keeping the zero start of an empty entry",
     "IWAD",
     [](WadWriter& w) {
       for (int n = 0; n < 4; n++) CopyWadEntry(w, Node(n), true);
     },
     {{Raw("SMALL"), 12, kSmall},
      {Raw("EMPTY0"), 0, {}},
      {Raw("BIG"), 17, kBig},
      {Raw("EMPTYAT"), 17 + int32_t(kBig.size()), {}}}},
};

class WadWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetProgramState();
    dir = fixture::TempDir("wadwrite");
    source = (dir / "source.wad").string();
    Wad::WriteFile(source, SourceWad());
    testing::internal::CaptureStdout();
    OpenMainWad(source.c_str());
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    CloseWadFiles();
    DiscardOutputFiles();
    fs::remove_all(dir);
  }
  Bytes WriteToFile(const WriterCase& c) {
    const std::string path = (dir / "out.wad").string();
    FILE* file = CreateOutputFile(path.c_str(), false);
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    {
      WadWriter w;
      StartWad(w, file, c.type);
      c.write(w);
      EXPECT_TRUE(FinishWad(w));
      // The writer's count of what it wrote.
      std::fflush(file);
      EXPECT_EQ(w.size, fs::file_size(OutputFileTempName(file)));
    }
    CommitOutputFile(file);
    return fixture::ReadFile(path);
  }
  Bytes WriteToMemory(const WriterCase& c) {
    WadWriter w;
    StartWadInMemory(w, c.type);
    c.write(w);
    EXPECT_TRUE(FinishWad(w));
    return Bytes(w.bytes, w.bytes + w.size);
  }
  fs::path dir;
  std::string source;
};

TEST_F(WadWriterTest, WritesTheHeaderTheDataAndTheDirectory) {
  for (const WriterCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const Bytes file = WriteToFile(c), memory = WriteToMemory(c);
    EXPECT_EQ(memory, file);
    fixture::ReadWad wad = fixture::ParseWad(file);
    EXPECT_EQ(wad.type, c.type);
    ASSERT_EQ(wad.dirsize, int32_t(c.entries.size()));
    int64_t data = 12;
    for (const Expected& e : c.entries) data += int64_t(e.data.size());
    // The directory right after the data, and nothing after the directory.
    EXPECT_EQ(wad.dirstart, data);
    EXPECT_EQ(wad.filesize, size_t(data) + 16 * c.entries.size());
    for (size_t i = 0; i < c.entries.size(); i++) {
      SCOPED_TRACE(c.entries[i].rawname);
      EXPECT_EQ(wad.entries[i].rawname, c.entries[i].rawname);
      EXPECT_EQ(wad.entries[i].start, c.entries[i].start);
      EXPECT_EQ(wad.entries[i].size, int32_t(c.entries[i].data.size()));
      EXPECT_EQ(wad.entries[i].data, c.entries[i].data);
    }
  }
}

TEST_F(WadWriterTest, AFileDirectoryIsAnnouncedEntryByEntry) {
  static std::vector<int32_t> announced;
  announced.clear();
  FILE* file = CreateOutputFile((dir / "out.wad").c_str(), false);
  ASSERT_NE(file, nullptr);
  WadWriter w;
  StartWad(w, file, "IWAD");
  for (int n = 0; n < 4; n++) CopyWadEntry(w, Node(n));
  FinishWad(w, [](int32_t index) { announced.push_back(index); });
  EXPECT_EQ(announced, (std::vector<int32_t>{0, 1, 2, 3}));
  DiscardOutputFile(file);
}

// Into memory nothing is fatal: a copy that cannot be read, data beyond what
// WAD offsets reach, data for no entry. Into a file each is a fatal error.
struct FailureCase {
  const char* label;
  void (*write)(WadWriter& w);
  const char* fatal;  // the fatal error into a file, a regular expression
};
const FailureCase kFailures[] = {
    {"a copied entry beyond its file's end",
     [](WadWriter& w) {
       Node(2)->dir.start = 1 << 20;
       CopyWadEntry(w, Node(2));
     },
     "error reading from \"[^\"]*/source.wad\""},
    {"data ending beyond the largest offset",
     [](WadWriter& w) {
       AddWadEntry(w, "FIRST\0\0\0", "ab", 2);
       // Refused before a byte is read.
       AddWadEntry(w, "HUGE\0\0\0\0", "x", INT32_MAX - 13);
     },
     "error writing to file"},
    {"a copy ending beyond the largest offset",
     [](WadWriter& w) {
       AddWadEntry(w, "FIRST\0\0\0", "ab", 2);
       Node(2)->dir.size = INT32_MAX - 13;
       CopyWadEntry(w, Node(2));
     },
     "error writing to file"},
    {"a negative size", [](WadWriter& w) { AddWadEntry(w, "BAD\0\0\0\0\0", "x", -1); },
     "error writing to file"},
    {"data before any entry", [](WadWriter& w) { AppendWadData(w, "x", 1); },
     "error writing to file"},
};

TEST_F(WadWriterTest, FailuresIntoMemoryAreQuietAndIntoAFileFatal) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.label);
    {
      WadWriter w;
      StartWadInMemory(w, "PWAD");
      c.write(w);
      EXPECT_TRUE(w.failed);
      EXPECT_FALSE(FinishWad(w));
      // Anything added after a failure is not written either.
      AddWadEntry(w, "AFTER\0\0\0", "y", 1);
      EXPECT_FALSE(FinishWad(w));
    }
    const std::string path = (dir / "out.wad").string();
    EXPECT_FATAL(
        {
          FILE* file = CreateOutputFile(path.c_str(), false);
          WadWriter w;
          StartWad(w, file, "PWAD");
          c.write(w);
          FinishWad(w);
          CommitOutputFile(file);
        },
        c.fatal);
    // Nothing but the source: no target, no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // The master directory as it was opened, for the next case.
    CloseWadFiles();
    testing::internal::CaptureStdout();
    OpenMainWad(source.c_str());
    testing::internal::GetCapturedStdout();
  }
}

// A copy into memory of an entry whose directory says it runs far past the
// end of its file fails before the block grows to the size it claims (the
// recovery copy of a damaged level asked for 2 GiB this way, every time it
// was written).
TEST_F(WadWriterTest, ACopyIntoMemoryPastItsFileTakesNoRoomForIt) {
  for (int32_t start : {0, 1 << 20}) {
    SCOPED_TRACE(start);
    WadWriter w;
    StartWadInMemory(w, "PWAD");
    AddWadEntry(w, "FIRST\0\0\0", "ab", 2);
    Node(0)->dir.start = start ? start : Node(0)->dir.start;
    Node(0)->dir.size = 1 << 30;  // SMALL: 5 bytes in the file
    CopyWadEntry(w, Node(0));
    EXPECT_TRUE(w.failed);
    EXPECT_LT(w.room, size_t(1) << 20);
    EXPECT_FALSE(FinishWad(w));
  }
}

TEST_F(WadWriterTest, FindsTheElevenEntriesOfALevelByPosition) {
  CloseWadFiles();
  Wad w;
  w.Add("PLAYPAL", Bytes(4, 1));
  w.AddLevel("E1M1");
  w.entries[5].name = "ODDNAME";  // found by its place, whatever it is named
  w.Add("E1M2");
  for (int n = 0; n < 9; n++) w.Add("X");
  const std::string path = (dir / "levels.wad").string();
  w.Write(path);
  testing::internal::CaptureStdout();
  OpenMainWad(path.c_str());
  testing::internal::GetCapturedStdout();

  MDirPtr nodes[LevelEntries];
  ASSERT_TRUE(FindLevelEntries(Node(1), nodes));
  for (int n = 0; n < LevelEntries; n++) EXPECT_EQ(nodes[n], Node(1 + n)) << n;
  EXPECT_EQ(std::string(nodes[EntryNodes]->dir.name, 5), "NODES");
  EXPECT_EQ(std::string(nodes[EntryBlockmap]->dir.name, 8), "BLOCKMAP");
  // E1M2 has nine entries after it: one short.
  EXPECT_FALSE(FindLevelEntries(Node(12), nodes));
  // The names are NUL-padded to 8 bytes.
  EXPECT_EQ(std::string(LevelEntryNames[EntrySegs], 8), Raw("SEGS"));
  EXPECT_EQ(std::string(LevelEntryNames[EntryMarker], 8), std::string(8, '\0'));
}

}  // namespace
