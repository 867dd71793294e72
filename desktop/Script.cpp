#include "desktop/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace desktop {
namespace {

// Longest wait a script may ask for: a day of game time is far more than any
// test needs and keeps a typo from running for ever.
constexpr double kLongestWait = 86400;
constexpr double kLargestCoordinate = 100000;

bool readNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool readInteger(const std::string& word, int& out) {
  double value;
  if (!readNumber(word, value) || value != std::floor(value) || value < -1e9 || value > 1e9) return false;
  out = static_cast<int>(value);
  return true;
}

ParsedLine fail(int line, std::string message) {
  ParsedLine parsed;
  parsed.error = ParseError{line, std::move(message)};
  return parsed;
}

ParsedLine ok(Command command) {
  ParsedLine parsed;
  parsed.command = std::move(command);
  return parsed;
}

}  // namespace

ParsedLine parseLine(const std::string& rawText, int lineNumber) {
  std::string text = rawText.substr(0, rawText.find('#'));
  std::istringstream words(text);
  std::vector<std::string> parts;
  for (std::string word; words >> word;) parts.push_back(word);
  if (parts.empty()) return {};

  Command command;
  command.line = lineNumber;
  const std::string& verb = parts[0];
  auto expectArguments = [&](std::size_t low, std::size_t high) {
    return parts.size() - 1 >= low && parts.size() - 1 <= high;
  };
  auto wrongCount = [&](const char* usage) { return fail(lineNumber, std::string("usage: ") + usage); };

  if (verb == "wait") {
    if (!expectArguments(1, 1)) return wrongCount("wait SECONDS");
    if (!readNumber(parts[1], command.seconds) || command.seconds < 0 || command.seconds > kLongestWait) {
      return fail(lineNumber, "bad number of seconds '" + parts[1] + "'");
    }
    command.kind = Command::Kind::Wait;
    return ok(command);
  }
  if (verb == "tap" || verb == "cell") {
    if (!expectArguments(2, 2)) return wrongCount(verb == "tap" ? "tap X Y" : "cell COLUMN ROW");
    if (!readNumber(parts[1], command.x) || !readNumber(parts[2], command.y) ||
        std::fabs(command.x) > kLargestCoordinate || std::fabs(command.y) > kLargestCoordinate) {
      return fail(lineNumber, "bad coordinates '" + parts[1] + " " + parts[2] + "'");
    }
    if (verb == "cell") {
      int column, row;
      if (!readInteger(parts[1], column) || !readInteger(parts[2], row)) {
        return fail(lineNumber, "cell needs whole numbers");
      }
      command.kind = Command::Kind::Cell;
    } else {
      command.kind = Command::Kind::Tap;
    }
    return ok(command);
  }
  if (verb == "press") {
    if (!expectArguments(1, 2)) return wrongCount("press NAME [K]");
    command.kind = Command::Kind::Press;
    command.name = parts[1];
    if (parts.size() == 3 && (!readInteger(parts[2], command.index) || command.index < 1)) {
      return fail(lineNumber, "bad button index '" + parts[2] + "' (counting starts at 1)");
    }
    return ok(command);
  }
  if (verb == "key") {
    if (!expectArguments(1, 1) || parts[1] != "back") return wrongCount("key back");
    command.kind = Command::Kind::KeyBack;
    return ok(command);
  }
  if (verb == "shot") {
    if (!expectArguments(1, 1)) return wrongCount("shot FILE.png");
    const std::string& file = parts[1];
    if (file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0) {
      return fail(lineNumber, "a shot is written to a .png file");
    }
    command.kind = Command::Kind::Shot;
    command.name = file;
    return ok(command);
  }
  struct Bare {
    const char* word;
    Command::Kind kind;
  };
  static const Bare bare[] = {{"background", Command::Kind::Background},
                              {"foreground", Command::Kind::Foreground},
                              {"dump", Command::Kind::Dump},
                              {"quit", Command::Kind::Quit}};
  for (const Bare& b : bare) {
    if (verb == b.word) {
      if (parts.size() != 1) return fail(lineNumber, std::string(b.word) + " takes no arguments");
      command.kind = b.kind;
      return ok(command);
    }
  }
  return fail(lineNumber, "unknown command '" + verb + "'");
}

}  // namespace desktop
