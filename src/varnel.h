// Varnel: the shared header. Records, global variables and every module's
// functions. The records are plain structs; those read from and written to a
// WAD file have the byte layout of its entries (checked below), so an entry
// is read into an array of them as it stands. The open WAD files and the
// master directory are singly linked lists, and the modules share the level
// and the editor's state through the globals declared here.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Start-up, fatal errors, memory, beep, command prompt (varnel.cpp)
// ---------------------------------------------------------------------------

inline constexpr const char* VarnelVersion = "4.00";

void Credits(FILE* where);
void ParseOptions(int argc, char* argv[]);
void ParseArgs(int argc, char* argv[]);
void Beep();
[[noreturn]] void ProgError(const char* errstr, ...) __attribute__((format(printf, 1, 2)));
// Memory blocks of any size (no 64 KiB limit); a request for 0 bytes gives an
// empty block (nullptr), never an error.
void* GetMemory(size_t size);
void* ResizeMemory(void* old, size_t size);
void FreeMemory(void* block);
void MainLoop();

// The clean-ups of a fatal error. Each module registers its own when it
// starts (the WAD files when the first one opens, the level when one is read,
// the recovery copy when an edit starts, the graphics when they open), and
// ProgError runs them in the reverse order of their registration, at the
// time each asked for: what started last is undone first. A clean-up must be
// harmless when its module holds nothing, since a module that started once
// stays registered after it stops (the graphics close, an editing run ends).
// Registering a clean-up again does nothing, so a module may register at
// every start; it keeps its first place and runs once. A clean-up that
// raises a fatal error itself ends the program at once with status 5: none
// is run again.
enum class FatalCleanupTime {
  BeforeMessage,  // what hides the console: the graphics
  BeforeBeep,     // right after the message, what keeps the user's work
  AfterBeep,      // what releases memory, files and temporaries
};
void AtFatalError(void (*cleanup)(), FatalCleanupTime when = FatalCleanupTime::AfterBeep);

// How a fatal error finally leaves the process. The program ends with the
// status; a fuzzing harness replaces it in its own build.
[[noreturn]] void ExitProgram(int status);

// Stop signals. SIGINT, SIGTERM and SIGHUP end the program as they would
// have ended it (a status of 128 + the signal number), but first the
// temporary output files are removed and the terminal is put back in the mode
// it had, if Varnel changed it. The handler is made of the two pieces below,
// so that code which must finish something first (say, a recovery file) can
// hold the signals back with BlockStopSignals and then, when one came, call
// them itself.
inline constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Installs the handler for each stop signal, at start-up. A signal ignored
// when the program starts (as under nohup) stays ignored.
void InstallStopHandlers();
// The clean-up of a stop: removes every uncommitted temporary output file and
// restores the terminal's mode. Async-signal-safe: no stdio, no allocation.
// It is kept apart from the fatal error's clean-ups (AtFatalError), which
// print, close streams and free memory and so cannot run in a handler.
void StopCleanup();
// Ends the program by `sig` with its default action, as though no handler
// had been installed. Async-signal-safe.
[[noreturn]] void StopBySignal(int sig);
// Holds the stop signals back until RestoreStopSignals puts the old signal
// mask back; a stop signal sent meanwhile is delivered then.
void BlockStopSignals(sigset_t* saved);
void RestoreStopSignals(const sigset_t* saved);
// While the editor runs, a stop is deferred: the handler only records the
// signal and returns (the interrupted read or wait goes on), and the editor,
// which looks at least once per display frame (StopIfSignalled), writes its
// recovery copy and then ends the program as the signal would
// (EndByDeferredStop). DeferStopSignals(false) acts on a stop that came while
// deferred. Deferring installs the handlers if start-up has not.
void DeferStopSignals(bool defer);
int PendingStopSignal();  // the deferred signal, 0 for none
// Ends the program by a deferred stop, outside the handler: the window is
// closed, the console output flushed, then the stop's clean-up and the
// signal's own end.
[[noreturn]] void EndByDeferredStop(int sig);

