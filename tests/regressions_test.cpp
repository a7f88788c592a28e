// Hostile inputs, replayed through the same drivers as the fuzz harnesses
// (fuzz/drivers.h): every input the fuzzers found a fault with is kept in
// tests/regressions/<harness>/, and a table of hand-made files shows the
// bounds that matter (names without terminators, counts of 0 and of 32767
// and more, offsets and sizes past the end of the file). A run may end
// normally or with a fatal error (status 5); anything else, a crash or a
// fault the drivers detect, fails the test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../fuzz/drivers.h"
#include "editor/keys.h"
#include "platform/headless.h"
#include "support/run_program.h"
#include "support/texture_fixture.h"
#include "support/wad_fixture.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Put32;

namespace {

enum class Harness { OpenWads, Levels, Prompt, Editor, Textures };

const char* HarnessName(Harness h) {
  switch (h) {
    case Harness::OpenWads:
      return "open_wads";
    case Harness::Levels:
      return "levels";
    case Harness::Prompt:
      return "prompt";
    case Harness::Editor:
      return "editor";
    case Harness::Textures:
      return "textures";
  }
  return "?";
}

// In a sanitizer build, the leak check of a child runs before it exits, while
// the program's static objects still hold what they keep for the whole run.
void CheckLeaksNow() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
}

