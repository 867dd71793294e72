#pragma once
// The scripted runner's language: one command a line, '#' starts a comment.
//
//   wait S          run S seconds of game time
//   tap X Y         a tap at design coordinates
//   cell C R        a tap at the centre of board cell (C, R): (64C + 32, 64R + 32)
//   press NAME [K]  a tap at the centre of the K-th (from 1) visible button NAME
//   key back        the back key (pressed and released)
//   background      the application goes to the background
//   foreground      and comes back
//   dump            one JSON line of the game's state on standard output
//   shot FILE.png   the frame as a PNG (off-screen and window modes)
//   quit            ends the program at once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Command {
  enum class Kind { Wait, Tap, Cell, Press, KeyBack, Background, Foreground, Dump, Shot, Quit };
  Kind kind = Kind::Wait;
  double seconds = 0;      // wait
  double x = 0, y = 0;     // tap; cell column and row
  std::string name;        // press: button name; shot: file
  int index = 1;           // press: which of the buttons with that name
};

struct ParseError {
  int line = 0;
  std::string message;
};

// Parses one line; nothing for blank and comment lines. A malformed line
// gives an error naming what is wrong.
struct ParsedLine {
  std::optional<Command> command;
  std::optional<ParseError> error;
};
ParsedLine parseLine(const std::string& text, int lineNumber);

// Reading a script a line at a time. No command needs more than a few dozen
// bytes; the cap keeps a file without line breaks (--script /dev/zero) from
// growing memory without end.
constexpr std::size_t kLongestLine = 1024 * 1024;
enum class LineRead {
  Line,     // `line` holds the next line, without its line break
  End,      // the script is over
  TooLong,  // the line runs past kLongestLine bytes
  Failed,   // the stream reports a read error (a folder, a failing disk)
};
LineRead readLine(std::istream& in, std::string& line);

// Text from a script, fit to show in an error line: control bytes and bytes
// that are not UTF-8 become \xNN, and text past `limit` characters is cut off
// with "...".
std::string printable(const std::string& text, std::size_t limit = 40);

}  // namespace desktop