#ifdef VARNEL_FUZZING
// In the fuzzing build GetMemory, ResizeMemory and FreeMemory report every
// block they hand out and take back to the harness, which defines these two
// (fuzz/harness.h). A fatal error there unwinds past blocks held in local
// variables instead of ending the process, and the harness must tell those
// from leaks. A harness that does not define them does not link.
void FuzzBlockMade(void* block);
void FuzzBlockGone(void* block);
#endif

// ---------------------------------------------------------------------------
// WAD files and master directory, listings and dump, BUILD (wads.cpp)
// ---------------------------------------------------------------------------

struct Directory {
  int32_t start;  // file offset of the entry's data
  int32_t size;   // length of the entry's data in bytes
  char name[8];   // NUL-padded; an 8-character name has no terminator
};
static_assert(sizeof(Directory) == 16);
using DirPtr = Directory*;

// A name field of WAD data (an entry's, a texture's or a flat's name: 8
// bytes, NUL-padded, an 8-character name without a terminator) as text: its
// characters up to the first NUL, always terminated.
struct WadName {
  char text[9];
  explicit WadName(const char (&name)[8]) {
    std::memcpy(text, name, 8);
    text[8] = '\0';
  }
  const char* c_str() const { return text; }
};

// Integers in WAD files are little-endian whatever the host is.
inline int32_t GetLE32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                              (uint32_t(p[3]) << 24));
}
inline void PutLE32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

struct WadFileInfo;
using WadPtr = WadFileInfo*;
struct WadFileInfo {
  WadPtr next;           // next record of WadFileList
  const char* filename;  // borrowed: the name the file was opened under
  FILE* fileinfo;        // opened "rb"; owned
  char type[4];          // "IWAD" or "PWAD", not terminated
  int32_t dirsize;       // number of directory entries
  int32_t dirstart;      // file offset of the directory
  DirPtr directory;      // dirsize entries in file order; owned
};

extern WadPtr WadFileList;

WadPtr BasicWadOpen(const char* filename);
void BasicWadRead(WadPtr wadfile, void* addr, int32_t size);
void BasicWadSeek(WadPtr wadfile, int32_t offset);
// Reads `size` bytes at `offset` of the file; false, never a fatal error,
// when they cannot be read (for data from files that may be damaged).
bool TryWadRead(WadPtr wadfile, int32_t offset, void* addr, int32_t size);
void WriteBytes(FILE* file, const void* addr, int32_t size);

struct MasterDirectory;
using MDirPtr = MasterDirectory*;
struct MasterDirectory {
  MDirPtr next;
  WadPtr wadfile;  // borrowed from WadFileList
  Directory dir;   // copy of the entry in that file's directory
};

extern MDirPtr MasterDir;

void OpenWadFiles(int number, char* list[]);
void OpenMainWad(const char* filename);
void OpenPatchWad(const char* filename);
void CloseWadFiles();
MDirPtr FindMasterDir(MDirPtr from, const char* name);

// What the main WAD holds, decided when it is opened. A main WAD whose levels
// are named MAP01 … MAP32 (and which holds no ExMy level) is a DOOM II main
// WAD: its levels are named by one map number, its patches are MAPnn levels,
// and the thing catalogue knows DOOM II's types. Otherwise its levels are
// DOOM's ExMy, episodes 1 to 3, and 4 when it holds E4 levels.
extern bool MapLevels;
extern int16_t NumEpisodes;

// A level marker's name: ExMy (episode and map digits) or MAPnn (two digits).
bool IsLevelMarker(const char name[8]);
// The map number of a DOOM II level marker's name, MAP01 … MAP32; 0 for any
// other name.
int MapNumber(const char name[8]);

// An open WAD file whose name matches `name` without regard to case, or
// which is the same file (same device and inode); nullptr when there is none.
WadPtr FindOpenWadFile(const char* name);

