/*
 * Keeps one copy of the starter, its callbacks null until set.
 */
#include "menu/GameStarter.h"

namespace {
GameStarter installed;
}  // namespace

void setGameStarter(const GameStarter& starter) { installed = starter; }

const GameStarter& gameStarter() { return installed; }
