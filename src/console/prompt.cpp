// The command prompt: reads a line, splits it into words and runs the
// command it names.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/checks.h"
#include "console/console.h"
#include "console/listings.h"
#include "console/play.h"
#include "core/error.h"
#include "editor/editor.h"
#include "wad/levelentries.h"
#include "wad/masterdir.h"
#include "wad/merge.h"
#include "wad/output.h"
#include "wad/wadfile.h"
#include "wad/wadwrite.h"

namespace {

constexpr size_t InputSize = 120;  // a command line holds at most 119 characters

// Reads one line from standard input without its end. A longer line is cut
// after 119 characters and the rest of it discarded. False at the end of
// input when nothing more was read.
bool ReadCommandLine(char input[InputSize]) {
  std::fflush(stdout);
  size_t length = 0;
  int c;
  bool any = false;
  bool cr = false;  // the line read so far ends in a CR
  while ((c = std::getchar()) != EOF && c != '\n') {
    any = true;
    // A CR right before the line's end belongs to the line end (CR LF); a CR
    // anywhere else is part of the line.
    if (cr && length < InputSize - 1) input[length++] = '\r';
    cr = c == '\r';
    if (!cr && length < InputSize - 1) input[length++] = static_cast<char>(c);
  }
  input[length] = '\0';
  return any || c == '\n';
}

void UpperCase(char* word) {
  for (; *word; word++)
    if (*word >= 'a' && *word <= 'z') *word = static_cast<char>(*word - 'a' + 'A');
}

// The value of a number word: leading white space, an optional sign and the
// digits, anything after them ignored, 0 without digits. Large values stay
// large (they do not wrap around into a valid range).
long long NumberValue(const char* word) {
  while (std::isspace(static_cast<unsigned char>(*word))) word++;
  bool negative = false;
  if (*word == '+' || *word == '-') negative = *word++ == '-';
  long long value = 0;
  for (; *word >= '0' && *word <= '9'; word++)
    if (value < 1000000000LL) value = value * 10 + (*word - '0');
  return negative ? -value : value;
}

// A word of digits alone, after an optional sign: what a number is taken
// from where a file name could go as well.
bool IsNumberWord(const char* word) {
  if (*word == '+' || *word == '-') word++;
  if (!*word) return false;
  for (; *word; word++)
    if (*word < '0' || *word > '9') return false;
  return true;
}

// With a DOOM II main WAD a level is named by one map number. A second
// number where the command's next word goes is taken for the DOOM form
// (episode and level) typed by mistake, and refused with the right form,
// instead of reading a level the user did not mean (and, for EDIT, writing a
// file named by that number).
bool RefuseEpisodeForm(bool second, const char* form) {
  if (!MapLevels || !second) return false;
  std::printf("[With a DOOM II main WAD a level is named by its map number alone: %s.]\n", form);
  return true;
}

// Output files of the listings, and every other file written, must not be
// one of the WAD files being read: the same file, by device and inode.
bool RefuseOpenFile(const char* name) {
  if (!FindOpenWadFile(name)) return false;
  std::printf("[File \"%s\" is opened and cannot be overwritten.]\n", name);
  return true;
}

// A listing file: the banner, the listing without pauses, the closing line.
template <typename Body>
void WriteListingFile(const char* name, Body body) {
  FILE* file = CreateOutputFile(name, true);
  if (!file) ProgError("error opening output file \"%s\"", name);
  Credits(file);
  body(file);
  std::fprintf(file, "\nEnd of file.\n");
  CommitOutputFile(file);
}

// What a patch of more than one level, or of other entries, holds: its
// first levels by name, and how many more levels and other entries it has.
std::string PatchWadLine(const PatchContents& contents) {
  constexpr size_t NamedLevels = 4;
  std::vector<std::string> parts;
  for (size_t n = 0; n < contents.levels.size() && n < NamedLevels; n++)
    parts.push_back(contents.levels[n]);
  auto count = [](size_t number, const char* one, const char* many) {
    return std::to_string(number) + (number == 1 ? one : many);
  };
  if (contents.levels.size() > NamedLevels)
    parts.push_back(count(contents.levels.size() - NamedLevels, " other level", " other levels"));
  if (contents.others > 0) {
    const size_t others = static_cast<size_t>(contents.others);
    parts.push_back(contents.levels.empty() ? count(others, " entry", " entries")
                                            : count(others, " other entry", " other entries"));
  }
  std::string line;
  for (size_t n = 0; n < parts.size(); n++) {
    if (n > 0) line += n + 1 == parts.size() ? " and " : ", ";
    line += parts[n];
  }
  return line;
}

void WadsCommand(char*[]) {
  WadPtr wad = WadFileList;
  if (!wad) return;
  std::printf("%-20s  IWAD  (Main wad file)\n", wad->filename);
  for (wad = wad->next; wad; wad = wad->next) {
    const PatchContents contents = ReadPatchContents(wad);
    if (!contents.oneLevel) {
      std::printf("%-20s  PWAD  (Patch wad file for %s)\n", wad->filename,
                  PatchWadLine(contents).c_str());
      continue;
    }
    // A DOOM II level's patch is named by its map number, as MAPnn shows it.
    if (wad->dirsize > 0 && MapNumber(wad->directory[0].name)) {
      const char* name = wad->directory[0].name;
      std::printf("%-20s  PWAD  (Patch wad file for map %c%c)\n", wad->filename, name[3], name[4]);
      continue;
    }
    char game = wad->dirsize > 0 ? wad->directory[0].name[1] : '?';
    char level = wad->dirsize > 0 ? wad->directory[0].name[3] : '?';
    std::printf("%-20s  PWAD  (Patch wad file for game %c level %c)\n", wad->filename, game, level);
  }
}

// The level words of EDIT and PLAY. With a DOOM main WAD an episode and a
// level, checked in this order: both present, then the episode (1 to 3, or 4
// when the main WAD holds E4 levels), then the level (1 to 9). With a DOOM II
// main WAD one map number, present, then 1 to 32; its game is 0. Gives the
// number of words taken (the next one is the command's next argument), or
// prints what is wrong and gives 0.
int GetLevelNumbers(char* words[], int16_t* game, int16_t* level) {
  if (MapLevels) {
    char* mapword = words[0];
    if (!mapword) {
      std::printf("[Game map number missing.]\n");
      return 0;
    }
    UpperCase(mapword);
    long long map = NumberValue(mapword);
    if (map < 1 || map > 32) {
      std::printf("[Invalid game map number (%s).]\n", mapword);
      return 0;
    }
    *game = 0;
    *level = static_cast<int16_t>(map);
    return 1;
  }
  char* gameword = words[0];
  if (!gameword) {
    std::printf("[Game episode number missing.]\n");
    return 0;
  }
  UpperCase(gameword);
  long long episode = NumberValue(gameword);
  char* levelword = words[1];
  if (!levelword) {
    std::printf("[Game level number missing.]\n");
    return 0;
  }
  UpperCase(levelword);
  if (episode < 1 || episode > NumEpisodes) {
    std::printf("[Invalid game episode number (%s).]\n", gameword);
    return 0;
  }
  long long map = NumberValue(levelword);
  if (map < 1 || map > 9) {
    std::printf("[Invalid game level number (%s).]\n", levelword);
    return 0;
  }
  *game = static_cast<int16_t>(episode);
  *level = static_cast<int16_t>(map);
  return 2;
}

// EDIT and NEW: the level's numbers and the patch file, checked alike; NEW
// (`empty`) starts from an empty level in that slot, which the master
// directory need not hold.
void EditOrNewLevel(char* words[], bool empty) {
  int16_t game, level;
  int used = GetLevelNumbers(words, &game, &level);
  if (!used) return;
  const char* dest = words[used];
  if (!dest) {
    std::printf("[Resulting Patch Wadfile name missing.]\n");
    return;
  }
  // "edit 1 1 x.wad": a file named 1 alone is still a name ("edit 1 1").
  if (RefuseEpisodeForm(IsNumberWord(dest) && words[used + 1],
                        empty ? "N[ew] <map> <WadFile>" : "E[dit] <map> <WadFile>"))
    return;
  // The patch of this level that an earlier EDIT saved (or that was opened)
  // may be saved again; it is written beside and put in place as any file.
  const LevelName levelName(game, level);
  const char* name = levelName.c_str();
  WadPtr open = FindOpenWadFile(dest);
  if (open && !HoldsJustLevel(open, name)) {
    std::printf("[File \"%s\" is opened and cannot be overwritten.]\n", dest);
    return;
  }
  // A level a patch brought in another format is carried, not edited; a new
  // level reads nothing of it and takes its slot.
  if (MDirPtr marker = empty ? nullptr : FindMasterDir(MasterDir, name))
    if (const char* entry = OtherLevelFormat(marker)) {
      std::printf("[Level %s is not in DOOM format (it has a %s entry).]\n", name, entry);
      return;
    }
  EditLevel(game, level, dest, empty);
}

// Each command is given the words after the command word, ended by nullptr.
void EditCommand(char* words[]) { EditOrNewLevel(words, false); }

void NewCommand(char* words[]) { EditOrNewLevel(words, true); }

void PlayCommand(char* words[]) {
  int16_t game, level;
  const int used = GetLevelNumbers(words, &game, &level);
  if (!used) return;
  if (RefuseEpisodeForm(words[used] && IsNumberWord(words[used]), "P[lay] <map>")) return;
  PlayLevel(game, level);
}

void BuildCommand(char* words[]) {
  const char* filename = words[0];
  if (!filename) {
    std::printf("[Wad file name argument missing.]\n");
    return;
  }
  if (RefuseOpenFile(filename)) return;
  // BUILD <file> PWAD writes what the patches bring; any other word after
  // the file name is ignored, as it always was.
  if (char* kind = words[1]) {
    UpperCase(kind);
    if (std::strcmp(kind, "PWAD") == 0) {
      if (!BuildNewPatchWad(filename)) std::printf("[No entry comes from a patch WAD file.]\n");
      return;
    }
  }
  BuildNewMainWad(filename);
}

void ListCommand(char* words[]) {
  const char* wadname = words[0];
  const char* outname = wadname ? words[1] : nullptr;
  if (!wadname) {
    std::printf("[Wad file name argument missing.]\n");
    return;
  }
  // By the name it was opened under in any case, or as the same file under
  // another name.
  WadPtr wad = FindOpenWadFile(wadname, WadFileMatch::NameOrSameFile);
  if (!wad) {
    std::printf("[Wad file \"%s\" is not open.]\n", wadname);
    return;
  }
  if (!outname) {
    ListFileDirectory(stdout, wad);
    return;
  }
  if (RefuseOpenFile(outname)) return;
  std::printf("Outputting directory of \"%s\" to \"%s\".\n", wad->filename, outname);
  WriteListingFile(outname, [wad](FILE* file) { ListFileDirectory(file, wad); });
}

void MasterCommand(char* words[]) {
  const char* outname = words[0];
  if (!outname) {
    ListMasterDirectory(stdout);
    return;
  }
  if (RefuseOpenFile(outname)) return;
  std::printf("Outputting master directory to \"%s\".\n", outname);
  WriteListingFile(outname, [](FILE* file) { ListMasterDirectory(file); });
}

void DumpCommand(char* words[]) {
  char* entryname = words[0];
  const char* outname = entryname ? words[1] : nullptr;
  if (!entryname) {
    std::printf("[Object name argument missing.]\n");
    return;
  }
  UpperCase(entryname);
  if (!outname) {
    DumpDirectoryEntry(stdout, entryname);
    return;
  }
  if (RefuseOpenFile(outname)) return;
  std::printf("Outputting directory entry data to \"%s\".\n", outname);
  WriteListingFile(outname, [entryname](FILE* file) { DumpDirectoryEntry(file, entryname); });
}

// CHECK: the problems of a level as the master directory holds it, paged on
// the console or written to a file as a listing.
void CheckCommand(char* words[]) {
  int16_t game, level;
  const int used = GetLevelNumbers(words, &game, &level);
  if (!used) return;
  const char* outname = words[used];
  if (RefuseEpisodeForm(outname && IsNumberWord(outname), "C[heck] <map> [outfile]")) return;
  if (outname && RefuseOpenFile(outname)) return;
  const LevelName levelName(game, level);
  const char* name = levelName.c_str();
  std::vector<Problem> problems;
  std::string reason;
  if (!CheckStoredLevel(game, level, problems, reason)) {
    PrintUncheckedLevel(stdout, name, reason);
    return;
  }
  if (!outname) {
    ListProblems(stdout, name, problems, true);
    return;
  }
  std::printf("Outputting check of level %s to \"%s\".\n", name, outname);
  WriteListingFile(outname, [&](FILE* file) { ListProblems(file, name, problems, false); });
}

void QuitCommand(char*[]) { std::printf("Goodbye...\n"); }

void HelpCommand(char*[]);

// The prompt's commands, in the order of the help. A command without help
// lines is not listed there.
constexpr PromptCommand PromptCommands[] = {
    {"?", "?", HelpCommand, false, "?                                 -- to display this text\n",
     nullptr},
    {"BUILD", "B", BuildCommand, false,
     "B[uild] <WadFile>                 -- to build a new main WAD file\n"
     "B[uild] <WadFile> PWAD            -- to build a patch WAD file for release\n",
     nullptr},
    {"CHECK", "C", CheckCommand, false,
     "C[heck] <game> <level> [outfile]  -- to check a game level for problems\n",
     "C[heck] <map> [outfile]           -- to check a game level for problems\n"},
    {"EDIT", "E", EditCommand, false,
     "E[dit] <game> <level> <WadFile>   -- to edit a game level saving results to\n"
     "                                          a patch wad file\n",
     "E[dit] <map> <WadFile>            -- to edit a game level saving results to\n"
     "                                          a patch wad file\n"},
    {"LIST", "L", ListCommand, false,
     "L[ist] <WadFile> [outfile]        -- to list the directory of a wadfile\n", nullptr},
    {"MASTER", "M", MasterCommand, false,
     "M[aster] [outfile]                -- to list the master directory\n", nullptr},
    {"NEW", "N", NewCommand, false,
     "N[ew] <game> <level> <WadFile>    -- to edit a new, empty game level\n",
     "N[ew] <map> <WadFile>             -- to edit a new, empty game level\n"},
    {"PLAY", "P", PlayCommand, false,
     "P[lay] <game> <level>             -- to try a game level in a DOOM engine\n",
     "P[lay] <map>                      -- to try a game level in a DOOM engine\n"},
    {"QUIT", "Q", QuitCommand, true, "Q[uit]                            -- to quit\n", nullptr},
    {"WADS", "W", WadsCommand, false,
     "W[ads]                            -- to display the open wads\n", nullptr},
    {"DUMP", "D", DumpCommand, false, nullptr, nullptr},
};

void HelpCommand(char*[]) {
  for (const PromptCommand& command : PromptCommands) {
    // The form of EDIT and PLAY that fits the open main WAD.
    const char* help = MapLevels && command.mapHelp ? command.mapHelp : command.help;
    if (help) std::fputs(help, stdout);
  }
}

}  // namespace

