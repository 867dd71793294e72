#pragma once
// Where the desktop window was and how large, kept between runs in a small
// text file of the data folder (not the profile store: it is no part of the
// player's progress).
//
//   # the game's window when it last closed
//   x=120
//   y=40
//   width=640
//   height=960
//
// A file that is missing, damaged, not a regular file (a symbolic link is not
// followed) or holds an impossible size reads as nothing, quietly: the window
// then starts at its default size and place. Writing goes to a temporary file
// beside it (0600) that is renamed over it, so a crash leaves the old file or
// the new one, and a symbolic link in its place is replaced, not followed.

#include <optional>
#include <string>
#include <string_view>

namespace engine::sdl {

struct WindowPlacement {
  int x = 0, y = 0;           // top-left corner, in the desktop's coordinates
  int width = 0, height = 0;  // the window's inside, in screen points

  bool operator==(const WindowPlacement&) const = default;
};

// The limits a placement must keep to be read back.
constexpr int kLargestWindowSide = 16384;
constexpr int kFarthestWindowCorner = 65536;

std::optional<WindowPlacement> parseWindowPlacement(std::string_view text);
std::string formatWindowPlacement(const WindowPlacement& placement);

std::optional<WindowPlacement> loadWindowPlacement(const std::string& path);
// false, with the reason in *whyNot, when the file cannot be written.
bool saveWindowPlacement(const std::string& path, const WindowPlacement& placement, std::string* whyNot);

}  // namespace engine::sdl
