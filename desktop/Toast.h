#pragma once
// A short message drawn over the game, bottom centre, for about two seconds.

#include <string>

namespace desktop {
void showToast(const std::string& text);
}
