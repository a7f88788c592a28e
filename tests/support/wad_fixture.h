// Test support: a small WAD writer and reader of the tests' own, so that
// fixtures show their point in a few lines and written files are checked
// without the program's code.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void Put32(Bytes& b, int64_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
inline void PutName(Bytes& b, const std::string& name) {
  for (size_t i = 0; i < 8; i++) b.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}
inline int16_t Get16(const Bytes& b, size_t at) {
  return static_cast<int16_t>(b.at(at) | (b.at(at + 1) << 8));
}
inline int32_t Get32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(uint32_t(b.at(at)) | (uint32_t(b.at(at + 1)) << 8) |
                              (uint32_t(b.at(at + 2)) << 16) | (uint32_t(b.at(at + 3)) << 24));
}

// Records as bytes, in file layout.
inline Bytes Things(std::initializer_list<std::array<int, 5>> things) {
  Bytes b;
  for (auto& t : things)
    for (int v : t) Put16(b, v);
  return b;
}
inline Bytes Vertexes(std::initializer_list<std::array<int, 2>> vertexes) {
  Bytes b;
  for (auto& v : vertexes)
    for (int c : v) Put16(b, c);
  return b;
}
// start, end, flags1, flags2, tag, sidedef1, sidedef2
inline Bytes LineDefs(std::initializer_list<std::array<int, 7>> lines) {
  Bytes b;
  for (auto& l : lines)
    for (int v : l) Put16(b, v);
  return b;
}
struct SideDefRec {
  int xoff, yoff;
  std::string tex1, tex2, tex3;
  int sector;
};
// Of a braced list of records, or of a vector of them.
template <class Records>
Bytes SideDefsOf(const Records& sides) {
  Bytes b;
  for (auto& s : sides) {
    Put16(b, s.xoff);
    Put16(b, s.yoff);
    PutName(b, s.tex1);
    PutName(b, s.tex2);
    PutName(b, s.tex3);
    Put16(b, s.sector);
  }
  return b;
}
inline Bytes SideDefs(std::initializer_list<SideDefRec> sides) { return SideDefsOf(sides); }
inline Bytes SideDefs(const std::vector<SideDefRec>& sides) { return SideDefsOf(sides); }
// start, end, angle, linedef, flip, flags
inline Bytes Segs(std::initializer_list<std::array<int, 6>> segs) {
  Bytes b;
  for (auto& s : segs)
    for (int v : s) Put16(b, v);
  return b;
}
struct SectorRec {
  int floorh, ceilh;
  std::string floort, ceilt;
  int light, special, tag;
};
template <class Records>
Bytes SectorsOf(const Records& sectors) {
  Bytes b;
  for (auto& s : sectors) {
    Put16(b, s.floorh);
    Put16(b, s.ceilh);
    PutName(b, s.floort);
    PutName(b, s.ceilt);
    Put16(b, s.light);
    Put16(b, s.special);
    Put16(b, s.tag);
  }
  return b;
}
inline Bytes Sectors(std::initializer_list<SectorRec> sectors) { return SectorsOf(sectors); }
inline Bytes Sectors(const std::vector<SectorRec>& sectors) { return SectorsOf(sectors); }

struct Entry {
  std::string name;  // up to 8 characters are stored
  Bytes data;
};

// Builds a WAD file in memory: header, data back to back from offset 12,
// then the directory. Fields can be overridden to make broken files.
struct Wad {
  std::string type = "IWAD";
  std::vector<Entry> entries;

  Wad& Add(const std::string& name, Bytes data = {}) {
    entries.push_back({name, std::move(data)});
    return *this;
  }
  // A level marker and its ten entries, with the data given (empty otherwise).
  Wad& AddLevel(const std::string& marker, Bytes things = {}, Bytes linedefs = {},
                Bytes sidedefs = {}, Bytes vertexes = {}, Bytes segs = {}, Bytes ssectors = {},
                Bytes nodes = {}, Bytes sectors = {}, Bytes reject = {}, Bytes blockmap = {}) {
    Add(marker);
    Add("THINGS", std::move(things));
    Add("LINEDEFS", std::move(linedefs));
    Add("SIDEDEFS", std::move(sidedefs));
    Add("VERTEXES", std::move(vertexes));
    Add("SEGS", std::move(segs));
    Add("SSECTORS", std::move(ssectors));
    Add("NODES", std::move(nodes));
    Add("SECTORS", std::move(sectors));
    Add("REJECT", std::move(reject));
    Add("BLOCKMAP", std::move(blockmap));
    return *this;
  }

  Bytes Build() const {
    Bytes out;
    for (char c : type.substr(0, 4)) out.push_back(uint8_t(c));
    while (out.size() < 4) out.push_back(0);
    Bytes data, dir;
    for (auto& e : entries) {
      Put32(dir, e.data.empty() ? 0 : 12 + int64_t(data.size()));
      Put32(dir, int64_t(e.data.size()));
      PutName(dir, e.name);
      data.insert(data.end(), e.data.begin(), e.data.end());
    }
    Put32(out, int64_t(entries.size()));
    Put32(out, 12 + int64_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), dir.begin(), dir.end());
    return out;
  }

  void Write(const std::filesystem::path& path) const { WriteFile(path, Build()); }

  static void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write fixture " + path.string());
  }
};

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// A WAD file as the tests read it back.
struct ReadEntry {
  int32_t start, size;
  std::string name;     // up to the first NUL, at most 8 characters
  std::string rawname;  // all 8 bytes
  Bytes data;
};
struct ReadWad {
  std::string type;
  int32_t dirsize = 0, dirstart = 0;
  std::vector<ReadEntry> entries;
  size_t filesize = 0;
};

inline ReadWad ParseWad(const Bytes& b) {
  ReadWad w;
  if (b.size() < 12) throw std::runtime_error("WAD shorter than its header");
  w.filesize = b.size();
  w.type.assign(b.begin(), b.begin() + 4);
  w.dirsize = Get32(b, 4);
  w.dirstart = Get32(b, 8);
  if (w.dirsize < 0 || w.dirstart < 0 || size_t(w.dirstart) + 16 * size_t(w.dirsize) > b.size())
    throw std::runtime_error("WAD directory outside the file");
  for (int32_t i = 0; i < w.dirsize; i++) {
    size_t at = size_t(w.dirstart) + 16 * size_t(i);
    ReadEntry e;
    e.start = Get32(b, at);
    e.size = Get32(b, at + 4);
    e.rawname.assign(b.begin() + at + 8, b.begin() + at + 16);
    e.name = e.rawname.substr(0, std::min(e.rawname.find('\0'), size_t(8)));
    if (e.size < 0 || (e.size > 0 && (e.start < 0 || size_t(e.start) + size_t(e.size) > b.size())))
      throw std::runtime_error("WAD entry outside the file: " + e.name);
    if (e.size > 0) e.data.assign(b.begin() + e.start, b.begin() + e.start + e.size);
    w.entries.push_back(std::move(e));
  }
  return w;
}
inline ReadWad ReadWadFile(const std::filesystem::path& path) { return ParseWad(ReadFile(path)); }

}  // namespace fixture
