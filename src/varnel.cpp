// Start-up, fatal errors, memory, beep and the command prompt.
// (Skeleton: to be built.)
#include "varnel.h"

#include <cstdarg>
#include <cstdlib>

void Credits(FILE*) {}
void ParseArgs(int, char*[]) {}
void Beep() {}
void ProgError(const char*, ...) { ExitProgram(5); }
void* GetMemory(size_t size) { return size ? std::malloc(size) : nullptr; }
void* ResizeMemory(void* old, size_t size) {
  if (size == 0) {
    std::free(old);
    return nullptr;
  }
  return std::realloc(old, size);
}
void FreeMemory(void* block) { std::free(block); }
void MainLoop() {}
void ExitProgram(int status) { std::exit(status); }
