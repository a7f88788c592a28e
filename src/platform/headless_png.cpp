// Saves the headless frame as a PNG image in the standard palette: an indexed
// 8-bit image whose data is stored in uncompressed deflate blocks, so the
// encoder needs nothing but CRC-32 and Adler-32.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Passing an earlier result as `crc` continues the sum over further data, because the inversion on
// return is undone on entry. The table is built once, on the first call.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const Bytes& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : data) {
    // Reducing at each byte keeps both sums below 65521, so nothing overflows and `b` fits the
    // upper 16 bits of the result. A single zero byte gives a = 1, b = 1, hence 0x00010001.
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// Most significant byte first, as PNG and the zlib trailer require: 640 becomes 00 00 02 80.
void Put32(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(Bytes& out, const char type[4], const Bytes& body) {
  Put32(out, static_cast<uint32_t>(body.size()));
  // The length written above counts the body alone, while the CRC covers type and body, so it
  // starts here.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
Bytes Zlib(const Bytes& raw) {
  Bytes z = {0x78, 0x01};
  size_t at = 0;
  // The test comes last so that empty input still yields one block marked final. A 640x480 frame
  // gives 307680 bytes: four full blocks and a last one of 45540.
  do {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    // Stored-block lengths go low byte first, unlike Put32, followed by their complement.
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at),
             raw.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  Put32(z, Adler32(raw));
  return z;
}

}  // namespace

namespace headless {

bool SavePng(const std::string& path) {
  const uint8_t* frame = FramePixels();
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Put32(ihdr, ScreenWidth);
  Put32(ihdr, ScreenHeight);
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed colour, no interlace
  Chunk(png, "IHDR", ihdr);
  Bytes plte;
  // Entries keep palette order, since the pixels are indices into it.
  for (uint32_t rgb : platform::Palette)
    plte.insert(plte.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb)});
  Chunk(png, "PLTE", plte);
  Bytes raw;
  raw.reserve(size_t{ScreenHeight} * (ScreenWidth + 1));
  for (int y = 0; y < ScreenHeight; y++) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), frame + y * ScreenWidth, frame + (y + 1) * ScreenWidth);
  }
  Chunk(png, "IDAT", Zlib(raw));
  Chunk(png, "IEND", {});

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Closing comes first in the expression so that the file is closed even after a short write, and
  // a failed final flush also returns false.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace headless
