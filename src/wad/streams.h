// What the WAD files' reading and the output files share inside wad/: stream
// buffers larger than stdio's default, and the registration of the module's
// fatal-error clean-ups.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Entries are read and written in pieces of up to 32 KiB, and a large buffer
// turns them into few system calls. A buffer lives as long as its stream.
inline constexpr size_t WadStreamBuffer = 64 * 1024;
inline constexpr size_t OutputStreamBuffer = 256 * 1024;
// A large buffer is a help, not a need: a stream without one keeps stdio's
// own. So it is taken with malloc, which gives nothing when memory runs out,
// instead of new, for which that is a fatal error (core/memory.h).
struct FreeBuffer {
  void operator()(char* bytes) const { std::free(bytes); }
};
using BufferBytes = std::unique_ptr<char[], FreeBuffer>;
struct StreamBuffer {
  FILE* stream;
  BufferBytes bytes;
};

inline void GiveBuffer(std::vector<StreamBuffer>& list, FILE* stream, size_t size) {
  BufferBytes bytes(static_cast<char*>(std::malloc(size)));
  if (bytes && setvbuf(stream, bytes.get(), _IOFBF, size) == 0)
    list.push_back({stream, std::move(bytes)});
}

// Takes the buffer of a stream about to be closed: it must outlive the close.
inline BufferBytes TakeBuffer(std::vector<StreamBuffer>& list, FILE* stream) {
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].stream == stream) {
      BufferBytes bytes = std::move(list[i].bytes);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return bytes;
    }
  return nullptr;
}

// The fatal error's clean-ups of this module, registered as the first WAD
// file or output file is opened: the WAD files are closed, then the
// unfinished output files discarded.
void StartWadCleanups();