// Output files are written to a temporary file in the target's folder and
// renamed over the target only when complete. A fatal error on the way
// removes the temporary file, so the target is never left half-written.
// CreateOutputFile returns nullptr when the temporary file cannot be made.
FILE* CreateOutputFile(const char* target, bool text);
void CommitOutputFile(FILE* file);  // closes the file and renames it into place
void DiscardOutputFiles();          // closes and removes every uncommitted one (and scratch files)
// The temporary name an output file is written under until it is committed;
// nullptr for a device, which is written in place.
const char* OutputFileTempName(FILE* file);
// A new empty scratch file in the folder of `target`, for another program to
// write; it is removed by RemoveScratchFile, or by DiscardOutputFiles on a
// fatal error (and by RemoveTemporaryOutputFiles on a stop signal). Returns
// its name, or nullptr when it cannot be made.
const char* CreateScratchFile(const char* target);
void RemoveScratchFile(const char* name);
// Removes the temporary file of every uncommitted output file and every
// scratch file, leaving their streams alone. Async-signal-safe: the stop
// signals' clean-up calls it.
void RemoveTemporaryOutputFiles();
// As CommitOutputFile, but a failure removes the temporary file and gives
// false instead of a fatal error.
bool TryCommitOutputFile(FILE* file);
void DiscardOutputFile(FILE* file);  // closes one and removes its temporary file

void ListMasterDirectory(FILE* file);
void ListFileDirectory(FILE* file, WadPtr wad);
void DumpDirectoryEntry(FILE* file, const char* entryname);
void BuildNewMainWad(const char* filename);

// ---------------------------------------------------------------------------
// Writing WAD data, for BUILD and the patch save (wadwrite.cpp)
// ---------------------------------------------------------------------------

void WriteLE32(FILE* file, int32_t v);
// The 12-byte header, at `at` or written to `file`: `type` ("IWAD" or
// "PWAD", 4 bytes), the number of directory entries and the directory's
// offset, which may be a placeholder until the data is complete.
void PutWadHeader(uint8_t* at, const char* type, int32_t entries, int32_t dirstart);
void WriteWadHeader(FILE* file, const char* type, int32_t entries, int32_t dirstart);
// Writes the header's directory offset at its place (byte 8) once the data
// is complete, over the placeholder written first.
void WriteDirectoryStart(FILE* file, int32_t dirstart);
// Fills the 16 bytes of a directory entry at `at`: the offset and size of
// its data, and its name (8 bytes, copied as they stand).
void PutDirectoryEntry(uint8_t* at, int32_t start, int32_t size, const char* name);

// Entry data is copied in chunks of at most CopyChunk bytes through one
// buffer, so that an entry of any size passes through it.
inline constexpr int32_t CopyChunk = 32768;
inline constexpr size_t CopyBufferSize = 32770;
// The copy buffer, released however the writing ends.
struct CopyBuffer {
  uint8_t* bytes = static_cast<uint8_t*>(GetMemory(CopyBufferSize));
  CopyBuffer() = default;
  CopyBuffer(const CopyBuffer&) = delete;
  CopyBuffer& operator=(const CopyBuffer&) = delete;
  ~CopyBuffer() { FreeMemory(bytes); }
};
// Copies the data of `node` from its WAD file to `file` through `buffer`
// (CopyBufferSize bytes).
void CopyEntry(FILE* file, MDirPtr node, uint8_t* buffer);

// ---------------------------------------------------------------------------
// Level data (edit.cpp, editsave.cpp)
// ---------------------------------------------------------------------------

