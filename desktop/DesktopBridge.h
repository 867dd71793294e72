#pragma once
// The desktop host's answers to the game's two host calls: analytics events
// go to events.log in the data folder (one name a line), toasts are drawn over
// the game for about two seconds. Both are also kept for the runner's dump.

#include <string>
#include <vector>

namespace desktop {

void setEventLogFolder(const std::string& folder);
// What arrived since the last call (the dump reports and clears them).
std::vector<std::string> takeEvents();
std::vector<std::string> takeToasts();

}  // namespace desktop