// Runs one input in a child process, as the fuzzer runs it, and checks what
// the run left behind from the parent.
void Replay(Harness h, const Bytes& input, int expectedStatus = -1,
            const std::string& message = "") {
  fs::path dir = fixture::TempDir(std::string("regress_") + HarnessName(h));
  auto ended = [expectedStatus](int ws) {
    if (!WIFEXITED(ws)) return false;
    int s = WEXITSTATUS(ws);
    return expectedStatus < 0 ? (s == 0 || s == 5) : s == expectedStatus;
  };
  EXPECT_EXIT(
      {
        dup2(2, 1);
        fuzzdrv::ResetProgramState();
        headless::Reset();
        switch (h) {
          case Harness::OpenWads:
            fuzzdrv::RunOpenWads(input.data(), input.size(), dir);
            break;
          case Harness::Levels:
            fuzzdrv::RunLevels(input.data(), input.size(), dir);
            break;
          case Harness::Prompt:
            fuzzdrv::RunPrompt(input.data(), input.size(), dir);
            break;
          case Harness::Editor:
            fuzzdrv::RunEditor(input.data(), input.size(), dir);
            break;
          case Harness::Textures:
            fuzzdrv::RunTextures(input.data(), input.size(), dir);
            break;
        }
        std::fflush(stdout);
        CheckLeaksNow();
        std::exit(0);
      },
      ended, message);
  switch (h) {
    case Harness::OpenWads:
      fuzzdrv::CheckOpenWadsAftermath(
          dir, fuzzdrv::ReadBytesFrom(fuzzdrv::BuildTarget(dir)) == fuzzdrv::OldContent);
      break;
    case Harness::Levels:
      fuzzdrv::CheckLevelsAftermath(dir);
      break;
    case Harness::Prompt:
      fuzzdrv::CheckPromptAftermath(input.data(), input.size(), dir);
      break;
    case Harness::Editor:
      fuzzdrv::CheckEditorAftermath(dir);
      break;
    case Harness::Textures:
      break;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// ---------------------------------------------------------------------------
// Inputs kept from fuzzing
// ---------------------------------------------------------------------------

struct Kept {
  Harness harness;
  fs::path file;
};

std::vector<Kept> KeptInputs() {
  std::vector<Kept> kept;
  for (Harness h :
       {Harness::OpenWads, Harness::Levels, Harness::Prompt, Harness::Editor, Harness::Textures}) {
    fs::path dir = fs::path(SOURCE_DIR) / "tests" / "regressions" / HarnessName(h);
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto& f : files) kept.push_back({h, f});
  }
  return kept;
}

void PrintTo(const Kept& k, std::ostream* os) { *os << k.file.string(); }

class KeptInput : public testing::TestWithParam<Kept> {};

TEST_P(KeptInput, RunsCleanly) { Replay(GetParam().harness, fixture::ReadFile(GetParam().file)); }

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptInput, testing::ValuesIn(KeptInputs()),
                         [](const testing::TestParamInfo<Kept>& info) {
                           std::string n = std::string(HarnessName(info.param.harness)) + "_" +
                                           info.param.file.stem().string();
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KeptInput);

// ---------------------------------------------------------------------------
// Hand-made hostile files
// ---------------------------------------------------------------------------

// A WAD with its header fields and one directory entry given as numbers.
Bytes RawWad(const char* type, int64_t dirsize, int64_t dirstart, const Bytes& rest = {}) {
  Bytes b(type, type + 4);
  Put32(b, dirsize);
  Put32(b, dirstart);
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}
Bytes DirEntry(int64_t start, int64_t size, const std::string& name) {
  Bytes b;
  Put32(b, start);
  Put32(b, size);
  fixture::PutName(b, name);
  return b;
}

// A level whose entry `which` (position after the marker, 1 to 10) has
// `bytes` bytes of data.
Bytes LevelWith(int which, size_t bytes) {
  std::vector<Bytes> data(11);
  data[size_t(which)] = Bytes(bytes, 0x11);
  fixture::Wad w;
  w.AddLevel("E1M1", data[1], data[2], data[3], data[4], data[5], data[6], data[7], data[8],
             data[9], data[10]);
  return w.Build();
}

// The same file with the size of directory entry `index` replaced.
Bytes WithEntrySize(Bytes wad, int index, int64_t size) {
  size_t at = size_t(fixture::Get32(wad, 8)) + 16 * size_t(index) + 4;
  for (int i = 0; i < 4; i++) wad[at + size_t(i)] = uint8_t((size >> (8 * i)) & 0xFF);
  return wad;
}
Bytes WithEntryStart(Bytes wad, int index, int64_t start) {
  size_t at = size_t(fixture::Get32(wad, 8)) + 16 * size_t(index);
  for (int i = 0; i < 4; i++) wad[at + size_t(i)] = uint8_t((start >> (8 * i)) & 0xFF);
  return wad;
}

Bytes Join(const Bytes& main, const Bytes& patch) {
  std::string j = fuzzdrv::JoinFiles({main, patch});
  return Bytes(j.begin(), j.end());
}

Bytes PatchWad(const std::string& marker) {
  fixture::Wad w;
  w.type = "PWAD";
  w.AddLevel(marker, fixture::Things({{1, 1, 0, 1, 7}}));
  return w.Build();
}

// A PWAD of the given entries (names and data), with a level of `levels`
// copies of E1M1 before them.
Bytes PwadOf(const std::vector<fixture::Entry>& entries, int levels = 1) {
  fixture::Wad w;
  w.type = "PWAD";
  for (int i = 0; i < levels; i++) w.AddLevel("E1M1", fixture::Things({{i, 1, 0, 1, 7}}));
  for (auto& e : entries) w.entries.push_back(e);
  return w.Build();
}

// A PWAD whose entry TWO has the data of entry ONE.
Bytes SharedData() {
  Bytes b = PwadOf({{"ONE", Bytes(4, 1)}, {"TWO", Bytes(4, 2)}});
  const size_t directory = size_t(fixture::Get32(b, 8));
  return WithEntryStart(b, 12, fixture::Get32(b, directory + 16 * 11));
}

// A PWAD whose names have bytes after their NUL: its level's marker, a new
// entry, a namespace marker and a flat.
Bytes NamesWithTails() {
  fixture::Wad w;
  w.type = "PWAD";
  w.AddLevel(std::string("E1M1\0\xff\x01", 7), fixture::Things({{5, 5, 0, 1, 7}}));
  w.Add(std::string("NEW\0LUMP", 8), Bytes(3, 1));
  w.Add(std::string("FF_START", 8)).Add(std::string("AB\0CDEFG", 8), Bytes(4096, 1));
  w.Add(std::string("FF_END\0\x7f", 8));
  return w.Build();
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A level whose every index points outside its array: line definitions to
// vertexes and side definitions that do not exist, sides to a sector beyond
// the last, segments to missing vertexes and lines; then an editor session
// that shows every mode, opens every property editor, drags and deletes.
Bytes LevelWithBadIndices() {
  fixture::Wad w;
  w.AddLevel("E1M1", fixture::Things({{0, 0, 90, 1, 7}}),
             fixture::LineDefs({{0, 7, 1, 0, 0, 5, 32767}, {-1, -32768, 0, 0, 0, -2, 1}}),
             fixture::SideDefs({{0, 0, "-", "-", "STARTAN3", 9}, {0, 0, "ABCDEFGH", "", "", -3}}),
             fixture::Vertexes({{0, 0}, {100, 100}}),
             fixture::Segs({{0, 30000, 0, 12, 1, 0}, {-7, 1, 0, -1, 0, 0}}), Bytes{1, 0, 9, 9},
             Bytes(28, 0), fixture::Sectors({{0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0}}));
  Bytes session;
  for (int mode = 0; mode < 6; mode++) {
    // Pointer over the first objects: Enter, back out, next mode.
    for (uint8_t b : {uint8_t(0xC0), uint8_t(128), uint8_t(128), uint8_t(1), uint8_t(0), uint8_t(0),
                      uint8_t(0xC1), uint8_t(130), uint8_t(130), uint8_t(0xC0), uint8_t(140),
                      uint8_t(140), uint8_t(10), uint8_t(2)})
      session.push_back(b);
  }
  return Cat(Cat(w.Build(), Text(std::string(fuzzdrv::KeysSeparator))), session);
}

// A seed input of the fuzz harnesses (fuzz/seeds/<harness>/<name>).
Bytes Seed(const std::string& harness, const std::string& name) {
  return fixture::ReadFile(fs::path(SOURCE_DIR) / "fuzz" / "seeds" / harness / name);
}

// The seed of a level of 2 by 2 rooms with the node builder's real output
// for it, that output changed by `change` (its entries by position, 0 the
// level's marker).
template <typename F>
Bytes RoomsWithBuilderOutput(F change) {
  const Bytes seed = Seed("levels", "nodes_rooms2");
  const std::string_view sep = fuzzdrv::NodesSeparator;
  const std::string all(seed.begin(), seed.end());
  const size_t cut = all.rfind(sep);
  fixture::ReadWad out =
      fixture::ParseWad(Bytes(seed.begin() + long(cut + sep.size()), seed.end()));
  fixture::Wad w;
  w.type = out.type;
  for (auto& e : out.entries) w.entries.push_back({e.name, e.data});
  change(w.entries);
  return Cat(Cat(Bytes(seed.begin(), seed.begin() + long(cut)), Text(std::string(sep))), w.Build());
}

// The small texture WAD of the fixtures, broken by `breakIt`.
template <typename F>
Bytes BrokenTextures(F breakIt) {
  fixture::TextureWad t;
  breakIt(t);
  return t.Build().Build();
}

struct Hostile {
  const char* name;
  Harness harness;
  Bytes input;
  int status;           // expected exit status
  std::string message;  // expected in the output (a regular expression)
};

std::vector<Hostile> HostileFiles() {
  const Bytes level = LevelWith(1, 10);
  const std::string readError = "Program Error: \\*\\*\\* error reading from";
  const std::string building = "Building nodes for level E1M1\\.\\.\\.\n";
  const std::string notRebuilt = building + "\\[Nodes not rebuilt \\(zdbsp ";
  using Entries = std::vector<fixture::Entry>;
  return {
      // Headers and directories.
      {"HeaderOnly", Harness::OpenWads, RawWad("IWAD", 0, 12), 0, ""},
      {"ShortHeader", Harness::OpenWads, Bytes{'I', 'W', 'A', 'D', 1, 0}, 5, readError},
      {"CountBeyondFile", Harness::OpenWads, RawWad("IWAD", 32767, 12), 5, readError},
      {"HugeCount", Harness::OpenWads, RawWad("IWAD", 0x7FFFFFFF, 12), 5, readError},
      {"NegativeCount", Harness::OpenWads, RawWad("IWAD", -1, 12), 5, readError},
      {"DirectoryPastEnd", Harness::OpenWads, RawWad("IWAD", 1, 0x7FFFFFF0), 5, readError},
      {"NegativeDirectoryStart", Harness::OpenWads, RawWad("IWAD", 1, -16), 5, readError},
      // Entries whose data lies outside the file cannot be built or dumped.
      {"EntryPastEnd", Harness::OpenWads, RawWad("IWAD", 1, 12, DirEntry(0x7FFFFF00, 255, "X")), 5,
       readError},
      {"EntryOverlappingEnd", Harness::OpenWads, RawWad("IWAD", 1, 12, DirEntry(20, 100, "X")), 5,
       readError},
      {"NegativeEntrySize", Harness::OpenWads, RawWad("IWAD", 1, 12, DirEntry(12, -5, "X")), 5,
       readError},
      {"EmptyEntryFarAway", Harness::OpenWads, RawWad("IWAD", 1, 12, DirEntry(0x7FFFFFFF, 0, "X")),
       0, ""},
      // Names of eight characters have no terminator anywhere.
      {"NamesWithoutTerminators", Harness::OpenWads,
       RawWad("IWAD", 2, 12, Cat(DirEntry(0, 0, "ABCDEFGH"), DirEntry(0, 0, "IJKLMNOP"))), 0, ""},
      // Patches: unknown level, a level at the very end, an empty patch.
      {"PatchForMissingLevel", Harness::OpenWads, Join(level, PatchWad("E3M3")), 5,
       "Program Error"},
      {"PatchForTruncatedLevel", Harness::OpenWads,
       Join(RawWad("IWAD", 1, 12, DirEntry(0, 0, "E1M1")), PatchWad("E1M1")), 5, "Program Error"},
      {"PatchWithAnEmptyDirectory", Harness::OpenWads, Join(level, RawWad("PWAD", 0, 12)), 5,
       "is not a understandable PWAD file"},
      // Patches of any shape, as they come from the internet: entries outside
      // the file or sharing their data, namespaces without their end or with
      // the end first, thousands of levels, a level with entries missing,
      // names with bytes after their NUL, an entry count of 2^31.
      {"PwadEntryOutsideTheFile", Harness::OpenWads,
       Join(level, WithEntryStart(PwadOf({{"FAR", Bytes(4, 1)}}), 11, 0x7FFFFF00)), 5, readError},
      {"PwadEntriesSharingTheirData", Harness::OpenWads, Join(level, SharedData()), 0, ""},
      {"PwadNamespaceWithoutItsEnd", Harness::OpenWads,
       Join(level, PwadOf({{"FF_START", {}}, {"FLAT", Bytes(4096, 1)}})), 5,
       "has FF_START without F_END after it"},
      {"PwadNamespaceEndBeforeItsStart", Harness::OpenWads,
       Join(level, PwadOf({{"S_END", {}}, {"TROOA1", Bytes(9, 1)}, {"S_START", {}}})), 5,
       "has S_END without S_START before it"},
      {"PwadThousandsOfLevels", Harness::OpenWads, Join(level, PwadOf({}, 4000)), 0, ""},
      {"PwadLevelWithEntriesMissing", Harness::OpenWads,
       Join(level, PwadOf({{"E1M1", {}}, {"THINGS", Bytes(10, 1)}, {"LINEDEFS", {}}})), 5,
       "is not a understandable PWAD file"},
      {"PwadNamesWithBytesAfterTheirEnd", Harness::OpenWads, Join(level, NamesWithTails()), 0, ""},
      {"PwadCountOf2To31", Harness::OpenWads, Join(level, RawWad("PWAD", 0x80000000LL, 12)), 5,
       readError},
      // Level entries: empty, uneven, the largest count, one record too many.
      {"EmptyLevel", Harness::Levels, LevelWith(1, 0), 0, ""},
      {"UnevenThings", Harness::Levels, LevelWith(1, 25), 0, ""},
      {"MostVertexes", Harness::Levels, LevelWith(4, 32767 * 4), 0, ""},
      {"TooManyVertexes", Harness::Levels, LevelWith(4, 32768 * 4), 5, "Program Error"},
      {"TooManyThings", Harness::Levels, LevelWith(1, 40000 * 10), 5, "Program Error"},
      {"ThingsPastEnd", Harness::Levels, WithEntrySize(LevelWith(1, 10), 1, 1000), 5, readError},
      {"HugeThingsEntry", Harness::Levels, WithEntrySize(LevelWith(1, 10), 1, 0x7FFFFFF0), 5,
       "Program Error"},
      {"NodesPastEnd", Harness::Levels, WithEntryStart(LevelWith(7, 10), 7, 0x7FFFFF00), 5,
       readError},
      {"MarkerAtTheEnd", Harness::Levels, RawWad("IWAD", 1, 12, DirEntry(0, 0, "E1M1")), 5,
       "Program Error"},
      // The prompt: other names of the open main WAD (a symbolic and a hard
      // link) are refused as output files, for every command that writes.
      {"LinkedNamesOfTheOpenWad", Harness::Prompt,
       Text("#save\nM LINK.WAD\nL MAIN.WAD HARD.WAD\nB LINK.WAD\nE 1 1 HARD.WAD\n"
            "D E1M1 HARD.WAD\nE 1 2 LINK.WAD\nB HARD.WAD\nL LINK.WAD OUT.TXT\nQ\n"),
       0, "(\\[File \"(LINK|HARD).WAD\" is opened and cannot be overwritten.\\]\n.*){7}"},
      // The editor on a level whose indices all point nowhere.
      {"EditorOverBadIndices", Harness::Editor, LevelWithBadIndices(), 0, ""},
      // Textures, patch names and pictures whose counts, offsets and sizes
      // point past their entries: names and previews, never an error.
      {"TextureCountsTooLarge", Harness::Textures, BrokenTextures([](fixture::TextureWad& t) {
         t.texture1[3] = 0x7F;
         t.texture2[0] = 200;
       }),
       0, ""},
      {"TextureOffsetsPastTheEnd", Harness::Textures, BrokenTextures([](fixture::TextureWad& t) {
         for (size_t at : {4, 8}) t.texture1[at + 2] = 0x40;
       }),
       0, ""},
      {"NegativeSizes", Harness::Textures, BrokenTextures([](fixture::TextureWad& t) {
         t.texture1[12 + 13] = 0x80;  // WALLA's width
         t.patchb[1] = 0xFF;          // PATCHB's width
         t.pnames[3] = 0x80;          // PNAMES's count
       }),
       0, ""},
      {"ColumnsRunOffThePicture", Harness::Textures, BrokenTextures([](fixture::TextureWad& t) {
         t.patcha = fixture::Picture(2, 4, {{{250, Bytes(250, 3)}}, {{0, Bytes(255, 5)}}});
         t.texture1 = fixture::TextureLump({{"WALLA", 4, 4, {{-1, -200, 0}, {3, 3, 0}}}});
       }),
       0, ""},
      {"PostsPastTheEnd", Harness::Textures, BrokenTextures([](fixture::TextureWad& t) {
         t.patcha.resize(t.patcha.size() - 3);
         t.flat1.resize(4095);
       }),
       0, ""},
      // The prompt: lines far longer than the buffer, a NUL byte, no end.
      {"LongLines", Harness::Prompt,
       Text("M " + std::string(5000, 'X') + "\nD " + std::string(300, 'T') + "\n" +
            std::string(200, ' ') + "W\nL MAIN.WAD " + std::string(3, '\0') + "X\nW"),
       0, ""},
      // The prompt over the DOOM II main WAD: maps by number, edited and
      // played.
      {"Doom2MapsEditedAndPlayed", Harness::Prompt,
       Text("#doom2\n#save\nE 1 P.WAD\nE 32 Q.WAD\nE 33\nP 32\nQ\n"), 0,
       "Reading data for level MAP01\\.\n(.|\n)*Saving data to \"P.WAD\"(.|\n)*"
       "Reading data for level MAP32\\.\n(.|\n)*\\[Invalid game map number \\(33\\)\\.\\]"
       "(.|\n)*Playing level MAP32"},
      // The editor's own keys, undo, redo and save among them: things are
      // inserted, undone and redone, saved with Ctrl-S, a vertex dragged,
      // undone and saved again; the saved patch is laid over the master
      // directory and loads.
      {"EditorUndoRedoAndSave", Harness::Editor, Seed("editor", "two_levels_undo_save"), 0,
       "(Saving data to \"[^\"]*edit\\.wad\"(.|\n)*){2}"
       "Loading patch WAD file: [^\n]*edit\\.wad(.|\n)*Reading data for level E1M1"},
      // The keyboard pointer: the mouse states after K go unread, and the
      // session goes on to its end.
      {"EditorKeyboardPointer", Harness::Editor, Seed("editor", "two_levels_keyboard"), 0,
       "Saving data to \"[^\"]*edit\\.wad\""},
      // The node builder's output, read back and mapped to the level as
      // saved: as the builder wrote it, and changed in each way the rewrite
      // refuses.
      {"BuilderOutputRewritten", Harness::Levels, RoomsWithBuilderOutput([](Entries&) {}), 0,
       building + "Loading patch WAD file"},
      {"BuilderWroteAnotherLevel", Harness::Levels,
       RoomsWithBuilderOutput([](Entries& e) { e[0].name = "E1M2"; }), 0,
       notRebuilt + "wrote another level\\)"},
      {"BuilderChangedTheThings", Harness::Levels,
       RoomsWithBuilderOutput([](Entries& e) { e[1].data[0] ^= 1; }), 0,
       notRebuilt + "changed the THINGS\\)"},
      {"BuilderWroteExtendedNodes", Harness::Levels,
       RoomsWithBuilderOutput([](Entries& e) { e[7].data = Cat(Text("XNOD"), Bytes(24, 0)); }), 0,
       notRebuilt + "wrote no vanilla nodes\\)"},
      {"BuilderSegmentOfAMissingVertex", Harness::Levels,
       RoomsWithBuilderOutput([](Entries& e) { e[5].data[1] = 0x7F; }), 0,
       notRebuilt + "wrote segments of missing lines or vertexes\\)"},
      {"BuilderWroteNoReject", Harness::Levels,
       RoomsWithBuilderOutput([](Entries& e) { e[9].data.clear(); }), 0,
       notRebuilt + "wrote no REJECT\\)"},
      {"BuilderWroteAShortBlockmap", Harness::Levels,
       RoomsWithBuilderOutput([](Entries& e) { e[10].data.resize(6); }), 0,
       notRebuilt + "wrote no BLOCKMAP\\)"},
      {"BuilderWroteNoWad", Harness::Levels,
       Cat(Cat(LevelWith(1, 10), Text(std::string(fuzzdrv::NodesSeparator))), Text("no WAD")), 0,
       notRebuilt + "wrote no level\\)"},
  };
}

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileFile : public testing::TestWithParam<Hostile> {};

TEST_P(HostileFile, EndsAsExpected) {
  Replay(GetParam().harness, GetParam().input, GetParam().status, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Bounds, HostileFile, testing::ValuesIn(HostileFiles()),
                         [](const testing::TestParamInfo<Hostile>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The editor harness's sessions
// ---------------------------------------------------------------------------

// Every row of the editor's key table is in a session's reach, plain and
// with Shift held: some key of the session's list is one the row takes.
TEST(EditorSession, ReachesEveryRowOfTheKeyTable) {
  const auto& keys = fuzzdrv::detail::SessionKeys();
  for (const EditorKey& row : EditorKeys())
    for (bool shifted : {false, true}) {
      bool reached = std::any_of(keys.begin(), keys.end(), [&](const auto& k) {
        return k.second == shifted && KeyMatches(row.match, k.first);
      });
      EXPECT_TRUE(reached) << row.name << (shifted ? " with Shift" : "");
    }
  // Undo, redo and save as the keyboard gives them, not just some key the
  // rows happen to take.
  for (uint16_t ctrl : {KeyCtrlZ, KeyCtrlY, KeyCtrlS})
    EXPECT_NE(std::find(keys.begin(), keys.end(), std::make_pair(ctrl, false)), keys.end())
        << std::hex << ctrl;
  // The keys of the boxes come first, in the order the seeds were written
  // for.
  ASSERT_GT(keys.size(), 37u);
  EXPECT_EQ(keys[0].first, KeyEsc);
  EXPECT_EQ(keys[9].first, KeyIns);
  EXPECT_EQ(keys[33].first, 0x1071);
  EXPECT_EQ(keys[34].first, KeyPgUp);
}

struct SessionCase {
  const char* name;
  Bytes script;
  std::vector<fuzzdrv::EditorEvent> events;  // before the session's end
};

std::vector<SessionCase> SessionCases() {
  using E = fuzzdrv::EditorEvent;
  const auto& keys = fuzzdrv::detail::SessionKeys();
  auto key = [](uint16_t code, bool shifted = false) {
    return E{true, code, shifted, 0, 0, 0, true};
  };
  std::vector<E> manyIns(fuzzdrv::MaxEditorEvents, key(KeyIns));
  return {
      {"KeysByNumber", {0, 1, 9, 25}, {key(KeyEsc), key(KeyEnter), key(KeyIns), key(KeyBackspace)}},
      {"NumbersWrapRound", {uint8_t(keys.size() + 1)}, {key(KeyEnter)}},
      {"AnyKeyCode",
       {0xBE, 0x2C, 0x1A, 0xBF, 0x2C, 0x1A, 0xBE, 0x00, 0x00},
       {key(KeyCtrlZ), key(KeyCtrlZ, true), key(0)}},
      {"MouseStates",
       {0xC1, 128, 0, 0xCC, 0, 255},
       {E{false, 0, false, 320, 0, 1, true}, E{false, 0, false, 0, 478, 4, false}}},
      {"MouseStateCutShort", {0xC3}, {E{false, 0, false, 319, 239, 3, true}}},
      {"KeyCodeCutShort", {0xBE, 0x1F}, {key(0x1F00)}},
      {"AtMostSoManyEvents", Bytes(fuzzdrv::MaxEditorEvents + 10, 9), manyIns},
      {"Empty", {}, {}},
  };
}

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class EditorSessionBytes : public testing::TestWithParam<SessionCase> {};

// The session's events, then its end: every button released, 16 Esc, and 16
// Esc and Y.
TEST_P(EditorSessionBytes, GiveTheirEventsAndTheEnd) {
  const SessionCase& c = GetParam();
  auto events = fuzzdrv::EditorSession(c.script);
  ASSERT_EQ(events.size(), c.events.size() + 1 + 16 + 32);
  auto same = [](const fuzzdrv::EditorEvent& a, const fuzzdrv::EditorEvent& b) {
    return a.isKey == b.isKey &&
           (a.isKey ? a.key == b.key && a.shifted == b.shifted
                    : a.x == b.x && a.y == b.y && a.buttons == b.buttons && a.inside == b.inside);
  };
  for (size_t i = 0; i < c.events.size(); i++)
    EXPECT_TRUE(same(events[i], c.events[i])) << "event " << i;
  const size_t end = c.events.size();
  EXPECT_TRUE(same(events[end], {false, 0, false, 319, 239, 0, true}));
  for (size_t k = 0; end + 1 + k < events.size(); k++)
    EXPECT_EQ(events[end + 1 + k].key, k < 16 || (k - 16) % 2 == 0 ? KeyEsc : 0x1579)
        << "event " << end + 1 + k;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, EditorSessionBytes, testing::ValuesIn(SessionCases()),
                         [](const testing::TestParamInfo<SessionCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
