#pragma once
// Tells the player, once at start, that progress will not be saved this run.

namespace desktop {

// A toast in Chinese over the first screen when the installed store keeps its
// values in memory only; nothing otherwise. The store itself has written the
// reason, in English, to the log.
void noticeUnsavedProgress();

}  // namespace desktop