struct Thing {
  int16_t xpos, ypos;  // position in map units
  int16_t angle;       // facing direction in degrees
  int16_t type;        // thing type number
  int16_t when;        // appearance flags
};
struct LineDef {
  int16_t start, end;          // vertex indices
  int16_t flags1, flags2;      // line flags
  int16_t tag;                 // sector tag
  int16_t sidedef1, sidedef2;  // side definition indices (-1: none)
};
struct SideDef {
  int16_t xoff, yoff;  // texture offsets
  char tex1[8];        // texture above
  char tex2[8];        // texture below
  char tex3[8];        // normal texture
  int16_t sector;      // sector index
};
struct Vertex {
  int16_t x, y;
};
struct Seg {
  int16_t start, end;  // vertex indices
  int16_t angle;       // direction, 65536 units to the full turn
  int16_t linedef;     // line definition index
  int16_t flip;        // bit 0: drawn in the other colour
  int16_t flags;
};
struct SSector {
  int16_t num;    // number of segments
  int16_t first;  // first segment
};
struct Sector {
  int16_t floorh, ceilh;  // heights
  char floort[8];         // floor texture
  char ceilt[8];          // ceiling texture
  int16_t light;          // light level
  int16_t special;        // special behaviour
  int16_t tag;            // line definition tag
};
static_assert(sizeof(Thing) == 10 && sizeof(LineDef) == 14 && sizeof(SideDef) == 30);
static_assert(sizeof(Vertex) == 4 && sizeof(Seg) == 12 && sizeof(SSector) == 4);
static_assert(sizeof(Sector) == 26);

using TPtr = Thing*;
using LDPtr = LineDef*;
using SDPtr = SideDef*;
using VPtr = Vertex*;
using SEPtr = Seg*;
using SSPtr = SSector*;
using SPtr = Sector*;

extern MDirPtr Level;
extern TPtr Things;
extern LDPtr LineDefs;
extern SDPtr SideDefs;
extern VPtr Vertexes;
extern SEPtr Segs;
extern SSPtr SSectors;
extern SPtr Sectors;
extern int16_t NumThings, NumLineDefs, NumSideDefs, NumVertexes, NumSegs, NumSSectors, NumSectors;
extern int16_t MinX, MaxX, MinY, MaxY;

// A level is named by its episode `game` and map `level` (ExMy), or, with
// `game` 0, by its map number alone (MAPnn, DOOM II).
void ReadLevelData(int16_t game, int16_t level);
void ForgetLevelData();
void SaveLevelData(const char* outfile);
// Writes the level as SaveLevelData does (the three unloaded entries copied
// from the master directory's files, nothing rebuilt), quietly and without a
// fatal error: false when it could not be written. The recovery copy.
bool WriteLevelCopy(const char* outfile);

// The geometry of the level as loaded (or as last saved in place): what the
// level's derived data (SEGS, SSECTORS, NODES, BLOCKMAP, REJECT) depends on.
// ReadLevelData takes it, ForgetLevelData releases it.
struct GeometryLine {
  int16_t start, end;          // vertex indices
  int16_t sidedef1, sidedef2;  // side definition indices
};
struct LevelGeometry {
  int16_t numVertexes, numLineDefs, numSideDefs, numSectors;
  Vertex* vertexes;      // numVertexes positions
  GeometryLine* lines;   // numLineDefs records
  int16_t* sideSectors;  // numSideDefs sector numbers
  // The level's derived data does not fit its lines whatever the snapshot
  // says: it was loaded with no segments or no sub-sectors (a recovery copy
  // of moved geometry is saved so). Every save rebuilds it until one does.
  bool stale;
};
extern LevelGeometry SavedGeometry;

// NODES, REJECT and BLOCKMAP as the node builder rebuilt them at the last
// save with a rebuild during this edit (the patch is laid over the master
// directory only when the edit ends): a later save, and the recovery copy,
// write these instead of the entries the master directory finds. `held` is
// false until then; ForgetLevelData releases them.
struct HeldEntry {
  uint8_t* bytes;
  int32_t size;
};
struct RebuiltDerived {
  bool held;
  HeldEntry nodes, reject, blockmap;
};
extern RebuiltDerived RebuiltEntries;
void HoldRebuiltEntries(const uint8_t* nodes, size_t nodesSize, const uint8_t* reject,
                        size_t rejectSize, const uint8_t* blockmap, size_t blockmapSize);

