// A generated level at the format's limits, for the benchmarks that need
// the largest level a map can hold.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A patch WAD of E1M9 at the format's limits: 32767 vertexes on a grid
// 360 map units apart over the whole coordinate range, a polyline of 32767
// line definitions through them (the last one closing it), one side
// definition each in one sector, and 32767 segments along the lines.
inline std::string WriteGeneratedLevel(const std::string& folder) {
  constexpr int N = 32767, Row = 181, Step = 360;
  std::vector<uint8_t> data, dir;
  auto put16 = [](std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
  };
  auto put32 = [&](std::vector<uint8_t>& b, int v) {
    put16(b, v & 0xFFFF);
    put16(b, (v >> 16) & 0xFFFF);
  };
  auto entry = [&](const char* name, const std::vector<uint8_t>& bytes) {
    put32(dir, bytes.empty() ? 0 : 12 + int(data.size()));
    put32(dir, int(bytes.size()));
    char n[8] = {};
    std::memcpy(n, name, std::min<size_t>(std::strlen(name), 8));
    dir.insert(dir.end(), n, n + 8);
    data.insert(data.end(), bytes.begin(), bytes.end());
  };
  std::vector<uint8_t> things, lines, sides, vertexes, segs, ssectors{0, 0, 0, 0}, sectors;
  for (int i = 0; i < 8; i++)
    for (int v : {i * 1000 - 4000, 4000, 0, 3001, 7}) put16(things, v);
  for (int n = 0; n < N; n++) {
    const int row = n / Row, col = row % 2 ? Row - 1 - n % Row : n % Row;  // a snake
    put16(vertexes, col * Step - 32400);
    put16(vertexes, row * Step - 32400);
    for (int v : {n, (n + 1) % N, 1, 0, 0, n, -1}) put16(lines, v);
    for (int v : {0, 0}) put16(sides, v);
    for (int t = 0; t < 3; t++) sides.insert(sides.end(), {'-', 0, 0, 0, 0, 0, 0, 0});
    put16(sides, 0);
    for (int v : {n, (n + 1) % N, 0, n, 0, 0}) put16(segs, v);
  }
  for (int v : {0, 128}) put16(sectors, v);
  for (const char* t : {"FLOOR4_8", "CEIL3_5"}) sectors.insert(sectors.end(), t, t + 8);
  for (int v : {160, 0, 0}) put16(sectors, v);
  entry("E1M9", {});
  entry("THINGS", things);
  entry("LINEDEFS", lines);
  entry("SIDEDEFS", sides);
  entry("VERTEXES", vertexes);
  entry("SEGS", segs);
  entry("SSECTORS", ssectors);
  entry("NODES", {});
  entry("SECTORS", sectors);
  entry("REJECT", {});
  entry("BLOCKMAP", {});
  std::vector<uint8_t> file{'P', 'W', 'A', 'D'};
  put32(file, 11);
  put32(file, 12 + int(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), dir.begin(), dir.end());
  const std::string path = folder + "/huge.wad";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size()) return "";
  std::fclose(f);
  return path;
}
