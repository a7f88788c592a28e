// Memory blocks of any size (no 64 KiB limit). A block that cannot be had is
// a fatal error, never a null pointer; so is memory running out inside the
// standard library (a vector or a string that cannot grow).
#pragma once

#include <cstddef>

// A request for 0 bytes gives an empty block (nullptr), never an error.
void* GetMemory(size_t size);
void* ResizeMemory(void* old, size_t size);
void FreeMemory(void* block);

// Makes an allocation failure inside the standard library (operator new) a
// fatal error with its clean-ups, at start-up: "out of memory (cannot
// allocate working memory)". Under AddressSanitizer, whose operator new
// reports exhausted memory itself and never calls the handler, it has no
// effect.
void InstallOutOfMemoryHandler();

#ifdef VARNEL_FUZZING
// In the fuzzing build GetMemory, ResizeMemory and FreeMemory report every
// block they hand out and take back to the harness, which defines these two
// (fuzz/harness.h). A fatal error there unwinds past blocks held in local
// variables instead of ending the process, and the harness must tell those
// from leaks. A harness that does not define them does not link.
void FuzzBlockMade(void* block);
void FuzzBlockGone(void* block);
#endif