// True when the level in memory differs from the snapshot in a vertex
// position, a line's vertexes or side definitions, a side definition's
// sector, or the number of vertexes, lines, side definitions or sectors.
bool LevelGeometryChanged();
// Takes a new snapshot of the level in memory.
void MarkLevelGeometrySaved();

// Node building (nodebuild.cpp). After the patch of the loaded level has
// been written to `patch` (an output file, not yet committed), runs the node
// builder on it and replaces the file's contents with the rebuilt level.
// The builder is `zdbsp`, or the program VARNEL_NODEBUILDER names; "none"
// skips the step. On any failure the file stays as written and one console
// line says why. Returns true when the file now holds the rebuilt level;
// then the loaded level's Vertexes (with the split points after the
// others), Segs and SSectors are those of the file.
bool RebuildLevelNodes(FILE* patch, const char* outfile, const char* levelName);
// How long the node builder may run, in milliseconds, before it is killed.
extern int NodeBuilderTimeLimit;

// The editing run (editrun.cpp)
void EditLevel(int16_t game, int16_t level, const char* dest);
// Ctrl-S: saves the level being edited to its patch file now, as Q does; the
// file is laid over the master directory when the edit ends, however it ends.
void SaveLevelInPlace();

// The recovery copy of the level being edited (editrecover.cpp): the patch
// file's name with ".autosave" added, written while the level holds unsaved
// changes and removed when the edit ends normally.
void StartRecovery(const char* patchname);          // says so when a copy is there already
void NoteLevelChange();                             // the level's records changed just now
void NoteLevelSaved();                              // the level is as on disk: no copy kept
void KeepRecoveryCopy();                            // every pass: writes when it is due
bool WriteRecoveryNow();                            // a stop or a fatal error: at once
void EndRecovery();                                 // the edit ended: the copy is removed
void SetRecoveryDelays(int idleMs, int longestMs);  // 3000 and 30000 at first
void StopIfSignalled();                             // a deferred stop: recovery copy, then the stop

// ---------------------------------------------------------------------------
// Trying a level in a DOOM engine (play.cpp)
// ---------------------------------------------------------------------------

// Runs a DOOM engine on the master directory's WAD files at level
// E<game>M<level> (with `game` 0, DOOM II's MAP<level>, two digits) and
// waits for it to end. A level that the master directory
// does not hold, a missing engine or one that fails: one line on the console.
void PlayLevel(int16_t game, int16_t level);
// The engine to use when VARNEL_ENGINE is not set: the first of
// chocolate-doom, crispy-doom and dsda-doom found in an absolute folder of
// `path` (a PATH value) or in `gamesdir`; nullptr when there is none. The
// name lives in a static buffer that the next call overwrites.
const char* FindEngineProgram(const char* path, const char* gamesdir);
// The folder searched after PATH: Debian's /usr/games.
extern const char* GamesFolder;
// Starts the command `argv` (a null-terminated vector; no shell) with
// standard input from /dev/null, waits for it and reports on the console a
// command that cannot start, ends with a non-zero status or by a signal. A
// fuzzing harness replaces it in its own build.
void RunEngine(char* const argv[]);

// ---------------------------------------------------------------------------
// Editor state and object types (edit.cpp)
// ---------------------------------------------------------------------------

// The editing modes are the first six. The underlying type is fixed as int,
// so every int is a value of the type: a number that names no object type
// can still be held, and is then told apart by the code that gets it.
enum ObjectType : int {
  OBJ_THINGS = 1,
  OBJ_LINEDEFS = 2,
  OBJ_SIDEDEFS = 3,
  OBJ_VERTEXES = 4,
  OBJ_SEGS = 5,
  OBJ_SECTORS = 6,
  OBJ_SSECTORS = -1,
  OBJ_NODES = -2,
  OBJ_REJECT = -3,
  OBJ_BLOCKMAP = -4,
};

