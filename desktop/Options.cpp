#include "desktop/Options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace desktop {
namespace {

bool parseScreen(const std::string& text, int& width, int& height) {
  char separator = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &separator, &height, &extra) != 3) return false;
  return (separator == 'x' || separator == 'X') && width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

}  // namespace

// The fixed wall clock counts microseconds since 1970 in an int64 and adds
// the game time to its start: a start beyond this many seconds either side
// (about 285,000 years) would leave less than 7,000 years of play before the
// count overflowed, so it is refused here rather than held at the end later.
constexpr std::int64_t kFarthestEpoch = 9'000'000'000'000;

bool parseEpoch(const std::string& text, std::int64_t& out) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0' || text.empty()) return false;
  if (value > kFarthestEpoch || value < -kFarthestEpoch) return false;
  out = value;
  return true;
}

const char* usageText() {
  return "usage: starfall [--headless | --offscreen] [--script FILE|-] [--data-dir DIR]\n"
         "                [--screen WxH] [--clock EPOCH] [--resources DIR]\n"
         "  (no mode)     a window in real time\n"
         "  --headless    no window and no sound, virtual clock, as fast as possible\n"
         "  --offscreen   the window's picture drawn off-screen on the virtual clock (shot works)\n"
         "  --script FILE commands to run, one a line ('-' reads standard input)\n"
         "  --data-dir    where the player's profile is kept\n"
         "  --screen WxH  the device screen in pixels (default 640x960)\n"
         "  --clock EPOCH fixes the wall clock at start (seconds since 1970)\n"
         "  --resources   the content folder (default: the one the build made)\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string* error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        *error = flag + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string text;
    if (flag == "--headless") {
      options.mode = Options::Mode::Headless;
    } else if (flag == "--offscreen") {
      options.mode = Options::Mode::Offscreen;
    } else if (flag == "--script") {
      if (!value(options.scriptPath)) return std::nullopt;
    } else if (flag == "--data-dir") {
      if (!value(text)) return std::nullopt;
      // An empty value is a slip (an unset variable in a script), not a wish
      // for the default profile.
      if (text.empty()) {
        *error = "--data-dir needs a folder";
        return std::nullopt;
      }
      options.dataDirectory = text;
    } else if (flag == "--resources") {
      if (!value(options.resourceDirectory)) return std::nullopt;
    } else if (flag == "--screen") {
      if (!value(text)) return std::nullopt;
      if (!parseScreen(text, options.screenWidth, options.screenHeight)) {
        *error = "bad --screen '" + text + "' (want WxH, e.g. 720x1280)";
        return std::nullopt;
      }
    } else if (flag == "--clock") {
      if (!value(text)) return std::nullopt;
      std::int64_t epoch = 0;
      if (!parseEpoch(text, epoch)) {
        *error = "bad --clock '" + text + "' (want seconds since 1970, at most " + std::to_string(kFarthestEpoch) +
                 " either way)";
        return std::nullopt;
      }
      options.clockEpoch = epoch;
    } else if (flag == "--help" || flag == "-h") {
      options.showHelp = true;
    } else {
      *error = "unknown flag '" + flag + "'";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace desktop
