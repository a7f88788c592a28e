// The prompt's command table: every command answers to its full word and
// its shortest form in any case, the help lists the table's commands as it
// always has for each kind of main WAD, and other words stay unknown.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/console_text.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Wad;

namespace {

// The prompt and the line break the program writes after reading a line.
const std::string Prompt = fixture::Prompt + "\n";

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The first letter as typed, the rest in lower case: "Edit".
std::string Capitalized(const std::string& s) { return s.substr(0, 1) + Lower(s.substr(1)); }

Wad DoomMainWad() {
  Wad w;
  w.Add("PLAYPAL", Bytes(8, 1));
  w.AddLevel("E1M1", fixture::Things({{1, 2, 90, 1, 7}}));
  return w;
}

Wad Doom2MainWad() {
  Wad w;
  w.Add("PLAYPAL", Bytes(8, 1));
  w.AddLevel("MAP01", fixture::Things({{1, 2, 90, 1, 7}}));
  return w;
}

class PromptTest : public testing::Test {
 protected:
  void SetUp() override { dir = fixture::TempDir("prompt"); }
  void TearDown() override { fs::remove_all(dir); }
  // A session on main.wad with the lines of `script`; the answers to them,
  // one a line, without the banner, the loading lines and the prompts.
  std::vector<std::string> Answers(const std::string& script) {
    auto r = fixture::RunProgram(fixture::VarnelBinary(), {"main.wad"}, script, dir, {}, 30);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string start = fixture::Banner + fixture::Loading("main.wad");
    EXPECT_EQ(r.out.substr(0, start.size()), start);
    std::vector<std::string> answers;
    size_t at = start.size();
    while (r.out.compare(at, Prompt.size(), Prompt) == 0) {
      at += Prompt.size();
      size_t next = r.out.find(Prompt, at);
      if (next == std::string::npos) next = r.out.size();
      answers.push_back(r.out.substr(at, next - at));
      at = next;
    }
    EXPECT_EQ(at, r.out.size()) << r.out;
    return answers;
  }
  fs::path dir;
};

// Each row of the table, typed as its full word, its shortest form, both in
// lower case and as a capitalized word, gives the same answer as the full
// word, and that is no unknown command. The prompt goes on after each but
// QUIT, which ends the session at once.
TEST_F(PromptTest, EveryCommandAnswersToItsWordAndShortestFormInAnyCase) {
  DoomMainWad().Write(dir / "main.wad");
  ASSERT_FALSE(PromptCommandTable().empty());
  for (const PromptCommand& command : PromptCommandTable()) {
    const std::string word = command.word, shortest = command.shortest;
    SCOPED_TRACE(word);
    ASSERT_FALSE(shortest.empty());
    EXPECT_EQ(word.compare(0, shortest.size(), shortest), 0) << "the shortest form begins it";
    EXPECT_EQ(FindPromptCommand(command.word), &command);
    EXPECT_EQ(FindPromptCommand(command.shortest), &command);
    const std::vector<std::string> forms = {word, shortest, Lower(word), Lower(shortest),
                                            Capitalized(word)};
    if (command.quits) {
      for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        // The line after it is never read.
        EXPECT_EQ(Answers(form + "\nW\n"), (std::vector<std::string>{"Goodbye...\n"}));
      }
      continue;
    }
    std::string script;
    for (const std::string& form : forms) script += form + "\n";
    const std::vector<std::string> answers = Answers(script);
    ASSERT_EQ(answers.size(), forms.size() + 1);  // and the end of input's QUIT
    EXPECT_EQ(answers[0].find("[Unknown command"), std::string::npos) << answers[0];
    EXPECT_FALSE(answers[0].empty());
    for (size_t i = 1; i < forms.size(); i++) EXPECT_EQ(answers[i], answers[0]) << forms[i];
    EXPECT_EQ(answers.back(), "Goodbye...\n");
  }
}

// Words that are none of the commands: parts of one, one with more letters,
// a shortest form with a letter added, a word with a character around it.
TEST_F(PromptTest, OtherWordsAreUnknown) {
  DoomMainWad().Write(dir / "main.wad");
  struct Case {
    const char* typed;
    const char* shown;  // as the answer names it
  } cases[] = {
      {"bu", "BU"},     {"EDITS", "EDITS"}, {"qq", "QQ"},       {"??", "??"},
      {"x", "X"},       {"W.", "W."},       {"-d", "-D"},       {"listx", "LISTX"},
      {"MAST", "MAST"}, {"play1", "PLAY1"}, {"\x01W", "\x01W"},
  };
  std::string script;
  for (const Case& c : cases) script += std::string(c.typed) + "\n";
  const std::vector<std::string> answers = Answers(script);
  ASSERT_EQ(answers.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_EQ(answers[i], "[Unknown command \"" + std::string(cases[i].shown) + "\"!]\n");
    const std::string upper = cases[i].shown;
    EXPECT_EQ(FindPromptCommand(upper.c_str()), nullptr) << upper;
  }
}

// The help for each kind of main WAD, byte for byte: a DOOM II main WAD
// names its levels by map number in EDIT and PLAY. DUMP has no line.
TEST_F(PromptTest, HelpListsTheCommandsForTheMainWadsKind) {
  struct Case {
    const char* label;
    Wad main;
    std::string help;
  } cases[] = {
      {"DOOM", DoomMainWad(),
       "?                                 -- to display this text\n"
       "B[uild] <WadFile>                 -- to build a new main WAD file\n"
       "B[uild] <WadFile> PWAD            -- to build a patch WAD file for release\n"
       "C[heck] <game> <level> [outfile]  -- to check a game level for problems\n"
       "E[dit] <game> <level> <WadFile>   -- to edit a game level saving results to\n"
       "                                          a patch wad file\n"
       "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile\n"
       "M[aster] [outfile]                -- to list the master directory\n"
       "N[ew] <game> <level> <WadFile>    -- to edit a new, empty game level\n"
       "P[lay] <game> <level>             -- to try a game level in a DOOM engine\n"
       "Q[uit]                            -- to quit\n"
       "W[ads]                            -- to display the open wads\n"},
      {"DOOM II", Doom2MainWad(),
       "?                                 -- to display this text\n"
       "B[uild] <WadFile>                 -- to build a new main WAD file\n"
       "B[uild] <WadFile> PWAD            -- to build a patch WAD file for release\n"
       "C[heck] <map> [outfile]           -- to check a game level for problems\n"
       "E[dit] <map> <WadFile>            -- to edit a game level saving results to\n"
       "                                          a patch wad file\n"
       "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile\n"
       "M[aster] [outfile]                -- to list the master directory\n"
       "N[ew] <map> <WadFile>             -- to edit a new, empty game level\n"
       "P[lay] <map>                      -- to try a game level in a DOOM engine\n"
       "Q[uit]                            -- to quit\n"
       "W[ads]                            -- to display the open wads\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.main.Write(dir / "main.wad");
    EXPECT_EQ(Answers("?\n  ?   more words\n"),
              (std::vector<std::string>{c.help, c.help, "Goodbye...\n"}));
  }
}

}  // namespace