// Values stay within signed 16 bits; int so that they can be handed to the
// mouse services and the property editors by address.
extern int OrigX, OrigY;                // map point shown at the screen centre
extern int Scale;                       // map units per screen pixel, 1 to 20
extern int PointerX, PointerY;          // pointer in screen pixels
extern int MoveSpeed;                   // pointer step and scroll unit: 20 or 1
extern ObjectType EditMode;             // current object type, 1 to 6
extern int CurObject;                   // object under the pointer, -1 for none
extern int LastObject;                  // last object picked in this mode, -1 for none
extern int DragObject;                  // 1 while dragging
extern int RedrawMap;                   // 1 when the screen must be repainted
extern int SaveChanges;                 // 1 when the user left with Q
extern int MadeChanges;                 // 1 once the level has been changed
extern int DefType, DefAngle, DefWhen;  // the default thing

const char* GetEditObjectType();

// ---------------------------------------------------------------------------
// The map editor (editloop.cpp, editdraw.cpp, editobj.cpp, editinfo.cpp,
// edithelp.cpp)
// ---------------------------------------------------------------------------

void EditorLoop();
void DrawMap();
void GetCurObject();
void InsertObject(ObjectType objtype);
void DeleteObject(ObjectType objtype, int objnum);
void EditThingInfo(int* type, int* angle, int* when);
void EditLineDefInfo();
void EditSideDefInfo();
void EditSectorInfo();
void DisplayHelp();

// The undo history of the level being edited (editundo.cpp). A step gathers
// the records that one command changes: each is noted before it changes
// (NoteRecordChange), after it was inserted (NoteRecordInsert) or before it
// is deleted (NoteRecordDelete); WatchRecords notes whatever changes in a
// whole array. EndUndoStep keeps the step when a record differs, and then
// drops the steps that could have been redone.
void ForgetUndoSteps();
void BeginUndoStep();
bool UndoStepOpen();
void NoteRecordChange(ObjectType objtype, int objnum);
void NoteRecordInsert(ObjectType objtype, int objnum);
void NoteRecordDelete(ObjectType objtype, int objnum);
void WatchRecords(ObjectType objtype);
bool EndUndoStep();   // true when the step changed something and was kept
bool UndoLastStep();  // false when there is nothing to undo
bool RedoNextStep();  // false when there is nothing to redo
bool CanRedo();
void MarkUndoSaved();    // the level as it is now is the one on disk
bool AtSavedStep();      // the level is as it was last saved (or loaded)
size_t UndoMemory();     // bytes held by the history
size_t UndoStepsHeld();  // steps held, those that can be redone included
// Drops every change of one array from the history, for an array replaced
// as a whole (the segments after a node rebuild); steps left empty go.
void ForgetUndoRecords(ObjectType objtype);

// ---------------------------------------------------------------------------
// Wall textures and flats: the names a side definition or a sector can use,
// read from the master directory when EDIT starts, and their pictures
// (textures.cpp)
// ---------------------------------------------------------------------------

// One name of a list, as the level format keeps it (8 bytes, NUL-padded,
// upper case), and where its picture is.
struct PicName {
  char name[8];
  MDirPtr entry;   // wall texture: its TEXTURE entry; flat: its own entry; "-": nullptr
  int32_t offset;  // wall texture: where its definition starts in that entry
};
using PNPtr = PicName*;

// Wall textures in the order of TEXTURE1 and TEXTURE2, after "-" (no
// texture); flats in the order of the master directory. Both are empty when
// the master directory has none.
extern PNPtr WallTextures;
extern int NumWallTextures;
extern PNPtr Flats;
extern int NumFlats;

void ReadTextureNames();
void ForgetTextureNames();  // also called by ForgetLevelData

