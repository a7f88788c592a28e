// Memory blocks, and memory running out anywhere as a fatal error.
#include "core/memory.h"

#include <cstdlib>
#include <new>

#include "core/error.h"

namespace {
#ifdef VARNEL_FUZZING
void BlockMade(void* block) {
  if (block) FuzzBlockMade(block);
}
void BlockGone(void* block) {
  if (block) FuzzBlockGone(block);
}
#else
void BlockMade(void*) {}
void BlockGone(void*) {}
#endif
}  // namespace

void* GetMemory(size_t size) {
  if (size == 0) return nullptr;
  void* block = std::malloc(size);
  if (!block) ProgError("out of memory (cannot allocate %zu bytes)", size);
  BlockMade(block);
  return block;
}

void* ResizeMemory(void* old, size_t size) {
  if (size == 0) {
    BlockGone(old);
    std::free(old);
    return nullptr;
  }
  // On failure the old block is untouched and stays its owner's to release.
  // It is reported gone before the call: after it, its address must not be
  // used (and a fatal error follows a failure anyway).
  BlockGone(old);
  void* block = std::realloc(old, size);
  if (!block) ProgError("out of memory (cannot reallocate %zu bytes)", size);
  BlockMade(block);
  return block;
}

void FreeMemory(void* block) {
  BlockGone(block);
  std::free(block);
}

namespace {
// Called by operator new when it cannot allocate: a vector or a string that
// cannot grow, anywhere in the program. The fatal error ends the program
// (in the fuzzing build, it unwinds out of the allocation), so the
// allocation is never tried again. Its clean-ups may allocate again; should
// that fail too, the program ends at once (ProgError).
void OutOfMemory() { ProgError("out of memory (cannot allocate working memory)"); }
}  // namespace

void InstallOutOfMemoryHandler() { std::set_new_handler(OutOfMemory); }
