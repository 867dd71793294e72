/*
 * Turns script text into commands that are checked but not carried out here. readLine takes one
 * capped line off the stream; parseLine cuts the comment, splits the rest into words and checks
 * their number and range before it fills a Command. The number helpers refuse a word that is only
 * partly a number, and script words quoted in an error pass through printable first. Nothing is
 * remembered from one line to the next, so the caller supplies the line number.
 */
#include "desktop/Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace desktop {
namespace {

// Longest wait a script may ask for: a day of game time is far more than any
// test needs and keeps a typo from running for ever.
constexpr double kLongestWait = 86400;
// Bounds both signs, and applies to a cell's column and row as well as to a tap's point.
constexpr double kLargestCoordinate = 100000;

// The whole word has to be a number: "1e3" gives 1000, while "5s" leaves end at the 's' and fails.
// strtod also understands "inf" and "nan", which isfinite turns away. out may be overwritten even
// when the answer is false.
bool readNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  // strtod sets errno on a range error but does not reset it on success, so an old value would
  // make a good number fail.
  errno = 0;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// Judges the value, not the spelling: "3.0" and "1e2" pass as 3 and 100, "2.5" fails. The bounds
// come before the cast because converting a double that does not fit an int is undefined. out
// keeps its old value on failure.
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

// Quoted for a message.
std::string quoted(const std::string& word) { return "'" + printable(word) + "'"; }

// Length of the well-formed UTF-8 sequence at text[at], or 0 (overlong forms,
// surrogates and code points past U+10FFFF are not well formed).
std::size_t utf8Length(const std::string& text, std::size_t at, char32_t& codePoint) {
  // Past the end of the text this reads as 0, which no continuation range admits, so a sequence
  // cut short is refused without reading outside the string.
  auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
  unsigned lead = byte(0);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // Bytes below 0xC2 are ASCII, continuation bytes or leads of overlong forms. printable handles
  // ASCII itself and does not ask here.
  if (lead < 0xC2 || lead > 0xF4) return 0;
  // The second byte's range depends on the lead; the rest are 80..BF.
  unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (byte(1) < low || byte(1) > high) return 0;
  // Keeps the lead's payload bits; each later byte adds six. For E4 BD A0: 0x4, then 0x13D, then
  // 0x4F60.
  codePoint = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    if (i > 1 && (byte(i) < 0x80 || byte(i) > 0xBF)) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  return length;
}

}  // namespace

// A last line without a line break still counts as a Line; the end-of-file bit set on the way
// makes the next call answer End. After TooLong the rest of the line is still in the stream, so
// another call would start in the middle of it.
LineRead readLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  if (!in.good() || !buffer) return in.bad() ? LineRead::Failed : LineRead::End;
  using Traits = std::char_traits<char>;
  // Read straight from the buffer; an exception there is a read error
  // (file buffers throw on one), as the stream itself would treat it.
  try {
    for (;;) {
      Traits::int_type c = buffer->sbumpc();
      if (Traits::eq_int_type(c, Traits::eof())) {
        in.setstate(std::ios::eofbit);
        return line.empty() ? LineRead::End : LineRead::Line;
      }
      if (Traits::to_char_type(c) == '\n') return LineRead::Line;
      // Tested after the line break, so a line of exactly kLongestLine bytes still passes.
      if (line.size() == kLongestLine) return LineRead::TooLong;
      line.push_back(Traits::to_char_type(c));
    }
  } catch (...) {
    in.setstate(std::ios::badbit);
    return LineRead::Failed;
  }
}

std::string printable(const std::string& text, std::size_t limit) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  std::size_t shown = 0;
  for (std::size_t at = 0; at < text.size(); ++shown) {
    // Checked only while text remains, so exactly limit characters get no "...". A multi-byte
    // sequence counts as one, and so does an escaped one.
    if (shown == limit) {
      out += "...";
      break;
    }
    auto c = static_cast<unsigned char>(text[at]);
    char32_t codePoint = c;
    std::size_t length = c < 0x80 ? 1 : utf8Length(text, at, codePoint);
    // C0 and C1 controls and DEL steer terminals; stray bytes are shown as bytes.
    if (length == 0 || codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) {
      for (std::size_t i = 0; i < std::max<std::size_t>(length, 1); ++i) {
        auto b = static_cast<unsigned char>(text[at + i]);
        out += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
      }
      // A stray byte has length 0; stepping by at least 1 keeps the loop from standing still.
      at += std::max<std::size_t>(length, 1);
      continue;
    }
    out.append(text, at, length);
    at += length;
  }
  return out;
}

ParsedLine parseLine(const std::string& rawText, int lineNumber) {
  // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a word cuts it
  // too, so "press a#b" presses "a".
  std::string text = rawText.substr(0, rawText.find('#'));
  std::istringstream words(text);
  std::vector<std::string> parts;
  // Splitting at white space also drops the carriage return of a CRLF line. It means names and
  // file names cannot contain spaces.
  for (std::string word; words >> word;) parts.push_back(word);
  if (parts.empty()) return {};

  Command command;
  const std::string& verb = parts[0];
  // Counts without the verb: "press ok 2" has three parts and two arguments. parts is not empty
  // here, so the subtraction cannot wrap.
  auto expectArguments = [&](std::size_t low, std::size_t high) {
    return parts.size() - 1 >= low && parts.size() - 1 <= high;
  };
  auto wrongCount = [&](const char* usage) { return fail(lineNumber, std::string("usage: ") + usage); };

  if (verb == "wait") {
    if (!expectArguments(1, 1)) return wrongCount("wait SECONDS");
    // The comparisons alone would let a NaN through; readNumber has already refused it.
    if (!readNumber(parts[1], command.seconds) || command.seconds < 0 || command.seconds > kLongestWait) {
      return fail(lineNumber, "bad number of seconds " + quoted(parts[1]));
    }
    command.kind = Command::Kind::Wait;
    return ok(command);
  }
  if (verb == "tap" || verb == "cell") {
    if (!expectArguments(2, 2)) return wrongCount(verb == "tap" ? "tap X Y" : "cell COLUMN ROW");
    if (!readNumber(parts[1], command.x) || !readNumber(parts[2], command.y) ||
        std::fabs(command.x) > kLargestCoordinate || std::fabs(command.y) > kLargestCoordinate) {
      return fail(lineNumber, "bad coordinates " + quoted(parts[1] + " " + parts[2]));
    }
    if (verb == "cell") {
      int column, row;
      // Only a check: the command carries column and row in x and y as doubles. Negative cells
      // such as "cell -1 0" pass here.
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
    // Without K, index keeps its default of 1, the first button.
    if (parts.size() == 3 && (!readInteger(parts[2], command.index) || command.index < 1)) {
      return fail(lineNumber, "bad button index " + quoted(parts[2]) + " (counting starts at 1)");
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
    // At least one character must precede the ending: "a.png" passes, ".png" does not. The length
    // test also keeps size() - 4 from wrapping. The comparison is case-sensitive.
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
  return fail(lineNumber, "unknown command " + quoted(verb));
}

}  // namespace desktop