// The preview's picture box and its place in a chooser.
inline constexpr int PreviewWidth = 256;
inline constexpr int PreviewHeight = 240;
// Draws wall texture or flat `n` of its list in the box whose top left pixel
// is (x0, y0), scaled to fit, with its size in pixels under the box; a
// picture that cannot be drawn leaves the box empty with a short note.
void DrawPicturePreview(bool flat, int n, int x0, int y0);

// ---------------------------------------------------------------------------
// Thing catalogue (thing.cpp)
// ---------------------------------------------------------------------------

int GetThingColour(int16_t type);
const char* GetThingName(int16_t type);
const char* GetAngleName(int16_t angle);
const char* GetWhenName(int16_t when);

// The classes of the thing editor's menus for the open main WAD, numbered
// from 0 in menu order: five for DOOM, seven for DOOM II.
int GetThingClassCount();
const char* GetThingClassName(int cls);   // the line of the class menu
const char* GetThingClassTitle(int cls);  // the title of its selection menu
// The types of class `cls` in the order its selection menu lists them, at
// most `max`; gives their number.
int GetThingClassTypes(int cls, int types[], int max);

// ---------------------------------------------------------------------------
// Graphics layer (gfx.cpp)
// ---------------------------------------------------------------------------

extern int GfxMode;

void InitGfx();
void TermGfx();
void ClearScreen();
void DrawMapLine(int mapXstart, int mapYstart, int mapXend, int mapYend);
void DrawMapVector(int mapXstart, int mapYstart, int mapXend, int mapYend);
void DrawScreenLine(int Xstart, int Ystart, int Xend, int Yend);
void DrawScreenBox(int Xstart, int Ystart, int Xend, int Yend);
void DrawScreenBox3D(int Xstart, int Ystart, int Xend, int Yend);
void DrawScreenText(int Xstart, int Ystart, const char* msg, ...)
    __attribute__((format(printf, 3, 4)));
void DrawPointer();
int ComputeAngle(int dx, int dy);
// The screen pixel at which the view's centre (OrigX, OrigY) is shown, and
// where the pointer starts.
inline constexpr int ScreenCentreX = 319;
inline constexpr int ScreenCentreY = 239;
// The map-to-screen transform for the current view: Scale map units to the
// pixel, map y upwards and screen y downwards.
int MapToScreenX(int mapX);
int MapToScreenY(int mapY);
// Its inverse at the pointer: the pointer's map position (picking, insertion
// and dragging all use it).
int16_t PointerMapX();
int16_t PointerMapY();

// ---------------------------------------------------------------------------
// Mouse (mouse.cpp)
// ---------------------------------------------------------------------------

// 1 while the mouse is used for the pointer: set by CheckMouseDriver when it
// finds a mouse, cleared by the editor's K (the keyboard pointer instead).
extern int UseMouse;

void CheckMouseDriver();
void ShowMousePointer();
void HideMousePointer();
void GetMouseCoords(int* x, int* y, int* buttons);
void SetMouseCoords(int x, int y);

// ---------------------------------------------------------------------------
// Menus and number input (menus.cpp)
// ---------------------------------------------------------------------------

void DisplayMenuText(int x0, int y0, int line, const char* text);
int DisplayMenuArray(int x0, int y0, const char* menutitle, int numitems, const char* menustr[]);
int DisplayMenu(int x0, int y0, const char* menutitle, ...);        // texts, then nullptr
int DisplayThingsMenu(int x0, int y0, const char* menutitle, ...);  // types, then 0
int DisplayThingsMenuArray(int x0, int y0, const char* menutitle, int numtypes, const int types[]);
int InputIntegerValue(int x0, int y0, int minv, int maxv, int defv);
// The chooser of a wall texture (`flat` false) or a flat: stores the chosen
// name in `name` and returns true, or returns false and changes nothing.
bool InputTextureName(int x0, int y0, const char* title, bool flat, char name[8]);
void NotImplemented();
