// Test support: the texts the program prints at its prompt, written once for
// every test that compares console output.
#pragma once

#include <string>
#include <vector>

namespace fixture {

// The first line of the banner, alone the answer to --version.
inline const std::string VersionLine = "New Varnel: Varnel, ver 4.00.\n";

// The banner printed at start-up.
inline const std::string Banner = VersionLine +
                                  "Written by the Varnel developers.\n"
                                  "Maintained by the Varnel developers and contributors.\n\n";

// The prompt, as the program writes it before reading a line.
inline const std::string Prompt = "\n[? for help]> ";

// What opening the main WAD `main` and the patch WADs `patches` prints.
inline std::string Loading(const std::string& main, const std::vector<std::string>& patches = {}) {
  std::string s = "Loading main WAD file: " + main + "...\n";
  for (auto& p : patches) s += "Loading patch WAD file: " + p + "...\n";
  return s;
}

// A fatal error as the console shows it.
inline std::string Fatal(const std::string& message) {
  return "\nProgram Error: *** " + message + " ***\n";
}

}  // namespace fixture
