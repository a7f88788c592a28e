// Test support: runs a shell command (xdotool, import, convert, identify)
// for its output, and tells whether there is an X display to run the window
// tests against.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fixture {

// The command's standard output, without its trailing newlines and blanks.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

inline bool HaveDisplay() { return getenv("DISPLAY") && *getenv("DISPLAY"); }

}  // namespace fixture
