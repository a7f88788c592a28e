// Test support for loading and saving levels: a fixture with a fresh folder,
// WAD files written there and opened, and the level state reset around each
// test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/headless.h"
#include "support/fatal.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "wad/masterdir.h"
#include "wad/output.h"

namespace fixture {

// Overwrites the size of directory entry `index` in a built WAD file.
inline void SetEntrySize(Bytes& wad, int index, int32_t size) {
  size_t at = size_t(Get32(wad, 8)) + 16 * size_t(index) + 4;
  for (int i = 0; i < 4; i++) wad.at(at + i) = uint8_t(uint32_t(size) >> (8 * i));
}

// The node `index` places after `from` in the master directory.
inline MDirPtr NodeAfter(MDirPtr from, int index) {
  while (from && index-- > 0) from = from->next;
  return from;
}

// The records of an array as bytes, for comparing two loads of a level.
template <class T>
Bytes RecordBytes(const T* records, int16_t count) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(records);
  return count > 0 ? Bytes(p, p + size_t(count) * sizeof(T)) : Bytes();
}

// Everything that loading a level fills in, to compare two loads.
struct LevelContents {
  Bytes things, linedefs, sidedefs, vertexes, segs, ssectors, sectors;
  int16_t minx, maxx, miny, maxy;
  bool operator==(const LevelContents&) const = default;
};
inline LevelContents CurrentLevel() {
  return {RecordBytes(TheLevel.Things, TheLevel.NumThings),
          RecordBytes(TheLevel.LineDefs, TheLevel.NumLineDefs),
          RecordBytes(TheLevel.SideDefs, TheLevel.NumSideDefs),
          RecordBytes(TheLevel.Vertexes, TheLevel.NumVertexes),
          RecordBytes(TheLevel.Segs, TheLevel.NumSegs),
          RecordBytes(TheLevel.SSectors, TheLevel.NumSSectors),
          RecordBytes(TheLevel.Sectors, TheLevel.NumSectors),
          TheLevel.MinX,
          TheLevel.MaxX,
          TheLevel.MinY,
          TheLevel.MaxY};
}

class LevelFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    ForgetLevelData();
    CloseWadFiles();
    DiscardOutputFiles();
    headless::Reset();
    dir = TempDir("level");
  }
  void TearDown() override {
    ForgetLevelData();
    CloseWadFiles();
    DiscardOutputFiles();
    std::filesystem::remove_all(dir);
  }
  // A path in the test's folder; it lives as long as the test (open WAD
  // files borrow their names).
  const char* Path(const std::string& name) {
    names.push_back((dir / name).string());
    return names.back().c_str();
  }
  const char* Write(const std::string& name, const Bytes& bytes) {
    const char* path = Path(name);
    Wad::WriteFile(path, bytes);
    return path;
  }
  // Opens a main WAD (and patches) quietly.
  void OpenMain(const char* path) {
    testing::internal::CaptureStdout();
    OpenMainWad(path);
    testing::internal::GetCapturedStdout();
  }
  void OpenPatch(const char* path) {
    testing::internal::CaptureStdout();
    OpenPatchWad(path);
    testing::internal::GetCapturedStdout();
  }
  // Loads a level, giving what it printed.
  std::string Load(int game, int level) {
    testing::internal::CaptureStdout();
    ReadLevelData(int16_t(game), int16_t(level));
    return testing::internal::GetCapturedStdout();
  }
  std::string Save(const char* path) {
    testing::internal::CaptureStdout();
    SaveLevelData(path);
    return testing::internal::GetCapturedStdout();
  }
  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir))
      files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::filesystem::path dir;
  std::deque<std::string> names;  // stable addresses
};

}  // namespace fixture
