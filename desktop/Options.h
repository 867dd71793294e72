#pragma once
// The desktop host's command line.

#include <cstdint>
#include <optional>
#include <string>

namespace desktop {

struct Options {
  enum class Mode { Window, Offscreen, Headless };
  Mode mode = Mode::Window;
  std::string scriptPath;          // "" = none, "-" = standard input
  std::optional<std::string> dataDirectory;  // nothing = the default data folder
  std::string resourceDirectory;   // "" = the built resource folder
  int screenWidth = 640, screenHeight = 960;
  std::optional<std::int64_t> clockEpoch;
  bool showHelp = false;
};

// A --clock value: whole seconds since 1970, no farther either side than the
// fixed wall clock can count from (about 285,000 years). false otherwise.
bool parseEpoch(const std::string& text, std::int64_t& out);

// Parses argv; on a bad flag returns nothing and sets *error.
std::optional<Options> parseOptions(int argc, char** argv, std::string* error);
const char* usageText();

}  // namespace desktop
