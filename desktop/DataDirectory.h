#pragma once
// Where the player's profile lives: --data-dir, else $XDG_DATA_HOME/starfall,
// else ~/.local/share/starfall. Created owner-only.

#include <string>

namespace desktop {

// The folder to use (not yet created).
std::string defaultDataDirectory();
// Creates the folder (and missing parents) with mode 0700; false with a log
// line when it cannot.
bool prepareDataDirectory(const std::string& folder);

}  // namespace desktop
