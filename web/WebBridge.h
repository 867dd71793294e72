#pragma once
// The web page's answers to the game's two host calls: an analytics event is
// a console line and a "starfall-event" page event; a toast is drawn over the
// game as on the desktop and is also a "starfall-toast" page event. Both are
// kept for the runner's dump, as on the desktop.

#include <string>

namespace web {

// A notice of the page's own (not the game's): drawn and announced like a
// toast, but not part of the dump, which holds what the game asked for.
void showHostToast(const std::string& text);

}  // namespace web
