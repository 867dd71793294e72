#pragma once
// Where a native host keeps the player's profile, decided in this one place:
// the --data-dir folder when one is given, else $XDG_DATA_HOME/starfall, else
// ~/.local/share/starfall, else (no usable HOME) ./starfall-data.

#include <string>

namespace engine::native {

// The default folder by the rule above (not created).
std::string defaultDataDirectory();

// Creates the folder and any missing parents. Folders made here are private to
// the user (0700); a folder that already exists keeps its mode, since it may
// be shared or set up on purpose. false, with the reason in *whyNot, when the
// folder cannot be made or is not a folder.
bool prepareDataDirectory(const std::string& folder, std::string* whyNot);

}  // namespace engine::native