std::span<const PromptCommand> PromptCommandTable() { return PromptCommands; }

const PromptCommand* FindPromptCommand(const char* word) {
  for (const PromptCommand& command : PromptCommands)
    if (std::strcmp(word, command.word) == 0 || std::strcmp(word, command.shortest) == 0)
      return &command;
  return nullptr;
}

void MainLoop() {
  char input[InputSize];
  for (;;) {
    std::printf("\n[? for help]> ");
    // The end of input is taken as QUIT.
    if (!ReadCommandLine(input)) std::strcpy(input, "QUIT");
    std::printf("\n");

    // Words are separated by spaces only; tabs belong to words. File names
    // keep the case they were typed in.
    char* words[5] = {};  // at most four words, and nullptr after them
    int count = 0;
    char* save = nullptr;
    for (char* w = strtok_r(input, " ", &save); w && count < 4; w = strtok_r(nullptr, " ", &save))
      words[count++] = w;
    char* com = words[0];
    if (!com) {
      std::printf("[Please enter a command.]\n");
      continue;
    }
    UpperCase(com);

    const PromptCommand* command = FindPromptCommand(com);
    if (!command) {
      std::printf("[Unknown command \"%s\"!]\n", com);
      continue;
    }
    command->run(words + 1);
    if (command->quits) return;
  }
}
