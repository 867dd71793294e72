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

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Command {
  enum class Kind { Wait, Tap, Cell, Press, KeyBack, Background, Foreground, Dump, Shot, Quit };
  Kind kind = Kind::Wait;
  int line = 0;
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

}  // namespace desktop
